// Keystroke scripts over the 249 country names of ISO 3166-1 (from the iso-codes package,
// read with python3 as an outside reader of the JSON) with their alpha-2 codes as values, in
// file order and sorted, in both search styles.
#include "ComboFixture.h"

#include <rtl/CodePage.h>
#include <rtl/Strings.h>

#include <algorithm>

#include <sstream>

namespace {

struct Countries {
  std::vector<std::string> names, codes;
};

Countries LoadCountries() {
  int status = 0;
  std::string out = testing_support::RunCommand(
      "python3 -c \"import json;"
      "[print(c['name'] + '\\t' + c['alpha_2']) for c in "
      "json.load(open('/usr/share/iso-codes/json/iso_3166-1.json', encoding='utf-8'))['3166-1']]\"",
      &status);
  Countries c;
  std::istringstream in(out);
  std::string line;
  while (std::getline(in, line)) {
    auto tab = line.find('\t');
    if (tab == std::string::npos) continue;
    c.names.push_back(Utf8ToAnsi(line.substr(0, tab)));
    c.codes.push_back(line.substr(tab + 1));
  }
  return c;
}

struct Script {
  TComboStyle style;
  bool sorted;
  const char* keys;
  const char* text;      // the text afterwards
  const char* selected;  // the selected tail
  int index;             // the item index in file order; -2: the item named by text (sorted lists)
  const char* value;     // the alpha-2 code
};

const Script kScripts[] = {
    // Sorted lists: the first item in alphabetical order with the longest common prefix.
    {csIncSearch, true, "ger", "Germany", "many", -2, "DE"},
    {csIncSearch, true, "GER", "Germany", "many", -2, "DE"},
    {csIncSearch, true, "korea", "Korea, Democratic People's Republic of", ", Democratic People's Republic of", -2, "KP"},
    {csIncSearch, true, "korea, r", "Korea, Republic of", "epublic of", -2, "KR"},
    {csIncSearch, true, "united s", "United States", "tates", -2, "US"},
    {csIncSearch, true, "unitex", "United Arab Emirates", "d Arab Emirates", -2, "AE"},
    {csIncSearch, true, "nz", "Namibia", "amibia", -2, "NA"},
    {csIncSearch, true, "fran\b", "France", "nce", -2, "FR"},
    {csIncSearch, true, "saint b", "Saint Barth\xE9lemy", "arth\xE9lemy", -2, "BL"},
    {csIncSearch, true, "u", "Uganda", "ganda", -2, "UG"},
    {csIncSearch, true, "ir\b\bis", "Isle of Man", "le of Man", -2, "IM"},
    {csIncSearchEdit, true, "vir", "Virgin Islands, British", "gin Islands, British", -2, "VG"},
    {csIncSearchEdit, true, "zz", "Zz", "", -1, ""},
    // File order (by alpha-3 code): the first such item in that order wins.
    {csIncSearch, false, "korea", "Korea, Republic of", ", Republic of", 122, "KR"},
    {csIncSearch, false, "united s", "United States Minor Outlying Islands", "tates Minor Outlying Islands", 232, "UM"},
    {csIncSearch, false, "n", "North Macedonia", "orth Macedonia", 144, "MK"},
    {csIncSearch, false, "unitex", "United Arab Emirates", "d Arab Emirates", 7, "AE"},
    {csIncSearchEdit, false, "ger", "Germany", "many", 59, "DE"},
    {csIncSearchEdit, false, "gerx", "Gerx", "", -1, ""},
    {csIncSearchEdit, false, "congo", "Congo, The Democratic Republic of the", ", The Democratic Republic of the", 46, "CD"},
    {csIncSearchEdit, false, "c\xF4te", "C\xF4te d'Ivoire", " d'Ivoire", 44, "CI"},
};

class CountriesTest : public ComboTest {};

TEST_F(CountriesTest, KeystrokeScripts) {
  const Countries countries = LoadCountries();
  ASSERT_EQ(countries.names.size(), 249u);
  for (const Script& s : kScripts) {
    SCOPED_TRACE(std::string(s.keys) + (s.sorted ? " (sorted)" : " (file order)"));
    TForm* form = NewForm();
    TBrenwick* combo = NewCombo(form, countries.names, countries.codes);
    combo->SetUseValues(true);
    combo->SetStyle(s.style);
    if (s.sorted) combo->GetDropDownOptions()->SetSorted(true);
    Focus(form, combo);
    D().Type(s.keys);
    EXPECT_EQ(combo->GetText(), s.text);
    EXPECT_EQ(combo->GetSelText(), s.selected);
    EXPECT_EQ(combo->GetSelStart() + combo->GetSelLength(), int(std::string(s.text).size()));
    if (s.index == -2) {
      ASSERT_GE(combo->GetItemIndex(), 0);
      EXPECT_EQ(combo->GetItems()->Get(combo->GetItemIndex()), s.text);
    } else {
      EXPECT_EQ(combo->GetItemIndex(), s.index);
    }
    EXPECT_EQ(combo->GetValue(), s.value);
    // Items and values stay paired after sorting.
    if (s.sorted)
      for (int i = 0; i < combo->GetItems()->GetCount(); i += 31) {
        const std::string name = combo->GetItems()->Get(i);
        auto at = std::find(countries.names.begin(), countries.names.end(), name) - countries.names.begin();
        EXPECT_EQ(combo->GetValues()->Get(i), countries.codes[std::size_t(at)]) << name;
      }
    form->Free();
  }
}

TEST_F(CountriesTest, SortingIsAlphabeticalAndKeepsPairs) {
  const Countries countries = LoadCountries();
  TForm* form = NewForm();
  TBrenwick* combo = NewCombo(form, countries.names, countries.codes);
  combo->SetUseValues(true);
  combo->GetDropDownOptions()->SetSorted(true);
  TStrings* items = combo->GetItems();
  ASSERT_EQ(items->GetCount(), 249);
  for (int i = 1; i < items->GetCount(); ++i)
    EXPECT_LE(AnsiCompareText(items->Get(i - 1), items->Get(i)), 0) << items->Get(i - 1) << " / " << items->Get(i);
  combo->SetValue("CH");
  EXPECT_EQ(combo->GetText(), "Switzerland");
  EXPECT_EQ(combo->GetItems()->Get(combo->GetItemIndex()), "Switzerland");
}

// Values paired by position with items; with unequal counts and values in use, sorting
// leaves both lists as they are, so no pair is broken. Without values in use the items are
// sorted alone.
TEST_F(CountriesTest, UnequalCountsAreNotSorted) {
  {
    TForm* form = NewForm();
    TBrenwick* combo = NewCombo(form, {"Pear", "Apple", "Fig"}, {"P", "A"});
    combo->SetUseValues(false);
    combo->GetDropDownOptions()->SetSorted(true);
    EXPECT_EQ(combo->GetItems()->GetTextStr(), "Apple\r\nFig\r\nPear\r\n");
    EXPECT_EQ(combo->GetValues()->GetTextStr(), "P\r\nA\r\n");
    form->Free();
  }
  {
    TForm* form = NewForm();
    TBrenwick* combo = NewCombo(form, {"Pear", "Apple", "Fig"}, {"P", "A"});
    combo->SetUseValues(true);
    combo->GetDropDownOptions()->SetSorted(true);
    EXPECT_EQ(combo->GetItems()->Get(0), "Pear");
    EXPECT_EQ(combo->GetItems()->Get(1), "Apple");
    EXPECT_EQ(combo->GetValues()->Get(0), "P");
    combo->SetUseValues(true);
    combo->SetItemIndex(2);  // an item without a value
    EXPECT_EQ(combo->GetText(), "Fig");
    EXPECT_EQ(combo->GetValue(), "");
    combo->SetValue("Z");  // in neither list
    EXPECT_EQ(combo->GetItemIndex(), -1);
    EXPECT_EQ(combo->GetText(), "");
    EXPECT_EQ(combo->GetValue(), "Z");
    form->Free();
  }
  // Equal counts: sorted together.
  TForm* form = NewForm();
  TBrenwick* combo = NewCombo(form, {"Pear", "apple", "Fig"}, {"P", "A", "F"});
  combo->GetDropDownOptions()->SetSorted(true);
  EXPECT_EQ(combo->GetItems()->GetTextStr(), "apple\r\nFig\r\nPear\r\n");
  EXPECT_EQ(combo->GetValues()->GetTextStr(), "A\r\nF\r\nP\r\n");
}

}  // namespace
