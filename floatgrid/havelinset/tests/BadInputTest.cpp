// Bad pictures in the table: truncated, flipped and oversized BMPs, wrong graphic headers and
// bytes that are no bitmap. Their copies, the view and the fly-over show empty pictures, the
// active record stays, and no exception reaches the application.
#include "HavelinFixture.h"

#include <gdi/Picture.h>

#include <fstream>

namespace {

class BadInputTest : public HavelinTest {
protected:
  void SetUp() override {
    HavelinTest::SetUp();
    const std::string good = flagsDir_ + "/AD.blob";  // a 24-bit flag without a header
    std::ifstream in(good, std::ios::binary);
    bmp_.assign(std::istreambuf_iterator<char>(in), {});
    ASSERT_GT(bmp_.size(), 1000u);
  }
  // Stores bytes as the flag of the first countries (by code order), written by sqlite3.
  void Store(const std::vector<std::string>& blobs) {
    table_->Close();
    std::string sql = "BEGIN;";
    for (std::size_t i = 0; i < blobs.size(); ++i) {
      const std::string path = Root() + "/bad" + std::to_string(i) + ".blob";
      std::ofstream(path, std::ios::binary).write(blobs[i].data(), std::streamsize(blobs[i].size()));
      sql += "UPDATE Country SET Flag=readfile('" + path + "') WHERE Code=(SELECT Code FROM Country ORDER BY Code LIMIT 1 OFFSET " +
             std::to_string(i) + ");";
    }
    ASSERT_EQ(Sql(sql + "COMMIT;"), "");
    table_->Open();
  }
  static std::string Header(std::uint32_t size, unsigned type = 0x0100) {
    std::string h(8, '\0');
    h[0] = 1;
    h[2] = char(type & 0xFF);
    h[3] = char(type >> 8);
    for (int i = 0; i < 4; ++i) h[4 + i] = char((size >> (8 * i)) & 0xFF);
    return h;
  }
  std::string bmp_;
};

TEST_F(BadInputTest, BadBlobsPaintEmptyAndRaiseNothing) {
  std::string flipped = bmp_;
  for (std::size_t i = 14; i < 54; ++i) flipped[i] = char(~flipped[i]);  // the info header
  std::string huge = bmp_;
  // Width and height of 60000 by 60000: more than any surface.
  for (int at : {18, 22}) {
    huge[at] = char(0x60);
    huge[at + 1] = char(0xEA);
    huge[at + 2] = 0;
    huge[at + 3] = 0;
  }
  const std::vector<std::string> blobs = {
      bmp_.substr(0, 40),                                              // truncated in the headers
      bmp_.substr(0, bmp_.size() / 2),                                 // truncated in the pixels
      flipped,                                                         // flipped header bits
      huge,                                                            // oversized
      Header(std::uint32_t(bmp_.size() + 5)) + bmp_,                   // header claiming another size
      Header(std::uint32_t(bmp_.size()), 0x0200) + bmp_,               // header of another type
      Header(0),                                                       // a header alone
      std::string("not a picture at all"),
  };
  Store(blobs);
  THavelin* image = NewGridImage();
  TDataLink* link = Source()->GetDataLink();
  for (bool inserting : {false, true}) {
    if (inserting) {
      table_->MoveBy(10);
      table_->Insert();
      D().RunUntilIdle();
    }
    const int active = link->GetActiveRecord();
    grid_->Invalidate();
    D().RunUntilIdle();
    EXPECT_EQ(link->GetActiveRecord(), active);
  }
  table_->Cancel();
  table_->First();
  D().RunUntilIdle();
  // Fly-over and view over the bad rows: empty pictures.
  image->GetEnlargeOptions()->SetEnlargeWhen(TEnlargeWhens{ewFlyOver});
  for (int record = 0; record < int(blobs.size()); ++record) {
    D().MoveTo(CellCentre(image, record + grid_->GetFixedRows()).x, CellCentre(image, record + grid_->GetFixedRows()).y);
    D().Advance(250);
    D().RunUntilIdle();
    if (TEnlargeImage* view = image->GetEnlargeImage()) {
      TGraphic* g = view->GetPicture()->GetGraphic();
      EXPECT_TRUE(!g || g->Empty()) << "record " << record;
    }
    EXPECT_EQ(link->GetActiveRecord(), 0);
  }
  EXPECT_TRUE(log_.errors.empty()) << (log_.errors.empty() ? "" : log_.errors.front());
}

}  // namespace
