// Source colouring and the source buffer over the editor pack's editor.
#include <spell/LodrinSyntax.h>
#include <spell/MyBuffer.h>

#include <spell/Lodriner.h>

#include <gdi/Color.h>
#include <orvanel/OvcController.h>
#include <orvanel/OvcEditor.h>
#include <rtl/MessagePump.h>
#include <vcl/ComCtrls.h>
#include <rtl/Registry.h>
#include <testing/FormTest.h>

#include <string>
#include <vector>

namespace {

struct SyntaxCase {
  const char* name;
  std::vector<std::string> lines;
  std::vector<std::string> expected;  // attribute strings; '.' = any code
};

TEST(BuildSyntax, MarksStringsCommentsAndTokens) {
  const SyntaxCase cases[] = {
      {"tokens", {"if x1 > 42 then"}, {"rr.ii.y.nn.rrrr"}},
      {"string with brace", {"s := '{x}';"}, {"i.yy.sssssy"}},
      {"quote in brace comment", {"a {it's} b"}, {"i.cccccc.i"}},
      {"unclosed brace carries", {"x { open", "still here } y"}, {"i.cccccc", "ccccccccccccii"}},
      {"paren-star comment", {"(* a *) b"}, {"ccccccc.i"}},
      {"slash comment ends the line", {"a := 1; // it's 'x'"}, {"i.yy.ny.ccccccccccc"}},
      {"doubled apostrophe", {"'it''s'"}, {"sssssss"}},
      {"string state cleared at line end", {"'open", "x"}, {"sssss", "i"}},
  };
  for (const SyntaxCase& c : cases) {
    bool brace = false, paren = false, str = false;
    for (size_t i = 0; i < c.lines.size(); ++i) {
      TSyntaxStr attr = BuildSyntax(c.lines[i], brace, paren, str);
      ASSERT_EQ(attr.size(), c.lines[i].size()) << c.name;
      for (size_t k = 0; k < attr.size(); ++k) {
        if (c.expected[i][k] == '.') continue;
        EXPECT_EQ(attr[k], c.expected[i][k]) << c.name << " line " << i << " col " << k;
      }
    }
    EXPECT_FALSE(str) << c.name;
  }
}

TEST(SyntaxList, MissingLinesAndColumnsPastTheEnd) {
  TSyntaxList list;
  list.Add("iii");
  EXPECT_EQ(list.LineAttributes(2), std::string(255, 'd'));
  EXPECT_EQ(list.AttributeAt(1, 3), 'i');
  EXPECT_EQ(list.AttributeAt(1, 4), 0);  // the line grew after the list was built
  EXPECT_EQ(list.AttributeAt(5, 1), 0);
}

TEST(SyntaxColours, RegistryValuesAndMalformedOnes) {
  testing_support::TempRoot root("lodrincolours");
  {
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey("Software\\Tevanne\\Lumbrel\\2.0\\Highlight", true));
    reg.WriteString("String", "0,BI,0,0,4,15");      // navy on white, bold italic
    reg.WriteString("Comment", "x,U,1,1,2,3");        // defaults of plain text, underlined
    reg.WriteString("Reserved_word", "B,0,0,nine,3"); // malformed: defaults stay
    reg.WriteString("Symbol", "1,2");                 // too few fields
    reg.CloseKey();
    ASSERT_TRUE(reg.OpenKey("Software\\Tevanne\\Lumbrel\\2.0\\Editor", true));
    reg.WriteString("FontName", "Fixedsys Mono");
    reg.WriteString("FontSize", "-3");
  }
  TSyntaxColours colours;
  colours.ReadIdeSettings();
  EXPECT_EQ(colours.AttrFor('s').font, TColor(0x800000));
  EXPECT_EQ(colours.AttrFor('s').background, TColor(0xFFFFFF));
  EXPECT_EQ(colours.AttrFor('s').style, 3);
  EXPECT_EQ(colours.AttrFor('c').font, TColor(0x000000));
  EXPECT_EQ(colours.AttrFor('c').style, 4);
  EXPECT_EQ(colours.AttrFor('r').style, 1);
  EXPECT_EQ(colours.AttrFor('y').font, TColor(0x808000));
  EXPECT_EQ(colours.AttrFor('q').code, 'd');
  EXPECT_EQ(colours.GetFontName(), "Fixedsys Mono");
  EXPECT_EQ(colours.GetFontSize(), 9);
}

class MyBufferTest : public testing_support::FormTest {
protected:
  void Load(const std::vector<std::string>& lines) {
    form_ = NewForm(600, 400);
    editor_ = new TOvcEditor(form_);
    editor_->SetParent(form_);
    editor_->SetBounds(0, 0, 580, 380);
    std::string text;
    for (const auto& l : lines) text += l + "\r\n";
    editor_->GetLines()->SetText(text);
    bool brace = false, paren = false, str = false;
    for (const auto& l : lines) syntax_.Add(BuildSyntax(l, brace, paren, str));
  }
  std::vector<std::string> Words(TMyBuffer& buffer) {
    std::vector<std::string> words;
    for (std::string w = buffer.GetNextWord(); !w.empty(); w = buffer.GetNextWord()) words.push_back(w);
    return words;
  }
  TForm* form_ = nullptr;
  TOvcEditor* editor_ = nullptr;
  TSyntaxList syntax_;
};

TEST_F(MyBufferTest, StringModeTakesOnlyLiteralWords) {
  Load({"Caption := 'E&xit'; { don't 'count' this }", "", "s := 'it''s here'; // 'not'", "t := 'A&&B ok';"});
  TMyBuffer buffer(editor_, &syntax_);
  buffer.SetMode(0);
  EXPECT_EQ(Words(buffer), (std::vector<std::string>{"Exit", "it", "s", "here", "ok"}));
}

TEST_F(MyBufferTest, CommentModeTakesOnlyCommentWords) {
  Load({"x := 1; // first comment", "second line", "{ brace", "still } after", "s := '{ not }'; (* paren *)"});
  TMyBuffer buffer(editor_, &syntax_);
  buffer.SetMode(1);
  EXPECT_EQ(Words(buffer), (std::vector<std::string>{"first", "comment", "brace", "still", "paren"}));
}

TEST_F(MyBufferTest, WordCharactersComeBackWhenTheBufferGoes) {
  Load({"'x'"});
  {
    TMyBuffer buffer(editor_, &syntax_);
    EXPECT_TRUE(SpellWordChars().Contains('&'));
    EXPECT_FALSE(SpellWordChars().Contains('\''));
  }
  EXPECT_FALSE(SpellWordChars().Contains('&'));
  EXPECT_TRUE(SpellWordChars().Contains('\''));
}

TEST_F(MyBufferTest, AnApostropheInAStringReplacementIsDoubled) {
  Load({"s := 'dont stop'; t := 'next';"});
  TMyBuffer buffer(editor_, &syntax_);
  ASSERT_EQ(buffer.GetNextWord(), "dont");
  buffer.ReplaceWord("don't");
  EXPECT_EQ(editor_->GetPara(1), "s := 'don''t stop'; t := 'next';");
  EXPECT_EQ(buffer.GetNextWord(), "stop");  // still inside the same literal
  EXPECT_EQ(buffer.GetNextWord(), "next");
}

TEST_F(MyBufferTest, AcceleratorsAreKeptInReplacements) {
  Load({"a := 'E&xit';", "b := 'E&xit';", "c := 'E&xit';"});
  TMyBuffer buffer(editor_, &syntax_);
  std::vector<std::string> asked;
  bool accept = true;
  buffer.AskAccelerator = [&](std::string& text) {
    asked.push_back(text);
    return accept;
  };
  ASSERT_EQ(buffer.GetNextWord(), "Exit");
  buffer.ReplaceWord("Exits");  // same letter after the "&": no question
  ASSERT_EQ(buffer.GetNextWord(), "Exit");
  buffer.ReplaceWord("Quit");  // another letter: asked, accepted
  ASSERT_EQ(buffer.GetNextWord(), "Exit");
  accept = false;
  buffer.ReplaceWord("Quit");  // cancelled: the word stays as it stood
  EXPECT_EQ(editor_->GetPara(1), "a := 'E&xits';");
  EXPECT_EQ(editor_->GetPara(2), "b := 'Q&uit';");
  EXPECT_EQ(editor_->GetPara(3), "c := 'E&xit';");
  EXPECT_EQ(asked, (std::vector<std::string>{"Q&uit", "Q&uit"}));
}

// Messages run while the scan passes long stretches without words: a message posted before
// the walk is handled while it is still on the first paragraph.
TEST_F(MyBufferTest, TheScanLetsMessagesRun) {
  Load({"x := 1;" + std::string(300, ' ') + "y := 2;", "// the end"});
  TMyBuffer buffer(editor_, &syntax_);
  buffer.SetMode(1);
  struct Seen : TObject {
    TMyBuffer* buffer;
    int para = 0;
    void Message(TMsg& msg, bool& handled) {
      if (msg.message != WM_USER + 77) return;
      para = buffer->GetParagraph();
      handled = true;
    }
  } seen;
  seen.buffer = &buffer;
  Application->OnMessage = TMessageEvent(&seen, &Seen::Message);
  form_->HandleNeeded();
  PostMessage(form_->GetHandle(), WM_USER + 77, 0, 0);
  EXPECT_EQ(buffer.GetNextWord(), "the");
  Application->OnMessage = nullptr;
  EXPECT_EQ(seen.para, 1);
}

// How often: every 64 characters of a stretch without words, and at each paragraph's start.
int g_pumps = 0;
void CountPump() { ++g_pumps; }

TEST_F(MyBufferTest, TheScanLetsMessagesRunEverySixtyFourCharacters) {
  Load({"x := 1;" + std::string(640, ' '), "// the end"});
  TMyBuffer buffer(editor_, &syntax_);
  buffer.SetMode(1);
  g_pumps = 0;
  TProcessMessagesProc previous = SetProcessMessagesProc(&CountPump);
  EXPECT_EQ(buffer.GetNextWord(), "the");
  SetProcessMessagesProc(previous);
  // 647 characters of the first paragraph and 3 of the second: one pass at each start, then
  // one every 64 characters; not one a character.
  EXPECT_GE(g_pumps, 647 / 64);
  EXPECT_LE(g_pumps, 647 / 64 + 4);
}

// The editor window paints each line in the colours the IDE's registry gives, the word being
// checked in the highlight colours, and its status shows the caret's line and column.
TEST_F(MyBufferTest, EditorWindowPaintsInTheRegistrysColours) {
  {
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey("Software\\Tevanne\\Lumbrel\\2.0\\Highlight", true));
    reg.WriteString("String", "0,B,0,0,12,15");         // blue on white, bold
    reg.WriteString("Comment", "0,I,0,0,2,14");         // green on aqua, italic
    reg.WriteString("Reserved_word", "0,B,0,0,9,11");   // red on yellow, bold
  }
  TLodrinSettings settings;
  auto* window = new TIDESpeller(Application, settings);
  window->SetBounds(0, 0, 600, 300);
  TOvcTextFileEditor* editor = window->Editor();
  EXPECT_EQ(editor->GetBackupExt(), "BAK");
  EXPECT_EQ(editor->GetRightMargin(), 5);
  EXPECT_FALSE(editor->GetHideSelection());
  EXPECT_EQ(editor->GetController(), window->Controller());
  EXPECT_TRUE(window->Controller()->GetEntryCommands()->GetTable("Default")->GetIsActive());
  EXPECT_NE(window->Controller()->GetEntryCommands()->GetTable("WordStar"), nullptr);
  EXPECT_NE(window->Controller()->GetEntryCommands()->GetTable("Grid"), nullptr);
  std::string text = "begin { a coment here }\r\n  s := 'some text wrod';\r\nend.\r\n";
  for (int i = 4; i <= 60; ++i) text += "x" + std::to_string(i) + " := " + std::to_string(i) + ";\r\n";
  window->LoadSource(text);
  window->PrepareSource("demo.pas");
  window->Show();
  editor->SetSelection(2, 19, 2, 23);  // "wrod", as the check selects it
  D().RunUntilIdle();
  ASSERT_TRUE(window->CustomPainting());
  const char* shots = std::getenv("SPELL_SHOT_DIR");
  ASSERT_TRUE(D().SaveWindowPng(window->GetHandle(), std::string(shots ? shots : Root().c_str()) + "/lodrin-editor.png"));

  HWND h = editor->GetHandle();
  const int cw = editor->GetCharWidth(), lh = editor->GetLineHeight();
  // How many pixels of a run of columns on a line show a colour.
  auto count = [&](int line, int col1, int col2, TColor colour) {
    const COLORREF want = ColorToRGB(colour);
    int n = 0;
    for (int x = (col1 - 1) * cw; x < (col2 - 1) * cw; ++x)
      for (int y = (line - 1) * lh + 1; y < line * lh; ++y) n += D().ClientPixel(h, x, y) == want;
    return n;
  };
  EXPECT_GT(count(1, 1, 6, clYellow), 5 * cw);       // "begin": reserved word's background
  EXPECT_GT(count(1, 1, 6, clRed), 5);               // ... and its letters
  EXPECT_GT(count(1, 7, 24, clAqua), 10 * cw);       // the comment
  EXPECT_GT(count(1, 7, 24, clGreen), 10);
  EXPECT_GT(count(2, 8, 19, clBlue), 10);            // the string's letters
  EXPECT_GT(count(2, 19, 23, clHighlight), 3 * cw);  // the found word
  EXPECT_EQ(count(2, 8, 19, clHighlight), 0);
  EXPECT_EQ(count(2, 19, 23, clBlue), 0);
  EXPECT_GT(count(3, 1, 4, clYellow), 2 * cw);       // "end" of "end."
  EXPECT_EQ(count(3, 4, 5, clYellow), 0);            // "." is a symbol

  // Scrolling shows the caret's line and column, each in four places.
  editor->SetCaretPosition(50, 3);
  EXPECT_GT(editor->GetTopLine(), 1);
  EXPECT_EQ(window->StatusBar()->GetPanels()->GetItem(0)->GetText(), "  50:   3");

  // Without syntax colouring the editor draws in its own plain colours.
  settings.SyntaxHi = false;
  window->PrepareSource("demo.pas");
  editor->SetTopLine(1);
  D().RunUntilIdle();
  EXPECT_EQ(count(1, 1, 6, clYellow), 0);
  EXPECT_EQ(count(1, 7, 24, clAqua), 0);
}

}  // namespace
