/*
 * Builds the three demo forms in code and connects their controls to a tray icon and an
 * application bar. The main form's buttons only show the other two forms, which they reach through
 * the global pointers. On the tray form, handlers pass control values to the tray component, and
 * the tray's click events come back as text in a panel. The bar form does the same, mostly with
 * lambdas wrapped in small action objects that the form owns. Constructors set starting values
 * before attaching change handlers, so building a form does not trigger them.
 */
#include <traydemo/TrayDemoForms.h>

#include <classes/Published.h>

#include <functional>
#include <gdi/Graphic.h>
#include <rtl/Paths.h>
#include <rtl/StringList.h>
#include <vcl/Buttons.h>
#include <vcl/Menus.h>
#include <vcl/Spin.h>
#include <vcl/StdCtrls.h>
#include <vcl/StdExtCtrls.h>

// Null until main passes their addresses to Application->CreateForm, the main form first.
TMainForm* MainForm = nullptr;
TForm1* Form1 = nullptr;
TForm2* Form2 = nullptr;

IMPLEMENT_CLASS(TMainForm) {}
IMPLEMENT_CLASS(TForm1) {}
IMPLEMENT_CLASS(TForm2) {}

// ExtractFilePath keeps the trailing separator, so callers append a file name directly.
std::string TrayDemoIconFolder() { return ExtractFilePath(ParamStr(0)); }

namespace {

// The parent is also the owner, so a placed control is freed with it and needs no delete.
template <class T>
T* Place(TWinControl* parent, int left, int top, int width, int height) {
  T* c = new T(parent);
  c->SetParent(parent);
  c->SetBounds(left, top, width, height);
  return c;
}

// Menu and items all belong to the given owner; the menu does not own its items.
TPopupMenu* MakeMenu(TComponent* owner, std::initializer_list<const char*> captions) {
  auto* menu = new TPopupMenu(owner);
  for (const char* caption : captions) {
    auto* item = new TMenuItem(owner);
    item->SetCaption(caption);
    menu->GetItems()->Add(item);
  }
  return menu;
}

// A small action owned by the form whose Fire runs a step: the form's many one-line handlers.
class TFormAction : public TComponent {
public:
  // An event binds an object and a method, so a lambda needs an object to live in. As a component
  // of the form it lasts as long as the form does.
  TFormAction(TComponent* owner, std::function<void()> step) : TComponent(owner), step_(std::move(step)) {}
  // The step must not be empty: calling an empty std::function throws.
  void Fire(TObject*) { step_(); }

private:
  std::function<void()> step_;
};

}  // namespace

// ---- TMainForm ------------------------------------------------------------------------------

TMainForm::TMainForm(TComponent* owner) : TForm(owner) {
  InitForm();
  TrayButton = Place<TButton>(this, 16, 16, 228, 25);
  TrayButton->SetCaption("QZSystemTray Demo");
  TrayButton->OnClick = {this, &TMainForm::TrayClick};
  AppBarButton = Place<TButton>(this, 16, 52, 228, 25);
  AppBarButton->SetCaption("QZAppBar Demo");
  AppBarButton->OnClick = {this, &TMainForm::AppBarClick};
}

void TMainForm::RegisterFormClasses() {
  RegisterClasses({TMainForm::StaticClass(), TForm1::StaticClass(), TForm2::StaticClass()});
}

void TMainForm::TrayClick(TObject*) {
  // The main form is created first, so the pointer can still be null here; the click then does
  // nothing.
  if (Form1) Form1->Show();
}

void TMainForm::AppBarClick(TObject*) {
  if (Form2) Form2->Show();
}

// ---- TForm1 ---------------------------------------------------------------------------------

namespace {
// Runs once from the constructor and again on each activation of the form, so the icon files are
// read anew each time.
void LoadTrayIcons(TQZSystemTray* tray) {
  std::string folder = TrayDemoIconFolder();
  tray->GetEnabledIcon()->LoadFromFile(folder + "ENABLED.ICO");
  tray->GetDisabledIcon()->LoadFromFile(folder + "DISABLED.ICO");
  // Each activation gives the same five frames: the list is replaced, not appended to.
  TStringList frames;
  for (int i = 1; i <= 5; ++i) frames.Add(folder + "SMILEY" + std::to_string(i) + ".ICO");
  // The list is a local that ends with this function, so the tray has to take its contents and not
  // keep the pointer.
  tray->SetIconList(&frames);
}
}  // namespace

TForm1::TForm1(TComponent* owner) : TForm(owner) {
  InitForm();
  // Created before the controls, because their handlers use Tray without a null check.
  Tray = new TQZSystemTray(this);
  StateGroup = Place<TRadioGroup>(this, 8, 8, 185, 105);
  StateGroup->SetCaption("Icon State");
  // The order must match TTrayState, since StateClick casts the item index: "Animated" is item 2
  // and becomes tsAnimated.
  for (const char* s : {"Enabled", "Disabled", "Animated"}) StateGroup->GetItems()->Add(s);
  StateGroup->SetItemIndex(0);
  StateGroup->OnClick = {this, &TForm1::StateClick};
  auto* delayLabel = Place<TLabel>(this, 208, 8, 120, 13);
  delayLabel->SetCaption("Animation Delay");
  DelayEdit = Place<TSpinEdit>(this, 208, 24, 100, 22);
  DelayEdit->SetMinValue(10);
  // Stays below 65535, the largest Word, because DelayChange casts the value to one.
  DelayEdit->SetMaxValue(60000);
  DelayEdit->SetValue(500);
  DelayEdit->OnChange = {this, &TForm1::DelayChange};
  ToggleButton = Place<TButton>(this, 208, 60, 120, 25);
  ToggleButton->SetCaption("Toggle Enabled");
  ToggleButton->OnClick = {this, &TForm1::ToggleClick};
  HintCheck = Place<TCheckBox>(this, 8, 124, 120, 17);
  HintCheck->SetCaption("Show Hint");
  HintCheck->OnClick = {this, &TForm1::HintCheckClick};
  HintEdit = Place<TEdit>(this, 8, 148, 400, 21);
  // Set before OnChange is attached, so the tray gets this text only at the first edit or click on
  // the check box.
  HintEdit->SetText("This is the QZSystemTray demo");
  HintEdit->OnChange = {this, &TForm1::HintChange};
  EventPanel = Place<TPanel>(this, 8, 184, 400, 33);
  EventPanel->SetCaption("None");
  Menu = MakeMenu(this, {"Test 1", "Test 2", "Exit"});
  // Takes the place of the menu the tray uses by itself; the form remains the owner of this one.
  Tray->SetPopupMenu(Menu);
  Tray->OnClick = {this, &TForm1::TrayClick};
  Tray->OnDblClick = {this, &TForm1::TrayDblClick};
  Tray->OnRightClick = {this, &TForm1::TrayRightClick};
  Tray->OnRightDblClick = {this, &TForm1::TrayRightDblClick};
  OnActivate = {this, &TForm1::FormActivate};
  // The icon shows from the start, in the state selected (Enabled).
  LoadTrayIcons(Tray);
  // Comes last, so that icons, menu and handlers are in place before the shell can report a click.
  Tray->SetActive(true);
}

void TForm1::StateClick(TObject*) { Tray->SetState(TTrayState(StateGroup->GetItemIndex())); }
void TForm1::DelayChange(TObject*) { Tray->SetAnimationDelay(Word(DelayEdit->GetValue())); }
void TForm1::ToggleClick(TObject*) { Tray->SetActive(!Tray->GetActive()); }

// Sends the text along with the flag, because the constructor never passed it to the tray.
void TForm1::HintCheckClick(TObject*) {
  Tray->SetShowHint(HintCheck->GetChecked());
  Tray->SetHint(HintEdit->GetText());
}

void TForm1::HintChange(TObject*) { Tray->SetHint(HintEdit->GetText()); }

void TForm1::FormActivate(TObject*) { LoadTrayIcons(Tray); }

void TForm1::TrayClick(TObject*) { EventPanel->SetCaption("Single left click"); }
void TForm1::TrayDblClick(TObject*) { EventPanel->SetCaption("Double left click"); }
void TForm1::TrayRightClick(TObject*) { EventPanel->SetCaption("Single right click"); }
void TForm1::TrayRightDblClick(TObject*) { EventPanel->SetCaption("Double right click"); }

// ---- TForm2 ---------------------------------------------------------------------------------

TForm2::TForm2(TComponent* owner) : TForm(owner) {
  InitForm();
  // The lambdas below reach Bar through this form when they fire, and AddControl needs it already
  // during construction.
  Bar = new TQZAppBar(this);
  // 108 wide: "Remove AppBar" needs more than a 100-wide button leaves inside its frame.
  auto button = [this](const char* caption, int left, int top, std::function<void()> click) {
    auto* b = Place<TButton>(this, left, top, 108, 25);
    b->SetCaption(caption);
    // Each button gets an action of its own, owned by the form and not by the button.
    b->OnClick = TNotifyEvent(new TFormAction(this, std::move(click)), &TFormAction::Fire);
    return b;
  };
  button("Add AppBar", 8, 8, [this] { Bar->SetActive(true); });
  button("Remove AppBar", 8, 40, [this] { Bar->SetActive(false); });
  button("Left", 124, 8, [this] { Bar->SetOrientation(aboLeft); });
  button("Top", 124, 40, [this] { Bar->SetOrientation(aboTop); });
  button("Right", 240, 8, [this] { Bar->SetOrientation(aboRight); });
  button("Bottom", 240, 40, [this] { Bar->SetOrientation(aboBottom); });
  // The starting values are not sent to the bar, as OnChange is attached last. They must therefore
  // equal the bar's own defaults: 32, 32 and 2.
  auto spin = [this](const char* label, int left, int min, int max, int value, std::function<void(int)> set) {
    auto* l = Place<TLabel>(this, left, 76, 90, 13);
    l->SetCaption(label);
    auto* s = Place<TSpinEdit>(this, left, 92, 90, 22);
    s->SetMinValue(min);
    s->SetMaxValue(max);
    s->SetValue(value);
    // s and set are captured by value because both locals are gone when the event fires.
    s->OnChange = TNotifyEvent(new TFormAction(this, [s, set] { set(s->GetValue()); }), &TFormAction::Fire);
    return s;
  };
  WidthEdit = spin("BarWidth", 8, 8, 128, 32, [this](int v) { Bar->SetBarWidth(SmallInt(v)); });
  HeightEdit = spin("BarHeight", 124, 8, 128, 32, [this](int v) { Bar->SetBarHeight(SmallInt(v)); });
  SpacingEdit = spin("Spacing", 240, 0, 64, 2, [this](int v) { Bar->SetSpacing(SmallInt(v)); });
  EventPanel = Place<TPanel>(this, 8, 128, 380, 33);
  EventPanel->SetCaption("Last Event: None");
  Menu = new TPopupMenu(this);
  for (const char* caption : {"Test 1", "Test 2", "Test 3", "Branch", "Exit"}) {
    auto* item = new TMenuItem(this);
    item->SetCaption(caption);
    Menu->GetItems()->Add(item);
    // Compared as std::string, since == on two char pointers compares addresses and not text.
    if (std::string(caption) == "Branch") {
      auto* sub = new TMenuItem(this);
      sub->SetCaption("Sub Menu Test 1");
      item->Add(sub);
    }
  }
  Bar->SetPopupMenu(Menu);
  Bar->OnRightClick = {this, &TForm2::BarRightClick};
  Bar->OnRightDblClick = {this, &TForm2::BarRightDblClick};
  HButton = Place<TSpeedButton>(this, 8, 176, 23, 22);
  HButton->SetCaption("H");
  // Closes this form from the bar; FormClose then takes the bar off the screen. The action still
  // belongs to this form after the button has moved.
  HButton->OnClick = TNotifyEvent(new TFormAction(this, [this] { Close(); }), &TFormAction::Fire);
  IButton = Place<TSpeedButton>(this, 40, 176, 23, 22);
  IButton->SetCaption("I");
  // Moves the button from this form to the bar window, which owns it from here on. The order of
  // the calls is the order on the bar, and the first control decides how the row is centred.
  Bar->AddControl(HButton);
  Bar->AddControl(IButton);
  OnClose = {this, &TForm2::FormClose};
}

// Without this the bar would stay registered and keep its screen edge after the form is closed.
// The close action is left as it came.
void TForm2::FormClose(TObject*, TCloseAction&) { Bar->SetActive(false); }
void TForm2::BarRightClick(TObject*) { EventPanel->SetCaption("Last event: Single right click"); }
void TForm2::BarRightDblClick(TObject*) { EventPanel->SetCaption("Last event: Double right click"); }
