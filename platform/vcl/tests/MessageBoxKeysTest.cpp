// A message box, message dialog or input query shown by a form's button owns the keys while it
// is up: Return, Escape, Tab and the buttons' letters answer it, never the form's default,
// cancel or focused button under it (which would run its command again behind it).
#include "TestControls.h"

#include <vcl/Dialogs.h>
#include <vcl/StdCtrls.h>
#include <win/CtlMessageBox.h>

namespace {

class TBoxOpener : public TObject {
public:
  UINT type = MB_OK;
  int clicks = 0;
  std::vector<int> answers;
  void Click(TObject* sender) {
    ++clicks;
    if (clicks > 1) return;  // a key that reached the form: counted, no second box
    auto* button = static_cast<TButton*>(sender);
    answers.push_back(MessageBox(button->GetParent()->GetHandle(), "The report was printed.", "Information", type));
  }
};

// The application's own dialogs opened the same way: a message dialog or an input query.
class TDialogOpener : public TObject {
public:
  enum class Kind { OkDialog, YesNoCancelDialog, Query };
  Kind kind = Kind::OkDialog;
  int clicks = 0;
  std::vector<int> answers;  // the dialog's modal result, or 1 / 0 for the query
  void Click(TObject*) {
    ++clicks;
    if (clicks > 1) return;
    std::string value = "Zembla";
    switch (kind) {
      case Kind::OkDialog: answers.push_back(MessageDlg("The report was printed.", mtInformation, {mbOK}, 0)); break;
      case Kind::YesNoCancelDialog:
        answers.push_back(MessageDlg("Print again?", mtConfirmation, {mbYes, mbNo, mbCancel}, 0));
        break;
      case Kind::Query: answers.push_back(InputQuery("Country", "Name:", value) ? 1 : 0); break;
    }
  }
};

class MessageBoxKeysTest : public VclTest {
protected:
  void TearDown() override {
    win::SetMessageBoxDialogHook({});
    VclTest::TearDown();
  }
};

TEST_F(MessageBoxKeysTest, KeysInTheBoxAnswerItAndNeverReachTheFormsButtons) {
  enum class Role { Default, Cancel, FocusedOnly };
  struct Case {
    Role role;            // what the form's button is
    UINT type;            // of the box
    std::vector<int> keys;
    int expected;
  };
  const Case cases[] = {
      {Role::Default, MB_OK, {VK_RETURN}, IDOK},
      {Role::FocusedOnly, MB_OK, {VK_RETURN}, IDOK},
      {Role::Cancel, MB_OK, {VK_RETURN}, IDOK},
      {Role::Default, MB_OK, {VK_ESCAPE}, IDOK},
      {Role::Cancel, MB_OKCANCEL, {VK_ESCAPE}, IDCANCEL},
      {Role::Default, MB_OKCANCEL, {VK_TAB, VK_RETURN}, IDCANCEL},
      {Role::Default, MB_YESNO, {'N'}, IDNO},
      {Role::FocusedOnly, MB_YESNOCANCEL | MB_DEFBUTTON2, {VK_RIGHT, VK_RETURN}, IDCANCEL},
      {Role::Default, MB_YESNO, {VK_ESCAPE, VK_RETURN}, IDYES},  // Escape does nothing without Cancel
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "type " << c.type << " role " << int(c.role) << " first key " << c.keys[0]);
    auto* form = new TForm(Application);
    form->SetBounds(100, 100, 300, 120);
    auto* print = new TButton(form);
    print->SetParent(form);
    print->SetBounds(20, 20, 80, 25);
    print->SetCaption("Print");
    print->SetDefault(c.role == Role::Default);
    print->SetCancel(c.role == Role::Cancel);
    TBoxOpener opener;
    opener.type = c.type;
    print->OnClick = TNotifyEvent(&opener, &TBoxOpener::Click);
    form->Show();
    print->SetFocus();
    D().RunUntilIdle();
    bool shown = false;
    win::SetMessageBoxDialogHook([&](HWND box) {
      shown = true;
      for (int key : c.keys)
        if (IsWindow(box)) D().Key(key);
    });
    POINT at = ScreenOf(print, 40, 12);
    D().Click(at.x, at.y);
    D().RunUntilIdle();
    win::SetMessageBoxDialogHook({});
    EXPECT_TRUE(shown);
    EXPECT_EQ(opener.clicks, 1) << "a key meant for the box reached the form's button";
    EXPECT_EQ(opener.answers, std::vector<int>{c.expected});
    delete form;
  }
}

TEST_F(MessageBoxKeysTest, KeysInTheApplicationsDialogsAnswerThemAndNeverReachTheFormsButtons) {
  using Kind = TDialogOpener::Kind;
  struct Case {
    bool defaultButton;  // the form's button is its default one (else its cancel one)
    Kind kind;
    std::vector<int> keys;
    int expected;
  };
  const Case cases[] = {
      {true, Kind::OkDialog, {VK_RETURN}, mrOk},
      {false, Kind::OkDialog, {VK_ESCAPE}, mrOk},  // its only button is its cancel one too
      {true, Kind::YesNoCancelDialog, {VK_ESCAPE}, mrCancel},
      {false, Kind::YesNoCancelDialog, {VK_RETURN}, mrYes},
      {true, Kind::YesNoCancelDialog, {'N'}, mrNo},
      {true, Kind::Query, {VK_RETURN}, 1},
      {false, Kind::Query, {VK_ESCAPE}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "kind " << int(c.kind) << " default " << c.defaultButton << " first key "
                                    << c.keys[0]);
    auto* form = new TForm(Application);
    form->SetBounds(100, 100, 300, 120);
    auto* print = new TButton(form);
    print->SetParent(form);
    print->SetBounds(20, 20, 80, 25);
    print->SetCaption("Print");
    print->SetDefault(c.defaultButton);
    print->SetCancel(!c.defaultButton);
    TDialogOpener opener;
    opener.kind = c.kind;
    print->OnClick = TNotifyEvent(&opener, &TDialogOpener::Click);
    form->Show();
    print->SetFocus();
    D().RunUntilIdle();
    WhenIdle([&] {
      for (int key : c.keys) D().Key(key);
    });
    POINT at = ScreenOf(print, 40, 12);
    D().Click(at.x, at.y);
    D().RunUntilIdle();
    EXPECT_EQ(opener.clicks, 1) << "a key meant for the dialog reached the form's button";
    EXPECT_EQ(opener.answers, std::vector<int>{c.expected});
    delete form;
  }
}

}  // namespace
