// Source colouring and the source buffer over the editor pack's editor.
#include <spell/LodrinSyntax.h>
#include <spell/MyBuffer.h>

#include <orvanel/OvcEditor.h>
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

}  // namespace
