object SetRestoreOptions: TSetRestoreOptions
  Left = 240
  Top = 180
  BorderStyle = bsDialog
  Caption = 'Set Restore Options'
  ClientHeight = 170
  ClientWidth = 340
  Position = poScreenCenter
  PixelsPerInch = 96
  TextHeight = 13
  object CheckBox1: TCheckBox
    Left = 12
    Top = 12
    Width = 316
    Height = 17
    Caption = '&Decryption with password'
    TabOrder = 0
  end
  object PwPhrase: TEdit
    Left = 28
    Top = 36
    Width = 300
    Height = 21
    PasswordChar = '#'
    TabOrder = 1
  end
  object DoOverwrite: TCheckBox
    Left = 12
    Top = 72
    Width = 316
    Height = 17
    Caption = '&Overwrite existing files without confirmation'
    TabOrder = 2
  end
  object DoNewer: TCheckBox
    Left = 12
    Top = 96
    Width = 316
    Height = 17
    Caption = 'Restore &newer and missing files only'
    TabOrder = 3
  end
  object BitBtn3: TBitBtn
    Left = 232
    Top = 130
    Width = 96
    Height = 29
    Caption = '&Close'
    Cancel = True
    TabOrder = 4
    OnClick = BitBtn3Click
  end
end
