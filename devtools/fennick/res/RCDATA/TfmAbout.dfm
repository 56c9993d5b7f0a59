object fmAbout: TfmAbout
  Left = 320
  Top = 200
  BorderStyle = bsDialog
  Caption = 'About Fennick'
  ClientHeight = 180
  ClientWidth = 320
  Position = poScreenCenter
  PixelsPerInch = 96
  TextHeight = 13
  object Label1: TLabel
    Left = 12
    Top = 12
    Width = 200
    Height = 13
    Caption = 'Fennick Version 1.0'
  end
  object Label2: TLabel
    Left = 12
    Top = 40
    Width = 60
    Height = 13
    Caption = 'Owner:'
  end
  object lblOwner: TLabel
    Left = 110
    Top = 40
    Width = 200
    Height = 13
  end
  object Label3: TLabel
    Left = 12
    Top = 60
    Width = 80
    Height = 13
    Caption = 'Organisation:'
  end
  object lblOrganisation: TLabel
    Left = 110
    Top = 60
    Width = 200
    Height = 13
  end
  object Label4: TLabel
    Left = 12
    Top = 80
    Width = 90
    Height = 13
    Caption = 'Operating system:'
  end
  object lblOperatingSystem: TLabel
    Left = 110
    Top = 80
    Width = 200
    Height = 13
  end
  object Label5: TLabel
    Left = 12
    Top = 100
    Width = 60
    Height = 13
    Caption = 'Memory:'
  end
  object lblMemory: TLabel
    Left = 110
    Top = 100
    Width = 200
    Height = 13
  end
  object btnOK: TButton
    Left = 122
    Top = 140
    Width = 76
    Height = 27
    Caption = '&OK'
    Default = True
    ModalResult = 1
    TabOrder = 0
  end
  object SysInfo1: TSysInfo
  end
end
