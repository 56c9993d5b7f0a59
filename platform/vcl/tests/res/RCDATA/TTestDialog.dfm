object TestDialog: TTestDialog
  Left = 0
  Top = 0
  BorderStyle = bsDialog
  Caption = 'Question'
  ClientWidth = 240
  ClientHeight = 100
  Position = poScreenCenter
  PixelsPerInch = 96
  TextHeight = 13
  object Answer: TTestBox
    Left = 10
    Top = 10
    Width = 220
    Height = 30
    Caption = 'Answer'
    TabOrder = 0
    TabStop = True
  end
  object OKButton: TTestButton
    Left = 70
    Top = 60
    Width = 75
    Height = 25
    Caption = 'OK'
    Default = True
    ModalResult = 1
    TabOrder = 1
  end
  object CancelButton: TTestButton
    Left = 155
    Top = 60
    Width = 75
    Height = 25
    Caption = 'Cancel'
    Cancel = True
    ModalResult = 2
    TabOrder = 2
  end
end
