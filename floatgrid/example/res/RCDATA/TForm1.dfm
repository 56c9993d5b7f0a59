object Form1: TForm1
  Left = 200
  Top = 100
  BorderIcons = [biSystemMenu, biMinimize]
  BorderStyle = bsSingle
  Caption = 'A view of the Vellup Component'
  ClientHeight = 461
  ClientWidth = 620
  Color = clSilver
  Font.Height = -13
  Font.Name = 'MS Sans Serif'
  Position = poScreenCenter
  OnCreate = FormCreate
  PixelsPerInch = 96
  TextHeight = 16
  object LHeader: TLabel
    Left = 0
    Top = 8
    Width = 620
    Height = 29
    Alignment = taCenter
    AutoSize = False
    Caption = 'Vellup Component  v3.2'
    Font.Color = clMaroon
    Font.Height = -23
    Font.Name = 'Arial'
    Font.Style = [fsBold, fsUnderline]
    ParentFont = False
  end
  object PageControl1: TPageControl
    Left = 8
    Top = 48
    Width = 604
    Height = 405
    TabHeight = 25
    TabStop = False
    TabWidth = 120
    object Page1: TTabSheet
      Caption = 'What is this?'
      object Image1: TImage
        Left = 16
        Top = 16
        Width = 49
        Height = 48
        Stretch = True
      end
        object LInfo1: TLabel
          Left = 80
          Top = 16
          AutoSize = False
          Width = 500
          Height = 40
          WordWrap = True
          Caption = 'Vellup combines an edit box with a list box and can replace the combo boxes of the IDE.'
        end
        object LInfo2: TLabel
          Left = 80
          Top = 56
          AutoSize = False
          Width = 500
          Height = 60
          WordWrap = True
          Caption = 'Vellup looks like a ComboBox by default, but you can change look and behavior of the component. You can for instance determine:'
        end
        object LInfo3: TLabel
          Left = 80
          Top = 120
          Caption = '- when the list drops down'#10'- what happens if you select a list item'#10'- different size for edit box and list box'#10'- different alignment, color and font for edit box and list box'#10'- if / when a Popup-Button appears'#10'- many more settings...'
        end
        object LInfo4: TLabel
          Left = 80
          Top = 260
          AutoSize = False
          Width = 500
          Height = 40
          WordWrap = True
          Caption = 'The next window control can be focused automatically after a list item was selected. But look yourself!'
        end
    end
    object Page2: TTabSheet
      Caption = 'Example'
        object LExampl1: TLabel
          Left = 16
          Top = 8
          AutoSize = False
          Width = 256
          Height = 36
          WordWrap = True
          Caption = 'These 3 fields could be part of an input dialog:'
        end
      object Panel1: TPanel
        Left = 16
        Top = 48
        Width = 250
        Height = 190
        BevelOuter = bvLowered
        TabOrder = 0
        object LExampl2: TLabel
          Left = 16
          Top = 8
          Caption = 'a standard edit box:'
        end
        object LExampl3: TLabel
          Left = 16
          Top = 64
          Caption = 'a Vellup:'
        end
        object LExampl4: TLabel
          Left = 16
          Top = 128
          Caption = 'a standard edit box:'
        end
        object Edit1: TEdit
          Left = 16
          Top = 28
          Width = 134
          Height = 24
          Text = 'simple text'
          TabOrder = 0
          OnKeyPress = Edit1KeyPress
        end
        object Vellup1: TVellup
          Left = 16
          Top = 84
          Width = 134
          Height = 27
          Alignment = taCenter
          AutoSelect = False
          CaretAtEnd = True
          Cursor = crArrow
          Font.Height = -17
          Font.Name = 'MS Sans Serif'
          ParentFont = False
          ShowButton = ShowBtnNo
          Style = vlqDropDownList
          Text = 'Vellup'
          List.DoOnClick = doTakeValue
          List.DoOnReturnKey = doTakeValue
          List.Font.Height = -17
          List.Font.Name = 'MS Sans Serif'
          List.ParentFont = False
          List.Height = 102
          List.ItemHeight = 25
          List.Width = 134
          List.Items.Strings = (
            'Athens'
            'Berlin'
            'Brussels'
            'Bucharest'
            'Copenhagen'
            'Dublin'
            'Helsinki'
            'London'
            'Luxembourg'
            'Madrid'
            'Moscow'
            'Oslo'
            'Ottawa'
            'Paris'
            'Prague'
            'Rome'
            'Stockholm'
            'Tokyo'
            'Vienna'
            'Warsaw'
            'Washington')
          TabOrder = 1
        end
        object Edit2: TEdit
          Left = 16
          Top = 148
          Width = 134
          Height = 24
          Text = 'other text'
          TabOrder = 2
          OnKeyPress = Edit2KeyPress
        end
      end
        object LExampl5: TLabel
          Left = 16
          Top = 248
          AutoSize = False
          Width = 250
          Height = 60
          WordWrap = True
          Caption = 'You can move from field to field by pressing RETURN- or TAB- Key.'
        end
      object GroupBox1: TGroupBox
        Left = 280
        Top = 8
        Width = 308
        Height = 360
        TabOrder = 1
        object LExampl6: TLabel
          Left = 8
          Top = 16
          AutoSize = False
          Width = 290
          Height = 68
          WordWrap = True
          Caption = 'The handling of Enter and clicks in the list can be changed in the property inspector.'
        end
        object RadiosOnClick: TRadioGroup
          Left = 8
          Top = 88
          Width = 140
          Height = 90
          Caption = 'On Click'
          OnClick = RadiosOnClickClick
        end
        object RadiosOnReturn: TRadioGroup
          Left = 156
          Top = 88
          Width = 140
          Height = 90
          Caption = 'On Return-Key'
          OnClick = RadiosOnReturnClick
        end
        object RadiosButton: TRadioGroup
          Left = 8
          Top = 186
          Width = 140
          Height = 90
          Caption = 'Show Popup-Button'
          OnClick = RadiosButtonClick
        end
        object BtnWidthValue: TEdit
          Left = 156
          Top = 200
          Width = 40
          Height = 24
          ReadOnly = True
          Text = '0'
          Visible = False
          OnChange = BtnWidthValueChange
        end
        object UpDownBtnWidth: TUpDown
          Left = 196
          Top = 200
          Width = 16
          Height = 24
          Associate = BtnWidthValue
          Max = 134
          Visible = False
        end
        object CheckBoxDropFocus: TCheckBox
          Left = 8
          Top = 290
          Width = 280
          Height = 20
          Caption = 'DropDown on GetFocus'
          Checked = True
          TabStop = False
          OnClick = CheckBoxDropFocusClick
        end
        object CheckBoxDropArrow: TCheckBox
          Left = 8
          Top = 312
          Width = 280
          Height = 20
          Caption = 'DropDown on ALT+Arrow-Key'
          Checked = True
          TabStop = False
          OnClick = CheckBoxDropArrowClick
        end
        object CheckBoxStyle: TCheckBox
          Left = 8
          Top = 334
          Width = 280
          Height = 20
          Caption = 'edit mode'
          TabStop = False
          OnClick = CheckBoxStyleClick
        end
      end
    end
    object Page3: TTabSheet
      Caption = 'Other Styles'
        object LOther1: TLabel
          Left = 16
          Top = 8
          Caption = 'small Vellup (without border)'
        end
      object VellupA: TVellup
        Left = 16
        Top = 28
        Width = 110
        Height = 16
        BorderStyle = bsNone
        ShowButtonWidth = 17
        Style = vlqDropDownList
        List.Height = 86
        List.ItemHeight = 21
        List.Width = 110
        List.Items.Strings = (
          'Melbourne'
          'Perth'
          'Adelaide'
          'Sydney'
          'Brisbane'
          'Auckland'
          'Wellington'
          'Christchurch'
          'Manukau')
        TabOrder = 0
      end
        object LOther2: TLabel
          Left = 16
          Top = 64
          Caption = 'adjustable position and size'
        end
      object VellupB: TVellup
        Left = 16
        Top = 84
        Width = 120
        Height = 24
        Style = vlqDropDownList
        OnPopup = VellupBPopup
        List.Left = 10
        List.Height = 371
        List.Top = -15
        List.ItemHeight = 21
        List.Width = 120
        List.Items.Strings = (
          'Sunday'
          'Monday'
          'Tuesday'
          'Wednesday'
          'Thursday'
          'Friday'
          'Saturday')
        TabOrder = 1
      end
        object LOther3: TLabel
          Left = 16
          Top = 124
          Caption = 'different alignments of field and list'
        end
      object VellupC: TVellup
        Left = 16
        Top = 144
        Width = 130
        Height = 28
        Alignment = taCenter
        Font.Height = -17
        Font.Name = 'Arial'
        ParentFont = False
        Style = vlqDropDown
        OnPopup = VellupCPopup
        List.Alignment = taRightJustify
        List.Color = clSilver
        List.ColorSelBG = clSilver
        List.Font.Height = -17
        List.Font.Name = 'Arial'
        List.ParentFont = False
        List.Height = 194
        List.ItemHeight = 24
        List.Width = 130
        List.Items.Strings = (
          'Sunday '
          'Monday '
          'Tuesday '
          'Wednesday '
          'Thursday '
          'Friday '
          'Saturday ')
        TabOrder = 2
      end
        object LOther4: TLabel
          Left = 16
          Top = 184
          Caption = 'different fonts for field and list'
        end
      object VellupD: TVellup
        Left = 16
        Top = 204
        Width = 170
        Height = 34
        Alignment = taRightJustify
        Color = clWhite
        Font.Height = -23
        Font.Name = 'Arial'
        Font.Style = [fsBold, fsItalic]
        ParentFont = False
        Style = vlqDropDown
        List.Alignment = taCenter
        List.ColorSelBG = clYellow
        List.Font.Height = -20
        List.Font.Name = 'Times New Roman'
        List.ParentFont = False
        List.Height = 137
        List.ItemHeight = 27
        List.Width = 170
        List.Items.Strings = (
          'Sunday'
          'Monday'
          'Tuesday'
          'Wednesday'
          'Thursday'
          'Friday'
          'Saturday')
        TabOrder = 3
      end
        object LOther5: TLabel
          Left = 300
          Top = 8
          Caption = 'free adjustable colors'
        end
      object VellupE: TVellup
        Left = 300
        Top = 28
        Width = 150
        Height = 24
        Alignment = taCenter
        Color = clWhite
        Font.Color = clNavy
        Font.Height = -13
        Font.Name = 'MS Sans Serif'
        Font.Style = [fsBold]
        ParentFont = False
        Style = vlqDropDownList
        List.Color = clMaroon
        List.Font.Color = clLime
        List.Font.Height = -13
        List.Font.Name = 'MS Sans Serif'
        List.Font.Style = [fsBold]
        List.ParentFont = False
        List.Left = 15
        List.Height = 86
        List.ItemHeight = 21
        List.Width = 150
        List.Items.Strings = (
          'Sunday'
          'Monday'
          'Tuesday'
          'Wednesday'
          'Thursday'
          'Friday'
          'Saturday')
        TabOrder = 4
      end
        object LOther6: TLabel
          Left = 300
          Top = 64
          Caption = '2D'#10'list'
        end
      object VellupF: TVellup
        Left = 340
        Top = 64
        Width = 121
        Height = 28
        Font.Height = -17
        Font.Name = 'System'
        Font.Style = [fsBold]
        ParentFont = False
        Style = vlqDropDown
        List.Color = clWindow
        List.ColorSel = clHighlightText
        List.ColorSelBG = clHighlight
        List.Sel3D = False
        List.Font.Height = -17
        List.Font.Name = 'System'
        List.Font.Style = [fsBold]
        List.ParentFont = False
        List.Height = 102
        List.ItemHeight = 25
        List.Width = 121
        List.Items.Strings = (
          'Anna'
          'Bernd'
          'Clara'
          'David'
          'Emma'
          'Felix'
          'Greta'
          'Hannes'
          'Ida'
          'Jonas'
          'Karla'
          'Lukas')
        TabOrder = 5
      end
        object LOther7: TLabel
          Left = 300
          Top = 184
          Caption = 'Ownerdraw- Vellup'
        end
      object VellupG: TVellup
        Left = 300
        Top = 204
        Width = 165
        Height = 24
        Alignment = taCenter
        Style = vlqDropDownList
        OnDrawListItem = VellupGDrawListItem
        List.PopupAt = vlkAbove
        List.Height = 170
        List.ItemHeight = 21
        List.Width = 165
        List.Items.Strings = (
          'J. S. Bach'
          'W. A. Mozart'
          'L. v. Beethoven'
          'F. Schubert'
          'R. Wagner'
          'J. Brahms'
          'G. Verdi'
          'A. Bruckner')
        TabOrder = 6
      end
      object BevelOther: TBevel
        Left = 8
        Top = 300
        Width = 580
        Height = 66
      end
      object LOther: TLabel
        Left = 16
        Top = 308
        Caption = 'There are still a few other settings, wich can change the Vellup style. Try out and make your application look personally and impressive!'
        Width = 440
        WordWrap = True
        AutoSize = False
        Height = 50
      end
      object BOther: TButton
        Left = 480
        Top = 320
        Width = 100
        Height = 28
        Caption = 'Sample 2'
        TabOrder = 7
        OnClick = BOtherClick
      end
    end
  end
end
