object Form2: TForm2
  Left = 220
  Top = 120
  BorderIcons = [biSystemMenu]
  BorderStyle = bsSingle
  Caption = 'Sample 2'
  ClientHeight = 378
  ClientWidth = 583
  Color = clSilver
  KeyPreview = True
  Position = poScreenCenter
  OnCreate = FormCreate
  PixelsPerInch = 96
  TextHeight = 13
  object PageControl1: TPageControl
    Left = 0
    Top = 0
    Width = 583
    Height = 378
    TabHeight = 25
    TabWidth = 140
    Align = alClient
    object Page1: TTabSheet
      Caption = 'on the fly'
      object Bevel1: TBevel
        Left = 4
        Top = 4
        Width = 567
        Height = 338
      end
      object Label1: TLabel
        Left = 16
        Top = 12
        Caption = 'Changing Vellup Lists on the fly'
      end
      object Label2: TLabel
        Left = 260
        Top = 40
        AutoSize = False
        Width = 300
        Height = 230
        WordWrap = True
        Caption = 'Click with the Right MouseButton on the list or press:'#10''#10'  Ctrl+A to add a new country'#10''#10'  Insert key to insert a country'#10''#10'  Ctrl+E to edit country name'#10''#10'  Delete key to delete a country'
      end
      object Label3: TLabel
        Left = 16
        Top = 40
        Caption = 'countires of the world'
      end
      object Vellup1: TVellup
        Left = 16
        Top = 60
        Width = 200
        Height = 24
        PopupMenu = PopupMenu1
        Style = vlqDropDownList
        OnKeyDown = Vellup1KeyDown
        List.Sorted = True
        List.Height = 177
        List.ItemHeight = 25
        List.Width = 200
        List.Items.Strings = (
          'Argentina'
          'Australia'
          'Austria'
          'Belgium'
          'Brazil'
          'Canada'
          'Chile'
          'China'
          'Cuba'
          'Denmark'
          'Egypt'
          'Finland'
          'France'
          'Germany'
          'Greece'
          'India'
          'Ireland'
          'Italy'
          'Japan'
          'Mexico'
          'Netherlands'
          'Norway'
          'Poland'
          'Portugal'
          'Spain'
          'Sweden'
          'Switzerland'
          'United Kingdom'
          'United States')
        TabOrder = 0
      end
    end
    object Page2: TTabSheet
      Caption = 'different values'
      object Bevel2: TBevel
        Left = 4
        Top = 4
        Width = 567
        Height = 338
      end
      object Label4: TLabel
        Left = 16
        Top = 12
        Caption = 'Different values for List and Field'
      end
      object Label5: TLabel
        Left = 280
        Top = 40
        AutoSize = False
        Width = 280
        Height = 52
        WordWrap = True
        Caption = 'Only the abbreviation of the selected country (the first 3 letters) arrive in Vellup- field.'
      end
      object Label6: TLabel
        Left = 280
        Top = 100
        AutoSize = False
        Width = 280
        Height = 84
        WordWrap = True
        Caption = 'One line code in event OnSetFieldValue does the Job:'#10''#10'  SetLength(Value, 3);'
      end
      object Vellup2: TVellup
        Left = 16
        Top = 60
        Width = 94
        Height = 24
        Alignment = taCenter
        Style = vlqDropDownList
        OnDrawListItem = Vellup2DrawListItem
        OnSetFieldValue = Vellup2SetFieldValue
        List.Height = 177
        List.ItemHeight = 25
        List.Width = 240
        List.Items.Strings = (
          'RA  Argentina'
          'AUS Australia'
          'A   Austria'
          'B   Belgium'
          'BR  Brazil'
          'CDN Canada'
          'RCH Chile'
          'C   Cuba'
          'DK  Denmark'
          'ET  Egypt'
          'FIN Finland'
          'F   France'
          'D   Germany'
          'GR  Greece'
          'IND India'
          'IRL Ireland'
          'I   Italy'
          'J   Japan'
          'MEX Mexico'
          'NL  Netherlands'
          'N   Norway'
          'PL  Poland'
          'P   Portugal'
          'E   Spain'
          'S   Sweden'
          'CH  Switzerland'
          'GB  United Kingdom'
          'USA United States')
        TabOrder = 0
      end
    end
    object Page3: TTabSheet
      Caption = 'Vellup Dates'
      object Bevel3: TBevel
        Left = 4
        Top = 4
        Width = 567
        Height = 338
      end
      object Label7: TLabel
        Left = 16
        Top = 12
        Caption = 'Vellup filled with Dates'
      end
      object Label8: TLabel
        Left = 280
        Top = 40
        AutoSize = False
        Width = 280
        Height = 100
        WordWrap = True
        Caption = 'VellupDates is a descendant of class Vellup.'#10''#10'It''s an example and shows you how to extend Vellup so that it meets your own needs.'
      end
      object VellupDates1: TVellupDates
        Left = 16
        Top = 60
        Width = 150
        Height = 24
        Alignment = taCenter
        Style = vlqDropDownList
        DateBeginDay = 1
        DateBeginMonth = 1
        DateBeginYear = 1990
        DateEndDay = 31
        DateEndMonth = 12
        DateEndYear = 1999
        DateFormatList = 'c, dddd'
        List.ColorSel = clBlack
        List.Height = 227
        List.ItemHeight = 25
        List.Width = 215
        OnPopup = VellupDates1Popup
        TabOrder = 0
      end
      object OKButton: TBitBtn
        Left = 460
        Top = 300
        Width = 90
        Height = 28
        Kind = bkOK
        TabOrder = 1
      end
    end
  end
  object PopupMenu1: TPopupMenu
    OnPopup = PopupMenu1Popup
    object MenuAdd: TMenuItem
      Caption = '&Add country'#9'Ctrl+A'
      OnClick = MenuAddClick
    end
    object MenuInsert: TMenuItem
      Caption = '&Insert country'#9'Ins'
      Enabled = False
      OnClick = MenuInsertClick
    end
    object MenuEdit: TMenuItem
      Caption = '&Edit country'#9'Ctrl+E'
      Enabled = False
      OnClick = MenuEditClick
    end
    object MenuDelete: TMenuItem
      Caption = '&Delete country'#9'Del'
      Enabled = False
      OnClick = MenuDeleteClick
    end
    object N1: TMenuItem
      Caption = '-'
    end
    object MenuDeleteAll: TMenuItem
      Caption = 'De&lete all countries'#9'Ctrl+L'
      Enabled = False
      OnClick = MenuDeleteAllClick
    end
  end
end
