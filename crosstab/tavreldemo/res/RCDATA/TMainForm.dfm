object MainForm: TMainForm
  Left = 200
  Top = 120
  Caption = 'MainForm'
  ClientHeight = 180
  ClientWidth = 400
  PixelsPerInch = 96
  TextHeight = 13
  object Label1: TLabel
    Left = 24
    Top = 16
    Width = 300
    Height = 13
    Caption = 'Please copy ectsales.db to your DBDEMOS directory'
  end
  object Label2: TLabel
    Left = 24
    Top = 34
    Width = 300
    Height = 13
    Caption = 'in order to run this demo.'
  end
  object tcrosstabdemo: TButton
    Left = 24
    Top = 64
    Width = 352
    Height = 25
    Caption = 'TDBTavrel Demo Link with TTable'
    TabOrder = 0
    OnClick = tcrosstabdemoClick
  end
  object tcrosssqldemo: TButton
    Left = 24
    Top = 100
    Width = 352
    Height = 25
    Caption = 'TDBTavrel Demo Link with TQuery'
    TabOrder = 1
    OnClick = tcrosssqldemoClick
  end
  object closeB: TButton
    Left = 152
    Top = 140
    Width = 96
    Height = 25
    Caption = 'Close'
    Cancel = True
    TabOrder = 2
    OnClick = closeBClick
  end
end
