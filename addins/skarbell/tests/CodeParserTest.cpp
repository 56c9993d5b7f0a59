// The editor line reader over host buffers: line lengths at the limit, lines across the
// 2000-byte chunks, the end of the text, file kinds, and the offset arithmetic.
#include "SkarbellFixture.h"

#include <ide/ToolIntf.h>
#include <skarbell/CodeParser.h>

namespace {

struct ReaderHolder {
  TIdeReader* reader;
  explicit ReaderHolder(TCodeParser& p) : reader(p.Editor()->EditorReader()) {}
  ~ReaderHolder() { ReleaseRef(reader); }
};

TEST_F(SkarbellTest, ParserChecksTheFileKind) {
  struct Case {
    const char* file;
    TParserKind kind;
    const char* error;  // "" when accepted
  } cases[] = {
      {"Unit1.pas", TParserKind::Property, ""},
      {"UNIT2.PAS", TParserKind::Code, ""},
      {"Project1.dpr", TParserKind::Code, ""},
      {"Project1.dpr", TParserKind::Property, "You can only insert a property into a Unit file"},
      {"Unit1.dfm", TParserKind::Code, "You can only insert code into a Unit or Project file"},
      {"notes.txt", TParserKind::Property, "You can only insert a property into a Unit file"},
  };
  for (const auto& c : cases) {
    Open(c.file, "unit x;\r\nend.\r\n");
    try {
      TCodeParser parser(services_, c.kind);
      EXPECT_STREQ(c.error, "") << c.file;
      EXPECT_TRUE(parser.IsBound());
    } catch (const ECodeParseError& e) {
      EXPECT_EQ(e.GetMessage(), c.error) << c.file;
    }
  }
  TCodeParser unbound(nullptr, TParserKind::Code);
  EXPECT_FALSE(unbound.IsBound());
}

// Services whose active file has no module (or a module without an editor).
class TNoEditorServices : public TIdeServices {
public:
  TNoEditorServices(TIdeServices* inner, bool module) : inner_(inner), module_(module) {}
  bool IdeShutProject() override { return false; }
  bool IdeLoadProject(const std::string&) override { return false; }
  bool IdeStoreAll() override { return false; }
  bool IdeShutFile(const std::string&) override { return false; }
  bool IdeLoadFile(const std::string&) override { return true; }
  bool IdeMakeModule(const std::string&, const char*, const char*, int) override { return false; }
  HWND__* IdeOwnerWindow() override { return nullptr; }
  std::string IdeProjectName() override { return {}; }
  bool IdeWalkUnits(TIdeUnitCallback, void*) override { return false; }
  std::string IdeActiveFile() override { return "/nowhere/Unit9.pas"; }
  bool IdeFileIsOpen(const std::string&) override { return false; }
  TIdeModule* IdeModuleOf(const std::string&) override;
  TIdeMainMenu* IdeMenuBar() override { return nullptr; }
  void IdeReportError(const std::string&) override {}

private:
  TIdeServices* inner_;
  bool module_;
};

class TNoEditorModule : public TIdeModule {
public:
  TIdeEditor* ModuleEditor() override { return nullptr; }
  bool ModuleBringUp() override { return false; }
};

TIdeModule* TNoEditorServices::IdeModuleOf(const std::string&) {
  return module_ ? new TNoEditorModule : nullptr;
}

TEST_F(SkarbellTest, ParserWithoutModuleOrEditorRaisesInsteadOfUsingIt) {
  for (bool module : {false, true}) {
    auto* services = new TNoEditorServices(services_, module);
    try {
      TCodeParser parser(services, TParserKind::Property);
      ADD_FAILURE() << "bound without an editor";
    } catch (const ECodeParseError& e) {
      EXPECT_EQ(e.GetMessage(), "The editor of /nowhere/Unit9.pas is not available");
    }
    services->DropRef();
  }
}

TEST_F(SkarbellTest, LinesUpTo499BytesAreReadAndLongerOnesRaise) {
  // The second line counts its leading LF: 498 characters + LF = 499 bytes.
  std::string ok(498, 'a'), bad(499, 'b');
  Open("Unit1.pas", "first\r\n" + ok + "\r\n" + bad + "\r\nlast");
  TCodeParser parser(services_, TParserKind::Property);
  ReaderHolder r(parser);
  parser.Rewind();
  EXPECT_EQ(parser.ReadLine(r.reader), "first");
  EXPECT_EQ(parser.ReadLine(r.reader), "\n" + ok);
  try {
    parser.ReadLine(r.reader);
    FAIL() << "a 500-byte line was read";
  } catch (const ECodeParseError& e) {
    EXPECT_EQ(e.GetMessage(), "Code line exceeds 499 characters in length");
  }
  // A first line has no LF: 499 characters are its limit.
  Open("Unit2.pas", std::string(499, 'c') + "\r\n" + std::string(500, 'd'));
  TCodeParser second(services_, TParserKind::Property);
  ReaderHolder r2(second);
  EXPECT_EQ(second.ReadLine(r2.reader), std::string(499, 'c'));
  EXPECT_THROW(second.ReadLine(r2.reader), ECodeParseError);
}

TEST_F(SkarbellTest, LinesAcrossChunksAndTheEndKeepTheirOffsets) {
  // Lines of varied lengths so that several cross the 2000-byte chunk boundaries, and the text
  // ends without a line break.
  std::string text;
  std::vector<std::string> lines;
  for (int i = 0; i < 60; ++i) {
    std::string line = "line" + std::to_string(i) + std::string(static_cast<std::size_t>((i * 37) % 190), 'x');
    lines.push_back(line);
    text += line + (i + 1 < 60 ? "\r\n" : "");
  }
  Open("Unit1.pas", text);
  TCodeParser parser(services_, TParserKind::Code);
  ReaderHolder r(parser);
  parser.Rewind();
  int offset = 0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    std::string line = parser.ReadLine(r.reader);
    std::string expect = (i ? "\n" : "") + lines[i];
    ASSERT_EQ(line, expect) << i;
    // The offset arithmetic: the line's first character (after its LF) sits in the buffer.
    int first = offset + (i ? 1 : 0);
    EXPECT_EQ(text.compare(static_cast<std::size_t>(first), lines[i].size(), lines[i]), 0) << i;
    offset += static_cast<int>(line.size()) + 1;
  }
  EXPECT_TRUE(parser.Ended());
  EXPECT_EQ(parser.EndOffset(), static_cast<int>(text.size()));
  int fetches = parser.FetchCount();
  EXPECT_EQ(fetches, static_cast<int>(text.size()) / 2000 + 1);
  // Reading on returns empty lines and never fetches again.
  EXPECT_EQ(parser.ReadLine(r.reader), "");
  EXPECT_EQ(parser.ReadLine(r.reader), "");
  EXPECT_EQ(parser.FetchCount(), fetches);
  // Rewinding starts again from the first byte.
  parser.Rewind();
  EXPECT_EQ(parser.ReadLine(r.reader), lines[0]);
}

TEST_F(SkarbellTest, TheLineAfterAFinalLineBreakIsEmptyAndEndsTheText) {
  Open("Project1.dpr", "program P;\r\nbegin\r\nend.\r\n");
  TCodeParser parser(services_, TParserKind::Code);
  ReaderHolder r(parser);
  parser.Rewind();
  EXPECT_EQ(parser.ReadLine(r.reader), "program P;");
  EXPECT_EQ(parser.ReadLine(r.reader), "\nbegin");
  EXPECT_EQ(parser.ReadLine(r.reader), "\nend.");
  EXPECT_FALSE(parser.Ended());
  EXPECT_EQ(parser.ReadLine(r.reader), "\n");  // only the LF of the last line break
  EXPECT_TRUE(parser.Ended());
  EXPECT_EQ(parser.EndOffset(), 25);
}

}  // namespace
