object ChooseBackupDest: TChooseBackupDest
  Left = 240
  Top = 160
  BorderStyle = bsDialog
  Caption = 'Choose Backup Destination'
  ClientHeight = 270
  ClientWidth = 330
  Position = poScreenCenter
  PixelsPerInch = 96
  TextHeight = 13
  object Label1: TLabel
    Left = 12
    Top = 8
    Width = 140
    Height = 13
    Caption = 'Choose &drive to backup on :'
    FocusControl = DriveComboBox1
  end
  object Label2: TLabel
    Left = 12
    Top = 56
    Width = 300
    Height = 13
    Caption = '&Optionally choose directory to put backup archive in :'
    FocusControl = DirectoryListBox1
  end
  object DriveComboBox1: TDriveComboBox
    Left = 12
    Top = 24
    Width = 200
    Height = 19
    DirList = DirectoryListBox1
    TabOrder = 0
  end
  object DirectoryListBox1: TDirectoryListBox
    Left = 12
    Top = 72
    Width = 200
    Height = 180
    TabOrder = 1
  end
  object BitBtn1: TBitBtn
    Left = 224
    Top = 72
    Width = 96
    Height = 29
    Caption = '&New dir...'
    TabOrder = 2
    OnClick = BitBtn1Click
  end
  object BitBtn3: TBitBtn
    Left = 224
    Top = 222
    Width = 96
    Height = 29
    Caption = '&Close'
    Cancel = True
    TabOrder = 3
    OnClick = BitBtn3Click
  end
end
