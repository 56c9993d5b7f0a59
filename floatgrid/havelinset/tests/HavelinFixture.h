// The fixture of the image tests: the grid-floating fixture's form and data grid, switched to
// a copy of the flag table (every iso-codes country with its 320x240 flag as a BMP, built by
// make_flags.py with netpbm and sqlite3), with the netpbm reading of each flag as the oracle
// the painted pixels are probed against.
#pragma once
#include "../../gridfloat/tests/GridFloatFixture.h"

#include <gdi/Surface.h>
#include <havelinset/Havelin.h>

#include <map>
#include <string>
#include <vector>

// A P6 image read from a file: 0x00BBGGRR colours.
struct TPpm {
  int width = 0;
  int height = 0;
  std::vector<COLORREF> pixels;
  COLORREF At(int x, int y) const { return pixels[std::size_t(y) * width + x]; }
  static TPpm Load(const std::string& fileName);
};

// Records what an image reports.
class THavelinLog : public TObject {
public:
  std::vector<TEnlargeState> enlarges;
  int closeUps = 0;
  std::vector<std::string> errors;
  void Enlarge(TObject*, TEnlargeState state, TPoint) { enlarges.push_back(state); }
  void CloseUp(TObject*) { ++closeUps; }
  void Error(TObject*, Exception* e) { errors.push_back(e ? e->GetMessage() : std::string("?")); }
};

class HavelinTest : public GridFloatTest {
protected:
  void SetUp() override;
  void TearDown() override;
  // The flag of a country as netpbm reads the stored bitmap.
  const TPpm& Flag(const std::string& code);
  // An image floating over the Flag column (attached as loading a form attaches it), the
  // grid focused on that column.
  THavelin* NewGridImage();
  // An image on the form beside the grid, bound to the Flag field, not floating.
  THavelin* NewPlainImage(int x = 20, int y = 330, int w = 101, int h = 33);
  // The code of the record in the grid link's buffer, the active record left as it was.
  std::string CodeOfBuffer(int record);
  // Probes the painted copy of the Flag cell of a grid row against its flag: the centre and
  // four points around it. Returns "" or what differs.
  std::string ProbeRow(const gdi::Surface& shot, THavelin* image, int row, const std::string& code);
  // The screen point in the middle of the Flag cell of a grid row.
  TPoint CellCentre(THavelin* image, int row);
  THavelinLog log_;
  static std::string flagsDir_;
};
