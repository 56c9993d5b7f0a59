// The rules every common dialog keeps, over the whole table of them: each accelerator leads
// to one visible control, and Escape closes a dialog that has a Close or Cancel button
// (answering Cancel).
#include "StdTestSupport.h"

#include <testing/DialogRules.h>

#include <vcl/Dialogs.h>
#include <vcl/Preview.h>
#include <vcl/PrintDialogs.h>
#include <vcl/Printers.h>

#include <functional>

namespace {

// Shows real dialogs, presses keys at them from inside a hook, and checks their accelerators and
// what Escape does to them. The fixture installs one dialog hook that forwards to hook_; the tests
// of the common dialogs set hook_ before each dialog and get results back through captured locals.
// The modal dialogs run to their end inside the call that shows them. The find, replace and
// preview windows are modeless, so their tests empty the message queue with RunUntilIdle before
// they look at the outcome.
class DialogRulesTest : public StdTest {
protected:
  void SetUp() override {
    StdTest::SetUp();
    // SetPrinter hands back the printer it replaces, and the caller has to delete that one.
    delete SetPrinter(new TPrinter);
    vcl::dialogs::SetDialogHook([this](TCustomForm* form) {
      if (hook_) hook_(form);
    });
  }
  void TearDown() override {
    vcl::dialogs::SetDialogHook(nullptr);
    StdTest::TearDown();
  }
  std::function<void(TCustomForm*)> hook_;
};

TEST_F(DialogRulesTest, EveryCommonDialogHasUniqueAcceleratorsAndClosesOnEscape) {
  TFontDialog font(nullptr);
  TColorDialog color(nullptr);
  TOpenDialog open(nullptr);
  TSaveDialog save(nullptr);
  TPrintDialog print(nullptr);
  print.SetOptions(TPrintDialogOptions{poPageNums, poSelection});
  TPrinterSetupDialog setup(nullptr);
  std::string value = "x";
  struct Case {
    const char* name;
    std::function<bool()> run;  // true when the dialog was confirmed
  } cases[] = {
      {"message Yes/No/Cancel", [] { return MessageDlg("Save?", mtConfirmation, mbYesNoCancel, 0) != mrCancel; }},
      {"message OK/Cancel", [] { return MessageDlg("Go?", mtWarning, mbOKCancel, 0) != mrCancel; }},
      {"message all buttons",
       [] {
         return MessageDlg("All", mtInformation,
                           TMsgDlgButtons{mbYes, mbNo, mbOK, mbCancel, mbAbort, mbRetry, mbIgnore, mbAll, mbHelp},
                           0) != mrCancel;
       }},
      {"input query", [&] { return InputQuery("Rename", "New &name:", value); }},
      {"font", [&] { return font.Execute(); }},
      {"color", [&] { return color.Execute(); }},
      {"open", [&] { return open.Execute(); }},
      {"save", [&] { return save.Execute(); }},
      {"print", [&] { return print.Execute(); }},
      {"print setup", [&] { return setup.Execute(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int shown = 0;
    std::string duplicates;
    bool closable = false;
    TModalResult byEscape = mrNone;
    // The lambda holds references to this iteration's locals, so hook_ has to be set again for
    // each case before its dialog is shown.
    hook_ = [&](TCustomForm* form) {
      ++shown;
      duplicates = testing_support::DuplicateAccelerators(form);
      closable = !testing_support::CloseOrCancelButtons(form).empty();
      D().Key(VK_ESCAPE);
      // Read at once: a headless modal loop left with nothing to do ends as Cancel too.
      byEscape = form->GetModalResult();
    };
    const bool confirmed = c.run();
    // Exactly one form may reach the hook for each case; a further dialog raised by the key press
    // would make this 2.
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(duplicates, "");
    EXPECT_TRUE(closable);
    EXPECT_EQ(byEscape, mrCancel) << "Escape did not close it";
    EXPECT_FALSE(confirmed);
  }
}

TEST_F(DialogRulesTest, FindAndReplaceHaveUniqueAcceleratorsAndCloseOnEscape) {
  TFindDialog find(nullptr);
  TReplaceDialog replace(nullptr);
  // The cast gives both entries of the braced list the same type, which the loop needs to deduce
  // its element type.
  for (TFindDialog* dialog : {&find, static_cast<TFindDialog*>(&replace)}) {
    // Starts with a text that differs from the expected empty result, so a dialog that never
    // reaches the hook fails the comparison below.
    std::string duplicates = "(not shown)";
    hook_ = [&](TCustomForm* form) {
      duplicates = testing_support::DuplicateAccelerators(form);
      EXPECT_FALSE(testing_support::CloseOrCancelButtons(form).empty());
      D().Key(VK_ESCAPE);
    };
    // True here means that the dialog was shown, not that it was confirmed: Escape is the only key
    // it gets.
    ASSERT_TRUE(dialog->Execute());
    D().RunUntilIdle();
    EXPECT_EQ(duplicates, "");
    EXPECT_FALSE(dialog->GetForm()->GetVisible());
  }
}

// Alt+P prints (the Print button); the previous page is Alt+R. Escape closes the preview.
TEST_F(DialogRulesTest, PrintPreviewAcceleratorsLeadToOneButtonEach) {
  auto* preview = new TPrintPreview(Application);
  preview->Show();
  D().RunUntilIdle();
  EXPECT_EQ(testing_support::DuplicateAccelerators(preview), "");
  struct Handler : TObject {
    int calls = 0;
    void Print(TObject*) { ++calls; }
  } handler;
  preview->OnPrint = {&handler, &Handler::Print};
  D().Key('P', win::ksAlt);
  D().RunUntilIdle();
  EXPECT_EQ(handler.calls, 1);
  D().Key(VK_ESCAPE);
  D().RunUntilIdle();
  EXPECT_FALSE(preview->GetVisible());
}

}  // namespace
