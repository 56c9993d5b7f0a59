object Form1: TForm1
  Left = 120
  Top = 100
  Caption = 'QZSystemTray Demo'
  ClientHeight = 300
  ClientWidth = 420
  PixelsPerInch = 96
  TextHeight = 13
end
