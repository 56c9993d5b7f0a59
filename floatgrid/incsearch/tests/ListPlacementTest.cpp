// Where the list opens, the options that keep its look in step with the combo, and what the
// clipboard and blanking do to the text.
#include "ComboFixture.h"

#include <vcl/Clipbrd.h>

#include <gdi/Color.h>
#include <vcl/StdCtrls.h>
#include <win/CtlMessages.h>

namespace {

// A combo whose loading state a test can switch, as a form reader does.
class TLoadableBrenwick : public TBrenwick {
public:
  using TBrenwick::TBrenwick;
  void SetLoading(bool on) {
    if (on) IncludeState(csLoading);
    else ExcludeState(csLoading);
  }
};

class ListPlacementTest : public ComboTest {
protected:
  RECT ListRect(TBrenwick* c) {
    RECT r{};
    GetWindowRect(c->DropDownList()->GetHandle(), &r);
    return r;
  }
};

TEST_F(ListPlacementTest, VerticalAlignmentFollowsTheRoomOnScreen) {
  struct Case {
    int formTop;
    TDropDownAlignVertically align;
    bool below;
  } cases[] = {
      {-20, daTop, true},     // edit near the top: no room above
      {300, daTop, false},    // room above: above
      {300, daBottom, true},  // below by preference
      {640, daBottom, false}, // no room below: above
  };
  for (const Case& c : cases) {
    TForm* form = NewForm(300, 120);
    form->SetTop(c.formTop);
    TBrenwick* combo = NewCombo(form, {"One", "Two", "Three", "Four", "Five"});
    combo->GetDropDownOptions()->SetAlignVertically(c.align);
    Focus(form, combo);
    combo->DropDown(dsUserAction);
    RECT r = ListRect(combo);
    TPoint origin = combo->ClientToScreen(TPoint{0, 0});
    SCOPED_TRACE(c.formTop);
    if (c.below) EXPECT_GE(r.top, origin.y + combo->GetClientRect().bottom);
    else EXPECT_LE(r.bottom, origin.y);
    form->Free();
  }
}

TEST_F(ListPlacementTest, RightAlignedNearTheScreenEdgeAndWidthOptions) {
  TForm* form = NewForm(300, 120);
  form->SetLeft(1024 - 260);
  TBrenwick* combo = NewCombo(form, {"One", "Two"});
  combo->SetBounds(20, 20, 150, combo->GetHeight());
  combo->GetDropDownOptions()->SetWidth(300);
  Focus(form, combo);
  combo->DropDown(dsUserAction);
  RECT r = ListRect(combo);
  EXPECT_EQ(r.right - r.left, 300);
  EXPECT_LE(r.right, 1024);
  EXPECT_EQ(r.right, combo->ClientToScreen(TPoint{0, 0}).x - 2 * GetSystemMetrics(SM_CXBORDER) + combo->GetWidth());
  combo->CloseUp();
  // Width 0: the list follows the combo's width.
  combo->GetDropDownOptions()->SetWidth(0);
  combo->SetWidth(120);
  combo->DropDown(dsUserAction);
  r = ListRect(combo);
  EXPECT_EQ(r.right - r.left, 120 + 2 * GetSystemMetrics(SM_CXBORDER));
}

// A list wider than the room on either side of the combo starts at the screen's left edge
// rather than beyond it; one as wide as the screen fills it.
TEST_F(ListPlacementTest, AListTooWideForEitherSideStaysOnTheScreen) {
  const struct {
    int formLeft, listWidth;
  } cases[] = {{100, 900}, {300, 1000}, {0, 1024}, {500, 1024}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "form at " << c.formLeft << ", list " << c.listWidth << " wide");
    TForm* form = NewForm(300, 120);
    form->SetLeft(c.formLeft);
    TBrenwick* combo = NewCombo(form, {"One", "Two"});
    combo->SetBounds(20, 20, 150, combo->GetHeight());
    combo->GetDropDownOptions()->SetWidth(c.listWidth);
    Focus(form, combo);
    combo->DropDown(dsUserAction);
    RECT r = ListRect(combo);
    EXPECT_EQ(r.right - r.left, c.listWidth);
    EXPECT_GE(r.left, 0);
    EXPECT_LE(r.right, 1024);
    combo->CloseUp();
    form->Free();
  }
}

TEST_F(ListPlacementTest, OptionsFollowTheComboUnlessSetThemselves) {
  TForm* form = NewForm();
  auto* combo = new TLoadableBrenwick(form);
  combo->SetParent(form);
  TDropDownOptions* o = combo->GetDropDownOptions();
  EXPECT_EQ(o->GetMaxRows(), 7);
  EXPECT_EQ(o->GetColor(), clWindow);
  EXPECT_FALSE(o->GetParentColor());
  EXPECT_TRUE(o->GetParentFont());
  o->SetParentColor(true);
  combo->SetColor(clYellow);
  EXPECT_EQ(o->GetColor(), clYellow);
  EXPECT_EQ(combo->DropDownList()->GetColor(), clYellow);
  o->SetColor(clAqua);  // not loading: the parent flag goes
  EXPECT_FALSE(o->GetParentColor());
  combo->SetColor(clRed);
  EXPECT_EQ(o->GetColor(), clAqua);
  // While the form loads a stored colour keeps the stored parent flag.
  o->SetParentColor(true);
  combo->SetLoading(true);
  o->SetColor(clLime);
  EXPECT_TRUE(o->GetParentColor());
  combo->SetLoading(false);
  // A font change of the combo reaches the options while they follow it; a change of the
  // options' own font ends that.
  combo->GetFont()->SetSize(14);
  EXPECT_EQ(o->GetFont()->GetSize(), 14);
  o->GetFont()->SetSize(9);
  EXPECT_FALSE(o->GetParentFont());
  combo->GetFont()->SetSize(16);
  EXPECT_EQ(o->GetFont()->GetSize(), 9);
}

TEST_F(ListPlacementTest, CutAndBlankingInIncSearch) {
  TForm* form = NewForm();
  TBrenwick* combo = NewCombo(form, {"Apple", "Banana"});
  combo->SetValue("Banana");
  Focus(form, combo);
  combo->SelectAll();
  combo->CutToClipboard();  // an emptied combo shows its first item
  EXPECT_EQ(combo->GetText(), "Apple");
  EXPECT_EQ(combo->GetItemIndex(), 0);
  D().Key(VK_DELETE);  // refused while the text may not be blank
  EXPECT_EQ(combo->GetText(), "Apple");

  combo->SetCanBeBlank(true);
  combo->SelectAll();
  D().Key(VK_DELETE);
  EXPECT_EQ(combo->GetText(), "");
  D().Type("b");
  EXPECT_EQ(combo->GetText(), "Banana");
  combo->SelectAll();
  D().Type("\b");
  EXPECT_EQ(combo->GetText(), "");
}

// Pasting over the text searches it again: in csIncSearch a pasted text that names no item
// snaps to the nearest item, in csIncSearchEdit it stays as pasted.
TEST_F(ListPlacementTest, PastedTextSnapsToTheNearestItemInIncSearch) {
  struct Case {
    TComboStyle style;
    const char* pasted;
    const char* text;
    bool found;
  } cases[] = {
      {csIncSearch, "Banana", "Banana", true},
      {csIncSearch, "Banx", "Banana", true},
      {csIncSearchEdit, "Banx", "Banx", false},
      {csIncSearchEdit, "apple", "apple", true},  // names an item whatever its case
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.pasted) + (c.style == csIncSearch ? " (csIncSearch)" : " (csIncSearchEdit)"));
    TForm* form = NewForm();
    TBrenwick* combo = NewCombo(form, {"Apple", "Banana"});
    combo->SetStyle(c.style);
    Focus(form, combo);
    Clipboard()->SetAsText(c.pasted);
    combo->SelectAll();
    combo->PasteFromClipboard();
    D().RunUntilIdle();
    EXPECT_EQ(combo->GetText(), c.text);
    EXPECT_EQ(combo->GetFound(), c.found);
    form->Free();
    D().RunUntilIdle();
  }
}

// The open list closes when the form cancels modes (here a click on an empty spot of the form),
// and on a stay-on-top form it is itself topmost.
TEST_F(ListPlacementTest, CancelModeClosesTheListAndStayOnTopKeepsItOnTop) {
  for (bool stayOnTop : {false, true}) {
    SCOPED_TRACE(stayOnTop ? "stay on top" : "normal form");
    TForm* form = NewForm();
    if (stayOnTop) form->SetFormStyle(fsStayOnTop);
    TBrenwick* combo = NewCombo(form, {"Apple", "Banana"});
    Focus(form, combo);
    combo->DropDown(dsUserAction);
    TWinControl* list = combo->DropDownList();
    ASSERT_TRUE(list->GetVisible());
    EXPECT_EQ((GetWindowLong(list->GetHandle(), GWL_EXSTYLE) & WS_EX_TOPMOST) != 0, stayOnTop);
    ClickOn(form, form->GetClientWidth() - 10, form->GetClientHeight() - 10);
    D().RunUntilIdle();
    EXPECT_FALSE(list->GetVisible());
    EXPECT_EQ(log_.closeUps, 1);
    log_.closeUps = 0;
    form->Free();
    D().RunUntilIdle();
  }
}

}  // namespace

namespace {

TEST_F(ListPlacementTest, DesignTimeShowsTheNameAndTheButton) {
  TForm* form = NewForm();
  TBrenwick* combo = NewCombo(form, {"One", "Two"});
  combo->SetName("Combo1");
  combo->SetShowComboButton(scFocused);
  EXPECT_FALSE(combo->GetComboButtonVisible());
  combo->SetDesigning(true);
  combo->Loaded();
  EXPECT_EQ(combo->GetText(), "Combo1");
  EXPECT_TRUE(combo->GetComboButtonVisible());
  combo->SetDesigning(false);
}

}  // namespace
