object frmPen: TfrmPen
  Left = 220
  Top = 160
  BorderStyle = bsDialog
  Caption = 'Select Pen'
  ClientHeight = 150
  ClientWidth = 260
  HelpContext = 80
  Position = poScreenCenter
  PixelsPerInch = 96
  TextHeight = 13
  object lblColor: TLabel
    Left = 8
    Top = 12
    Width = 30
    Height = 13
    Caption = 'Color'
  end
  object shColor: TShape
    Left = 60
    Top = 8
    Width = 60
    Height = 21
  end
  object btnColor: TButton
    Left = 128
    Top = 6
    Width = 70
    Height = 25
    Caption = 'Select...'
    OnClick = ColorSelectClick
  end
  object lblWidth: TLabel
    Left = 8
    Top = 44
    Width = 30
    Height = 13
    Caption = 'Width'
  end
  object edWidth: TEdit
    Left = 60
    Top = 40
    Width = 44
    Height = 21
    Text = '1'
  end
  object udWidth: TUpDown
    Left = 104
    Top = 40
    Width = 16
    Height = 21
    Associate = edWidth
    Min = 0
    Position = 1
  end
  object lblStyle: TLabel
    Left = 8
    Top = 76
    Width = 30
    Height = 13
    Caption = 'Style'
  end
  object cbStyle: TComboBox
    Left = 60
    Top = 72
    Width = 140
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
  object btnOK: TButton
    Left = 60
    Top = 112
    Width = 75
    Height = 25
    Caption = 'OK'
    Default = True
    ModalResult = 1
  end
  object btnCancel: TButton
    Left = 144
    Top = 112
    Width = 75
    Height = 25
    Cancel = True
    Caption = 'Cancel'
    ModalResult = 2
  end
end
