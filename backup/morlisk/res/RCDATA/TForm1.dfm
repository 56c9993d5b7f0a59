object Form1: TForm1
  Left = 200
  Top = 120
  BorderStyle = bsSingle
  Caption = 'Zorbecks Morlisk'
  ClientHeight = 300
  ClientWidth = 420
  Position = poScreenCenter
  PixelsPerInch = 96
  TextHeight = 13
  object Status: TStatusBar
    Left = 0
    Top = 281
    Width = 420
    Height = 19
    SimplePanel = True
  end
  object TabbedNotebook1: TTabbedNotebook
    Left = 8
    Top = 8
    Width = 404
    Height = 212
    Pages.Strings = (
      '&Backup'
      '&Restore')
    PageIndex = 1
    TabOrder = 0
    OnChange = TabbedNotebook1Change
  end
  object BitBtn1: TBitBtn
    Left = 24
    Top = 16
    Width = 340
    Height = 33
    Caption = '&What data to backup'
    TabOrder = 0
    OnClick = BitBtn1Click
  end
  object SecondStepB: TBitBtn
    Left = 24
    Top = 64
    Width = 340
    Height = 33
    Caption = 'Backup on which &drive'
    Enabled = False
    TabOrder = 1
    OnClick = SecondStepBClick
  end
  object ThirdStepB: TBitBtn
    Left = 24
    Top = 112
    Width = 340
    Height = 33
    Caption = '&Set options for the backup'
    Enabled = False
    TabOrder = 2
    OnClick = ThirdStepBClick
  end
  object BitBtn2: TBitBtn
    Left = 24
    Top = 16
    Width = 340
    Height = 33
    Caption = '&Select backup archive to restore'
    TabOrder = 0
    OnClick = BitBtn2Click
  end
  object SecondStepR: TBitBtn
    Left = 24
    Top = 64
    Width = 340
    Height = 33
    Caption = '&Destination for restored files'
    Enabled = False
    TabOrder = 1
    OnClick = SecondStepRClick
  end
  object ThirdStepR: TBitBtn
    Left = 24
    Top = 112
    Width = 340
    Height = 33
    Caption = 'Set &options for restore'
    Enabled = False
    TabOrder = 2
    OnClick = ThirdStepRClick
  end
  object TheGoButton: TBitBtn
    Left = 112
    Top = 232
    Width = 196
    Height = 37
    Caption = '&Go for Backup !'
    Enabled = False
    TabOrder = 1
    OnClick = TheGoButtonClick
  end
  object Zorbeck1: TZorbeck
    Language = English
    UseLogFile = NO_LOG
    OnPercent = Zorbeck1Progress
    OnReady = Zorbeck1Ready
    OnNextFile = Zorbeck1Progress
    OnStartFileScan = Zorbeck1StartFileScan
    OnEndFileScan = Zorbeck1EndFileScan
  end
end
