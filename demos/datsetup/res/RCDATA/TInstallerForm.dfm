object InstallerForm: TInstallerForm
  Left = 0
  Top = 0
  BorderIcons = []
  BorderStyle = bsNone
  Caption = 'Brastin Setup'
  ClientHeight = 480
  ClientWidth = 640
  Color = clNavy
  PixelsPerInch = 96
  TextHeight = 13
  OnPaint = FormPaint
  OnResize = FormResize
  object InstallPanel: TPanel
    Left = 160
    Top = 280
    Width = 360
    Height = 140
    Color = clSilver
    TabOrder = 0
    object DirectoryLabel: TLabel
      Left = 16
      Top = 12
      Width = 120
      Height = 13
      Caption = 'Installation directory'
    end
    object TargetPanel: TPanel
      Left = 16
      Top = 30
      Width = 328
      Height = 24
      Alignment = taLeftJustify
      BevelOuter = bvLowered
      Caption = 'C:\DORVSOFT'
      TabOrder = 0
    end
    object ProgressBar: TProgressBar
      Left = 16
      Top = 64
      Width = 328
      Height = 18
      TabOrder = 1
    end
    object InstallButton: TButton
      Left = 16
      Top = 96
      Width = 96
      Height = 30
      Caption = 'Install'
      Default = True
      TabOrder = 2
      OnClick = InstallClick
    end
    object ExitButton: TButton
      Left = 132
      Top = 96
      Width = 96
      Height = 30
      Caption = 'Exit'
      TabOrder = 3
      OnClick = ExitClick
    end
    object ChangeButton: TButton
      Left = 248
      Top = 96
      Width = 96
      Height = 30
      Caption = 'Change...'
      TabOrder = 4
      OnClick = ChangeClick
    end
  end
end
