object W96SpellDlg: TW96SpellDlg
  Left = 200
  Top = 120
  BorderIcons = [biSystemMenu]
  BorderStyle = bsNone
  Caption = 'Spelling'
  ClientHeight = 152
  ClientWidth = 356
  FormStyle = fsStayOnTop
  KeyPreview = True
  Position = poDesigned
  PixelsPerInch = 96
  TextHeight = 13
  object lblTitle: TLabel
    Left = 8
    Top = 4
    Caption = 'Spell Check'
    Font.Style = [fsBold]
    ParentFont = False
  end
  object lblFound: TLabel
    Left = 8
    Top = 24
    Caption = '&Word in Question:'
  end
  object edtWord: TEnterEdit
    Left = 8
    Top = 40
    Width = 200
    Height = 21
    TabOrder = 0
    OnKeyUp = WordKeyUp
    OnExit = WordExit
  end
  object sbSuggest: TSpeedButton
    Left = 210
    Top = 40
    Width = 21
    Height = 21
    Caption = '?'
    OnClick = SuggestClick
  end
  object pnlIcons: TPanel
    Left = 8
    Top = 116
    Width = 220
    Height = 28
    BevelOuter = bvNone
    TabOrder = 9
    object sbAccent1: TSpeedButton
      Left = 2
      Top = 2
      Width = 24
      Height = 24
      Caption = #225
      OnClick = AccentClick
    end
    object sbAccent2: TSpeedButton
      Left = 28
      Top = 2
      Width = 24
      Height = 24
      Caption = #233
      OnClick = AccentClick
    end
    object sbAccent3: TSpeedButton
      Left = 54
      Top = 2
      Width = 24
      Height = 24
      Caption = #237
      OnClick = AccentClick
    end
    object sbAccent4: TSpeedButton
      Left = 80
      Top = 2
      Width = 24
      Height = 24
      Caption = #243
      OnClick = AccentClick
    end
    object sbAccent5: TSpeedButton
      Left = 106
      Top = 2
      Width = 24
      Height = 24
      Caption = #250
      OnClick = AccentClick
    end
    object sbAccent6: TSpeedButton
      Left = 132
      Top = 2
      Width = 24
      Height = 24
      Caption = #241
      OnClick = AccentClick
    end
    object sbAccent7: TSpeedButton
      Left = 158
      Top = 2
      Width = 24
      Height = 24
      Caption = #209
      OnClick = AccentClick
    end
  end
  object lstSuggest: TNewListBox
    Left = 8
    Top = 66
    Width = 220
    Height = 48
    ItemHeight = 13
    TabOrder = 1
    OnDblClick = SuggestDblClick
  end
  object btnReplace: TBitBtn
    Left = 240
    Top = 8
    Width = 108
    Height = 22
    Caption = '&Replace'
    TabOrder = 2
    OnClick = ReplaceClick
  end
  object btnReplaceAll: TBitBtn
    Left = 240
    Top = 32
    Width = 108
    Height = 22
    Caption = 'Replace All'
    TabOrder = 3
    OnClick = ReplaceAllClick
  end
  object btnAdd: TBitBtn
    Left = 240
    Top = 56
    Width = 108
    Height = 22
    Caption = '&Add'
    TabOrder = 4
    OnClick = AddClick
  end
  object btnSkipOnce: TBitBtn
    Left = 240
    Top = 80
    Width = 108
    Height = 22
    Caption = 'Skip &Once'
    TabOrder = 5
    OnClick = SkipOnceClick
  end
  object btnSkipAll: TBitBtn
    Left = 240
    Top = 104
    Width = 108
    Height = 22
    Caption = 'S&kip All'
    TabOrder = 6
    OnClick = SkipAllClick
  end
  object btnClose: TBitBtn
    Left = 240
    Top = 128
    Width = 108
    Height = 22
    Caption = 'Close'
    TabOrder = 7
    Cancel = True
    OnClick = CloseClick
  end
end
