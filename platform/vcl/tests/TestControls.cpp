// The test controls and forms, and the fixture.
#include "TestControls.h"

#include <classes/Published.h>
#include <gdi/Text.h>
#include <rtl/Strings.h>

// Supplies controls and forms that write what happens to them into one shared log, and a fixture
// that starts each test with that log emptied. Message handlers and overrides add their entry
// before they call the inherited code, so the log keeps the order of arrival, and JoinLog turns it
// into one string to compare. Scripts queued through WhenIdle run from the application's idle
// event, which lets a test act while a modal loop holds its own code. The log and the script queue
// are statics that outlive a test, so SetUp has to clear both.
std::vector<std::string>& TestLog() {
  static std::vector<std::string> log;
  return log;
}

// Keeps log order, whatever the order of the prefixes; an empty list takes every entry. With
// "enter A", "exit A", "click A" in the log, the prefixes "click" and "enter" give "enter A, click
// A".
std::string JoinLog(const std::vector<std::string>& prefixes) {
  std::string out;
  for (const std::string& e : TestLog()) {
    bool take = prefixes.empty();
    // The loop only sets a flag, so an entry that matches two prefixes is still added once.
    for (const std::string& p : prefixes)
      if (e.rfind(p, 0) == 0) take = true;
    if (!take) continue;
    if (!out.empty()) out += ", ";
    out += e;
  }
  return out;
}

// ---- TTestBox -------------------------------------------------------------------------------
IMPLEMENT_CLASS(TTestBox) {
  Published<&TTestBox::GetCaption, &TTestBox::SetCaption>("Caption").Type(TypeInfo_TCaption());
  // The values given with Color and ParentColor equal those the constructor sets; change them
  // together.
  Published<&TTestBox::GetColor, &TTestBox::SetColor>("Color", clWindow).Type(TypeInfo_TColor());
  Published<&TTestBox::GetParentColor, &TTestBox::SetParentColor>("ParentColor", false);
  Published<&TTestBox::GetFont, &TTestBox::SetFont>("Font");
  Published<&TTestBox::OnClick>("OnClick");
  Published<&TTestBox::OnEnter>("OnEnter");
  Published<&TTestBox::OnExit>("OnExit");
  Published<&TTestBox::OnKeyDown>("OnKeyDown");
  Published<&TTestBox::OnKeyPress>("OnKeyPress");
  Published<&TTestBox::OnDragDrop>("OnDragDrop");
  Published<&TTestBox::OnDragOver>("OnDragOver");
}

BEGIN_MESSAGE_MAP(TTestBox)
  MESSAGE_HANDLER(CM_ENTER, TMessage, CMEnter)
  MESSAGE_HANDLER(CM_EXIT, TMessage, CMExit)
  MESSAGE_HANDLER(WM_GETDLGCODE, TMessage, WMGetDlgCode)
END_MESSAGE_MAP

TTestBox::TTestBox(TComponent* owner) : TCustomControl(owner) {
  SetBounds(0, 0, 100, 40);
  SetTabStop(true);
  // The fields are set directly, not through their setters, so the brush must be given the same
  // colour by hand.
  parentColor_ = false;
  color_ = clWindow;
  brush_->SetColor(color_);
}

void TTestBox::CMEnter(TMessage& message) {
  // Logged ahead of the inherited call, so this entry stands before anything an OnEnter handler
  // logs.
  TestLog().push_back("enter " + GetName());
  INHERITED_MESSAGE(message);  // DoEnter: OnEnter
  // Paint picks the frame colour by focus, so gaining or losing it needs a repaint.
  Invalidate();
}

void TTestBox::CMExit(TMessage& message) {
  TestLog().push_back("exit " + GetName());
  INHERITED_MESSAGE(message);  // DoExit: OnExit
  Invalidate();
}

// The inherited handler is not called: dlgCode alone decides which keys the box claims from dialog
// navigation.
void TTestBox::WMGetDlgCode(TMessage& message) { message.Result = dlgCode; }

void TTestBox::Paint() {
  ++paintCount;
  TCanvas* c = GetCanvas();
  TRect r = GetClientRect();
  c->GetBrush()->SetColor(GetColor());
  c->FillRect(r);
  c->GetPen()->SetColor(Focused() ? clRed : clBlack);
  // A clear brush makes Rectangle draw just the frame; a solid one would fill the inside again.
  c->GetBrush()->SetStyle(bsClear);
  c->Rectangle(r);
  c->TextOut(6, 6, GetCaption());
}

void TTestBox::KeyDown(Word& key, TShiftState shift) {
  // The key is passed on by reference and a handler may change it, so it is logged first, as a
  // number: Enter gives "keydown ", the name and " 13".
  TestLog().push_back("keydown " + GetName() + " " + std::to_string(key));
  TCustomControl::KeyDown(key, shift);
}

void TTestBox::KeyPress(char& key) {
  TestLog().push_back("char " + GetName() + " " + std::string(1, key));
  TCustomControl::KeyPress(key);
}

void TTestBox::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  // Focus moves before the inherited handling, so the exit and enter entries precede whatever a
  // mouse handler logs.
  if (CanFocus()) SetFocus();
  TCustomControl::MouseDown(button, shift, x, y);
}

// ---- TTestPanel -----------------------------------------------------------------------------
IMPLEMENT_CLASS(TTestPanel) {
  Published<&TTestPanel::GetColor, &TTestPanel::SetColor>("Color", clBtnFace).Type(TypeInfo_TColor());
  Published<&TTestPanel::GetCaption, &TTestPanel::SetCaption>("Caption").Type(TypeInfo_TCaption());
}

BEGIN_MESSAGE_MAP(TTestPanel)
  MESSAGE_HANDLER(CM_ENTER, TMessage, CMEnter)
  MESSAGE_HANDLER(CM_EXIT, TMessage, CMExit)
END_MESSAGE_MAP

void TTestPanel::CMEnter(TMessage& message) {
  TestLog().push_back("enter " + GetName());
  INHERITED_MESSAGE(message);
}

void TTestPanel::CMExit(TMessage& message) {
  TestLog().push_back("exit " + GetName());
  INHERITED_MESSAGE(message);
}

TTestPanel::TTestPanel(TComponent* owner) : TCustomControl(owner) {
  // Adds to the inherited style set instead of replacing it; the flag marks the panel as a
  // container for other controls.
  SetControlStyle(GetControlStyle() + TControlStyle{csAcceptsControls});
  SetBounds(0, 0, 150, 100);
}

void TTestPanel::Paint() {
  TCanvas* c = GetCanvas();
  c->GetBrush()->SetColor(GetColor());
  c->FillRect(GetClientRect());
}

// ---- TTestButton ----------------------------------------------------------------------------
IMPLEMENT_CLASS(TTestButton) {
  Published<&TTestButton::GetCaption, &TTestButton::SetCaption>("Caption").Type(TypeInfo_TCaption());
  Published<&TTestButton::GetDefault, &TTestButton::SetDefault>("Default", false);
  Published<&TTestButton::GetCancel, &TTestButton::SetCancel>("Cancel", false);
  Published<&TTestButton::GetModalResult, &TTestButton::SetModalResult>("ModalResult", 0);
  Published<&TTestButton::OnClick>("OnClick");
}

BEGIN_MESSAGE_MAP(TTestButton)
  MESSAGE_HANDLER(CM_DIALOGKEY, TWMKey, CMDialogKey)
END_MESSAGE_MAP

TTestButton::TTestButton(TComponent* owner) : TCustomControl(owner) {
  SetBounds(0, 0, 75, 25);
  SetTabStop(true);
}

void TTestButton::CMDialogKey(TWMKey& message) {
  WORD key = message.CharCode();
  // Enter belongs to the default button and Escape to the cancel button, and only without shift
  // keys: Ctrl+Enter falls through to the inherited handler. A result of 1 reports the key as
  // handled.
  if (((key == VK_RETURN && default_) || (key == VK_ESCAPE && cancel_)) &&
      KeyDataToShiftState(message.KeyData()).Empty() && CanFocus()) {
    Click();
    message.Result = 1;
    return;
  }
  INHERITED_MESSAGE(message);
}

// The form's modal result is set before the inherited Click fires OnClick, so a handler can still
// replace it. A modalResult_ of 0 leaves the form's result alone.
void TTestButton::Click() {
  TestLog().push_back("button " + GetName());
  if (TCustomForm* form = GetParentForm(this))
    if (modalResult_) form->SetModalResult(modalResult_);
  TCustomControl::Click();
}

void TTestButton::Paint() {
  TCanvas* c = GetCanvas();
  TRect r = GetClientRect();
  c->GetBrush()->SetColor(clBtnFace);
  c->FillRect(r);
  HDC dc = c->GetHandle();
  DrawEdge(dc, &r, EDGE_RAISED, BF_RECT);
  c->GetBrush()->SetStyle(bsClear);
  std::string text = GetCaption();
  RECT tr = GetClientRect();
  // DT_VCENTER takes effect only together with DT_SINGLELINE.
  DrawText(dc, text.c_str(), int(text.size()), &tr, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
}

// ---- TTestSwatch ----------------------------------------------------------------------------
IMPLEMENT_CLASS(TTestSwatch) {
  Published<&TTestSwatch::GetColor, &TTestSwatch::SetColor>("Color", clWindow).Type(TypeInfo_TColor());
  Published<&TTestSwatch::OnClick>("OnClick");
  Published<&TTestSwatch::OnDblClick>("OnDblClick");
  Published<&TTestSwatch::OnEndDrag>("OnEndDrag");
}

TTestSwatch::TTestSwatch(TComponent* owner) : TGraphicControl(owner) {
  SetBounds(0, 0, 40, 40);
  parentColor_ = false;
  // csOpaque promises that the control covers its whole area, so Paint must go on filling the full
  // client rectangle.
  SetControlStyle(GetControlStyle() + TControlStyle{csOpaque});
}

void TTestSwatch::Paint() {
  ++paints;
  // A copy raises both counters, so ordinary paints are paints minus paintCopies.
  if (GetControlState().Contains(csPaintCopy)) ++paintCopies;
  TCanvas* c = GetCanvas();
  c->GetBrush()->SetColor(GetColor());
  c->FillRect(GetClientRect());
}

// ---- Forms ----------------------------------------------------------------------------------
IMPLEMENT_CLASS(TTestForm1) {
  PublishedMethod("BoxClick", &TTestForm1::BoxClick);
  PublishedMethod("Box1Exit", &TTestForm1::Box1Exit);
  PublishedMethod("FormKeyDown", &TTestForm1::FormKeyDown);
  PublishedMethod("FormKeyPress", &TTestForm1::FormKeyPress);
  PublishedMethod("FormCreate", &TTestForm1::FormCreate);
}

void TTestForm1::BoxClick(TObject* sender) {
  ++clicks;
  // The cast is unchecked, so assign this handler to events of components only.
  TestLog().push_back("click " + static_cast<TComponent*>(sender)->GetName());
}

void TTestForm1::Box1Exit(TObject*) {
  // Read while the exit is still being handled, to record which control the form calls active at
  // that moment.
  TWinControl* active = GetActiveControl();
  TestLog().push_back("active during exit " + (active ? active->GetName() : std::string("none")));
}

void TTestForm1::FormKeyDown(TObject*, Word& key, TShiftState) {
  TestLog().push_back("form keydown " + std::to_string(key));
  // Setting the key to 0 consumes it; the entry above still shows the original code.
  if (key == eatKey) key = 0;
}

void TTestForm1::FormKeyPress(TObject*, char& key) {
  TestLog().push_back("form char " + std::string(1, key));
  if (eatChar && key == eatChar) key = 0;
}

void TTestForm1::FormCreate(TObject*) { created = true; }

IMPLEMENT_CLASS(TTestDialog) {}

// ---- Fixture --------------------------------------------------------------------------------
void TIdleRunner::Idle(TObject*, bool& done) {
  if (scripts.empty()) return;
  // The script is copied and removed before it runs, because it may queue further scripts or start
  // a modal loop that enters Idle again; left in the list, it would run twice.
  auto script = scripts.front();
  scripts.erase(scripts.begin());
  script();
  // Asks for another idle call, so the next script need not wait for a message.
  done = false;
}

TIdleRunner& IdleRunner() {
  static TIdleRunner runner;
  return runner;
}

void VclTest::SetUp() {
  root_ = std::make_unique<testing_support::TempRoot>("vcltest");
  driver_ = std::make_unique<win::TestDriver>();
  RegisterClasses({TTestBox::StaticClass(), TTestPanel::StaticClass(), TTestButton::StaticClass(),
                   TTestSwatch::StaticClass(), TTestForm1::StaticClass(), TTestDialog::StaticClass()});
  TestLog().clear();
  IdleRunner().scripts.clear();
  Application->OnException = nullptr;
  Application->OnIdle = TIdleEvent(&IdleRunner(), &TIdleRunner::Idle);
  Application->OnMessage = nullptr;
  Application->SetHelpFile("");
  HelpRequests().clear();
  Application->Initialize();
}

void VclTest::TearDown() {
  Application->CancelHint();
  // Detached before the forms are freed, so leftover scripts do not run during their destruction.
  Application->OnIdle = nullptr;
  Application->OnException = nullptr;
  // Forms left by a test go with the application's other components.
  while (Screen->GetCustomFormCount() > 0) Screen->GetCustomForms(0)->Free();
  // Released in the reverse of the order in which SetUp made them, once the forms are gone.
  driver_.reset();
  root_.reset();
}

POINT VclTest::ScreenOf(TControl* control, int x, int y) { return control->ClientToScreen(TPoint{x, y}); }

// Queue the script before calling ShowModal, which returns only when the form closes. Scripts run
// first in, first out, one per idle call, and whatever they capture by reference must live until
// then.
void VclTest::WhenIdle(std::function<void()> script) { IdleRunner().scripts.push_back(std::move(script)); }
