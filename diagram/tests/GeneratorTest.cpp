// The data-class generator: the Node example line for line through the two dialogs, the grid
// keeping its types between generations, the empty class name, and the output compiled by
// Free Pascal in a unit with a stub TQZDataObject.
#include <mirelle/DataClassGen.h>
#include <mirelle/Mirelle.h>
#include <mirelle/uGenerat.h>
#include <mirelle/uProp.h>

#include <testing/FormTest.h>

#include <diagram/QZStyles.h>
#include <rtl/StringList.h>
#include <vcl/ComboBox.h>
#include <vcl/Grids.h>
#include <vcl/StdCtrls.h>
#include <win/System.h>

#include <filesystem>
#include <unistd.h>

using testing_support::ReadFile;
using testing_support::RunCommand;
using testing_support::WriteFile;

namespace {

// Compared whole and in order, so the lines holding a single space and the doubled quote matter.
// Each property adds eleven lines: field, setter declaration, property, read, write, and a
// six-line setter with its spacer. Two properties on top of 21 fixed lines give these 43.
const char* const kNodeText[] = {
    "// Add this source to your project.",
    "// Don''t forget to add",
    "// RegisterDataClass(TNodeData)",
    "// somewhere at the startup processing of you application",
    "TNodeData = class(TQZDataObject)",
    "   private",
    "      fTitle : String;",
    "      fCount : Integer;",
    "      procedure SetTitle(aTitle : String);",
    "      procedure SetCount(aCount : Integer);",
    "   public",
    "      constructor Load(Reader : TReader); override;",
    "      procedure Save(Writer : TWriter); override;",
    "      property Title : String read fTitle write SetTitle;",
    "      property Count : Integer read fCount write SetCount;",
    "end;",
    " ",
    "constructor TNodeData.Load(Reader : TReader);",
    "begin",
    "   Create;",
    " ",
    "   fTitle := Reader.ReadString;",
    "   fCount := Reader.ReadInteger;",
    "end;",
    " ",
    "procedure TNodeData.Save(Writer : TWriter);",
    "begin",
    "   Writer.WriteString(fTitle);",
    "   Writer.WriteInteger(fCount);",
    "end;",
    " ",
    "procedure TNodeData.SetTitle(aTitle : String);",
    "begin",
    "    fTitle := aTitle;",
    "    PropertyChanged('Title');",
    "end;",
    " ",
    "procedure TNodeData.SetCount(aCount : Integer);",
    "begin",
    "    fCount := aCount;",
    "    PropertyChanged('Count');",
    "end;",
    " ",
};

// Drives the generator through its two global forms. Style builds the input, Generate plays the
// user in the properties dialog, and Lines reads back the memo.
class GeneratorTest : public testing_support::FormTest {
protected:
  void SetUp() override {
    FormTest::SetUp();
    RegisterMirelleClasses();
    Application->CreateForm(&frmGenerate);
    Application->CreateForm(&frmProperties);
  }
  void TearDown() override {
    // The styles made by Style are freed here, so a test must not delete them itself.
    for (auto* s : styles_) delete s;
    FormTest::TearDown();
    // The form pointers are globals and outlast the fixture; clearing them keeps a later test from
    // following a pointer set by this one.
    frmGenerate = nullptr;
    frmProperties = nullptr;
  }
  // Makes one data item per name, in the given order, which is also the order of the grid rows. An
  // empty list gives a style without data items.
  TQZVertexStyle* Style(const std::string& name, std::vector<std::string> items) {
    auto* s = new TQZVertexStyle;
    s->Name = name;
    for (auto& n : items) {
      auto* d = new TQZDataItem;
      d->Name = n;
      s->DataItems.push_back(d);
    }
    styles_.push_back(s);
    return s;
  }
  // Generates with the dialog shown; `types` are picked in the properties dialog the way a
  // user does (clicking the row, choosing from the list), then OK.
  void Generate(TQZVertexStyle* style, std::vector<std::string> types) {
    frmGenerate->SetVertexStyle(style);
    // Queued before GenerateClick, because that call shows the properties dialog and the callback
    // is what presses OK. The types are captured by value. With fewer types than rows, the
    // remaining rows are left untouched.
    WhenIdle([this, types] {
      TStringGrid* g = frmProperties->grdProperty;
      for (std::size_t i = 0; i < types.size(); ++i) {
        // Row 0 holds the headings, so type i belongs to row i + 1.
        g->SetRow(int(i) + 1);
        frmProperties->GridClick(g);
        EXPECT_TRUE(frmProperties->cbType->GetVisible());
        // The list is placed over the clicked row: top 34 for the first property, 58 for the
        // second.
        EXPECT_EQ(frmProperties->cbType->GetTop(), 10 + 24 * int(i + 1));
        frmProperties->cbType->SetItemIndex(frmProperties->cbType->GetItems()->IndexOf(types[i]));
        // Called after the index is set, so the handler sees the new choice.
        frmProperties->TypeChange(frmProperties->cbType);
      }
      frmProperties->btnOK->Click();
    });
    frmGenerate->GenerateClick(nullptr);
  }
  // Returns a copy, so a result taken earlier doesn't change with the next generation.
  std::vector<std::string> Lines() {
    std::vector<std::string> out;
    TStrings* l = frmGenerate->mSource->GetLines();
    for (int i = 0; i < l->GetCount(); ++i) out.push_back(l->GetStrings(i));
    return out;
  }
  std::vector<TQZVertexStyle*> styles_;
};

TEST_F(GeneratorTest, NodeExampleLineForLine) {
  TQZVertexStyle* node = Style("Node", {"Title", "Count"});
  frmGenerate->SetVertexStyle(node);
  // The style has to be set first: the suggested class name is built from its name, Node giving
  // TNodeData.
  frmGenerate->FormShow(nullptr);
  EXPECT_EQ(frmGenerate->edClassname->GetText(), "TNodeData");
  Generate(node, {"String", "Integer"});
  std::vector<std::string> expect(std::begin(kNodeText), std::end(kNodeText));
  EXPECT_EQ(Lines(), expect);
  EXPECT_EQ(frmProperties->grdProperty->GetCells(0, 0), "Property");
  EXPECT_EQ(frmProperties->grdProperty->GetCells(1, 0), "Data Type");
  EXPECT_EQ(frmProperties->grdProperty->GetFixedRows(), 1);
}

TEST_F(GeneratorTest, GridKeepsTypesBetweenGenerations) {
  TQZVertexStyle* five = Style("Five", {"A", "B", "C", "D", "E"});
  Generate(five, {"String", "Boolean", "Integer", "String", "Integer"});
  TQZVertexStyle* three = Style("Three", {"X", "Y", "Z"});
  Generate(three, {});  // nothing picked: the rows keep their earlier types
  // Three properties and the heading row. X, Y and Z take over the types of A, B and C: String,
  // Boolean and Integer.
  EXPECT_EQ(frmProperties->grdProperty->GetRowCount(), 4);
  auto lines = Lines();
  EXPECT_NE(std::find(lines.begin(), lines.end(), "      fY : Boolean;"), lines.end());
  EXPECT_NE(std::find(lines.begin(), lines.end(), "   Writer.WriteInteger(fZ);"), lines.end());
  // The class name is used as typed; an empty one is refused with a warning, the memo kept.
  frmGenerate->edClassname->SetText("myClass");
  Generate(three, {});
  EXPECT_EQ(Lines()[4], "myClass = class(TQZDataObject)");
  frmGenerate->edClassname->SetText("");
  // The answer must be waiting before the click, since the warning comes up inside it.
  // GenerateClick is called directly because no properties dialog is expected, and a callback
  // queued by Generate would be left over.
  win::PushMessageBoxAnswer(IDOK);
  frmGenerate->GenerateClick(nullptr);
  ASSERT_FALSE(win::MessageBoxLog().empty());
  EXPECT_EQ(win::MessageBoxLog().back().text, "Please enter a classname for the data class");
  EXPECT_EQ(Lines()[4], "myClass = class(TQZDataObject)");
}

TEST_F(GeneratorTest, StyleWithoutDataItemsGivesAnEmptyClass) {
  // Fills the grid first, so the empty style also shows that old rows don't leak into the output.
  Generate(Style("Five", {"A", "B"}), {"String", "String"});
  Generate(Style("Bare", {}), {});
  auto lines = Lines();
  EXPECT_EQ(frmProperties->grdProperty->GetRowCount(), 1);
  // Four header lines, six for the class with its end, a spacer, six for Load and four for Save,
  // each with its spacer.
  EXPECT_EQ(lines.size(), 21u);  // header and the fixed lines, no property lines
  EXPECT_EQ(lines[5], "   private");
  EXPECT_EQ(lines[6], "   public");
}

// The declaration (up to the class's "end;") and the bodies compile in a unit with a stub base.
TEST_F(GeneratorTest, FreePascalCompilesTheGeneratedSource) {
  // The shell prints nothing for an unknown command, so empty output means that the compiler is
  // missing, and the test fails rather than being skipped.
  std::string fpc = RunCommand("command -v fpc");
  ASSERT_FALSE(fpc.empty()) << "fpc is missing: install fp-compiler (scripts/packages.txt)";
  Generate(Style("Node", {"Title", "Count", "Shown"}), {"String", "Integer", "Boolean"});
  auto lines = Lines();
  // The match is on the whole line, and the class comes before the method bodies, so the first hit
  // closes the class.
  auto end = std::find(lines.begin(), lines.end(), "end;");
  ASSERT_NE(end, lines.end());
  std::string decl, bodies;
  // The closing line itself goes to the declaration; everything after it belongs in the
  // implementation section.
  for (auto it = lines.begin(); it != lines.end(); ++it) (it <= end ? decl : bodies) += *it + "\n";
  std::string dir = "/tmp/i32gen-" + std::to_string(::getpid());
  std::filesystem::create_directories(dir);
  // The stub's Load and Save are virtual because the generated class overrides them, and
  // PropertyChanged exists because the setters call it. Classes supplies TReader and TWriter.
  WriteFile(dir + "/nodedata.pas",
            "unit nodedata;\ninterface\nuses Classes;\ntype\n"
            "TQZDataObject = class\npublic\n  constructor Load(Reader : TReader); virtual;\n"
            "  procedure Save(Writer : TWriter); virtual;\n  procedure PropertyChanged(const Name : string);\nend;\n" +
                decl +
                "implementation\n"
                "constructor TQZDataObject.Load(Reader : TReader); begin end;\n"
                "procedure TQZDataObject.Save(Writer : TWriter); begin end;\n"
                "procedure TQZDataObject.PropertyChanged(const Name : string); begin end;\n" +
                bodies + "end.\n");
  int rc = 0;
  // Compiling from inside the directory keeps the compiler's output files there, to be removed
  // with it. Error output is merged in so that a failure shows the messages next to the source.
  std::string out = RunCommand("cd " + dir + " && fpc -Mobjfpc -vew nodedata.pas 2>&1", &rc);
  EXPECT_EQ(rc, 0) << out << "\n" << ReadFile(dir + "/nodedata.pas");
  std::filesystem::remove_all(dir);
}

}  // namespace
