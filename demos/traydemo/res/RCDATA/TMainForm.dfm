object MainForm: TMainForm
  Left = 120
  Top = 100
  Caption = 'MainForm'
  ClientHeight = 90
  ClientWidth = 260
  PixelsPerInch = 96
  TextHeight = 13
end
