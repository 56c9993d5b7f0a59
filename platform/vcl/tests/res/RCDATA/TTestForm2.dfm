inherited TestForm2: TTestForm2
  Caption = 'Derived form'
  inherited Box1: TTestBox
    Caption = 'Uno'
  end
  object Box4: TTestBox
    Left = 10
    Top = 110
    Width = 100
    Height = 40
    Caption = 'Four'
    TabOrder = 3
  end
end
