object WPSpellDlg: TWPSpellDlg
  Left = 200
  Top = 120
  BorderIcons = [biSystemMenu]
  BorderStyle = bsDialog
  Caption = 'Spell Checker'
  ClientHeight = 258
  ClientWidth = 344
  FormStyle = fsStayOnTop
  KeyPreview = True
  Position = poDesigned
  PixelsPerInch = 96
  TextHeight = 13
  object lblFound: TLabel
    Left = 8
    Top = 8
    Caption = 'Not found:'
  end
  object lblNotFound: TLabel
    Left = 80
    Top = 8
    Caption = ''
    Font.Style = [fsBold]
    ParentFont = False
  end
  object lblReplace: TLabel
    Left = 8
    Top = 30
    Caption = 'Replace &With:'
  end
  object edtWord: TEnterEdit
    Left = 8
    Top = 46
    Width = 220
    Height = 21
    TabOrder = 0
    OnKeyUp = WordKeyUp
  end
  object lblSuggest: TLabel
    Left = 8
    Top = 72
    Caption = 'Sugg&estions:'
  end
  object pnlIcons: TPanel
    Left = 8
    Top = 88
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
    Top = 89
    Width = 220
    Height = 161
    ItemHeight = 13
    TabOrder = 1
    OnDblClick = SuggestDblClick
    OnClick = SuggestEnter
    OnEnter = SuggestEnter
  end
  object btnReplace: TBitBtn
    Left = 240
    Top = 8
    Width = 96
    Height = 25
    Caption = '&Replace'
    TabOrder = 2
    OnClick = ReplaceClick
  end
  object btnAdd: TBitBtn
    Left = 240
    Top = 40
    Width = 96
    Height = 25
    Caption = '&Add'
    TabOrder = 3
    OnClick = AddClick
  end
  object btnSkipOnce: TBitBtn
    Left = 240
    Top = 72
    Width = 96
    Height = 25
    Caption = 'Skip &Once'
    TabOrder = 4
    OnClick = SkipOnceClick
  end
  object btnSkipAll: TBitBtn
    Left = 240
    Top = 104
    Width = 96
    Height = 25
    Caption = 'Skip A&lways'
    TabOrder = 5
    OnClick = SkipAllClick
  end
  object btnSuggest: TBitBtn
    Left = 240
    Top = 136
    Width = 96
    Height = 25
    Caption = '&Suggest'
    TabOrder = 6
    OnClick = SuggestClick
  end
  object btnClose: TBitBtn
    Left = 240
    Top = 168
    Width = 96
    Height = 25
    Caption = 'Close'
    TabOrder = 7
    Cancel = True
    OnClick = CloseClick
  end
end
