object frmMain: TfrmMain
  Left = 0
  Top = 0
  Width = 640
  Height = 480
  Caption = 'Style Library Editor'
  BorderIcons = [biSystemMenu, biMinimize, biMaximize, biHelp]
  HelpContext = 1000
  Position = poScreenCenter
  ShowHint = True
  PixelsPerInch = 96
  TextHeight = 13
  OnShow = FormShow
  OnResize = FormResize
  OnCloseQuery = FormCloseQuery
  object pnlToolbar: TPanel
    Left = 0
    Top = 0
    Width = 632
    Height = 44
    Align = alTop
    BevelOuter = bvNone
    HelpContext = 1100
    object btnNew: TOfficeButton
      Left = 0
      Top = 2
      Width = 50
      Height = 40
      Caption = 'New Library'
      HelpContext = 1100
      WordWrap = True
      Options = [boPopupMark, boShowBevel]
      OnClick = NewLibraryClick
    end
    object btnOpen: TOfficeButton
      Left = 50
      Top = 2
      Width = 50
      Height = 40
      Caption = 'Open Library'
      HelpContext = 1100
      WordWrap = True
      Options = [boMonoDisplay, boPopupMark, boShowBevel]
      OnClick = OpenLibraryClick
      Hint = 'Open Library'
    end
    object btnSave: TOfficeButton
      Left = 100
      Top = 2
      Width = 50
      Height = 40
      Caption = 'Save Library'
      HelpContext = 1100
      WordWrap = True
      Options = [boMonoDisplay, boPopupMark, boShowBevel]
      OnClick = SaveLibraryClick
      Hint = 'Save Library'
    end
    object btnCloseLib: TOfficeButton
      Left = 150
      Top = 2
      Width = 50
      Height = 40
      Caption = 'Close Library'
      HelpContext = 1100
      WordWrap = True
      Options = [boMonoDisplay, boPopupMark, boShowBevel]
      OnClick = CloseLibraryClick
      Hint = 'Close Library'
    end
    object btnNewVertex: TOfficeButton
      Left = 204
      Top = 2
      Width = 50
      Height = 40
      Caption = 'New Vertex Style'
      HelpContext = 1100
      WordWrap = True
      Options = [boMonoDisplay, boPopupMark, boShowBevel]
      OnClick = NewVertexStyleClick
      Hint = 'New Vertex Style'
    end
    object btnNewEdge: TOfficeButton
      Left = 254
      Top = 2
      Width = 50
      Height = 40
      Caption = 'New Edge Style'
      HelpContext = 1100
      WordWrap = True
      Options = [boMonoDisplay, boPopupMark, boShowBevel]
      OnClick = NewEdgeStyleClick
      Hint = 'New Edge Style'
    end
    object btnDelete: TOfficeButton
      Left = 304
      Top = 2
      Width = 50
      Height = 40
      Caption = 'Delete Style'
      HelpContext = 1100
      WordWrap = True
      Options = [boMonoDisplay, boPopupMark, boShowBevel]
      OnClick = DeleteStyleClick
      Hint = 'Delete Style'
    end
    object btnPreview: TOfficeButton
      Left = 356
      Top = 2
      Width = 50
      Height = 40
      Caption = 'Save Preview'
      HelpContext = 1100
      WordWrap = True
      Options = [boMonoDisplay, boPopupMark, boShowBevel]
      OnClick = SavePreviewClick
      Hint = 'Save Preview'
    end
    object btnHelp: TOfficeButton
      Left = 488
      Top = 2
      Width = 50
      Height = 40
      Caption = 'Help'
      HelpContext = 1100
      WordWrap = True
      Options = [boMonoDisplay, boPopupMark, boShowBevel]
      OnClick = HelpClick
      Hint = 'Help'
    end
    object btnClose: TOfficeButton
      Left = 581
      Top = 2
      Width = 50
      Height = 40
      Caption = 'Close'
      HelpContext = 1100
      WordWrap = True
      Options = [boMonoDisplay, boPopupMark, boShowBevel]
      OnClick = CloseClick
      Hint = 'Close'
    end
    object sep1: TBevel
      Left = 201
      Top = 4
      Width = 2
      Height = 36
      Shape = bsLeftLine
    end
    object sep2: TBevel
      Left = 353
      Top = 4
      Width = 2
      Height = 36
      Shape = bsLeftLine
    end
    object sep3: TBevel
      Left = 407
      Top = 4
      Width = 2
      Height = 36
      Shape = bsLeftLine
    end
    object sep4: TBevel
      Left = 540
      Top = 4
      Width = 2
      Height = 36
      Shape = bsLeftLine
    end
  end
  object pnlLower: TPanel
    Left = 0
    Top = 141
    Width = 632
    Height = 300
    Align = alBottom
    BevelOuter = bvNone
    object tvLibrary: TTreeView
      Left = 0
      Top = 0
      Width = 132
      Height = 300
      ReadOnly = True
      HideSelection = False
      HelpContext = 1400
      OnChange = TreeChange
    end
    object pcEdit: TPageControl
      Left = 132
      Top = 0
      Width = 500
      Height = 275
      HelpContext = 1300
      object tsLibrary: TTabSheet
        Caption = 'Library Editor'
        HelpContext = 1310
        object lblLibname: TLabel
          Left = 8
          Top = 12
          Width = 80
          Height = 13
          Caption = 'Library name'
        end
        object edLibname: TEdit
          Left = 8
          Top = 28
          Width = 300
          Height = 21
          TabOrder = 0
        end
        object btnLibApply: TButton
          Left = 8
          Top = 60
          Width = 110
          Height = 25
          Caption = 'Apply changes'
          OnClick = LibApplyClick
        end
        object btnLibDiscard: TButton
          Left = 126
          Top = 60
          Width = 110
          Height = 25
          Caption = 'Discard changes'
          OnClick = LibDiscardClick
        end
      end
      object tsVertex: TTabSheet
        Caption = 'Vertex Style Editor'
        HelpContext = 1110
        object lblVSName: TLabel
          Left = 4
          Top = 4
          Width = 80
          Height = 13
          Caption = 'Name'
        end
        object edVSName: TEdit
          Left = 4
          Top = 18
          Width = 100
          Height = 21
        end
        object lblVSResize: TLabel
          Left = 108
          Top = 4
          Width = 80
          Height = 13
          Caption = 'Resize'
        end
        object cbVSResize: TComboBox
          Left = 108
          Top = 18
          Width = 110
          Height = 21
          Style = csDropDownList
          ItemHeight = 13
          Items.Strings = (
            'No Resize'
            'Keep Aspect Ratio'
            'To First DrawItem'
            'Free Resize')
        end
        object lblVSWidth: TLabel
          Left = 222
          Top = 4
          Width = 80
          Height = 13
          Caption = 'Initial Width'
        end
        object edVSWidth: TEdit
          Left = 222
          Top = 18
          Width = 50
          Height = 21
        end
        object lblVSHeight: TLabel
          Left = 290
          Top = 4
          Width = 80
          Height = 13
          Caption = 'Initial Height'
        end
        object edVSHeight: TEdit
          Left = 290
          Top = 18
          Width = 50
          Height = 21
        end
        object btnGenerate: TButton
          Left = 358
          Top = 16
          Width = 128
          Height = 25
          Caption = 'Generate  Data Class'
          OnClick = GenerateClick
        end
        object pcVS: TPageControl
          Left = 4
          Top = 44
          Width = 484
          Height = 170
          object tsDrawItems: TTabSheet
            Caption = 'DrawItems'
            HelpContext = 1130
            object cbDIItems: TComboBox
              Left = 4
              Top = 4
              Width = 130
              Height = 21
              Style = csDropDown
              ItemHeight = 13
              OnChange = DIListChange
              Hint = 'DrawItem Name'
            end
            object edDILeft: TEdit
              Left = 140
              Top = 4
              Width = 44
              Height = 21
              Hint = 'Left'
            end
            object edDITop: TEdit
              Left = 188
              Top = 4
              Width = 44
              Height = 21
              Hint = 'Top'
            end
            object edDIWidth: TEdit
              Left = 236
              Top = 4
              Width = 44
              Height = 21
              Hint = 'Width'
            end
            object edDIHeight: TEdit
              Left = 284
              Top = 4
              Width = 44
              Height = 21
              Hint = 'Height'
            end
            object cbDIMode: TComboBox
              Left = 4
              Top = 30
              Width = 100
              Height = 21
              Style = csDropDownList
              ItemHeight = 13
              Items.Strings = (
                'Value'
                'Percentage')
            end
            object cbDIHAdjust: TComboBox
              Left = 108
              Top = 30
              Width = 110
              Height = 21
              Style = csDropDownList
              ItemHeight = 13
              Items.Strings = (
                'No Alignment'
                'Left Aligned'
                'Right Aligned'
                'Stretch to Vertex'
                'Centered')
            end
            object cbDIVAdjust: TComboBox
              Left = 222
              Top = 30
              Width = 110
              Height = 21
              Style = csDropDownList
              ItemHeight = 13
              Items.Strings = (
                'No Alignment'
                'Top Aligned'
                'Bottom Aligned'
                'Stretch to Vertex'
                'Centered')
            end
            object cbDIShape: TComboBox
              Left = 336
              Top = 30
              Width = 120
              Height = 21
              Style = csDropDownList
              ItemHeight = 13
              Items.Strings = (
                'Rectangle'
                'RoundRect'
                'Ellipse'
                'Line'
                'Diamond'
                'Cloud')
            end
            object lblDIPen: TLabel
              Left = 4
              Top = 60
              Width = 80
              Height = 13
              Caption = 'Pen'
            end
            object pbDIPen: TPaintBox
              Left = 40
              Top = 58
              Width = 120
              Height = 20
              OnPaint = PenPaint
            end
            object btnDIPen: TButton
              Left = 166
              Top = 56
              Width = 70
              Height = 25
              Caption = 'Select...'
              OnClick = PenSelectClick
            end
            object lblDIBrush: TLabel
              Left = 4
              Top = 88
              Width = 80
              Height = 13
              Caption = 'Brush'
            end
            object shDIBrush: TShape
              Left = 40
              Top = 84
              Width = 120
              Height = 24
            end
            object btnDIBrush: TButton
              Left = 166
              Top = 84
              Width = 70
              Height = 25
              Caption = 'Select...'
              OnClick = DrawBrushSelectClick
            end
          end
          object tsDataItems: TTabSheet
            Caption = 'DataItems'
            HelpContext = 1140
            object cbDAItems: TComboBox
              Left = 4
              Top = 4
              Width = 130
              Height = 21
              Style = csDropDown
              ItemHeight = 13
              OnChange = DAListChange
            end
            object edDALeft: TEdit
              Left = 140
              Top = 4
              Width = 44
              Height = 21
            end
            object edDATop: TEdit
              Left = 188
              Top = 4
              Width = 44
              Height = 21
            end
            object edDAWidth: TEdit
              Left = 236
              Top = 4
              Width = 44
              Height = 21
            end
            object edDAHeight: TEdit
              Left = 284
              Top = 4
              Width = 44
              Height = 21
            end
            object cbDAMode: TComboBox
              Left = 4
              Top = 30
              Width = 100
              Height = 21
              Style = csDropDownList
              ItemHeight = 13
              Items.Strings = (
                'Value'
                'Percentage')
            end
            object cbDAHAdjust: TComboBox
              Left = 108
              Top = 30
              Width = 110
              Height = 21
              Style = csDropDownList
              ItemHeight = 13
              Items.Strings = (
                'No Alignment'
                'Left Aligned'
                'Right Aligned'
                'Stretch to Vertex'
                'Centered')
            end
            object cbDAVAdjust: TComboBox
              Left = 222
              Top = 30
              Width = 110
              Height = 21
              Style = csDropDownList
              ItemHeight = 13
              Items.Strings = (
                'No Alignment'
                'Top Aligned'
                'Bottom Aligned'
                'Stretch to Vertex'
                'Centered')
            end
            object lblDAData: TLabel
              Left = 336
              Top = 4
              Width = 80
              Height = 13
              Caption = 'Data'
            end
            object edDAData: TEdit
              Left = 370
              Top = 4
              Width = 100
              Height = 21
            end
            object cbDAAlign: TComboBox
              Left = 336
              Top = 30
              Width = 120
              Height = 21
              Style = csDropDownList
              ItemHeight = 13
              Items.Strings = (
                'Left'
                'Right'
                'Centered')
            end
            object lblDABrush: TLabel
              Left = 4
              Top = 60
              Width = 80
              Height = 13
              Caption = 'Brush'
            end
            object shDABrush: TShape
              Left = 40
              Top = 56
              Width = 120
              Height = 24
            end
            object btnDABrush: TButton
              Left = 166
              Top = 56
              Width = 70
              Height = 25
              Caption = 'Select...'
              OnClick = DataBrushSelectClick
            end
            object pnlDAFont: TPanel
              Left = 4
              Top = 86
              Width = 300
              Height = 40
              BevelOuter = bvLowered
              Caption = 'The quick brown fox jumps over the lazy dog'
              ParentFont = False
            end
            object btnDAFont: TButton
              Left = 310
              Top = 92
              Width = 70
              Height = 25
              Caption = 'Select...'
              OnClick = FontSelectClick
            end
          end
          object tsBitmap: TTabSheet
            Caption = 'Bitmap'
            HelpContext = 1150
            object cbBIItems: TComboBox
              Left = 4
              Top = 4
              Width = 130
              Height = 21
              Style = csDropDown
              ItemHeight = 13
              OnChange = BIListChange
            end
            object edBILeft: TEdit
              Left = 140
              Top = 4
              Width = 44
              Height = 21
            end
            object edBITop: TEdit
              Left = 188
              Top = 4
              Width = 44
              Height = 21
            end
            object edBIWidth: TEdit
              Left = 236
              Top = 4
              Width = 44
              Height = 21
            end
            object edBIHeight: TEdit
              Left = 284
              Top = 4
              Width = 44
              Height = 21
            end
            object cbBIMode: TComboBox
              Left = 4
              Top = 30
              Width = 100
              Height = 21
              Style = csDropDownList
              ItemHeight = 13
              Items.Strings = (
                'Value'
                'Percentage')
            end
            object cbBIHAdjust: TComboBox
              Left = 108
              Top = 30
              Width = 110
              Height = 21
              Style = csDropDownList
              ItemHeight = 13
              Items.Strings = (
                'No Alignment'
                'Left Aligned'
                'Right Aligned'
                'Stretch to Vertex'
                'Centered')
            end
            object cbBIVAdjust: TComboBox
              Left = 222
              Top = 30
              Width = 110
              Height = 21
              Style = csDropDownList
              ItemHeight = 13
              Items.Strings = (
                'No Alignment'
                'Top Aligned'
                'Bottom Aligned'
                'Stretch to Vertex'
                'Centered')
            end
            object btnBISelect: TButton
              Left = 336
              Top = 4
              Width = 100
              Height = 25
              Caption = 'Select Bitmap'
              OnClick = BitmapSelectClick
            end
            object imBIPreview: TImage
              Left = 4
              Top = 58
              Width = 100
              Height = 80
              Stretch = True
            end
            object chkBILock: TCheckBox
              Left = 120
              Top = 60
              Width = 140
              Height = 17
              Caption = 'Lock Aspect Ratio'
              Checked = True
            end
            object chkBIVisible: TCheckBox
              Left = 120
              Top = 84
              Width = 140
              Height = 17
              Caption = 'Visible Default'
              Checked = True
            end
          end
        end
        object btnNewItem: TButton
          Left = 4
          Top = 218
          Width = 90
          Height = 25
          Caption = 'New Item'
          OnClick = NewItemClick
        end
        object btnRenameItem: TButton
          Left = 98
          Top = 218
          Width = 90
          Height = 25
          Caption = 'Rename Item'
          OnClick = RenameItemClick
        end
        object btnVSApply: TButton
          Left = 192
          Top = 218
          Width = 90
          Height = 25
          Caption = 'Apply changes'
          OnClick = VSApplyClick
        end
        object btnDeleteItem: TButton
          Left = 286
          Top = 218
          Width = 90
          Height = 25
          Caption = 'Delete Item'
          OnClick = DeleteItemClick
        end
        object btnVSDiscard: TButton
          Left = 380
          Top = 218
          Width = 100
          Height = 25
          Caption = 'Discard changes'
          OnClick = VSDiscardClick
        end
      end
      object tsEdge: TTabSheet
        Caption = 'Edge Style Editor'
        HelpContext = 1330
        object lblESName: TLabel
          Left = 8
          Top = 8
          Width = 80
          Height = 13
          Caption = 'Name'
        end
        object edESName: TEdit
          Left = 100
          Top = 4
          Width = 160
          Height = 21
        end
        object lblESColor: TLabel
          Left = 8
          Top = 36
          Width = 80
          Height = 13
          Caption = 'Pen Color'
        end
        object shESColor: TShape
          Left = 100
          Top = 32
          Width = 60
          Height = 21
        end
        object btnESColor: TButton
          Left = 166
          Top = 30
          Width = 70
          Height = 25
          Caption = 'Select...'
          OnClick = EdgeColorSelectClick
        end
        object lblESStyle: TLabel
          Left = 8
          Top = 64
          Width = 80
          Height = 13
          Caption = 'Pen Style'
        end
        object cbESStyle: TComboBox
          Left = 100
          Top = 60
          Width = 160
          Height = 21
          Style = csDropDownList
          ItemHeight = 13
          Items.Strings = (
            'Solid'
            'Dash'
            'Dot'
            'DashDot'
            'DashDotDot'
            'Clear'
            'InsideFrame')
        end
        object lblESWidth: TLabel
          Left = 8
          Top = 92
          Width = 80
          Height = 13
          Caption = 'Pen Width'
        end
        object edESWidth: TEdit
          Left = 100
          Top = 88
          Width = 44
          Height = 21
          Text = '1'
        end
        object udESWidth: TUpDown
          Left = 144
          Top = 88
          Width = 16
          Height = 21
          Associate = edESWidth
          Min = 1
          Max = 10
          Position = 1
        end
        object chkESSource: TCheckBox
          Left = 8
          Top = 118
          Width = 160
          Height = 17
          Caption = 'Show Source Arrow'
        end
        object chkESTarget: TCheckBox
          Left = 8
          Top = 140
          Width = 160
          Height = 17
          Caption = 'Show Target Arrow'
        end
        object btnESApply: TButton
          Left = 8
          Top = 170
          Width = 110
          Height = 25
          Caption = 'Apply changes'
          OnClick = ESApplyClick
        end
        object btnESDiscard: TButton
          Left = 126
          Top = 170
          Width = 110
          Height = 25
          Caption = 'Discard changes'
          OnClick = ESDiscardClick
        end
      end
    end
  end
  object sbStatus: TStatusBar
    Left = 0
    Top = 441
    Width = 632
    Height = 19
    HelpContext = 1500
  end
  object pmTree: TPopupMenu
    object miNewVertex: TMenuItem
      Caption = 'New Vertex Style'
      OnClick = NewVertexStyleClick
    end
    object miNewEdge: TMenuItem
      Caption = 'New Edge Style'
      OnClick = NewEdgeStyleClick
    end
    object miDelete: TMenuItem
      Caption = 'Delete Style'
      OnClick = DeleteStyleClick
    end
    object miSep: TMenuItem
      Caption = '-'
    end
    object miExpand: TMenuItem
      Caption = 'Expand all'
      OnClick = ExpandAllClick
    end
    object miCollapse: TMenuItem
      Caption = 'Collapse all'
      OnClick = CollapseAllClick
    end
  end
  object OpenDialog: TOpenDialog
    DefaultExt = 'slb'
    Filter = 'Style Library (*.slb)|*.slb'
    Title = 'Open Style Library'
  end
  object SaveDialog: TSaveDialog
    DefaultExt = 'slb'
    Filter = 'Style Library (*.slb)|*.slb'
    Title = 'Save Style Library'
  end
  object ColorDialog: TColorDialog
  end
  object FontDialog: TFontDialog
  end
  object OpenBitmap: TOpenDialog
    DefaultExt = 'bmp'
    Filter = 'Bitmaps (*.bmp)|*.bmp'
  end
  object SaveBitmap: TSaveDialog
    DefaultExt = 'bmp'
    Filter = 'Bitmaps (*.bmp)|*.bmp'
  end
  object kvForm1: TkvForm
    ItalicWords = 3
    CaptionButtons = [kvbRollUp, kvbHelp]
    MinHeight = 0
    MinWidth = 0
  end
  object Mirelle: TProject
    AutoNaming = True
    Version = '0.95'
    Build = 173
  end
end
