object ChooseDestRestore: TChooseDestRestore
  Left = 220
  Top = 150
  BorderStyle = bsDialog
  Caption = 'Choose Destination for Restored files'
  ClientHeight = 320
  ClientWidth = 360
  Position = poScreenCenter
  PixelsPerInch = 96
  TextHeight = 13
  object UseOrg: TRadioButton
    Left = 12
    Top = 12
    Width = 336
    Height = 17
    Caption = 'Use &original destination of restored files'
    Checked = True
    TabOrder = 0
    TabStop = True
    OnClick = RadioButtonClick
  end
  object RadioButton1: TRadioButton
    Left = 12
    Top = 36
    Width = 336
    Height = 17
    Caption = 'Use &different destination where to put restored files'
    TabOrder = 1
    OnClick = RadioButtonClick
  end
  object drivebox: TDriveComboBox
    Left = 12
    Top = 64
    Width = 220
    Height = 19
    DirList = dirbox
    Enabled = False
    TabOrder = 2
  end
  object dirbox: TDirectoryListBox
    Left = 12
    Top = 92
    Width = 220
    Height = 180
    Enabled = False
    TabOrder = 3
  end
  object BitBtn3: TBitBtn
    Left = 252
    Top = 282
    Width = 96
    Height = 29
    Caption = '&Close'
    Cancel = True
    TabOrder = 4
    OnClick = BitBtn3Click
  end
end
