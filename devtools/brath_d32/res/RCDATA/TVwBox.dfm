object VwBox: TVwBox
  Left = 200
  Top = 140
  Caption = 'View'
  ClientHeight = 300
  ClientWidth = 420
  Position = poScreenCenter
  PixelsPerInch = 96
  TextHeight = 13
  object Memo: TMemo
    Left = 0
    Top = 0
    Width = 420
    Height = 272
    ReadOnly = True
    ScrollBars = ssBoth
    TabOrder = 0
  end
  object OKButton: TButton
    Left = 172
    Top = 273
    Width = 76
    Height = 25
    Caption = 'OK'
    Default = True
    ModalResult = 1
    TabOrder = 1
  end
end
