object ChooseArchive: TChooseArchive
  Left = 200
  Top = 140
  BorderStyle = bsDialog
  Caption = 'Choose Backup Archive to Restore'
  ClientHeight = 320
  ClientWidth = 420
  Position = poScreenCenter
  PixelsPerInch = 96
  TextHeight = 13
  object Label1: TLabel
    Left = 12
    Top = 8
    Width = 396
    Height = 52
    AutoSize = False
    Caption = 'Choose a drive and directory containing the backup archive you want to restore from. If the archive resides on a removeable media make sure to insert the media first into the appropiate drive'
    WordWrap = True
  end
  object DriveList: TDriveComboBox
    Left = 12
    Top = 68
    Width = 192
    Height = 19
    DirList = DirList
    TabOrder = 0
  end
  object FileMask: TEdit
    Left = 216
    Top = 68
    Width = 192
    Height = 21
    TabOrder = 1
    Text = '*.*'
  end
  object DirList: TDirectoryListBox
    Left = 12
    Top = 96
    Width = 192
    Height = 176
    FileList = FileList
    TabOrder = 2
  end
  object FileList: TFileListBox
    Left = 216
    Top = 96
    Width = 192
    Height = 176
    FileEdit = FileMask
    TabOrder = 3
  end
  object BitBtn3: TBitBtn
    Left = 312
    Top = 282
    Width = 96
    Height = 29
    Caption = '&Close'
    Cancel = True
    TabOrder = 4
    OnClick = BitBtn3Click
  end
end
