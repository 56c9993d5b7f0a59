object TestModule: TTestModule
  OnCreate = ModuleCreate
  Left = 200
  Top = 100
  Height = 150
  Width = 215
  object Ticker: TTimer
    Enabled = False
    Interval = 250
    OnTimer = Tick
  end
end
