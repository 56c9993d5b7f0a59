object DemoForm: TDemoForm
  Left = 200
  Top = 150
  Width = 320
  Height = 200
  Caption = 'Lamps'
  Position = poScreenCenter
  PixelsPerInch = 96
  TextHeight = 13
  object Lamp1: TLamp
    Left = 20
    Top = 40
    Width = 60
    Height = 60
    TabOrder = 0
    OnClick = LampClick
  end
  object Lamp2: TLamp
    Left = 120
    Top = 40
    Width = 60
    Height = 60
    On = True
    TabOrder = 1
    OnClick = LampClick
  end
  object Lamp3: TLamp
    Left = 220
    Top = 40
    Width = 60
    Height = 60
    Color = clYellow
    TabOrder = 2
    OnClick = LampClick
  end
end
