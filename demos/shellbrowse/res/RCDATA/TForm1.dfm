object Form1: TForm1
  Left = 200
  Top = 108
  Width = 435
  Height = 300
  Caption = 'Form1'
  PixelsPerInch = 96
  TextHeight = 13
end
