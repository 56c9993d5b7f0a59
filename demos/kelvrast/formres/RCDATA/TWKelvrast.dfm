object WKelvrast: TWKelvrast
  Left = 120
  Top = 100
  Caption = 'Kelvrast'
  ClientHeight = 240
  ClientWidth = 400
  PixelsPerInch = 96
  TextHeight = 13
end
