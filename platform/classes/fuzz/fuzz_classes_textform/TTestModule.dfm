object TestModule: TTestModule
  Tag = 1
  object Base1: TTestPart
    Text = 'from the base form'
    OnChange = PartChanged
  end
end
