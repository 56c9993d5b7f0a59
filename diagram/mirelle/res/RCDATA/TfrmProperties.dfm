object frmProperties: TfrmProperties
  Left = 200
  Top = 120
  BorderStyle = bsDialog
  Caption = 'Class Properties'
  ClientHeight = 300
  ClientWidth = 290
  HelpContext = 52
  Position = poScreenCenter
  PixelsPerInch = 96
  TextHeight = 13
  object grdProperty: TStringGrid
    Left = 8
    Top = 8
    Width = 274
    Height = 250
    ColCount = 2
    DefaultColWidth = 128
    DefaultRowHeight = 23
    FixedCols = 0
    FixedRows = 0
    Options = [goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine, goRowSelect]
    RowCount = 1
    TabOrder = 0
    OnClick = GridClick
  end
  object cbType: TComboBox
    Left = 139
    Top = 10
    Width = 128
    Height = 21
    Style = csDropDownList
    ItemHeight = 13
    Items.Strings = (
      'String'
      'Integer'
      'Boolean')
    TabOrder = 1
    Visible = False
    OnChange = TypeChange
  end
  object btnOK: TButton
    Left = 104
    Top = 268
    Width = 80
    Height = 25
    Caption = 'OK'
    Default = True
    TabOrder = 2
    OnClick = OKClick
  end
end
