// The drop-down lists of the grid combo, the string-list combo and the lookup combo in this process, shown on the
// private Xvfb with a window manager (each top-level window a window of the desktop): a click
// on a row of the open list picks it and closes the list, and the keyboard stays with the
// combo. The lists never activate, so the window manager must not take them for windows of its
// own to frame and focus.
#include "ThisProcessOnDisplay.h"

#include <brenwickset/Brenwick.h>
#include <brenwickset/DropDownGrid.h>
#include <brenwickset/IncDBLup.h>
#include <db/DBTables.h>
#include <tamsardset/Dblup1a.h>
#include <testing/TempRoot.h>
#include <vcl/Forms.h>
#include <vcl/StdCtrls.h>
#include <win/Windows.h>

#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <string>

using namespace display_test;

namespace {

bool RunUntil(const std::function<bool()>& holds) {
  for (Deadline deadline;; Deadline::NextLook()) {
    Application->ProcessMessages();
    if (holds()) return true;
    if (deadline.Passed()) return false;
  }
}

// xdotool on the private display.
bool XDo(const std::string& arguments) {
  const std::string command = "DISPLAY=" + XServer::Get().Display() + " xdotool " + arguments + " >/dev/null 2>&1";
  return std::system(command.c_str()) == 0;
}

// Whether the window manager is done with the desktop window showing `window` (found by its
// size among this process's windows): it leaves an override-redirect window alone; one it
// manages carries its WM_STATE once taken up, and only then is a click there what a user's
// click would be.
bool WindowManagerDone(HWND window) {
  RECT r{};
  GetWindowRect(window, &r);
  const std::string script =
      "export DISPLAY=" + XServer::Get().Display() + "; "
      "for w in $(xdotool search --onlyvisible --pid " + std::to_string(::getpid()) + " '' 2>/dev/null); do "
      "info=$(xwininfo -id $w); "
      "if echo \"$info\" | grep -q 'Width: " + std::to_string(r.right - r.left) + "$' && "
      "echo \"$info\" | grep -q 'Height: " + std::to_string(r.bottom - r.top) + "$'; then "
      "case \"$info\" in *'Override Redirect State: yes'*) echo override;; *) xprop -id $w WM_STATE | grep -q Normal && echo managed;; esac; fi; done";
  const std::string state = testing_support::RunCommand(script);
  return state.find("override") != std::string::npos || state.find("managed") != std::string::npos;
}

class DropDownListsOnDesktop : public ::testing::Test {
protected:
  void SetUp() override {
    const std::string shown = ShowThisProcessOnTheDisplay();
    ASSERT_TRUE(shown.empty()) << shown;
    Application->Initialize();
    form_ = new TForm(Application);
    form_->SetBounds(100, 100, 400, 260);
    form_->SetCaption("Drop-down lists");
  }
  void TearDown() override {
    delete form_;
    Application->ProcessMessages();
    ShowThisProcessHeadless();
  }
  // Shows the form, waits until it is the active window with the control focused.
  void ShowAndFocus(TWinControl* control) {
    form_->Show();
    ASSERT_TRUE(RunUntil([&] { return form_->GetHandle() == GetActiveWindow(); })) << "the form never became active";
    control->SetFocus();
    ASSERT_TRUE(RunUntil([&] { return GetFocus() == control->GetHandle(); })) << "the combo never took the focus";
  }
  // Clicks the screen point of a window's client point with the display's pointer.
  static bool ClickAt(HWND window, int x, int y) {
    POINT p{x, y};
    ClientToScreen(window, &p);
    return XDo("mousemove " + std::to_string(p.x) + " " + std::to_string(p.y) + " click 1");
  }
  TForm* form_ = nullptr;
};

TEST_F(DropDownListsOnDesktop, AClickOnARowOfTheGridCombosListPicksIt) {
  auto* combo = new TTamsard(form_);
  combo->SetParent(form_);
  combo->SetBounds(20, 20, 180, combo->GetHeight());
  combo->SetStyle(TTamsardStyle::csDropDownList);
  combo->SetRowCount(40);
  for (int i = 40; i >= 1; --i) combo->AddRow({"V" + std::to_string(i), "Row " + std::to_string(100 + i)});
  combo->SizeGridToData();
  combo->SortList();
  // Another control under the open list.
  auto* below = new TEdit(form_);
  below->SetParent(form_);
  below->SetBounds(20, 70, 180, 24);
  ShowAndFocus(combo);
  // The list opens by a click on the combo's button, as a user opens it.
  ASSERT_TRUE(ClickAt(combo->GetHandle(), combo->GetClientWidth() - 5, combo->GetClientHeight() / 2));
  TPopupGrid* list = combo->GetList();
  ASSERT_TRUE(RunUntil([&] { return combo->GetListVisible(); }));
  ASSERT_TRUE(RunUntil([&] { return WindowManagerDone(list->GetHandle()); })) << "the window manager never took up the list";
  const int row = list->GetTopRow() + 1;
  const std::string want = list->GetCells(1, row);
  const TRect cell = list->CellRect(0, row);
  ASSERT_TRUE(ClickAt(list->GetHandle(), cell.left + 5, cell.top + 5));
  EXPECT_TRUE(RunUntil([&] { return !combo->GetListVisible(); })) << "the list stayed open";
  EXPECT_EQ(combo->GetText(), want);
  EXPECT_EQ(GetFocus(), combo->GetHandle());
}

TEST_F(DropDownListsOnDesktop, AClickOnAnItemOfTheStringListCombosListPicksIt) {
  auto* combo = new TBrenwick(form_);
  combo->SetParent(form_);
  combo->SetBounds(20, 20, 180, combo->GetHeight());
  TStringList items;
  for (const char* s : {"Amsterdam", "Berlin", "Bern", "Brussels"}) items.Add(s);
  combo->SetItems(&items);
  ShowAndFocus(combo);
  ASSERT_TRUE(ClickAt(combo->GetHandle(), combo->GetClientWidth() - 5, combo->GetClientHeight() / 2));
  TWinControl* list = combo->DropDownList();
  ASSERT_TRUE(RunUntil([&] { return list->GetVisible(); }));
  ASSERT_TRUE(RunUntil([&] { return WindowManagerDone(list->GetHandle()); })) << "the window manager never took up the list";
  RECT item{};
  SendMessage(list->GetHandle(), LB_GETITEMRECT, 2, LPARAM(&item));
  ASSERT_TRUE(ClickAt(list->GetHandle(), item.left + 5, item.top + 3));
  EXPECT_TRUE(RunUntil([&] { return !list->GetVisible(); })) << "the list stayed open";
  EXPECT_EQ(combo->GetText(), "Bern");
  EXPECT_EQ(GetFocus(), combo->GetHandle());
}

TEST_F(DropDownListsOnDesktop, AClickOnARowOfTheLookupCombosListPicksIt) {
  testing_support::TempRoot root("dropdownlookup");
  const std::string made = testing_support::RunCommand(
      "sqlite3 -batch '" + root.Work() + "/database.sqlite" +
      "' \"CREATE TABLE TOWN (NAME VARCHAR(20)); CREATE INDEX ByName ON TOWN (NAME); "
      "INSERT INTO TOWN VALUES ('Amsterdam'), ('Berlin'), ('Bern'), ('Brussels'), ('Dublin'), ('Lisbon');\" 2>&1");
  ASSERT_EQ(made, "");
  auto* towns = new TTable(form_);
  towns->SetDatabaseName(root.Work());
  towns->SetTableName("TOWN");
  towns->SetIndexName("ByName");
  towns->Open();
  auto* source = new TDataSource(form_);
  source->SetDataSet(towns);
  auto* combo = new TDBIncLookupCombo(form_);
  combo->SetParent(form_);
  combo->SetBounds(20, 20, 180, combo->GetHeight());
  combo->SetLookupSource(source);
  combo->SetLookupDisplay("NAME");
  ShowAndFocus(combo);
  ASSERT_TRUE(ClickAt(combo->GetHandle(), combo->GetClientWidth() - 5, combo->GetClientHeight() / 2));
  TDropDownGrid* list = nullptr;
  ASSERT_TRUE(RunUntil([&] { return (list = combo->GetDropDownGrid()) && list->GetVisible(); }));
  ASSERT_TRUE(RunUntil([&] { return WindowManagerDone(list->GetHandle()); })) << "the window manager never took up the list";
  const TRect cell = list->CellRect(0, list->TitleOffset() + 2);
  ASSERT_TRUE(ClickAt(list->GetHandle(), cell.left + 5, cell.top + 5));
  EXPECT_TRUE(RunUntil([&] { return !list->GetVisible(); })) << "the list stayed open";
  EXPECT_EQ(combo->GetText(), "Bern");
  EXPECT_EQ(GetFocus(), combo->GetHandle());
}

}  // namespace
