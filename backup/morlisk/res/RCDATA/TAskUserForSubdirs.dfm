object AskUserForSubdirs: TAskUserForSubdirs
  Left = 240
  Top = 200
  BorderStyle = bsDialog
  Caption = 'What do to with multiple files ?'
  ClientHeight = 140
  ClientWidth = 380
  Position = poScreenCenter
  PixelsPerInch = 96
  TextHeight = 13
  object Label1: TLabel
    Left = 16
    Top = 12
    Width = 348
    Height = 65
    AutoSize = False
    Caption = 'You have choosen to select more than one file from the selected directory. Do you want to include files of the same name from the subdirectories of the selected directory also ?'
    WordWrap = True
  end
  object YesButton: TBitBtn
    Left = 24
    Top = 96
    Width = 96
    Height = 29
    Caption = '&Yes'
    TabOrder = 0
    OnClick = YesButtonClick
  end
  object NoButton: TBitBtn
    Left = 142
    Top = 96
    Width = 96
    Height = 29
    Caption = '&No'
    TabOrder = 1
    OnClick = NoButtonClick
  end
  object CancelButton: TBitBtn
    Left = 260
    Top = 96
    Width = 96
    Height = 29
    Caption = 'Cancel'
    Cancel = True
    TabOrder = 2
    OnClick = CancelButtonClick
  end
end
