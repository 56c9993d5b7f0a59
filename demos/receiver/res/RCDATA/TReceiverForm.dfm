object ReceiverForm: TReceiverForm
  Left = 160
  Top = 120
  Caption = 'RECEIVER'
  ClientHeight = 260
  ClientWidth = 440
  Position = poScreenCenter
  PixelsPerInch = 96
  TextHeight = 13
  OnActivate = FormActivate
  object MessageLabel: TLabel
    Left = 16
    Top = 12
    Width = 200
    Height = 13
    Caption = 'Message from the Broadcast Application:'
  end
  object TimeLabel: TLabel
    Left = 16
    Top = 134
    Width = 200
    Height = 13
    Caption = 'Time from the Broadcast Application:'
  end
  object MessageMemo: TMemo
    Left = 16
    Top = 30
    Width = 408
    Height = 96
    ReadOnly = True
    TabOrder = 0
  end
  object TimeEdit: TEdit
    Left = 16
    Top = 152
    Width = 408
    Height = 21
    ReadOnly = True
    TabOrder = 1
  end
  object StartButton: TButton
    Left = 16
    Top = 200
    Width = 98
    Height = 41
    Caption = 'Start Receiving'
    TabOrder = 2
    OnClick = StartClick
  end
  object StopButton: TButton
    Left = 120
    Top = 200
    Width = 98
    Height = 41
    Caption = 'Stop Receiving'
    TabOrder = 3
    OnClick = StopClick
  end
  object ServerIPButton: TButton
    Left = 224
    Top = 200
    Width = 98
    Height = 41
    Caption = 'Server'#39's IP'
    TabOrder = 4
    OnClick = ServerIPClick
  end
  object ExitButton: TButton
    Left = 328
    Top = 200
    Width = 98
    Height = 41
    Caption = 'Exit'
    TabOrder = 5
    OnClick = ExitClick
  end
end
