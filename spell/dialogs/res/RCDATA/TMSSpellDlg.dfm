object MSSpellDlg: TMSSpellDlg
  Left = 200
  Top = 120
  BorderIcons = [biSystemMenu]
  BorderStyle = bsDialog
  Caption = 'Spelling'
  ClientHeight = 262
  ClientWidth = 372
  FormStyle = fsStayOnTop
  KeyPreview = True
  Position = poDesigned
  PixelsPerInch = 96
  TextHeight = 13
  object lblFound: TLabel
    Left = 8
    Top = 8
    Caption = 'Not in Dictionary:'
  end
  object edtCurWord: TEdit
    Left = 8
    Top = 24
    Width = 240
    Height = 21
    TabOrder = 10
    ReadOnly = True
    TabStop = False
  end
  object lblChange: TLabel
    Left = 8
    Top = 50
    Caption = 'Change &To:'
  end
  object edtWord: TEnterEdit
    Left = 8
    Top = 66
    Width = 240
    Height = 21
    TabOrder = 0
    OnKeyUp = WordKeyUp
  end
  object lblSuggest: TLabel
    Left = 8
    Top = 92
    Caption = 'Suggestio&ns:'
  end
  object pnlIcons: TPanel
    Left = 8
    Top = 108
    Width = 240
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
    Top = 109
    Width = 240
    Height = 137
    ItemHeight = 13
    TabOrder = 1
    OnDblClick = SuggestDblClick
  end
  object btnSkipOnce: TBitBtn
    Left = 256
    Top = 8
    Width = 108
    Height = 22
    Caption = '&Ignore'
    TabOrder = 2
    OnClick = SkipOnceClick
  end
  object btnSkipAll: TBitBtn
    Left = 256
    Top = 31
    Width = 108
    Height = 22
    Caption = 'I&gnore All'
    TabOrder = 3
    OnClick = SkipAllClick
  end
  object btnReplace: TBitBtn
    Left = 256
    Top = 54
    Width = 108
    Height = 22
    Caption = '&Change'
    TabOrder = 4
    OnClick = ReplaceClick
  end
  object btnReplaceAll: TBitBtn
    Left = 256
    Top = 77
    Width = 108
    Height = 22
    Caption = '&Change All'
    TabOrder = 5
    OnClick = ReplaceAllClick
  end
  object btnAdd: TBitBtn
    Left = 256
    Top = 100
    Width = 108
    Height = 22
    Caption = '&Add'
    TabOrder = 6
    OnClick = AddClick
  end
  object btnSuggest: TBitBtn
    Left = 256
    Top = 123
    Width = 108
    Height = 22
    Caption = '&Suggest'
    TabOrder = 7
    OnClick = SuggestClick
  end
  object btnAutoCorrect: TBitBtn
    Left = 256
    Top = 146
    Width = 108
    Height = 22
    Caption = 'AutoCorrect'
    TabOrder = 8
  end
  object btnOptions: TBitBtn
    Left = 256
    Top = 169
    Width = 108
    Height = 22
    Caption = '&Options...'
    TabOrder = 9
  end
  object btnUndo: TBitBtn
    Left = 256
    Top = 192
    Width = 108
    Height = 22
    Caption = 'Undo Last'
    TabOrder = 10
    Enabled = False
  end
  object btnCancel: TBitBtn
    Left = 256
    Top = 215
    Width = 108
    Height = 22
    Caption = 'Cancel'
    TabOrder = 11
    Cancel = True
    OnClick = CloseClick
  end
  object btnHelp: TBitBtn
    Left = 256
    Top = 238
    Width = 108
    Height = 22
    Caption = 'Help'
    TabOrder = 12
    Kind = bkHelp
  end
end
