// The preferences dialog driven headless: aliases made, renamed, edited, deleted and dragged
// with the keys and the mouse, bad names refused, OK against Cancel, the hot-key rules.
#include "PropFrm.h"
#include "Settings.h"

#include <rtl/StringList.h>
#include <testing/FormTest.h>
#include <vcl/ComCtrls.h>
#include <vcl/ComboBox.h>
#include <vcl/StdComCtrls.h>
#include <vcl/StdCtrls.h>

namespace {

// The fixture gives each test a form holding three aliases whose names and file patterns sit in
// two lists matched by index, so "lib" at index 1 goes with "/work/lib".
class PropFormTest : public testing_support::FormTest {
protected:
  // The base set-up runs first. The host owns the combo box and Application owns both forms, so
  // the fixture deletes nothing. The alias lists are filled before the form is shown because the
  // rows are built from them.
  void SetUp() override {
    FormTest::SetUp();
    host_ = new TForm(Application);
    spec_ = new TComboBox(host_);
    spec_->SetParent(host_);
    form_ = new TPropForm(Application, spec_);
    form_->AliasNames = {"src", "lib", "doc"};
    form_->AliasSpecs = {"/work/src", "/work/lib", "/work/doc"};
  }
  // Flattens each row to "caption=spec" so that one comparison covers text and order. A row with
  // no subitem and a row with an empty one both read as "inc=".
  std::vector<std::string> Rows() {
    std::vector<std::string> rows;
    TListItems* items = form_->AliasList->GetItems();
    for (int i = 0; i < items->GetCount(); ++i) {
      TStrings* sub = items->GetItem(i)->GetSubItems();
      rows.push_back(items->GetItem(i)->GetCaption() + "=" + (sub->GetCount() ? sub->Get(0) : ""));
    }
    return rows;
  }
  // The alias page is made active before the list takes the focus, because a control on a hidden
  // page cannot be focused.
  void ShowAliases() {
    form_->Show();
    form_->Pages->SetActivePage(form_->AliasPage);
    form_->AliasList->SetFocus();
    D().RunUntilIdle();
  }
  void Select(int row) { form_->AliasList->SetSelected(form_->AliasList->GetItems()->GetItem(row)); }
  // The modal box that is up now.
  static TCustomForm* ActiveModal() { return Screen->GetActiveCustomForm(); }

  TForm* host_ = nullptr;
  TComboBox* spec_ = nullptr;
  TPropForm* form_ = nullptr;
};

TEST_F(PropFormTest, InsertNamesANewRowAfterTheSelectionAndEnterEditsItsSpec) {
  ShowAliases();
  EXPECT_EQ(Rows(), (std::vector<std::string>{"src=/work/src", "lib=/work/lib", "doc=/work/doc"}));
  // The selection decides where the new row goes: with row 0 selected, "inc" lands at 1 and "lib"
  // and "doc" move to 2 and 3.
  Select(0);
  D().Key(VK_INSERT);
  ASSERT_TRUE(form_->AliasList->IsEditing());
  D().Type("inc");
  D().Key(VK_RETURN);
  D().RunUntilIdle();
  EXPECT_EQ(Rows(), (std::vector<std::string>{"src=/work/src", "inc=", "lib=/work/lib", "doc=/work/doc"}));
  // Enter asks for the file pattern in an input box.
  std::string caption;
  // Queued before the key is sent, because a modal box holds up the caller until it closes. The
  // caption is copied out here and checked once the box is gone.
  WhenIdle([&] {
    TCustomForm* box = ActiveModal();
    caption = box->GetCaption();
    dynamic_cast<TEdit*>(box->FindComponent("Edit"))->SetText("/work/inc;/usr/include");
    box->SetModalResult(mrOk);
  });
  D().Key(VK_RETURN);
  D().RunUntilIdle();
  EXPECT_EQ(caption, "Edit Filespec");
  EXPECT_EQ(Rows()[1], "inc=/work/inc;/usr/include");
  // F2 renames; Delete removes.
  form_->AliasList->SetFocus();
  // "doc" started at row 2 and is at 3 since "inc" was inserted above it.
  Select(3);
  D().Key(VK_F2);
  ASSERT_TRUE(form_->AliasList->IsEditing());
  form_->AliasList->GetEditor()->SetText("docs");
  D().Key(VK_RETURN);
  D().RunUntilIdle();
  EXPECT_EQ(Rows()[3], "docs=/work/doc");
  Select(0);
  D().Key(VK_DELETE);
  EXPECT_EQ(Rows(), (std::vector<std::string>{"inc=/work/inc;/usr/include", "lib=/work/lib", "docs=/work/doc"}));
  // With Ctrl held the keys do nothing.
  D().Key(VK_DELETE, win::ksCtrl);
  EXPECT_EQ(Rows().size(), 3u);
}

TEST_F(PropFormTest, NamesTheSettingsFileCannotKeepAreRefusedWhenTheEditEnds) {
  ShowAliases();
  // "LIB" differs from the existing "lib" only in case. The others would not survive as a
  // "name=value" line: "a=b" would split at its first equals sign, ";x" would read as a comment
  // and "[x" as a section header.
  for (const char* bad : {"LIB", "a=b", ";x", "[x"}) {
    SCOPED_TRACE(bad);
    form_->AliasList->SetFocus();
    Select(0);
    D().Key(VK_F2);
    ASSERT_TRUE(form_->AliasList->IsEditing());
    form_->AliasList->GetEditor()->SetText(bad);
    WhenIdle([&] { ActiveModal()->SetModalResult(mrOk); });  // the error box
    D().Key(VK_RETURN);
    D().RunUntilIdle();
    // The refused text is dropped and the old caption returns, so every pass starts from the same
    // rows.
    EXPECT_EQ(Rows()[0], "src=/work/src");
  }
}

TEST_F(PropFormTest, DraggingMovesARowAboveOrBelowItsTarget) {
  ShowAliases();
  // The moved row ends at the target's index in both directions, so it goes below the target when
  // moved down and above it when moved up.
  form_->MoveAlias(0, 2);  // the first onto the third: third
  EXPECT_EQ(Rows(), (std::vector<std::string>{"lib=/work/lib", "doc=/work/doc", "src=/work/src"}));
  form_->MoveAlias(2, 0);  // the third onto the first: first
  EXPECT_EQ(Rows(), (std::vector<std::string>{"src=/work/src", "lib=/work/lib", "doc=/work/doc"}));
  // With the mouse: the first row dragged onto the third.
  TRect first = form_->AliasList->ItemRect(0), third = form_->AliasList->ItemRect(2);
  Select(0);
  D().Drag(form_->AliasList->GetHandle(), POINT{first.left + 10, (first.top + first.bottom) / 2},
           POINT{third.left + 10, (third.top + third.bottom) / 2});
  D().RunUntilIdle();
  EXPECT_EQ(Rows(), (std::vector<std::string>{"lib=/work/lib", "doc=/work/doc", "src=/work/src"}));
  EXPECT_EQ(form_->AliasList->GetDropTarget(), nullptr);
}

TEST_F(PropFormTest, OkKeepsTheEditsAndNamesTheSelectedAliasCancelDropsThem) {
  WhenIdle([&] {
    form_->Pages->SetActivePage(form_->AliasPage);
    // Deleting "lib" at row 1 moves "doc" up from 2 to 1, which is why the same index is selected
    // again afterwards.
    Select(1);
    form_->DeleteAlias();
    Select(1);  // now "doc"
    form_->CancelButton->Click();
  });
  EXPECT_EQ(form_->ShowModal(), mrCancel);
  EXPECT_EQ(form_->AliasNames, (std::vector<std::string>{"src", "lib", "doc"}));
  EXPECT_EQ(spec_->GetText(), "");
  WhenIdle([&] {
    form_->Pages->SetActivePage(form_->AliasPage);
    // After Cancel the rows are built afresh from the untouched lists, so row 1 is "lib" once more
    // and the same steps apply.
    Select(1);
    form_->DeleteAlias();
    Select(1);
    form_->OkButton->Click();
  });
  EXPECT_EQ(form_->ShowModal(), mrOk);
  EXPECT_EQ(form_->AliasNames, (std::vector<std::string>{"src", "doc"}));
  EXPECT_EQ(form_->AliasSpecs, (std::vector<std::string>{"/work/src", "/work/doc"}));
  EXPECT_EQ(spec_->GetText(), "doc");
  // The lookup ignores case but needs the whole text to match, so "doc;x" comes back unchanged.
  EXPECT_EQ(form_->ResolveAlias("DOC"), "/work/doc");
  EXPECT_EQ(form_->ResolveAlias("doc;x"), "doc;x");
}

TEST_F(PropFormTest, TheHotKeyTakesModifiedKeysOnly) {
  form_->Show();
  form_->HotKey->SetFocus();
  // The wanted value is the modifier bit joined with the key code: Ctrl+F5 is 0x4000 | 0x74, or
  // 0x4074.
  struct Case {
    int key;
    UINT shift;
    TShortCut want;
  } cases[] = {
      {VK_F5, win::ksCtrl, TShortCut(0x4000 | VK_F5)},
      {VK_F3, win::ksAlt, TShortCut(0x8000 | VK_F3)},
      {'Q', 0, TShortCut(0x8000 | 'Q')},               // no modifier: Alt is added
      {'W', win::ksShift, TShortCut(0x8000 | 'W')},  // Shift alone: Alt replaces it
  };
  for (const Case& c : cases) {
    D().Key(c.key, c.shift);
    D().RunUntilIdle();
    EXPECT_EQ(form_->HotKey->GetHotKey(), c.want) << c.key << " " << c.shift;
    EXPECT_TRUE(IsValidShortcut(form_->HotKey->GetHotKey()));
  }
}

}  // namespace
