// The two forms of the Example program, which shows the drop-down edit box's settings: TForm1
// (what it is, an input dialog, other styles) and TForm2 (lists changed on the fly, different
// values for list and field, the date list).
#pragma once
#include <vellup/Vellup.h>

#include <vcl/Forms.h>

class TLabel;
class TEdit;
class TCheckBox;
class TRadioGroup;
class TUpDown;
class TPageControl;
class TTabSheet;
class TButton;
class TPopupMenu;
class TMenuItem;

class TForm1 : public TForm {
  DECLARE_CLASS(TForm1, TForm)
public:
  explicit TForm1(TComponent* owner);
  static void RegisterFormClasses();

  TLabel* LHeader = nullptr;
  TPageControl* PageControl1 = nullptr;
  TEdit* Edit1 = nullptr;
  TEdit* Edit2 = nullptr;
  TVellup* Vellup1 = nullptr;
  TEdit* BtnWidthValue = nullptr;
  TUpDown* UpDownBtnWidth = nullptr;

  void FormCreate(TObject* sender);
  void Edit1KeyPress(TObject* sender, char& key);
  void Edit2KeyPress(TObject* sender, char& key);
  void VellupGDrawListItem(TWinControl* control, int index, TRect rect, TOwnerDrawState state);
  void BOtherClick(TObject* sender);
  void VellupBPopup(TObject* sender);
  void VellupCPopup(TObject* sender);
  void RadiosOnClickClick(TObject* sender);
  void RadiosOnReturnClick(TObject* sender);
  void RadiosButtonClick(TObject* sender);
  void BtnWidthValueChange(TObject* sender);
  void CheckBoxDropFocusClick(TObject* sender);
  void CheckBoxDropArrowClick(TObject* sender);
  void CheckBoxStyleClick(TObject* sender);

private:
  template <class T>
  T* Find(const char* name) { return dynamic_cast<T*>(FindComponent(name)); }
};

class TForm2 : public TForm {
  DECLARE_CLASS(TForm2, TForm)
public:
  explicit TForm2(TComponent* owner);

  TVellup* Vellup1 = nullptr;
  TVellup* Vellup2 = nullptr;
  TVellupDates* VellupDates1 = nullptr;
  TMenuItem *MenuAdd = nullptr, *MenuInsert = nullptr, *MenuEdit = nullptr, *MenuDelete = nullptr,
            *MenuDeleteAll = nullptr;

  void FormCreate(TObject* sender);
  void PopupMenu1Popup(TObject* sender);
  void MenuAddClick(TObject* sender);
  void MenuInsertClick(TObject* sender);
  void MenuEditClick(TObject* sender);
  void MenuDeleteClick(TObject* sender);
  void MenuDeleteAllClick(TObject* sender);
  void Vellup1KeyDown(TObject* sender, Word& key, TShiftState shift);
  void Vellup2DrawListItem(TWinControl* control, int index, TRect rect, TOwnerDrawState state);
  void Vellup2SetFieldValue(TObject* sender, int index, std::string& value, bool& allowed);
  void VellupDates1Popup(TObject* sender);
};

// Whether the user's language is German (any sublanguage): the Example's captions follow it.
bool ExampleLanguageIsGerman();
