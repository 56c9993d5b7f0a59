object PelmarkerForm: TPelmarkerForm
  Left = 120
  Top = 90
  Caption = 'Pelmark'
  ClientHeight = 420
  ClientWidth = 640
  Position = poScreenCenter
  PixelsPerInch = 96
  TextHeight = 13
  OnShow = FormShow
  object StatusBar: TStatusBar
    Left = 0
    Top = 401
    Width = 640
    Height = 19
  end
  object TreePanel: TPanel
    Left = 0
    Top = 0
    Width = 200
    Height = 401
    Align = alLeft
    BevelOuter = bvNone
    TabOrder = 0
    object ResourcesLabel: TPanel
      Left = 0
      Top = 0
      Width = 200
      Height = 21
      Align = alTop
      Alignment = taLeftJustify
      Caption = ' Resources'
      TabOrder = 0
    end
    object TreeView: TTreeView
      Left = 0
      Top = 21
      Width = 200
      Height = 380
      Align = alClient
      ReadOnly = True
      RightClickSelect = True
      TabOrder = 1
      OnChange = TreeViewChange
    end
  end
  object SplitterPanel: TPanel
    Left = 200
    Top = 0
    Width = 2
    Height = 401
    Cursor = crHSplit
    Align = alLeft
    BevelOuter = bvNone
    TabOrder = 1
  end
  object ViewPanel: TPanel
    Left = 202
    Top = 0
    Width = 438
    Height = 401
    Align = alClient
    BevelOuter = bvNone
    TabOrder = 2
    object CaptionPanel: TPanel
      Left = 0
      Top = 0
      Width = 438
      Height = 21
      Align = alTop
      Alignment = taLeftJustify
      TabOrder = 0
    end
    object Notebook: TNotebook
      Left = 0
      Top = 21
      Width = 438
      Height = 380
      Align = alClient
      PageIndex = 0
      Pages.Strings = (
        'List'
        'Picture'
        'Text'
        'Hex')
      TabOrder = 1
    end
  end
end
