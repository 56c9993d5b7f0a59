object frmBrush: TfrmBrush
  Left = 220
  Top = 160
  BorderStyle = bsDialog
  Caption = 'Select Brush'
  ClientHeight = 120
  ClientWidth = 260
  HelpContext = 60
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
  object lblStyle: TLabel
    Left = 8
    Top = 44
    Width = 30
    Height = 13
    Caption = 'Style'
  end
  object cbStyle: TComboBox
    Left = 60
    Top = 40
    Width = 140
    Height = 21
    Style = csDropDownList
    ItemHeight = 13
    Items.Strings = (
      'Solid'
      'Clear'
      'Horizontal'
      'Vertical'
      'FDiagonal'
      'BDiagonal'
      'Cross'
      'DiagCross')
  end
  object btnOK: TButton
    Left = 60
    Top = 84
    Width = 75
    Height = 25
    Caption = 'OK'
    Default = True
    ModalResult = 1
  end
  object btnCancel: TButton
    Left = 144
    Top = 84
    Width = 75
    Height = 25
    Cancel = True
    Caption = 'Cancel'
    ModalResult = 2
  end
end
