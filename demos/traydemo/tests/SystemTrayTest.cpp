// The tray icon component on the virtual desktop: the icon each state gives the tray (frames
// compared with icotool's extraction of the icon files), the tooltip, and clicks on the
// virtual clock told apart as single and double clicks of either button.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <gdi/Dib.h>
#include <gdi/Draw.h>
#include <gdi/Graphic.h>
#include <gdi/Icon.h>
#include <gdi/Objects.h>
#include <gdi/PngExport.h>
#include <gdi/Surface.h>
#include <rtl/StringList.h>
#include <testing/FormTest.h>
#include <testing/Required.h>
#include <testing/TempRoot.h>
#include <traydemo/QZTray95.h>
#include <vcl/Menus.h>

namespace {

// The icons come from the source tree, so the tests do not depend on the current directory.
std::string Icon(const std::string& name) { return std::string(PROJECT_SOURCE_DIR) + "/demos/traydemo/icons/" + name; }

// The colours of an icon's opaque pixels drawn on white, row by row (0xRRGGBB; -1 elsewhere).
std::vector<long> Drawn(HICON icon) {
  HDC dc = CreateCompatibleDC(nullptr);
  HDC screen = GetDC(nullptr);  // a colour bitmap (one made for the memory DC is monochrome)
  HBITMAP bmp = CreateCompatibleBitmap(screen, 32, 32);
  ReleaseDC(nullptr, screen);
  HGDIOBJ old = SelectObject(dc, bmp);
  RECT all{0, 0, 32, 32};
  // Clear pixels let this white show through, which matches the white that Extracted puts in for
  // them.
  FillRect(dc, &all, HBRUSH(GetStockObject(WHITE_BRUSH)));
  DrawIconEx(dc, 0, 0, icon, 32, 32, 0, nullptr, DI_NORMAL);
  std::vector<long> out;
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) {
      COLORREF c = GetPixel(dc, x, y);
      // A COLORREF keeps red in its low byte, so the channels are put in the opposite order: red
      // 255, green 128, blue 0 is 0x0080FF as a COLORREF and 0xFF8000 here.
      out.push_back(long(GetRValue(c)) << 16 | long(GetGValue(c)) << 8 | GetBValue(c));
    }
  // The bitmap has to be out of the DC before it can be deleted.
  SelectObject(dc, old);
  DeleteObject(bmp);
  DeleteDC(dc);
  return out;
}

// The same from the PNG icotool extracts of the file: opaque pixels in their colour, clear
// ones white.
std::vector<long> Extracted(const std::string& file, const std::string& work) {
  std::string out = work + "/x";
  // The directory is emptied first because callers pass the same work path for several files, and
  // the first name listed below could otherwise be a PNG of an earlier icon.
  testing_support::RunCommand("rm -rf '" + out + "' && mkdir -p '" + out + "' && icotool -x -o '" + out + "' '" + file + "'");
  std::string listing = testing_support::RunCommand("ls '" + out + "'");
  std::string png = out + "/" + listing.substr(0, listing.find('\n'));
  std::string bytes = testing_support::ReadFile(png);
  auto surface = gdi::DecodePng(reinterpret_cast<const Byte*>(bytes.data()), bytes.size());
  std::vector<long> px;
  // An empty result marks a PNG that could not be decoded; the caller checks for 1024 pixels, 32 x
  // 32.
  if (!surface) return px;
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) {
      std::uint32_t v = surface->GetValue(x, y);
      COLORREF c = surface->ColorOf(v);
      // The fourth byte of each pixel is its alpha. Only 0xFF counts as opaque, so a partly clear
      // pixel becomes white.
      bool opaque = surface->Row(y)[x * 4 + 3] == 0xFF;
      px.push_back(opaque ? (long(GetRValue(c)) << 16 | long(GetGValue(c)) << 8 | GetBValue(c)) : 0xFFFFFF);
    }
  return px;
}

class SystemTrayTest : public testing_support::FormTest {
protected:
  void SetUp() override {
    FormTest::SetUp();
    tray = new TQZSystemTray(nullptr);
  }
  void TearDown() override {
    // The tray goes first, since its destructor still calls the shell and destroys a window on the
    // virtual desktop.
    delete tray;
    FormTest::TearDown();
  }
  // Null means either that the tray is empty or that its first entry has no icon.
  HICON Shown() {
    auto icons = win::TrayIcons();
    return icons.empty() ? nullptr : icons[0].icon;
  }
  std::string Tip() {
    auto icons = win::TrayIcons();
    // The marker keeps a missing icon apart from an icon with an empty tip.
    return icons.empty() ? std::string("<none>") : icons[0].tip;
  }
  // Posted, as the tray posts it, so the message carries the pointer's place.
  void Send(UINT mouse) {
    // The 1 is the icon id that FillData puts in uID.
    PostMessage(tray->GetWindowHandle(), WM_TRAYICON_CALLBACK, 1, LPARAM(mouse));
    win::ProcessPending();
  }
  // The first message may also be a DBLCLK, which is how Windows delivers the second press of a
  // double click.
  void Click(UINT down, UINT up) {
    Send(down);
    Send(up);
  }
  TQZSystemTray* tray = nullptr;
  testing_support::TempRoot temp;
};

// Each frame is recognised by its pixels and not by IconIndex, so the test also proves that the
// shell received the new icon.
TEST_F(SystemTrayTest, AnimatedFramesGoZeroOneTwoThenOneTwo) {
  ASSERT_TRUE(testing_support::ToolInstalled("icotool", "icoutils"));
  // icotool lists one 32 x 32 image in each frame file.
  EXPECT_NE(testing_support::RunCommand("icotool -l '" + Icon("SMILEY1.ICO") + "'").find("--width=32 --height=32"),
            std::string::npos);
  for (int i = 1; i <= 3; ++i) tray->GetIconList()->Add(Icon("SMILEY" + std::to_string(i) + ".ICO"));
  tray->SetActive(true);
  tray->SetAnimationDelay(100);
  int animations = 0;
  struct Counter : TObject {
    int* n;
    void Tick(TObject*) { ++*n; }
  } counter;
  counter.n = &animations;
  tray->OnAnimation = TNotifyEvent(&counter, &Counter::Tick);
  tray->SetState(tsAnimated);
  std::vector<int> seen;
  std::vector<std::vector<long>> frames;
  for (int i = 1; i <= 3; ++i) frames.push_back(Extracted(Icon("SMILEY" + std::to_string(i) + ".ICO"), temp.Path("f")));
  for (auto& f : frames) ASSERT_EQ(f.size(), 1024u) << "icotool -x gave no 32 x 32 PNG";
  // Each step looks first and then lets one 100 ms tick pass. Step 0 therefore sees frame 0 as
  // SetState left it, and the five ticks give five OnAnimation calls, the last of them after the
  // final look.
  for (int step = 0; step < 5; ++step) {
    std::vector<long> drawn = Drawn(Shown());
    int match = -1;
    for (int f = 0; f < 3; ++f)
      if (drawn == frames[f]) match = f;
    if (match < 0) {
      int diff = 0, first = -1;
      for (size_t i = 0; i < drawn.size(); ++i)
        if (drawn[i] != frames[step == 0 ? 0 : 1][i]) {
          ++diff;
          if (first < 0) first = int(i);
        }
      ADD_FAILURE() << "step " << step << ": " << diff << " pixels differ, first at " << first << std::hex << " drawn "
                    << (first >= 0 ? drawn[first] : 0) << " file " << (first >= 0 ? frames[step == 0 ? 0 : 1][first] : 0);
    }
    seen.push_back(match);
    D().Advance(100);
  }
  EXPECT_EQ(seen, (std::vector<int>{0, 1, 2, 1, 2}));
  EXPECT_EQ(animations, 5);
}

// At the default delay of 500 each pass is one tick: the index goes to 1, which is not below the
// count of 1, and returns to 0.
TEST_F(SystemTrayTest, OneFrameStaysOnFrameZero) {
  tray->GetIconList()->Add(Icon("SMILEY4.ICO"));
  tray->SetActive(true);
  tray->SetState(tsAnimated);
  for (int i = 0; i < 4; ++i) {
    D().Advance(500);
    EXPECT_EQ(tray->GetIconIndex(), 0);
    EXPECT_NE(Shown(), nullptr) << "the icon never vanishes";
  }
}

TEST_F(SystemTrayTest, NoValidFrameGivesNoIconAndAMissingFileStopsTheAnimation) {
  tray->SetActive(true);
  tray->SetState(tsAnimated);  // empty list: the shell is not asked
  EXPECT_EQ(tray->GetIconData().hIcon, nullptr);
  tray->GetIconList()->Add(Icon("SMILEY1.ICO"));
  tray->GetIconList()->Add(temp.Path("missing.ico"));
  tray->SetIconIndex(0);
  // IconIndex at the list's count or beyond changes nothing.
  tray->SetIconIndex(2);
  EXPECT_EQ(tray->GetIconIndex(), 0);
  // The missing frame raises once and stops the animation: no stream of error boxes.
  EXPECT_ANY_THROW(tray->SetIconIndex(1));
  struct Errors : TObject {
    int n = 0;
    void On(TObject*, Exception*) { ++n; }
  } errors;
  Application->OnException = TExceptionEvent(&errors, &Errors::On);
  // Ten periods of 500 pass. A running timer would take the index from 1 to 2 and wrap it to 1,
  // the missing file again, so each tick would raise another error.
  D().Advance(5000);
  EXPECT_EQ(errors.n, 0) << "the timer stopped with the first error";
  // The handler points at a local object and has to be cleared before that goes out of scope.
  Application->OnException = nullptr;
}

TEST_F(SystemTrayTest, HintIsCutTo63AndNotShownWhenDisabled) {
  TIcon* icon = new TIcon();
  icon->LoadFromFile(Icon("ENABLED.ICO"));
  tray->SetEnabledIcon(icon);
  // The same TIcon is loaded again and later deleted, which works because the tray keeps its own
  // icons and only assigns from this one.
  icon->LoadFromFile(Icon("DISABLED.ICO"));
  tray->SetDisabledIcon(icon);
  delete icon;
  tray->SetActive(true);
  ASSERT_NE(Shown(), nullptr);
  std::string hint(100, 'h');
  // Changing letters make a wrong cut visible: the 63rd character, index 62, is 'K' because 62 %
  // 26 is 10.
  for (int i = 0; i < 100; ++i) hint[i] = char('A' + i % 26);
  tray->SetHint(hint);
  EXPECT_EQ(Tip(), "") << "ShowHint is off";
  tray->SetShowHint(true);
  EXPECT_EQ(Tip(), hint.substr(0, 63));
  // The pixels are taken now, while the enabled icon is still the one shown.
  auto enabledPixels = Drawn(Shown());
  tray->SetState(tsDisabled);
  EXPECT_EQ(Tip(), "");
  EXPECT_NE(Drawn(Shown()), enabledPixels) << "the disabled icon is shown";
  tray->SetActive(false);
  EXPECT_TRUE(win::TrayIcons().empty());
}

// One shared log records the order of the events as well as which of them fired.
struct Events : TObject {
  std::vector<std::string> log;
  void Click(TObject*) { log.push_back("click"); }
  void Dbl(TObject*) { log.push_back("dbl"); }
  void Right(TObject*) { log.push_back("right"); }
  void RightDbl(TObject*) { log.push_back("rightdbl"); }
};

TEST_F(SystemTrayTest, ClicksOnTheVirtualClock) {
  Events ev;
  tray->OnClick = TNotifyEvent(&ev, &Events::Click);
  tray->OnDblClick = TNotifyEvent(&ev, &Events::Dbl);
  tray->OnRightClick = TNotifyEvent(&ev, &Events::Right);
  tray->OnRightDblClick = TNotifyEvent(&ev, &Events::RightDbl);
  tray->SetActive(true);
  UINT dbl = GetDoubleClickTime();

  Click(WM_LBUTTONDOWN, WM_LBUTTONUP);
  D().Advance(dbl - 1);
  EXPECT_TRUE(ev.log.empty()) << "a single click waits for the double-click time";
  // Together with the step before, this makes one millisecond more than the double-click time, so
  // the click timer has run out.
  D().Advance(2);
  EXPECT_EQ(ev.log, (std::vector<std::string>{"click"}));

  // Two clicks within the time: the second press comes as a double click; only that fires.
  ev.log.clear();
  Click(WM_LBUTTONDOWN, WM_LBUTTONUP);
  D().Advance(dbl / 2);
  // The DBLCLK cancels the timer the first release started. The release after it finds no recorded
  // press and starts no new one, so the long wait below brings no late click.
  Click(WM_LBUTTONDBLCLK, WM_LBUTTONUP);
  D().Advance(dbl * 2);
  EXPECT_EQ(ev.log, (std::vector<std::string>{"dbl"}));

  ev.log.clear();
  Click(WM_RBUTTONDOWN, WM_RBUTTONUP);
  D().Advance(dbl / 2);
  Click(WM_RBUTTONDBLCLK, WM_RBUTTONUP);
  D().Advance(dbl * 2);
  EXPECT_EQ(ev.log, (std::vector<std::string>{"rightdbl"}));

  // A single right click fires OnRightClick and opens the popup menu at the click's place.
  ev.log.clear();
  auto* item = new TMenuItem(tray->GetPopupMenu());
  item->SetCaption("Test 1");
  tray->GetPopupMenu()->GetItems()->Add(item);
  D().MoveTo(900, 700);
  Click(WM_RBUTTONDOWN, WM_RBUTTONUP);
  // The pointer moves away before the timer fires; the menu must still open near 900, 700, the
  // position saved at the release.
  D().MoveTo(100, 100);
  D().Advance(dbl + 1);
  EXPECT_EQ(ev.log, (std::vector<std::string>{"right"}));
  HWND menu = ActiveMenuWindow();
  ASSERT_NE(menu, nullptr) << "the popup menu is open";
  RECT r;
  GetWindowRect(menu, &r);
  // The 200 pixels of slack allow for a menu that is shifted left or up to fit on the screen.
  EXPECT_TRUE(r.left <= 900 && r.right >= 900 - 200 && r.top <= 700 && r.bottom >= 700 - 200)
      << "menu at " << r.left << "," << r.top;
  D().Key(VK_ESCAPE);

  // Disabled: silent.
  ev.log.clear();
  // In this state WndProc passes the messages to DefWindowProc before it looks at any click.
  tray->SetState(tsDisabled);
  Click(WM_LBUTTONDOWN, WM_LBUTTONUP);
  Click(WM_LBUTTONDBLCLK, WM_LBUTTONUP);
  D().Advance(dbl * 2);
  EXPECT_TRUE(ev.log.empty());
}

TEST_F(SystemTrayTest, DesignTimeMakesNoWindowAndNoShellCall) {
  TComponent owner(nullptr);
  owner.SetDesigning(true);
  // The owner is already in design mode, so the new component is too by the time its constructor
  // body decides whether to make a window.
  TQZSystemTray* designed = new TQZSystemTray(&owner);
  EXPECT_EQ(designed->GetWindowHandle(), nullptr);
  designed->SetActive(true);
  EXPECT_TRUE(designed->GetActive());
  EXPECT_TRUE(win::TrayIcons().empty());
}

}  // namespace

namespace {

// Real clicks on the icon's cell in the taskbar's tray.
TEST_F(SystemTrayTest, RealClicksOnTheTrayCell) {
  Events ev;
  tray->OnClick = TNotifyEvent(&ev, &Events::Click);
  tray->OnDblClick = TNotifyEvent(&ev, &Events::Dbl);
  tray->OnRightDblClick = TNotifyEvent(&ev, &Events::RightDbl);
  TIcon* icon = new TIcon();
  icon->LoadFromFile(Icon("ENABLED.ICO"));
  tray->SetEnabledIcon(icon);
  delete icon;
  tray->SetActive(true);
  // The window and id 1 are the pair FillData registers the icon under.
  RECT cell = win::TrayIconRect(tray->GetWindowHandle(), 1);
  ASSERT_FALSE(IsRectEmpty(&cell));
  UINT dbl = GetDoubleClickTime();
  // Here the taskbar itself turns the mouse input into callback messages, a path the tests that
  // post them skip. The 4 pixels keep the pointer inside the cell.
  D().Click(cell.left + 4, cell.top + 4);
  D().Advance(dbl + 1);
  EXPECT_EQ(ev.log, (std::vector<std::string>{"click"}));
  ev.log.clear();
  D().DoubleClick(cell.left + 4, cell.top + 4);
  // The wait goes past the double-click time, so a stray single click would show up in the log.
  D().Advance(dbl + 1);
  EXPECT_EQ(ev.log, (std::vector<std::string>{"dbl"}));
  ev.log.clear();
  D().DoubleClick(cell.left + 4, cell.top + 4, VK_RBUTTON);
  D().Advance(dbl + 1);
  EXPECT_EQ(ev.log, (std::vector<std::string>{"rightdbl"}));
}

}  // namespace
