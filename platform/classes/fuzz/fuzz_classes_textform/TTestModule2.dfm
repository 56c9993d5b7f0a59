inherited TestModule2: TTestModule2
  Tag = 2
  inherited Base1: TTestPart
    Int = 5
    Buddy = Extra1
  end
  object Extra1: TTestPart
    Buddy = Base1
    OnChange = OtherChanged
    Items = <
      item
        Link = Base1
      end>
  end
end
