object LodrinDlg: TLodrinDlg
  Left = 200
  Top = 120
  BorderIcons = [biSystemMenu]
  BorderStyle = bsSizeToolWin
  Caption = 'Object Inspector'
  Width = 197
  Height = 380
  FormStyle = fsStayOnTop
  KeyPreview = True
  Position = poDesigned
  PixelsPerInch = 96
  TextHeight = 13
  OnResize = FormResize
  object lblFound: TLabel
    Left = 4
    Top = 4
    Caption = 'Not Found:'
  end
  object edtCurWord: TEdit
    Left = 4
    Top = 20
    Width = 181
    Height = 21
    TabOrder = 10
    ReadOnly = True
    TabStop = False
    Text = 'Checking...'
  end
  object lblChange: TLabel
    Left = 4
    Top = 46
    Caption = 'Change &To:'
  end
  object edtWord: TEnterEdit
    Left = 4
    Top = 62
    Width = 181
    Height = 21
    TabOrder = 0
    OnKeyUp = WordKeyUp
  end
  object lstSuggest: TNewListBox
    Left = 4
    Top = 88
    Width = 181
    Height = 120
    ItemHeight = 13
    TabOrder = 1
    OnDblClick = SuggestDblClick
  end
  object imgPicture: TImage
    Left = 78
    Top = 212
    Width = 32
    Height = 32
  end
  object btnSuggest: TBitBtn
    Left = 1
    Top = 250
    Width = 93
    Height = 25
    Caption = '&Suggest'
    TabOrder = 2
    OnClick = SuggestClick
  end
  object btnAdd: TBitBtn
    Left = 95
    Top = 250
    Width = 93
    Height = 25
    Caption = '&Add'
    TabOrder = 3
    OnClick = AddClick
  end
  object btnReplace: TBitBtn
    Left = 1
    Top = 277
    Width = 93
    Height = 25
    Caption = '&Change'
    TabOrder = 4
    OnClick = ReplaceClick
  end
  object btnReplaceAll: TBitBtn
    Left = 95
    Top = 277
    Width = 93
    Height = 25
    Caption = 'C&hange All'
    TabOrder = 5
    OnClick = ReplaceAllClick
  end
  object btnSkipOnce: TBitBtn
    Left = 1
    Top = 304
    Width = 93
    Height = 25
    Caption = '&Ignore'
    TabOrder = 6
    OnClick = SkipOnceClick
  end
  object btnSkipAll: TBitBtn
    Left = 95
    Top = 304
    Width = 93
    Height = 25
    Caption = 'I&gnore All'
    TabOrder = 7
    OnClick = SkipAllClick
  end
  object btnHelp: TBitBtn
    Left = 1
    Top = 331
    Width = 93
    Height = 25
    Caption = 'Help'
    TabOrder = 8
    Kind = bkHelp
  end
  object btnCancel: TBitBtn
    Left = 95
    Top = 331
    Width = 93
    Height = 25
    Caption = 'Cancel'
    TabOrder = 9
    Cancel = True
    OnClick = CloseClick
  end
end
