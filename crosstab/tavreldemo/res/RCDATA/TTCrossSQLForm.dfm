object TCrossSQLForm: TTCrossSQLForm
  Left = 120
  Top = 40
  Caption = 'TCrossSQLForm'
  ClientHeight = 600
  ClientWidth = 820
  PixelsPerInch = 96
  TextHeight = 13
  object Label1: TLabel
    Left = 8
    Top = 8
    Width = 120
    Height = 13
    Caption = 'TCrossSQL Results:'
  end
  object Label2: TLabel
    Left = 8
    Top = 28
    Width = 420
    Height = 13
    Caption = 'Input your own query or pick sample queries to do the cross table results.'
  end
  object Label3: TLabel
    Left = 440
    Top = 52
    Width = 130
    Height = 13
    Caption = 'Number of cross columns:'
  end
  object Label4: TLabel
    Left = 632
    Top = 52
    Width = 32
    Height = 13
    Caption = 'Rows:'
  end
  object Label5: TLabel
    Left = 712
    Top = 52
    Width = 40
    Height = 13
    Caption = 'Values:'
  end
  object Memo1: TMemo
    Left = 8
    Top = 48
    Width = 420
    Height = 96
    TabOrder = 0
  end
  object ncolE: TEdit
    Left = 588
    Top = 48
    Width = 36
    Height = 21
    TabOrder = 1
    Text = '0'
  end
  object nrowE: TEdit
    Left = 668
    Top = 48
    Width = 36
    Height = 21
    TabOrder = 2
    Text = '0'
  end
  object nvalE: TEdit
    Left = 756
    Top = 48
    Width = 36
    Height = 21
    TabOrder = 3
    Text = '0'
  end
  object ex1: TButton
    Left = 440
    Top = 84
    Width = 84
    Height = 25
    Caption = 'Example1'
    TabOrder = 4
    OnClick = ex1Click
  end
  object ex2: TButton
    Left = 532
    Top = 84
    Width = 84
    Height = 25
    Caption = 'Example2'
    TabOrder = 5
    OnClick = ex2Click
  end
  object ex3: TButton
    Left = 624
    Top = 84
    Width = 84
    Height = 25
    Caption = 'Example3'
    TabOrder = 6
    OnClick = ex3Click
  end
  object go: TButton
    Left = 716
    Top = 84
    Width = 64
    Height = 25
    Caption = 'Go'
    TabOrder = 7
    OnClick = goClick
  end
  object clearB: TButton
    Left = 440
    Top = 118
    Width = 64
    Height = 25
    Caption = 'clear'
    TabOrder = 8
    OnClick = clearBClick
  end
  object printB: TButton
    Left = 512
    Top = 118
    Width = 56
    Height = 25
    Caption = 'Print'
    TabOrder = 9
    OnClick = printBClick
  end
  object previewB: TButton
    Left = 576
    Top = 118
    Width = 64
    Height = 25
    Caption = 'Preview'
    TabOrder = 10
    OnClick = previewBClick
  end
  object PrinterSetup: TButton
    Left = 648
    Top = 118
    Width = 84
    Height = 25
    Caption = 'PrinterSetup'
    TabOrder = 11
    OnClick = PrinterSetupClick
  end
  object SaveHTML: TButton
    Left = 740
    Top = 118
    Width = 72
    Height = 25
    Caption = 'SaveHTML'
    TabOrder = 12
    OnClick = SaveHTMLClick
  end
  object closeB: TButton
    Left = 740
    Top = 8
    Width = 72
    Height = 25
    Caption = 'Close'
    Cancel = True
    TabOrder = 13
    OnClick = closeBClick
  end
  object Image1: TImage
    Left = 300
    Top = 4
    Width = 120
    Height = 40
    Visible = False
  end
  object DBTavrel1: TDBTavrel
    Left = 8
    Top = 152
    Width = 804
    Height = 440
    TavrelOptions = [goTavrelHeadings, goTavrelHorzLine, goTavrelShrinkExpand, goTavrelRunTimeDragging, goTavrelVertLine]
    AggrCaption = 'Total'
    AggrSubCaption = 'Subtotal'
    Active = False
    FPFormat = ffFixed
    FPPrecision = 10
    FPDigits = 0
    DefaultColWidth = 80
    DataSource = DataSource1
  end
  object PrintDialog1: TPrintDialog
  end
  object PrinterSetupDialog1: TPrinterSetupDialog
  end
  object SaveDialog1: TSaveDialog
    Filter = 'HTML files (*.htm)|*.htm|HTML files (*.html)|*.html|All files (*.*)|*.*'
  end
  object TavrelReport1: TTavrelReport
    DBTavrel = DBTavrel1
    LeftMargin = 20
    RightMargin = 10
    BottomMargin = 10
    HeaderHeight = 60
    HeaderFont.Color = clBlack
    HeaderFont.Height = -19
    HeaderFont.Name = 'Times New Roman'
    HeaderText = 'TDBTavrel cross table of a query'
    HeaderAlign = taCenter
    HeaderLogo = Image1
    HeaderLogoPos = lpAfterText
    HeaderLogoWidth = 160
    FooterHeight = 24
    FooterFont.Height = -11
    FooterFont.Name = 'MS Sans Serif'
    FooterAlign = taLeftJustify
    FooterLogoPos = lpBeforeText
    FooterLogoWidth = 0
    LineStyle = psSolid
  end
  object Query1: TQuery
    DatabaseName = 'DBDEMOS'
  end
  object DataSource1: TDataSource
    DataSet = Query1
  end
end
