object ProgressWindow: TProgressWindow
  Left = 240
  Top = 160
  BorderStyle = bsDialog
  Caption = 'Backup progress'
  ClientHeight = 230
  ClientWidth = 380
  Position = poScreenCenter
  PixelsPerInch = 96
  TextHeight = 13
  OnShow = FormShow
  object Label1: TLabel
    Left = 12
    Top = 12
    Width = 70
    Height = 13
    Caption = '&File at work:'
  end
  object FileAtWork: TLabel
    Left = 96
    Top = 12
    Width = 270
    Height = 13
    AutoSize = False
  end
  object Label2: TLabel
    Left = 96
    Top = 40
    Width = 60
    Height = 13
    Caption = 'Processed'
  end
  object Label3: TLabel
    Left = 200
    Top = 40
    Width = 60
    Height = 13
    Caption = 'Remaining'
  end
  object Label4: TLabel
    Left = 12
    Top = 60
    Width = 40
    Height = 13
    Caption = 'Time'
  end
  object Label5: TLabel
    Left = 12
    Top = 80
    Width = 40
    Height = 13
    Caption = 'Bytes'
  end
  object Label6: TLabel
    Left = 12
    Top = 104
    Width = 70
    Height = 13
    Caption = 'Compression'
  end
  object Label7: TLabel
    Left = 12
    Top = 124
    Width = 40
    Height = 13
    Caption = 'Speed'
  end
  object DoneTime: TLabel
    Left = 96
    Top = 60
    Width = 90
    Height = 13
    AutoSize = False
  end
  object RemTime: TLabel
    Left = 200
    Top = 60
    Width = 90
    Height = 13
    AutoSize = False
  end
  object DoneBytes: TLabel
    Left = 96
    Top = 80
    Width = 90
    Height = 13
    AutoSize = False
  end
  object RemBytes: TLabel
    Left = 200
    Top = 80
    Width = 90
    Height = 13
    AutoSize = False
  end
  object CompressionRatio: TLabel
    Left = 96
    Top = 104
    Width = 90
    Height = 13
    AutoSize = False
  end
  object Speed: TLabel
    Left = 96
    Top = 124
    Width = 190
    Height = 13
    AutoSize = False
  end
  object Percent: TLabel
    Left = 12
    Top = 176
    Width = 100
    Height = 13
    AutoSize = False
  end
  object Picture: TShape
    Left = 310
    Top = 40
    Width = 56
    Height = 56
    Brush.Color = clNavy
    Shape = stRoundRect
  end
  object Bar: TProgressBar
    Left = 12
    Top = 150
    Width = 356
    Height = 18
    Min = 0
    Max = 100
    TabOrder = 0
  end
  object BitBtn3: TBitBtn
    Left = 272
    Top = 188
    Width = 96
    Height = 29
    Caption = 'Cancel'
    Cancel = True
    TabOrder = 1
    OnClick = BitBtn3Click
  end
end
