object EngineModeForm: TEngineModeForm
  Left = 200
  Top = 120
  BorderIcons = [biSystemMenu, biHelp]
  BorderStyle = bsDialog
  Caption = 'Engine Mode'
  ClientHeight = 329
  ClientWidth = 592
  Position = poScreenCenter
  PixelsPerInch = 96
  TextHeight = 13
  OnActivate = FormActivate
  OnCreate = FormCreate
  OnDeactivate = FormDeactivate
  object ListBox1: TListBox
    Left = 8
    Top = 8
    Width = 177
    Height = 137
    ItemHeight = 13
    TabOrder = 0
    OnClick = ListBox1Click
    OnDblClick = ListBox1DblClick
  end
  object bOK: TButton
    Left = 8
    Top = 156
    Width = 80
    Height = 25
    Caption = 'OK'
    Default = True
    ModalResult = 1
    TabOrder = 1
  end
  object bCancel: TButton
    Left = 104
    Top = 156
    Width = 80
    Height = 25
    Cancel = True
    Caption = 'Cancel'
    ModalResult = 2
    TabOrder = 2
  end
  object Panel1: TPanel
    Left = 196
    Top = 8
    Width = 388
    Height = 313
    BevelOuter = bvLowered
    TabOrder = 3
    object Label1: TLabel
      Left = 8
      Top = 6
      Width = 90
      Height = 13
      Caption = 'Name'
    end
    object lName: TLabel
      Left = 104
      Top = 6
      Width = 276
      Height = 13
      Caption = ''
    end
    object Label2: TLabel
      Left = 8
      Top = 25
      Width = 90
      Height = 13
      Caption = 'Language'
    end
    object lLanguage: TLabel
      Left = 104
      Top = 25
      Width = 276
      Height = 13
      Caption = ''
    end
    object Label3: TLabel
      Left = 8
      Top = 44
      Width = 90
      Height = 13
      Caption = 'Manufacturer'
    end
    object lManufacturer: TLabel
      Left = 104
      Top = 44
      Width = 276
      Height = 13
      Caption = ''
    end
    object Label4: TLabel
      Left = 8
      Top = 63
      Width = 90
      Height = 13
      Caption = 'Product'
    end
    object lProduct: TLabel
      Left = 104
      Top = 63
      Width = 276
      Height = 13
      Caption = ''
    end
    object Label5: TLabel
      Left = 8
      Top = 82
      Width = 90
      Height = 13
      Caption = 'Mode ID'
    end
    object eModeID: TEdit
      Left = 104
      Top = 82
      Width = 276
      Height = 13
      BorderStyle = bsNone
      ParentColor = True
      ReadOnly = True
      TabOrder = 0
    end
    object Label6: TLabel
      Left = 8
      Top = 101
      Width = 90
      Height = 13
      Caption = 'Engine ID'
    end
    object lEngineID: TLabel
      Left = 104
      Top = 101
      Width = 276
      Height = 13
      Caption = ''
    end
    object Label7: TLabel
      Left = 8
      Top = 120
      Width = 90
      Height = 13
      Caption = 'Speaker'
    end
    object lSpeaker: TLabel
      Left = 104
      Top = 120
      Width = 276
      Height = 13
      Caption = ''
    end
    object Label8: TLabel
      Left = 8
      Top = 139
      Width = 90
      Height = 13
      Caption = 'Style'
    end
    object lStyle: TLabel
      Left = 104
      Top = 139
      Width = 276
      Height = 13
      Caption = ''
    end
    object Label9: TLabel
      Left = 8
      Top = 158
      Width = 90
      Height = 13
      Caption = 'Gender'
    end
    object lGender: TLabel
      Left = 104
      Top = 158
      Width = 276
      Height = 13
      Caption = ''
    end
    object Label10: TLabel
      Left = 8
      Top = 177
      Width = 90
      Height = 13
      Caption = 'Age'
    end
    object lAge: TLabel
      Left = 104
      Top = 177
      Width = 276
      Height = 13
      Caption = ''
    end
    object Label11: TLabel
      Left = 8
      Top = 196
      Width = 90
      Height = 13
      Caption = 'Avail. Feattures'
    end
    object llFeatures: TLabel
      Left = 104
      Top = 196
      Width = 276
      Height = 65
      Caption = ''
        WordWrap = True
        AutoSize = False
    end
    object Label12: TLabel
      Left = 8
      Top = 267
      Width = 90
      Height = 13
      Caption = 'Interfaces'
    end
    object lInterfaces: TLabel
      Left = 104
      Top = 267
      Width = 276
      Height = 26
      Caption = ''
        WordWrap = True
        AutoSize = False
    end
    object Label13: TLabel
      Left = 8
      Top = 299
      Width = 90
      Height = 13
      Caption = 'Engine Specific'
    end
    object lEngineFeatures: TLabel
      Left = 104
      Top = 299
      Width = 276
      Height = 13
      Caption = ''
    end
  end
end
