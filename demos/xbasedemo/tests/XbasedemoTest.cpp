// xbasedemo driven headless: the screen print's capture saved, copied and printed, cancelled
// dialogs, F9, the first of two components, a main form without one, and the memo's groups.
#include <xbasedemo/Main_32.h>

#include <gdi/Dib.h>
#include <gdi/Graphic.h>
#include <gdi/Surface.h>
#include <testing/FormTest.h>
#include <testing/TestOutput.h>
#include <classes/TypInfo.h>
#include <vcl/Dialogs.h>
#include <vcl/StdCtrls.h>
#include <win/Desktop.h>
#include <vcl/Menus.h>
#include <win/Messages.h>
#include <win/System.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include <unistd.h>

namespace fs = std::filesystem;
using testing_support::RunCommand;

namespace {

class Xbasedemo : public testing_support::FormTest {
protected:
  void SetUp() override {
    FormTest::SetUp();
    oldDir_ = fs::current_path();
    fs::current_path(Root());
    TForm1::RegisterFormClasses();
    Application->CreateForm(&form);
    ASSERT_NE(form, nullptr);
    form->Show();
    D().RunUntilIdle();
    vcl::dialogs::SetDialogHook([this](TCustomForm* dialog) {
      cursors.push_back(Screen->GetCursor());
      std::string text = dialog->GetCaption();
      if (auto* message = dynamic_cast<TControl*>(dialog->FindComponent("Message"))) text = message->GetText();
      dialogs.push_back(text);
      if (!answers.empty()) {
        auto answer = answers.front();
        answers.erase(answers.begin());
        WhenIdle([answer, dialog] { answer(dialog); });
      }
    });
  }
  void TearDown() override {
    vcl::dialogs::SetDialogHook(nullptr);
    FormTest::TearDown();
    fs::current_path(oldDir_);
  }
  std::string PdfFolder() const { return std::string(std::getenv("COLLECTION_SETTINGS_ROOT")) + "/printouts"; }
  std::vector<fs::path> Pdfs() const {
    std::vector<fs::path> out;
    if (fs::exists(PdfFolder()))
      for (auto& e : fs::directory_iterator(PdfFolder())) out.push_back(e.path());
    return out;
  }
  // The screen's pixels as 0xRRGGBB, top row first.
  static std::vector<unsigned> ScreenPixels(const gdi::Surface& s) {
    std::vector<unsigned> out;
    for (int y = 0; y < s.Height(); ++y)
      for (int x = 0; x < s.Width(); ++x) out.push_back(s.Row32(y)[x] & 0xFFFFFF);
    return out;
  }
  void Press(int key) {
    answers.push_back([this, key](TCustomForm*) { D().Key(key); });
  }

  TForm1* form = nullptr;
  std::vector<std::string> dialogs;
  std::vector<TCursor> cursors;
  std::vector<std::function<void(TCustomForm*)>> answers;
  fs::path oldDir_;
};

TEST_F(Xbasedemo, SavedBitmapEqualsTheScreenForTwoOutsideReaders) {
  auto screen = win::CaptureScreen();
  Press(VK_RETURN);  // the save dialog: Screen.bmp in the current folder
  Press(VK_RETURN);  // "Save to Bitmap File complete!"
  form->SaveClick(nullptr);
  EXPECT_EQ(dialogs.size(), 2u);
  EXPECT_EQ(dialogs.back(), "Save to Bitmap File complete!");
  EXPECT_EQ(form->MenuSelection, -1);
  const std::string bmp = Root() + "/Screen.bmp";
  ASSERT_TRUE(fs::exists(bmp));
  // python PIL and netpbm each turn the file into raw RGB.
  int status = 0;
  RunCommand("/usr/bin/python3 -c \"from PIL import Image; import sys; "
             "sys.stdout.buffer.write(Image.open('" + bmp + "').convert('RGB').tobytes())\" > " + Root() + "/pil.rgb",
             &status);
  ASSERT_EQ(status, 0) << "python3 PIL is needed (apt-get install python3-pil)";
  RunCommand("bmptopnm " + bmp + " 2>/dev/null | tail -c " + std::to_string(screen->Width() * screen->Height() * 3) +
                 " > " + Root() + "/netpbm.rgb",
             &status);
  ASSERT_EQ(status, 0) << "bmptopnm is needed (apt-get install netpbm)";
  const auto expected = ScreenPixels(*screen);
  for (const char* name : {"/pil.rgb", "/netpbm.rgb"}) {
    std::ifstream in(Root() + name, std::ios::binary);
    std::string raw((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_EQ(raw.size(), expected.size() * 3) << name;
    size_t differing = 0;
    for (size_t i = 0; i < expected.size(); ++i) {
      const unsigned rgb = (unsigned(Byte(raw[3 * i])) << 16) | (unsigned(Byte(raw[3 * i + 1])) << 8) | Byte(raw[3 * i + 2]);
      if (rgb != expected[i]) ++differing;
    }
    EXPECT_EQ(differing, 0u) << name;
  }
}

// While "Save to Bitmap File complete!" shows, F9 does not print: the keys are the box's.
TEST_F(Xbasedemo, F9PrintsNothingWhileAMessageBoxShows) {
  Press(VK_RETURN);  // the save dialog
  answers.push_back([this](TCustomForm*) {
    D().Key(VK_F9);
    D().Key(VK_RETURN);
  });
  form->SaveClick(nullptr);
  ASSERT_EQ(dialogs.size(), 2u);
  EXPECT_EQ(dialogs.back(), "Save to Bitmap File complete!");
  EXPECT_TRUE(Pdfs().empty());
  // Afterwards F9 prints again.
  D().Key(VK_F9);
  EXPECT_EQ(Pdfs().size(), 1u);
}

TEST_F(Xbasedemo, CancelledSaveWritesNothingAndShowsNoHourglass) {
  Press(VK_ESCAPE);
  form->SaveClick(nullptr);
  EXPECT_FALSE(fs::exists(Root() + "/Screen.bmp"));
  for (TCursor c : cursors) EXPECT_NE(c, crHourGlass);
  EXPECT_EQ(Screen->GetCursor(), crDefault);
  // Nothing was saved, so nothing is reported as saved: the save dialog was the only box.
  EXPECT_EQ(dialogs.size(), 1u);
  for (const std::string& d : dialogs) EXPECT_NE(d, "Save to Bitmap File complete!");
}

// A file name in a folder that does not exist: the dialog warns, the user gives up, and the
// program does not claim a saved file.
TEST_F(Xbasedemo, SaveIntoAMissingFolderThenCancelReportsNoSuccess) {
  const std::string target = Root() + "/missing/shot.bmp";
  answers.push_back([this, target](TCustomForm* dialog) {
    auto* edit = dynamic_cast<TEdit*>(dialog->FindComponent("FileNameEdit"));
    ASSERT_NE(edit, nullptr);
    edit->SetText(target);
    D().Key(VK_RETURN);
  });
  answers.push_back([this](TCustomForm*) {  // "Path does not exist.": looked at, then OK
    D().SaveScreenPng(testing_support::TestOutputPath("xbasedemo_path_warning.png"));
    D().Key(VK_RETURN);
  });
  Press(VK_ESCAPE);  // back in the save dialog: give up
  Press(VK_RETURN);  // any further box
  form->SaveClick(nullptr);
  EXPECT_FALSE(fs::exists(target));
  ASSERT_GE(dialogs.size(), 2u);
  EXPECT_NE(dialogs[1].find("Path does not exist."), std::string::npos) << dialogs[1];
  for (const std::string& d : dialogs) EXPECT_NE(d, "Save to Bitmap File complete!");
  EXPECT_EQ(form->MenuSelection, -1);
}

TEST_F(Xbasedemo, ClipboardHoldsTheScreenAsDib) {
  auto screen = win::CaptureScreen();
  Press(VK_RETURN);
  form->CopyClick(nullptr);
  EXPECT_EQ(dialogs, std::vector<std::string>{"Copy to Windows Clipboard complete!"});
  ASSERT_TRUE(OpenClipboard(nullptr));
  HANDLE dib = GetClipboardData(CF_DIB);
  ASSERT_NE(dib, nullptr);
  const auto* info = static_cast<const BITMAPINFOHEADER*>(GlobalLock(dib));
  ASSERT_NE(info, nullptr);
  ASSERT_GE(GlobalSize(dib), sizeof(BITMAPINFOHEADER));
  EXPECT_EQ(info->biWidth, screen->Width());
  EXPECT_EQ(std::abs(info->biHeight), screen->Height());
  ASSERT_EQ(info->biBitCount, 32);
  const auto* bits = reinterpret_cast<const Byte*>(info) + info->biSize + (info->biCompression == 3 ? 12 : 0);
  const int stride = screen->Width() * 4;
  ASSERT_GE(GlobalSize(dib), info->biSize + size_t(stride) * screen->Height());
  size_t differing = 0;
  for (int y = 0; y < screen->Height(); ++y) {
    const int row = info->biHeight > 0 ? screen->Height() - 1 - y : y;
    const auto* p = reinterpret_cast<const std::uint32_t*>(bits + size_t(row) * stride);
    for (int x = 0; x < screen->Width(); ++x)
      if ((p[x] & 0xFFFFFF) != (screen->Row32(y)[x] & 0xFFFFFF)) ++differing;
  }
  EXPECT_EQ(differing, 0u);
  CloseClipboard();
}

TEST_F(Xbasedemo, PrintFitsALandscapePageAndF9SkipsTheConfirmation) {
  auto screen = win::CaptureScreen();
  const int screenW = screen->Width(), screenH = screen->Height();
  auto screen_pixel = [&](int x, int y) { return screen->Row32(y)[x] & 0xFFFFFF; };
  // F9 in the program's window prints at once.
  PostMessage(form->GetHandle(), WM_KEYDOWN, VK_F9, 0);
  D().RunUntilIdle();
  EXPECT_TRUE(dialogs.empty());
  auto pdfs = Pdfs();
  ASSERT_EQ(pdfs.size(), 1u);
  int status = 0;
  const std::string info = RunCommand("pdfinfo '" + pdfs[0].string() + "'", &status);
  ASSERT_EQ(status, 0) << "pdfinfo is needed (apt-get install poppler-utils)";
  // A4 landscape: wider than high.
  double w = 0, h = 0;
  auto at = info.find("Page size:");
  ASSERT_NE(at, std::string::npos);
  std::sscanf(info.c_str() + at, "Page size: %lf x %lf", &w, &h);
  EXPECT_GT(w, h) << info;
  // pdftoppm's render: the desktop's colour fills the page around the window, whose caption
  // bar shows above its middle, as on the screen.
  const std::string ppm = Root() + "/page";
  RunCommand("pdftoppm -r 30 -f 1 -l 1 '" + pdfs[0].string() + "' " + ppm, &status);
  ASSERT_EQ(status, 0) << "pdftoppm is needed (apt-get install poppler-utils)";
  std::string file;
  for (auto& e : fs::directory_iterator(Root()))
    if (e.path().filename().string().rfind("page", 0) == 0) file = e.path().string();
  std::ifstream in(file, std::ios::binary);
  std::string magic;
  int pw = 0, ph = 0, maxval = 0;
  in >> magic >> pw >> ph >> maxval;
  in.get();
  ASSERT_EQ(magic, "P6");
  std::string pixels((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_EQ(pixels.size(), size_t(pw) * ph * 3);
  EXPECT_GT(pw, ph);
  auto pagePixel = [&](double fx, double fy) {
    const size_t i = (size_t(fy * ph) * pw + size_t(fx * pw)) * 3;
    return (unsigned(Byte(pixels[i])) << 16) | (unsigned(Byte(pixels[i + 1])) << 8) | Byte(pixels[i + 2]);
  };
  auto near = [](unsigned a, unsigned b) {
    for (int shift : {0, 8, 16})
      if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > 24) return false;
    return true;
  };
  const unsigned desktop = screen_pixel(5, 5);
  EXPECT_TRUE(near(pagePixel(0.02, 0.05), desktop)) << std::hex << pagePixel(0.02, 0.05) << " vs " << desktop;
  const TRect r = form->GetBoundsRect();
  const unsigned caption = screen_pixel((r.left + r.right) / 2, r.top + 8);
  EXPECT_TRUE(near(pagePixel((r.left + r.right) / 2.0 / screenW, (r.top + 8.0) / screenH), caption))
      << std::hex << caption;
  // The confirmation's Cancel prints nothing; OK prints.
  Press(VK_ESCAPE);
  form->ShowAbortClick(nullptr);
  EXPECT_EQ(dialogs, std::vector<std::string>{"Print this screen to default printer?"});
  EXPECT_EQ(Pdfs().size(), 1u);
  Press(VK_RETURN);
  form->ShowAbortClick(nullptr);
  EXPECT_EQ(Pdfs().size(), 2u);
}

// Without AutoPrint the print dialog comes first: cancelled, nothing is printed and no
// hourglass shows; confirmed, the page is printed.
TEST_F(Xbasedemo, WithoutAutoPrintACancelledPrintDialogPrintsNothing) {
  form->PrintScreen1->SetAutoPrint(false);
  // The print dialog, answered by a key as its window shows (the dialog hook notes its
  // caption and the cursor).
  auto answerPrintDialog = [&](int key) { Press(key); };
  answerPrintDialog(VK_ESCAPE);
  PostMessage(form->GetHandle(), WM_KEYDOWN, VK_F9, 0);
  D().RunUntilIdle();
  EXPECT_EQ(dialogs, std::vector<std::string>{"Print"});
  EXPECT_TRUE(Pdfs().empty());
  for (TCursor c : cursors) EXPECT_NE(c, crHourGlass);
  EXPECT_EQ(Screen->GetCursor(), crDefault);
  answerPrintDialog(VK_RETURN);
  PostMessage(form->GetHandle(), WM_KEYDOWN, VK_F9, 0);
  D().RunUntilIdle();
  EXPECT_EQ(dialogs.size(), 2u);
  EXPECT_EQ(Pdfs().size(), 1u);
  EXPECT_EQ(Screen->GetCursor(), crDefault);
}

// The menus opened with the mouse: File, the PrintScreen submenu, then an action.
TEST_F(Xbasedemo, MenusOpenedByMouseRunTheirActions) {
  // Menu windows have rows of 20 pixels; a submenu opens when the pointer rests on its item.
  auto rowPoint = [](HWND menuWindow, int row) {
    RECT wr;
    GetWindowRect(menuWindow, &wr);
    return POINT{wr.left + 30, wr.top + 2 + row * 20 + 10};
  };
  auto choose = [&](int position) {
    RECT wr;
    GetWindowRect(form->GetHandle(), &wr);
    const TRect file = form->MainMenu1->GetItemRect(0);  // "&File"
    D().Click(wr.left + (file.left + file.right) / 2, wr.top + (file.top + file.bottom) / 2);
    HWND drop = ActiveMenuWindow();
    ASSERT_NE(drop, nullptr);
    const POINT printScreen = rowPoint(drop, 0);  // "&PrintScreen "
    D().MoveTo(printScreen.x, printScreen.y);
    HWND sub = ActiveMenuWindow();
    ASSERT_NE(sub, drop);
    const POINT item = rowPoint(sub, position);
    D().MoveTo(item.x, printScreen.y);
    D().MoveTo(item.x, item.y);
    D().Click(item.x, item.y);
    D().RunUntilIdle();
    EXPECT_EQ(ActiveMenuWindow(), nullptr);
  };
  EmptyClipboard();
  Press(VK_RETURN);
  choose(3);  // "&Copy to Clipboard"
  EXPECT_EQ(dialogs, std::vector<std::string>{"Copy to Windows Clipboard complete!"});
  EXPECT_TRUE(IsClipboardFormatAvailable(CF_DIB));
  EXPECT_EQ(form->MenuSelection, -1);
  Press(VK_ESCAPE);
  choose(0);  // "&Show Abort Dlg...", then Cancel
  EXPECT_EQ(dialogs.back(), "Print this screen to default printer?");
  EXPECT_TRUE(Pdfs().empty());
  choose(1);  // "&Print Screen": no question
  EXPECT_EQ(dialogs.size(), 2u);
  EXPECT_EQ(Pdfs().size(), 1u);
}

// Help > About... shows the application's information, as its hint says.
TEST_F(Xbasedemo, HelpAboutShowsTheApplicationsInformation) {
  EXPECT_EQ(form->AboutItem->GetHint(), "Displays application information dialog");
  Press(VK_RETURN);
  form->AboutItem->Click();
  ASSERT_EQ(dialogs.size(), 1u);
  EXPECT_EQ(dialogs[0].rfind("Brisko Functions 2.0 Demo (32 bit)", 0), 0u) << dialogs[0];
}

TEST_F(Xbasedemo, OnlyTheFirstComponentActsAndAnUnsetOperationDoesNothing) {
  // A second component after the form's own: the form's handler runs, the second's never.
  auto* second = new TPrintScreen(form);
  int secondCalls = 0;
  struct Counter : TObject {
    int* calls;
    void Print(TObject*, TPSOperation&) { ++*calls; }  // leaves the operation unset
  } counter;
  counter.calls = &secondCalls;
  second->OnPrint = TPSProc(&counter, &Counter::Print);
  Press(VK_ESCAPE);  // the save dialog, cancelled: no success box follows
  form->SaveClick(nullptr);
  EXPECT_EQ(secondCalls, 0);
  EXPECT_EQ(dialogs.size(), 1u);
  // Its own CaptureScreen with a handler that sets nothing: no print, no dialog.
  EXPECT_FALSE(second->CaptureScreen());
  EXPECT_EQ(secondCalls, 1);
  EXPECT_TRUE(Pdfs().empty());
  EXPECT_EQ(dialogs.size(), 1u);
}

// The designer and form streams see the component's properties and its event by name.
TEST_F(Xbasedemo, ThePropertiesAndOnPrintArePublished) {
  const std::pair<const char*, TTypeKind> expected[] = {
      {"AutoPrint", tkEnumeration}, {"ChangeCursor", tkEnumeration}, {"Orientation", tkEnumeration},
      {"PrintScale", tkEnumeration}, {"OnPrint", tkMethod}};
  for (const auto& [name, kind] : expected) {
    ASSERT_TRUE(IsPublishedProp(form->PrintScreen1, name)) << name;
    EXPECT_EQ(PropType(form->PrintScreen1, name), kind) << name;
  }
  EXPECT_EQ(GetMethodProp(form->PrintScreen1, "OnPrint").Data, form);
}

TEST_F(Xbasedemo, MainFormWithoutTheComponentDoesNothing) {
  delete form->PrintScreen1;
  form->PrintScreen1 = nullptr;
  form->MenuSelection = 1;
  PrintScreen();
  EXPECT_TRUE(Pdfs().empty());
  EXPECT_TRUE(dialogs.empty());
}

TEST(XbasedemoMemo, GroupsInOrderAndTodayAsGnuDateSeesIt) {
  const auto lines = TForm1::DemoLines();
  std::vector<std::string> groups;
  for (size_t i = 1; i + 1 < lines.size(); ++i)
    if (lines[i - 1].empty() && lines[i + 1] == std::string(lines[i].size(), '-')) groups.push_back(lines[i]);
  EXPECT_EQ(groups, (std::vector<std::string>{"String functions", "Transform", "Numbers in words", "Encrypt and Decrypt",
                                              "Soundex", "Is functions", "Date functions", "Seconds"}));
  auto value = [&](const std::string& label) {
    for (const auto& l : lines)
      if (l.rfind(label, 0) == 0) return l.substr(l.find(": ") + 2);
    return std::string("(missing)");
  };
  EXPECT_EQ(value("DToS(today)"), RunCommand("date +%Y%m%d"));
  EXPECT_EQ(value("Year(today)"), RunCommand("date +%Y"));
  EXPECT_EQ(value("Decrypt"), "This is a demo string for Encrypt/Decrypt");
  EXPECT_EQ(value("Soundex('Robinson')"), "R152");
  EXPECT_EQ(lines.back().substr(lines.back().size() - 8), " seconds");
}

}  // namespace
