object TestForm1: TTestForm1
  Left = 100
  Top = 80
  Width = 400
  Height = 300
  Caption = 'Test form'
  Color = clBtnFace
  PixelsPerInch = 96
  TextHeight = 13
  OnCreate = FormCreate
  OnKeyDown = FormKeyDown
  OnKeyPress = FormKeyPress
  object Box1: TTestBox
    Left = 10
    Top = 10
    Width = 100
    Height = 40
    Caption = 'One'
    TabOrder = 0
    TabStop = True
    OnClick = BoxClick
    OnExit = Box1Exit
  end
  object Box2: TTestBox
    Left = 10
    Top = 60
    Width = 100
    Height = 40
    Caption = 'Two'
    Color = clYellow
    TabOrder = 2
    TabStop = True
    OnClick = BoxClick
  end
  object Panel1: TTestPanel
    Left = 150
    Top = 10
    Width = 200
    Height = 150
    Color = clTeal
    TabOrder = 1
    object Box3: TTestBox
      Left = 10
      Top = 10
      Width = 100
      Height = 40
      Caption = 'Three'
      TabOrder = 0
      TabStop = True
      OnClick = BoxClick
    end
    object Swatch1: TTestSwatch
      Left = 10
      Top = 60
      Width = 50
      Height = 30
      Color = clRed
      OnClick = BoxClick
    end
  end
  object Swatch2: TTestSwatch
    Left = 10
    Top = 200
    Width = 40
    Height = 40
    Color = clBlue
  end
end
