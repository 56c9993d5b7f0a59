object AudioDeviceIDDlg: TAudioDeviceIDDlg
  Left = 220
  Top = 140
  BorderIcons = [biSystemMenu, biHelp]
  BorderStyle = bsDialog
  Caption = 'Audio Device ID'
  ClientHeight = 302
  ClientWidth = 432
  Position = poScreenCenter
  PixelsPerInch = 96
  TextHeight = 13
  OnActivate = FormActivate
  OnCreate = FormCreate
  object ListBox1: TListBox
    Left = 8
    Top = 8
    Width = 169
    Height = 107
    ItemHeight = 13
    TabOrder = 0
    OnClick = ListBox1Click
    OnDblClick = ListBox1DblClick
  end
  object Panel2: TPanel
    Left = 8
    Top = 124
    Width = 169
    Height = 168
    BevelOuter = bvLowered
    TabOrder = 1
    object lSupports: TLabel
      Left = 6
      Top = 6
      Width = 157
      Height = 156
      AutoSize = False
      Caption = ''
      WordWrap = True
    end
  end
  object Panel1: TPanel
    Left = 186
    Top = 8
    Width = 238
    Height = 250
    BevelOuter = bvLowered
    TabOrder = 2
    object Label1: TLabel
      Left = 6
      Top = 6
      Width = 90
      Height = 13
      Caption = 'Device ID'
    end
    object lDeviceID: TLabel
      Left = 100
      Top = 6
      Width = 137
      Height = 13
      AutoSize = False
      Caption = ''
    end
    object Label2: TLabel
      Left = 6
      Top = 23
      Width = 90
      Height = 13
      Caption = 'Manufacturer ID'
    end
    object lManufacturer: TLabel
      Left = 100
      Top = 23
      Width = 137
      Height = 13
      AutoSize = False
      Caption = ''
    end
    object Label3: TLabel
      Left = 6
      Top = 40
      Width = 90
      Height = 13
      Caption = 'Product ID'
    end
    object lProduct: TLabel
      Left = 100
      Top = 40
      Width = 137
      Height = 13
      AutoSize = False
      Caption = ''
    end
    object Label4: TLabel
      Left = 6
      Top = 57
      Width = 90
      Height = 13
      Caption = 'Version'
    end
    object lVersion: TLabel
      Left = 100
      Top = 57
      Width = 137
      Height = 13
      AutoSize = False
      Caption = ''
    end
    object Label5: TLabel
      Left = 6
      Top = 74
      Width = 50
      Height = 13
      Caption = 'Formats'
    end
    object lFormat: TLabel
      Left = 58
      Top = 74
      Width = 174
      Height = 158
      AutoSize = False
      Caption = ''
      WordWrap = True
    end
    object Label6: TLabel
      Left = 6
      Top = 234
      Width = 90
      Height = 13
      Caption = 'Channels'
    end
    object lChannels: TLabel
      Left = 100
      Top = 234
      Width = 137
      Height = 13
      AutoSize = False
      Caption = ''
    end
  end
  object bOK: TButton
    Left = 264
    Top = 268
    Width = 75
    Height = 25
    Caption = 'OK'
    Default = True
    ModalResult = 1
    TabOrder = 3
  end
  object bCancel: TButton
    Left = 349
    Top = 268
    Width = 75
    Height = 25
    Cancel = True
    Caption = 'Cancel'
    ModalResult = 2
    TabOrder = 4
  end
end
