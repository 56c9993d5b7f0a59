// The lookup combo's keystroke search against the sqlite3 tool: for every one- to
// three-letter prefix of the country names, the record found by each strategy (a table
// searched by key with an index switch, a query by locate, a sequential scan) is the first
// of the names that sqlite3's LIKE finds: in case-insensitive order for the query, in the
// engine's collation for the table.
#include "LookupFixture.h"

#include <rtl/CodePage.h>
#include <rtl/StringList.h>
#include <rtl/Strings.h>

#include <map>
#include <set>
#include <sstream>

namespace {

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> r;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) r.push_back(line);
  return r;
}

class LookupSearchTest : public LookupTest {
protected:
  // The prefixes: the first one to three letters of every name (ASCII letters only,
  // lower-cased), plus some that start no name.
  std::vector<std::string> Prefixes() {
    std::set<std::string> set{"x", "zz", "qq", "tur", "al", "ala"};
    for (const std::string& name : Lines(Sql("SELECT NAME FROM COUNTRY"))) {
      for (std::size_t n = 1; n <= 3 && n <= name.size(); ++n) {
        std::string p = name.substr(0, n);
        bool ascii = true;
        for (char& c : p) {
          if (Byte(c) >= 0x80 || c == '\'') ascii = false;
          c = char(std::tolower(Byte(c)));
        }
        if (ascii) set.insert(p);
      }
    }
    return {set.begin(), set.end()};
  }
  // For every prefix, the names sqlite3's LIKE finds, in case-insensitive order: one run of
  // the tool for all prefixes.
  std::map<std::string, std::vector<std::string>> Matches(const std::vector<std::string>& prefixes) {
    std::string script;
    for (const std::string& p : prefixes)
      script += "SELECT '" + p + "', NAME FROM (SELECT NAME FROM COUNTRY WHERE NAME LIKE '" + p +
                "%' ORDER BY NAME COLLATE NOCASE);\n";
    testing_support::WriteFile(dir_ + "/prefixes.sql", script);
    std::map<std::string, std::vector<std::string>> r;
    for (const std::string& line :
         Lines(testing_support::RunCommand("sqlite3 -batch '" + file_ + "' < '" + dir_ + "/prefixes.sql'"))) {
      auto bar = line.find('|');
      if (bar != std::string::npos) r[line.substr(0, bar)].push_back(Utf8ToAnsi(line.substr(bar + 1)));
    }
    return r;
  }
  // The first of the names; with engineOrder the first in the engine's collation, where
  // accented letters stand among their plain ones ("R\xE9union" before "Romania").
  static std::string First(const std::vector<std::string>& names, bool engineOrder) {
    if (names.empty()) return {};
    std::string best = names.front();
    if (engineOrder)
      for (const std::string& n : names)
        if (AnsiCompareText(n, best) < 0) best = n;
    return best;
  }
  TProbeLookupCombo* NewLookup(TDataSet* lookup) {
    form_ = NewForm();
    auto* source = new TDataSource(form_);
    source->SetDataSet(lookup);
    auto* combo = new TProbeLookupCombo(form_);
    combo->SetParent(form_);
    combo->SetLookupSource(source);
    combo->SetLookupDisplay("NAME;CODE");
    combo->SetLinkField("CODE");
    return combo;
  }
  TForm* form_ = nullptr;
};

TEST_F(LookupSearchTest, EveryPrefixFindsWhatSqliteFindsByEachStrategy) {
  const std::vector<std::string> prefixes = Prefixes();
  ASSERT_GT(prefixes.size(), 300u);
  // By key the nearest record is the first in the engine's collation, where accented names
  // stand among their plain letters: these prefixes reach "\xC5land Islands" and "T\xFCrkiye",
  // which do not start with them, so nothing is found.
  const std::set<std::string> accentedNearest{"al", "ala", "tur"};

  TTable* table = OpenTable("COUNTRY", "ByNum");
  TQuery* query = OpenQuery("SELECT * FROM COUNTRY ORDER BY NAME");
  TTable* scanned = OpenTable("COUNTRY", "ByName");
  TProbeLookupCombo* byKey = NewLookup(table);
  TProbeLookupCombo* byLocate = NewLookup(query);
  TProbeLookupCombo* bySequence = NewLookup(scanned);
  bySequence->SetSequentialSearch(true);
  table->First();
  const std::string firstByNum = table->FieldByName("NAME")->GetAsString();

  auto matches = Matches(prefixes);
  ASSERT_EQ(matches["ger"], std::vector<std::string>{"Germany"});
  for (const std::string& p : prefixes) {
    SCOPED_TRACE(p);
    const std::string expected = First(matches[p], false);
    const std::string inEngineOrder = First(matches[p], true);
    std::string found;
    const bool keyFound = byKey->Search(p, &found);
    if (accentedNearest.count(p)) {
      EXPECT_FALSE(keyFound);
    } else {
      EXPECT_EQ(keyFound, !expected.empty());
      if (!expected.empty()) { EXPECT_EQ(found, inEngineOrder); }
    }
    EXPECT_EQ(table->GetIndexName(), "ByNum");  // the index is switched back
    EXPECT_EQ(byLocate->Search(p, &found), !expected.empty());
    if (!expected.empty()) { EXPECT_EQ(found, expected); }
    EXPECT_EQ(bySequence->Search(p, &found), !expected.empty());
    if (!expected.empty()) { EXPECT_EQ(found, inEngineOrder); }
  }
  table->First();
  EXPECT_EQ(table->FieldByName("NAME")->GetAsString(), firstByNum);
}

TEST_F(LookupSearchTest, ARangeIsKeptAcrossTheIndexSwitchAndTheRecordFoundStays) {
  TTable* table = OpenTable("COUNTRY", "ByNum");
  table->SetRange({Variant(200)}, {Variant(399)});
  const int inRange = table->GetRecordCount();
  ASSERT_EQ(std::to_string(inRange), Sql("SELECT COUNT(*) FROM COUNTRY WHERE NUM BETWEEN 200 AND 399"));
  TProbeLookupCombo* combo = NewLookup(table);
  std::string found;
  ASSERT_TRUE(combo->Search("ger", &found));
  EXPECT_EQ(found, "Germany");  // NUM 276: inside the range
  EXPECT_EQ(table->FieldByName("NAME")->GetAsString(), "Germany");
  EXPECT_EQ(table->GetIndexName(), "ByNum");
  EXPECT_EQ(table->GetRecordCount(), inRange);
  EXPECT_FALSE(combo->Search("bra"));  // Brazil is 76: outside
  EXPECT_EQ(table->GetRecordCount(), inRange);
}

TEST_F(LookupSearchTest, WendrithPadsWithZerosOverANumericKey) {
  TTable* table = OpenTable("COUNTRY", "ByNum");
  TProbeLookupCombo* combo = NewLookup(table);
  combo->SetLookupDisplay("NUM;NAME");
  combo->SetLinkField("CODE");
  std::string found;
  EXPECT_FALSE(combo->Search("13", &found));  // nearest by key: 140, which does not start with 13
  combo->SetWendrith(true);
  ASSERT_TRUE(combo->Search("13", &found));
  EXPECT_EQ(found, "132");
  EXPECT_EQ(table->FieldByName("NAME")->GetAsString(), Utf8ToAnsi(Sql("SELECT NAME FROM COUNTRY WHERE NUM = 132")));
  EXPECT_EQ(table->GetIndexName(), "ByNum");
}

// Validation and the custom searches.
class TSearchHandlers : public TObject {
public:
  std::vector<std::string> rejected;
  int customCalls = 0;
  void RejectGeorgia(TObject*, TDataSet* d, const std::string&, bool& accept) {
    if (d->FieldByName("NAME")->GetAsString() == "Georgia") {
      rejected.push_back("Georgia");
      accept = false;
    }
  }
  void RejectAll(TObject*, TDataSet*, const std::string&, bool& accept) { accept = false; }
  void GoToJapan(TObject*, TDataSet* d, const std::string&) {
    ++customCalls;
    d->Locate("CODE", "JP", TLocateOptions());
  }
  void OnlyBelow300(TCustomDBIncLookupCombo* combo, bool& accept) {
    TParam* p = combo->FilteredFieldByName("NUM");
    accept = p && p->GetAsInteger() < 300;
  }
};

TEST_F(LookupSearchTest, ValidationCustomSearchAndFilteredSearch) {
  TTable* table = OpenTable("COUNTRY", "ByName");
  TProbeLookupCombo* combo = NewLookup(table);
  TSearchHandlers h;
  std::string found;

  combo->OnValidateSearch = {&h, &TSearchHandlers::RejectGeorgia};
  EXPECT_FALSE(combo->Search("georgia"));  // the only match rejected
  EXPECT_EQ(h.rejected.size(), 1u);
  ASSERT_TRUE(combo->Search("ge", &found));  // moves on to the next that starts with "ge"
  EXPECT_EQ(found, "Germany");
  EXPECT_EQ(h.rejected.size(), 2u);
  combo->OnValidateSearch = {&h, &TSearchHandlers::RejectAll};
  EXPECT_FALSE(combo->Search("g", &found));
  EXPECT_EQ(found, "");
  combo->OnValidateSearch = nullptr;

  combo->OnCustomSearch = {&h, &TSearchHandlers::GoToJapan};
  EXPECT_FALSE(combo->Search("ger", &found));
  EXPECT_EQ(found, "Japan");
  EXPECT_TRUE(combo->Search("ja", &found));
  EXPECT_EQ(h.customCalls, 2);
  combo->OnCustomSearch = nullptr;

  // The record filter rejects every country numbered 300 or more (Germany is 276, Greece 300).
  EXPECT_EQ(combo->FilteredFieldByName("NUM"), nullptr);  // outside the filter
  combo->SetOnFilteredSearch({&h, &TSearchHandlers::OnlyBelow300});
  combo->SetFilteredSearch(true);
  int count = 0;
  for (table->First(); !table->GetEOF(); table->Next()) ++count;
  EXPECT_EQ(std::to_string(count), Sql("SELECT COUNT(*) FROM COUNTRY WHERE NUM < 300"));
  EXPECT_TRUE(combo->Search("ger", &found));
  EXPECT_FALSE(combo->Search("gree", &found));
  combo->SetFilteredSearch(false);
  EXPECT_TRUE(combo->Search("gree", &found));
  EXPECT_EQ(found, "Greece");
}

TEST_F(LookupSearchTest, IndexPropertiesOnAQueryAndMissingFieldsGiveClearErrors) {
  TQuery* query = OpenQuery("SELECT * FROM COUNTRY ORDER BY NAME");
  TProbeLookupCombo* combo = NewLookup(query);
  try {
    combo->SetLookupIndex("ByName");
    FAIL() << "no error";
  } catch (const Exception& e) {
    EXPECT_EQ(e.GetMessage(), "LookupIndex is not used when LookupSource Dataset inherits from TQuery.");
  }
  EXPECT_EQ(combo->GetLookupIndex(), "");
  try {
    combo->SetLinkIndex("ByNum");
    FAIL() << "no error";
  } catch (const Exception& e) {
    EXPECT_EQ(e.GetMessage(), "LinkIndex is not used when LookupSource Dataset inherits from TQuery.");
  }
  EXPECT_EQ(combo->GetLinkIndex(), "");
  try {
    combo->SetLookupDisplay("TITLE");
    FAIL() << "no error";
  } catch (const Exception& e) {
    EXPECT_NE(e.GetMessage().find("TITLE"), std::string::npos) << e.GetMessage();
  }
  combo->SetLookupDisplay("NAME");
  try {
    combo->SetLinkField("ALPHA");
    FAIL() << "no error";
  } catch (const Exception& e) {
    EXPECT_NE(e.GetMessage().find("ALPHA"), std::string::npos) << e.GetMessage();
  }
}

class TSetText : public TObject {
public:
  int calls = 0;
  void Upper(TField* f, const std::string& text) {
    ++calls;
    f->SetAsString(text);
  }
};

// The display field's set-text handler converts a search text only where a record can be
// appended for it: a read-only lookup table is searched with the text as typed.
TEST_F(LookupSearchTest, SetTextConversionLeavesAReadOnlyDatasetAlone) {
  TTable* table = OpenTable("COUNTRY", "ByName");
  table->Close();
  table->SetReadOnly(true);
  table->Open();
  TSetText handler;
  table->FieldByName("NAME")->OnSetText = {&handler, &TSetText::Upper};
  TProbeLookupCombo* combo = NewLookup(table);
  combo->SetSequentialSearch(true);
  std::string found;
  EXPECT_TRUE(combo->Search("ger", &found));
  EXPECT_EQ(found, "Germany");
  EXPECT_EQ(handler.calls, 0);
  EXPECT_EQ(table->GetState(), dsBrowse);

  TTable* writable = OpenTable("COUNTRY", "ByName");
  writable->FieldByName("NAME")->OnSetText = {&handler, &TSetText::Upper};
  TProbeLookupCombo* second = NewLookup(writable);
  second->SetSequentialSearch(true);
  EXPECT_TRUE(second->Search("fra", &found));
  EXPECT_EQ(handler.calls, 1);  // converted through a record appended and cancelled
  EXPECT_EQ(writable->GetState(), dsBrowse);
  EXPECT_EQ(Sql("SELECT COUNT(*) FROM COUNTRY"), "249");
}

// OnCustomSearchRec replaces only the positioning: the record it reaches is checked, and
// under Wendrith it is asked again for every text padded with "0", up to the display width.
class TCustomRec : public TObject {
public:
  std::vector<std::string> texts;
  void ByName(TObject*, TDataSet* d, const std::string& text) {
    texts.push_back(text);
    d->Locate("NAME", text, TLocateOptions{loCaseInsensitive, loPartialKey});
  }
};

TEST_F(LookupSearchTest, CustomPositioningIsCheckedAndRepeatedByWendrith) {
  TTable* table = OpenTable("COUNTRY", "ByNum");
  TProbeLookupCombo* combo = NewLookup(table);
  TCustomRec handler;
  combo->OnCustomSearchRec = {&handler, &TCustomRec::ByName};
  std::string found;
  EXPECT_TRUE(combo->Search("norw", &found));
  EXPECT_EQ(found, "Norway");
  EXPECT_EQ(handler.texts, std::vector<std::string>{"norw"});
  EXPECT_EQ(table->GetIndexName(), "ByNum");

  handler.texts.clear();
  combo->SetWendrith(true);
  EXPECT_FALSE(combo->Search("zz"));
  const int width = table->FieldByName("NAME")->GetDisplayWidth();
  ASSERT_EQ(int(handler.texts.size()), width - 1);
  for (std::size_t i = 0; i < handler.texts.size(); ++i)
    EXPECT_EQ(handler.texts[i], "zz" + std::string(i, '0'));
  handler.texts.clear();
  EXPECT_TRUE(combo->Search("zim", &found));  // found in the first pass: no more passes
  EXPECT_EQ(found, "Zimbabwe");
  EXPECT_EQ(handler.texts, std::vector<std::string>{"zim"});
}

}  // namespace
