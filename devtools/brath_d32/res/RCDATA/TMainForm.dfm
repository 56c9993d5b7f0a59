object MainForm: TMainForm
  Left = 120
  Top = 80
  Caption = 'Brathwick Component Generator'
  ClientHeight = 420
  ClientWidth = 680
  Position = poScreenCenter
  PixelsPerInch = 96
  TextHeight = 13
  OnShow = FormShow
  object tvStructure: TTreeView
    Left = 0
    Top = 0
    Width = 200
    Height = 420
    Align = alLeft
    ReadOnly = True
    TabOrder = 0
    OnChange = StructureChange
  end
  object pcPages: TPageControl
    Left = 200
    Top = 0
    Width = 480
    Height = 420
    Align = alClient
    TabOrder = 1
    object tsCommands: TTabSheet
      Caption = 'Commands'
      object gbNewProject: TGroupBox
        Left = 8
        Top = 8
        Width = 456
        Height = 88
        Caption = 'New Project'
        TabOrder = 0
        object lblSource: TLabel
          Left = 12
          Top = 22
          Width = 430
          Height = 13
          AutoSize = False
        end
        object btnSelectSource: TButton
          Left = 12
          Top = 48
          Width = 120
          Height = 27
          Caption = 'Select Source'
          TabOrder = 0
          OnClick = SelectSourceClick
        end
        object btnScanSource: TButton
          Left = 144
          Top = 48
          Width = 120
          Height = 27
          Caption = 'Scan Source'
          Enabled = False
          TabOrder = 1
          OnClick = ScanSourceClick
        end
      end
      object gbManageProject: TGroupBox
        Left = 8
        Top = 104
        Width = 456
        Height = 120
        Caption = 'Manage Project'
        TabOrder = 1
        object lblProject: TLabel
          Left = 12
          Top = 22
          Width = 430
          Height = 13
          AutoSize = False
          Caption = '<none>'
        end
        object btnSaveProject: TButton
          Left = 12
          Top = 48
          Width = 100
          Height = 27
          Caption = 'Save Project'
          TabOrder = 0
          OnClick = SaveProjectClick
        end
        object btnLoadProject: TButton
          Left = 120
          Top = 48
          Width = 100
          Height = 27
          Caption = 'Load Project'
          TabOrder = 1
          OnClick = LoadProjectClick
        end
        object btnClearProject: TButton
          Left = 228
          Top = 48
          Width = 100
          Height = 27
          Caption = 'Clear Project'
          TabOrder = 2
          OnClick = ClearProjectClick
        end
        object btnExit: TButton
          Left = 12
          Top = 82
          Width = 100
          Height = 27
          Caption = 'Exit'
          TabOrder = 3
          OnClick = ExitClick
        end
        object btnHelp: TButton
          Left = 120
          Top = 82
          Width = 100
          Height = 27
          Caption = 'Help'
          TabOrder = 4
          OnClick = HelpClick
        end
      end
      object gbGenerate: TGroupBox
        Left = 8
        Top = 232
        Width = 456
        Height = 120
        Caption = 'Generate '
        TabOrder = 2
        object lblComponent: TLabel
          Left = 12
          Top = 24
          Width = 100
          Height = 13
          Caption = 'Component name'
        end
        object lblUnit: TLabel
          Left = 232
          Top = 24
          Width = 100
          Height = 13
          Caption = 'Unit name'
        end
        object edComponent: TEdit
          Left = 12
          Top = 40
          Width = 200
          Height = 21
          TabOrder = 0
        end
        object edUnit: TEdit
          Left = 232
          Top = 40
          Width = 200
          Height = 21
          TabOrder = 1
        end
        object btnGenerate: TButton
          Left = 12
          Top = 78
          Width = 150
          Height = 27
          Caption = 'Generate Component'
          Enabled = False
          TabOrder = 2
          OnClick = GenerateClick
        end
        object btnSaveGenerated: TButton
          Left = 172
          Top = 78
          Width = 150
          Height = 27
          Caption = 'Save Generated File'
          Enabled = False
          TabOrder = 3
          OnClick = SaveGeneratedClick
        end
      end
    end
    object tsProperties: TTabSheet
      Caption = 'Properties'
      object hdrProperties: THeaderControl
        Left = 0
        Top = 0
        Width = 472
        Height = 18
        Align = alTop
      end
      object sgProperties: TStringGrid
        Left = 0
        Top = 18
        Width = 472
        Height = 330
        Align = alTop
        TabOrder = 0
      end
      object btnPublish: TButton
        Left = 8
        Top = 356
        Width = 100
        Height = 27
        Caption = 'Publish!'
        TabOrder = 1
        OnClick = PublishClick
      end
    end
    object tsSource: TTabSheet
      Caption = 'Source'
      object mmSource: TMemo
        Left = 0
        Top = 0
        Width = 472
        Height = 392
        Align = alClient
        ScrollBars = ssBoth
        TabOrder = 0
      end
    end
    object tsPublished: TTabSheet
      Caption = 'Published Properties'
      object hdrPublished: THeaderControl
        Left = 0
        Top = 0
        Width = 472
        Height = 18
        Align = alTop
      end
      object sgPublished: TStringGrid
        Left = 0
        Top = 18
        Width = 472
        Height = 330
        Align = alTop
        TabOrder = 0
      end
      object btnUnPublish: TButton
        Left = 8
        Top = 356
        Width = 100
        Height = 27
        Caption = 'UnPublish'
        TabOrder = 1
        OnClick = UnPublishClick
      end
    end
    object tsResult: TTabSheet
      Caption = 'Result'
      object mmResult: TMemo
        Left = 0
        Top = 0
        Width = 472
        Height = 392
        Align = alClient
        ScrollBars = ssBoth
        TabOrder = 0
      end
    end
  end
end
