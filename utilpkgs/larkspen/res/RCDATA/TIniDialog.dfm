object IniDialog: TIniDialog
  Left = 200
  Top = 120
  Caption = 'Ferrant Property Manager'
  ClientHeight = 274
  ClientWidth = 345
  Font.Name = 'MS Sans Serif'
  HelpContext = 10
  Position = poScreenCenter
  OnResize = FormResize
  OnShow = FormShow
  PixelsPerInch = 96
  TextHeight = 13
  object Label1: TLabel
    Left = 8
    Top = 8
    Width = 96
    Height = 13
    Caption = 'Properties Managed:'
  end
  object lbItemsManaged: TListBox
    Left = 8
    Top = 24
    Width = 179
    Height = 213
    HelpContext = 1
    ItemHeight = 13
    Style = lbOwnerDrawFixed
    TabOrder = 0
    OnClick = lbItemsManagedClick
    OnDrawItem = lbItemsManagedDrawItem
  end
  object btnAdd: TButton
    Left = 8
    Top = 245
    Width = 57
    Height = 25
    Caption = 'Add'
    HelpContext = 8
    TabOrder = 1
    OnClick = btnAddClick
  end
  object btnDelete: TButton
    Left = 70
    Top = 245
    Width = 57
    Height = 25
    Caption = 'Delete'
    HelpContext = 9
    TabOrder = 2
    OnClick = btnDeleteClick
  end
  object btnHelp: TBitBtn
    Left = 132
    Top = 245
    Width = 25
    Height = 25
    TabOrder = 3
    OnClick = btnHelpClick
  end
  object Panel1: TPanel
    Left = 191
    Top = 0
    Width = 154
    Height = 274
    BevelOuter = bvNone
    Caption = ''
    TabOrder = 4
    object Label2: TLabel
      Left = 4
      Top = 8
      Width = 57
      Height = 13
      Caption = 'Component:'
    end
    object cmbComponent: TComboBox
      Left = 4
      Top = 22
      Width = 146
      Height = 30
      HelpContext = 2
      ItemHeight = 24
      Style = csOwnerDrawFixed
      TabOrder = 0
      OnChange = cmbComponentChange
      OnDrawItem = cmbComponentDrawItem
    end
    object Label3: TLabel
      Left = 4
      Top = 56
      Width = 42
      Height = 13
      Caption = 'Property:'
    end
    object cmbProperty: TComboBox
      Left = 4
      Top = 70
      Width = 146
      Height = 21
      HelpContext = 3
      Style = csDropDownList
      TabOrder = 1
      OnChange = cmbPropertyChange
    end
    object Label4: TLabel
      Left = 4
      Top = 96
      Width = 37
      Height = 13
      Caption = 'Default:'
    end
    object edtDefault: TEdit
      Left = 4
      Top = 110
      Width = 146
      Height = 21
      HelpContext = 5
      TabOrder = 2
      Visible = False
      OnChange = edtDefaultChange
      OnExit = edtDefaultExit
    end
    object cmbDefault: TComboBox
      Left = 4
      Top = 110
      Width = 146
      Height = 21
      HelpContext = 4
      Style = csDropDownList
      TabOrder = 3
      OnExit = cmbDefaultExit
    end
    object Label5: TLabel
      Left = 4
      Top = 136
      Width = 39
      Height = 13
      Caption = 'Section:'
    end
    object cmbSection: TComboBox
      Left = 4
      Top = 150
      Width = 146
      Height = 21
      HelpContext = 6
      TabOrder = 4
      OnChange = cmbSectionChange
      OnExit = cmbSectionExit
    end
    object Label6: TLabel
      Left = 4
      Top = 176
      Width = 43
      Height = 13
      Caption = 'Identifier:'
    end
    object cmbIdentifier: TComboBox
      Left = 4
      Top = 190
      Width = 146
      Height = 21
      HelpContext = 7
      TabOrder = 5
      OnChange = cmbIdentifierChange
      OnExit = cmbIdentifierExit
    end
    object chkReadOnly: TCheckBox
      Left = 4
      Top = 218
      Width = 146
      Height = 17
      Caption = 'Read Only Value'
      TabOrder = 6
      OnClick = chkReadOnlyClick
    end
    object btnOK: TButton
      Left = 4
      Top = 245
      Width = 70
      Height = 25
      Caption = 'OK'
      ModalResult = 1
      TabOrder = 7
    end
    object btnCancel: TBitBtn
      Left = 80
      Top = 245
      Width = 70
      Height = 25
      TabOrder = 8
      Kind = bkCancel
    end
  end
end
