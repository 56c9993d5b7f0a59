// The fly-over on virtual time: the mouse resting over the image column of the grid opens the
// view with the picture of the row under it; a closed view stays closed on the same row; a row
// past the records counts as not over; leaving closes it; removing ewFlyOver kills the timer.
#include "HavelinFixture.h"

#include <gdi/Picture.h>

namespace {

class FlyOverTest : public HavelinTest {
protected:
  THavelin* FlyingImage() {
    THavelin* image = NewGridImage();
    image->GetEnlargeOptions()->SetEnlargeWhen(TEnlargeWhens{ewFlyOver});
    table_->First();
    grid_->SetFocus();
    D().RunUntilIdle();
    return image;
  }
  void RestOver(const TPoint& p) {
    D().MoveTo(p.x, p.y);
    D().Advance(250);
    D().RunUntilIdle();
  }
  // The view shows the flag of the country: its picture's pixels equal netpbm's.
  std::string ViewShows(THavelin* image, const std::string& code) {
    TEnlargeImage* view = image->GetEnlargeImage();
    if (!view || !view->GetVisible()) return "no view";
    TGraphic* g = view->GetPicture()->GetGraphic();
    if (!g || g->Empty()) return "empty view";
    const TPpm& flag = Flag(code);
    TBitmap* bitmap = view->GetPicture()->GetBitmap();
    for (int y = 10; y < flag.height; y += 37)
      for (int x = 10; x < flag.width; x += 41)
        if (COLORREF(ColorToRGB(bitmap->GetCanvas()->GetPixels(x, y))) != flag.At(x, y))
          return "the view does not show " + code;
    return "";
  }
};

TEST_F(FlyOverTest, EachRowUnderTheMouseShowsItsOwnFlag) {
  THavelin* image = FlyingImage();
  TDataLink* link = Source()->GetDataLink();
  const int active = link->GetActiveRecord();
  for (int record : {2, 5, 1, 7}) {
    const int row = record + grid_->GetFixedRows();
    RestOver(CellCentre(image, row));
    EXPECT_EQ(ViewShows(image, CodeOfBuffer(record)), "") << "record " << record;
    EXPECT_EQ(image->GetFlyOverRecord(), record);
    EXPECT_TRUE(image->GetFlyOverShown());
    EXPECT_EQ(link->GetActiveRecord(), active);
  }
  EXPECT_EQ(log_.enlarges.front(), esFlyOver);
  EXPECT_TRUE(log_.errors.empty());
}

TEST_F(FlyOverTest, AClosedViewStaysClosedOnTheSameRowUntilAnotherRow) {
  THavelin* image = FlyingImage();
  const int row = 3 + grid_->GetFixedRows();
  RestOver(CellCentre(image, row));
  ASSERT_NE(image->GetEnlargeImage(), nullptr);
  image->CloseUp();
  RestOver(CellCentre(image, row));
  EXPECT_EQ(image->GetEnlargeImage(), nullptr) << "no reopening on the same row";
  RestOver(CellCentre(image, row + 1));
  EXPECT_EQ(ViewShows(image, CodeOfBuffer(4)), "");
  // Leaving the grid closes the view and arms the fly-over again.
  const int closeUps = log_.closeUps;
  RestOver(form_->ClientToScreen(TPoint{form_->GetClientWidth() - 5, form_->GetClientHeight() - 5}));
  EXPECT_EQ(image->GetEnlargeImage(), nullptr);
  EXPECT_EQ(log_.closeUps, closeUps + 1);
  EXPECT_TRUE(image->GetFlyOverArmed());
}

TEST_F(FlyOverTest, ARowPastTheRecordsCountsAsNotOver) {
  // Only three countries: the grid shows empty rows below them.
  table_->Close();
  ASSERT_EQ(Sql("DELETE FROM Country WHERE Code NOT IN ('DE','FR','SE');"), "");
  table_->Open();
  THavelin* image = FlyingImage();
  TDataLink* link = Source()->GetDataLink();
  ASSERT_EQ(link->GetRecordCount(), 3);
  RestOver(CellCentre(image, 6 + grid_->GetFixedRows()));
  EXPECT_EQ(image->GetEnlargeImage(), nullptr);
  RestOver(CellCentre(image, 2 + grid_->GetFixedRows()));
  EXPECT_EQ(ViewShows(image, "SE"), "");
}

TEST_F(FlyOverTest, RemovingFlyOverKillsTheTimer) {
  THavelin* image = FlyingImage();
  TMessageTap tap(image->GetHandle());
  D().Advance(250);
  EXPECT_TRUE(tap.Saw(WM_TIMER));
  image->GetEnlargeOptions()->SetEnlargeWhen(TEnlargeWhens{ewDblClick});
  tap.seen.clear();
  D().Advance(500);
  EXPECT_FALSE(tap.Saw(WM_TIMER));
  RestOver(CellCentre(image, 2 + grid_->GetFixedRows()));
  EXPECT_EQ(image->GetEnlargeImage(), nullptr);
  // Adding it starts the 100 ms check again.
  image->GetEnlargeOptions()->SetEnlargeWhen(TEnlargeWhens{ewFlyOver});
  D().Advance(150);
  EXPECT_TRUE(tap.Saw(WM_TIMER));
}

TEST_F(FlyOverTest, APlainImageReopensOnlyAfterTheMouseHasLeft) {
  THavelin* image = NewPlainImage(20, 330, 101, 33);
  image->GetEnlargeOptions()->SetEnlargeWhen(TEnlargeWhens{ewFlyOver});
  table_->Locate("Code", Variant(std::string("FR")), {});
  form_->Show();
  D().RunUntilIdle();
  const TPoint over = image->ClientToScreen(TPoint{50, 16});
  RestOver(over);
  EXPECT_EQ(ViewShows(image, "FR"), "");
  // A click on the view closes it; it stays closed while the mouse stays.
  ClickOn(image->GetEnlargeImage());
  D().RunUntilIdle();
  EXPECT_EQ(image->GetEnlargeImage(), nullptr);
  RestOver(over);
  EXPECT_EQ(image->GetEnlargeImage(), nullptr);
  RestOver(form_->ClientToScreen(TPoint{form_->GetClientWidth() - 5, form_->GetClientHeight() - 5}));
  RestOver(over);
  EXPECT_EQ(ViewShows(image, "FR"), "");
}

}  // namespace
