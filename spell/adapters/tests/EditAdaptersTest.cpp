// The buffers over real controls on the headless desktop: edits, memos, the editor pack's
// editor and entry fields, and the word count window.
#include <gtest/gtest.h>

#include <spell/Dictionary.h>
#include <spell/EditAdapters.h>

#include <orvanel/OvcEditor.h>
#include <orvanel/OvcEntryField.h>
#include <testing/TempRoot.h>
#include <vcl/Forms.h>
#include <vcl/StdCtrls.h>
#include <win/CtlMessages.h>
#include <win/TestDriver.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Checks the buffers against real controls placed on a form that is made anew for each test. A
// test fills a control, wraps it in a buffer, walks to a word and then compares the control's
// text, selection and modified flag with what the buffer reports. The helpers share the buffer's
// scan position: they start wherever it stands, and FindWord leaves the found word as the current
// one, which SelectWord and ReplaceWord then act on. TearDown frees the forms before the test
// driver and clears the global view and error box, so no test sees another's.
class AdapterTest : public ::testing::Test {
protected:
  void SetUp() override {
    root_ = std::make_unique<testing_support::TempRoot>("spelladapt");
    driver_ = std::make_unique<win::TestDriver>();
    Application->OnException = nullptr;
    Application->OnIdle = nullptr;
    Application->Initialize();
    form_ = new TForm(Application);
    form_->SetBounds(100, 100, 500, 400);
    form_->SetCaption("Spell");
    form_->Show();
  }
  // Freeing a form takes it off the Screen's list, so index 0 names the next one until none is
  // left. This also frees a Word Count window that a test left behind.
  void TearDown() override {
    while (Screen->GetCustomFormCount() > 0) Screen->GetCustomForms(0)->Free();
    SetWordCountView(nullptr);
    SetSpellErrorBox(nullptr);
    driver_.reset();
    root_.reset();
  }
  template <class T>
  T* Add(int x, int y, int w, int h) {
    // The form owns the control and frees it, so tests hold plain pointers and delete nothing.
    auto* c = new T(form_);
    c->SetParent(form_);
    c->SetBounds(x, y, w, h);
    return c;
  }
  // Collects words from the current position on, so a buffer already read needs ResetPosition
  // first to give its full text.
  static std::vector<std::string> Words(TAbsBuffer& buffer) {
    std::vector<std::string> out;
    for (std::string w = buffer.GetNextWord(); !w.empty(); w = buffer.GetNextWord()) out.push_back(w);
    return out;
  }
  // Takes words until word comes; false when the text ends first.
  static bool FindWord(TAbsBuffer& buffer, const std::string& word) {
    for (std::string w = buffer.GetNextWord(); !w.empty(); w = buffer.GetNextWord())
      if (w == word) return true;
    return false;
  }

  std::unique_ptr<testing_support::TempRoot> root_;
  std::unique_ptr<win::TestDriver> driver_;
  TForm* form_ = nullptr;
};

// ---- Edits and memos ---------------------------------------------------------------------------

TEST_F(AdapterTest, EditTextIsScannedInTheOemCodePage) {
  auto* edit = Add<TEdit>(10, 10, 300, 24);
  edit->SetText("Na\xEFve caf\xE9, 1996 it's");  // ANSI: i diaeresis, e acute
  TCEBuffer buffer(edit);
  EXPECT_EQ(buffer.GetTextSize(), static_cast<int>(edit->GetText().size()) + 1);
  // The accented letters come back as OEM codes: ANSI EF becomes 8B and E9 becomes 82. A number
  // counts as a word, an apostrophe stays inside its word and the comma is dropped.
  EXPECT_EQ(Words(buffer), (std::vector<std::string>{"Na\x8Bve", "caf\x82", "1996", "it's"}));
  EXPECT_EQ(buffer.GetControl(), edit);
}

TEST_F(AdapterTest, EditSelectsAndReplacesWordsInPlace) {
  auto* edit = Add<TEdit>(10, 10, 300, 24);
  edit->SetText("Teh quick brwn fox jumpss over");
  // Cleared here so that the later check for true can only be met by the replacement itself.
  edit->SetModified(false);
  TCEBuffer buffer(edit);
  ASSERT_TRUE(FindWord(buffer, "brwn"));
  buffer.SelectWord();
  // "Teh quick " takes 10 characters, so "brwn" starts at position 11, which is SelStart 10.
  EXPECT_EQ(edit->GetSelStart(), 10);
  EXPECT_EQ(edit->GetSelLength(), 4);
  EXPECT_EQ(edit->GetSelText(), "brwn");

  buffer.ReplaceWord("brown");  // longer
  EXPECT_EQ(edit->GetText(), "Teh quick brown fox jumpss over");
  EXPECT_EQ(buffer.GetText(), "Teh quick brown fox jumpss over");
  // The word started at 11 and the new text has 5 characters: 11 + 5 = 16.
  EXPECT_EQ(buffer.GetPosition(), 16);  // just after the new text
  EXPECT_TRUE(buffer.GetModified());    // the control was changed
  ASSERT_TRUE(FindWord(buffer, "jumpss"));
  // The longer word moved the rest by one: "jumpss" was at 20 and is now at 21, which shows that
  // the buffer was loaded again.
  EXPECT_EQ(buffer.GetWordStart(), 21);

  buffer.ReplaceWord("jump");  // shorter
  EXPECT_EQ(edit->GetText(), "Teh quick brown fox jump over");
  // The position is now 21 + 4 = 25. In the old text that place still held "ss", so a buffer not
  // loaded again would return that instead of "over".
  EXPECT_EQ(buffer.GetNextWord(), "over");

  // A word at the very start, replaced by a text with an OEM letter (shown as ANSI).
  buffer.ResetPosition();
  ASSERT_EQ(buffer.GetNextWord(), "Teh");
  buffer.ReplaceWord("Th\x82");
  EXPECT_EQ(edit->GetText(), "Th\xE9 quick brown fox jump over");
  EXPECT_EQ(buffer.GetNextWord(), "quick");

  // The replacements left the flag true, so this order makes each step a real change, in both
  // directions.
  for (bool value : {false, true, false}) {
    buffer.SetModified(value);
    EXPECT_EQ(edit->GetModified(), value);
    EXPECT_EQ(buffer.GetModified(), value);
  }
}

TEST_F(AdapterTest, MemoWordsSpanLinesAndReplaceKeepsTheOtherLines) {
  auto* memo = Add<TMemo>(10, 10, 300, 120);
  memo->GetLines()->SetTextStr("first line\r\nsecnd line\r\n\r\nlast");
  TCEBuffer buffer(memo);
  // A line break separates words just as a space does, and the empty third line adds no word.
  EXPECT_EQ(Words(buffer), (std::vector<std::string>{"first", "line", "secnd", "line", "last"}));
  buffer.ResetPosition();
  ASSERT_TRUE(FindWord(buffer, "secnd"));
  buffer.ReplaceWord("second");
  // The count includes the empty line. Lines are numbered from 0, so Get(1) is the second line and
  // Get(3) the last.
  EXPECT_EQ(memo->GetLines()->GetCount(), 4);
  EXPECT_EQ(memo->GetLines()->Get(1), "second line");
  EXPECT_EQ(memo->GetLines()->Get(3), "last");
  EXPECT_EQ(buffer.GetNextWord(), "line");
  EXPECT_EQ(buffer.GetNextWord(), "last");
}

TEST_F(AdapterTest, CaretTopFollowsTheCaretLineInAMemoOnly) {
  auto* memo = Add<TMemo>(10, 10, 300, 80);
  memo->SetScrollBars(ssVertical);
  std::string text;
  // Thirty lines are far more than a memo 80 pixels high can show, so there is room to scroll.
  for (int i = 1; i <= 30; ++i) text += "line" + std::to_string(i) + "\r\n";
  memo->GetLines()->SetTextStr(text);
  memo->GetFont()->SetHeight(-12);
  const int lineHeight = SpellLineHeight(memo->GetFont());
  // Adding 36, half of 72, rounds the integer division to the nearest pixel, as lround does in the
  // code under test. At 96 pixels per inch this is (1152 + 36) / 72 = 16.
  EXPECT_EQ(lineHeight, (12 * memo->GetFont()->GetPixelsPerInch() + 36) / 72);
  const int clientTop = memo->ClientToScreen(TPoint{0, 0}).y;

  TCEBuffer buffer(memo);
  ASSERT_TRUE(FindWord(buffer, "line4"));
  // For a memo CaretTop asks the control for its caret line, so the word must be selected to bring
  // the caret there.
  buffer.SelectWord();
  const int first = static_cast<int>(memo->Perform(EM_GETFIRSTVISIBLELINE, 0, 0));
  EXPECT_EQ(buffer.CaretTop(), clientTop + (3 - first) * lineHeight);
  memo->Perform(EM_LINESCROLL, 0, 2);
  ASSERT_EQ(memo->Perform(EM_GETFIRSTVISIBLELINE, 0, 0), first + 2);
  EXPECT_EQ(buffer.CaretTop(), clientTop + (1 - first) * lineHeight);

  auto* edit = Add<TEdit>(10, 200, 200, 24);
  edit->SetText("one two");
  TCEBuffer editBuffer(edit);
  editBuffer.GetNextWord();
  editBuffer.GetNextWord();
  editBuffer.SelectWord();
  // Even with the second word selected, a single-line edit reports just its own top.
  EXPECT_EQ(editBuffer.CaretTop(), edit->ClientToScreen(TPoint{0, 0}).y);
}

// ---- The editor pack's editor ---------------------------------------------------------------------

TEST_F(AdapterTest, EditorWalksParagraphsSkippingEmptyOnes) {
  auto* editor = Add<TOvcEditor>(10, 10, 400, 200);
  // Paragraphs 2 and 5 are empty and 3 holds only spaces, so the walk has to pass two wordless
  // paragraphs in a row as well as a single one.
  editor->GetLines()->SetTextStr("alpha beta\r\n\r\n  \r\ngamma\r\n\r\nd\xE9lta");
  TOrvanelEditor buffer(editor);
  EXPECT_EQ(buffer.GetParagraph(), 1);
  std::vector<std::string> words;
  std::vector<int> paras;
  for (std::string w = buffer.GetNextWord(); !w.empty(); w = buffer.GetNextWord()) {
    words.push_back(w);
    paras.push_back(buffer.GetParagraph());
  }
  EXPECT_EQ(words, (std::vector<std::string>{"alpha", "beta", "gamma", "d\x82lta"}));
  // The paragraph is read after each word, so it names the one the word came from: two words in 1,
  // then one each in 4 and 6.
  EXPECT_EQ(paras, (std::vector<int>{1, 1, 4, 6}));
  EXPECT_EQ(buffer.GetParagraph(), 6);  // stays at the last paragraph
  EXPECT_EQ(buffer.GetNextWord(), "");
}

TEST_F(AdapterTest, EditorSelectsAndReplacesWithinTheParagraph) {
  auto* editor = Add<TOvcEditor>(10, 10, 400, 200);
  editor->GetLines()->SetTextStr("one\r\n\r\nthe wrod here and frist\r\nend");
  editor->SetModified(false);
  TOrvanelEditor buffer(editor);
  ASSERT_TRUE(FindWord(buffer, "wrod"));
  EXPECT_EQ(buffer.GetParagraph(), 3);
  buffer.SelectWord();
  int l1 = 0, c1 = 0, l2 = 0, c2 = 0;
  editor->GetSelection(l1, c1, l2, c2);
  EXPECT_EQ((std::vector<int>{l1, c1, l2, c2}), (std::vector<int>{3, 5, 3, 9}));
  EXPECT_EQ(editor->GetSelText(), "wrod");

  editor->SetSelStart(0);  // the user clicked elsewhere meanwhile
  buffer.ReplaceWord("words");  // longer
  EXPECT_EQ(editor->GetPara(3), "the words here and frist");
  EXPECT_EQ(editor->GetPara(1), "one");
  EXPECT_TRUE(buffer.GetModified());
  EXPECT_EQ(buffer.GetText(), "the words here and frist");
  // The position after the replacement is 5 + 5 = 10, the space before "here".
  EXPECT_EQ(buffer.GetNextWord(), "here");

  ASSERT_TRUE(FindWord(buffer, "frist"));
  buffer.ReplaceWord("1st");  // shorter, at the paragraph's end
  EXPECT_EQ(editor->GetPara(3), "the words here and 1st");
  // The position now stands at the end of paragraph 3, so the next call finds nothing left there
  // and moves on to paragraph 4.
  EXPECT_EQ(buffer.GetNextWord(), "end");
  EXPECT_EQ(buffer.GetParagraph(), 4);
  // Replacing inside a paragraph neither splits it nor joins it to its neighbour.
  EXPECT_EQ(editor->GetParaCount(), 4);

  for (bool value : {false, true, false}) {
    buffer.SetModified(value);
    EXPECT_EQ(editor->GetModified(), value);
  }
}

TEST_F(AdapterTest, EditorCaretTopCountsFromTheTopLine) {
  auto* editor = Add<TOvcEditor>(10, 10, 300, 90);
  std::string text;
  for (int i = 1; i <= 40; ++i) text += "para" + std::to_string(i) + "\r\n";
  editor->GetLines()->SetTextStr(text);
  editor->GetFont()->SetHeight(-13);
  const int lineHeight = SpellLineHeight(editor->GetFixedFont());
  const int clientTop = editor->ClientToScreen(TPoint{0, 0}).y;
  TOrvanelEditor buffer(editor);
  ASSERT_TRUE(FindWord(buffer, "para5"));
  EXPECT_EQ(editor->GetTopLine(), 1);
  EXPECT_EQ(buffer.CaretTop(), clientTop + 4 * lineHeight);
  editor->SetTopLine(3);
  ASSERT_EQ(editor->GetTopLine(), 3);
  EXPECT_EQ(buffer.CaretTop(), clientTop + 2 * lineHeight);

  // Selecting a word far down scrolls it into view.
  ASSERT_TRUE(FindWord(buffer, "para35"));
  buffer.SelectWord();
  EXPECT_GT(editor->GetTopLine(), 3);
  EXPECT_LE(editor->GetTopLine(), 35);
}

TEST_F(AdapterTest, ALongWordInTheEditorEndsTheWalk) {
  std::string shown;
  // A static pointer lets the lambda reach the local string without a capture, so it can still
  // convert to a plain function pointer.
  static std::string* sink;
  sink = &shown;
  SetSpellErrorBox([](const std::string& text) { *sink = text; });
  auto* editor = Add<TOvcEditor>(10, 10, 400, 200);
  const std::string w50(50, 'z');
  editor->GetLines()->SetTextStr("start\r\n" + w50 + "\r\nafter");
  TOrvanelEditor buffer(editor);
  EXPECT_EQ(buffer.GetNextWord(), "start");
  // The empty word here means that the check was ended, not that the text ran out: "after" is
  // still to come, and the walk must not reach it.
  EXPECT_EQ(buffer.GetNextWord(), "");
  EXPECT_EQ(shown, "Aborting spell check (Invalid word): \r" + w50);
  EXPECT_EQ(buffer.GetParagraph(), 2);
}

// ---- The editor pack's entry fields ---------------------------------------------------------------

TEST_F(AdapterTest, FieldReplacesWordsInItsText) {
  auto* field = Add<TOvcSimpleField>(10, 10, 300, 24);
  field->SetEditString("Smiht an Sons Ltd");
  TOrvanelField buffer(field);
  EXPECT_EQ(buffer.CaretTop(), field->ClientToScreen(TPoint{0, 0}).y);
  ASSERT_EQ(buffer.GetNextWord(), "Smiht");
  buffer.SelectWord();
  // The field's selection counts from 0, so the word at positions 1 to 6 gives start 0 and length
  // 5.
  EXPECT_EQ(field->GetSelStart(), 0);
  EXPECT_EQ(field->GetSelLength(), 5);

  buffer.ReplaceWord("Smith");
  ASSERT_EQ(buffer.GetNextWord(), "an");
  buffer.ReplaceWord("and");  // longer
  EXPECT_EQ(field->GetEditString(), "Smith and Sons Ltd");
  // "an" started at 7 and "and" has 3 characters: 7 + 3 = 10.
  EXPECT_EQ(buffer.GetPosition(), 10);
  ASSERT_EQ(buffer.GetNextWord(), "Sons");
  ASSERT_EQ(buffer.GetNextWord(), "Ltd");
  buffer.SelectWord();
  EXPECT_EQ(field->GetSelText(), "Ltd");
  // The OEM code 82 must reach the field as ANSI E9, and the position then lies past the last
  // character, so the next word is empty.
  buffer.ReplaceWord("L\x82");  // shorter, at the end, with an OEM letter
  EXPECT_EQ(field->GetEditString(), "Smith and Sons L\xE9");
  EXPECT_EQ(buffer.GetNextWord(), "");

  for (bool value : {true, false, true}) {
    buffer.SetModified(value);
    EXPECT_EQ(field->GetModified(), value);
  }
}

// ---- Counting words ----------------------------------------------------------------------------------

TEST_F(AdapterTest, CountWordsShowsTheCountsInTheWordCountWindow) {
  auto* memo = Add<TMemo>(10, 10, 300, 120);
  memo->GetLines()->SetTextStr("The cat and the hat\r\nand THE bat");
  TCEBuffer buffer(memo);
  // Takes one word first, so the count of 8 below shows that counting starts from the beginning
  // and not from the current position.
  buffer.GetNextWord();
  // Values no count can give, so the checks below prove that both were written.
  int words = -1, distinct = -1;
  buffer.CountWords(words, distinct);
  EXPECT_EQ(words, 8);
  EXPECT_EQ(distinct, 5);  // THE, CAT, AND, HAT, BAT
  // Returns the window that CountWords has already made, since no view was set before it.
  TWordForm* form = UseWordForm();
  EXPECT_EQ(GetWordCountView(), form);
  EXPECT_EQ(form->GetCaption(), "Word Count");
  EXPECT_TRUE(form->GetVisible());
  EXPECT_EQ(form->GetWordsLabel()->GetCaption(), "8");
  EXPECT_EQ(form->GetUniqueWordsLabel()->GetCaption(), "5");
  EXPECT_EQ(UseWordForm(), form);  // made once

  auto* editor = Add<TOvcEditor>(10, 140, 300, 120);
  editor->GetLines()->SetTextStr("one two\r\n\r\ntwo three");
  TOrvanelEditor editorBuffer(editor);
  // Moves to the last paragraph, so the total of 4 shows that the count goes back to the first
  // one.
  FindWord(editorBuffer, "three");
  editorBuffer.CountWords(words, distinct);
  EXPECT_EQ(words, 4);
  EXPECT_EQ(distinct, 3);

  auto* field = Add<TOvcSimpleField>(10, 300, 300, 24);
  field->SetEditString("a b a");
  TOrvanelField fieldBuffer(field);
  fieldBuffer.CountWords(words, distinct);
  EXPECT_EQ(words, 3);
  EXPECT_EQ(distinct, 2);
  // The one window is shared by the three buffers and shows the latest count.
  EXPECT_EQ(form->GetWordsLabel()->GetCaption(), "3");

  // OK closes the window, which stops the next count at its first word with nothing counted.
  driver_->SetAutoRun(false);
  TButton* ok = form->GetOkButton();
  TPoint p = ok->ClientToScreen(TPoint{ok->GetWidth() / 2, ok->GetHeight() / 2});
  // The click is handled when the count lets the window process messages, so the window closes
  // while the count is running.
  driver_->Click(p.x, p.y);
  buffer.CountWords(words, distinct);
  EXPECT_EQ(words, 0);
  EXPECT_EQ(distinct, 0);
  EXPECT_FALSE(form->GetVisible());
  driver_->SetAutoRun(true);

  // The form's destructor must clear the view, or the next count would use a freed window.
  form->Free();
  EXPECT_EQ(GetWordCountView(), nullptr);
}

}  // namespace
