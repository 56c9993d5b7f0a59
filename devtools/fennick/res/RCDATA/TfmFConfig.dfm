object fmFConfig: TfmFConfig
  Left = 320
  Top = 180
  BorderStyle = bsDialog
  Caption = 'Favourites Configuration'
  ClientHeight = 230
  ClientWidth = 400
  Position = poScreenCenter
  PixelsPerInch = 96
  TextHeight = 13
  object lbFavourites: TListBox
    Left = 8
    Top = 8
    Width = 296
    Height = 214
    TabOrder = 0
  end
  object btnUp: TButton
    Left = 316
    Top = 8
    Width = 76
    Height = 25
    Caption = '&Up'
    TabOrder = 1
    OnClick = UpClick
  end
  object btnDown: TButton
    Left = 316
    Top = 40
    Width = 76
    Height = 25
    Caption = '&Down'
    TabOrder = 2
    OnClick = DownClick
  end
  object btnRemove: TButton
    Left = 316
    Top = 72
    Width = 76
    Height = 25
    Caption = '&Remove'
    TabOrder = 3
    OnClick = RemoveClick
  end
  object btnOK: TButton
    Left = 316
    Top = 164
    Width = 76
    Height = 25
    Caption = '&OK'
    Default = True
    TabOrder = 4
    OnClick = OKClick
  end
  object btnCancel: TButton
    Left = 316
    Top = 196
    Width = 76
    Height = 25
    Cancel = True
    Caption = '&Cancel'
    ModalResult = 2
    TabOrder = 5
  end
end
