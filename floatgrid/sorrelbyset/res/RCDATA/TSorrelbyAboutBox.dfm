object SorrelbyAboutBox: TSorrelbyAboutBox
  Left = 200
  Top = 120
  BorderStyle = bsDialog
  Caption = 'About'
  ClientHeight = 311
  ClientWidth = 337
  Font.Name = 'MS Sans Serif'
  Position = poScreenCenter
  OnShow = FormShow
  PixelsPerInch = 96
  TextHeight = 13
  object Panel: TGroupBox
    Left = 8
    Top = 8
    Width = 321
    Height = 255
    TabOrder = 0
    object ProgramIcon: TImage
      Left = 16
      Top = 20
      Width = 24
      Height = 24
    end
    object ProductName: TLabel
      Left = 56
      Top = 24
      Width = 170
      Height = 13
      Caption = 'Sorrelby with grid support'
      Font.Name = 'MS Sans Serif'
      Font.Style = [fsBold]
      ParentFont = False
    end
    object Version: TLabel
      Left = 56
      Top = 48
      Width = 70
      Height = 13
      Caption = 'Version 1.3'
      Font.Name = 'MS Sans Serif'
      Font.Style = [fsBold]
      ParentFont = False
    end
    object Notes: TScrollBox
      Left = 16
      Top = 80
      Width = 289
      Height = 159
      TabOrder = 0
      object Line1: TLabel
        Left = 4
        Top = 4
        Width = 260
        Height = 13
        Caption = 'TSorrelby, a data-aware check box'
      end
      object Line2: TLabel
        Left = 4
        Top = 22
        Width = 260
        Height = 13
        Caption = 'for data grids. It stands in every row'
      end
      object Line3: TLabel
        Left = 4
        Top = 40
        Width = 260
        Height = 13
        Caption = 'of a Boolean column and toggles in the'
      end
      object Line4: TLabel
        Left = 4
        Top = 58
        Width = 260
        Height = 13
        Caption = 'focused cell when the grid allows editing.'
      end
      object Line5: TLabel
        Left = 4
        Top = 76
        Width = 260
        Height = 13
        Caption = 'Plennard components.'
      end
    end
  end
  object OkButton: TButton
    Left = 131
    Top = 271
    Width = 75
    Height = 25
    Caption = 'OK'
    Default = True
    ModalResult = 1
    TabOrder = 1
  end
end
