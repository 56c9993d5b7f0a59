object fmMain: TfmMain
  Left = 300
  Top = 150
  BorderStyle = bsSingle
  Caption = 'Fennick Version 1.0'
  ClientHeight = 280
  ClientWidth = 277
  Position = poScreenCenter
  ShowHint = True
  PixelsPerInch = 96
  TextHeight = 13
  object sbButton1: TSpeedButton
    Left = 8
    Top = 8
    Width = 35
    Height = 35
  end
  object sbButton2: TSpeedButton
    Left = 45
    Top = 8
    Width = 35
    Height = 35
  end
  object sbButton3: TSpeedButton
    Left = 82
    Top = 8
    Width = 35
    Height = 35
  end
  object sbButton4: TSpeedButton
    Left = 119
    Top = 8
    Width = 35
    Height = 35
  end
  object sbButton5: TSpeedButton
    Left = 156
    Top = 8
    Width = 35
    Height = 35
  end
  object sbButton6: TSpeedButton
    Left = 193
    Top = 8
    Width = 35
    Height = 35
  end
  object sbButton7: TSpeedButton
    Left = 230
    Top = 8
    Width = 35
    Height = 35
  end
  object sbButton8: TSpeedButton
    Left = 8
    Top = 45
    Width = 35
    Height = 35
  end
  object sbButton9: TSpeedButton
    Left = 45
    Top = 45
    Width = 35
    Height = 35
  end
  object sbButton10: TSpeedButton
    Left = 82
    Top = 45
    Width = 35
    Height = 35
  end
  object sbButton11: TSpeedButton
    Left = 119
    Top = 45
    Width = 35
    Height = 35
  end
  object sbButton12: TSpeedButton
    Left = 156
    Top = 45
    Width = 35
    Height = 35
  end
  object sbButton13: TSpeedButton
    Left = 193
    Top = 45
    Width = 35
    Height = 35
  end
  object sbButton14: TSpeedButton
    Left = 230
    Top = 45
    Width = 35
    Height = 35
  end
  object sbButton15: TSpeedButton
    Left = 8
    Top = 82
    Width = 35
    Height = 35
  end
  object sbButton16: TSpeedButton
    Left = 45
    Top = 82
    Width = 35
    Height = 35
  end
  object sbButton17: TSpeedButton
    Left = 82
    Top = 82
    Width = 35
    Height = 35
  end
  object sbButton18: TSpeedButton
    Left = 119
    Top = 82
    Width = 35
    Height = 35
  end
  object sbButton19: TSpeedButton
    Left = 156
    Top = 82
    Width = 35
    Height = 35
  end
  object sbButton20: TSpeedButton
    Left = 193
    Top = 82
    Width = 35
    Height = 35
  end
  object sbButton21: TSpeedButton
    Left = 230
    Top = 82
    Width = 35
    Height = 35
  end
  object sbButton22: TSpeedButton
    Left = 8
    Top = 119
    Width = 35
    Height = 35
  end
  object sbButton23: TSpeedButton
    Left = 45
    Top = 119
    Width = 35
    Height = 35
  end
  object sbButton24: TSpeedButton
    Left = 82
    Top = 119
    Width = 35
    Height = 35
  end
  object sbButton25: TSpeedButton
    Left = 119
    Top = 119
    Width = 35
    Height = 35
  end
  object sbButton26: TSpeedButton
    Left = 156
    Top = 119
    Width = 35
    Height = 35
  end
  object sbButton27: TSpeedButton
    Left = 193
    Top = 119
    Width = 35
    Height = 35
  end
  object sbButton28: TSpeedButton
    Left = 230
    Top = 119
    Width = 35
    Height = 35
  end
  object sbButton29: TSpeedButton
    Left = 8
    Top = 156
    Width = 35
    Height = 35
  end
  object sbButton30: TSpeedButton
    Left = 45
    Top = 156
    Width = 35
    Height = 35
  end
  object sbButton31: TSpeedButton
    Left = 82
    Top = 156
    Width = 35
    Height = 35
  end
  object sbButton32: TSpeedButton
    Left = 119
    Top = 156
    Width = 35
    Height = 35
  end
  object sbButton33: TSpeedButton
    Left = 156
    Top = 156
    Width = 35
    Height = 35
  end
  object sbButton34: TSpeedButton
    Left = 193
    Top = 156
    Width = 35
    Height = 35
  end
  object sbButton35: TSpeedButton
    Left = 230
    Top = 156
    Width = 35
    Height = 35
  end
  object sbButton36: TSpeedButton
    Left = 8
    Top = 193
    Width = 35
    Height = 35
  end
  object sbButton37: TSpeedButton
    Left = 45
    Top = 193
    Width = 35
    Height = 35
  end
  object sbButton38: TSpeedButton
    Left = 82
    Top = 193
    Width = 35
    Height = 35
  end
  object sbButton39: TSpeedButton
    Left = 119
    Top = 193
    Width = 35
    Height = 35
  end
  object sbButton40: TSpeedButton
    Left = 156
    Top = 193
    Width = 35
    Height = 35
  end
  object sbButton41: TSpeedButton
    Left = 193
    Top = 193
    Width = 35
    Height = 35
  end
  object sbButton42: TSpeedButton
    Left = 230
    Top = 193
    Width = 35
    Height = 35
  end
  object btnNext: TButton
    Left = 8
    Top = 240
    Width = 64
    Height = 27
    Caption = '&Next'
    TabOrder = 0
    OnClick = NextClick
  end
  object btnPrev: TButton
    Left = 78
    Top = 240
    Width = 64
    Height = 27
    Caption = '&Prev'
    TabOrder = 1
    OnClick = PrevClick
  end
  object btnDisable: TButton
    Left = 148
    Top = 240
    Width = 72
    Height = 27
    Caption = '&Disable'
    TabOrder = 2
    OnClick = DisableClick
  end
  object sbFolder: TSpeedButton
    Left = 232
    Top = 240
    Width = 33
    Height = 27
    Hint = 'Select Directory'
    Caption = '...'
    OnClick = FolderClick
  end
  object DriveBox: TDriveComboBox
    Left = 282
    Top = 8
    Width = 166
    Height = 19
    DirList = DirList
    TabOrder = 3
  end
  object DirList: TDirectoryListBox
    Left = 282
    Top = 36
    Width = 166
    Height = 231
    FileList = FileList
    TabOrder = 4
  end
  object FileList: TFileListBox
    Left = 282
    Top = 270
    Width = 20
    Height = 8
    Mask = '*.bmp'
    Visible = False
    TabOrder = 5
  end
end
