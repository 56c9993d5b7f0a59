object DateEditAboutBox: TDateEditAboutBox
  Left = 200
  Top = 120
  BorderStyle = bsDialog
  Caption = 'About'
  ClientHeight = 389
  ClientWidth = 422
  Font.Name = 'MS Sans Serif'
  Position = poScreenCenter
  OnShow = FormShow
  PixelsPerInch = 120
  TextHeight = 16
  object Panel: TGroupBox
    Left = 10
    Top = 10
    Width = 402
    Height = 319
    TabOrder = 1
    object ProgramIcon: TImage
      Left = 20
      Top = 25
      Width = 30
      Height = 30
      AutoSize = True
    end
    object ProductName: TLabel
      Left = 70
      Top = 30
      Caption = 'Quennet'#153' with grid support.'
      Font.Name = 'MS Sans Serif'
      Font.Style = [fsBold]
      ParentFont = False
    end
    object Version: TLabel
      Left = 70
      Top = 60
      Caption = 'Version 1.3'
    end
    object Notes: TScrollBox
      Left = 20
      Top = 100
      Width = 362
      Height = 199
      TabOrder = 0
      object Note1: TLabel
        Left = 5
        Top = 5
        Caption = 'A date edit with a drop-down calendar:'
      end
      object Note2: TLabel
        Left = 5
        Top = 28
        Caption = 'TQuennet and the data-aware TDBQuennet.'
      end
      object Note3: TLabel
        Left = 5
        Top = 51
        Caption = 'They float over the cells of a data grid through their GridParent.'
      end
      object Note4: TLabel
        Left = 5
        Top = 74
        Caption = 'Plennard components.'
      end
    end
  end
  object OkButton: TButton
    Left = 164
    Top = 339
    Width = 94
    Height = 31
    Caption = 'OK'
    Default = True
    ModalResult = 1
    TabOrder = 0
  end
end
