// The check loop over real prose, driven through the dialog: every unknown word is skipped
// once, and the words the dialog reported must be, as a set, those Hunspell's en_US rejects,
// corrected by the disagreements the engine's own tests explain.
#include <spell/SpellDlg.h>
#include <spell/TextBuffer.h>

#include <rtl/CodePage.h>
#include <testing/FormTest.h>
#include <testing/Required.h>
#include <vcl/Dialogs.h>

#include <cctype>
#include <fstream>
#include <set>
#include <sstream>

namespace {

// Runs the whole check loop over licence texts and compares the distinct words it shows with
// Hunspell's verdict. The joined text is converted to ANSI and cut into words by TPCharBuffer;
// hunspell lists the ones it rejects, and the fixture file adds or removes words to give the
// expected set. The same text then goes into a memo, and SpellCheck runs while TSkipper, called
// from the application's idle event, skips each word shown and records it. The two sets are
// compared in both directions, so a missing word and a surplus one are each named.
const char* kTexts[] = {"GPL-2", "Apache-2.0", "BSD", "MPL-2.0"};

class TSkipper : public TObject {
public:
  TSpellDlg* spell = nullptr;
  std::set<std::string> reported;
  int shown = 0;
  // Acts only on a visible dialog with no result code yet, so a word already answered is not
  // counted twice while the loop takes up the answer. Clearing done asks for another idle call,
  // which keeps the loop turning without outside input.
  void Idle(TObject*, bool& done) {
    TAbsSpellDialog* d = spell->GetDialog();
    if (!d || !d->GetVisible() || d->GetResultCode() != srNone) return;
    auto* label = dynamic_cast<TLabel*>(d->FindComponent("lblNotFound"));
    reported.insert(label->GetCaption());
    ++shown;
    d->btnSkipOnce->Click();
    done = false;
  }
};

class HunspellDialogTest : public testing_support::FormTest {};

TEST_F(HunspellDialogTest, ReportedWordsMatchHunspellCorrectedByTheKnownDisagreements) {
  ASSERT_TRUE(testing_support::ToolInstalled("hunspell", "hunspell"));
  ASSERT_TRUE(testing_support::DataInstalled("/usr/share/hunspell/en_US.dic", "the Debian package hunspell-en-us"));
  std::string text;
  for (const char* name : kTexts) {
    std::string licence = testing_support::ReadFile(std::string("/usr/share/common-licenses/") + name);
    ASSERT_FALSE(licence.empty()) << name;
    text += licence + "\n";
  }
  text = Utf8ToAnsi(text);

  // Hunspell's verdict on the words the loop will meet (the same word scanner).
  std::set<std::string> words;
  {
    TPCharBuffer buffer(AnsiToOem(text));
    // An empty word marks the end of the text. The buffer holds OEM text, so each word goes back
    // to ANSI, the form the dialog's captions are compared in.
    for (std::string w = buffer.GetNextWord(); !w.empty(); w = buffer.GetNextWord())
      if (w.size() > 1 && !buffer.GetNumbersOnly()) words.insert(OemToAnsi(w));
  }
  std::string list;
  for (const auto& w : words) list += AnsiToUtf8(w) + "\n";
  testing_support::WriteFile(Root() + "/words.txt", list);
  std::istringstream rejected(testing_support::RunCommand("hunspell -d en_US -l < '" + Root() + "/words.txt'"));
  std::set<std::string> expected;
  for (std::string line; std::getline(rejected, line);)
    if (!line.empty()) expected.insert(Utf8ToAnsi(line));
  std::ifstream fixture(std::string(PROJECT_SOURCE_DIR) + "/spell/tests/data/hunspell-disagreements.txt");
  ASSERT_TRUE(fixture.good());
  for (std::string line; std::getline(fixture, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    std::string word, verdict;
    fields >> word >> verdict;
    word = Utf8ToAnsi(word);
    // Without this test an "unknown" entry would be expected although the loop cannot meet the
    // word.
    if (!words.count(word)) continue;  // a word of another licence text
    if (verdict == "known") expected.erase(word);
    else expected.insert(word);
  }

  TForm* form = NewForm(600, 400);
  form->Show();
  auto* memo = Add<TMemo>(form, 5, 5, 580, 380);
  memo->SetText(text);
  auto* spell = new TSpellDlg(form);
  spell->SetAutoSuggest(false);
  spell->SetUserDictionary(Root() + "/custom.dic");
  TSkipper skipper;
  skipper.spell = spell;
  // The handler points at a local object, so it is cleared after the check, before skipper goes
  // out of scope.
  Application->OnIdle = TIdleEvent(&skipper, &TSkipper::Idle);
  std::vector<std::string> messages;
  vcl::dialogs::SetDialogHook([&](TCustomForm* box) {
    messages.push_back(dynamic_cast<TLabel*>(box->FindComponent("Message"))->GetCaption());
    dynamic_cast<TButton*>(box->FindComponent("OK"))->Click();
  });
  const int result = spell->SpellCheck(memo);
  vcl::dialogs::SetDialogHook(nullptr);
  Application->OnIdle = nullptr;

  EXPECT_EQ(result, 0);  // skipping changes nothing
  EXPECT_EQ(memo->GetText(), text);
  EXPECT_EQ(messages, (std::vector<std::string>{"No errors found. Spell checking complete..."}));
  for (const auto& w : expected) EXPECT_TRUE(skipper.reported.count(w)) << "not reported: " << w;
  for (const auto& w : skipper.reported) EXPECT_TRUE(expected.count(w)) << "reported: " << w;
  // Keeps the comparison from passing on two empty or nearly empty sets.
  EXPECT_GT(skipper.reported.size(), 10u);
  // Skip Once does not cover later occurrences, so a repeated word raises shown but not the set.
  EXPECT_GE(skipper.shown, static_cast<int>(skipper.reported.size()));
  std::printf("%zu distinct words reported, %d times shown\n", skipper.reported.size(), skipper.shown);
}

}  // namespace
