object TCrossTabForm: TTCrossTabForm
  Left = 100
  Top = 60
  Caption = 'TCrossTabForm'
  ClientHeight = 600
  ClientWidth = 820
  PixelsPerInch = 96
  TextHeight = 13
  object Label1: TLabel
    Left = 8
    Top = 8
    Width = 120
    Height = 13
    Caption = 'TCrossTab Demos:'
  end
  object Label2: TLabel
    Left = 8
    Top = 28
    Width = 420
    Height = 13
    Caption = 'Please use drag and drop to rearrange the cross rows and columns'
  end
  object heading: TButton
    Left = 8
    Top = 52
    Width = 100
    Height = 25
    Caption = 'hide headings'
    TabOrder = 0
    OnClick = headingClick
  end
  object dragging: TButton
    Left = 116
    Top = 52
    Width = 112
    Height = 25
    Caption = 'Disable dragging'
    TabOrder = 1
    OnClick = draggingClick
  end
  object exapandallB: TButton
    Left = 236
    Top = 52
    Width = 84
    Height = 25
    Caption = 'Expand All'
    TabOrder = 2
    OnClick = exapandallBClick
  end
  object previewB: TButton
    Left = 328
    Top = 52
    Width = 64
    Height = 25
    Caption = 'Preview'
    TabOrder = 3
    OnClick = previewBClick
  end
  object printB: TButton
    Left = 400
    Top = 52
    Width = 56
    Height = 25
    Caption = 'Print'
    TabOrder = 4
    OnClick = printBClick
  end
  object PrinterSetup: TButton
    Left = 464
    Top = 52
    Width = 84
    Height = 25
    Caption = 'PrinterSetup'
    TabOrder = 5
    OnClick = PrinterSetupClick
  end
  object SaveHTML: TButton
    Left = 556
    Top = 52
    Width = 72
    Height = 25
    Caption = 'SaveHTML'
    TabOrder = 6
    OnClick = SaveHTMLClick
  end
  object closeB: TButton
    Left = 740
    Top = 52
    Width = 72
    Height = 25
    Caption = 'Close'
    Cancel = True
    TabOrder = 7
    OnClick = closeBClick
  end
  object Image1: TImage
    Left = 620
    Top = 4
    Width = 120
    Height = 40
    Visible = False
  end
  object DBTavrel1: TDBTavrel
    Left = 8
    Top = 88
    Width = 804
    Height = 504
    TavrelOptions = [goTavrelHeadings, goTavrelHorzLine, goTavrelShrinkExpand, goTavrelRunTimeDragging, goTavrelVertLine]
    AggrCaption = 'Total'
    AggrSubCaption = 'Subtotal'
    Active = True
    FPFormat = ffFixed
    FPPrecision = 10
    FPDigits = 0
    DefaultColWidth = 80
    DataSource = DataSource1
    CrossSetup.Strings = (
      '3'
      '1'
      '1'
      'Syear'
      'Squarter'
      'Salesp'
      'Product'
      'Amount'
      'Syear'
      'Squarter'
      'Salesp'
      'Product'
      'Amount'
      'sum')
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
    HeaderText = 'TDBTavrel cross table of ECTSALES'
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
  object Table1: TTable
    DatabaseName = 'DBDEMOS'
    TableName = 'ECTSALES.DB'
  end
  object DataSource1: TDataSource
    DataSet = Table1
  end
end
