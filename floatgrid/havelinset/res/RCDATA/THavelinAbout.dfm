object HavelinAbout: THavelinAbout
  Left = 200
  Top = 120
  BorderStyle = bsDialog
  Caption = 'About'
  ClientHeight = 311
  ClientWidth = 337
  Font.Name = 'MS Sans Serif'
  Position = poScreenCenter
  OnShow = FormShow
  PixelsPerInch = 96
  TextHeight = 13
  object Panel: TGroupBox
    Left = 8
    Top = 8
    Width = 321
    Height = 255
    TabOrder = 0
    object ProductName: TLabel
      Left = 16
      Top = 24
      Width = 170
      Height = 13
      Caption = 'Havelin with grid support'
      Font.Name = 'MS Sans Serif'
      Font.Style = [fsBold]
      ParentFont = False
    end
    object Version: TLabel
      Left = 16
      Top = 48
      Width = 70
      Height = 13
      Caption = 'Version 1.1'
      Font.Name = 'MS Sans Serif'
      Font.Style = [fsBold]
      ParentFont = False
    end
    object Line1: TLabel
      Left = 16
      Top = 88
      Width = 280
      Height = 13
      Caption = 'THavelin, a data-aware image with an'
    end
    object Line2: TLabel
      Left = 16
      Top = 106
      Width = 280
      Height = 13
      Caption = 'enlarged view. The view opens on a click,'
    end
    object Line3: TLabel
      Left = 16
      Top = 124
      Width = 280
      Height = 13
      Caption = 'a double click, the focus or when the mouse'
    end
    object Line4: TLabel
      Left = 16
      Top = 142
      Width = 280
      Height = 13
      Caption = 'rests over the image, and shows the picture'
    end
    object Line5: TLabel
      Left = 16
      Top = 160
      Width = 280
      Height = 13
      Caption = 'at its own size, a percentage or a fixed size.'
    end
    object Line6: TLabel
      Left = 16
      Top = 178
      Width = 280
      Height = 13
      Caption = 'Over a data grid it floats in a column and'
    end
    object Line7: TLabel
      Left = 16
      Top = 196
      Width = 280
      Height = 13
      Caption = 'enlarges the picture of any row.'
    end
    object Line8: TLabel
      Left = 16
      Top = 214
      Width = 280
      Height = 13
      Caption = 'Plennard components.'
    end
  end
  object OkButton: TButton
    Left = 131
    Top = 271
    Width = 75
    Height = 25
    Caption = 'OK'
    Default = True
    ModalResult = 1
    TabOrder = 1
  end
end
