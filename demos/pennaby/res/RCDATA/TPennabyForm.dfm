object PennabyForm: TPennabyForm
  Left = 180
  Top = 120
  Caption = 'Pennaby Demonstration Program'
  ClientHeight = 290
  ClientWidth = 480
  Position = poScreenCenter
  ShowHint = True
  PixelsPerInch = 96
  TextHeight = 13
  object AmountLabel: TLabel
    Left = 16
    Top = 16
    Width = 36
    Height = 13
    Caption = 'Amount'
  end
  object WordsLabel: TLabel
    Left = 16
    Top = 112
    Width = 85
    Height = 13
    Caption = 'Amount In Words'
  end
  object NumbersLabel: TLabel
    Left = 16
    Top = 64
    Width = 96
    Height = 13
    Caption = 'Amount In Numbers'
  end
  object AmountEdit: TEdit
    Left = 16
    Top = 32
    Width = 200
    Height = 21
    Hint = 'Type in amount and press the Enter key'
    TabOrder = 0
    OnKeyPress = AmountKeyPress
  end
  object ConvertButton: TSpeedButton
    Left = 224
    Top = 31
    Width = 25
    Height = 23
    Hint = 'Convert amount to currency and words'
    Caption = '$'
    OnClick = ConvertClick
  end
  object NumbersEdit: TEdit
    Left = 16
    Top = 80
    Width = 200
    Height = 21
    ReadOnly = True
    TabOrder = 1
  end
  object WordsMemo: TMemo
    Left = 16
    Top = 128
    Width = 448
    Height = 97
    ReadOnly = True
    TabOrder = 2
  end
  object WarningButton: TButton
    Left = 16
    Top = 244
    Width = 100
    Height = 29
    Caption = 'Warning'
    TabOrder = 3
    OnClick = WarningClick
  end
  object ErrorButton: TButton
    Left = 132
    Top = 244
    Width = 100
    Height = 29
    Caption = 'Error'
    TabOrder = 4
    OnClick = ErrorClick
  end
  object InformationButton: TButton
    Left = 248
    Top = 244
    Width = 100
    Height = 29
    Caption = 'Information'
    TabOrder = 5
    OnClick = InformationClick
  end
  object ConfirmationButton: TButton
    Left = 364
    Top = 244
    Width = 100
    Height = 29
    Caption = 'Confirmation'
    TabOrder = 6
    OnClick = ConfirmationClick
  end
end
