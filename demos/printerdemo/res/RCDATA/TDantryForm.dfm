object DantryForm: TDantryForm
  Left = 200
  Top = 120
  BorderIcons = []
  BorderStyle = bsDialog
  Caption = 'Dantry'
  ClientHeight = 300
  ClientWidth = 440
  Position = poScreenCenter
  PixelsPerInch = 96
  TextHeight = 13
end
