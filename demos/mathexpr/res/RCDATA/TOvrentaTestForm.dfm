object OvrentaTestForm: TOvrentaTestForm
  Left = 200
  Top = 120
  BorderStyle = bsDialog
  Caption = 'TOvrenta Component Testing Software'
  ClientHeight = 235
  ClientWidth = 427
  Color = clSilver
  Position = poScreenCenter
  PixelsPerInch = 96
  TextHeight = 13
  object ExpressionLabel: TLabel
    Left = 16
    Top = 20
    Width = 53
    Height = 13
    Caption = 'Expression'
  end
  object AnalysedLabel: TLabel
    Left = 16
    Top = 60
    Width = 44
    Height = 13
    Caption = 'Analysed'
  end
  object ResultLabel: TLabel
    Left = 16
    Top = 100
    Width = 30
    Height = 13
    Caption = 'Result'
  end
  object ExpressionEdit: TEdit
    Left = 88
    Top = 16
    Width = 321
    Height = 21
    TabOrder = 0
    Text = '0'
  end
  object AnalysedEdit: TEdit
    Left = 88
    Top = 56
    Width = 321
    Height = 21
    Enabled = False
    TabOrder = 1
    Text = '0'
  end
  object ResultEdit: TEdit
    Left = 88
    Top = 96
    Width = 321
    Height = 21
    TabOrder = 2
    Text = '0'
  end
  object EvaluateButton: TButton
    Left = 16
    Top = 160
    Width = 89
    Height = 33
    Caption = 'Evaluate'
    Default = True
    TabOrder = 3
    OnClick = EvaluateClick
  end
  object StatusGroup: TGroupBox
    Left = 184
    Top = 136
    Width = 225
    Height = 81
    Caption = 'Evaluation Status'
    TabOrder = 4
    object PresentLabel: TLabel
      Left = 16
      Top = 24
      Width = 36
      Height = 13
      Caption = 'Present'
    end
    object PastLabel: TLabel
      Left = 16
      Top = 48
      Width = 21
      Height = 13
      Caption = 'Past'
    end
    object PresentValue: TLabel
      Left = 96
      Top = 24
      Width = 6
      Height = 13
      Caption = '1'
    end
    object PastValue: TLabel
      Left = 96
      Top = 48
      Width = 6
      Height = 13
      Caption = '0'
    end
  end
end
