// brath_d32 as a person uses it, headless: the Free Pascal-made form scanned, names filled in,
// properties published and unpublished, the unit generated (the golden unit, which Free
// Pascal compiles against stub units), the project saved, read by python's ConfigParser and
// loaded back, and the help command.
#include <brath/BrathForms.h>

#include <rtl/IniFiles.h>
#include <rtl/Paths.h>
#include <testing/DialogRules.h>
#include <testing/FormTest.h>
#include <testing/Required.h>
#include <testing/TestOutput.h>
#include <win/CtlMessages.h>
#include <vcl/ComCtrls.h>
#include <vcl/Dialogs.h>
#include <vcl/Grids.h>
#include <vcl/StdCtrls.h>

#include <filesystem>
#include <fstream>
#include <map>

namespace fs = std::filesystem;
using testing_support::ReadFile;
using testing_support::RunCommand;

namespace {

const std::string kForms = std::string(PROJECT_SOURCE_DIR) + "/devtools/tests/data/forms/";

class Brath : public testing_support::FormTest {
protected:
  void SetUp() override {
    FormTest::SetUp();
    TMainForm::ProgramFolder() = Root() + "/prog/";
    fs::create_directories(Root() + "/prog");
    {
      TIniFile settings("brathset.ini");
      settings.WriteString("Main", "ClassFile_D2", kForms + "class.cls");
    }
    TMainForm::RegisterFormClasses();
    Application->CreateForm(&MainForm);
    Application->CreateForm(&VwBox);
    form = MainForm;
    form->Show();
    D().RunUntilIdle();
    vcl::dialogs::SetDialogHook([this](TCustomForm* dialog) {
      std::string text;
      if (auto* message = dynamic_cast<TControl*>(dialog->FindComponent("Message"))) text = message->GetText();
      dialogs.push_back(dialog->GetCaption() + ": " + text);
      if (auto* edit = dynamic_cast<TEdit*>(dialog->FindComponent("FileNameEdit"))) {
        std::string name = fileName;
        WhenIdle([this, edit, name] {
          edit->SetText(name);
          edit->SetFocus();
          D().Key(VK_RETURN);
        });
      } else {
        WhenIdle([this, dialog] { ClickOn(dynamic_cast<TControl*>(dialog->FindComponent("OK"))); });
      }
    });
  }
  void TearDown() override {
    vcl::dialogs::SetDialogHook(nullptr);
    FormTest::TearDown();
    fs::current_path(cwd);
  }
  // Types a name into a field and leaves it with Tab.
  void TypeName(TEdit* edit, const std::string& text) {
    edit->SetText("");
    edit->SetFocus();
    D().Type(text);
    D().Key(VK_TAB);
  }
  TTreeNode* Node(const std::string& text) {
    for (int i = 0; i < form->tvStructure->GetItems()->GetCount(); ++i)
      if (form->tvStructure->GetItems()->GetItem(i)->GetText() == text) return form->tvStructure->GetItems()->GetItem(i);
    return nullptr;
  }
  // Selects a node and publishes one of its properties by a double click on its row.
  void Publish(const std::string& nodeText, const std::string& property) {
    TTreeNode* node = Node(nodeText);
    ASSERT_NE(node, nullptr) << nodeText;
    form->tvStructure->SetSelected(node);
    TStringGrid* g = form->sgProperties;
    for (int r = 0; r < g->GetRowCount(); ++r)
      if (g->GetCells(0, r) == property) {
        g->SetRow(r);
        form->PublishClick(g);
        return;
      }
    FAIL() << property << " not offered for " << nodeText;
  }
  // Select Source (the open dialog answered with path), then Scan Source.
  void ScanPanel(const std::string& path = kForms + "panel.dfm") {
    fileName = path;
    ClickOn(dynamic_cast<TControl*>(form->FindComponent("btnSelectSource")));
    ASSERT_EQ(form->lblSource->GetCaption(), path);
    ClickOn(form->btnScanSource);
  }
  std::vector<std::string> Lines(TStrings* s) {
    std::vector<std::string> out;
    for (int i = 0; i < s->GetCount(); ++i) out.push_back(s->GetStrings(i));
    return out;
  }

  TMainForm* form = nullptr;
  std::vector<std::string> dialogs;
  std::string fileName;
  fs::path cwd = fs::current_path();
};

TEST_F(Brath, NamesMadeFromEachOther) {
  struct Case {
    const char* component;
    const char* unit;  // typed when component is empty
    const char* expectedComponent;
    const char* expectedUnit;
    const char* expectedClass;  // the tree's root: a class name is not given a second "T"
  };
  const Case cases[] = {
      {"TMyPanel", "", "TMyPanel", "MyPanel", "TMyPanel"},
      {"Grid", "", "Grid", "uGrid", "TGrid"},
      {"TVeryLongPanelName", "", "TVeryLongPanelName", "VeryLong", "TVeryLongPanelName"},
      {"LongGridName", "", "LongGridName", "uLongGri", "TLongGridName"},
      {"", "Gauges", "TGauges", "Gauges", "TGauges"},
      {"", "Histogram", "THistogr", "Histogram", "THistogr"},
  };
  ScanPanel();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.component) + "/" + c.unit);
    form->edComponent->SetText("");
    form->edUnit->SetText("");
    if (*c.component) TypeName(form->edComponent, c.component);
    else TypeName(form->edUnit, c.unit);
    EXPECT_EQ(form->edComponent->GetText(), c.expectedComponent);
    EXPECT_EQ(form->edUnit->GetText(), c.expectedUnit);
    EXPECT_TRUE(form->btnGenerate->GetEnabled());
    EXPECT_EQ(form->tvStructure->GetItems()->GetFirstNode()->GetText(),
              std::string("Dialog->") + c.expectedClass + ":" + c.expectedComponent);
  }
}

TEST_F(Brath, ScanPublishAndGenerateTheGoldenUnitWhichFreePascalCompiles) {
  EXPECT_EQ(form->pcPages->GetActivePage()->GetCaption(), "Commands");
  EXPECT_EQ(form->sgProperties->GetColWidths(0), 120);
  EXPECT_EQ(form->sgPublished->GetColWidths(3), 100);
  ScanPanel();
  ASSERT_NE(Node("TButton:Button1"), nullptr);
  EXPECT_EQ(Lines(form->mmSource->GetLines()).front(), "unit panel;");
  TypeName(form->edComponent, "TMyPanel");
  EXPECT_EQ(form->edUnit->GetText(), "MyPanel");

  // The root offers TPanel's properties; Publish! is off there, a double click publishes.
  form->tvStructure->SetSelected(form->tvStructure->GetItems()->GetFirstNode());
  EXPECT_FALSE(form->btnPublish->GetEnabled());
  EXPECT_EQ(form->sgProperties->GetCells(0, 0), "Caption");
  Publish("TButton:Button1", "Caption");
  EXPECT_TRUE(form->btnPublish->GetEnabled());
  Publish("TButton:Button1", "Caption");  // twice: one row
  Publish("TMemo:Memo1", "Left");
  Publish(form->tvStructure->GetItems()->GetFirstNode()->GetText(), "Color");
  std::vector<TPublishedRow> rows = form->PublishedRows();
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0], (TPublishedRow{"Button1_Caption", "TCaption", "OK", "Button1", "Caption", vkText}));
  EXPECT_EQ(rows[2].PublishedName, "Color");
  EXPECT_EQ(form->sgPublished->GetRowCount(), 4) << "one empty row follows";
  form->pcPages->SetActivePage(form->pcPages->GetPages(3));
  D().RunUntilIdle();
  ASSERT_TRUE(D().SaveWindowPng(form->GetHandle(), testing_support::TestOutputPath("brath_published.png")));
  int white = 0, ink = 0;
  for (int x = 0; x < form->sgPublished->GetClientWidth(); ++x)
    for (int y = 0; y < form->sgPublished->GetClientHeight(); ++y) {
      COLORREF c = D().ClientPixel(form->sgPublished->GetHandle(), x, y);
      white += c == RGB(255, 255, 255);
      ink += c == RGB(0, 0, 0);
    }
  EXPECT_GT(white, 1000);
  EXPECT_GT(ink, 100) << "the rows' text";
  form->pcPages->SetActivePage(form->pcPages->GetPages(0));
  D().RunUntilIdle();

  ClickOn(form->btnGenerate);
  ASSERT_TRUE(form->btnSaveGenerated->GetEnabled());
  std::string golden = ReadFile(kForms + "panel.golden.pas");
  std::string result;
  for (const std::string& line : Lines(form->mmResult->GetLines())) result += line + "\n";
  EXPECT_EQ(result, golden);

  // Saved through the dialog, and compiled by Free Pascal against the stub units.
  fileName = Root() + "/MyPanel.pas";
  ClickOn(form->btnSaveGenerated);
  ASSERT_TRUE(fs::exists(fileName));
  ASSERT_TRUE(testing_support::ToolInstalled("fpc", "fp-compiler"));
  fs::create_directories(Root() + "/fpc");
  int status = -1;
  std::string out = RunCommand("cd '" + Root() + "/fpc' && fpc -s -Mobjfpc -Mclassicprocvars -Fu" TEST_DATA_DIR "/stubs -FU. '" + fileName +
                                   "' 2>&1",
                               &status);
  EXPECT_EQ(status, 0) << out;
  EXPECT_NE(out.find("lines compiled"), std::string::npos) << out;
}

// Scan Source waits for a source: disabled at start and after Clear Project, enabled once
// Select Source chose a file. After generating, the Result page shows the unit from its top.
TEST_F(Brath, ScanSourceFollowsSelectSourceAndTheResultOpensAtItsTop) {
  EXPECT_FALSE(form->btnScanSource->GetEnabled());
  ScanPanel();
  EXPECT_TRUE(form->btnScanSource->GetEnabled());
  ASSERT_NE(Node("TButton:Button1"), nullptr);
  TypeName(form->edComponent, "TMyPanel");
  EXPECT_EQ(form->tvStructure->GetItems()->GetFirstNode()->GetText(), "Dialog->TMyPanel:TMyPanel");
  ClickOn(form->btnGenerate);
  ASSERT_GT(form->mmResult->GetLines()->GetCount(), 20);
  form->pcPages->SetActivePage(form->pcPages->GetPages(4));
  D().RunUntilIdle();
  ASSERT_TRUE(D().SaveWindowPng(form->GetHandle(), testing_support::TestOutputPath("brath_result.png")));
  EXPECT_EQ(form->mmResult->Perform(EM_GETFIRSTVISIBLELINE, 0, 0), 0);
  EXPECT_EQ(form->mmResult->GetSelStart(), 0);
  form->pcPages->SetActivePage(form->pcPages->GetPages(0));
  ClickOn(dynamic_cast<TControl*>(form->FindComponent("btnClearProject")));
  EXPECT_FALSE(form->btnScanSource->GetEnabled());
}

TEST_F(Brath, UnPublishKeepsTheTrailingEmptyRow) {
  ScanPanel();
  TypeName(form->edComponent, "TMyPanel");
  TStringGrid* g = form->sgPublished;
  form->pcPages->SetActivePage(form->pcPages->GetPages(3));
  D().RunUntilIdle();
  // On the only (empty) row: nothing goes.
  g->SetRow(0);
  ClickOn(form->btnUnPublish);
  EXPECT_EQ(g->GetRowCount(), 1);
  Publish("TButton:Button1", "Caption");
  Publish("TMemo:Memo1", "Left");
  ASSERT_EQ(g->GetRowCount(), 3);
  // The trailing empty row stays; the next Publish! goes into it, not over the last row.
  g->SetRow(2);
  ClickOn(form->btnUnPublish);
  EXPECT_EQ(g->GetRowCount(), 3);
  Publish("TMemo:Memo1", "Top");
  ASSERT_EQ(form->PublishedRows().size(), 3u);
  EXPECT_EQ(form->PublishedRows()[1].PublishedName, "Memo1_Left");
  // Removing a filled row moves the rows below up.
  g->SetRow(0);
  ClickOn(form->btnUnPublish);
  ASSERT_EQ(form->PublishedRows().size(), 2u);
  EXPECT_EQ(form->PublishedRows()[0].PublishedName, "Memo1_Left");
  EXPECT_EQ(g->GetRowCount(), 3);
}

// A source picked by a name with a second dot (an old copy of the unit, "panel.old.pas") reads
// the form and the unit of the name up to its first dot: the pair that belongs together.
TEST_F(Brath, ASourceWithASecondDotScansTheFormAndTheUnitOfItsFirstName) {
  fs::create_directories(Root() + "/src/v1.2");
  for (const char* f : {"panel.dfm", "panel.pas"}) fs::copy_file(kForms + f, Root() + "/src/v1.2/" + f);
  testing_support::WriteFile(Root() + "/src/v1.2/panel.old.pas", "unit oldpanel;\r\n");
  ScanPanel(Root() + "/src/v1.2/panel.old.pas");
  ASSERT_FALSE(Lines(form->mmSource->GetLines()).empty());
  EXPECT_EQ(Lines(form->mmSource->GetLines()).front(), "unit panel;");
  EXPECT_EQ(TMainForm::UnitFileName("/a/v1.2/Main.old.pas"), "/a/v1.2/Main.PAS");
}

// Every caption of the main window shows whole, and no accelerator leads to two controls.
TEST_F(Brath, CaptionsShowWholeAndAcceleratorsAreUnique) {
  EXPECT_EQ(testing_support::CutCaptions(form), "");
  EXPECT_EQ(testing_support::DuplicateAccelerators(form), "");
}

TEST_F(Brath, ProjectsSaveAndLoadBackAlsoReadByConfigParser) {
  // The form in a folder with a dot: the unit beside it is still found.
  fs::create_directories(Root() + "/src/v1.2");
  for (const char* f : {"panel.dfm", "panel.pas"}) fs::copy_file(kForms + f, Root() + "/src/v1.2/" + f);
  const std::string source = Root() + "/src/v1.2/panel.dfm";
  ScanPanel(source);
  EXPECT_EQ(Lines(form->mmSource->GetLines()).front(), "unit panel;");
  TypeName(form->edComponent, "TMyPanel");
  Publish("TButton:Button1", "Caption");
  Publish("TMemo:Memo1", "Left");
  Publish("TLabel:Label1", "Caption");
  // A value with bars, and a row whose name the user cleared.
  TStringGrid* g = form->sgPublished;
  g->SetCells(2, 2, "Text files|*.txt|All|*.*");
  g->SetCells(0, 1, "");

  fileName = Root() + "/work.bwp";
  ClickOn(dynamic_cast<TControl*>(form->FindComponent("btnSaveProject")));
  EXPECT_EQ(form->ProjectFile(), fileName);
  EXPECT_EQ(form->lblProject->GetCaption(), fileName);
  int status = -1;
  std::string py = RunCommand(
      "/usr/bin/python3 -c \"import configparser,sys; c=configparser.ConfigParser(comment_prefixes=(';',), "
      "interpolation=None); c.read(sys.argv[1]); [print(s+'.'+k+'='+v) for s in c.sections() for k,v in c[s].items()]\" '" +
          fileName + "'",
      &status);
  ASSERT_EQ(status, 0) << py;
  EXPECT_NE(py.find("General.filename=" + source), std::string::npos) << py;
  EXPECT_NE(py.find("General.unitname=MyPanel"), std::string::npos) << py;
  EXPECT_NE(py.find("General.componentname=TMyPanel"), std::string::npos) << py;
  EXPECT_NE(py.find("Published Properties.#00=Button1_Caption|TCaption|OK|Button1|Caption|2|"), std::string::npos) << py;
  EXPECT_NE(py.find("Published Properties.#01=Label1_Caption|TCaption|Text files|*.txt|All|*.*|Label1|Caption|2|"),
            std::string::npos)
      << py;
  EXPECT_EQ(py.find("#02"), std::string::npos) << "the cleared row is dropped";

  ClickOn(dynamic_cast<TControl*>(form->FindComponent("btnClearProject")));
  EXPECT_EQ(form->lblSource->GetCaption(), "<None>");
  EXPECT_EQ(form->lblProject->GetCaption(), "<none>");
  EXPECT_FALSE(form->btnGenerate->GetEnabled());
  EXPECT_TRUE(form->PublishedRows().empty());

  ClickOn(dynamic_cast<TControl*>(form->FindComponent("btnLoadProject")));
  EXPECT_EQ(form->lblSource->GetCaption(), source);
  EXPECT_EQ(form->edUnit->GetText(), "MyPanel");
  EXPECT_TRUE(form->btnGenerate->GetEnabled());
  std::vector<TPublishedRow> rows = form->PublishedRows();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[1].Value, "Text files|*.txt|All|*.*");
  EXPECT_EQ(rows[1].ComponentName, "Label1");
  EXPECT_EQ(rows[1].Kind, vkText);
  EXPECT_EQ(g->GetRowCount(), 3);
  ASSERT_NE(Node("TButton:Button1"), nullptr) << "the form is scanned again";
}

TEST_F(Brath, AGarbledProjectLoadsWhatItCanAndHelpGoesToTheViewer) {
  std::string path = Root() + "/bad.bwp";
  testing_support::WriteFile(path, "[General]\nfileName=" + kForms + "panel.dfm\nunitName=P\ncomponentName=TP\n"
                                   "[Published Properties]\n#00=A_B|Integer|5|A|B|1|\n#01=Short|Row\n#02=\n#03=X|Y|1|C|D|1|\n"
                                   "\x01\x02garbage without equals\n");
  fileName = path;
  ClickOn(dynamic_cast<TControl*>(form->FindComponent("btnLoadProject")));
  std::vector<TPublishedRow> rows = form->PublishedRows();
  ASSERT_EQ(rows.size(), 2u) << "rows up to the first empty key";
  EXPECT_EQ(rows[0].Value, "5");
  EXPECT_EQ(rows[1].PublishedName, "Short");
  EXPECT_EQ(form->edComponent->GetText(), "TP");

  HelpRequests().clear();
  ClickOn(dynamic_cast<TControl*>(form->FindComponent("btnHelp")));
  ASSERT_EQ(HelpRequests().size(), 1u);
  EXPECT_EQ(HelpRequests()[0].File, "BRATH_D2.HLP");

  // A unit without "unit": the generator's message, the cursor back to normal.
  form->mmSource->GetLines()->Clear();
  form->mmSource->GetLines()->Add("program x;");
  Screen->SetCursor(crDefault);
  EXPECT_THROW(form->GenerateClick(nullptr), Exception);
  EXPECT_EQ(Screen->GetCursor(), crDefault);
}

// The class file the build writes beside the program: the standard controls' published
// properties, found by the class table when no setting names another file.
TEST_F(Brath, TheDefaultClassFileBesideTheProgram) {
  ASSERT_TRUE(fs::exists(TEST_BINARY_DIR "/class.cls"));
  {
    TIniFile settings("brathset.ini");
    settings.EraseSection("Main");
  }
  TClassPropertyTable table;
  table.LoadClassFileSetting(TEST_BINARY_DIR);
  EXPECT_EQ(table.GetClassFile(), IncludeTrailingBackslash(TEST_BINARY_DIR) + "class.cls");
  table.EnsureClassLoaded("TButton");
  std::map<std::string, std::string> props(table.Entries("TButton").begin(), table.Entries("TButton").end());
  EXPECT_EQ(props["Caption"], "string");
  EXPECT_EQ(props["Left"], "Integer");
  EXPECT_EQ(props.count("Name"), 0u);
  EXPECT_EQ(table.TypeClass("string"), 2) << "quoted text";
  table.EnsureClassLoaded("TStringGrid");
  EXPECT_GT(table.PropertyCount("TStringGrid"), 10);
}

TEST_F(Brath, TheViewerKeepsItsMemoAndButtonInPlace) {
  VwBox->SetBounds(100, 100, 500, 400);
  VwBox->Show();
  D().RunUntilIdle();
  EXPECT_EQ(VwBox->Memo->GetHeight(), VwBox->GetClientHeight() - 28);
  EXPECT_EQ(VwBox->Memo->GetWidth(), VwBox->GetClientWidth());
  EXPECT_EQ(VwBox->OKButton->GetTop(), VwBox->GetClientHeight() - 27);
}

}  // namespace
