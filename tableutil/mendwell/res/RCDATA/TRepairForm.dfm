object RepairForm: TRepairForm
  Left = 160
  Top = 100
  BorderStyle = bsDialog
  Caption = 'Palvrin Table Verify & Repair Dialog'
  ClientHeight = 444
  ClientWidth = 536
  Position = poScreenCenter
  OnCreate = FormCreate
  OnClose = FormClose
  PixelsPerInch = 96
  TextHeight = 13
  object Panel1: TPanel
    Left = 0
    Top = 0
    Width = 536
    Height = 444
    Align = alClient
    TabOrder = 0
    object LabelSourceDB: TLabel
      Left = 8
      Top = 6
      Width = 54
      Height = 13
      Caption = 'Source DB'
    end
    object ComboBoxTblAlias: TComboBox
      Left = 8
      Top = 22
      Width = 160
      Height = 21
      Style = csDropDownList
      Sorted = True
      TabOrder = 0
      OnChange = ComboBoxTblAliasChange
    end
    object LabelBorrowDB: TLabel
      Left = 176
      Top = 6
      Width = 114
      Height = 13
      Caption = 'Borrow Structure DB'
    end
    object ComboBoxBorrowAlias: TComboBox
      Left = 176
      Top = 22
      Width = 160
      Height = 21
      Style = csDropDownList
      Sorted = True
      TabOrder = 1
      OnChange = ComboBoxBorrowAliasChange
    end
    object CheckBoxAltStructOnly: TCheckBox
      Left = 8
      Top = 248
      Width = 520
      Height = 17
      Caption = 'Only Rebuild if a matching table is in the Borrow Structure DB'
      TabOrder = 2
    end
    object LabelSelect: TLabel
      Left = 8
      Top = 48
      Width = 160
      Height = 26
      Caption = 'Select Table(s) to verify and rebuild from this list.'
      WordWrap = True
    end
    object SelectFromLB: TListBox
      Left = 8
      Top = 76
      Width = 160
      Height = 162
      MultiSelect = True
      TabOrder = 3
      OnClick = SelectFromLBClick
    end
    object LabelMissing: TLabel
      Left = 176
      Top = 48
      Width = 160
      Height = 26
      Caption = 'Tables missing from the Borrow Structure DB'
      WordWrap = True
    end
    object ListBoxMissing: TListBox
      Left = 176
      Top = 76
      Width = 160
      Height = 130
      TabOrder = 4
      OnClick = ListBoxMissingClick
    end
    object SpeedButtonAll: TSpeedButton
      Left = 176
      Top = 212
      Width = 76
      Height = 25
      Caption = 'All'
      OnClick = SpeedButtonAllClick
    end
    object SpeedButtonAllNone: TSpeedButton
      Left = 260
      Top = 212
      Width = 76
      Height = 25
      Caption = 'None'
      OnClick = SpeedButtonAllNoneClick
    end
    object LabelCapRecs: TLabel
      Left = 344
      Top = 6
      Width = 108
      Height = 13
      Caption = 'Number of Records:'
    end
    object LabelNumRecs: TLabel
      Left = 472
      Top = 6
      Width = 8
      Height = 13
      Caption = ''
    end
    object LabelCapFields: TLabel
      Left = 344
      Top = 22
      Width = 102
      Height = 13
      Caption = 'Number of Fields:'
    end
    object LabelNumFields: TLabel
      Left = 472
      Top = 22
      Width = 8
      Height = 13
      Caption = ''
    end
    object LabelCapRecSize: TLabel
      Left = 344
      Top = 38
      Width = 120
      Height = 13
      Caption = 'Record Size (bytes):'
    end
    object LabelRecSize: TLabel
      Left = 472
      Top = 38
      Width = 8
      Height = 13
      Caption = ''
    end
    object LabelCapPassword: TLabel
      Left = 344
      Top = 54
      Width = 54
      Height = 13
      Caption = 'Password:'
    end
    object LabelPasswordTF: TLabel
      Left = 472
      Top = 54
      Width = 8
      Height = 13
      Caption = ''
    end
    object LabelCapAux: TLabel
      Left = 344
      Top = 70
      Width = 120
      Height = 13
      Caption = '# of Aux. Passwords:'
    end
    object LabelNumAuxPasswords: TLabel
      Left = 472
      Top = 70
      Width = 8
      Height = 13
      Caption = ''
    end
    object LabelCapTable: TLabel
      Left = 344
      Top = 88
      Width = 36
      Height = 13
      Caption = 'Table:'
    end
    object LabelTableOf: TLabel
      Left = 384
      Top = 88
      Width = 8
      Height = 13
      Caption = ''
    end
    object LabelCapOf: TLabel
      Left = 416
      Top = 88
      Width = 12
      Height = 13
      Caption = 'of'
    end
    object LabelOfTable: TLabel
      Left = 436
      Top = 88
      Width = 8
      Height = 13
      Caption = ''
    end
    object GroupBoxVerify: TGroupBox
      Left = 344
      Top = 100
      Width = 184
      Height = 144
      Caption = 'Verifying'
      TabOrder = 5
      object GaugeHeader: TGauge
        Left = 12
        Top = 16
        Width = 36
        Height = 36
        Kind = gkPie
        ForeColor = clBlue
        BackColor = clBtnFace
        Progress = 0
      end
      object LabelVHeader: TLabel
        Left = 10
        Top = 54
        Width = 36
        Height = 13
        Caption = 'Header'
      end
      object GaugeIndex: TGauge
        Left = 68
        Top = 16
        Width = 36
        Height = 36
        Kind = gkPie
        ForeColor = clBlue
        BackColor = clBtnFace
        Progress = 0
      end
      object LabelVIndex: TLabel
        Left = 66
        Top = 54
        Width = 30
        Height = 13
        Caption = 'Index'
      end
      object GaugeData: TGauge
        Left = 124
        Top = 16
        Width = 36
        Height = 36
        Kind = gkPie
        ForeColor = clBlue
        BackColor = clBtnFace
        Progress = 0
      end
      object LabelVData: TLabel
        Left = 122
        Top = 54
        Width = 24
        Height = 13
        Caption = 'Data'
      end
      object LabelSecondary: TLabel
        Left = 8
        Top = 72
        Width = 90
        Height = 13
        Caption = 'Secondary Index'
      end
      object LabelZeroOf: TLabel
        Left = 112
        Top = 72
        Width = 8
        Height = 13
        Caption = ''
      end
      object LabelVOf: TLabel
        Left = 132
        Top = 72
        Width = 12
        Height = 13
        Caption = 'of'
      end
      object LabelOfZero: TLabel
        Left = 150
        Top = 72
        Width = 8
        Height = 13
        Caption = ''
      end
      object GaugeHeaderIdx: TGauge
        Left = 6
        Top = 88
        Width = 36
        Height = 36
        Kind = gkPie
        ForeColor = clBlue
        BackColor = clBtnFace
        Progress = 0
      end
      object LabelVHeaderIdx: TLabel
        Left = 4
        Top = 126
        Width = 36
        Height = 13
        Caption = 'Header'
      end
      object GaugeIndexIdx: TGauge
        Left = 50
        Top = 88
        Width = 36
        Height = 36
        Kind = gkPie
        ForeColor = clBlue
        BackColor = clBtnFace
        Progress = 0
      end
      object LabelVIndexIdx: TLabel
        Left = 48
        Top = 126
        Width = 30
        Height = 13
        Caption = 'Index'
      end
      object GaugeDataIdx: TGauge
        Left = 94
        Top = 88
        Width = 36
        Height = 36
        Kind = gkPie
        ForeColor = clBlue
        BackColor = clBtnFace
        Progress = 0
      end
      object LabelVDataIdx: TLabel
        Left = 92
        Top = 126
        Width = 24
        Height = 13
        Caption = 'Data'
      end
      object GaugeIntegrity: TGauge
        Left = 138
        Top = 88
        Width = 36
        Height = 36
        Kind = gkPie
        ForeColor = clBlue
        BackColor = clBtnFace
        Progress = 0
      end
      object LabelVIntegrity: TLabel
        Left = 136
        Top = 126
        Width = 54
        Height = 13
        Caption = 'Integrity'
      end
    end
    object GroupBoxRebuild: TGroupBox
      Left = 344
      Top = 266
      Width = 184
      Height = 80
      Caption = 'Rebuilding ... '
      TabOrder = 6
      object GaugeRebuild: TGauge
        Left = 8
        Top = 18
        Width = 36
        Height = 36
        Kind = gkPie
        ForeColor = clBlue
        BackColor = clBtnFace
        Progress = 0
      end
      object LabelNumPacked: TLabel
        Left = 52
        Top = 18
        Width = 124
        Height = 60
        Caption = ''
        WordWrap = True
      end
    end
    object ListBoxStatus: TListBox
      Left = 8
      Top = 266
      Width = 328
      Height = 136
      TabOrder = 7
    end
    object ButtonVerifyOnly: TButton
      Left = 4
      Top = 410
      Width = 96
      Height = 25
      Caption = 'Verify Only'
      TabOrder = 8
      OnClick = ButtonVerifyOnlyClick
    end
    object ButtonFixAll: TButton
      Left = 102
      Top = 410
      Width = 104
      Height = 25
      Caption = 'Verify && Rebuild'
      TabOrder = 9
      OnClick = ButtonFixAllClick
    end
    object butRebuild: TButton
      Left = 208
      Top = 410
      Width = 58
      Height = 25
      Caption = 'Rebuild'
      TabOrder = 10
      OnClick = butRebuildClick
      Visible = False
    end
    object ButtonViewErrTable: TButton
      Left = 268
      Top = 410
      Width = 104
      Height = 25
      Caption = 'View Error Table'
      TabOrder = 11
      OnClick = ButtonViewErrTableClick
    end
    object ButtonSaveLog: TButton
      Left = 374
      Top = 410
      Width = 100
      Height = 25
      Caption = 'Save Batch Log'
      TabOrder = 12
      OnClick = ButtonSaveLogClick
    end
    object ButtonClose: TButton
      Left = 476
      Top = 410
      Width = 56
      Height = 25
      Caption = 'Close'
      TabOrder = 13
      OnClick = ButtonCloseClick
      Default = True
      Cancel = True
      ModalResult = 1
    end
  end
  object VantrelVerReb: TVantrel
    CBActive = True
    tErrTableName = '__VERERR.DB'
    tKeyVTableName = 'KEYVIOL.DB'
    tProbTableName = 'PROBLEMS.DB'
    AltStructAlways = False
    AlwaysRebuild = False
    OnInfoVerify = VantrelVerRebInfoVerify
    OnInfoRebuild = VantrelVerRebInfoRebuild
    OnInfoVerReb = VantrelRestInfoVerReb
  end
  object SaveDialogActivityLog: TSaveDialog
    DefaultExt = 'txt'
    Filter = 'Text Files(*.txt)|*.txt'
    Options = [ofOverwritePrompt, ofHideReadOnly, ofPathMustExist, ofNoReadOnlyReturn]
    Title = 'Create New Batch Table'
  end
  object TableErrTable: TTable
    TableName = '__VERERR'
  end
  object DataSource1: TDataSource
    DataSet = TableErrTable
  end
end
