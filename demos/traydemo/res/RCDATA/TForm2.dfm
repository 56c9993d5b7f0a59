object Form2: TForm2
  Left = 120
  Top = 100
  Caption = 'AppBar Demo'
  ClientHeight = 240
  ClientWidth = 400
  PixelsPerInch = 96
  TextHeight = 13
end
