object InputDlg: TInputDlg
  Left = 220
  Top = 160
  BorderIcons = [biHelp]
  BorderStyle = bsDialog
  Caption = 'Rename Vertex Style Item'
  ClientHeight = 120
  ClientWidth = 300
  HelpContext = 53
  Position = poScreenCenter
  PixelsPerInch = 96
  TextHeight = 13
  object lblPrompt: TLabel
    Left = 8
    Top = 8
    Width = 280
    Height = 13
    Caption = 'Enter new name'
  end
  object edNewName: TEdit
    Left = 8
    Top = 28
    Width = 284
    Height = 21
    TabOrder = 0
  end
  object lblCancel: TLabel
    Left = 8
    Top = 56
    Width = 280
    Height = 13
    Caption = 'or press Cancel to abort rename'
  end
  object btnOK: TButton
    Left = 132
    Top = 86
    Width = 75
    Height = 25
    Caption = 'OK'
    Default = True
    ModalResult = 1
    TabOrder = 1
  end
  object btnCancel: TButton
    Left = 216
    Top = 86
    Width = 75
    Height = 25
    Cancel = True
    Caption = 'Cancel'
    ModalResult = 2
    TabOrder = 2
  end
end
