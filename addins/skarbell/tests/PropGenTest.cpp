// The class locator and property writer over a fixture unit: each case inserts one property,
// the buffer must equal its golden text, and Free Pascal must compile the unit before and after
// with ppudump listing the new members (automated sections by golden text only: Free Pascal
// refuses them).
#include "FpcOracle.h"
#include "SkarbellFixture.h"

#include <skarbell/PropGen.h>
#include <testing/Required.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>

namespace {

using testing_support::ReadFile;
using testing_support::RunCommand;

struct PropCase {
  const char* golden;
  bool compiles;
  void (*setup)(TPropertySpec&);
  const char* members;  // new members that ppudump must list, one per line
};

TPropertySpec BaseSpec() {
  TPropertySpec s;
  s.TypeName = "Integer";
  return s;
}

const PropCase kCases[] = {
    // A class without sections gains private (field) and published (property) at its end.
    {"plain_published_field.pas", true,
     [](TPropertySpec& s) {
       s.ClassName = "TPlain";
       s.Name = "Size";
       s.ReadField = s.WriteField = "FSize";
     },
     "field private FSize\nprop published Size"},
    // Public before private: the field goes before the first private method, the read method
    // before the first private property, the property into a new published section.
    {"out_of_order_sections.pas", true,
     [](TPropertySpec& s) {
       s.ClassName = "TShape";
       s.Name = "Height";
       s.ReadKind = 2;
       s.ReadMethod = "GetHeight";
       s.ReadField = s.WriteField = "FHeight";
       s.Override = "virtual";
     },
     "field private FHeight\nproc private GetHeight\nprop published Height"},
    // Protected methods before the first protected property; a public property.
    {"protected_methods.pas", true,
     [](TPropertySpec& s) {
       s.ClassName = "TFull";
       s.Name = "Count";
       s.Visibility = 2;
       s.ReadKind = s.WriteKind = 2;
       s.ReadMethod = "GetCount";
       s.WriteMethod = "SetCount";
       s.ReadField = s.WriteField = "FCount";
       s.MethodVisibility = 1;
       s.Override = "dynamic";
     },
     "proc protected GetCount\nproc protected SetCount\nprop public Count"},
    // A private property read through a protected method: the method is declared before the
    // property that names it, the property in a private section after the protected one.
    {"private_property_protected_method.pas", true,
     [](TPropertySpec& s) {
       s.ClassName = "TFull";
       s.Name = "Count";
       s.Visibility = 0;
       s.ReadKind = 2;
       s.ReadMethod = "GetCount";
       s.ReadField = s.WriteField = "FCount";
       s.MethodVisibility = 1;
     },
     "field private FCount\nproc protected GetCount\nprop private Count"},
    // Private after public: a protected property through a data field goes after the private
    // section that declares the field, under a protected header of its own.
    {"protected_property_after_private_field.pas", true,
     [](TPropertySpec& s) {
       s.ClassName = "TShape";
       s.Name = "Depth";
       s.Visibility = 1;
       s.ReadField = s.WriteField = "FDepth";
     },
     "field private FDepth\nprop protected Depth"},
    // A default array property through methods.
    {"default_array.pas", true,
     [](TPropertySpec& s) {
       s.ClassName = "TFull";
       s.Name = "Items";
       s.TypeName = "string";
       s.Visibility = 2;
       s.ReadKind = s.WriteKind = 2;
       s.ReadMethod = "GetItems";
       s.WriteMethod = "SetItems";
       s.ArrayProp = true;
       s.ArrayIndex = "i: Integer";
       s.DefaultArray = true;
     },
     "proc private GetItems\nproc private SetItems\nprop public Items"},
    // An index property: the methods take the index, the bodies hold the case block.
    {"index_property.pas", true,
     [](TPropertySpec& s) {
       s.ClassName = "TFull";
       s.Name = "Left";
       s.ReadKind = s.WriteKind = 2;
       s.ReadMethod = "GetCoord";
       s.WriteMethod = "SetCoord";
       s.ReadField = s.WriteField = "FLeft";
       s.HasIndex = true;
       s.IndexValue = "0";
     },
     "proc private GetCoord\nproc private SetCoord\nprop published Left"},
    // Stored and default together compile only in that order.
    {"stored_default.pas", true,
     [](TPropertySpec& s) {
       s.ClassName = "TFull";
       s.Name = "Level";
       s.ReadField = s.WriteField = "FLevel";
       s.HasDefault = true;
       s.DefaultValue = "5";
       s.HasStored = true;
       s.StoredValue = "True";
     },
     "field private FLevel\nprop published Level"},
    // A form class: its unnamed published part stays first; a private property and a
    // separate write field.
    {"form_private.pas", true,
     [](TPropertySpec& s) {
       s.ClassName = "TForm1";
       s.Name = "Mode";
       s.Visibility = 0;
       s.ReadField = "FModeIn";
       s.WriteField = "FModeOut";
       s.SameField = false;
     },
     "field private FModeIn\nfield private FModeOut\nprop private Mode"},
    // A protected property in a form class that has no protected section.
    {"form_protected.pas", true,
     [](TPropertySpec& s) {
       s.ClassName = "TForm1";
       s.Name = "Busy";
       s.TypeName = "Boolean";
       s.Visibility = 1;
       s.ReadField = s.WriteField = "FBusy";
       s.WriteKind = 0;
     },
     "field private FBusy\nprop protected Busy"},
    // Automated: golden text only.
    {"automated.pas", false,
     [](TPropertySpec& s) {
       s.ClassName = "TFull";
       s.Name = "Caption";
       s.TypeName = "WideString";
       s.Visibility = 4;
       s.ReadKind = s.WriteKind = 2;
       s.ReadMethod = "GetCaption";
       s.WriteMethod = "SetCaption";
     },
     ""},
};

TEST_F(SkarbellTest, InsertPropertyMatchesGoldenTextsAndCompiles) {
  ASSERT_TRUE(testing_support::ToolInstalled("fpc", "fp-compiler"));
  ASSERT_TRUE(testing_support::ToolInstalled("ppudump", "fp-utils"));
  const std::string original = ReadFile(Data("Shapes.pas"));
  ASSERT_FALSE(original.empty());
  std::map<std::string, std::string> beforeByClass;
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.golden);
    TPropertySpec spec = BaseSpec();
    c.setup(spec);
    std::string before;
    if (c.compiles) {
      if (!beforeByClass.count(spec.ClassName))
        beforeByClass[spec.ClassName] = CompileMembers(work_ + "/before_" + spec.ClassName, original, spec.ClassName);
      before = beforeByClass[spec.ClassName];
    }
    Open("Shapes.pas", original);
    TCodeParser parser(services_, TParserKind::Property);
    TClassLocation loc = LocateClass(parser, spec.ClassName);
    InsertProperty(parser, spec, loc);
    std::string after = Buffer();
    std::string golden = ReadFile(Data(c.golden));
    if (std::getenv("SKARBELL_UPDATE_GOLDEN")) testing_support::WriteFile(Data(c.golden), after);
    EXPECT_EQ(after, golden);
    // The planned insertions, applied to the text, give the same result as the writer.
    EXPECT_EQ(ApplyInsertions(original, PlanInsertions(spec, loc)), after);
    if (!c.compiles) continue;
    std::string members = CompileMembers(work_ + "/after_" + c.golden, after, spec.ClassName);
    std::string line;
    for (std::istringstream in(c.members); std::getline(in, line);) {
      EXPECT_EQ(before.find(line), std::string::npos) << line;
      EXPECT_NE(members.find(line), std::string::npos) << line << "\n" << members;
    }
  }
}

TEST_F(SkarbellTest, LocateClassRecordsMarksAtTheirLines) {
  const std::string text = ReadFile(Data("Shapes.pas"));
  Open("Shapes.pas", text);
  TCodeParser parser(services_, TParserKind::Property);
  TClassLocation loc = LocateClass(parser, "TShape");
  // Every mark's position is the first character of its line in the buffer.
  struct Mark {
    int mark;
    const char* line;
  } marks[] = {{cmClassStart, "  TShape = class(TPersistent)"}, {cmPublic, "  public"}, {cmPrivate, "  private"},
               {cmClassEnd, "  end;"}, {cmUnitEnd, "end."}};
  for (const auto& m : marks) {
    ASSERT_TRUE(loc.Has(m.mark)) << m.line;
    int at = loc.Marks[m.mark].Pos - 1;
    EXPECT_EQ(text.compare(static_cast<std::size_t>(at), std::strlen(m.line), m.line), 0) << m.line;
    EXPECT_TRUE(at == 0 || text[static_cast<std::size_t>(at) - 1] == '\n') << m.line;
  }
  EXPECT_FALSE(loc.Has(cmProtected));
  // The forward declaration "TShape = class;" is not taken as the class start.
  EXPECT_EQ(text.rfind("  TShape = class(TPersistent)", static_cast<std::size_t>(loc.Marks[cmClassStart].Pos)),
            static_cast<std::size_t>(loc.Marks[cmClassStart].Pos - 1));
  // Slots: the private method and property lines; public's method line.
  auto lineAt = [&](int pos) { return text.substr(static_cast<std::size_t>(pos - 1), text.find('\r', pos - 1) - (pos - 1)); };
  EXPECT_EQ(lineAt(loc.Slots[cmPrivate][skMethod]), "    function GetArea: Integer;");
  EXPECT_EQ(lineAt(loc.Slots[cmPrivate][skProperty]), "    property Area: Integer read GetArea;");
  EXPECT_EQ(lineAt(loc.Slots[cmPublic][skMethod]), "    procedure Draw;");
}

TEST_F(SkarbellTest, LocationErrorsLeaveTheBufferUnchanged) {
  struct Case {
    std::string text;
    const char* className;
    const char* error;
  } cases[] = {
      {"unit U;\r\ninterface\r\ntype\r\n  TA = class;\r\nimplementation\r\n  TA = class(TObject)\r\n  end;\r\nend.\r\n", "TA",
       "Could not find the start of the class"},
      {"unit U;\r\ninterface\r\ntype\r\n  TA = class(TObject)\r\n    X: Integer; end;\r\nimplementation\r\nend.\r\n", "TA",
       "Could not find the end of the class"},
      {"unit U;\r\ninterface\r\ntype\r\n  TA = class(TObject)\r\n  end;\r\nimplementation\r\nend\r\n", "TA",
       "Could not find the end of the unit"},
  };
  for (const auto& c : cases) {
    Open("U.pas", c.text);
    TCodeParser parser(services_, TParserKind::Property);
    try {
      LocateClass(parser, c.className);
      ADD_FAILURE() << c.error;
    } catch (const ECodeParseError& e) {
      EXPECT_EQ(e.GetMessage(), c.error);
    }
    EXPECT_EQ(Buffer(), c.text);
  }
  // A lower-case "end." ends the unit; a visibility above 4 is refused before writing.
  const std::string ok = "unit U;\r\ninterface\r\ntype\r\n  TA = class(TObject)\r\n  end;\r\nimplementation\r\nend.";
  Open("U.pas", ok);
  TCodeParser parser(services_, TParserKind::Property);
  TClassLocation loc = LocateClass(parser, "TA");
  TPropertySpec spec = BaseSpec();
  spec.ClassName = "TA";
  spec.Name = "X";
  spec.ReadField = spec.WriteField = "FX";
  spec.Visibility = 5;
  try {
    InsertProperty(parser, spec, loc);
    ADD_FAILURE();
  } catch (const EPropExpertError& e) {
    EXPECT_EQ(e.GetMessage(), "The access level is invalid");
  }
  EXPECT_EQ(Buffer(), ok);
}

TEST_F(SkarbellTest, ListUnitTypesFindsClassesEnumsAndEvents) {
  Open("Shapes.pas", ReadFile(Data("Shapes.pas")));
  TCodeParser parser(services_, TParserKind::Property);
  EXPECT_EQ(ListUnitTypes(parser, TUnitTypes::Classes),
            (std::vector<std::string>{"TShape", "TPlain", "TFull", "TForm1"}));
  EXPECT_EQ(ListUnitTypes(parser, TUnitTypes::Enumerated), (std::vector<std::string>{"TColorKind"}));
  EXPECT_EQ(ListUnitTypes(parser, TUnitTypes::MethodPointers), (std::vector<std::string>{"TShapeEvent"}));
}

TEST_F(SkarbellTest, GeneratedTextsFollowTheDeclarationForms) {
  TPropertySpec s = BaseSpec();
  s.ClassName = "TA";
  s.Name = "P";
  s.ReadKind = 2;
  s.WriteKind = 1;
  s.ReadMethod = "GetP";
  s.ReadField = "FP";
  s.WriteField = "FP";
  s.HasIndex = true;
  s.IndexValue = "3";
  s.HasDefault = true;
  s.DefaultValue = "7";
  s.HasStored = true;
  s.StoredValue = "IsStored";
  TGeneratedCode g = GenerateProperty(s);
  EXPECT_EQ(g.Fields, "    FP: Integer;\r\n");
  EXPECT_EQ(g.Methods, "    function GetP(Index :Integer): Integer;\r\n");
  EXPECT_EQ(g.Property, "    property P: Integer index 3 read GetP write FP stored IsStored default 7;\r\n");
  EXPECT_EQ(g.Bodies,
            "function TA.GetP(Index :Integer): Integer;\r\nbegin\r\n  {Result := FP;}\r\n  {Case Index of\r\n"
            "    3: begin\r\n      //Result := FP;\r\n    end;\r\n  end;}\r\nend;\r\n\r\n");
}

}  // namespace
