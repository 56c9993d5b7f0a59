object frmMailvane: TfrmMailvane
  Left = 200
  Top = 120
  Caption = 'Word97 Mail Merge Demo'
  ClientHeight = 340
  ClientWidth = 460
  Position = poScreenCenter
  PixelsPerInch = 96
  TextHeight = 13
  object DocTypeLabel: TLabel
    Left = 8
    Top = 8
    Width = 200
    Height = 13
    Caption = 'Main Document Type'
  end
  object DocTypeCombo: TComboBox
    Left = 8
    Top = 24
    Width = 200
    Height = 21
    TabOrder = 0
  end
  object DatabaseLabel: TLabel
    Left = 8
    Top = 54
    Width = 200
    Height = 13
    Caption = 'Database Filename'
  end
  object DatabaseEdit: TFileNameEdit
    Left = 8
    Top = 70
    Width = 444
    Height = 21
    TabOrder = 1
    DialogTitle = 'Get DataSource'
    Filter = 'Data Files (*.db, *.dbf)|*.db; *.dbf|Office Document (*.doc, *.xls)|*.doc;*.xls|All Files |*.*'
  end
  object QueryLabel: TLabel
    Left = 8
    Top = 100
    Width = 200
    Height = 13
    Caption = 'SQL Query'
  end
  object QueryMemo: TMemo
    Left = 8
    Top = 116
    Width = 444
    Height = 90
    ScrollBars = ssVertical
    TabOrder = 2
  end
  object AliasLabel: TLabel
    Left = 8
    Top = 214
    Width = 200
    Height = 13
    Caption = 'Database ALIAS/DSN'
  end
  object AliasCombo: TComboBox
    Left = 8
    Top = 230
    Width = 200
    Height = 21
    TabOrder = 3
  end
  object TemplateLabel: TLabel
    Left = 8
    Top = 260
    Width = 200
    Height = 13
    Caption = 'Document Template'
  end
  object TemplateEdit: TFileNameEdit
    Left = 8
    Top = 276
    Width = 444
    Height = 21
    Enabled = False
    TabOrder = 4
    DialogTitle = 'Document Template'
    Filter = 'Document Templates (*.dot)|*.dot|Documents (*.doc)|*.doc|All Files |*.*'
  end
  object MergeButton: TButton
    Left = 250
    Top = 306
    Width = 120
    Height = 27
    Caption = 'Create &Mail Merge'
    TabOrder = 5
    OnClick = MergeClick
  end
  object CloseButton: TButton
    Left = 376
    Top = 306
    Width = 76
    Height = 27
    Caption = 'Close'
    Cancel = True
    TabOrder = 6
    OnClick = CloseClick
  end
end
