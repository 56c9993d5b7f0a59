object FormVerifyStatus: TFormVerifyStatus
  Left = 200
  Top = 150
  BorderIcons = []
  BorderStyle = bsDialog
  Caption = 'Vantrel Verify'
  ClientHeight = 225
  ClientWidth = 347
  Font.Color = clWindowText
  Font.Height = -13
  Font.Name = 'System'
  Position = poScreenCenter
  PixelsPerInch = 96
  TextHeight = 16
  object Panel1: TPanel
    Left = 0
    Top = 0
    Width = 347
    Height = 225
    Align = alClient
    TabOrder = 0
    object LabelStatus: TPathEllipsisLabel
      AutoSize = False
      Left = 8
      Top = 8
      Width = 331
      Height = 13
      Caption = 'LabelStatus'
      Font.Color = clBlack
      Font.Height = -11
      Font.Name = 'MS Sans Serif'
      Font.Style = [fsBold]
      ParentFont = False
    end
    object LabelMain0: TLabel
      Left = 8
      Top = 34
      Width = 42
      Height = 13
      Caption = 'Header'
      Font.Color = clBlack
      Font.Height = -11
      Font.Name = 'MS Sans Serif'
      Font.Style = [fsBold]
      ParentFont = False
    end
    object GaugeHeader: TGauge
      Left = 96
      Top = 32
      Width = 243
      Height = 17
      ForeColor = clBlue
      Progress = 0
    end
    object LabelMain1: TLabel
      Left = 8
      Top = 58
      Width = 35
      Height = 13
      Caption = 'Index'
      Font.Color = clBlack
      Font.Height = -11
      Font.Name = 'MS Sans Serif'
      Font.Style = [fsBold]
      ParentFont = False
    end
    object GaugeIndex: TGauge
      Left = 96
      Top = 56
      Width = 243
      Height = 17
      ForeColor = clBlue
      Progress = 0
    end
    object LabelMain2: TLabel
      Left = 8
      Top = 82
      Width = 28
      Height = 13
      Caption = 'Data'
      Font.Color = clBlack
      Font.Height = -11
      Font.Name = 'MS Sans Serif'
      Font.Style = [fsBold]
      ParentFont = False
    end
    object GaugeData: TGauge
      Left = 96
      Top = 80
      Width = 243
      Height = 17
      ForeColor = clBlue
      Progress = 0
    end
    object LabelSecondary: TLabel
      Left = 8
      Top = 106
      Width = 105
      Height = 13
      Caption = 'Secondary Index'
      Font.Color = clBlack
      Font.Height = -11
      Font.Name = 'MS Sans Serif'
      Font.Style = [fsBold]
      ParentFont = False
    end
    object LabelZeroOf: TLabel
      Left = 136
      Top = 106
      Width = 8
      Height = 13
      Caption = '0'
      Font.Color = clBlack
      Font.Height = -11
      Font.Name = 'MS Sans Serif'
      Font.Style = [fsBold]
      ParentFont = False
    end
    object LabelOf: TLabel
      Left = 160
      Top = 106
      Width = 14
      Height = 13
      Caption = 'of'
      Font.Color = clBlack
      Font.Height = -11
      Font.Name = 'MS Sans Serif'
      Font.Style = [fsBold]
      ParentFont = False
    end
    object LabelOfZero: TLabel
      Left = 184
      Top = 106
      Width = 8
      Height = 13
      Caption = '0'
      Font.Color = clBlack
      Font.Height = -11
      Font.Name = 'MS Sans Serif'
      Font.Style = [fsBold]
      ParentFont = False
    end
    object LabelIdx0: TLabel
      Left = 8
      Top = 130
      Width = 42
      Height = 13
      Caption = 'Header'
      Font.Color = clBlack
      Font.Height = -11
      Font.Name = 'MS Sans Serif'
      Font.Style = [fsBold]
      ParentFont = False
    end
    object GaugeHeaderIdx: TGauge
      Left = 96
      Top = 128
      Width = 243
      Height = 17
      ForeColor = clBlue
      Progress = 0
    end
    object LabelIdx1: TLabel
      Left = 8
      Top = 154
      Width = 35
      Height = 13
      Caption = 'Index'
      Font.Color = clBlack
      Font.Height = -11
      Font.Name = 'MS Sans Serif'
      Font.Style = [fsBold]
      ParentFont = False
    end
    object GaugeIndexIdx: TGauge
      Left = 96
      Top = 152
      Width = 243
      Height = 17
      ForeColor = clBlue
      Progress = 0
    end
    object LabelIdx2: TLabel
      Left = 8
      Top = 178
      Width = 28
      Height = 13
      Caption = 'Data'
      Font.Color = clBlack
      Font.Height = -11
      Font.Name = 'MS Sans Serif'
      Font.Style = [fsBold]
      ParentFont = False
    end
    object GaugeDataIdx: TGauge
      Left = 96
      Top = 176
      Width = 243
      Height = 17
      ForeColor = clBlue
      Progress = 0
    end
    object LabelIdx3: TLabel
      Left = 8
      Top = 202
      Width = 63
      Height = 13
      Caption = 'Integrity'
      Font.Color = clBlack
      Font.Height = -11
      Font.Name = 'MS Sans Serif'
      Font.Style = [fsBold]
      ParentFont = False
    end
    object GaugeIntegrity: TGauge
      Left = 96
      Top = 200
      Width = 243
      Height = 17
      ForeColor = clBlue
      Progress = 0
    end
  end
end
