object ChooseFilesToBackup: TChooseFilesToBackup
  Left = 160
  Top = 120
  BorderStyle = bsDialog
  Caption = 'Choose Files To Backup'
  ClientHeight = 330
  ClientWidth = 600
  Position = poScreenCenter
  PixelsPerInch = 96
  TextHeight = 13
  object GroupBox1: TGroupBox
    Left = 8
    Top = 8
    Width = 360
    Height = 314
    Caption = 'Files on local drives'
    TabOrder = 0
  end
  object GroupBox2: TGroupBox
    Left = 376
    Top = 8
    Width = 216
    Height = 270
    Caption = 'Files to backup'
    TabOrder = 1
  end
  object drives: TDriveComboBox
    Left = 16
    Top = 28
    Width = 168
    Height = 19
    DirList = directories
    TabOrder = 2
  end
  object directories: TDirectoryListBox
    Left = 16
    Top = 56
    Width = 168
    Height = 256
    FileList = files
    TabOrder = 3
  end
  object filemask: TEdit
    Left = 192
    Top = 28
    Width = 168
    Height = 21
    TabOrder = 4
    Text = '*.*'
  end
  object files: TFileListBox
    Left = 192
    Top = 56
    Width = 168
    Height = 256
    FileEdit = filemask
    TabOrder = 5
  end
  object BList: TListBox
    Left = 384
    Top = 28
    Width = 200
    Height = 240
    TabOrder = 6
  end
  object BitBtn2: TBitBtn
    Left = 376
    Top = 290
    Width = 64
    Height = 29
    Caption = '&Add'
    TabOrder = 7
    OnClick = BitBtn2Click
  end
  object BitBtn1: TBitBtn
    Left = 448
    Top = 290
    Width = 64
    Height = 29
    Caption = '&Remove'
    TabOrder = 8
    OnClick = BitBtn1Click
  end
  object BitBtn3: TBitBtn
    Left = 520
    Top = 290
    Width = 72
    Height = 29
    Caption = '&Close'
    Cancel = True
    TabOrder = 9
    OnClick = BitBtn3Click
  end
end
