object TerminalForm: TTerminalForm
  Left = 160
  Top = 120
  Caption = 'MailslotTerminal Testing'
  ClientHeight = 330
  ClientWidth = 440
  Position = poScreenCenter
  PixelsPerInch = 96
  TextHeight = 13
  OnActivate = FormActivate
  object ReceivedMemo: TMemo
    Left = 8
    Top = 8
    Width = 424
    Height = 150
    ReadOnly = True
    TabOrder = 0
  end
  object ReceiverGroup: TRadioGroup
    Left = 8
    Top = 166
    Width = 200
    Height = 90
    Caption = 'Receiver Type'
    TabOrder = 1
    OnClick = ReceiverGroupClick
  end
  object NameLabel: TLabel
    Left = 220
    Top = 170
    Width = 200
    Height = 13
    Caption = 'Domain or Computer name'
  end
  object NameEdit: TEdit
    Left = 220
    Top = 188
    Width = 212
    Height = 21
    TabOrder = 2
    Text = 'none'
  end
  object TextLabel: TLabel
    Left = 8
    Top = 266
    Width = 200
    Height = 13
    Caption = 'Text to send'
  end
  object TextEdit: TEdit
    Left = 8
    Top = 284
    Width = 300
    Height = 21
    TabOrder = 3
    Text = 'Experience'
  end
  object SendButton: TButton
    Left = 320
    Top = 280
    Width = 112
    Height = 29
    Caption = 'Send Text'
    TabOrder = 4
    OnClick = SendButtonClick
  end
end
