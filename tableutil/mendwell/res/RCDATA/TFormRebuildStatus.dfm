object FormRebuildStatus: TFormRebuildStatus
  Left = 200
  Top = 150
  BorderIcons = []
  BorderStyle = bsDialog
  Caption = 'Vantrel Rebuild'
  ClientHeight = 69
  ClientWidth = 338
  Font.Color = clBlack
  Font.Height = -11
  Font.Name = 'MS Sans Serif'
  Font.Style = [fsBold]
  Position = poScreenCenter
  PixelsPerInch = 96
  TextHeight = 13
  object Panel1: TPanel
    Left = 0
    Top = 0
    Width = 338
    Height = 69
    Align = alClient
    TabOrder = 0
    object LabelData: TLabel
      Left = 8
      Top = 14
      Width = 56
      Height = 13
      Caption = 'Data    '
      Font.Color = clBlack
      Font.Height = -11
      Font.Name = 'MS Sans Serif'
      Font.Style = [fsBold]
      ParentFont = False
    end
    object GaugeRebuild: TGauge
      Left = 80
      Top = 12
      Width = 243
      Height = 17
      ForeColor = clBlue
      Progress = 0
    end
    object LabelPack: TLabel
      Left = 8
      Top = 42
      Width = 35
      Height = 13
      Caption = 'Pack '
      Font.Color = clBlack
      Font.Height = -11
      Font.Name = 'MS Sans Serif'
      Font.Style = [fsBold]
      ParentFont = False
    end
    object LabelNumPacked: TPathEllipsisLabel
      AutoSize = False
      Left = 80
      Top = 42
      Width = 250
      Height = 13
      Caption = ''
      Font.Color = clBlack
      Font.Height = -11
      Font.Name = 'MS Sans Serif'
      Font.Style = [fsBold]
      ParentFont = False
    end
  end
end
