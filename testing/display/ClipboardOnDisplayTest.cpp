// The clipboard on a display is the display's: xclip (another program on the same private X
// server) reads what the collection's programs copy and gives them what it holds, text
// converted between the programs' code page and UTF-8, pictures as PNG and BMP; what another
// program offers is checked before use.
#include <algorithm>

#include <gdi/BmpCodec.h>
#include <gdi/Dib.h>
#include <gdi/Handles.h>
#include <gdi/PngExport.h>
#include <gdi/Surface.h>
#include <pennaby/PennabyForm.h>
#include <testing/FormTest.h>
#include <testing/TempRoot.h>
#include <vcl/StdCtrls.h>
#include <win/Desktop.h>
#include <win/System.h>

#include "XDisplay.h"

using namespace display_test;

namespace {

std::string OnDisplay(const std::string& command) {
  return "DISPLAY=" + XServer::Get().Display() + " " + command;
}

// Puts a file on the display's clipboard as xclip does for a user (xclip stays as the owner
// until another program takes the clipboard or the display ends).
void XclipPut(const std::string& file, const std::string& target) {
  int status = 0;
  testing_support::RunCommand(OnDisplay("xclip -i -selection clipboard -t '" + target + "' '" + file +
                                        "' >/dev/null 2>&1"),
                              &status);
  ASSERT_EQ(status, 0) << "xclip could not take the clipboard";
}

// What xclip reads from the display's clipboard as `target` (raw bytes, written to a file).
std::string XclipGet(const std::string& file, const std::string& target, int* status = nullptr) {
  testing_support::RunCommand(OnDisplay("xclip -o -selection clipboard -t '" + target + "' > '" + file + "' 2>/dev/null"),
                              status);
  return testing_support::ReadFile(file);
}

// Waits until xclip reads `wanted` as UTF8_STRING; returns the last reading.
std::string XclipTextUntil(const std::string& file, const std::string& wanted) {
  std::string seen;
  for (Deadline deadline;; Deadline::NextLook()) {
    seen = XclipGet(file, "UTF8_STRING");
    if (seen == wanted || deadline.Passed()) return seen;
  }
}

std::string TextOfUnits(HANDLE h) {
  std::string out;
  const auto* p = static_cast<const unsigned char*>(GlobalLock(h));
  if (!p) return out;
  for (std::size_t i = 0; i + 1 < GlobalSize(h); i += 2) {
    unsigned u = p[i] | (p[i + 1] << 8);
    if (!u) break;
    char hex[8];
    std::snprintf(hex, sizeof hex, u < 0x80 ? "%c" : "<%04X>", u);
    out += hex;
  }
  GlobalUnlock(h);
  return out;
}

// A picture of noise (it compresses badly, so its PNG and BMP are bigger than one request of
// the display: they go piece by piece).
std::unique_ptr<gdi::Surface> NoisePicture(int width, int height) {
  auto s = std::make_unique<gdi::Surface>(width, height, 32);
  unsigned state = 12345;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      state = state * 1103515245u + 12345u;
      s->SetValue(x, y, s->ValueOf(RGB(state >> 24, state >> 16, state >> 8)));
    }
  return s;
}

// This test process shares its clipboard with the private display.
class ClipboardShared : public testing_support::FormTest {
protected:
  void SetUp() override {
    ASSERT_TRUE(XServer::Get().Error().empty()) << XServer::Get().Error();
    FormTest::SetUp();
    ASSERT_TRUE(win::ShareClipboardWithDisplay(XServer::Get().Display()));
  }
  void TearDown() override {
    // Taking the clipboard back ends the xclip still serving it.
    win::SetClipboardText("");
    win::ShareClipboardWithDisplay("");
    FormTest::TearDown();
  }
  std::string Path(const std::string& name) { return root_.Path(name); }
  // Waits until another program's data is seen here (the sequence number moves on).
  bool SeesNewData(DWORD before) {
    for (Deadline deadline;; Deadline::NextLook()) {
      if (GetClipboardSequenceNumber() != before) return true;
      if (deadline.Passed()) return false;
    }
  }
  testing_support::TempRoot root_{"clipboard"};
};

struct TextCase {
  const char* name;
  const char* utf8;      // on the display
  const char* ansi;      // in the program (its code page)
  const char* units;     // CF_UNICODETEXT, non-ASCII as <XXXX>
  bool roundTrips;       // the program's text gives the display's text back
};

const TextCase kTextCases[] = {
    {"ASCII", "plain text", "plain text", "plain text", true},
    {"code page letters", "Gr\u00fc\u00dfe \u2013 \u00a35 caf\u00e9", "Gr\xfc\xdf" "e \x96 \xa3" "5 caf\xe9",
     "Gr<00FC><00DF>e <2013> <00A3>5 caf<00E9>", true},
    {"line ends", "one\ntwo\n", "one\r\ntwo\r\n", "one\r\ntwo\r\n", true},
    {"outside the code page", "\u03a9 and \U0001F600", "? and ?", "<03A9> and <D83D><DE00>", false},
    {"malformed UTF-8", "a\xff" "b\xc3", "a?b?", "a<FFFD>b<FFFD>", false},
};

TEST_F(ClipboardShared, TextFromAnotherProgramArrivesInTheCodePageAndAsUnicode) {
  for (const TextCase& c : kTextCases) {
    SCOPED_TRACE(c.name);
    testing_support::WriteFile(Path("in.txt"), c.utf8);
    const DWORD before = GetClipboardSequenceNumber();
    XclipPut(Path("in.txt"), "UTF8_STRING");
    ASSERT_TRUE(SeesNewData(before)) << "the display's new text was never seen";
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_TEXT));
    EXPECT_EQ(win::GetClipboardText(), c.ansi);
    ASSERT_TRUE(OpenClipboard(nullptr));
    EXPECT_EQ(TextOfUnits(GetClipboardData(CF_UNICODETEXT)), c.units);
    CloseClipboard();
  }
}

TEST_F(ClipboardShared, TextCopiedHereIsReadByAnotherProgramAsUtf8AndLatin1) {
  for (const TextCase& c : kTextCases) {
    if (!c.roundTrips) continue;
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(win::SetClipboardText(c.ansi));
    EXPECT_EQ(XclipTextUntil(Path("out.txt"), c.utf8), c.utf8);
    EXPECT_EQ(XclipGet(Path("out.txt"), "text/plain;charset=utf-8"), c.utf8);
    // STRING is Latin-1: the en dash has no place there.
    std::string latin1;
    for (char ch : std::string(c.ansi)) latin1 += ch == '\x96' ? '?' : ch == '\r' ? '\0' : ch;
    latin1.erase(std::remove(latin1.begin(), latin1.end(), '\0'), latin1.end());
    EXPECT_EQ(XclipGet(Path("out.txt"), "STRING"), latin1);
    const std::string targets = XclipGet(Path("targets.txt"), "TARGETS");
    EXPECT_NE(targets.find("UTF8_STRING"), std::string::npos) << targets;
    EXPECT_EQ(targets.find("image/png"), std::string::npos) << "no picture was copied: " << targets;
  }
}

// A picture copied here is read back whole as PNG and as BMP (both bigger than one request:
// sent piece by piece), and one from another program arrives as a bitmap.
TEST_F(ClipboardShared, PicturesGoBothWaysAsPngAndBmp) {
  auto noise = NoisePicture(640, 480);
  const Image expected = FromSurface(*noise);
  ASSERT_TRUE(OpenClipboard(nullptr));
  EmptyClipboard();
  ASSERT_NE(SetClipboardData(CF_BITMAP, gdi::CreateBitmapFromSurface(std::make_unique<gdi::Surface>(*noise))), nullptr);
  CloseClipboard();

  const std::string targets = XclipGet(Path("targets.txt"), "TARGETS");
  EXPECT_NE(targets.find("image/png"), std::string::npos) << targets;
  EXPECT_NE(targets.find("image/bmp"), std::string::npos) << targets;
  const std::string png = XclipGet(Path("out.png"), "image/png");
  ASSERT_GT(png.size(), 300000u) << "too small to need pieces: the test would not test them";
  Image fromPng = ReadPng(Path("out.png"));
  EXPECT_TRUE(fromPng.rgb == expected.rgb && fromPng.width == expected.width) << "the PNG differs";
  const std::string bmp = XclipGet(Path("out.bmp"), "image/bmp");
  auto bmpSurface = gdi::ReadBmp(reinterpret_cast<const Byte*>(bmp.data()), bmp.size());
  ASSERT_TRUE(bmpSurface);
  Image fromBmp = FromSurface(*bmpSurface);
  EXPECT_TRUE(fromBmp.rgb == expected.rgb && fromBmp.width == expected.width) << "the BMP differs";

  // Another program's PNG, then its BMP.
  for (const char* target : {"image/png", "image/bmp"}) {
    SCOPED_TRACE(target);
    const std::string file = std::string(target) == "image/png" ? Path("out.png") : Path("out.bmp");
    const DWORD before = GetClipboardSequenceNumber();
    XclipPut(file, target);
    ASSERT_TRUE(SeesNewData(before));
    ASSERT_TRUE(IsClipboardFormatAvailable(CF_BITMAP));
    ASSERT_TRUE(OpenClipboard(nullptr));
    gdi::Surface* s = gdi::SurfaceOf(static_cast<HBITMAP>(GetClipboardData(CF_BITMAP)));
    ASSERT_NE(s, nullptr);
    Image got = FromSurface(*s);
    EXPECT_TRUE(got.rgb == expected.rgb && got.width == expected.width) << "the picture differs";
    EXPECT_NE(GetClipboardData(CF_DIB), nullptr);
    CloseClipboard();
  }
}

// Damaged pictures from another program are refused: no bitmap, and the program goes on.
TEST_F(ClipboardShared, DamagedPicturesFromAnotherProgramAreRefused) {
  auto small = NoisePicture(40, 30);
  const auto goodPng = gdi::EncodePng(*small);
  const auto goodBmp = gdi::WriteBmp(*small);
  std::string truncatedPng(goodPng.begin(), goodPng.begin() + long(goodPng.size() / 2));
  std::string truncatedBmp(goodBmp.begin(), goodBmp.begin() + long(goodBmp.size() / 2));
  std::string hugeBmp(goodBmp.begin(), goodBmp.end());
  hugeBmp[18] = '\xff', hugeBmp[19] = '\xff', hugeBmp[20] = '\xff', hugeBmp[21] = '\x7f';  // width 2^31-1
  struct Case {
    const char* name;
    const char* target;
    std::string bytes;
  };
  const Case cases[] = {{"garbage PNG", "image/png", "not a picture at all"},
                        {"truncated PNG", "image/png", truncatedPng},
                        {"truncated BMP", "image/bmp", truncatedBmp},
                        {"BMP of an impossible width", "image/bmp", hugeBmp}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing_support::WriteFile(Path("bad"), c.bytes);
    const DWORD before = GetClipboardSequenceNumber();
    XclipPut(Path("bad"), c.target);
    ASSERT_TRUE(SeesNewData(before));
    ASSERT_TRUE(OpenClipboard(nullptr));
    EXPECT_EQ(GetClipboardData(CF_BITMAP), nullptr);
    EXPECT_EQ(GetClipboardData(CF_DIB), nullptr);
    CloseClipboard();
  }
}

// ---- The programs ----------------------------------------------------------------------------

class ProgramsShareTheClipboard : public testing_support::FormTest {
protected:
  void SetUp() override {
    ASSERT_TRUE(XServer::Get().Error().empty()) << XServer::Get().Error();
    FormTest::SetUp();
  }
  void TearDown() override {
    // xclip may still own the clipboard: a new owner ends it.
    testing_support::RunCommand(OnDisplay("printf x | xclip -i -loops 1 -selection clipboard >/dev/null 2>&1 &"));
    testing_support::RunCommand(OnDisplay("xclip -o -selection clipboard >/dev/null 2>&1"));
    FormTest::TearDown();
  }
  std::unique_ptr<Program> Start(const std::string& name) {
    auto p = std::make_unique<Program>(std::string(TEST_BINARY_DIR "/") + name, root_.Work());
    EXPECT_TRUE(p->WaitForWindow()) << p->Failure();
    p->CaptureSteady("started");
    return p;
  }
  std::string Path(const std::string& name) { return root_.Path(name); }
  testing_support::TempRoot root_{"clipprograms"};
};

// Ctrl+C in Pennaby's amount box: the display's clipboard holds the amount.
TEST_F(ProgramsShareTheClipboard, PennabyCopiesTheAmountForOtherPrograms) {
  TPennabyForm::RegisterFormClasses();
  TPennabyForm* form = nullptr;
  Application->CreateForm(&form);
  form->Show();
  D().RunUntilIdle();
  TPoint at = form->AmountEdit->ClientToScreen(TPoint{form->AmountEdit->GetWidth() / 2, form->AmountEdit->GetHeight() / 2});

  auto program = Start("Pennaby");
  ASSERT_TRUE(program->XDoTool("mousemove " + std::to_string(at.x) + " " + std::to_string(at.y) +
                               " click 1 type 1234.5"));
  ASSERT_TRUE(program->XDoTool("key Home shift+End ctrl+c"));
  EXPECT_EQ(XclipTextUntil(Path("out.txt"), "1234.5"), "1234.5");
  ASSERT_TRUE(program->Close());
  EXPECT_EQ(program->WaitForExit(), 0) << program->Output();
}

// Text xclip holds is pasted into xbasedemo's memo by Ctrl+V; the memo's text copied again
// comes back as it went in (non-ASCII letters through the code page).
TEST_F(ProgramsShareTheClipboard, XbasedemoPastesTextFromAnotherProgramAndCopiesItBack) {
  auto program = Start("xbasedemo");
  for (const TextCase& c : kTextCases) {
    if (!c.roundTrips) continue;
    SCOPED_TRACE(c.name);
    testing_support::WriteFile(Path("in.txt"), c.utf8);
    XclipPut(Path("in.txt"), "UTF8_STRING");
    ASSERT_TRUE(program->XDoTool("key ctrl+Home ctrl+shift+End Delete ctrl+v"));
    ASSERT_TRUE(program->XDoTool("key ctrl+Home ctrl+shift+End ctrl+c"));
    EXPECT_EQ(XclipTextUntil(Path("out.txt"), c.utf8), c.utf8);
  }
  ASSERT_TRUE(program->Close());
  EXPECT_EQ(program->WaitForExit(), 0) << program->Output();
}

// File > PrintScreen > Copy to Clipboard: xclip reads the screen as it was copied, as PNG.
// The copy is made while the drop-down menus still show (the program copies at once, before
// anything under them is drawn again).
TEST_F(ProgramsShareTheClipboard, XbasedemoCopiesTheScreenAsAPictureOtherProgramsRead) {
  auto program = Start("xbasedemo");
  ASSERT_TRUE(program->XDoTool("mousemove 5 5"));
  Image before = program->CaptureSteady("before the menus");
  Image menus = program->InputChanging("key alt+f p", before, "the PrintScreen menu open");
  Image box = program->InputChanging("key c", menus, "the box saying the copy is done");
  KeepPicture(box, "copy-done-box");
  int status = 1;
  std::string png;
  for (Deadline deadline;; Deadline::NextLook()) {
    png = XclipGet(Path("screen.png"), "image/png", &status);
    if ((status == 0 && !png.empty()) || deadline.Passed()) break;
  }
  ASSERT_FALSE(png.empty()) << "no picture on the display's clipboard";
  Image copied = ReadPng(Path("screen.png"));
  KeepPicture(copied, "copied-screen");
  // Every pixel is the screen's at the copy: with the menus open, or as they were closing
  // (the menu bar is drawn again before the copy is made).
  ASSERT_EQ(copied.width, menus.width);
  ASSERT_EQ(copied.height, menus.height);
  int fromMenus = 0, neither = 0;
  for (std::size_t i = 0; i < copied.rgb.size(); ++i) {
    if (copied.rgb[i] == menus.rgb[i]) ++fromMenus;
    else if (copied.rgb[i] != before.rgb[i]) ++neither;
  }
  EXPECT_EQ(neither, 0) << "pixels the screen never showed";
  EXPECT_GT(fromMenus, int(copied.rgb.size()) * 99 / 100) << "not the screen with the menus open";
  ASSERT_TRUE(program->XDoTool("key Return"));
  ASSERT_TRUE(program->Close());
  EXPECT_EQ(program->WaitForExit(), 0) << program->Output();
}

}  // namespace
