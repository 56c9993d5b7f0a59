// The add-in as the IDE loads it (tarvish3.so and tarvish2.so over TIdeHost): its menu item,
// the entry's refusals, and searches typed and clicked on its form compared with grep.
#include <ide/ExpertHost.h>
#include <rtl/IniFiles.h>
#include <rtl/Registry.h>
#include <rtl/SettingsRoot.h>
#include <rtl/StringList.h>
#include <testing/DialogRules.h>
#include <testing/FormTest.h>
#include <testing/Required.h>
#include <testing/TempRoot.h>
#include <vcl/ComCtrls.h>
#include <vcl/ComboBox.h>
#include <vcl/Forms.h>
#include <vcl/Menus.h>
#include <vcl/StdCtrls.h>
#include <vcl/StdExtCtrls.h>
#include <gdi/Graphics.h>
#include <win/TestDriver.h>
#include <win/Windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <unistd.h>

namespace {

using testing_support::ReadFile;
using testing_support::RunCommand;
using testing_support::WriteFile;

std::string Library(int version) { return std::string(TEST_BINARY_DIR) + "/tarvish" + std::to_string(version) + ".so"; }

class AddInTest : public ::testing::TestWithParam<int> {
protected:
  void SetUp() override {
    root_ = std::make_unique<testing_support::TempRoot>("tarvish-addin");
    driver_ = std::make_unique<win::TestDriver>();
    Application->Initialize();
    host_ = std::make_unique<TIdeHost>(GetParam());
  }
  void TearDown() override {
    host_.reset();
    driver_.reset();
    root_.reset();
  }
  TCustomForm* SearchForm() {
    for (int i = 0; i < Application->GetComponentCount(); ++i)
      if (Application->GetComponents(i)->ClassName() == "TSourceExptForm")
        return static_cast<TCustomForm*>(Application->GetComponents(i));
    return nullptr;
  }
  template <class T>
  T* Find(TComponent* form, const char* name) {
    return dynamic_cast<T*>(form->FindComponent(name));
  }
  // Types into the form's boxes, clicks Search and waits for the Close caption to come back.
  void RunSearch(TCustomForm* form, const std::string& text, const std::string& spec) {
    Find<TComboBox>(form, "SearchText")->SetText(text);
    Find<TComboBox>(form, "FileSpec")->SetText(spec);
    Find<TButton>(form, "SearchButton")->Click();
    for (int i = 0; i < 60000 && Find<TButton>(form, "CloseButton")->GetCaption() != "&Close"; ++i) {
      Application->ProcessMessages();
      usleep(1000);
    }
    ASSERT_EQ(Find<TButton>(form, "CloseButton")->GetCaption(), "&Close");
  }
  // "FILE:line" for every line node of the tree (file nodes alone in names-only mode).
  std::set<std::string> TreeHits(TCustomForm* form, bool namesOnly) {
    std::set<std::string> hits;
    TTreeNodes* nodes = Find<TTreeView>(form, "Results")->GetItems();
    for (TTreeNode* root = nodes->GetFirstNode(); root; root = root->GetNextSibling()) {
      if (namesOnly) hits.insert(root->GetText());
      for (int i = 0; i < root->GetCount(); ++i)
        hits.insert(root->GetText() + ":" +
                    std::to_string(reinterpret_cast<std::intptr_t>(root->GetItem(i)->GetData())));
    }
    return hits;
  }
  std::string Work() const { return root_->Work(); }

  std::unique_ptr<testing_support::TempRoot> root_;
  std::unique_ptr<win::TestDriver> driver_;
  std::unique_ptr<TIdeHost> host_;
  win::TestDriver& D() { return *driver_; }
};

TEST_P(AddInTest, TheMenuItemFollowsIncrementalSearchWithAltF3) {
  ASSERT_TRUE(host_->LoadExpert(Library(GetParam()))) << ::testing::PrintToString(host_->Errors());
  auto captions = host_->MenuCaptions("SearchMenu");
  auto at = std::find(captions.begin(), captions.end(), "Incremental Search");
  ASSERT_NE(at, captions.end());
  ASSERT_NE(at + 1, captions.end());
  EXPECT_EQ(*(at + 1), "Wendrith");
  bool found = false;
  for (const TIdeMenuEntry& e : host_->MenuItems())
    if (e.Name == "WendrithItem") {
      found = true;
      EXPECT_EQ(e.Caption, "&Wendrith");
      EXPECT_EQ(e.ShortCut, 32882);
    }
  EXPECT_TRUE(found);
  auto addIns = host_->AddIns();
  ASSERT_EQ(addIns.size(), 1u);
  EXPECT_EQ(addIns[0].Entry, GetParam() == 3 ? "INITEXPERT0017" : "INITEXPERT0016");
  EXPECT_EQ(addIns[0].Experts, (std::vector<std::string>{"Wendrith (OrrickHale.Wendrith)"}));

  // A second entry call is refused and leaves the first load intact.
  EXPECT_FALSE(host_->LoadExpert(Library(GetParam()), "Again"));
  EXPECT_EQ(host_->AddIns().size(), 1u);

  // Unloading writes the shortcut and frees both forms.
  host_->UnloadExperts();
  EXPECT_EQ(SearchForm(), nullptr);
  std::string ini = ReadFile(GetWindowsDirectory() + "/tarvish" + std::to_string(GetParam()) + ".ini");
  EXPECT_NE(ini.find("Shortcut=32882"), std::string::npos) << ini;
}

TEST_P(AddInTest, WithoutTheIncrementalSearchItemNothingIsLeftBehind) {
  TIdeServices* services = host_->NewServices();
  TIdeMainMenu* menu = services->IdeMenuBar();
  TIdeMenuItem* item = menu->MenuItemNamed("SearchIncrementalItem");
  ASSERT_NE(item, nullptr);
  item->ItemRemove();
  ReleaseRef(item);
  ReleaseRef(menu);
  services->DropRef();
  EXPECT_FALSE(host_->LoadExpert(Library(GetParam())));
  auto errors = host_->Errors();
  ASSERT_FALSE(errors.empty());
  EXPECT_NE(errors.back().find("Unable to set shortcut"), std::string::npos) << errors.back();
  EXPECT_TRUE(host_->AddIns().empty());
  EXPECT_EQ(SearchForm(), nullptr);
  for (const TIdeMenuEntry& e : host_->MenuItems()) EXPECT_NE(e.Name, "WendrithItem");
}

TEST_P(AddInTest, AltF3ShowsTheFormWithTheWordAtTheCaret) {
  ASSERT_TRUE(host_->LoadExpert(Library(GetParam())));
  std::string file = Work() + "/Unit1.pas";
  WriteFile(file, "unit Unit1;\r\nvar Counter: Integer;\r\nend.\r\n");
  ASSERT_TRUE(host_->OpenFile(file));
  host_->SetPosition(file, vpCursor, TIdeEditPos{7, 2});
  ASSERT_TRUE(host_->ClickMenuItem("WendrithItem"));
  TCustomForm* form = SearchForm();
  ASSERT_NE(form, nullptr);
  EXPECT_TRUE(form->GetVisible());
  EXPECT_EQ(Find<TComboBox>(form, "SearchText")->GetText(), "Counter");
  // With the caret on a blank the box keeps its text.
  host_->SetPosition(file, vpCursor, TIdeEditPos{4, 2});
  ASSERT_TRUE(host_->ClickMenuItem("WendrithItem"));
  EXPECT_EQ(Find<TComboBox>(form, "SearchText")->GetText(), "Counter");
}

// The files and line numbers of a search equal grep's, for the plain, -i and -w searches, and
// names-only against grep -l; the status counts equal grep -c's sums.
TEST_P(AddInTest, SearchesEqualGrep) {
  ASSERT_TRUE(testing_support::ToolInstalled("grep", "grep"));
  ASSERT_TRUE(host_->LoadExpert(Library(GetParam())));
  std::string tree = Work() + "/include";
  std::filesystem::create_directories(tree);
  // A small copy of /usr/include: every header of a few folders.
  RunCommand("cp /usr/include/*.h '" + tree + "/' 2>/dev/null");
  ASSERT_TRUE(std::filesystem::exists(tree + "/stdio.h"));
  TCustomForm* form = SearchForm();
  ASSERT_NE(form, nullptr);
  form->Show();
  Find<TCheckBox>(form, "SubDirectories")->SetChecked(true);
  struct Case {
    const char* text;
    bool ignoreCase, wholeWords, namesOnly, autoUpdate;
    const char* grepFlags;
  } cases[] = {
      {"size_t", false, false, false, true, ""},
      {"EOF", true, false, false, false, "-i"},
      {"FILE", false, true, false, true, "-P"},
      {"va_list", false, false, true, false, "-l"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Find<TCheckBox>(form, "CaseSensitive")->SetChecked(!c.ignoreCase);
    Find<TCheckBox>(form, "WholeWords")->SetChecked(c.wholeWords);
    Find<TCheckBox>(form, "FilesOnly")->SetChecked(c.namesOnly);
    RunSearch(form, c.text, tree + "/*.h");
    // Whole words here are bounded by letters and digits only (grep -w also counts "_"), so
    // that search is asked of grep as a Perl expression with those bounds.
    std::string pattern = c.wholeWords ? std::string("(?<![A-Za-z0-9])") + c.text + "(?![A-Za-z0-9])" : c.text;
    std::string out = RunCommand(std::string("cd '") + tree + "' && LC_ALL=C grep -rn " + (c.namesOnly ? "-l " : "") +
                                 (c.ignoreCase ? "-i " : "") + (c.wholeWords ? "-P " : "-F ") + "--include='*.h' -- '" +
                                 pattern + "' .");
    std::set<std::string> want;
    std::istringstream lines(out);
    std::string line;
    int count = 0;
    while (std::getline(lines, line)) {
      std::string name = line.substr(2);  // "./"
      if (!c.namesOnly) {
        std::size_t colon = name.find(':');
        std::size_t colon2 = name.find(':', colon + 1);
        name = tree + "/" + name.substr(0, colon) + ":" + name.substr(colon + 1, colon2 - colon - 1);
      } else {
        name = tree + "/" + name;
      }
      want.insert(name);
      ++count;
    }
    EXPECT_EQ(TreeHits(form, c.namesOnly), want);
    std::string status = Find<TPanel>(form, "Status")->GetCaption();
    std::string counted = std::to_string(count) + (c.namesOnly ? " file" : " match");
    EXPECT_EQ(status.rfind(counted, 0), 0u) << status;
    EXPECT_NE(status.find(" lines, "), std::string::npos) << status;
  }
  // Nothing found.
  RunSearch(form, "no_such_text_anywhere_42", tree + "/*.h");
  EXPECT_EQ(Find<TPanel>(form, "Status")->GetCaption(), "No matches found for \"no_such_text_anywhere_42\"");
  // The histories hold the texts, newest first.
  TStrings* history = Find<TComboBox>(form, "SearchText")->GetItems();
  ASSERT_GE(history->GetCount(), 5);
  EXPECT_EQ(history->Get(0), "no_such_text_anywhere_42");
  EXPECT_EQ(history->Get(1), "va_list");
}

TEST_P(AddInTest, AnUnsavedBufferIsSearchedAndOpeningALineMovesTheCaret) {
  ASSERT_TRUE(host_->LoadExpert(Library(GetParam())));
  std::string dir = Work() + "/src";
  std::filesystem::create_directories(dir);
  WriteFile(dir + "/Alpha.pas", "unit Alpha;\r\nsaved needle\r\nend.\r\n");
  ASSERT_TRUE(host_->OpenFile(dir + "/Alpha.pas"));
  ASSERT_TRUE(host_->SetBufferText(dir + "/Alpha.pas", "unit Alpha;\r\n\r\n\r\nunsaved needle\r\nend.\r\n"));
  host_->OpenEditWindow();
  TCustomForm* form = SearchForm();
  form->Show();
  RunSearch(form, "needle", dir);
  EXPECT_EQ(TreeHits(form, false), (std::set<std::string>{dir + "/Alpha.pas:4"}));
  auto* tree = Find<TTreeView>(form, "Results");
  TTreeNode* line = tree->GetItems()->GetFirstNode()->GetFirstChild();
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(line->GetImageIndex(), 2);
  tree->SetSelected(line);
  host_->SetPosition(dir + "/Alpha.pas", vpCursor, TIdeEditPos{3, 1});
  tree->OnDblClick(tree);
  EXPECT_EQ(host_->GetPosition(dir + "/Alpha.pas", vpCursor).Line, 4);
  EXPECT_EQ(host_->GetPosition(dir + "/Alpha.pas", vpCursor).Col, 1);
  EXPECT_EQ(host_->GetPosition(dir + "/Alpha.pas", vpTopLeft).Line, 4);
  // The editor window shows the hit: in view, the caret on its line.
  ASSERT_NE(host_->EditWindow(), nullptr);
  EXPECT_TRUE(host_->EditWindow()->GetVisible());
  EXPECT_EQ(host_->EditWindowCaret().Line, 4);
  EXPECT_EQ(host_->EditWindowCaret().Col, 1);
}

// Cancel stops at once (nothing more reaches the form); Escape stops after the current file.
// Both end with "Search cancelled" and the Close caption, with updates during search on and off.
TEST_P(AddInTest, CancelAndEscapeStopARunningSearch) {
  ASSERT_TRUE(host_->LoadExpert(Library(GetParam())));
  TCustomForm* form = SearchForm();
  form->Show();
  Find<TCheckBox>(form, "SubDirectories")->SetChecked(true);
  Find<TComboBox>(form, "SearchText")->SetText("int");
  Find<TComboBox>(form, "FileSpec")->SetText("/usr/include/*.h");
  auto* close = Find<TButton>(form, "CloseButton");
  auto* status = Find<TPanel>(form, "Status");
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    Find<TButton>(form, "SearchButton")->Click();
    EXPECT_EQ(close->GetCaption(), "&Cancel");
    EXPECT_FALSE(Find<TButton>(form, "SearchButton")->GetEnabled());
    close->Click();
    EXPECT_EQ(close->GetCaption(), "&Close");
    EXPECT_EQ(status->GetCaption(), "Search cancelled");
    EXPECT_TRUE(Find<TButton>(form, "SearchButton")->GetEnabled());
    int nodes = Find<TTreeView>(form, "Results")->GetItems()->GetCount();
    for (int i = 0; i < 50; ++i) Application->ProcessMessages();
    EXPECT_EQ(Find<TTreeView>(form, "Results")->GetItems()->GetCount(), nodes);  // nothing more came
    EXPECT_EQ(status->GetCaption(), "Search cancelled");

    Find<TButton>(form, "SearchButton")->Click();
    Word key = VK_ESCAPE;
    form->OnKeyDown(form, key, TShiftState{});
    for (int i = 0; i < 60000 && close->GetCaption() != "&Close"; ++i) {
      Application->ProcessMessages();
      usleep(1000);
    }
    EXPECT_EQ(close->GetCaption(), "&Close");
    EXPECT_EQ(status->GetCaption(), "Search cancelled");
    EXPECT_TRUE(form->GetVisible());
  }
  // Close hides the form when no search runs.
  close->Click();
  EXPECT_FALSE(form->GetVisible());
}

// The result tree's images and the pop-up menu's items, by what is selected.
// Idle, Escape closes the search form as its Close button does; each of its accelerators leads
// to one control.
TEST_P(AddInTest, EscapeClosesTheIdleFormAndItsAcceleratorsAreUnique) {
  ASSERT_TRUE(host_->LoadExpert(Library(GetParam())));
  TCustomForm* form = SearchForm();
  form->Show();
  D().RunUntilIdle();
  SetForegroundWindow(form->GetHandle());
  Find<TComboBox>(form, "SearchText")->SetFocus();
  EXPECT_EQ(testing_support::DuplicateAccelerators(form), "");
  EXPECT_EQ(testing_support::CutCaptions(form), "");
  EXPECT_FALSE(testing_support::CloseOrCancelButtons(form).empty());
  D().Key(VK_ESCAPE);
  D().RunUntilIdle();
  EXPECT_FALSE(form->GetVisible());
}

TEST_P(AddInTest, TreeImagesAndPopupStates) {
  ASSERT_TRUE(host_->LoadExpert(Library(GetParam())));
  std::string dir = Work() + "/src";
  std::filesystem::create_directories(dir);
  WriteFile(dir + "/A.pas", "x\nneedle\nneedle\n");
  WriteFile(dir + "/B.pas", "needle\n");
  TCustomForm* form = SearchForm();
  form->Show();
  RunSearch(form, "needle", dir);
  auto* tree = Find<TTreeView>(form, "Results");
  TTreeNode* a = tree->GetItems()->GetFirstNode();
  ASSERT_NE(a, nullptr);
  ASSERT_EQ(a->GetCount(), 2);
  EXPECT_EQ(a->GetImageIndex(), 1);  // collapsed file
  a->Expand(false);
  EXPECT_EQ(a->GetImageIndex(), 0);  // expanded file
  EXPECT_EQ(a->GetFirstChild()->GetImageIndex(), 2);

  auto* menu = dynamic_cast<TPopupMenu*>(form->FindComponent("TreeMenu"));
  ASSERT_NE(menu, nullptr);
  auto state = [&](const char* name) {
    auto* item = dynamic_cast<TMenuItem*>(menu->FindComponent(name));
    if (!item) return std::string("missing");
    return std::string(item->GetVisible() ? "v" : "-") + (item->GetEnabled() ? "e" : "-");
  };
  struct Case {
    const char* select;  // "file collapsed", "file expanded", "line", "none"
    bool onTree;
    const char *expand, *collapse, *expandAll, *collapseAll, *open, *properties;
  } cases[] = {
      {"file collapsed", true, "ve", "v-", "ve", "ve", "ve", "ve"},
      {"file expanded", true, "v-", "ve", "ve", "ve", "ve", "ve"},
      {"line", true, "v-", "ve", "ve", "ve", "ve", "ve"},
      {"none", true, "v-", "v-", "v-", "v-", "v-", "ve"},
      {"line", false, "--", "-e", "-e", "-e", "-e", "ve"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.select) + (c.onTree ? " on the tree" : " on the form"));
    std::string sel = c.select;
    if (sel == "none") {
      tree->SetSelected(nullptr);
    } else if (sel == "line") {
      tree->SetSelected(a->GetFirstChild());
    } else {
      a->SetExpanded(sel == "file expanded");
      tree->SetSelected(a);
    }
    menu->SetPopupComponent(c.onTree ? static_cast<TComponent*>(tree) : form);
    menu->OnPopup(menu);
    EXPECT_EQ(state("ExpandItem"), c.expand);
    EXPECT_EQ(state("CollapseItem"), c.collapse);
    EXPECT_EQ(state("ExpandAllItem"), c.expandAll);
    EXPECT_EQ(state("CollapseAllItem"), c.collapseAll);
    EXPECT_EQ(state("OpenItem"), c.open);
    EXPECT_EQ(state("PropertiesItem"), c.properties);
  }
}

// The search form with results and both pages of the preferences, as the screen shows them
// (written to $TARVISH_SCREENSHOTS when set, for looking at).
TEST_P(AddInTest, ScreensOfTheFormAndThePreferences) {
  ASSERT_TRUE(host_->LoadExpert(Library(GetParam())));
  std::string dir = Work() + "/src";
  std::filesystem::create_directories(dir);
  WriteFile(dir + "/Alpha.pas", "unit Alpha;\nvar needle: Integer;\nbegin needle := 1 end.\n");
  WriteFile(dir + "/Beta.pas", "unit Beta;\n{ needle }\n");
  TCustomForm* form = SearchForm();
  form->SetBounds(40, 40, 460, 440);
  form->Show();
  Find<TCheckBox>(form, "LineNumbers")->SetChecked(true);
  RunSearch(form, "needle", dir);
  Find<TTreeView>(form, "Results")->FullExpand();
  D().RunUntilIdle();
  const char* shots = std::getenv("TARVISH_SCREENSHOTS");
  if (shots) D().SaveWindowPng(form->GetHandle(), std::string(shots) + "/search.png");
  // The tree shows its rows: dark text pixels inside its client area, on a window background.
  auto* tree = Find<TTreeView>(form, "Results");
  int dark = 0;
  for (int y = 2; y < 60; ++y)
    for (int x = 2; x < 300; ++x) {
      COLORREF c = D().ClientPixel(tree->GetHandle(), x, y);
      if (GetRValue(c) < 80 && GetGValue(c) < 80 && GetBValue(c) < 80) ++dark;
    }
  EXPECT_GT(dark, 50);
  EXPECT_EQ(Find<TPanel>(form, "Status")->GetCaption().rfind("3 matches in 2 files for \"needle\"", 0), 0u);

  // Each row's image left of its text: an expanded file's yellow band, a line's blue arrow,
  // and a collapsed file's page without the band.
  auto imagePixels = [&](TTreeNode* node, auto wanted) {
    TRect r = node->DisplayRect(true);
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = std::max(0, int(r.left) - 20); x < r.left; ++x) n += wanted(D().ClientPixel(tree->GetHandle(), x, y));
    return n;
  };
  auto yellow = [](COLORREF c) { return GetRValue(c) > 200 && GetGValue(c) > 200 && GetBValue(c) < 60; };
  auto blue = [](COLORREF c) { return GetRValue(c) < 60 && GetGValue(c) < 60 && GetBValue(c) > 200; };
  TTreeNode* first = tree->GetItems()->GetFirstNode();
  ASSERT_NE(first, nullptr);
  ASSERT_GT(first->GetCount(), 0);
  EXPECT_GT(imagePixels(first, yellow), 20) << "an expanded file";
  EXPECT_GT(imagePixels(first->GetItem(0), blue), 20) << "a line";
  EXPECT_EQ(imagePixels(first->GetItem(0), yellow), 0);
  first->Collapse(false);
  D().RunUntilIdle();
  EXPECT_EQ(first->GetImageIndex(), 1);
  EXPECT_EQ(imagePixels(first, yellow), 0) << "a collapsed file";
  EXPECT_GT(imagePixels(first, [](COLORREF c) { return c == RGB(255, 255, 255); }), 20) << "its page";
  if (shots) D().SaveWindowPng(form->GetHandle(), std::string(shots) + "/search-collapsed.png");
  first->Expand(false);

  TCustomForm* prefs = nullptr;
  for (int i = 0; i < Application->GetComponentCount(); ++i)
    if (Application->GetComponents(i)->ClassName() == "TPropForm") prefs = static_cast<TCustomForm*>(Application->GetComponents(i));
  ASSERT_NE(prefs, nullptr);
  prefs->SetLeft(520);
  prefs->SetTop(40);
  prefs->Show();
  D().RunUntilIdle();
  if (shots) D().SaveWindowPng(prefs->GetHandle(), std::string(shots) + "/preferences.png");
  EXPECT_EQ(prefs->GetCaption(), "Tarvish Properties");
  auto* pages = Find<TPageControl>(prefs, "Pages");
  pages->SetActivePage(Find<TTabSheet>(prefs, "AliasPage"));
  D().RunUntilIdle();
  if (shots) D().SaveWindowPng(prefs->GetHandle(), std::string(shots) + "/aliases.png");
  prefs->Hide();
}

// The caption's "?" then a click on a label without hint inside the option group shows the
// group's hint at its left + 5, top + 5 in the tooltip colours; the click's release leaves it,
// the next key hides it. Unloading frees the window (no hook of the library is left).
TEST_P(AddInTest, ContextHelpShowsTheNearestHint) {
  ASSERT_TRUE(host_->LoadExpert(Library(GetParam())));
  TCustomForm* form = SearchForm();
  form->SetBounds(100, 100, 420, 420);
  form->Show();
  D().RunUntilIdle();
  auto* note = Find<TControl>(form, "OptionNote");
  auto* group = Find<TGroupBox>(form, "OptionGroup");
  ASSERT_NE(note, nullptr);
  ASSERT_TRUE(note->GetHint().empty());
  SendMessage(form->GetHandle(), WM_SYSCOMMAND, SC_CONTEXTHELP, 0);
  TPoint at = note->ClientToScreen(TPoint{3, 3});
  D().Click(at.x, at.y);
  D().RunUntilIdle();
  TControl* hint = nullptr;
  for (int i = 0; i < Application->GetComponentCount(); ++i)
    if (Application->GetComponents(i)->ClassName() == "THelpWindow") hint = static_cast<TControl*>(Application->GetComponents(i));
  ASSERT_NE(hint, nullptr);
  auto* hintWin = dynamic_cast<TWinControl*>(hint);
  ASSERT_TRUE(hintWin && hintWin->HandleAllocated() && IsWindowVisible(hintWin->GetHandle()));
  EXPECT_EQ(hintWin->GetText(), group->GetHint());
  TPoint expected = form->ClientToScreen(TPoint{group->GetLeft() + 5, group->GetTop() + 5});
  RECT r{};
  GetWindowRect(hintWin->GetHandle(), &r);
  EXPECT_EQ(r.left, expected.x);
  EXPECT_EQ(r.top, expected.y);
  EXPECT_EQ(D().ScreenPixel(r.right - 3, r.bottom - 2), ColorToRGB(clInfoBk));
  if (const char* dir = std::getenv("TARVISH_SCREENSHOTS")) D().SaveScreenPng(std::string(dir) + "/hint.png");
  D().Key('A');
  D().RunUntilIdle();
  EXPECT_FALSE(IsWindowVisible(hintWin->GetHandle()));
  host_->UnloadExperts();
  for (int i = 0; i < Application->GetComponentCount(); ++i)
    EXPECT_NE(Application->GetComponents(i)->ClassName(), "THelpWindow");
  // A help request after the unload reaches no code of the closed library (its hooks are gone).
  HWND other = CreateWindowEx(0, "BUTTON", "x", WS_POPUP | WS_VISIBLE, 0, 0, 50, 20, nullptr, nullptr, nullptr, nullptr);
  HELPINFO info;
  info.hItemHandle = other;
  SendMessage(other, WM_HELP, 0, LPARAM(&info));
  D().Key('B');
  DestroyWindow(other);
}

// The add-in's forms are owned by the IDE's window (IdeOwnerWindow), the shared application's
// window stays the owner of the host's own forms.
TEST_P(AddInTest, TheFormsAreOwnedByTheIdesWindow) {
  TForm* ideMain = nullptr;
  Application->CreateForm(&ideMain);
  ideMain->SetCaption("IDE");
  ASSERT_TRUE(host_->LoadExpert(Library(GetParam())));
  TCustomForm* form = SearchForm();
  ASSERT_NE(form, nullptr);
  form->Show();
  EXPECT_EQ(GetWindow(form->GetHandle(), GW_OWNER), ideMain->GetHandle());
  TCustomForm* prefs = nullptr;
  for (int i = 0; i < Application->GetComponentCount(); ++i)
    if (Application->GetComponents(i)->ClassName() == "TPropForm") prefs = static_cast<TCustomForm*>(Application->GetComponents(i));
  ASSERT_NE(prefs, nullptr);
  EXPECT_EQ(GetWindow(prefs->GetHandle(), GW_OWNER), ideMain->GetHandle());
  auto* other = new TForm(Application);
  EXPECT_EQ(GetWindow(other->GetHandle(), GW_OWNER), Application->GetHandle()) << "the host's forms are untouched";
  delete other;
  form->Hide();
  host_->UnloadExperts();
  delete ideMain;
}

// "Current Project" searches the project's units through the form (the pattern box is
// disabled meanwhile); a names-only node opens its file without moving the caret.
TEST_P(AddInTest, CurrentProjectAndNamesOnlyNodes) {
  ASSERT_TRUE(host_->LoadExpert(Library(GetParam())));
  std::string dir = Work() + "/proj";
  std::filesystem::create_directories(dir + "/sub");
  WriteFile(dir + "/Alpha.pas", "unit Alpha;\r\nneedle one\r\nend.\r\n");
  WriteFile(dir + "/sub/Beta.pas", "unit Beta;\r\n\r\nneedle two\r\nend.\r\n");
  WriteFile(dir + "/Gamma.pas", "unit Gamma;\r\nneedle outside the project\r\nend.\r\n");
  WriteFile(dir + "/Proj.dpr", "program Proj;\r\nuses\r\n  Alpha in 'Alpha.pas',\r\n  Beta in 'sub/Beta.pas';\r\nbegin\r\nend.\r\n");
  ASSERT_TRUE(host_->LoadProject(dir + "/Proj.dpr"));
  TCustomForm* form = SearchForm();
  form->Show();
  auto* project = Find<TCheckBox>(form, "CurrentProject");
  project->SetChecked(true);
  project->OnClick(project);
  EXPECT_FALSE(Find<TComboBox>(form, "FileSpec")->GetEnabled());
  RunSearch(form, "needle", "*.pas");
  std::set<std::string> hits;
  for (const std::string& h : TreeHits(form, false)) hits.insert(h);
  EXPECT_EQ(hits, (std::set<std::string>{dir + "/Alpha.pas:2", dir + "/sub/Beta.pas:3"}));
  EXPECT_FALSE(Find<TComboBox>(form, "FileSpec")->GetEnabled()) << "still the project after the search";
  project->SetChecked(false);
  project->OnClick(project);
  EXPECT_TRUE(Find<TComboBox>(form, "FileSpec")->GetEnabled());

  // Names only: the node has no children; opening it brings the file up, the caret stays.
  Find<TCheckBox>(form, "FilesOnly")->SetChecked(true);
  RunSearch(form, "two", dir + "/sub");
  auto* tree = Find<TTreeView>(form, "Results");
  TTreeNode* node = tree->GetItems()->GetFirstNode();
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(node->GetCount(), 0);
  std::string beta = dir + "/sub/Beta.pas";
  ASSERT_TRUE(host_->OpenFile(beta));
  host_->SetPosition(beta, vpCursor, TIdeEditPos{2, 1});
  host_->OpenEditWindow();
  tree->SetSelected(node);
  Word space = VK_SPACE;
  tree->OnKeyDown(tree, space, TShiftState{});
  EXPECT_EQ(host_->GetPosition(beta, vpCursor).Line, 1);
  EXPECT_EQ(host_->GetPosition(beta, vpCursor).Col, 2);
}

// Alt+F10 opens the pop-up menu at the centre of the form; the layout follows the width; the
// form cannot be dragged smaller than 380 x 400; the destructor writes the histories.
TEST_P(AddInTest, AltF10LayoutMinimumSizeAndHistoryOnUnload) {
  ASSERT_TRUE(host_->LoadExpert(Library(GetParam())));
  TCustomForm* form = SearchForm();
  form->SetBounds(50, 50, 500, 450);
  form->Show();
  D().RunUntilIdle();
  SetForegroundWindow(form->GetHandle());
  Find<TTreeView>(form, "Results")->SetFocus();
  D().Key(VK_F10, win::ksAlt);
  D().RunUntilIdle();
  HWND menu = FindWindow("TMenuWindow", nullptr);
  ASSERT_NE(menu, nullptr);
  EXPECT_TRUE(IsWindowVisible(menu));
  TPoint centre = form->ClientToScreen(TPoint{form->GetClientWidth() / 2, form->GetClientHeight() / 2});
  RECT mr{};
  GetWindowRect(menu, &mr);
  EXPECT_EQ(mr.left, centre.x);
  EXPECT_EQ(mr.top, centre.y);
  auto* treeMenu = Find<TPopupMenu>(form, "TreeMenu");
  ASSERT_NE(treeMenu, nullptr);
  ASSERT_NE(Find<TMenuItem>(treeMenu, "ExpandItem"), nullptr);
  EXPECT_FALSE(Find<TMenuItem>(treeMenu, "ExpandItem")->GetVisible()) << "opened on the form, not the tree";
  EXPECT_TRUE(Find<TMenuItem>(treeMenu, "PropertiesItem")->GetVisible());
  D().Key(VK_ESCAPE);
  D().RunUntilIdle();
  EXPECT_FALSE(IsWindow(menu) && IsWindowVisible(menu));

  // Layout: margins of 5, the groups two thirds and one third, the buttons at the right edge.
  for (int width : {500, 620}) {
    form->SetWidth(width);
    int w = form->GetClientWidth();
    SCOPED_TRACE(w);
    auto* options = Find<TGroupBox>(form, "OptionGroup");
    auto* output = Find<TGroupBox>(form, "OutputGroup");
    auto* search = Find<TButton>(form, "SearchButton");
    EXPECT_EQ(options->GetLeft(), 5);
    EXPECT_EQ(options->GetWidth(), (w - 15) * 2 / 3);
    EXPECT_EQ(output->GetLeft(), options->GetWidth() + 10);
    EXPECT_EQ(output->GetWidth(), (w - 15) / 3);
    EXPECT_EQ(search->GetLeft(), w - search->GetWidth() - 10);
    EXPECT_EQ(Find<TButton>(form, "CloseButton")->GetLeft(), search->GetLeft());
    EXPECT_EQ(Find<TComboBox>(form, "SearchText")->GetWidth(), search->GetLeft() - 15);
    EXPECT_EQ(Find<TComboBox>(form, "FileSpec")->GetWidth(), search->GetLeft() - 15);
  }
  // Dragging the lower right corner far up and left stops at the minimum tracking size.
  RECT wr{};
  GetWindowRect(form->GetHandle(), &wr);
  D().Drag(POINT{wr.right - 2, wr.bottom - 2}, POINT{wr.left + 50, wr.top + 50});
  D().RunUntilIdle();
  GetWindowRect(form->GetHandle(), &wr);
  EXPECT_EQ(wr.right - wr.left, 380);
  EXPECT_EQ(wr.bottom - wr.top, 400);

  // Histories are written when the form is destroyed (at the library's unload).
  std::string dir = Work() + "/h";
  std::filesystem::create_directories(dir);
  WriteFile(dir + "/A.pas", "alpha beta\n");
  RunSearch(form, "alpha", dir);
  RunSearch(form, "beta", dir);
  host_->UnloadExperts();
  TIniFile ini(GetWindowsDirectory() + "/tarvish" + std::to_string(GetParam()) + ".ini");
  EXPECT_EQ(ini.ReadString("SearchStrings", "SearchStrings0", ""), "beta");
  EXPECT_EQ(ini.ReadString("SearchStrings", "SearchStrings1", ""), "alpha");
  EXPECT_EQ(ini.ReadString("FileList", "FileList0", ""), dir);
  EXPECT_EQ(ini.ReadString("Session", "SearchString", ""), "beta");
  EXPECT_EQ(ini.ReadInteger("Session", "Width", 0), 380);
}

// At the form's default size every option's caption is shown whole inside its group (the
// platform's font is wider than the one the layout was first drawn for).
TEST_P(AddInTest, OptionCaptionsFitAtTheDefaultWidth) {
  ASSERT_TRUE(host_->LoadExpert(Library(GetParam())));
  TCustomForm* form = SearchForm();
  form->SetBounds(40, 40, 380, 400);
  form->Show();
  D().RunUntilIdle();
  const char* shots = std::getenv("TARVISH_SCREENSHOTS");
  if (shots) D().SaveWindowPng(form->GetHandle(), std::string(shots) + "/search-default-size.png");
  for (const char* name : {"CaseSensitive", "WholeWords", "UseExpressions", "SubDirectories", "FilesOnly", "LineNumbers"}) {
    SCOPED_TRACE(name);
    auto* box = Find<TCheckBox>(form, name);
    auto* group = static_cast<TWinControl*>(box->GetParent());
    std::string text = box->GetCaption();
    text.erase(std::remove(text.begin(), text.end(), '&'), text.end());
    form->GetCanvas()->GetFont()->Assign(box->GetFont());
    EXPECT_GE(box->GetWidth(), form->GetCanvas()->TextWidth(text) + 17) << "box, gap and text";
    EXPECT_LE(box->GetLeft() + box->GetWidth(), group->GetClientWidth() - 2);
  }
  // The two columns do not overlap.
  EXPECT_GE(Find<TCheckBox>(form, "UseExpressions")->GetLeft(),
            Find<TCheckBox>(form, "CaseSensitive")->GetLeft() + Find<TCheckBox>(form, "CaseSensitive")->GetWidth());
  EXPECT_GE(Find<TCheckBox>(form, "SubDirectories")->GetLeft(),
            Find<TCheckBox>(form, "WholeWords")->GetLeft() + Find<TCheckBox>(form, "WholeWords")->GetWidth());
}

// The user's aliases survive the IDE's unload of the add-in: written back as they were read
// (in their order), and an alias edited in the preferences is written as edited.
TEST_P(AddInTest, UnloadingKeepsTheAliases) {
  std::string path = GetWindowsDirectory() + "/tarvish" + std::to_string(GetParam()) + ".ini";
  WriteFile(path, "[Aliases]\nsrc=c:\\work\\src;c:\\work\\lib\ndocs=c:\\work\\docs\\*.txt\n");
  ASSERT_TRUE(host_->LoadExpert(Library(GetParam())));
  host_->UnloadExperts();
  {
    TIniFile ini(path);
    EXPECT_EQ(ini.SectionKeys("Aliases"), (std::vector<std::string>{"src", "docs"}));
    EXPECT_EQ(ini.ReadString("Aliases", "src", ""), "c:\\work\\src;c:\\work\\lib");
    EXPECT_EQ(ini.ReadString("Aliases", "docs", ""), "c:\\work\\docs\\*.txt");
  }
  // Loaded again, an alias added through the preferences form is kept beside the others.
  ASSERT_TRUE(host_->LoadExpert(Library(GetParam())));
  TCustomForm* form = SearchForm();
  ASSERT_NE(form, nullptr);
  TForm* prefs = nullptr;
  for (int i = 0; i < Application->GetComponentCount(); ++i)
    if (Application->GetComponents(i)->ClassName() == "TPropForm") prefs = static_cast<TForm*>(Application->GetComponents(i));
  ASSERT_NE(prefs, nullptr);
  auto* list = Find<TListView>(prefs, "AliasList");
  ASSERT_NE(list, nullptr);
  testing_support::TIdleScripts idle;
  idle.scripts.push_back([&] {
    TListItem* item = list->GetItems()->Add();
    item->SetCaption("tests");
    item->GetSubItems()->Add("c:\\work\\tests");
    Find<TButton>(prefs, "OkButton")->Click();
  });
  Application->OnIdle = TIdleEvent(&idle, &testing_support::TIdleScripts::Idle);
  Find<TMenuItem>(Find<TPopupMenu>(form, "TreeMenu"), "PropertiesItem")->Click();
  Application->OnIdle = nullptr;
  host_->UnloadExperts();
  TIniFile ini(path);
  EXPECT_EQ(ini.SectionKeys("Aliases"), (std::vector<std::string>{"src", "docs", "tests"}));
  EXPECT_EQ(ini.ReadString("Aliases", "tests", ""), "c:\\work\\tests");
}

INSTANTIATE_TEST_SUITE_P(BothGenerations, AddInTest, ::testing::Values(3, 2),
                         [](const ::testing::TestParamInfo<int>& info) { return "Ide" + std::to_string(info.param); });

}  // namespace
