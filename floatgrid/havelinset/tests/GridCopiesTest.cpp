// The image floating in the Flag column of a data grid: every visible row shows its own flag
// (probed against netpbm's reading), in browse and while inserting, the link's active record
// unchanged after every paint, and a Post after such paints adds exactly the new row.
#include "HavelinFixture.h"

#include <rtl/Strings.h>

namespace {

class GridCopiesTest : public HavelinTest {
protected:
  // Repaints the grid and probes every visible row that holds a record, except the row of
  // the skipped buffer.
  void ProbeAllRows(THavelin* image, int skipRecord = -1) {
    TDataLink* link = Source()->GetDataLink();
    const int active = link->GetActiveRecord();
    grid_->Invalidate();
    D().RunUntilIdle();
    EXPECT_EQ(link->GetActiveRecord(), active) << "the paint restores the active record";
    auto shot = D().CaptureWindow(grid_->GetHandle(), true);
    ASSERT_TRUE(shot);
    int probed = 0;
    for (int record = 0; record < link->GetRecordCount(); ++record) {
      if (record == skipRecord || record == active) continue;
      const int row = record + grid_->GetFixedRows();
      const TRect cell = grid_->CellRect(grid_->GetCol(), row);
      if (cell.bottom <= 0 || cell.bottom > grid_->GetClientHeight()) continue;  // not wholly shown
      EXPECT_EQ(ProbeRow(*shot, image, row, CodeOfBuffer(record)), "");
      ++probed;
    }
    EXPECT_GE(probed, 8);
    EXPECT_TRUE(log_.errors.empty()) << (log_.errors.empty() ? "" : log_.errors.front());
  }
  std::string Snapshot() {
    return Sql("SELECT Code, Name, length(Flag), hex(substr(Flag, 1, 40)), hex(substr(Flag, -40)) FROM Country ORDER BY Code;");
  }
};

TEST_F(GridCopiesTest, EveryVisibleRowShowsItsOwnFlagInBrowse) {
  THavelin* image = NewGridImage();
  ASSERT_TRUE(image->GetGridParent()->GetAttached());
  ProbeAllRows(image);
  // Further down the table, 8-bit and header-prefixed flags among them.
  table_->MoveBy(40);
  D().RunUntilIdle();
  ProbeAllRows(image);
}

TEST_F(GridCopiesTest, WhileInsertingOtherRowsReadTheirFlagsAndPostAddsOnlyTheNewRow) {
  THavelin* image = NewGridImage();
  const std::string before = Snapshot();
  table_->MoveBy(5);
  D().RunUntilIdle();
  table_->Insert();
  D().RunUntilIdle();
  ASSERT_EQ(table_->GetState(), dsInsert);
  TDataLink* link = Source()->GetDataLink();
  ProbeAllRows(image, link->GetActiveRecord());
  ProbeAllRows(image, link->GetActiveRecord());
  // The dataset's own record is still the new one.
  table_->FieldByName("Code")->SetAsString("ZZ");
  table_->FieldByName("Name")->SetAsString("Zedland");
  table_->Post();
  EXPECT_EQ(TrimRight(Sql("SELECT count(*) FROM Country;")), "250");
  EXPECT_EQ(TrimRight(Sql("SELECT Name, Flag IS NULL FROM Country WHERE Code='ZZ';")), "Zedland|1");
  std::string after = Sql("SELECT Code, Name, length(Flag), hex(substr(Flag, 1, 40)), hex(substr(Flag, -40)) FROM Country WHERE Code<>'ZZ' ORDER BY Code;");
  EXPECT_TRUE(after == before) << "no other row changed";
}

TEST_F(GridCopiesTest, CancelAndNextAfterCopiesActOnTheDataSetsOwnRecord) {
  THavelin* image = NewGridImage();
  table_->MoveBy(3);
  D().RunUntilIdle();
  const std::string code = table_->FieldByName("Code")->GetAsString();
  table_->Insert();
  ProbeAllRows(image, Source()->GetDataLink()->GetActiveRecord());
  table_->Cancel();
  EXPECT_EQ(table_->FieldByName("Code")->GetAsString(), code);
  table_->Insert();
  ProbeAllRows(image, Source()->GetDataLink()->GetActiveRecord());
  table_->FieldByName("Code")->SetAsString("ZY");
  table_->Next();  // posts the new record and moves on
  EXPECT_EQ(TrimRight(Sql("SELECT count(*) FROM Country WHERE Code='ZY';")), "1");
  EXPECT_EQ(TrimRight(Sql("SELECT count(*) FROM Country;")), "250");
}

}  // namespace
