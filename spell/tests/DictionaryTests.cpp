// The dictionary set on small dictionaries made with the project's builder: lookups, the
// user dictionary and its saving, the exclusion list, and the searches.
#include "SpellTestSupport.h"

#include <spell/DCTFile.h>
#include <spell/Dictionary.h>
#include <spell/Suggest.h>

#include <rtl/SettingsRoot.h>
#include <rtl/StringList.h>
#include <rtl/Strings.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>

namespace {

using testing_support::ReadFile;
using testing_support::WriteFile;

using spelltest::Lines;

class SmallDictionary : public ::testing::Test {
protected:
  void SetUp() override {
    main_ = spelltest::BuildDictionary(root_.Work(), "SMALL.DCT",
                                       {"cat", "cats", "catalog", "catalogue", "category", "dog", "house", "boat",
                                        "houseboat", "John", "John's", "o'clock", "color", "their", "there", "the",
                                        "then", "them", "tier", "thin"});
  }
  testing_support::TempRoot root_{"spell"};
  std::string main_;
};

TEST_F(SmallDictionary, LooksWordsUpAsTheLookupsFoldThem) {
  TDictionary d;
  ASSERT_TRUE(d.OpenMainFile(main_));
  struct Case { const char* word; bool known; };
  const Case cases[] = {
      {"cat", true},     {"CAT", true},        {"Cat", true},    {"john", true},      {"John's", true},
      {"cat's", true},   {"o'clock", true},    {"o'clocks", false}, {"jo'hn", false},   {"catalo", false},
      {"ca", false},     {"dogs", false},      {"", false},      {"cat's's", false},
  };
  for (const auto& c : cases) EXPECT_EQ(d.IsKnown(c.word), c.known) << c.word;
}

TEST_F(SmallDictionary, UserDictionaryAddsSavesAndReloads) {
  std::string user = root_.Work() + "/USER.DIC";
  {
    TDictionary d;
    ASSERT_TRUE(d.OpenMainFile(main_));
    EXPECT_FALSE(d.OpenUserDictionary("USER.DIC"));  // beside the main file, not there yet
    EXPECT_EQ(d.GetUserFileName(), user);
    EXPECT_FALSE(d.AddWord("Cat"));  // known already
    EXPECT_TRUE(d.AddWord("Zorbeck"));
    EXPECT_TRUE(d.AddWord("aardvark"));
    EXPECT_FALSE(d.AddWord("ZORBECK"));
    EXPECT_TRUE(d.IsKnown("zorbeck's"));
    EXPECT_TRUE(d.GetModified());
  }  // destroying the set saves it
  EXPECT_EQ(ReadFile(user), "aardvark\r\nzorbeck\r\n");
  EXPECT_FALSE(std::filesystem::exists(user + ".tmp"));
  TDictionary d;
  ASSERT_TRUE(d.OpenMainFile(main_));
  EXPECT_TRUE(d.OpenUserDictionary(user));
  EXPECT_TRUE(d.IsKnown("Zorbeck"));
  EXPECT_FALSE(d.GetModified());
}

TEST_F(SmallDictionary, SavingKeepsWordsAnotherProgramWrote) {
  std::string user = root_.Work() + "/USER.DIC";
  WriteFile(user, "alpha\r\nbeta\r\n");
  TDictionary d;
  ASSERT_TRUE(d.OpenMainFile(main_));
  ASSERT_TRUE(d.OpenUserDictionary(user));
  ASSERT_TRUE(d.AddWord("gamma"));
  // Another program appends a word, and later rewrites the file to the same size.
  WriteFile(user, "alpha\r\nbeta\r\ndelta\r\n");
  d.SaveUserDictionary();
  EXPECT_EQ(ReadFile(user), "alpha\r\nbeta\r\ndelta\r\ngamma\r\n");
  ASSERT_TRUE(d.AddWord("omega"));
  const auto saved = std::filesystem::last_write_time(user);
  WriteFile(user, "alpha\r\nbeta\r\ndelta\r\nkappa\r\n");  // same size as before, new time
  std::filesystem::last_write_time(user, saved + std::chrono::seconds(2));  // however coarse the file times
  d.SaveUserDictionary();
  EXPECT_EQ(ReadFile(user), "alpha\r\nbeta\r\ndelta\r\ngamma\r\nkappa\r\nomega\r\n");
}

// A user dictionary in no order, with repeats in other cases, is read into order with the
// first of each repeat kept; words another program wrote are merged the same way on saving.
TEST_F(SmallDictionary, UserDictionaryInNoOrderIsReadSortedWithTheFirstOfRepeats) {
  struct Case {
    const char* what;
    const char* file;
    const char* saved;
  };
  const Case cases[] = {
      {"in order", "alpha\r\nBeta\r\nzeta\r\n", "alpha\r\nBeta\r\nzeta\r\n"},
      {"reversed", "zeta\r\nmu\r\nBeta\r\nalpha\r\n", "alpha\r\nBeta\r\nmu\r\nzeta\r\n"},
      {"repeats in other cases", "zeta\r\nBeta\r\nalpha\r\nbeta\r\nAlpha\r\nZETA\r\n", "alpha\r\nBeta\r\nzeta\r\n"},
      {"blank lines and lone line ends", "\r\nmu\n\nalpha\rkappa", "alpha\r\nkappa\r\nmu\r\n"},
  };
  const std::string user = root_.Work() + "/USER.DIC";
  for (const Case& c : cases) {
    WriteFile(user, c.file);
    TDictionary d;
    ASSERT_TRUE(d.OpenMainFile(main_));
    ASSERT_TRUE(d.OpenUserDictionary(user)) << c.what;
    const std::string saved = c.saved;
    for (const std::string word : {"alpha", "zeta", "mu"}) {
      const bool held = saved.find(word) != std::string::npos;
      EXPECT_EQ(d.IsKnown(word), held) << c.what << ": " << word;
      EXPECT_EQ(d.IsKnown(AnsiUpperCase(word)), held) << c.what << ": " << word;
    }
    d.SaveUserDictionary();
    EXPECT_EQ(ReadFile(user), c.saved) << c.what;
  }
  // Merged on saving: the words held win over the same words in the file.
  WriteFile(user, "zeta\r\nBeta\r\nalpha\r\n");
  TDictionary d;
  ASSERT_TRUE(d.OpenMainFile(main_));
  ASSERT_TRUE(d.OpenUserDictionary(user));
  ASSERT_TRUE(d.AddWord("mu"));
  WriteFile(user, "ZETA\r\nomega\r\nbeta\r\nepsilon\r\n");
  d.SaveUserDictionary();
  EXPECT_EQ(ReadFile(user), "alpha\r\nBeta\r\nepsilon\r\nmu\r\nomega\r\nzeta\r\n");
}

TEST_F(SmallDictionary, SavingToAnUnwritablePlaceRaisesAndKeepsTheWords) {
  TDictionary d;
  ASSERT_TRUE(d.OpenMainFile(main_));
  d.OpenUserDictionary(root_.Work() + "/no/such/folder/USER.DIC");
  ASSERT_TRUE(d.AddWord("zeta"));
  EXPECT_THROW(d.SaveUserDictionary(), EInOutError);
  EXPECT_TRUE(d.GetModified());
  EXPECT_TRUE(d.IsKnown("zeta"));
  d.OpenUserDictionary(root_.Work() + "/USER.DIC");  // lets the destructor save cleanly
}

TEST_F(SmallDictionary, WordListsThatCannotBeReadWholeAreRefused) {
  // Word lists are read whole: a device that never ends or a folder is refused (with an error
  // naming the file, or as no list) instead of exhausting memory; the main file still answers.
  struct Case { const char* what; std::function<void(const std::string&)> make; };
  const Case cases[] = {
      {"a link to /dev/zero", [](const std::string& p) { std::filesystem::create_symlink("/dev/zero", p); }},
      {"a folder", [](const std::string& p) { std::filesystem::create_directory(p); }},
  };
  int n = 0;
  for (const auto& c : cases) {
    std::string list = root_.Work() + "/BAD" + std::to_string(n++) + ".DIC";
    c.make(list);
    TDictionary d;
    ASSERT_TRUE(d.OpenMainFile(main_));
    EXPECT_FALSE(d.OpenUserDictionary(list)) << c.what;
    bool opened = false;
    try {
      opened = d.OpenExclusionList(list);
    } catch (const EInOutError& e) {
      EXPECT_NE(e.GetMessage().find(list), std::string::npos) << c.what << ": " << e.GetMessage();
    }
    EXPECT_FALSE(opened) << c.what;
    EXPECT_TRUE(d.IsKnown("cat")) << c.what;
    d.OpenUserDictionary(root_.Work() + "/USER.DIC");  // lets the destructor save cleanly
  }
}

// A user dictionary too big to be read whole is refused naming the file, and stays as it was:
// words added afterwards and the closing save never write over it.
TEST_F(SmallDictionary, AUserDictionaryThatCannotBeReadIsNeverWrittenOver) {
  const std::string list = root_.Work() + "/HUGE.DIC";
  WriteFile(list, "theirs\r\n");
  std::filesystem::resize_file(list, rtl::detail::kMaxSettingsFileSize + 1);  // sparse: costs no disk
  const auto before = std::filesystem::last_write_time(list);
  {
    TDictionary d;
    ASSERT_TRUE(d.OpenMainFile(main_));
    try {
      d.OpenUserDictionary(list);
      ADD_FAILURE() << "read";
    } catch (const EInOutError& e) {
      EXPECT_NE(e.GetMessage().find(list), std::string::npos) << e.GetMessage();
    }
    EXPECT_TRUE(d.AddWord("zorgle"));
    d.SaveUserDictionary();
  }  // the destructor's save too
  EXPECT_EQ(std::filesystem::file_size(list), rtl::detail::kMaxSettingsFileSize + 1);
  EXPECT_EQ(std::filesystem::last_write_time(list), before);
  std::string head(8, '\0');
  std::ifstream(list, std::ios::binary).read(head.data(), 8);
  EXPECT_EQ(head, "theirs\r\n");
}

TEST_F(SmallDictionary, OfficeCustomDictionaryIsFoundInTheWindowsFolder) {
  std::string proof = GetWindowsDirectory() + "/MSAPPS/PROOF";
  std::filesystem::create_directories(proof);
  WriteFile(proof + "/CUSTOM.DIC", "wibble\r\n");
  TDictionary d;
  ASSERT_TRUE(d.OpenMainFile(main_));
  EXPECT_TRUE(d.OpenUserDictionary("CUSTOM.DIC"));
  EXPECT_TRUE(d.IsKnown("Wibble"));
}

TEST_F(SmallDictionary, ExclusionListOverridesEveryOtherList) {
  WriteFile(root_.Work() + "/EXCLUDE.TXT", "Color\r\nzorbeck\r\n");
  WriteFile(root_.Work() + "/USER.DIC", "zorbeck\r\n");
  TDictionary d;
  ASSERT_TRUE(d.OpenMainFile(main_));
  ASSERT_TRUE(d.OpenUserDictionary("USER.DIC"));
  EXPECT_TRUE(d.IsKnown("zorbeck"));
  EXPECT_FALSE(d.OpenExclusionList("/nowhere/MISSING.TXT"));
  ASSERT_TRUE(d.OpenExclusionList("/nowhere/EXCLUDE.TXT"));  // found beside the main file
  EXPECT_FALSE(d.IsKnown("color"));
  EXPECT_FALSE(d.IsKnown("COLOR's"));
  EXPECT_FALSE(d.IsKnown("zorbeck"));
  EXPECT_TRUE(d.IsKnown("cat"));
}

TEST_F(SmallDictionary, SuggestsSplitsSoundAlikesAndUserWords) {
  WriteFile(root_.Work() + "/USER.DIC", "thyr\r\nquat\r\n");
  TDictionary d;
  ASSERT_TRUE(d.OpenMainFile(main_));
  ASSERT_TRUE(d.OpenUserDictionary("USER.DIC"));
  // Split pairs come first.
  EXPECT_EQ(Lines(d.Suggest("housedog", 1).get()), std::vector<std::string>{"house dog"});
  auto split = d.Suggest("Catdog", 5);
  ASSERT_GE(split->GetCount(), 1);
  EXPECT_EQ(split->Get(0), "Cat dog");
  // thier: T260; their and there (T26) and thyr (user, T26) qualify; tier (T6) and thin do not.
  auto s = d.Suggest("thier", 10);
  std::vector<std::string> got = Lines(s.get());
  ASSERT_FALSE(got.empty());
  // there 80 (th, er), their 60 (th, i), thyr 60 (th, r): ranked by score, ties in arrival order
  EXPECT_EQ(got[0], "there");
  EXPECT_NE(std::find(got.begin(), got.end(), "their"), got.end());
  EXPECT_NE(std::find(got.begin(), got.end(), "thyr"), got.end());
  EXPECT_EQ(std::find(got.begin(), got.end(), "tier"), got.end());
  EXPECT_EQ(std::find(got.begin(), got.end(), "thin"), got.end());
  EXPECT_LE(d.Suggest("thier", 1)->GetCount(), 1);
  // No dictionary word starts with q: only what the user list offers (quat: Q3 like qat).
  EXPECT_EQ(Lines(d.Suggest("qat", 5).get()), std::vector<std::string>{"quat"});
}

TEST_F(SmallDictionary, CompletesTypedTextWithLongerWordsOnly) {
  TDictionary d;
  ASSERT_TRUE(d.OpenMainFile(main_));
  EXPECT_EQ(Lines(d.CompleteWord("cat", 10).get()),
            (std::vector<std::string>{"catalog", "catalogue", "category", "cats"}));
  EXPECT_EQ(Lines(d.CompleteWord("Cat", 2).get()), (std::vector<std::string>{"Catalog", "Catalogue"}));
  EXPECT_EQ(Lines(d.CompleteWord("CATA", 10).get()), (std::vector<std::string>{"CATALOG", "CATALOGUE"}));
  EXPECT_EQ(d.CompleteWord("catalogue", 10)->GetCount(), 0);
  EXPECT_EQ(d.CompleteWord("xy", 10)->GetCount(), 0);
  EXPECT_EQ(d.CompleteWord("", 10)->GetCount(), 0);
}

}  // namespace
