object RulesForm: TRulesForm
  Left = 240
  Top = 160
  BorderStyle = bsDialog
  Caption = 'Grammar Rules'
  ClientHeight = 251
  ClientWidth = 306
  Position = poScreenCenter
  PixelsPerInch = 96
  TextHeight = 13
  object Label1: TLabel
    Left = 8
    Top = 8
    Width = 120
    Height = 13
    Caption = 'Requested Rules'
  end
  object Label2: TLabel
    Left = 172
    Top = 8
    Width = 120
    Height = 13
    Caption = 'Available Rules'
  end
  object lbxRules: TListBox
    Left = 8
    Top = 24
    Width = 125
    Height = 180
    ItemHeight = 13
    TabOrder = 0
    OnDblClick = lbxRulesDblClick
  end
  object lbxAvailableRules: TListBox
    Left = 172
    Top = 24
    Width = 125
    Height = 180
    ItemHeight = 13
    TabOrder = 1
    OnDblClick = lbxAvailableRulesDblClick
  end
  object sbtMoveLeft: TSpeedButton
    Left = 140
    Top = 80
    Width = 25
    Height = 25
    OnClick = sbtMoveLeftClick
  end
  object sbtMoveRight: TSpeedButton
    Left = 140
    Top = 112
    Width = 25
    Height = 25
    OnClick = sbtMoveRightClick
  end
  object bOK: TButton
    Left = 140
    Top = 216
    Width = 75
    Height = 25
    Caption = '&OK'
    Default = True
    ModalResult = 1
    TabOrder = 2
  end
  object bCancel: TButton
    Left = 222
    Top = 216
    Width = 75
    Height = 25
    Cancel = True
    Caption = 'Cancel'
    ModalResult = 2
    TabOrder = 3
  end
end
