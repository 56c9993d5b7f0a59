// Tray icons through Shell_NotifyIcon on the virtual desktop's tray, and the application-bar
// message passed to the desktop's registry.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include <gdi/Icon.h>
#include <shell/ShellApi.h>
#include <win/TestDriver.h>
#include <win/Windows.h>

namespace {

// Gives each test a fresh driver and an owner window for its records. The driver is a member, so
// it exists before SetUp makes the first window call.
class ShellApiTest : public ::testing::Test {
protected:
  void SetUp() override {
    WNDCLASS wc{};
    wc.lpfnWndProc = WNDPROC(&DefWindowProc);
    wc.lpszClassName = "ShellApiTestWnd";
    RegisterClass(&wc);
    owner = CreateWindowEx(0, "ShellApiTestWnd", "Owner", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(owner, nullptr);
  }
  // Sets all three flags, so a null icon or an empty tip counts as a value to store; a test that
  // wants a field left alone must narrow uFlags itself.
  NOTIFYICONDATA Record(HICON icon, const std::string& tip) {
    NOTIFYICONDATA data;
    data.cbSize = NOTIFYICONDATA_V1_SIZE;
    data.hWnd = owner;
    data.uID = 1;
    data.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    data.uCallbackMessage = 6025;
    data.hIcon = icon;
    std::strncpy(data.szTip, tip.c_str(), sizeof data.szTip - 1);
    return data;
  }
  win::TestDriver driver;
  HWND owner = nullptr;
};

TEST_F(ShellApiTest, AddModifyDeleteKeepTheTrayRegistry) {
  // A stock icon is shared and must not be destroyed, so the test takes a copy that it can free
  // below.
  HICON own = CopyIcon(LoadIcon(nullptr, IDI_EXCLAMATION));
  NOTIFYICONDATA data = Record(own, "Tip text");
  ASSERT_TRUE(Shell_NotifyIcon(NIM_ADD, &data));
  EXPECT_FALSE(Shell_NotifyIcon(NIM_ADD, &data)) << "the same window and id twice";
  auto icons = win::TrayIcons();
  ASSERT_EQ(icons.size(), 1u);
  EXPECT_EQ(icons[0].window, owner);
  EXPECT_EQ(icons[0].callbackMessage, 6025u);
  EXPECT_EQ(icons[0].tip, "Tip text");
  // The shell holds its own copy: the caller's icon may be freed at once.
  EXPECT_NE(icons[0].icon, own);
  DestroyIcon(own);
  EXPECT_TRUE(gdi::IsLiveIcon(win::TrayIcons()[0].icon));

  // A change of the tip alone keeps the icon; a full 63-character tip arrives whole.
  std::string long63(63, 'x');
  NOTIFYICONDATA tipOnly = Record(nullptr, long63);
  // With NIF_TIP alone the record's null hIcon is not read, so it does not remove the icon.
  tipOnly.uFlags = NIF_TIP;
  ASSERT_TRUE(Shell_NotifyIcon(NIM_MODIFY, &tipOnly));
  EXPECT_EQ(win::TrayIcons()[0].tip, long63);
  EXPECT_TRUE(gdi::IsLiveIcon(win::TrayIcons()[0].icon));

  // A modify with no icon handle takes the icon away.
  NOTIFYICONDATA none = Record(nullptr, "");
  ASSERT_TRUE(Shell_NotifyIcon(NIM_MODIFY, &none));
  EXPECT_EQ(win::TrayIcons()[0].icon, nullptr);

  // Delete goes by window and id alone, so this record still works although its icon handle was
  // destroyed above.
  ASSERT_TRUE(Shell_NotifyIcon(NIM_DELETE, &data));
  EXPECT_TRUE(win::TrayIcons().empty());
  EXPECT_FALSE(Shell_NotifyIcon(NIM_DELETE, &data)) << "nothing left to delete";
  EXPECT_FALSE(Shell_NotifyIcon(NIM_MODIFY, &data)) << "nothing left to change";
}

TEST_F(ShellApiTest, BadRecordsAndMessagesFail) {
  NOTIFYICONDATA data = Record(LoadIcon(nullptr, IDI_EXCLAMATION), "x");
  EXPECT_FALSE(Shell_NotifyIcon(NIM_ADD, nullptr));
  // Too small for even the first version of the record, so the size check refuses it before any
  // other field is used.
  data.cbSize = 40;
  EXPECT_FALSE(Shell_NotifyIcon(NIM_ADD, &data));
  data.cbSize = NOTIFYICONDATA_V1_SIZE;
  // The size is valid again, so the refusal comes from the unknown message reaching the default
  // case.
  EXPECT_FALSE(Shell_NotifyIcon(7, &data));
  EXPECT_TRUE(win::TrayIcons().empty());
}

TEST_F(ShellApiTest, AppBarReservesItsEdge) {
  APPBARDATA bar;
  bar.hWnd = owner;
  bar.uCallbackMessage = 6125;
  ASSERT_TRUE(SHAppBarMessage(ABM_NEW, &bar));
  bar.uEdge = ABE_LEFT;
  bar.rc = RECT{0, 0, 32, 768};
  // Both calls share one record, so any change the query makes to rc carries into ABM_SETPOS.
  SHAppBarMessage(ABM_QUERYPOS, &bar);
  SHAppBarMessage(ABM_SETPOS, &bar);
  RECT work;
  SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0);
  // The bar covers x from 0 to 32 on the left edge, so the work area starts at 32 until ABM_REMOVE
  // gives the strip back.
  EXPECT_EQ(work.left, 32);
  SHAppBarMessage(ABM_REMOVE, &bar);
  SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0);
  EXPECT_EQ(work.left, 0);
}

}  // namespace
