object Form1: TForm1
  Left = 200
  Top = 120
  Caption = 'Brisko Functions 2.0 Demo (32 bit)'
  Width = 613
  Height = 405
  Position = poScreenCenter
  PixelsPerInch = 96
  TextHeight = 13
  object Memo1: TMemo
    Left = 0
    Top = 0
    Width = 605
    Height = 359
    Align = alClient
    Font.Color = clBlack
    Font.Height = -13
    Font.Name = 'Courier'
    ScrollBars = ssBoth
    WordWrap = False
    TabOrder = 0
  end
end
