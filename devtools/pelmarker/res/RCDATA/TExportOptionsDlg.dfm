object ExportOptionsDlg: TExportOptionsDlg
  Left = 200
  Top = 160
  BorderStyle = bsDialog
  Caption = '"Dump All" Options'
  ClientHeight = 200
  ClientWidth = 300
  Position = poScreenCenter
  PixelsPerInch = 96
  TextHeight = 13
  object BitmapsGroup: TRadioGroup
    Left = 8
    Top = 8
    Width = 284
    Height = 64
    Caption = 'Bitmaps'
    TabOrder = 0
  end
  object IconsGroup: TRadioGroup
    Left = 8
    Top = 80
    Width = 284
    Height = 80
    Caption = 'Icons'
    TabOrder = 1
  end
  object OK: TButton
    Left = 128
    Top = 168
    Width = 76
    Height = 25
    Caption = 'OK'
    Default = True
    ModalResult = 1
    TabOrder = 2
  end
  object Cancel: TButton
    Left = 216
    Top = 168
    Width = 76
    Height = 25
    Cancel = True
    Caption = 'Cancel'
    ModalResult = 2
    TabOrder = 3
  end
end
