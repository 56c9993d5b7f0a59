object frmGenerate: TfrmGenerate
  Left = 160
  Top = 100
  BorderStyle = bsDialog
  Caption = 'Data Object Generation'
  ClientHeight = 400
  ClientWidth = 520
  HelpContext = 71
  Position = poScreenCenter
  PixelsPerInch = 96
  TextHeight = 13
  OnShow = FormShow
  object lblClassname: TLabel
    Left = 8
    Top = 12
    Width = 50
    Height = 13
    Caption = 'Classname'
  end
  object edClassname: TEdit
    Left = 72
    Top = 8
    Width = 200
    Height = 21
    HelpContext = 71
    TabOrder = 0
    Text = 'TMyDataClass'
  end
  object mSource: TMemo
    Left = 8
    Top = 40
    Width = 504
    Height = 312
    HelpContext = 71
    ScrollBars = ssBoth
    TabOrder = 1
  end
  object btnGenerate: TButton
    Left = 8
    Top = 364
    Width = 90
    Height = 25
    Caption = 'Generate'
    HelpContext = 71
    TabOrder = 2
    OnClick = GenerateClick
  end
  object btnSave: TButton
    Left = 106
    Top = 364
    Width = 90
    Height = 25
    Caption = 'Save Source'
    HelpContext = 71
    TabOrder = 3
    OnClick = SaveClick
  end
  object btnClose: TButton
    Left = 422
    Top = 364
    Width = 90
    Height = 25
    Cancel = True
    Caption = 'Close'
    HelpContext = 71
    TabOrder = 4
    OnClick = CloseClick
  end
  object SD: TSaveDialog
    DefaultExt = 'inc'
    Filter = 'Pascal include files (*.inc)|*.inc'
    HelpContext = 71
  end
end
