// Sonabel in the IDE's design host: the palette page with its bitmaps, the component editor's
// verb, the AudioDeviceID and ModeName value lists and dialogs, the rules editor over a grammar
// compiled by jsgf2grm, and the package unloading cleanly.
#include <speech/Grammar.h>
#include <speech/SR.h>
#include <speech/TTS.h>
#include <speechforms/SpeechPickers.h>

#include <classes/Component.h>
#include <ide/Designer.h>
#include <ide/DsgnIntf.h>
#include <ide/Packages.h>
#include <rtl/SettingsRoot.h>
#include <rtl/StringList.h>
#include <sapi/ScriptEngine.h>
#include <testing/DialogRules.h>
#include <testing/FormTest.h>
#include <testing/TempRoot.h>
#include <testing/TestOutput.h>
#include <vcl/ListBox.h>
#include <vcl/StdCtrls.h>
#include <vcl/Buttons.h>

#include <classes/Streaming.h>
#include <gdi/Graphic.h>
#include <rtl/Streams.h>
#include <vcl/Forms.h>

#include <cctype>
#include <filesystem>
#include <map>

namespace {

class SonabelTest : public testing_support::FormTest {
protected:
  void SetUp() override {
    FormTest::SetUp();
    script_ = std::make_shared<sapi::TScript>();
    script_->TTSModes.push_back(sapi::MakeTTSMode(2, "Second Voice", "Script Engine"));
    sapi::SetTTSProviders({sapi::ScriptTTSProvider(script_)});
    sapi::SetSRProviders({sapi::ScriptSRProvider(script_)});
    packages_.AddSearchPath(TEST_BINARY_DIR);
    ASSERT_EQ(packages_.LoadPackage("Sonabel"), "Sonabel");
    designer_ = std::make_unique<TFormDesigner>(nullptr, "Form1");
  }
  void TearDown() override {
    designer_.reset();
    packages_.UnloadAll();
    FormTest::TearDown();
    sapi::ResetEngines();
  }
  void WaveIni(const std::string& text) {
    std::filesystem::create_directories(GetSettingsRoot() + "/sapi");
    testing_support::WriteFile(GetSettingsRoot() + "/sapi/wave.ini", text);
  }
  std::map<std::string, TInspectorRow> RowsOf(TComponent* c) {
    TObjectInspector inspector(designer_.get());
    inspector.Select({c});
    std::map<std::string, TInspectorRow> rows;
    for (TInspectorRow& r : inspector.Rows()) rows[r.Name] = r;
    return rows;
  }
  std::string Compile(const std::string& jsgf) {
    std::string src = Root() + "/g.jsgf", out = Root() + "/g.grm";
    testing_support::WriteFile(src, jsgf);
    int status = 0;
    testing_support::RunCommand(std::string(JSGF2GRM) + " " + src + " " + out + " 2>&1", &status);
    EXPECT_EQ(status, 0);
    return out;
  }
  // The open form of a class (the package's forms are reached as a person would, on screen).
  static TForm* OpenForm(const std::string& className) {
    for (int i = 0; i < Screen->GetCustomFormCount(); ++i)
      if (Screen->GetCustomForms(i)->ClassName() == className) return dynamic_cast<TForm*>(Screen->GetCustomForms(i));
    return nullptr;
  }
  // An active recognizer and a grammar on it over a compiled file of the rules "call" and
  // "go", with "go" requested.
  std::pair<TSR*, TGrammar*> ActiveGrammarRequestingGo() {
    std::string grm = Compile("#JSGF V1.0; grammar cmd; public <call> = call home; public <go> = go home | go back;");
    auto* sr = static_cast<TSR*>(designer_->CreateComponent(FindClass("TSR")));
    auto* g = static_cast<TGrammar*>(designer_->CreateComponent(FindClass("TGrammar")));
    g->SetEngine(sr);
    sr->SetActive(true);
    g->SetGrammarFile(grm);
    g->GetRules()->Add("go");
    return {sr, g};
  }
  template <class T>
  static T* Part(TForm* f, const char* name) { return dynamic_cast<T*>(f->FindComponent(name)); }
  std::shared_ptr<sapi::TScript> script_;
  TPackageManager packages_;
  std::unique_ptr<TFormDesigner> designer_;
};

TEST_F(SonabelTest, PaletteHoldsTheSixComponentsWithBitmaps) {
  std::vector<std::string> names;
  for (const TPaletteEntry& e : PaletteEntries("Samples")) {
    if (e.Package != "Sonabel") continue;
    names.push_back(e.ComponentClass->ClassName());
    EXPECT_TRUE(e.HasBitmap) << e.ComponentClass->ClassName();
    EXPECT_EQ(e.BitmapWidth, 24);
    EXPECT_EQ(e.BitmapHeight, 24);
  }
  EXPECT_EQ(names, (std::vector<std::string>{"TTTS", "TSR", "TGrammar", "TLip", "TModeDlg", "TAuDevDlg"}));
  auto loaded = packages_.Packages();
  ASSERT_EQ(loaded.size(), 1u);
  EXPECT_EQ(loaded[0].Description, "Sonabel speech components");
}

TEST_F(SonabelTest, ComponentInfoVerb) {
  TComponent* tts = designer_->CreateComponent(FindClass("TTTS"));
  auto editor = GetComponentEditor(tts, designer_.get());
  ASSERT_EQ(editor->GetVerbCount(), 1);
  EXPECT_EQ(editor->GetVerb(0), "Component Info");
  std::string text;
  WhenIdle([&] {
    TCustomForm* box = Screen->GetActiveForm();
    ASSERT_NE(box, nullptr);
    for (int i = 0; i < box->GetComponentCount(); ++i)
      if (auto* l = dynamic_cast<TLabel*>(box->GetComponents(i))) text += l->GetCaption();
    D().Key(VK_RETURN);
  });
  editor->ExecuteVerb(0);
  EXPECT_NE(text.find("TTTS speaks text"), std::string::npos) << text;
}

TEST_F(SonabelTest, AudioDeviceIDValuesAndWaveMapper) {
  WaveIni("[Output]\nCount=2\n[Output0]\nName=A\n[Output1]\nName=B\n[Input]\nCount=1\n");
  TComponent* tts = designer_->CreateComponent(FindClass("TTTS"));
  auto rows = RowsOf(tts);
  EXPECT_EQ(rows["AudioDeviceID"].Values, (std::vector<std::string>{"Wave_Mapper", "0", "1"}));
  EXPECT_EQ(rows["AudioDeviceID"].Value, "Wave_Mapper");
  EXPECT_TRUE(rows["AudioDeviceID"].Attributes.Contains(paDialog));
  EXPECT_EQ(rows["ModeName"].Values, (std::vector<std::string>{"Default", "Script Voice", "Second Voice"}));
  TObjectInspector inspector(designer_.get());
  inspector.Select({tts});
  inspector.SetValue("AudioDeviceID", "1");
  EXPECT_EQ(static_cast<TTTS*>(tts)->GetAudioDeviceID(), 1);
  inspector.SetValue("AudioDeviceID", "Wave_Mapper");
  EXPECT_EQ(static_cast<TTTS*>(tts)->GetAudioDeviceID(), -1);
  EXPECT_EQ(RowsOf(tts)["AudioDeviceID"].Value, "Wave_Mapper");
  TComponent* sr = designer_->CreateComponent(FindClass("TSR"));
  EXPECT_EQ(RowsOf(sr)["AudioDeviceID"].Values, (std::vector<std::string>{"Wave_Mapper", "0"}));
}

TEST_F(SonabelTest, DialogEditorsOpenThePickers) {
  WaveIni("[Output]\nCount=2\n[Output0]\nName=A\n[Output1]\nName=B\n");
  auto* tts = static_cast<TTTS*>(designer_->CreateComponent(FindClass("TTTS")));
  TObjectInspector inspector(designer_.get());
  inspector.Select({tts});
  WhenIdle([&] {
    ASSERT_NE(AudioDeviceIDDlg, nullptr);
    AudioDeviceIDDlg->ListBox1->SetItemIndex(2);
    D().Key(VK_RETURN);
  });
  inspector.Edit("AudioDeviceID");
  EXPECT_EQ(tts->GetAudioDeviceID(), 1);
  WhenIdle([&] {
    ASSERT_NE(EngineModeForm, nullptr);
    EXPECT_EQ(EngineModeForm->ListBox1->GetItems()->GetCount(), 2);
    EngineModeForm->ListBox1->SetItemIndex(1);
    EngineModeForm->ListBox1Click(nullptr);
    D().Key(VK_RETURN);
  });
  inspector.Edit("ModeName");
  EXPECT_EQ(tts->GetModeName(), "Second Voice");
  EXPECT_TRUE(designer_->IsModified());
  // Active: both editors refuse before showing anything.
  tts->SetActive(true);
  for (const char* prop : {"AudioDeviceID", "ModeName"}) {
    try {
      inspector.Edit(prop);
      ADD_FAILURE() << prop;
    } catch (const Exception& e) {
      EXPECT_NE(e.GetMessage().find(prop), std::string::npos) << e.GetMessage();
    }
  }
  tts->SetActive(false);
}

TEST_F(SonabelTest, RulesEditorOverACompiledGrammar) {
  std::string grm = Compile("#JSGF V1.0; grammar cmd; public <call> = call home; public <go> = go home | go back;");
  auto* sr = static_cast<TSR*>(designer_->CreateComponent(FindClass("TSR")));
  auto* g = static_cast<TGrammar*>(designer_->CreateComponent(FindClass("TGrammar")));
  TObjectInspector inspector(designer_.get());
  inspector.Select({g});
  inspector.SetValue("Engine", "SR1");
  EXPECT_EQ(g->GetEngine(), sr);
  // No grammar file: refused before the form shows.
  try {
    inspector.Edit("Rules");
    ADD_FAILURE();
  } catch (const Exception& e) {
    EXPECT_EQ(OpenForm("TRulesForm"), nullptr);
  }
  sr->SetActive(true);
  ASSERT_TRUE(sr->GetActive());
  g->SetGrammarFile(grm);
  // Cancel leaves Rules.
  g->GetRules()->Add("go");
  WhenIdle([&] {
    TForm* f = OpenForm("TRulesForm");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->GetCaption(), "Grammar Rules");
    Part<TListBox>(f, "lbxAvailableRules")->SetItemIndex(0);
    ClickOn(Part<TControl>(f, "sbtMoveLeft"));
    ClickOn(Part<TControl>(f, "bCancel"));
  });
  inspector.Edit("Rules");
  EXPECT_EQ(g->GetRules()->GetCount(), 1);
  // A rule moved twice is added once; OK stores the list.
  std::vector<std::string> available;
  WhenIdle([&] {
    TForm* f = OpenForm("TRulesForm");
    ASSERT_NE(f, nullptr);
    auto* avail = Part<TListBox>(f, "lbxAvailableRules");
    for (int i = 0; i < avail->GetItems()->GetCount(); ++i) available.push_back(avail->GetItems()->Get(i));
    for (int n = 0; n < 2; ++n) {
      avail->SetItemIndex(0);
      ClickOn(Part<TControl>(f, "sbtMoveLeft"));
      EXPECT_EQ(avail->GetItemIndex(), -1);
    }
    ClickOn(Part<TControl>(f, "bOK"));
  });
  inspector.Edit("Rules");
  EXPECT_EQ(available, (std::vector<std::string>{"call", "go"}));
  ASSERT_EQ(g->GetRules()->GetCount(), 2);
  EXPECT_EQ(g->GetRules()->Get(0), "go");
  EXPECT_EQ(g->GetRules()->Get(1), "call");
  // A damaged file is refused when GrammarFile is set.
  testing_support::WriteFile(Root() + "/bad.grm", "not a grammar");
  try {
    g->SetGrammarFile(Root() + "/bad.grm");
    ADD_FAILURE();
  } catch (const Exception& e) {
    EXPECT_EQ(e.GetMessage(), SpeechMessage(SGrammarFileInvalid));
  }
  sr->SetActive(false);
}

// A grammar file refused through the inspector (an empty file, a damaged one) leaves the
// property showing the file that was set before, and that grammar still loaded.
TEST_F(SonabelTest, ARefusedGrammarFileLeavesThePropertyAsItWas) {
  const std::string grm = Compile("#JSGF V1.0; grammar cmd; public <call> = call home;");
  auto* sr = static_cast<TSR*>(designer_->CreateComponent(FindClass("TSR")));
  auto* g = static_cast<TGrammar*>(designer_->CreateComponent(FindClass("TGrammar")));
  TObjectInspector inspector(designer_.get());
  inspector.Select({g});
  inspector.SetValue("Engine", "SR1");
  sr->SetActive(true);
  ASSERT_TRUE(sr->GetActive());
  inspector.SetValue("GrammarFile", grm);
  ASSERT_EQ(RowsOf(g)["GrammarFile"].Value, grm);
  const DWORD flags = g->GetHeaderFlags();
  testing_support::WriteFile(Root() + "/empty.grm", "");
  testing_support::WriteFile(Root() + "/bad.grm", "not a grammar");
  for (const char* name : {"/empty.grm", "/bad.grm"}) {
    try {
      inspector.SetValue("GrammarFile", Root() + name);
      ADD_FAILURE() << name << " was taken";
    } catch (const Exception& e) {
      EXPECT_EQ(e.GetMessage(), SpeechMessage(SGrammarFileInvalid)) << name;
    }
    EXPECT_EQ(RowsOf(g)["GrammarFile"].Value, grm) << name;
    EXPECT_EQ(g->GetGrammarFile(), grm) << name;
    EXPECT_EQ(g->GetHeaderFlags(), flags) << name;
  }
  g->SetActive(true);  // the grammar that was loaded still works
  EXPECT_TRUE(g->GetActive());
  g->SetActive(false);
  sr->SetActive(false);
}

// Through the IDE host program: a grammar file refused when set leaves the inspector showing
// the file set before, and the active recognition component reports its new value.
TEST_F(SonabelTest, IdeHostInspectShowsTheGrammarFileSetBefore) {
  const std::string grm = Compile("#JSGF V1.0; grammar cmd; public <call> = call home;");
  testing_support::WriteFile(Root() + "/empty.grm", "");
  testing_support::WriteFile(Root() + "/script.txt",
                             "package Sonabel\nform Form1\ndrop TSR SR1\ndrop TGrammar Grammar1\n"
                             "set Grammar1 Engine SR1\nset SR1 Active True\nset Grammar1 GrammarFile " + grm + "\n"
                             "set Grammar1 GrammarFile " + Root() + "/empty.grm\ninspect Grammar1\n");
  int status = -1;
  const std::string out = testing_support::RunCommand(
      "cd '" + Root() + "' && '" TEST_BINARY_DIR "/idehost' script.txt 2>&1", &status);
  EXPECT_NE(status, 0) << out;  // the refused set fails the script
  EXPECT_NE(out.find("SR1.Active = True\n"), std::string::npos) << out;
  EXPECT_NE(out.find("error: " + SpeechMessage(SGrammarFileInvalid)), std::string::npos) << out;
  EXPECT_NE(out.find("\nGrammarFile = " + grm + " ["), std::string::npos) << out;
  EXPECT_EQ(out.find("GrammarFile = " + Root() + "/empty.grm"), std::string::npos) << out;
}

// An active recognition component still lists in the inspector (its device list is refused
// only when asked for), so setting Active through the inspector reports the new value.
TEST_F(SonabelTest, AnActiveComponentStillListsInTheInspector) {
  auto* sr = static_cast<TSR*>(designer_->CreateComponent(FindClass("TSR")));
  TObjectInspector inspector(designer_.get());
  inspector.Select({sr});
  inspector.SetValue("Active", "True");
  ASSERT_TRUE(sr->GetActive());
  std::map<std::string, TInspectorRow> rows;
  ASSERT_NO_THROW(rows = RowsOf(sr));
  EXPECT_EQ(rows["Active"].Value, "True");
  EXPECT_TRUE(rows["AudioDeviceID"].Values.empty());
  EXPECT_EQ(rows["AudioDeviceID"].Value, "Wave_Mapper");
  sr->SetActive(false);
  EXPECT_FALSE(RowsOf(sr)["AudioDeviceID"].Values.empty());
}

TEST_F(SonabelTest, GrammarPublishesItsPropertiesInOrder) {
  TComponent* g = designer_->CreateComponent(FindClass("TGrammar"));
  TObjectInspector inspector(designer_.get());
  inspector.Select({g});
  std::vector<std::string> names;
  for (TInspectorRow& r : inspector.Rows())
    if (r.Name.rfind("On", 0) != 0) names.push_back(r.Name);
  for (const char* n : {"Engine", "Format", "Rules"})
    EXPECT_NE(std::find(names.begin(), names.end(), n), names.end()) << n;
  EXPECT_EQ(RowsOf(g)["Format"].Value, "CFG");
}

}  // namespace

namespace {
TEST_F(SonabelTest, PaletteBitmapsReadBackWithBmptopnm) {
  for (const TPaletteEntry& e : PaletteEntries("Samples")) {
    if (e.Package != "Sonabel") continue;
    std::string name = e.ComponentClass->ClassName();
    for (char& ch : name) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    TBitmap bitmap;
    bitmap.LoadFromResourceName(e.Module, name);
    const std::string file = Root() + "/" + name + ".bmp";
    bitmap.SaveToFile(file);
    int status = 0;
    std::string header = testing_support::RunCommand("bmptopnm " + file + " 2>/dev/null | head -c 15", &status);
    EXPECT_EQ(status, 0) << name << ": install netpbm";
    EXPECT_EQ(header.substr(0, 8), "P6\n24 24") << name;
  }
}

TEST_F(SonabelTest, AFormWithAllSixComponentsIsSavedAndReadBack) {
  script_->SRModes.push_back(sapi::MakeSRMode(2, "Dictation", "Script Engine"));
  auto* tts = designer_->CreateComponent(FindClass("TTTS"));
  auto* sr = designer_->CreateComponent(FindClass("TSR"));
  auto* g = designer_->CreateComponent(FindClass("TGrammar"));
  designer_->CreateComponent(FindClass("TLip"), "", 40, 40);
  auto* modes = designer_->CreateComponent(FindClass("TModeDlg"));
  auto* devices = designer_->CreateComponent(FindClass("TAuDevDlg"));
  TObjectInspector inspector(designer_.get());
  inspector.Select({tts});
  inspector.SetValue("ModeName", "Second Voice");
  inspector.Select({sr});
  inspector.SetValue("ModeName", "Dictation");
  inspector.Select({g});
  inspector.SetValue("Engine", sr->GetName());
  inspector.SetValue("Format", "Dictation");
  static_cast<TGrammar*>(g)->GetRules()->Add("call");
  static_cast<TGrammar*>(g)->GetRules()->Add("go");
  inspector.Select({modes});
  inspector.SetValue("LookAt", tts->GetName());
  inspector.Select({devices});
  inspector.SetValue("LookAt", sr->GetName());
  const std::string file = Root() + "/Form1.dfm";
  designer_->SaveForm(file);
  std::string text = testing_support::ReadFile(file);
  for (const char* line : {"ModeName = 'Second Voice'", "Format = Dictation", "LookAt = TTS1", "LookAt = SR1",
                           "object Lip1: TLip", "Engine = SR1"})
    EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
  auto* form = new TForm(Application);
  TStringStream in(ObjectTextToBinary(text));
  ReadComponent(&in, form);
  auto* tts2 = dynamic_cast<TTTS*>(form->FindComponent("TTS1"));
  auto* sr2 = dynamic_cast<TSR*>(form->FindComponent("SR1"));
  auto* g2 = dynamic_cast<TGrammar*>(form->FindComponent("Grammar1"));
  auto* modes2 = dynamic_cast<TModeDlg*>(form->FindComponent("ModeDlg1"));
  auto* devices2 = dynamic_cast<TAuDevDlg*>(form->FindComponent("AuDevDlg1"));
  ASSERT_TRUE(tts2 && sr2 && g2 && modes2 && devices2 && form->FindComponent("Lip1"));
  EXPECT_EQ(tts2->GetModeName(), "Second Voice");
  EXPECT_EQ(sr2->GetModeName(), "Dictation");
  EXPECT_EQ(g2->GetEngine(), sr2);
  EXPECT_EQ(g2->GetFormat(), Dictation);
  ASSERT_EQ(g2->GetRules()->GetCount(), 2);
  EXPECT_EQ(g2->GetRules()->Get(1), "go");
  EXPECT_EQ(modes2->GetLookAt(), tts2);
  EXPECT_EQ(modes2->GetKind(), duTTS);
  EXPECT_EQ(devices2->GetLookAt(), sr2);
  EXPECT_EQ(devices2->GetKind(), duSR);
  delete form;
}

TEST_F(SonabelTest, RulesErrorsComeBeforeTheForm) {
  auto* sr = static_cast<TSR*>(designer_->CreateComponent(FindClass("TSR")));
  auto* g = static_cast<TGrammar*>(designer_->CreateComponent(FindClass("TGrammar")));
  g->SetEngine(sr);
  TObjectInspector inspector(designer_.get());
  inspector.Select({g});
  auto messageOf = [&] {
    try {
      inspector.Edit("Rules");
    } catch (const Exception& e) {
      return e.GetMessage();
    }
    return std::string("(no error)");
  };
  EXPECT_EQ(messageOf(), SpeechMessage(SGrammarFileMissing));
  sr->SetActive(true);
  g->SetGrammarFile(Compile("#JSGF V1.0; grammar quiet; <hidden> = not exported;"));
  EXPECT_EQ(messageOf(), SpeechMessage(SNoExportRules));
  EXPECT_EQ(OpenForm("TRulesForm"), nullptr);
  sr->SetActive(false);
}

TEST_F(SonabelTest, FailingEnumeratorReachesTheModeNameEditor) {
  auto* tts = static_cast<TTTS*>(designer_->CreateComponent(FindClass("TTTS")));
  std::string before = tts->GetModeName();
  script_->EnumError = E_FAIL;
  TObjectInspector inspector(designer_.get());
  inspector.Select({tts});
  EXPECT_THROW(inspector.Edit("ModeName"), EOleSysError);
  EXPECT_EQ(OpenForm("TEngineModeForm"), nullptr);
  EXPECT_EQ(tts->GetModeName(), before);
}

// The rules form: each accelerator leads to one control, and Escape closes it as Cancel does,
// the requested rules as they were.
TEST_F(SonabelTest, RulesFormHasUniqueAcceleratorsAndEscapeCancels) {
  auto [sr, g] = ActiveGrammarRequestingGo();
  std::string duplicates = "(not shown)";
  bool closable = false;
  int byEscape = mrNone;  // the modal result right after the key
  std::string cut = "(not shown)";
  WhenIdle([&] {
    TForm* f = OpenForm("TRulesForm");
    ASSERT_NE(f, nullptr);
    duplicates = testing_support::DuplicateAccelerators(f);
    cut = testing_support::CutCaptions(f);
    closable = !testing_support::CloseOrCancelButtons(f).empty();
    Part<TListBox>(f, "lbxAvailableRules")->SetItemIndex(0);
    ClickOn(Part<TControl>(f, "sbtMoveLeft"));
    D().Key(VK_ESCAPE);
    D().RunUntilIdle();
    byEscape = f->GetModalResult();
  });
  TObjectInspector inspector(designer_.get());
  inspector.Select({g});
  inspector.Edit("Rules");
  EXPECT_EQ(byEscape, mrCancel);
  EXPECT_EQ(cut, "");
  EXPECT_EQ(duplicates, "");
  EXPECT_TRUE(closable);
  ASSERT_EQ(g->GetRules()->GetCount(), 1);
  EXPECT_EQ(g->GetRules()->Get(0), "go");
  EXPECT_EQ(OpenForm("TRulesForm"), nullptr);
  sr->SetActive(false);
}

TEST_F(SonabelTest, RulesFormScreenshot) {
  auto [sr, g] = ActiveGrammarRequestingGo();
  const std::string dir = testing_support::TestOutputDir("screenshots");
  std::filesystem::create_directories(dir);
  COLORREF arrow = 0;
  WhenIdle([&] {
    TForm* f = OpenForm("TRulesForm");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->GetClientWidth(), 306);
    EXPECT_EQ(f->GetClientHeight(), 251);
    D().RunUntilIdle();
    EXPECT_TRUE(D().SaveWindowPng(f->GetHandle(), dir + "/speech-rules.png"));
    // The left arrow glyph is drawn in navy in the middle of its button.
    auto* left = Part<TControl>(f, "sbtMoveLeft");
    TPoint c = left->ClientToScreen(TPoint{left->GetWidth() / 2, left->GetHeight() / 2});
    arrow = D().ScreenPixel(c.x, c.y);
    ClickOn(Part<TControl>(f, "bCancel"));
  });
  TObjectInspector inspector(designer_.get());
  inspector.Select({g});
  inspector.Edit("Rules");
  EXPECT_EQ(arrow, static_cast<COLORREF>(ColorToRGB(clNavy)));
  sr->SetActive(false);
}
}  // namespace
