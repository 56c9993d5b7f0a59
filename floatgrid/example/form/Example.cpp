/*
 * Runs the two forms of a demonstration of the Vellup drop-down edit. Each constructor has
 * InitForm read the stored form and only then looks up the components its handlers use, so code
 * that runs during the reading has to find components by name. On the first form the radio groups
 * and check boxes write their choice straight into Vellup1, which shows the effect at once, and a
 * button opens the second form modally. There a menu and matching keys edit the entries of one
 * list, while a second list draws its entries in two columns and decides which values may be
 * taken.
 */
#include <vellup/Example.h>

#include <classes/Published.h>
#include <gdi/Draw.h>
#include <gdi/Graphic.h>
#include <gdi/Text.h>
#include <gdi/TextFlags.h>
#include <rtl/DateFormat.h>
#include <rtl/DateTime.h>
#include <rtl/Language.h>
#include <rtl/Resources.h>
#include <vcl/Buttons.h>
#include <vcl/ComCtrls.h>
#include <vcl/Dialogs.h>
#include <vcl/ExtCtrls.h>
#include <vcl/Menus.h>
#include <vcl/StdComCtrls.h>
#include <vcl/StdCtrls.h>
#include <vcl/StdExtCtrls.h>
#include <win/Windows.h>

namespace {

// Text beyond clip is cut off, which keeps a long entry out of the neighbouring column or row. The
// background is not filled, and the length is passed along, so the text needs no terminating zero.
void DrawClipped(TCanvas* canvas, const TRect& clip, int x, int y, const std::string& s) {
  RECT r = clip;
  ExtTextOut(canvas->GetHandle(), x, y, ETO_CLIPPED, &r, s.data(), static_cast<UINT>(s.size()), nullptr);
}

// Follows the order of the entries the TForm1 constructor gives both groups: 0 "stay on", 1 "close
// list", 2 "go away". Any other index, such as -1 for no choice, counts as "stay on". Reordering
// those entries means changing this too.
TVellupDoOn DoOnOfItem(int item) {
  return item == 1 ? TVellupDoOn::doShutup : item == 2 ? TVellupDoOn::doGoAway : TVellupDoOn::doTakeValue;
}

}  // namespace

// 7 is the primary language number of German. The sublanguage is masked out, so Austrian and Swiss
// settings count as German as well.
bool ExampleLanguageIsGerman() { return PRIMARYLANGID(GetUserDefaultLangID()) == 7; }

// ---- TForm1 ------------------------------------------------------------------------------------

IMPLEMENT_CLASS(TForm1) {
  // The stored form names its event handlers by these strings, so renaming one here means renaming
  // it there too.
  PublishedMethod("FormCreate", &TForm1::FormCreate);
  PublishedMethod("Edit1KeyPress", &TForm1::Edit1KeyPress);
  PublishedMethod("Edit2KeyPress", &TForm1::Edit2KeyPress);
  PublishedMethod("VellupGDrawListItem", &TForm1::VellupGDrawListItem);
  PublishedMethod("BOtherClick", &TForm1::BOtherClick);
  PublishedMethod("VellupBPopup", &TForm1::VellupBPopup);
  PublishedMethod("VellupCPopup", &TForm1::VellupCPopup);
  PublishedMethod("RadiosOnClickClick", &TForm1::RadiosOnClickClick);
  PublishedMethod("RadiosOnReturnClick", &TForm1::RadiosOnReturnClick);
  PublishedMethod("RadiosButtonClick", &TForm1::RadiosButtonClick);
  PublishedMethod("BtnWidthValueChange", &TForm1::BtnWidthValueChange);
  PublishedMethod("CheckBoxDropFocusClick", &TForm1::CheckBoxDropFocusClick);
  PublishedMethod("CheckBoxDropArrowClick", &TForm1::CheckBoxDropArrowClick);
  PublishedMethod("CheckBoxStyleClick", &TForm1::CheckBoxStyleClick);
}

// Reading a form creates its components by class name, so these classes have to be registered
// before either form is constructed. A new kind of component on a form needs an entry here.
void TForm1::RegisterFormClasses() {
  RegisterClasses({TForm1::StaticClass(), TForm2::StaticClass(), TVellup::StaticClass(), TVellupDates::StaticClass(), TLabel::StaticClass(),
                   TEdit::StaticClass(), TPageControl::StaticClass(), TTabSheet::StaticClass(),
                   TImage::StaticClass(), TPanel::StaticClass(), TGroupBox::StaticClass(),
                   TRadioGroup::StaticClass(), TUpDown::StaticClass(), TCheckBox::StaticClass(),
                   TBevel::StaticClass(), TButton::StaticClass(), TBitBtn::StaticClass(),
                   TPopupMenu::StaticClass(), TMenuItem::StaticClass()});
}

TForm1::TForm1(TComponent* owner) : TForm(owner) {
  // Creates the components, so every lookup by name has to come after it.
  InitForm();
  LHeader = Find<TLabel>("LHeader");
  PageControl1 = Find<TPageControl>("PageControl1");
  Edit1 = Find<TEdit>("Edit1");
  Edit2 = Find<TEdit>("Edit2");
  Vellup1 = Find<TVellup>("Vellup1");
  BtnWidthValue = Find<TEdit>("BtnWidthValue");
  UpDownBtnWidth = Find<TUpDown>("UpDownBtnWidth");
  // The picture of the first page: an edit with its list dropped down (res/BITMAP).
  if (auto* image = Find<TImage>("Image1")) image->GetPicture()->GetBitmap()->LoadFromResourceName(HInstance, "IMAGE1");
  // The radio groups' items: set here, before their click handlers are wired to the choice.
  auto radios = [this](const char* name, std::initializer_list<const char*> items) {
    auto* r = Find<TRadioGroup>(name);
    if (!r) return;
    // The handler is taken off while the entries are added and the first one is chosen. Otherwise
    // that choice could count as a click and, in two of the groups, pop up the list while the form
    // is still being built.
    TNotifyEvent click = r->OnClick;
    r->OnClick = nullptr;
    for (const char* s : items) r->GetItems()->Add(s);
    r->SetItemIndex(0);
    r->SetTabStop(false);
    r->OnClick = click;
  };
  radios("RadiosOnClick", {"stay on", "close list", "go away"});
  radios("RadiosOnReturn", {"stay on", "close list", "go away"});
  radios("RadiosButton", {"never", "always", "if focused"});
}

// In any other language the texts of the stored form stay. Components are looked up by name
// because LHeader and the other fields are assigned only after InitForm; a name that is not found
// is skipped.
void TForm1::FormCreate(TObject*) {
  if (!ExampleLanguageIsGerman()) return;
  auto caption = [this](const char* name, const char* text) {
    if (auto* l = Find<TLabel>(name)) l->SetCaption(text);
  };
  auto page = [this](const char* name, const char* text) {
    if (auto* p = Find<TTabSheet>(name)) p->SetCaption(text);
  };
  SetCaption("Vorstellung der Vellup");
  caption("LHeader", "Vellup - Komponente  v3.2");
  page("Page1", "Was ist das?");
  page("Page2", "Beispiel");
  page("Page3", "Andere Stile");
  caption("LInfo1", "Vellup verbindet ein Editierfeld mit einer Listbox und kann die ComboBoxen der IDE ersetzen.");
  caption("LInfo2",
          "Vellup sieht standardm\xE4ssig wie eine ComboBox aus. Man kann jedoch Aussehen und Verhalten weitgehend "
          "\xE4ndern. So kann man z.B. festelegen:");
  caption("LInfo3",
          "- wann die Liste aufspringen soll\n- was passieren soll, wenn man einen Eintrag ausw\xE4hlt\n- Gr\xF6sse f\xFCr "
          "Editierfeld und Liste getrennt\n- Ausrichtung, Farbe und Schrift f\xFCr Editierfeld und Liste\n- wann bzw. "
          "ob ein Schalter angezeigt werden soll\n- viele weitere Einstellungen...");
  // The literal is split after \xE4 because a hex escape takes in every hex digit that follows:
  // the c of "chste" would become part of it. The same goes for the splits after \xFC below.
  caption("LInfo4",
          "Das n\xE4" "chste Kontroll-Element auf dem Formular kann automatisch angew\xE4hlt werden, nachdem ein Eintrag in "
          "der Vellup gew\xE4hlt wurde.");
  caption("LExampl1", "Diese 3 Felder k\xF6nnten Teil eines Eingabe-Dialogs sein:");
  caption("LExampl5", "Durch Dr\xFC" "cken der RETURN- oder TAB- Taste gelangen Sie von Feld zu Feld");
  caption("LExampl6",
          "Im Objektinspektor kann man angeben, was passiert wenn man einen Listen-Eintrag mit der Maus/ENTER-Taste "
          "ausw\xE4hlt.");
  caption("LOther",
          "Dar\xFC" "ber hinaus existieren noch weitere Einstell-M\xF6glichkeiten. Versuchen Sie es selbst und geben Ihrer "
          "Anwendung so einen pers\xF6nlichen Stil!");
  if (auto* b = Find<TButton>("BOther")) b->SetCaption("Beispiel 2");
}

// Makes Return act like Tab. Clearing key swallows the character, which a single-line edit would
// answer with a beep. The message is posted, not sent, so the focus moves to the next control
// after this key has been dealt with.
void TForm1::Edit1KeyPress(TObject*, char& key) {
  if (key != '\r') return;
  key = 0;
  PostMessage(GetHandle(), WM_NEXTDLGCTL, 0, 0);
}

// Closes the circle: Return in the last field leads back to the first.
void TForm1::Edit2KeyPress(TObject*, char& key) {
  if (key != '\r') return;
  key = 0;
  Edit1->SetFocus();
}

void TForm1::VellupGDrawListItem(TWinControl* control, int index, TRect rect, TOwnerDrawState) {
  auto* list = dynamic_cast<TVellupLB*>(control);
  if (!list) return;
  std::string t = list->GetItemText(index);
  // Shows what follows the first space, so "1 red apple" is drawn as "red apple"; an entry without
  // a space is drawn whole.
  auto space = t.find(' ');
  if (space != std::string::npos) t = t.substr(space + 1);
  TCanvas* c = list->GetCanvas();
  if (index == 0 || index == 4) {
    c->GetFont()->SetColor(index == 0 ? clRed : clNavy);
    TFontStyles style = c->GetFont()->GetStyle();
    style.Include(fsBold);
    c->GetFont()->SetStyle(style);
  }
  DrawClipped(c, rect, rect.left, rect.top, t);
}

// The form is deleted on both ways out, after a normal close and after an exception, which is then
// passed on. Application is merely its owner and would otherwise keep it until the program ends.
void TForm1::BOtherClick(TObject*) {
  auto* form = new TForm2(Application);
  try {
    form->ShowModal();
  } catch (...) {
    delete form;
    throw;
  }
  delete form;
}

void TForm1::VellupBPopup(TObject* sender) {
  // DayOfWeek counts from 1 for Sunday to 7 for Saturday, so index 0 has to be Sunday's entry; on
  // a Wednesday, 4 - 1 selects index 3.
  if (auto* v = dynamic_cast<TVellup*>(sender)) v->SetItemIndex(DayOfWeek(Date()) - 1);
}

void TForm1::VellupCPopup(TObject* sender) {
  if (auto* v = dynamic_cast<TVellup*>(sender)) {
    // Selected first and scrolled second, since selecting may itself scroll the list. With entry 2
    // on top, entry 4 is the third visible row.
    v->SetItemIndex(4);
    v->GetListBox()->SetTopIndex(2);
  }
}

// The sender is cast unchecked, so this may be wired to a radio group only. The list pops up at
// once to let the new setting be tried.
void TForm1::RadiosOnClickClick(TObject* sender) {
  Vellup1->GetList()->SetDoOnClick(DoOnOfItem(static_cast<TRadioGroup*>(sender)->GetItemIndex()));
  Vellup1->Popup();
}

void TForm1::RadiosOnReturnClick(TObject* sender) {
  Vellup1->GetList()->SetDoOnReturnKey(DoOnOfItem(static_cast<TRadioGroup*>(sender)->GetItemIndex()));
  Vellup1->Popup();
}

void TForm1::RadiosButtonClick(TObject* sender) {
  int i = static_cast<TRadioGroup*>(sender)->GetItemIndex();
  // Index 1 is "always", 2 "if focused", and the rest "never". The width controls are shown only
  // in the two cases that can have a button.
  Vellup1->SetShowButton(i == 1 ? ShowBtnYes : i == 2 ? ShowBtnFocus : ShowBtnNo);
  BtnWidthValue->SetVisible(i == 1 || i == 2);
  UpDownBtnWidth->SetVisible(i == 1 || i == 2);
}

void TForm1::BtnWidthValueChange(TObject*) {
  // The edit can report a change while the form is still being set up, before both fields are
  // assigned. The width is taken from the up-down's position, not from the text.
  if (!Vellup1 || !UpDownBtnWidth) return;
  Vellup1->SetShowButtonWidth(UpDownBtnWidth->GetPosition());
  // A hidden or disabled control cannot take the focus, and SetFocus would raise an exception.
  if (Vellup1->CanFocus()) Vellup1->SetFocus();
}

void TForm1::CheckBoxDropFocusClick(TObject* sender) {
  // The set is read, changed in one element and written back, so the other occasions for dropping
  // down stay as they were.
  auto on = Vellup1->GetDropDownOn();
  if (static_cast<TCheckBox*>(sender)->GetChecked()) on.Include(DropOnGetFocus); else on.Exclude(DropOnGetFocus);
  Vellup1->SetDropDownOn(on);
  if (Vellup1->CanFocus()) Vellup1->SetFocus();
}

void TForm1::CheckBoxDropArrowClick(TObject* sender) {
  auto on = Vellup1->GetDropDownOn();
  if (static_cast<TCheckBox*>(sender)->GetChecked()) on.Include(DropOnAltArrowKey); else on.Exclude(DropOnAltArrowKey);
  Vellup1->SetDropDownOn(on);
  if (Vellup1->CanFocus()) Vellup1->SetFocus();
}

void TForm1::CheckBoxStyleClick(TObject* sender) {
  Vellup1->SetStyle(static_cast<TCheckBox*>(sender)->GetChecked() ? vlqDropDown : vlqDropDownList);
  if (Vellup1->CanFocus()) Vellup1->SetFocus();
}

// ---- TForm2 ------------------------------------------------------------------------------------

IMPLEMENT_CLASS(TForm2) {
  PublishedMethod("FormCreate", &TForm2::FormCreate);
  PublishedMethod("PopupMenu1Popup", &TForm2::PopupMenu1Popup);
  PublishedMethod("MenuAddClick", &TForm2::MenuAddClick);
  PublishedMethod("MenuInsertClick", &TForm2::MenuInsertClick);
  PublishedMethod("MenuEditClick", &TForm2::MenuEditClick);
  PublishedMethod("MenuDeleteClick", &TForm2::MenuDeleteClick);
  PublishedMethod("MenuDeleteAllClick", &TForm2::MenuDeleteAllClick);
  PublishedMethod("Vellup1KeyDown", &TForm2::Vellup1KeyDown);
  PublishedMethod("Vellup2DrawListItem", &TForm2::Vellup2DrawListItem);
  PublishedMethod("Vellup2SetFieldValue", &TForm2::Vellup2SetFieldValue);
  PublishedMethod("VellupDates1Popup", &TForm2::VellupDates1Popup);
}

TForm2::TForm2(TComponent* owner) : TForm(owner) {
  InitForm();
  // A cast gives null if the component is absent or of another class. The handlers below use these
  // fields without a test, so the stored form has to contain them all under these names.
  Vellup1 = dynamic_cast<TVellup*>(FindComponent("Vellup1"));
  Vellup2 = dynamic_cast<TVellup*>(FindComponent("Vellup2"));
  VellupDates1 = dynamic_cast<TVellupDates*>(FindComponent("VellupDates1"));
  MenuAdd = dynamic_cast<TMenuItem*>(FindComponent("MenuAdd"));
  MenuInsert = dynamic_cast<TMenuItem*>(FindComponent("MenuInsert"));
  MenuEdit = dynamic_cast<TMenuItem*>(FindComponent("MenuEdit"));
  MenuDelete = dynamic_cast<TMenuItem*>(FindComponent("MenuDelete"));
  MenuDeleteAll = dynamic_cast<TMenuItem*>(FindComponent("MenuDeleteAll"));
}

// Runs while the form is read (OnCreate), before the constructor has found its fields.
void TForm2::FormCreate(TObject*) {
  // "c" gives the short date, followed by the time unless that is midnight; Date() has no time
  // part, so the date stands alone.
  if (auto* dates = dynamic_cast<TVellupDates*>(FindComponent("VellupDates1")))
    dates->SetText(FormatDateTime("c", Date()));
}

void TForm2::PopupMenu1Popup(TObject*) {
  // Insert, edit and delete act on the selected entry and need one; clearing needs just a
  // non-empty list.
  bool sel = Vellup1->GetListBox()->HasSelection();
  MenuInsert->SetEnabled(sel);
  MenuEdit->SetEnabled(sel);
  MenuDelete->SetEnabled(sel);
  MenuDeleteAll->SetEnabled(Vellup1->GetItems()->GetCount() > 0);
}

void TForm2::MenuAddClick(TObject*) {
  std::string s;
  if (!InputQuery("Give in the new country", "country name:", s)) return;
  Vellup1->GetItems()->Add(s);
  // Looked up again instead of taking the last index, because a sorted list may have put the entry
  // elsewhere.
  Vellup1->SetItemIndex(Vellup1->GetItems()->IndexOf(s));
}

void TForm2::MenuInsertClick(TObject*) {
  // Tested here too, because the Insert key reaches this handler without passing through the
  // menu's enabling.
  if (!Vellup1->GetListBox()->HasSelection()) return;
  std::string s;
  if (!InputQuery("Give in the new value", "country to insert:", s)) return;
  Vellup1->GetItems()->Insert(Vellup1->GetItemIndex(), s);
  Vellup1->SetItemIndex(Vellup1->GetItems()->IndexOf(s));
}

void TForm2::MenuEditClick(TObject*) {
  TVellupLB* list = Vellup1->GetListBox();
  if (!list->HasSelection()) return;
  int i = Vellup1->GetItemIndex();
  std::string s = Vellup1->GetItems()->Get(i);
  if (list->GetSorted()) {
    if (!InputQuery("Edit value", "Change country:", s)) return;
    // Sorting is off while the text is replaced, so that it goes to index i, and switching it on
    // again moves the entry to its place. With Austria, Belgium and Chile, changing entry 0 to
    // Denmark leaves it at index 2, which is why it is searched for before being selected.
    list->SetSorted(false);
    Vellup1->GetItems()->Put(i, s);
    list->SetSorted(true);
    int found = Vellup1->GetItems()->IndexOf(s);
    if (found >= 0) Vellup1->SetItemIndex(found);
  } else {
    if (!InputQuery("Edit value", "value:", s)) return;
    Vellup1->GetItems()->Put(i, s);
    Vellup1->SetItemIndex(Vellup1->GetItems()->IndexOf(s));
  }
}

void TForm2::MenuDeleteClick(TObject*) {
  if (!Vellup1->GetListBox()->HasSelection()) return;
  int i = Vellup1->GetItemIndex();
  Vellup1->GetItems()->Delete(i);
  int count = Vellup1->GetItems()->GetCount();
  // The entry that moved up is selected, or the new last one if the end was deleted: of three
  // entries, deleting index 2 selects 1. Deleting the only entry gives -1, no selection.
  Vellup1->SetItemIndex(i < count ? i : count - 1);
}

void TForm2::MenuDeleteAllClick(TObject*) { Vellup1->GetItems()->Clear(); }

void TForm2::Vellup1KeyDown(TObject*, Word& key, TShiftState shift) {
  // Ctrl is tested first, so Ctrl+Insert and Ctrl+Delete do not reach the insert and delete
  // branches.
  if (shift.Contains(ssCtrl)) {
    if (key == 'A') MenuAddClick(this);
    else if (key == 'E') MenuEditClick(this);
    else if (key == 'L') MenuDeleteAllClick(this);
  } else if (key == VK_INSERT) {
    MenuInsertClick(this);
  } else if (key == VK_DELETE) {
    MenuDeleteClick(this);
  }
}

void TForm2::Vellup2DrawListItem(TWinControl* control, int index, TRect rect, TOwnerDrawState) {
  auto* list = dynamic_cast<TVellupLB*>(control);
  if (!list) return;
  std::string item = list->GetItemText(index);
  // The first three characters are the code and the rest is the name: "C   Cuba" gives "C  " and "
  // Cuba". The size test keeps substr from throwing on an entry shorter than three characters.
  std::string code = item.substr(0, 3), name = item.size() > 3 ? item.substr(3) : std::string();
  TCanvas* c = list->GetCanvas();
  // The column is measured in the current font, so it grows with it, and the name column begins
  // exactly where this one ends.
  TRect r1{rect.left, rect.top, rect.left + c->TextWidth("WWWW"), rect.bottom};
  TRect r2{r1.right, rect.top, rect.right, rect.bottom};
  DrawClipped(c, r1, r1.left, r1.top, code);
  DrawClipped(c, r2, r2.left, r2.top, name);
}

void TForm2::Vellup2SetFieldValue(TObject*, int, std::string& value, bool& allowed) {
  // Compared before the cut below, while value still holds the whole entry. Other entries are
  // shortened to their three-character code, including any padding spaces.
  if (value == "C   Cuba") {
    MessageDlg("You can not select Cuba!!", mtInformation, TMsgDlgButtons{mbYes}, 0);
    allowed = false;
    return;
  }
  if (value.size() > 3) value.resize(3);
}

void TForm2::VellupDates1Popup(TObject*) {
  int sel = VellupDates1->GetItemIndex();
  // Brings the selected entry to the fifth visible row, as far as the list can scroll: for entry
  // 10 the top is 6. Entries 0 to 3 need no scrolling.
  if (sel > 3) VellupDates1->GetListBox()->SetTopIndex(sel - 4);
}
