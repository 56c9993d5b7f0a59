// DRENNIC held on a form of the control layer by TOleControl: events, the merged menu in the
// form's menu bar chosen with the mouse and keys, reflected colours, and the design-mode switch.
#include <drennic/Drennic.h>
#include <ole/OleCtrls.h>
#include <quillet/Quillet.h>
#include <testing/FormTest.h>
#include <testing/TestOutput.h>
#include <vcl/Menus.h>
#include <vcl/StdCtrls.h>
#include <win/Input.h>

#include <algorithm>

namespace {

class DrennicFormTest : public testing_support::FormTest {
protected:
  void SetUp() override {
    FormTest::SetUp();
    int status = 0;
    std::string out = testing_support::RunCommand(std::string(TEST_BINARY_DIR) + "/regsvr " + TEST_BINARY_DIR +
                                                      "/DRENNIC.DLL 2>&1",
                                                  &status);
    ASSERT_EQ(status, 0) << out;
  }
  static void Put(IDispatch* d, const std::string& name, VARIANT v) {
    DISPID id = 0;
    ASSERT_EQ(d->GetIDsOfNames(GUID_NULL, &name, 1, 0, &id), S_OK) << name;
    EXPECT_EQ(ole::PutProperty(d, id, v), S_OK) << name;
    VariantClear(&v);
  }
  static std::int32_t Get(IDispatch* d, const std::string& name) {
    DISPID id = 0;
    EXPECT_EQ(d->GetIDsOfNames(GUID_NULL, &name, 1, 0, &id), S_OK) << name;
    VARIANT v;
    VariantInit(&v);
    ole::GetProperty(d, id, &v);
    std::int32_t n = 0;
    ole::ReadI4(v, n);
    VariantClear(&v);
    return n;
  }
};

TEST_F(DrennicFormTest, HeldOnAFormWithEventsMergedMenuColoursAndModeSwitch) {
  TForm* form = NewForm(520, 420);
  form->Show();
  auto* holder = Add<TOleControl>(form, 10, 10, 400, 250);
  std::vector<DISPID> events;
  holder->OnOleEvent = [&](DISPID id, std::vector<VARIANT*>&) { events.push_back(id); };
  ASSERT_FALSE(holder->CreateControl("NO.Such.1"));
  ASSERT_TRUE(holder->CreateControl("DRENNIC.Ctrl.1", [](IDispatch* c) {
    Put(c, "HasMenu", ole::MakeI4(2));
    Put(c, "BackColor", ole::MakeI4(0x00C000));
  }));
  IDispatch* d = holder->GetOleObject();
  HWND w = holder->GetControlWindow();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(GetParent(w), holder->GetHandle());
  // The control asked for its text when its window was made; typing fires Change.
  EXPECT_NE(std::find(events.begin(), events.end(), drennic::EVENT_TimeToLoadText), events.end());
  D().Click(w, 20, 20);
  D().Type("ab\t");
  EXPECT_EQ(Get(d, "TextLength"), 3);  // WantTab (the default): the Tab is typed, not a focus move
  EXPECT_NE(std::find(events.begin(), events.end(), drennic::EVENT_Change), events.end());
  // Without WantTab the Tab moves the focus on to the form's next control.
  auto* next = Add<TEdit>(form, 10, 300, 120, 22);
  Put(d, "WantTab", ole::MakeBool(false));
  D().Key(VK_TAB);
  EXPECT_EQ(Get(d, "TextLength"), 3);
  EXPECT_TRUE(next->Focused());
  Put(d, "WantTab", ole::MakeBool(true));
  // The reflected control colours give the window BackColor.
  D().RunUntilIdle();
  D().SaveScreenPng(testing_support::TestOutputPath("drennic-on-form.png"));
  EXPECT_EQ(D().ClientPixel(w, 300, 200), COLORREF(0x00C000));
  // The merged menu is in the form's bar; Edit's items reach the window.
  TMainMenu* bar = form->GetMenu();
  ASSERT_NE(bar, nullptr);
  ASSERT_EQ(holder->MergedItems().size(), 3u);
  EXPECT_EQ(holder->MergedItems()[1]->GetCaption(), "&Edit");
  int edit = bar->GetItems()->IndexOf(holder->MergedItems()[1]);
  TRect r = bar->GetItemRect(edit);
  RECT wr;
  GetWindowRect(form->GetHandle(), &wr);
  D().Click(wr.left + (r.left + r.right) / 2, wr.top + (r.top + r.bottom) / 2);
  ASSERT_NE(ActiveMenuWindow(), nullptr);
  D().Key('A');  // Select &All
  EXPECT_EQ(Get(d, "SelLength"), 3);
  // Design mode: the window is made again (design face), the merged items go.
  holder->SetDesignMode(true);
  HWND design = holder->GetControlWindow();
  ASSERT_NE(design, nullptr);
  EXPECT_TRUE(holder->MergedItems().empty());
  EXPECT_EQ(bar->GetItems()->GetCount(), 0);
  D().RunUntilIdle();
  EXPECT_EQ(D().ClientPixel(design, 5, 5), COLORREF(0x00C000));
  // Back in user mode the menu is offered again.
  holder->SetDesignMode(false);
  EXPECT_EQ(holder->MergedItems().size(), 3u);
  holder->DestroyControl();
  EXPECT_EQ(holder->GetControlWindow(), nullptr);
  EXPECT_EQ(bar->GetItems()->GetCount(), 0);
}

}  // namespace
