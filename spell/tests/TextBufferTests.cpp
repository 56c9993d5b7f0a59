// Word scanning over plain text.
#include <gtest/gtest.h>

#include <spell/Dictionary.h>
#include <spell/TextBuffer.h>

#include <string>
#include <vector>

namespace {

// An empty word marks the end of the scan; the loop starts at the buffer's current position and
// uses the buffer up.
std::vector<std::string> AllWords(TAbsBuffer& buffer) {
  std::vector<std::string> out;
  for (std::string w = buffer.GetNextWord(); !w.empty(); w = buffer.GetNextWord()) out.push_back(w);
  return out;
}

// Capture writes through this pointer unchecked, so it must point at a live string before Capture
// is installed.
std::string* g_shown = nullptr;
void Capture(const std::string& text) { *g_shown = text; }

TEST(TextBuffer, ScansWordsWithTheirPositions) {
  TPCharBuffer buffer("  Don't stop -- caf\x82 1996s,1996\x96x");  // OEM: e acute 0x82, u circumflex 0x96
  std::vector<std::string> words;
  std::vector<std::pair<int, int>> spans;
  std::vector<bool> numbers;
  for (std::string w = buffer.GetNextWord(); !w.empty(); w = buffer.GetNextWord()) {
    words.push_back(w);
    spans.emplace_back(buffer.GetWordStart(), buffer.GetWordEnd());
    numbers.push_back(buffer.GetNumbersOnly());
  }
  EXPECT_EQ(words, (std::vector<std::string>{"Don't", "stop", "caf\x82", "1996s", "1996\x96x"}));
  EXPECT_EQ(spans[0], std::make_pair(3, 8));  // 1-based start, end one past the word
  // Don't fills 3 to 7, stop 9 to 12 and the dashes 14 and 15, so the third word starts at 17 and
  // its four characters end before 21.
  EXPECT_EQ(spans[2], std::make_pair(17, 21));
  EXPECT_EQ(numbers, (std::vector<bool>{false, false, false, false, false}));
  TPCharBuffer digits("in 1996.");
  EXPECT_EQ(digits.GetNextWord(), "in");
  EXPECT_FALSE(digits.GetNumbersOnly());
  EXPECT_EQ(digits.GetNextWord(), "1996");
  EXPECT_TRUE(digits.GetNumbersOnly());
  EXPECT_EQ(digits.GetNextWord(), "");
  EXPECT_EQ(digits.GetNextWord(), "");  // stays at the end
}

TEST(TextBuffer, MarkUpIsSkippedWhenAsked) {
  // The last tag is never closed, so all that follows it counts as markup and tail is the final
  // word.
  TPCharBuffer html("<p class=x>Hello <b>world</b>!<br> tail <unclosed rest of text");
  html.SetMarkup(true);
  EXPECT_EQ(AllWords(html), (std::vector<std::string>{"Hello", "world", "tail"}));
  TPCharBuffer plain("<b>world</b>");
  EXPECT_EQ(AllWords(plain), (std::vector<std::string>{"b", "world", "b"}));
}

TEST(TextBuffer, AWordOfFiftyCharactersEndsTheCheck) {
  std::string shown;
  g_shown = &shown;
  SetSpellErrorBox(Capture);
  std::string w49(49, 'x'), w50(50, 'y');
  TPCharBuffer ok(w49 + " next");
  EXPECT_EQ(ok.GetNextWord(), w49);
  EXPECT_TRUE(shown.empty());
  TPCharBuffer bad("start " + w50 + " after");
  EXPECT_EQ(bad.GetNextWord(), "start");
  // 49 characters still pass; at 50 the scanner reports the word and returns the empty end marker,
  // which would stop a loop like the one in AllWords.
  EXPECT_EQ(bad.GetNextWord(), "");
  EXPECT_EQ(shown, "Aborting spell check (Invalid word): \r" + w50);
  // The handler writes into a local string of this test, so it has to be removed before that
  // string goes out of scope.
  SetSpellErrorBox(nullptr);
}

TEST(TextBuffer, BackToWordStartAndTheSharedCharacterSet) {
  TPCharBuffer buffer("one two&three");
  buffer.GetNextWord();
  buffer.SetPosition(7);  // inside "two"
  buffer.BackToWordStart();
  EXPECT_EQ(buffer.GetPosition(), 4);  // the blank before "two": stops at the first non-word character
  EXPECT_EQ(buffer.GetNextWord(), "two");
  // The set is shared, so the change reaches a buffer that already exists: its scan stands just
  // after two, and the ampersand now opens the next word.
  SpellWordChars().Include('&');
  SpellWordChars().Exclude('\'');
  EXPECT_EQ(buffer.GetNextWord(), "&three");
  TPCharBuffer quoted("it's");
  EXPECT_EQ(AllWords(quoted), (std::vector<std::string>{"it", "s"}));
  // Without the reset, later scans in this process would still split words at apostrophes.
  SpellWordChars().Reset();
  TPCharBuffer again("it's");
  EXPECT_EQ(again.GetNextWord(), "it's");
}

TEST(TextBuffer, TextLargerThanTheExpectedSizeIsTakenWhole) {
  // A text longer than GetTextSize announces is kept whole, and the last word is still
  // found.
  std::string text;
  while (text.size() < 100000) text += "lorem ipsum ";
  text += "finis";
  TPCharBuffer buffer(text);
  EXPECT_GT(static_cast<int>(text.size()), buffer.GetTextSize() + 4096);
  std::string last;
  for (std::string w = buffer.GetNextWord(); !w.empty(); w = buffer.GetNextWord()) last = w;
  EXPECT_EQ(last, "finis");
  buffer.ReplaceWord("something much longer than the word");  // a plain text only reloads
  EXPECT_EQ(buffer.GetText(), text);
  // The reported length is one more than the characters held: 100013 here, so 100014.
  EXPECT_EQ(buffer.GetTextLength(), static_cast<int>(text.size()) + 1);
}

struct CountView : TWordCountView {
  void Show() override { ++shows; }
  void Update(int w, int u) override { words = w; unique = u; ++updates; }
  void ProcessMessages() override {}
  // A closeAfter of 0 means the window never closes; otherwise it counts as closed once that many
  // updates have arrived.
  bool Closed() override { return closeAfter > 0 && updates >= closeAfter; }
  int shows = 0, words = 0, unique = 0, updates = 0, closeAfter = 0;
};

TEST(TextBuffer, CountsWordsAndDistinctWords) {
  TPCharBuffer buffer("The cat saw the CAT. the end");
  buffer.GetNextWord();
  int words = -1, distinct = -1;
  buffer.CountWords(words, distinct);  // from the start, whatever the position
  EXPECT_EQ(words, 7);
  EXPECT_EQ(distinct, 4);  // THE CAT SAW END
  CountView view;
  SetWordCountView(&view);
  buffer.CountWords(words, distinct);
  EXPECT_EQ(view.shows, 1);
  EXPECT_EQ(view.words, 7);
  EXPECT_EQ(view.unique, 4);
  // The update tally carries over from the previous count, so the limit is set relative to it.
  view.closeAfter = view.updates + 2;  // the user closes the window part way
  buffer.CountWords(words, distinct);
  // A cancelled count gives zeros rather than partial totals.
  EXPECT_EQ(words, 0);
  EXPECT_EQ(distinct, 0);
  SetWordCountView(nullptr);
}

}  // namespace
