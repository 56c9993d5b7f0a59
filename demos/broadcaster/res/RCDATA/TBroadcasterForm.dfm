object BroadcasterForm: TBroadcasterForm
  Left = 160
  Top = 120
  Caption = 'BROADCASTER'
  ClientHeight = 260
  ClientWidth = 440
  Position = poScreenCenter
  PixelsPerInch = 96
  TextHeight = 13
  OnActivate = FormActivate
  object InfoLabel: TLabel
    Left = 16
    Top = 12
    Width = 408
    Height = 39
    AutoSize = False
    Caption = 'Broadcasts the date and time to port 2222 of every machine on the network. Type a message below and press Send Message to broadcast it.'
    WordWrap = True
  end
  object MessageMemo: TMemo
    Left = 16
    Top = 58
    Width = 408
    Height = 126
    MaxLength = 200
    TabOrder = 0
  end
  object StartButton: TButton
    Left = 16
    Top = 200
    Width = 98
    Height = 41
    Caption = 'Start Sending'
    TabOrder = 1
    OnClick = StartClick
  end
  object StopButton: TButton
    Left = 120
    Top = 200
    Width = 98
    Height = 41
    Caption = 'Stop Sending'
    TabOrder = 2
    OnClick = StopClick
  end
  object SendButton: TButton
    Left = 224
    Top = 200
    Width = 98
    Height = 41
    Caption = 'Send Message'
    TabOrder = 3
    OnClick = SendClick
  end
  object ExitButton: TButton
    Left = 328
    Top = 200
    Width = 98
    Height = 41
    Caption = 'Exit'
    TabOrder = 4
    OnClick = ExitClick
  end
  object SendTimer: TTimer
    Enabled = False
    Interval = 331
    OnTimer = TimerTick
  end
end
