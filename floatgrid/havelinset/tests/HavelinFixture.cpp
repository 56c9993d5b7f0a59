/*
 * Moves the inherited table to a private copy of the flag database, builds floating and plain
 * images on its Flag field, and compares painted pixels with the flags' PPM files. The database is
 * copied for each test, while the decoded PPMs stay cached for the whole process. Events from the
 * images and exceptions reaching Application end up in log_, where the tests read them.
 */
#include "HavelinFixture.h"

#include <testing/Required.h>

#include <filesystem>
#include <fstream>
#include <sstream>

std::string HavelinTest::flagsDir_ = HAVELIN_FLAGS_DIR;

// Any header problem, a file that cannot be opened included, gives an image of width 0, which
// ProbeRow tests for. A maximum of 255 is required because each sample is read as one byte.
TPpm TPpm::Load(const std::string& fileName) {
  TPpm image;
  std::ifstream in(fileName, std::ios::binary);
  std::string magic;
  int maxValue = 0;
  in >> magic >> image.width >> image.height >> maxValue;
  // Takes the single whitespace byte that ends the P6 header; left in the stream, it would shift
  // every colour sample by one.
  in.get();
  if (magic != "P6" || image.width <= 0 || image.height <= 0 || maxValue != 255) return TPpm{};
  std::vector<unsigned char> raw(std::size_t(image.width) * image.height * 3);
  in.read(reinterpret_cast<char*>(raw.data()), std::streamsize(raw.size()));
  image.pixels.resize(std::size_t(image.width) * image.height);
  for (std::size_t i = 0; i < image.pixels.size(); ++i) image.pixels[i] = RGB(raw[i * 3], raw[i * 3 + 1], raw[i * 3 + 2]);
  return image;
}

void HavelinTest::SetUp() {
  GridFloatTest::SetUp();
  ASSERT_TRUE(testing_support::ToolInstalled("sqlite3", "sqlite3"));
  ASSERT_TRUE(std::filesystem::exists(flagsDir_ + "/countries.sqlite"))
      << "the flag table is built with the tests (python3, netpbm, iso-codes and iso-flags-png-320x240)";
  table_->Close();
  file_ = Root() + "/countries.sqlite";
  std::filesystem::copy_file(flagsDir_ + "/countries.sqlite", file_);
  table_->SetDatabaseName(file_);
  table_->SetTableName("Country");
  table_->Open();
  Application->OnException = TExceptionEvent(&log_, &THavelinLog::Error);
}

void HavelinTest::TearDown() {
  // Application outlives the fixture, so a handler left here would point at a destroyed log_.
  Application->OnException = nullptr;
  GridFloatTest::TearDown();
}

const TPpm& HavelinTest::Flag(const std::string& code) {
  // Shared by all tests in the process. Map entries do not move when others are added, so returned
  // references stay valid. A failed load is cached too.
  static std::map<std::string, TPpm> cache;
  auto it = cache.find(code);
  if (it == cache.end()) it = cache.emplace(code, TPpm::Load(flagsDir_ + "/" + code + ".ppm")).first;
  return it->second;
}

THavelin* HavelinTest::NewGridImage() {
  auto* image = Add<THavelin>(form_, 20, 330, 80, 40);
  image->SetName("Havelin1");
  image->SetDataSource(source_);
  image->SetDataField("Flag");
  image->GetGridParent()->SetField("Flag");
  image->GetGridParent()->SetGrid(grid_);
  image->OnEnlarge = {&log_, &THavelinLog::Enlarge};
  image->OnCloseUp = {&log_, &THavelinLog::CloseUp};
  // The image is built by hand, not streamed, so Loaded is called here, once the properties are
  // set.
  image->Loaded();
  ShowForm();
  SelectField("Flag");
  return image;
}

THavelin* HavelinTest::NewPlainImage(int x, int y, int w, int h) {
  auto* image = Add<THavelin>(form_, x, y, w, h);
  image->SetName("Havelin2");
  image->SetDataSource(source_);
  image->SetDataField("Flag");
  image->OnEnlarge = {&log_, &THavelinLog::Enlarge};
  image->OnCloseUp = {&log_, &THavelinLog::CloseUp};
  image->Loaded();
  return image;
}

std::string HavelinTest::CodeOfBuffer(int record) {
  TDataLink* link = Source()->GetDataLink();
  const int saved = link->GetActiveRecord();
  // Field reads follow the link's active record, so it is moved for the read and then put back.
  link->SetActiveRecord(record);
  std::string code = table_->FieldByName("Code")->GetAsString();
  link->SetActiveRecord(saved);
  return code;
}

std::string HavelinTest::ProbeRow(const gdi::Surface& shot, THavelin* image, int row, const std::string& code) {
  const TPpm& flag = Flag(code);
  if (flag.width == 0) return "no flag for " + code;
  // Takes the grid's current column, so the Flag column must still be selected.
  const TRect cell = grid_->CellRect(grid_->GetCol(), row);
  const int cw = image->GetClientWidth(), ch = image->GetClientHeight();
  // The picture stands centred in the image's client area, which fills the cell.
  const int ox = (cw - flag.width) / 2, oy = (ch - flag.height) / 2;
  std::ostringstream out;
  const int pts[][2] = {{cw / 2, ch / 2}, {cw / 4, ch / 4}, {cw * 3 / 4, ch / 4}, {cw / 4, ch * 3 / 4}, {cw * 3 / 4, ch * 3 / 4}};
  for (const auto& p : pts) {
    const int fx = p[0] - ox, fy = p[1] - oy;
    // A client smaller than the flag gives negative offsets: at 80x40, ox = -120 and oy = -100, so
    // the point 40,20 maps to flag pixel 160,120. In a larger client, points in the margin around
    // the flag are skipped.
    if (fx < 0 || fy < 0 || fx >= flag.width || fy >= flag.height) continue;
    const COLORREF seen = shot.ColorOf(shot.GetValue(cell.left + p[0], cell.top + p[1]));
    if (seen != flag.At(fx, fy))
      out << code << " row " << row << " at " << p[0] << "," << p[1] << ": " << std::hex << seen << " not "
          << flag.At(fx, fy) << std::dec << "; ";
  }
  return out.str();
}

TPoint HavelinTest::CellCentre(THavelin*, int row) {
  const TRect cell = grid_->CellRect(grid_->GetCol(), row);
  return grid_->ClientToScreen(TPoint{(cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2});
}
