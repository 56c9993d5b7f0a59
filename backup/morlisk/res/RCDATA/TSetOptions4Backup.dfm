object SetOptions4Backup: TSetOptions4Backup
  Left = 240
  Top = 160
  BorderStyle = bsDialog
  Caption = 'Set Options for Backup'
  ClientHeight = 250
  ClientWidth = 340
  Position = poScreenCenter
  PixelsPerInch = 96
  TextHeight = 13
  object Label1: TLabel
    Left = 12
    Top = 8
    Width = 60
    Height = 13
    Caption = '&Description'
    FocusControl = Description
  end
  object Label2: TLabel
    Left = 12
    Top = 160
    Width = 90
    Height = 13
    Caption = '&Password phrase'
    FocusControl = PWPhrase
  end
  object Description: TMemo
    Left = 12
    Top = 24
    Width = 316
    Height = 64
    TabOrder = 0
  end
  object Compression: TCheckBox
    Left = 12
    Top = 100
    Width = 316
    Height = 17
    Caption = 'Use co&mpression on backup archive'
    Checked = True
    State = cbChecked
    TabOrder = 1
  end
  object Encryption: TCheckBox
    Left = 12
    Top = 128
    Width = 316
    Height = 17
    Caption = 'Use &encryption to backup'
    TabOrder = 2
  end
  object PWPhrase: TEdit
    Left = 12
    Top = 176
    Width = 316
    Height = 21
    PasswordChar = '#'
    TabOrder = 3
  end
  object BitBtn3: TBitBtn
    Left = 232
    Top = 212
    Width = 96
    Height = 29
    Caption = '&Close'
    Cancel = True
    TabOrder = 4
    OnClick = BitBtn3Click
  end
end
