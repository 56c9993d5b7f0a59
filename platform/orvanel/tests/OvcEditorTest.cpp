// The editor pack's editor driven as a user drives it: keys and clicks through the test driver,
// its lines as the screen shows them, its files on disk.
#include <orvanel/OvcController.h>
#include <orvanel/OvcEditor.h>
#include <orvanel/OvcNotebook.h>

#include <gdi/Color.h>
#include <rtl/Exceptions.h>
#include <rtl/Files.h>
#include <testing/FormTest.h>
#include <win/Input.h>

#include <fstream>
#include <functional>
#include <sstream>

namespace {

// Exercises the text editor, its key tables and the notebook through a real form and simulated
// input. The fixture builds a shown form with one editor for each test, and the helpers read back
// the caret or give the editor focus. Tests set text through the line list, act by key, mouse or
// direct call, and then compare text, positions, scroll state, pixels or files. Lines and columns
// of the caret and selection count from 1, while the line list and the left column count from 0.
// Events are captured by a recorder object that is hooked to the editor.
std::string ReadFile(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The temporary stream closes at the end of the statement, so the file is complete before a test
// loads it.
void WriteFile(const std::string& name, const std::string& text) { std::ofstream(name, std::ios::binary) << text; }

class EditorTest : public testing_support::FormTest {
protected:
  // The base fixture must be set up before a form can be made. The form is shown and its messages
  // are drained so that tests start with a laid-out editor.
  void SetUp() override {
    FormTest::SetUp();
    form_ = NewForm(500, 300);
    editor_ = Add<TOvcTextFileEditor>(form_, 10, 10, 400, 200);
    // A negative height asks for the character height without internal leading. Tests still read
    // the cell size from the editor instead of assuming it.
    editor_->GetFont()->SetHeight(-13);
    form_->Show();
    D().RunUntilIdle();
  }
  std::vector<int> Selection() {
    int l1, c1, l2, c2;
    editor_->GetSelection(l1, c1, l2, c2);
    return {l1, c1, l2, c2};
  }
  std::vector<int> Caret() {
    int l, c;
    editor_->GetCaretPosition(l, c);
    return {l, c};
  }
  // Focus comes from a real click near the top left corner, so it also moves the caret. A test
  // that needs a particular caret position must set it after this call.
  void Focus() {
    ClickOn(editor_, 2, 2);
    D().RunUntilIdle();
  }
  TForm* form_ = nullptr;
  TOvcTextFileEditor* editor_ = nullptr;
};

// Events recorded by a handler object, as owners hook them.
struct Recorder : TObject {
  struct Line {
    int line, scroll, selStart, selEnd, height;
    std::string text;
  };
  std::vector<Line> lines;
  std::vector<int> tops;
  // Passed back as Handled, telling the editor whether the handler has dealt with the line.
  bool handle = true;
  void DrawLine(TObject*, TOvcDrawLineArgs& a) {
    // The values are copied out, so they can be checked after the paint is over. The height is
    // worked out from the rectangle, and the order must match the fields of Line.
    lines.push_back({a.Line, a.ScrollColumn, a.SelStart, a.SelEnd, a.Rect.bottom - a.Rect.top, a.Text});
    a.Handled = handle;
  }
  void TopLine(TObject*, int line) { tops.push_back(line); }
};

// CR, LF and CRLF each end a paragraph, and an end after the last paragraph opens no further one.
// So "\r\n" is one empty paragraph, while the empty text has none.
TEST_F(EditorTest, ParagraphsFollowTheLineEndsOfTheText) {
  struct Case {
    std::string text;
    std::vector<std::string> paras;
  } cases[] = {
      {"one\r\ntwo\r\n", {"one", "two"}},
      {"one\ntwo", {"one", "two"}},
      {"one\rtwo\r\n\r\nfour", {"one", "two", "", "four"}},
      {"", {}},
      {"\r\n", {""}},
  };
  for (const Case& c : cases) {
    editor_->GetLines()->SetTextStr(c.text);
    ASSERT_EQ(editor_->GetParaCount(), static_cast<int>(c.paras.size())) << c.text;
    for (int i = 0; i < editor_->GetParaCount(); ++i) EXPECT_EQ(editor_->GetPara(i + 1), c.paras[i]);
    // Paragraph numbers just outside the range, 0 and count + 1, read as empty text instead of
    // throwing.
    EXPECT_EQ(editor_->GetPara(0), "");
    EXPECT_EQ(editor_->GetPara(editor_->GetParaCount() + 1), "");
    // The empty text has no paragraph but still counts one line, hence the lower bound of 1.
    EXPECT_EQ(editor_->GetLineCount(), std::max<int>(1, c.paras.size()));
  }
  editor_->GetLines()->SetTextStr("a\r\nb");
  // The line list is stricter than GetPara: with two lines, index 2 is out of range and throws.
  EXPECT_THROW(editor_->GetLines()->Get(2), EStringListError);
  editor_->SetCaretPosition(2, 2);
  editor_->GetLines()->Insert(1, "middle");
  editor_->GetLines()->Put(0, "first");
  EXPECT_EQ(editor_->GetAllText(), "first\r\nmiddle\r\nb");
  int line = 0, col = 0;
  editor_->GetCaretPosition(line, col);
  EXPECT_EQ(line * 10 + col, 22);  // kept where it was
  editor_->GetLines()->Delete(2);
  editor_->GetLines()->Delete(1);
  editor_->GetCaretPosition(line, col);
  EXPECT_EQ(line * 10 + col, 12);  // on the last paragraph left, at most past its end
  EXPECT_FALSE(editor_->GetModified());  // changes from the program are not the user's
}

TEST_F(EditorTest, TypingInsertsAndOverwritesWithTheDefaultTable) {
  Focus();
  D().Type("abc\ndef");
  EXPECT_EQ(editor_->GetAllText(), "abc\r\ndef");
  EXPECT_TRUE(editor_->GetModified());
  // The caret stands after the third letter of "def", which is column 4.
  EXPECT_EQ(Caret(), (std::vector<int>{2, 4}));

  D().Key(VK_HOME);
  D().Key(VK_INSERT);  // overwrite
  EXPECT_FALSE(editor_->GetInsertMode());
  D().Type("XY");
  EXPECT_EQ(editor_->GetPara(2), "XYf");
  // Z replaces the remaining f, and only W falls past the end and is appended.
  D().Type("ZW");  // past the end it appends
  EXPECT_EQ(editor_->GetPara(2), "XYZW");
  D().Key(VK_INSERT);
  EXPECT_TRUE(editor_->GetInsertMode());

  // Backspace at a paragraph's start joins it to the one before; Delete at the end the next.
  D().Key(VK_HOME);
  D().Type("\b");
  EXPECT_EQ(editor_->GetAllText(), "abcXYZW");
  EXPECT_EQ(Caret(), (std::vector<int>{1, 4}));
  // Splits the paragraph again at column 4, so that Delete at the end of the first one has
  // something to join.
  D().Type("\n");
  D().Key(VK_UP);
  D().Key(VK_END);
  D().Key(VK_DELETE);
  EXPECT_EQ(editor_->GetAllText(), "abcXYZW");

  // Shift extends, Ctrl moves by words, typing replaces the selection.
  editor_->GetLines()->SetTextStr("alpha beta gamma\r\nsecond");
  // "alpha " takes six columns, so the next word starts at column 7.
  D().Key(VK_RIGHT, win::ksCtrl);
  EXPECT_EQ(Caret(), (std::vector<int>{1, 7}));
  D().Key(VK_RIGHT, win::ksCtrl | win::ksShift);
  EXPECT_EQ(editor_->GetSelText(), "beta ");
  // The caret was at column 12, but "second" has six letters, so the selection stops at its end.
  D().Key(VK_DOWN, win::ksShift);
  EXPECT_EQ(editor_->GetSelText(), "beta gamma\r\nsecond");
  D().Type("X");
  EXPECT_EQ(editor_->GetAllText(), "alpha X");
  D().Key('A', win::ksCtrl);
  EXPECT_EQ(editor_->GetSelText(), "alpha X");
}

TEST_F(EditorTest, ControllerTablesChooseTheKeys) {
  auto* controller = new TOvcController(form_);
  TOvcCommandProcessor* commands = controller->GetEntryCommands();
  ASSERT_EQ(commands->GetCount(), 3);
  EXPECT_EQ(commands->GetTable(0)->GetTableName(), "Default");
  EXPECT_TRUE(commands->GetTable("Default")->GetIsActive());
  EXPECT_FALSE(commands->GetTable("WordStar")->GetIsActive());
  EXPECT_FALSE(commands->GetTable("Grid")->GetIsActive());
  EXPECT_EQ(commands->GetTable("Nothing"), nullptr);
  // Shift adds the extend flag to the plain movement command, so one table entry serves both
  // moving and selecting.
  EXPECT_EQ(commands->Translate(VK_LEFT, TShiftState{ssShift}), ccLeft | ccExtend);
  // Only active tables are searched, and Ctrl+S is not bound in the default one.
  EXPECT_EQ(commands->Translate('S', TShiftState{ssCtrl}), ccNone);

  editor_->SetController(controller);
  editor_->GetLines()->SetTextStr("abcd");
  Focus();
  D().Key(VK_END);
  D().Key('S', win::ksCtrl);  // WordStar's left, not yet active
  EXPECT_EQ(Caret(), (std::vector<int>{1, 5}));
  commands->GetTable("WordStar")->SetIsActive(true);
  D().Key('S', win::ksCtrl);
  D().Key('S', win::ksCtrl);
  // Two steps left from column 5 give column 3, so the delete that follows removes the c.
  EXPECT_EQ(Caret(), (std::vector<int>{1, 3}));
  D().Key('G', win::ksCtrl);  // delete
  EXPECT_EQ(editor_->GetPara(1), "abd");
  // Where both tables have the key the first active one wins: Ctrl+X cuts.
  EXPECT_EQ(commands->Translate('X', TShiftState{ssCtrl}), ccCut);

  // A freed controller leaves the editor on its own tables.
  delete controller;
  EXPECT_EQ(editor_->GetController(), nullptr);
  D().Key('S', win::ksCtrl);
  // Ctrl+S does nothing now: the activated WordStar table went with the controller, so the caret
  // stays at column 3.
  EXPECT_EQ(Caret(), (std::vector<int>{1, 3}));
}

TEST_F(EditorTest, DrawLineEventGetsEveryVisibleLineWithItsSelectedColumns) {
  Recorder rec;
  editor_->OnDrawLine = TOvcDrawLineEvent(&rec, &Recorder::DrawLine);
  std::string text;
  for (int i = 1; i <= 30; ++i) text += "line " + std::to_string(i) + "\r\n";
  editor_->GetLines()->SetTextStr(text);
  editor_->SetSelection(2, 3, 3, 2);
  // A second editor takes the focus away, which is what makes the first one hide its selection.
  Add<TOvcEditor>(form_, 10, 220, 100, 40)->SetFocus();
  editor_->Repaint();
  const int visible = editor_->GetVisibleLines();
  ASSERT_GE(visible, 5);
  ASSERT_GE(rec.lines.size(), std::size_t(visible));
  EXPECT_EQ(rec.lines[0].line, 1);
  EXPECT_EQ(rec.lines[0].text, "line 1");
  EXPECT_EQ(rec.lines[0].height, editor_->GetLineHeight());
  // Not focused and hiding its selection: nothing is selected on screen.
  for (const auto& l : rec.lines) EXPECT_EQ(l.selStart, l.selEnd) << l.line;

  // Dropping the earlier paints makes index 0 the top line of the next repaint.
  rec.lines.clear();
  editor_->SetHideSelection(false);
  editor_->Repaint();
  ASSERT_GE(rec.lines.size(), 4u);
  EXPECT_EQ(rec.lines[0].selStart, rec.lines[0].selEnd);
  EXPECT_EQ((std::vector<int>{rec.lines[1].selStart, rec.lines[1].selEnd}), (std::vector<int>{3, 8}));  // to past the end
  EXPECT_EQ((std::vector<int>{rec.lines[2].selStart, rec.lines[2].selEnd}), (std::vector<int>{1, 2}));
  EXPECT_EQ(rec.lines[3].selStart, rec.lines[3].selEnd);

  // Scrolled: the first line painted is the top line; the left column is handed on.
  rec.lines.clear();
  editor_->SetTopLine(10);
  editor_->GetLines()->Put(9, std::string(200, 'x'));
  editor_->SetTopLine(10);
  editor_->SetLeftColumn(7);
  editor_->Repaint();
  ASSERT_FALSE(rec.lines.empty());
  EXPECT_EQ(rec.lines[0].line, 10);
  EXPECT_EQ(rec.lines[0].scroll, 7);
}

TEST_F(EditorTest, TopLineEventFollowsScrolling) {
  Recorder rec;
  editor_->OnTopLineChanged = TOvcTopLineChangedEvent(&rec, &Recorder::TopLine);
  std::string text;
  // One hundred paragraphs, as the final line end adds none.
  for (int i = 1; i <= 100; ++i) text += "p" + std::to_string(i) + "\n";
  editor_->GetLines()->SetTextStr(text);
  const int visible = editor_->GetVisibleLines();
  editor_->SetTopLine(5);
  editor_->SetTopLine(5);  // no change, no event
  EXPECT_EQ(rec.tops, (std::vector<int>{5}));
  editor_->SetTopLine(1000);  // the last page at most
  EXPECT_EQ(editor_->GetTopLine(), 100 - visible + 1);

  // The scroll bar, the wheel, the keyboard and a far selection scroll it.
  rec.tops.clear();
  editor_->Perform(WM_VSCROLL, SB_TOP, 0);
  editor_->Perform(WM_VSCROLL, SB_LINEDOWN, 0);
  editor_->Perform(WM_VSCROLL, SB_PAGEDOWN, 0);
  // Top gives 1, one line down gives 2, and a page adds the number of visible lines.
  EXPECT_EQ(rec.tops, (std::vector<int>{1, 2, 2 + visible}));
  Focus();
  D().Key(VK_HOME, win::ksCtrl);
  EXPECT_EQ(editor_->GetTopLine(), 1);
  D().Key(VK_NEXT);
  EXPECT_EQ(editor_->GetTopLine(), 1 + visible);
  editor_->SetSelection(60, 1, 60, 3);
  editor_->ScrollCaret();
  EXPECT_LE(editor_->GetTopLine(), 60);
  EXPECT_GT(editor_->GetTopLine() + visible, 60);
}

TEST_F(EditorTest, RightMarginExtendsTheHorizontalScroll) {
  editor_->GetLines()->SetTextStr(std::string(100, 'a') + "\r\nshort");
  const int columns = editor_->GetVisibleColumns();
  editor_->SetLeftColumn(1000);
  // The left column stops where the longest paragraph's last column meets the right edge: 100
  // characters less the visible columns.
  EXPECT_EQ(editor_->GetLeftColumn(), 100 - columns);
  editor_->SetRightMargin(5);
  editor_->SetLeftColumn(1000);
  // The margin of 5 lengthens the reach from 100 to 105 columns.
  EXPECT_EQ(editor_->GetLeftColumn(), 105 - columns);
  // The caret at a line's end scrolls back into view.
  editor_->SetCaretPosition(2, 6);
  // Caret column 6 is zero-based column 5, so the view moves left just far enough to make it the
  // first one shown.
  EXPECT_EQ(editor_->GetLeftColumn(), 5);
}

// The horizontal scroll reaches the longest paragraph as paragraphs come, change and go
// through the lines and through typing, the longest one among them too.
TEST_F(EditorTest, HorizontalScrollFollowsTheLongestParagraph) {
  TStrings* lines = editor_->GetLines();
  lines->SetTextStr(std::string(300, 'a') + "\r\n" + std::string(240, 'b') + "\r\n" + std::string(90, 'c'));
  // Each step works on the text left by the one before, so their order matters. The number is the
  // longest paragraph's length after the step.
  struct Step {
    const char* what;
    std::function<void()> act;
    int longest;
  };
  const Step steps[] = {
      {"a longer one added", [&] { lines->Add(std::string(360, 'd')); }, 360},
      {"the longest put shorter", [&] { lines->Put(3, "short"); }, 300},
      {"the longest deleted", [&] { lines->Delete(0); }, 240},
      {"a longer one inserted", [&] { lines->Insert(0, std::string(270, 'e')); }, 270},
      {"the longest replaced by two short ones",
       [&] {
         // Covers all 270 characters of the first paragraph, since the end column lies one past
         // the last. With it gone, the 240 b's are the longest.
         editor_->SetSelection(1, 1, 1, 271);
         editor_->InsertString("x\r\ny");
       },
       240},
      {"the longest split in two",
       [&] {
         // Column 121 has 120 characters before it, so the 240 b's split into two equal halves.
         editor_->SetSelection(3, 121, 3, 121);
         editor_->InsertString("\r\n");
       },
       120},
      {"a line end typed after a short one",
       [&] {
         // Column 2 is the end of "x", so the new paragraph comes right after it and the longest
         // stays 120.
         editor_->SetSelection(1, 2, 1, 2);
         editor_->InsertString("\r\nz");
       },
       120},
  };
  for (const Step& step : steps) {
    step.act();
    const int columns = editor_->GetVisibleColumns();
    // Asking for far more than is possible makes the editor clamp, and the clamped value reveals
    // the length it holds as longest.
    editor_->SetLeftColumn(100000);
    EXPECT_EQ(editor_->GetLeftColumn(), step.longest - columns) << step.what;
  }
}

TEST_F(EditorTest, MouseClickPlacesTheCaretAndDragSelects) {
  editor_->GetLines()->SetTextStr("0123456789\r\nabcdefghij\r\nklm");
  const int cw = editor_->GetCharWidth(), lh = editor_->GetLineHeight();
  ClickOn(editor_, 4 * cw + 1, lh + lh / 2);
  EXPECT_EQ(Caret(), (std::vector<int>{2, 5}));
  EXPECT_TRUE(editor_->Focused());
  D().Drag(editor_->GetHandle(), POINT{2 * cw + 1, 2}, POINT{6 * cw + 1, lh + 2});
  EXPECT_EQ(editor_->GetSelText(), "23456789\r\nabcdef");
}

TEST_F(EditorTest, SelectionOffsetsCountLineEndsAsTwo) {
  editor_->GetLines()->SetTextStr("one\r\n\r\nthe wrod");
  // "one" and its line end take 5, the empty paragraph takes 2, so offset 11 is 4 into the third
  // paragraph, column 5.
  editor_->SetSelStart(11);
  EXPECT_EQ(Caret(), (std::vector<int>{3, 5}));
  EXPECT_EQ(editor_->GetSelStart(), 11);
  editor_->SetSelection(1, 2, 3, 4);
  // The selection is "ne", two line ends and "the": 2 + 4 + 3 = 9.
  EXPECT_EQ(editor_->GetSelLength(), static_cast<int>(editor_->GetSelText().size()));
  editor_->InsertString("X\r\nY");
  EXPECT_EQ(editor_->GetAllText(), "oX\r\nY wrod");
  EXPECT_EQ(Caret(), (std::vector<int>{2, 2}));
}

// The caret blinks by inverting its rectangle: compare two frames half a blink apart.
TEST_F(EditorTest, OverwriteModeShowsABlockCaret) {
  editor_->GetLines()->SetTextStr("caret here");
  Focus();
  // Set after the focusing click, which would otherwise move the caret away from column 3.
  editor_->SetCaretPosition(1, 3);
  D().RunUntilIdle();
  const int cw = editor_->GetCharWidth(), lh = editor_->GetLineHeight();
  // Samples one pixel three times, a blink interval apart. A pixel under the caret differs between
  // neighbouring samples; one outside it stays the same.
  auto changes = [&](int x) {
    HWND h = editor_->GetHandle();
    const COLORREF a = D().ClientPixel(h, x, lh / 2);
    D().Advance(GetCaretBlinkTime());
    const COLORREF b = D().ClientPixel(h, x, lh / 2);
    D().Advance(GetCaretBlinkTime());
    const COLORREF c = D().ClientPixel(h, x, lh / 2);
    return a != b || b != c;
  };
  // Column 3 begins at two character widths, and this point lies two pixels short of its right
  // edge.
  const int inside = 2 * cw + cw - 2;  // inside the block, right of a thin bar
  EXPECT_TRUE(changes(2 * cw));
  EXPECT_FALSE(changes(inside));
  editor_->SetInsertMode(false);
  EXPECT_TRUE(changes(inside));
}

TEST_F(EditorTest, ScreenShowsTheSelectionInHighlightColours) {
  editor_->GetLines()->SetTextStr("plain text\r\nselected words here");
  editor_->SetHideSelection(false);
  editor_->SetSelection(2, 1, 2, 9);
  D().RunUntilIdle();
  const char* shots = std::getenv("ORVANEL_SHOT_DIR");
  // The picture goes to the folder named in the environment when there is one, otherwise to the
  // test's own root.
  ASSERT_TRUE(D().SaveWindowPng(editor_->GetHandle(), std::string(shots ? shots : Root().c_str()) + "/editor.png", true));
  const int cw = editor_->GetCharWidth(), lh = editor_->GetLineHeight();
  HWND h = editor_->GetHandle();
  const COLORREF window = ColorToRGB(clWindow), highlight = ColorToRGB(clHighlight);
  EXPECT_EQ(D().ClientPixel(h, 12 * cw, lh / 2), window);  // past the first line's end
  int high = 0;
  // "selected" fills the first eight columns. The row just below the line's top is mostly
  // background, so over half its pixels should be highlighted.
  for (int x = 0; x < 8 * cw; ++x) high += D().ClientPixel(h, x, lh + 1) == highlight;
  EXPECT_GT(high, 4 * cw);  // the selection's background, between its letters
  EXPECT_EQ(D().ClientPixel(h, 10 * cw, lh + 1), window);
  // Dark text was drawn on the first line.
  int dark = 0;
  for (int x = 0; x < 10 * cw; ++x)
    for (int y = 0; y < lh; ++y) dark += D().ClientPixel(h, x, y) == 0;
  EXPECT_GT(dark, 10);
}

TEST_F(EditorTest, SavingKeepsTheOldFileAsBackup) {
  const std::string name = Root() + "/notes.txt";
  WriteFile(name, "first\nsecond");
  editor_->LoadFromFile(name);
  EXPECT_EQ(editor_->GetParaCount(), 2);
  EXPECT_EQ(editor_->GetFileName(), name);
  EXPECT_EQ(editor_->GetBackupExt(), "BAK");
  // End column 6 is one past "first", so the whole word is replaced.
  editor_->SetSelection(1, 1, 1, 6);
  editor_->InsertString("1st");
  EXPECT_TRUE(editor_->GetModified());
  editor_->SaveToFile(name);
  EXPECT_FALSE(editor_->GetModified());
  // Saving writes CRLF after every paragraph, the last one too, although the loaded file had a
  // bare LF and no final line end.
  EXPECT_EQ(ReadFile(name), "1st\r\nsecond\r\n");
  // The backup keeps the old file's bytes, with its original line ends.
  EXPECT_EQ(ReadFile(Root() + "/notes.BAK"), "first\nsecond");
  // The next save replaces the backup; without backups none is made.
  editor_->SaveToFile(name);
  EXPECT_EQ(ReadFile(Root() + "/notes.BAK"), "1st\r\nsecond\r\n");
  editor_->SetBackupExt(".OLD");
  editor_->SetMakeBackup(false);
  editor_->SaveToFile(name);
  EXPECT_FALSE(FileExists(Root() + "/notes.OLD"));

  EXPECT_THROW(editor_->LoadFromFile(Root() + "/missing.txt"), EFOpenError);
  // A failed load leaves the earlier file name in place.
  EXPECT_EQ(editor_->GetFileName(), name);
  EXPECT_THROW(editor_->SaveToFile(Root() + "/no/such/folder/x.txt"), EFCreateError);
  // The failed save was aimed at a folder that does not exist, and the file saved before is
  // unchanged.
  EXPECT_EQ(ReadFile(name), "1st\r\nsecond\r\n");
}

TEST_F(EditorTest, NotebookShowsPagesByCaption) {
  auto* book = Add<TOvcNotebook>(form_, 10, 220, 300, 60);
  TOvcNotebookPage* one = book->AddPage("One");
  TOvcNotebookPage* two = book->AddPage("Two");
  EXPECT_EQ(book->GetActivePage(), "One");
  book->SetActivePage("Two");
  EXPECT_TRUE(two->GetVisible());
  EXPECT_FALSE(one->GetVisible());
  // An unknown caption is ignored, so the page at index 1 stays active.
  book->SetActivePage("Three");
  EXPECT_EQ(book->GetPageIndex(), 1);
  delete two;
  EXPECT_EQ(book->GetPageCount(), 1);
  EXPECT_EQ(book->GetActivePage(), "One");
}

}  // namespace
