object EnterDirName: TEnterDirName
  Left = 260
  Top = 220
  BorderStyle = bsDialog
  Caption = 'Enter new subdir name...'
  ClientHeight = 80
  ClientWidth = 300
  Position = poScreenCenter
  PixelsPerInch = 96
  TextHeight = 13
  object NewSDirName: TEdit
    Left = 12
    Top = 12
    Width = 276
    Height = 21
    TabOrder = 0
    OnKeyPress = NewSDirNameKeyPress
  end
  object BitBtn3: TBitBtn
    Left = 192
    Top = 44
    Width = 96
    Height = 29
    Caption = '&OK'
    TabOrder = 1
    OnClick = BitBtn3Click
  end
end
