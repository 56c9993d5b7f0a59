// The application on a display: its window gives the running program its taskbar button, and
// its idle wait shows the painted screen before it waits (a recording back end stands in for
// the display).
#include "TestControls.h"

#include <gdi/Graphic.h>
#include <win/Windows.h>

namespace {

// Checks what the user sees of a running application: one taskbar button with its title, its icon,
// and a form painted on screen before the loop sleeps. The first two ask the window system
// directly; the last swaps in a back end that records what was presented at each wait.
class AppDisplayTest : public VclTest {};

TEST_F(AppDisplayTest, TheRunningProgramHasOneTaskbarButtonWithItsTitle) {
  TTestForm1* main = nullptr;
  Application->CreateForm(&main);
  ASSERT_NE(main, nullptr);
  Application->SetTitle("Taskbar title");
  TTestForm1* second = nullptr;
  std::vector<HWND> buttons, buttonsWithSecond;
  std::string text;
  HWND active = nullptr;
  // Values are gathered inside the running loop and checked after it, because the button exists
  // only while Run is going. The second form is shown in this step, so the next one sees its
  // effect on the buttons.
  WhenIdle([&] {
    buttons = win::TaskbarButtons();
    char buf[64] = {};
    GetWindowText(Application->GetHandle(), buf, sizeof buf);
    text = buf;
    active = GetActiveWindow();
    second = new TTestForm1(Application);
    second->Show();
  });
  WhenIdle([&] {
    buttonsWithSecond = win::TaskbarButtons();
    Application->Terminate();
  });
  Application->Run();
  EXPECT_EQ(buttons, (std::vector<HWND>{Application->GetHandle()}));
  EXPECT_EQ(buttonsWithSecond, buttons) << "forms owned by the application window show no button";
  EXPECT_EQ(text, "Taskbar title");
  EXPECT_EQ(active, main->GetHandle()) << "the main form is active, not the application window";
  EXPECT_TRUE(win::TaskbarButtons().empty()) << "the button goes when the program's loop ends";
  delete second;
  delete main;
}

TEST_F(AppDisplayTest, TheApplicationIconIsTheButtonsIcon) {
  auto* icon = new TIcon;
  icon->SetHandle(LoadIcon(nullptr, IDI_WARNING));
  Application->SetIcon(icon);
  EXPECT_EQ(HICON(SendMessage(Application->GetHandle(), WM_GETICON, ICON_BIG, 0)), Application->GetIcon()->GetHandle());
  auto* none = new TIcon;
  // An icon without a handle takes the window's icon away, so the query returns 0.
  Application->SetIcon(none);
  EXPECT_EQ(SendMessage(Application->GetHandle(), WM_GETICON, ICON_BIG, 0), 0);
  delete icon;
  delete none;
}

class RecordingBackend : public win::Backend {
public:
  const char* Name() const override { return "recording"; }
  void Present(const RECT& r) override {
    if (IsRectEmpty(&presented)) presented = r;
    else UnionRect(&presented, &presented, &r);
  }
  // Stands in for the wait. The union equals the presented area only when the form lies within it:
  // presented 0,0-200,100 with a form at 10,10-110,60 records true, presented 0,0-50,50 records
  // false. The posted WM_NULL gives the loop a message to go on with.
  bool Pump(DWORD) override {
    RECT both;
    UnionRect(&both, &presented, &form);
    waits.push_back(EqualRect(&both, &presented));
    PostMessage(nullptr, WM_NULL, 0, 0);
    return true;
  }
  RECT presented{}, form{};
  std::vector<bool> waits;
};

TEST_F(AppDisplayTest, TheIdleWaitShowsThePaintedFormFirst) {
  auto* form = new TTestForm1(Application);
  form->Show();
  D().RunUntilIdle();
  auto owned = std::make_unique<RecordingBackend>();
  // Ownership moves to the window system; this pointer is good until the back end is switched.
  RecordingBackend* backend = owned.get();
  win::SetBackend(std::move(owned));
  form->Invalidate();
  Application->ProcessMessages();  // paints
  // Forgets the first paint, so only the one caused by the next Invalidate can satisfy the check.
  backend->presented = RECT{};
  GetClientRect(form->GetHandle(), &backend->form);
  // A RECT is passed as two points, turning client into screen coordinates.
  MapWindowPoints(form->GetHandle(), nullptr, reinterpret_cast<POINT*>(&backend->form), 2);
  form->Invalidate();
  // The bound makes a loop that never waits fail the test instead of hanging it.
  for (int i = 0; i < 10 && backend->waits.empty(); ++i) Application->HandleMessage();
  const std::vector<bool> waits = backend->waits;  // the back end goes with the switch below
  win::SelectBackend("headless");
  ASSERT_FALSE(waits.empty()) << "the application never waited";
  EXPECT_TRUE(waits.front()) << "it waited with the form's paint not shown";
  delete form;
}

}  // namespace
