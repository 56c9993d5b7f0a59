// Every window of the demonstration programs keeps the dialog rules, checked over a table of
// them: each accelerator leads to one visible control, every caption fits its control, and a
// window with a Close or Cancel button closes on Escape.
#include "DemoFormSupport.h"

#include <broadcaster/BroadcasterForm.h>
#include <datsetup/InstallerForm.h>
#include <mathexpr/MathExprForm.h>
#include <pennaby/PennabyForm.h>
#include <receiver/ReceiverForm.h>

#include <testing/DialogRules.h>
#include <vcl/StdExtCtrls.h>
#include <vcl/StdCtrls.h>

#include <functional>

namespace {

class DemoFormRules : public DemoFormTest {};

template <class T>
TForm* Make() {
  T::RegisterFormClasses();
  T* form = nullptr;
  Application->CreateForm(&form);
  return form;
}

void ExpectRulesKept(TForm* form, win::TestDriver& d) {
  ASSERT_NE(form, nullptr);
  form->Show();
  d.RunUntilIdle();
  EXPECT_EQ(testing_support::DuplicateAccelerators(form), "");
  EXPECT_EQ(testing_support::CutCaptions(form), "");
  if (testing_support::CloseOrCancelButtons(form).empty()) return;
  d.Key(VK_ESCAPE);
  d.RunUntilIdle();
  EXPECT_FALSE(form->GetVisible()) << "Escape leaves it open";
}

TEST_F(DemoFormRules, MainWindows) {
  struct Case {
    const char* name;
    std::function<TForm*()> make;
  } cases[] = {
      {"Receiver", Make<TReceiverForm>},       {"Broadcaster", Make<TBroadcasterForm>},
      {"Pennaby", Make<TPennabyForm>},         {"mathexprtest", Make<TOvrentaTestForm>},
      {"datsetup", Make<TInstallerForm>},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TForm* form = c.make();
    ExpectRulesKept(form, D());
    form->Free();
  }
}

// datsetup's folder dialog: Escape answers Cancel and keeps the folder shown.
TEST_F(DemoFormRules, InstallerFolderDialog) {
  TInstallerForm* form = dynamic_cast<TInstallerForm*>(Make<TInstallerForm>());
  ASSERT_NE(form, nullptr);
  form->Show();
  D().RunUntilIdle();
  const std::string before = form->TargetPanel->GetCaption();
  bool shown = false;
  WhenIdle([&] {
    ASSERT_NE(form->FolderDialog, nullptr);
    shown = true;
    EXPECT_EQ(testing_support::DuplicateAccelerators(form->FolderDialog), "");
    EXPECT_EQ(testing_support::CutCaptions(form->FolderDialog), "");
    form->FolderEdit->SetText("/elsewhere");
    D().Key(VK_ESCAPE);
  });
  auto* change = dynamic_cast<TButton*>(form->FindComponent("ChangeButton"));
  ASSERT_NE(change, nullptr);
  ClickOn(change);
  EXPECT_TRUE(shown);
  EXPECT_EQ(form->FolderDialog, nullptr);
  EXPECT_EQ(form->TargetPanel->GetCaption(), before);
}

}  // namespace
