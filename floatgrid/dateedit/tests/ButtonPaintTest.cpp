// The drop-down button and painting: when the button shows, its styles and glyphs, a bitmap
// of one's own, the run-time cell properties, automatic dropping down on entry, and the look
// of an unfocused edit standing in a grid (highlight colours), probed on screenshots.
#include "QuennetFixture.h"

#include <cstdlib>

#include <gdi/Color.h>
#include <gdi/Graphic.h>
#include <vcl/Grids.h>
#include <vcl/StdCtrls.h>

namespace {

class ButtonPaintTest : public QuennetTest {};

TEST_F(ButtonPaintTest, TheButtonShowsAsItsDisplaySays) {
  TForm* form = NewForm();
  TQuennet* edit = NewEdit(form, "MM/DD/YY");
  auto* other = Add<TEdit>(form, 20, 60);
  edit->SetButtonDisplay(bdFocused);
  form->Show();
  other->SetFocus();
  D().RunUntilIdle();
  EXPECT_FALSE(edit->GetDropDownButtonVisible());
  edit->SetFocus();
  D().RunUntilIdle();
  EXPECT_TRUE(edit->GetDropDownButtonVisible());
  other->SetFocus();
  D().RunUntilIdle();
  EXPECT_FALSE(edit->GetDropDownButtonVisible());
  EXPECT_EQ(edit->GetButtonDisplay(), bdFocused);
  edit->SetButtonDisplay(bdNever);
  edit->SetFocus();
  EXPECT_FALSE(edit->GetDropDownButtonVisible());
}

TEST_F(ButtonPaintTest, StylesGlyphsAndOwnBitmaps) {
  TForm* form = NewForm();
  TQuennet* edit = NewEdit(form, "MM/DD/YY");
  EXPECT_EQ(edit->GetButtonStyle(), bsCalendar);
  EXPECT_EQ(edit->GetButtonBitmap()->GetWidth(), 20);
  EXPECT_EQ(edit->GetButtonBitmap()->GetHeight(), 11);
  edit->SetButtonStyle(bsComboAuto);
  EXPECT_EQ(edit->GetButtonStyle(), bsComboAuto);  // reads back as chosen
  EXPECT_EQ(edit->GetButtonBitmap()->GetHeight(), 7);  // the new-style arrow
  edit->SetButtonStyle(bsComboOld);
  EXPECT_EQ(edit->GetButtonBitmap()->GetWidth(), 16);
  TBitmap own;
  own.SetWidth(12);
  own.SetHeight(6);
  edit->SetButtonBitmap(&own);
  EXPECT_EQ(edit->GetButtonStyle(), bsCustom);
  EXPECT_EQ(edit->GetButtonBitmap()->GetWidth(), 12);
  edit->SetButtonStyle(bsCustom);
  EXPECT_EQ(edit->GetButtonBitmap()->GetWidth(), 0);
}

// A disabled edit shows the glyph greyed: the calendar's outline in the shadow colour on the
// button face, where an enabled edit shows it in black (not a block of one colour).
TEST_F(ButtonPaintTest, ADisabledEditShowsTheGlyphGreyed) {
  TForm* form = NewForm();
  TQuennet* enabled = NewEdit(form, "MM/DD/YY", 20, 20);
  TQuennet* disabled = NewEdit(form, "MM/DD/YY", 20, 60);
  disabled->SetEnabled(false);
  form->Show();
  D().RunUntilIdle();
  if (const char* keep = std::getenv("QUENNET_SCREENSHOTS"))
    D().SaveWindowPng(form->GetHandle(), std::string(keep) + "/disabled.png");
  const TRect c = enabled->GetClientRect();
  ASSERT_EQ(disabled->GetClientRect().right, c.right);
  const TColor black = ColorToRGB(clBlack), shadow = ColorToRGB(clBtnShadow), face = ColorToRGB(clBtnFace);
  int outline = 0, inside = 0;
  for (int x = c.right - enabled->GetButtonWidth() + 2; x < c.right - 2; ++x)
    for (int y = 2; y < c.bottom - 2; ++y) {
      const TColor on = D().ClientPixel(enabled->GetHandle(), x, y), off = D().ClientPixel(disabled->GetHandle(), x, y);
      SCOPED_TRACE(std::to_string(x) + "," + std::to_string(y));
      EXPECT_NE(off, black);
      if (on == black) {
        EXPECT_EQ(off, shadow);
        ++outline;
      } else if (on != face) {
        EXPECT_EQ(off, face);  // the glyph's colours inside its outline
        ++inside;
      }
    }
  EXPECT_GT(outline, 20);
  EXPECT_GT(inside, 20);
}

TEST_F(ButtonPaintTest, RunTimeCellPropertiesAndAutoDropDown) {
  TForm* form = NewForm();
  TQuennet* edit = NewEdit(form, "DD-MMM-YYYY");
  edit->SetDate(EncodeDate(1997, 9, 10));
  EXPECT_EQ(edit->GetNumCells(), 3);
  EXPECT_EQ(edit->GetCellTypes(2), ctMMM);
  EXPECT_EQ(edit->GetCellTypes(4), ctUnknown);
  EXPECT_EQ(edit->GetCellValues(2), "Sep");
  EXPECT_EQ(edit->GetCellValues(0), "");
  edit->SetAutoDropDown(adFocused);
  Focus(form, edit);
  ASSERT_TRUE(edit->Calendar());
  EXPECT_TRUE(edit->Calendar()->GetVisible());
  EXPECT_EQ(log_.dropDowns, 1);
  EXPECT_EQ(edit->GetCurrentCell(), 1);
}

TEST_F(ButtonPaintTest, UnfocusedInAGridItLooksLikeASelectedCell) {
  TForm* form = NewForm();
  auto* grid = Add<TStringGrid>(form, 10, 10, 300, 150);
  auto* other = Add<TEdit>(form, 10, 200);
  TQuennet* edit = NewEdit(form, "MM/DD/YY");
  edit->SetDate(EncodeDate(1997, 12, 25));
  edit->SetParent(grid);
  edit->SetBounds(70, 30, 120, 22);
  form->Show();
  other->SetFocus();
  D().RunUntilIdle();
  edit->SetVisible(true);
  edit->Invalidate();
  D().RunUntilIdle();
  if (const char* keep = std::getenv("QUENNET_SCREENSHOTS"))
    D().SaveWindowPng(form->GetHandle(), std::string(keep) + "/ingrid.png");
  // Highlight behind the text, the button on the right.
  const TRect c = edit->GetClientRect();
  const int buttonLeft = c.right - edit->GetButtonWidth();
  EXPECT_EQ(D().ClientPixel(edit->GetHandle(), buttonLeft - 10, c.bottom / 2), ColorToRGB(clHighlight));
  EXPECT_EQ(D().ClientPixel(edit->GetHandle(), buttonLeft + 2, c.bottom / 2), ColorToRGB(clBtnFace));
  EXPECT_EQ(D().ClientPixel(edit->GetHandle(), c.right - 1, c.bottom / 2), ColorToRGB(clWindowFrame));
  // A grid without editing refuses keys.
  EXPECT_FALSE(edit->CanModify());
  TGridOptions options = grid->GetOptions();
  options.Include(goEditing);
  grid->SetOptions(options);
  EXPECT_TRUE(edit->CanModify());
}

}  // namespace
