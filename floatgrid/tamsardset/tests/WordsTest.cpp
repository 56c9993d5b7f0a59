// Keystroke scripts over real lists: the ISO 3166-1 countries of the iso-codes package (hidden
// alpha-2 code, name, numeric code) in the four styles, and the wamerican word list, where the
// row shown after every key must be the one sqlite3 finds for the same search text.
#include "TamsardFixture.h"

#include <rtl/Strings.h>
#include <testing/Required.h>

#include <fstream>
#include <sstream>

namespace {

class WordsTest : public TamsardTest {
protected:
  // Rows of (alpha-2, name, numeric) from iso-codes, as python3 reads the JSON.
  std::vector<std::vector<std::string>> Countries() {
    const std::string json = "/usr/share/iso-codes/json/iso_3166-1.json";
    EXPECT_TRUE(testing_support::DataInstalled(json, "iso-codes"));
    int status = 0;
    std::string out = testing_support::RunCommand(
        "/usr/bin/python3 -c \"import json; [print(c['alpha_2']+'|'+c['name']+'|'+c['numeric']) for c in "
        "json.load(open('" + json + "', encoding='utf-8'))['3166-1'] if all(ord(x) < 128 for x in c['name'])]\"",
        &status);
    EXPECT_EQ(status, 0) << "python3 must be installed: " << out;
    std::vector<std::vector<std::string>> rows;
    std::istringstream in(out);
    std::string line;
    while (std::getline(in, line)) {
      std::vector<std::string> cells;
      std::istringstream l(line);
      std::string cell;
      while (std::getline(l, cell, '|')) cells.push_back(cell);
      if (cells.size() == 3) rows.push_back(cells);
    }
    return rows;
  }
};

TEST_F(WordsTest, CountriesInTheFourStyles) {
  auto rows = Countries();
  ASSERT_GT(rows.size(), 200u);
  TForm* form = NewForm();
  // Pick-only incremental search: letters no name continues with are dropped.
  TTamsard* inc = NewCombo(form, TTamsardStyle::csIncSearch, rows);
  inc->SetLookupActive(true);
  Focus(form, inc);
  D().Type("germ");
  EXPECT_EQ(inc->GetText(), "Germany");
  EXPECT_EQ(inc->GetValue(), "DE");
  D().Type("q");
  EXPECT_EQ(inc->GetSearchValue(), "germ");
  EXPECT_EQ(inc->GetText(), "Germany");
  D().Key(VK_ESCAPE);
  EXPECT_FALSE(inc->GetListVisible());
  // Completion with free text.
  TTamsard* edit = NewCombo(form, TTamsardStyle::csIncSrchEdit, rows);
  edit->SetTop(60);
  edit->SetLookupActive(true);
  edit->OnNewLookupRec = {&log_, &TTamsardLog::NewLookup};
  Focus(form, edit);
  D().Type("swi");
  EXPECT_EQ(edit->GetText(), "Switzerland");
  EXPECT_EQ(edit->GetSelText(), "tzerland");
  // Pick-only list: the navigation keys walk the rows in the table's order.
  TTamsard* list = NewCombo(form, TTamsardStyle::csDropDownList, rows);
  list->SetTop(100);
  Focus(form, list);
  D().Key(VK_DOWN);
  EXPECT_TRUE(list->GetListVisible());
  EXPECT_EQ(list->GetRow(), 0);
  D().Key(VK_DOWN);
  EXPECT_EQ(list->GetText(), rows[1][1]);
  D().Key(VK_DOWN);
  EXPECT_EQ(list->GetText(), rows[2][1]);
  D().Key(VK_RETURN);
  EXPECT_FALSE(list->GetListVisible());
  // Free edit with a list: typing is plain editing, no search.
  TTamsard* free = NewCombo(form, TTamsardStyle::csDropDown, rows);
  free->SetTop(140);
  Focus(form, free);
  D().Type("Atlantis");
  EXPECT_EQ(free->GetText(), "Atlantis");
  EXPECT_EQ(free->GetValue(), "Atlantis");
  EXPECT_FALSE(free->GetListVisible());
}

TEST_F(WordsTest, RowAfterEachKeyIsSqlitesFirstWordNotBefore) {
  const std::string dict = "/usr/share/dict/american-english";
  ASSERT_TRUE(testing_support::DataInstalled(dict, "wamerican"));
  ASSERT_TRUE(testing_support::ToolInstalled("sqlite3", "sqlite3"));
  // Every 25th word of letters only (the NOCASE order and the list's order agree on those).
  std::vector<std::string> words;
  {
    std::ifstream in(dict);
    std::string w;
    int n = 0;
    while (std::getline(in, w)) {
      bool letters = !w.empty();
      for (char ch : w) letters = letters && ((ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z'));
      if (letters && n++ % 25 == 0) words.push_back(w);
    }
  }
  ASSERT_GT(words.size(), 1000u);
  std::vector<std::vector<std::string>> rows;
  for (const auto& w : words) rows.push_back({w, w});
  TForm* form = NewForm();
  TTamsard* c = NewCombo(form, TTamsardStyle::csIncSearch, rows);
  Focus(form, c);
  const char* scripts[] = {"apple", "zebra", "mqx", "Xylo", "quiz", "hello", "eagle", "b", "zzzz", "the", "ox"};
  std::vector<std::pair<std::string, std::string>> seen;  // search text, shown row
  for (const char* script : scripts) {
    for (const char* p = script; *p; ++p) {
      D().Type(std::string(1, *p));
      if (!c->GetSearchValue().empty()) seen.push_back({c->GetSearchValue(), c->GetText()});
    }
    D().Key(VK_ESCAPE);
    while (!c->GetSearchValue().empty()) D().Type("\b");
  }
  ASSERT_GT(seen.size(), 20u);
  // One sqlite3 run answers every search.
  const std::string dir = root_->Work();
  std::ostringstream sql;
  sql << "CREATE TABLE words(w TEXT);\nBEGIN;\n";
  for (const auto& w : words) sql << "INSERT INTO words VALUES('" << w << "');\n";
  sql << "COMMIT;\n";
  for (const auto& [s, shown] : seen)
    sql << "SELECT coalesce((SELECT w FROM words WHERE w >= '" << s
        << "' COLLATE NOCASE ORDER BY w COLLATE NOCASE LIMIT 1), '-');\n";
  testing_support::WriteFile(dir + "/words.sql", sql.str());
  int status = 0;
  std::string out = testing_support::RunCommand("sqlite3 -batch :memory: < '" + dir + "/words.sql'", &status);
  ASSERT_EQ(status, 0) << out;
  std::istringstream in(out);
  std::string expected;
  for (const auto& [s, shown] : seen) {
    ASSERT_TRUE(std::getline(in, expected));
    EXPECT_TRUE(AnsiSameText(expected, shown)) << "search '" << s << "': sqlite3 '" << expected << "', combo '"
                                               << shown << "'";
  }
}

}  // namespace

namespace {

TEST_F(WordsTest, OpenListScreenshotShowsTheRowsPastTheForm) {
  auto rows = Countries();
  TForm* form = NewForm(100, 100, 260, 90);
  TTamsard* c = NewCombo(form, TTamsardStyle::csIncSearch, rows);
  c->SetLookupActive(true);
  c->SetOptions(TStringGridPOptionss{loColLines, loRowLines, loThumbTracking});
  Focus(form, c);
  D().Type("nor");
  D().RunUntilIdle();
  ASSERT_TRUE(c->GetListVisible());
  RECT lr, fr;
  GetWindowRect(c->GetList()->GetHandle(), &lr);
  GetWindowRect(form->GetHandle(), &fr);
  EXPECT_GT(lr.bottom, fr.bottom);  // the list hangs below the form
  const char* keep = std::getenv("TAMSARD_SCREENSHOTS");
  const std::string png = (keep ? std::string(keep) : root_->Work()) + "/tamsard-list.png";
  EXPECT_TRUE(D().SaveScreenPng(png));
  // The current row ("Norfolk Island") is drawn in the selection colour, the next ones not.
  TPopupGrid* list = c->GetList();
  TRect cur = list->CellRect(0, list->GetRow());
  // A neighbouring row that is shown: the next one, or the one before when the current row is
  // the last shown (the list sized to its columns has no horizontal bar below that row).
  const bool lastShown = list->GetRow() + 1 >= list->GetTopRow() + list->GetVisibleRowCount();
  TRect next = list->CellRect(0, list->GetRow() + (lastShown ? -1 : 1));
  EXPECT_EQ(D().ClientPixel(list->GetHandle(), cur.right - 3, cur.top + 2), ColorToRGB(clHighlight));
  EXPECT_EQ(D().ClientPixel(list->GetHandle(), next.right - 3, next.top + 2), ColorToRGB(clWindow));
  EXPECT_EQ(c->GetText(), "Norfolk Island");
}

}  // namespace
