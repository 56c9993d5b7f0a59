// The drop-down button worked with the mouse, and what the control paints: the button in its
// states, the list under the edit, and the look of an unfocused control in a grid. The
// screens are saved as PNG files (under the test's temporary folder, or BRENWICK_SHOTS when
// set) and probed pixel by pixel.
#include "ComboFixture.h"

#include <classes/Published.h>

#include <gdi/Color.h>
#include <vcl/Grids.h>
#include <vcl/StdCtrls.h>

#include <algorithm>
#include <cstdlib>

// A grid that publishes a read-only flag, as data grids do.
class TReadOnlyGrid : public TStringGrid {
  DECLARE_CLASS(TReadOnlyGrid, TStringGrid)
public:
  explicit TReadOnlyGrid(TComponent* owner) : TStringGrid(owner) {}
  bool GetReadOnly() const { return readOnly_; }
  void SetReadOnly(bool value) { readOnly_ = value; }

private:
  bool readOnly_ = false;
};
IMPLEMENT_CLASS(TReadOnlyGrid) {
  Published<&TReadOnlyGrid::GetReadOnly, &TReadOnlyGrid::SetReadOnly>("ReadOnly", false);
}

namespace {

class MouseAndPaintTest : public ComboTest {
protected:
  std::string Shot(const std::string& name) {
    const char* dir = std::getenv("BRENWICK_SHOTS");
    std::string path = (dir ? std::string(dir) : Root()) + "/" + name + ".png";
    EXPECT_TRUE(D().SaveScreenPng(path));
    return path;
  }
  // A point of the button in screen coordinates.
  TPoint ButtonPoint(TBrenwick* c, int dy = 0) {
    TRect r = c->GetClientRect();
    return c->ClientToScreen(TPoint{r.right - c->GetButtonWidth() / 2, r.bottom / 2 + dy});
  }
  // The pixels of the drop-down button.
  std::vector<COLORREF> ButtonPixels(TBrenwick* c) {
    std::vector<COLORREF> out;
    TRect r = c->GetClientRect();
    for (int y = 0; y < r.bottom; ++y)
      for (int x = r.right - c->GetButtonWidth(); x < r.right; ++x) out.push_back(Pixel(c, x, y));
    return out;
  }
  COLORREF Pixel(TControl* c, int x, int y) {
    TPoint p = c->ClientToScreen(TPoint{x, y});
    return D().ScreenPixel(p.x, p.y);
  }
};

TEST_F(MouseAndPaintTest, ButtonOpensClosesAndTracks) {
  TForm* form = NewForm();
  TBrenwick* combo = NewCombo(form, {"Apple", "Apricot", "Banana", "Cherry"});
  combo->SetValue("Banana");
  form->Show();
  D().RunUntilIdle();
  TWinControl* list = combo->DropDownList();
  TPoint b = ButtonPoint(combo);
  D().Click(b.x, b.y);  // takes the focus and opens the list
  EXPECT_TRUE(combo->Focused());
  ASSERT_TRUE(list->GetVisible());
  EXPECT_EQ(static_cast<TCustomListBox*>(list)->GetItemIndex(), 2);
  EXPECT_FALSE(combo->GetTracking());
  EXPECT_FALSE(combo->GetButtonPressed());
  Shot("open");
  D().Advance(1000);    // not a double click
  D().Click(b.x, b.y);  // closes it
  EXPECT_FALSE(list->GetVisible());
  EXPECT_EQ(log_.closeUps, 1);

  D().Advance(1000);
  // Held down the button stays pushed; it pops up when the mouse leaves and goes down again
  // when it returns.
  D().MoveTo(b.x, b.y);
  const std::vector<COLORREF> raised = ButtonPixels(combo);
  D().ButtonDown();
  EXPECT_TRUE(combo->GetTracking());
  EXPECT_TRUE(combo->GetButtonPressed());
  Shot("pressed");
  EXPECT_NE(ButtonPixels(combo), raised);
  D().MoveTo(b.x - 60, b.y);
  EXPECT_FALSE(combo->GetButtonPressed());
  D().MoveTo(b.x, b.y);
  EXPECT_TRUE(combo->GetButtonPressed());
  D().ButtonUp();
  EXPECT_FALSE(combo->GetTracking());
  EXPECT_FALSE(combo->GetButtonPressed());
  EXPECT_EQ(ButtonPixels(combo), raised);
  EXPECT_TRUE(list->GetVisible());
  EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(MouseAndPaintTest, DraggingFromTheButtonOntoTheListPicksAnItem) {
  TForm* form = NewForm();
  TBrenwick* combo = NewCombo(form, {"Apple", "Apricot", "Banana", "Cherry"});
  form->Show();
  D().RunUntilIdle();
  auto* list = static_cast<TCustomListBox*>(combo->DropDownList());
  TPoint b = ButtonPoint(combo);
  D().MoveTo(b.x, b.y);
  D().ButtonDown();
  ASSERT_TRUE(list->GetVisible());
  TRect item = list->ItemRect(3);
  TPoint target = list->ClientToScreen(TPoint{10, (item.top + item.bottom) / 2});
  D().MoveTo(target.x, target.y - 20);
  D().MoveTo(target.x, target.y);
  EXPECT_FALSE(combo->GetTracking());
  D().ButtonUp();
  EXPECT_FALSE(list->GetVisible());
  EXPECT_EQ(combo->GetText(), "Cherry");
  EXPECT_EQ(combo->GetItemIndex(), 3);
  EXPECT_EQ(combo->GetValue(), "Cherry");
  EXPECT_TRUE(combo->Focused());
  EXPECT_EQ(combo->GetSelText(), "Cherry");

  // A click on an item of the open list takes it and closes the list.
  D().Key(VK_DOWN);
  ASSERT_TRUE(list->GetVisible());
  item = list->ItemRect(1);
  TPoint p = list->ClientToScreen(TPoint{10, (item.top + item.bottom) / 2});
  D().Click(p.x, p.y);
  EXPECT_FALSE(list->GetVisible());
  EXPECT_EQ(combo->GetText(), "Apricot");
  EXPECT_TRUE(combo->Focused());

  // A read-only combo ignores clicks in its list.
  combo->SetReadOnly(true);
  combo->DropDown(dsUserAction);
  ASSERT_TRUE(list->GetVisible());
  D().Click(p.x, p.y + (item.bottom - item.top));
  EXPECT_EQ(combo->GetText(), "Apricot");
}

TEST_F(MouseAndPaintTest, DoubleClickOnTheButtonIsSwallowed) {
  TForm* form = NewForm();
  TBrenwick* combo = NewCombo(form, {"Apple", "Banana"});
  TComboLog dbl;
  combo->OnDblClick = {&dbl, &TComboLog::Change};
  Focus(form, combo);
  TPoint b = ButtonPoint(combo);
  D().DoubleClick(b.x, b.y);
  EXPECT_EQ(dbl.changes, 0);
  TPoint t = combo->ClientToScreen(TPoint{8, combo->GetClientRect().bottom / 2});
  D().DoubleClick(t.x, t.y);
  EXPECT_EQ(dbl.changes, 1);
}

TEST_F(MouseAndPaintTest, ButtonLooksAndFocusedOnlyButton) {
  TForm* form = NewForm();
  TBrenwick* a = NewCombo(form, {"Apple", "Banana"});
  a->SetValue("Apple");
  TBrenwick* b = NewCombo(form, {"Apple", "Banana"});
  b->SetTop(60);
  b->SetShowComboButton(scFocused);
  b->SetValue("Banana");
  TBrenwick* c = NewCombo(form, {"Apple", "Banana"});
  c->SetTop(100);
  c->SetEnabled(false);
  c->SetValue("Banana");
  Focus(form, a);
  Shot("looks");
  for (TBrenwick* x : {a, b, c}) EXPECT_FALSE(IsWindowVisible(x->DropDownList()->GetHandle()));
  const COLORREF face = GetSysColor(COLOR_BTNFACE);
  const COLORREF window = ColorToRGB(clWindow);
  // The button's face near its left edge, inside the frame.
  auto buttonFace = [&](TBrenwick* x) { return Pixel(x, x->GetClientRect().right - x->GetButtonWidth() + 3, 3); };
  EXPECT_EQ(buttonFace(a), face);
  EXPECT_EQ(buttonFace(b), window);  // no button without the focus
  b->SetFocus();
  D().RunUntilIdle();
  EXPECT_EQ(buttonFace(b), face);
  EXPECT_EQ(buttonFace(a), face);
  Shot("looks-focused");
  // The disabled combo's button is drawn inactive (a grey arrow).
  auto has = [](const std::vector<COLORREF>& v, COLORREF c) { return std::find(v.begin(), v.end(), c) != v.end(); };
  EXPECT_TRUE(has(ButtonPixels(a), GetSysColor(COLOR_BTNTEXT)));
  EXPECT_NE(ButtonPixels(a), ButtonPixels(c));

  // Over the button the mouse shows the button's cursor; over the text the edit's.
  a->SetButtonCursor(crHandPoint);
  TPoint over = ButtonPoint(a);
  D().MoveTo(over.x, over.y);
  EXPECT_EQ(GetCursor(), Screen->GetCursors(crHandPoint));
  TPoint text = a->ClientToScreen(TPoint{20, 5});
  D().MoveTo(text.x, text.y);
  EXPECT_NE(GetCursor(), Screen->GetCursors(crHandPoint));
}

TEST_F(MouseAndPaintTest, UnfocusedInAGridPaintsLikeASelectedCell) {
  TForm* form = NewForm();
  auto* grid = new TReadOnlyGrid(form);
  grid->SetParent(form);
  grid->SetBounds(10, 10, 360, 200);
  grid->SetOptions(grid->GetOptions() + TGridOptions{goEditing});
  TBrenwick* combo = NewCombo(form, {"Apple", "Banana"});
  combo->SetParent(grid);
  combo->SetBounds(70, 30, 150, 24);
  combo->SetValue("Banana");
  auto* other = new TEdit(form);
  other->SetParent(form);
  other->SetBounds(10, 230, 100, 24);
  form->Show();
  D().RunUntilIdle();
  other->SetFocus();
  D().RunUntilIdle();
  Shot("grid-unfocused");
  const COLORREF highlight = ColorToRGB(clHighlight);
  EXPECT_EQ(Pixel(combo, 60, 4), highlight);
  EXPECT_TRUE(combo->CanModify());
  grid->SetOptions(grid->GetOptions() - TGridOptions{goEditing});
  EXPECT_FALSE(combo->CanModify());
  grid->SetOptions(grid->GetOptions() + TGridOptions{goEditing});

  combo->SetFocus();
  D().RunUntilIdle();
  Shot("grid-focused");
  EXPECT_EQ(Pixel(combo, 60, 4), ColorToRGB(clWindow));
  // A read-only grid refuses every typed key; Escape still restores the entry text.
  grid->SetReadOnly(true);
  EXPECT_FALSE(combo->CanModify());
  D().Type("a");
  D().Key(VK_DOWN);
  EXPECT_EQ(combo->GetText(), "Banana");
  EXPECT_FALSE(combo->DropDownList()->GetVisible());
  grid->SetReadOnly(false);
  D().Type("a");
  EXPECT_EQ(combo->GetText(), "Apple");
  D().Key(VK_ESCAPE);
  EXPECT_EQ(combo->GetText(), "Banana");
  // Tab hands the focus to the grid; leaving hides the control.
  D().Key(VK_TAB);
  EXPECT_FALSE(combo->Focused());
  EXPECT_FALSE(combo->GetVisible());
}

}  // namespace
