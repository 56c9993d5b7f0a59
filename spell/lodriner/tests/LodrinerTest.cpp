// Lodriner inside the IDE host: a small project checked for strings and for comments with
// scripted answers, the files compared afterwards, the IDE's project and file reopened.
#include <spell/Lodriner.h>

#include <classes/Streaming.h>
#include <ide/ExpertHost.h>
#include <orvanel/OvcEditor.h>
#include <rtl/CodePage.h>
#include <rtl/Files.h>
#include <rtl/IniFiles.h>
#include <rtl/Streams.h>
#include <testing/DialogRules.h>
#include <testing/FormTest.h>
#include <vcl/Dialogs.h>
#include <vcl/Spin.h>
#include <win/System.h>
#include <win/Window.h>

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <functional>
#include <fstream>
#include <map>
#include <sstream>

namespace {

std::string ReadFile(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}
void WriteFile(const std::string& name, const std::string& data) {
  std::filesystem::create_directories(std::filesystem::path(name).parent_path());
  std::ofstream(name, std::ios::binary) << data;
}

using testing_support::RunCommand;

// Acts as the user whenever the application idles: starts the run from the main form, and
// answers the check dialog from a table (replace) or skips the word for good.
class TUser : public TObject {
public:
  std::map<std::string, std::string> replace;
  std::vector<std::string> reported;
  std::string cancelAt;  // a word whose dialog is closed
  std::string closeEditorAt;  // a word at which the user closes the editor window
  int startMode = 0;     // 0 strings, 1 comments
  bool wholeProject = true;
  bool started = false;
  TRect editorBounds{}, dialogBounds{};
  // Options the user changes in "Lodrin Options" before starting the run (none when empty).
  std::function<void(TfrmOptions*)> options;
  bool optionsDone = false;
  // The suggestion list at the first reported word, and after pressing Suggest there.
  int listedAtFirst = -1, listedAfterSuggest = -1;
  // The owner windows of the main form, the options dialog and the editor window.
  HWND mainOwner = nullptr, optionsOwner = nullptr, editorOwner = nullptr;
  void Idle(TObject*, bool& done) {
    for (int i = 0; i < Screen->GetCustomFormCount(); ++i) {
      TCustomForm* f = Screen->GetCustomForms(i);
      if (!f->GetVisible()) continue;
      if (auto* o = dynamic_cast<TfrmOptions*>(f)) {
        done = false;
        optionsOwner = GetWindow(o->GetHandle(), GW_OWNER);
        options(o);
        optionsDone = true;
        o->btnOk->Click();
        return;
      }
      if (auto* main = dynamic_cast<TMainForm*>(f)) {
        done = false;
        mainOwner = GetWindow(main->GetHandle(), GW_OWNER);
        if (options && !optionsDone) {
          main->btnOptions->Click();
          return;
        }
        if (started) {  // back after a refused run: close the form
          main->btnClose->Click();
          return;
        }
        started = true;
        main->cbProject->SetChecked(wholeProject);
        (startMode == 0 ? main->btnStrings : main->btnComments)->Click();
        return;
      }
      if (auto* d = dynamic_cast<TLodrinDlg*>(f); d && d->GetResultCode() == srNone) {
        if (reported.empty()) {
          listedAtFirst = d->lstSuggest->GetItems()->GetCount();
          if (auto* suggest = dynamic_cast<TButton*>(d->FindComponent("btnSuggest"))) suggest->Click();
          listedAfterSuggest = d->lstSuggest->GetItems()->GetCount();
          dialogBounds = d->GetBoundsRect();
          for (int k = 0; k < Screen->GetCustomFormCount(); ++k)
            if (auto* e = dynamic_cast<TIDESpeller*>(Screen->GetCustomForms(k))) {
              editorBounds = e->GetBoundsRect();
              editorOwner = GetWindow(e->GetHandle(), GW_OWNER);
            }
        }
        const std::string word = d->edtCurWord->GetText();
        reported.push_back(word);
        done = false;
        if (word == closeEditorAt) {
          for (int k = 0; k < Screen->GetCustomFormCount(); ++k)
            if (auto* e = dynamic_cast<TIDESpeller*>(Screen->GetCustomForms(k))) e->Close();
        } else if (word == cancelAt) {
          d->Close();
        } else if (replace.count(word)) {
          d->SetReplacement(replace[word]);
          d->btnReplace->Click();
        } else {
          d->btnSkipAll->Click();
        }
        return;
      }
    }
  }
};

class LodrinerTest : public testing_support::FormTest {
protected:
  void SetUp() override {
    FormTest::SetUp();
    // The add-in's user dictionary ".\USERDCT.TXT" lands in the current folder.
    oldDir_ = std::filesystem::current_path();
    std::filesystem::current_path(Root());
    Application->OnIdle = TIdleEvent(&user_, &TUser::Idle);
    vcl::dialogs::SetDialogHook([this](TCustomForm* form) {
      auto* text = dynamic_cast<TLabel*>(form->FindComponent("Message"));
      messages_.push_back(text ? text->GetCaption() : form->GetCaption());
      const char* answer = form->FindComponent("Yes") ? "Yes" : "OK";
      if (auto* b = dynamic_cast<TButton*>(form->FindComponent(answer))) b->Click();
    });
    dir_ = Root() + "/proj";
    WriteFile(dir_ + "/Proj.dpr",
              "program Proj;\r\n\r\nuses\r\n  Forms,\r\n  UnitOne in 'UnitOne.pas' {Form1},\r\n"
              "  UnitTwo in 'sub/UnitTwo.pas';\r\n\r\nbegin\r\n  Application.Run;\r\nend.\r\n");
    WriteFile(dir_ + "/UnitOne.pas",
              "unit UnitOne;\r\n\r\ninterface\r\n\r\n{$I+}\r\n{$I common.inc}\r\n\r\nconst\r\n"
              "  Greeting = 'Helo world'; { a mispeled coment }\r\n  Other = 'Fine text';\r\n\r\n"
              "implementation\r\n\r\nend.\r\n");
    WriteFile(dir_ + "/UnitOne.dfm",
              "object Form1: TForm1\r\n  Left = 10\r\n  Top = 10\r\n  Caption = 'Helo there'\r\nend\r\n");
    WriteFile(dir_ + "/sub/UnitTwo.pas",
              "unit UnitTwo;\r\n\r\ninterface\r\n\r\nconst\r\n  Msg = 'Anothr text'; // secnd coment\r\n\r\n"
              "implementation\r\n\r\nend.\r\n");
    WriteFile(dir_ + "/common.inc", "// incude coment\r\nconst Inc = 'inclde';\r\n");
    // An old time stamp, which the backups keep.
    for (const char* f : {"/Proj.dpr", "/UnitOne.pas", "/UnitOne.dfm", "/sub/UnitTwo.pas", "/common.inc"})
      std::filesystem::last_write_time(dir_ + f, std::filesystem::file_time_type::clock::now() - std::chrono::hours(48));
    host_ = std::make_unique<TIdeHost>(3);
    ASSERT_TRUE(host_->LoadProject(dir_ + "/Proj.dpr"));
    ASSERT_TRUE(host_->OpenFile(dir_ + "/UnitOne.pas"));
    for (const char* f : {"/Proj.dpr", "/UnitOne.pas", "/UnitOne.dfm", "/sub/UnitTwo.pas", "/common.inc"})
      before_[f] = ReadFile(dir_ + f);
  }
  void TearDown() override {
    vcl::dialogs::SetDialogHook(nullptr);
    Application->OnIdle = nullptr;
    host_.reset();
    std::filesystem::current_path(oldDir_);
    FormTest::TearDown();
  }
  int Check() {
    TIdeServices* services = host_->NewServices();
    int result = LODRINCHECK(services);
    services->DropRef();
    return result;
  }
  // The file with the replacements made, for comparison.
  std::string Replaced(const char* file, std::map<std::string, std::string> changes) {
    std::string text = before_[file];
    for (auto& [from, to] : changes) {
      size_t at = text.find(from);
      if (at != std::string::npos) text.replace(at, from.size(), to);
    }
    return text;
  }

  TUser user_;
  std::filesystem::path oldDir_;
  std::vector<std::string> messages_;
  std::string dir_;
  std::unique_ptr<TIdeHost> host_;
  std::map<std::string, std::string> before_;
};

TEST_F(LodrinerTest, StringsOfTheWholeProject) {
  user_.replace = {{"Helo", "Hello"}, {"Anothr", "Another"}, {"inclde", "include"}};
  EXPECT_EQ(Check(), 1);
  EXPECT_EQ(ReadFile(dir_ + "/UnitOne.pas"), Replaced("/UnitOne.pas", {{"'Helo world'", "'Hello world'"}}));
  EXPECT_EQ(ReadFile(dir_ + "/sub/UnitTwo.pas"), Replaced("/sub/UnitTwo.pas", {{"Anothr", "Another"}}));
  EXPECT_EQ(ReadFile(dir_ + "/common.inc"), Replaced("/common.inc", {{"inclde", "include"}}));
  EXPECT_EQ(ReadFile(dir_ + "/UnitOne.dfm"), Replaced("/UnitOne.dfm", {{"Helo there", "Hello there"}}));
  EXPECT_EQ(ReadFile(dir_ + "/Proj.dpr"), before_["/Proj.dpr"]);
  // Comments were not reported in string mode.
  for (const std::string& w : user_.reported) EXPECT_NE(w, "mispeled");
  // Backups keep the contents and the time stamp.
  EXPECT_EQ(ReadFile(dir_ + "/UnitOne.~PA"), before_["/UnitOne.pas"]);
  EXPECT_EQ(ReadFile(dir_ + "/UnitOne.~DF"), before_["/UnitOne.dfm"]);
  EXPECT_EQ(FileAge(dir_ + "/UnitOne.~PA"), FileAge(dir_ + "/Proj.dpr"));
  EXPECT_EQ(messages_.back(), "Lodrin Checking Complete.");
  EXPECT_EQ(host_->ProjectName(), dir_ + "/Proj.dpr");
  EXPECT_TRUE(host_->IsOpen(dir_ + "/UnitOne.pas"));
  // Without a desktop file the windows take their default places.
  EXPECT_EQ(user_.editorBounds, (TRect{210, 119, 210 + 430, 119 + 300}));
  // The dialog keeps its top and size; showing it centres it across the screen.
  const int centred = (Screen->GetWidth() - 197) / 2;
  EXPECT_EQ(user_.dialogBounds, (TRect{centred, 99, centred + 197, 99 + 380}));
}

TEST_F(LodrinerTest, WindowsArePlacedFromTheProjectsDesktopFile) {
  WriteFile(dir_ + "/Proj.dsk",
            "[EditWindow0]\r\nLeft=300\r\nTop=50\r\nWidth=500\r\nHeight=400\r\n"
            "[PropertyInspector]\r\nLeft=5\r\nTop=60\r\nHeight=500\r\n");
  EXPECT_EQ(Check(), 1);
  EXPECT_EQ(user_.editorBounds, (TRect{300, 50, 800, 450}));
  const int centred = (Screen->GetWidth() - 197) / 2;
  EXPECT_EQ(user_.dialogBounds, (TRect{centred, 60, centred + 197, 560}));
}

// The editor window lives while the main form shows; options changed meanwhile reach the
// spell component of the next run.
TEST_F(LodrinerTest, OptionsChangedBeforeARunAreTheRunsOptions) {
  user_.options = [](TfrmOptions* o) {
    o->cbAutoSuggest->SetChecked(false);
    o->seSuggestions->SetValue(3);
  };
  EXPECT_EQ(Check(), 1);
  ASSERT_TRUE(user_.optionsDone);
  EXPECT_EQ(user_.listedAtFirst, 0);  // no suggestions until asked
  EXPECT_EQ(user_.listedAfterSuggest, 3);
  // The IDE's window owns the add-in's windows.
  TIdeServices* services = host_->NewServices();
  HWND ide = services->IdeOwnerWindow();
  services->DropRef();
  ASSERT_NE(ide, nullptr);
  EXPECT_EQ(LodrinOwnerWindow(), ide);
  EXPECT_EQ(user_.mainOwner, ide);
  EXPECT_EQ(user_.optionsOwner, ide);
  EXPECT_EQ(user_.editorOwner, ide);
  TIniFile ini("Lodrin.INI");
  EXPECT_EQ(ini.ReadString("MulvSpell", "AutoSuggest", ""), "0");
  EXPECT_EQ(ini.ReadString("MulvSpell", "Suggestions", ""), "3");
}

// A damaged desktop file: places and sizes beyond the work area give the default places.
TEST_F(LodrinerTest, DesktopValuesOutsideTheWorkAreaKeepBothWindowsOnIt) {
  WriteFile(dir_ + "/Proj.dsk",
            "[EditWindow0]\r\nLeft=300\r\nTop=-99999\r\nWidth=500\r\nHeight=400\r\n"
            "[PropertyInspector]\r\nLeft=99999\r\nTop=60\r\nWidth=5000\r\nHeight=-7\r\n");
  EXPECT_EQ(Check(), 1);
  const TRect area = Screen->GetWorkAreaRect();
  for (const TRect& r : {user_.editorBounds, user_.dialogBounds}) {
    EXPECT_GE(r.left, area.left) << ::testing::PrintToString(r);
    EXPECT_GE(r.top, area.top) << ::testing::PrintToString(r);
    EXPECT_LE(r.right, area.right) << ::testing::PrintToString(r);
    EXPECT_LE(r.bottom, area.bottom) << ::testing::PrintToString(r);
  }
  EXPECT_EQ(user_.editorBounds, (TRect{300, 119, 800, 519}));  // the good values kept
  EXPECT_EQ(user_.dialogBounds.bottom - user_.dialogBounds.top, 380);
  EXPECT_EQ(user_.dialogBounds.right - user_.dialogBounds.left, 197);
}

// The editor window converts its text between the ANSI and OEM code pages paragraph by
// paragraph, in place, without marking the text modified.
TEST_F(LodrinerTest, EditorTextToOemAndBack) {
  TLodrinSettings settings;
  auto* window = new TIDESpeller(nullptr, settings);
  const std::string ansi = "Caf\xE9 na\xEFve\r\nplain line\r\n\xC4rger \xFC\xDF";
  window->LoadSource(ansi);
  window->Editor()->SetModified(false);
  window->ToOem();
  EXPECT_EQ(window->Editor()->GetPara(1), AnsiToOem("Caf\xE9 na\xEFve"));
  EXPECT_EQ(window->Editor()->GetPara(1), "Caf\x82 na\x8Bve");  // code page 437
  EXPECT_EQ(window->Editor()->GetPara(2), "plain line");
  EXPECT_EQ(window->Editor()->GetPara(3), AnsiToOem("\xC4rger \xFC\xDF"));
  EXPECT_FALSE(window->Editor()->GetModified());
  window->ToAnsi();
  EXPECT_EQ(window->EditorText("\r\n"), ansi + "\r\n");
  EXPECT_FALSE(window->Editor()->GetModified());
  delete window;
}

// Before anything is edited the status bar shows the caret at line 1, column 1 and no
// "Modified" (the design's sample texts are not the editor's state).
TEST_F(LodrinerTest, TheStatusBarStartsAtOneOneAndUnmodified) {
  TLodrinSettings settings;
  auto* window = new TIDESpeller(nullptr, settings);
  window->SetBounds(50, 50, 430, 300);
  window->LoadSource("unit One;\r\ninterface\r\n");
  window->Show();
  D().RunUntilIdle();
  TStatusPanels* panels = window->StatusBar()->GetPanels();
  EXPECT_EQ(panels->GetItem(0)->GetText(), "   1:   1");
  EXPECT_EQ(panels->GetItem(1)->GetText(), "");
  EXPECT_FALSE(window->Editor()->GetModified());
  delete window;
}

// The editor window's caret is a thin bar while inserting and a block over the whole
// character cell in overwrite mode (the Insert key switches).
TEST_F(LodrinerTest, BlockCaretInOverwriteMode) {
  TLodrinSettings settings;
  auto* window = new TIDESpeller(nullptr, settings);
  window->SetBounds(50, 50, 430, 300);
  window->LoadSource("  blank start\r\n");
  window->Show();
  window->Editor()->SetFocus();
  window->Editor()->SetCaretPosition(1, 1);
  D().RunUntilIdle();
  const int cw = window->Editor()->GetCharWidth(), lh = window->Editor()->GetLineHeight();
  // The middle of the first (blank) character cell, and its left edge.
  auto middle = [&] { return D().ClientPixel(window->Editor()->GetHandle(), cw / 2 + 1, lh / 2); };
  auto edge = [&] { return D().ClientPixel(window->Editor()->GetHandle(), 0, lh / 2); };
  EXPECT_TRUE(window->Editor()->GetInsertMode());
  const COLORREF ground = middle();
  EXPECT_NE(edge(), ground) << "no caret bar at the cell's left edge";
  D().Key(VK_INSERT);
  D().RunUntilIdle();
  EXPECT_FALSE(window->Editor()->GetInsertMode());
  EXPECT_NE(middle(), ground) << "the overwrite caret does not cover the cell";
  EXPECT_EQ(middle(), edge());
  D().Key(VK_INSERT);
  D().RunUntilIdle();
  EXPECT_TRUE(window->Editor()->GetInsertMode());
  EXPECT_EQ(middle(), ground);
  delete window;
}

TEST_F(LodrinerTest, CommentsOfTheCurrentUnitOnly) {
  user_.startMode = 1;
  user_.wholeProject = false;
  user_.replace = {{"mispeled", "misspelled"}, {"coment", "comment"}, {"incude", "include"}};
  EXPECT_EQ(Check(), 1);
  EXPECT_EQ(ReadFile(dir_ + "/UnitOne.pas"), Replaced("/UnitOne.pas", {{"{ a mispeled coment }", "{ a misspelled comment }"}}));
  EXPECT_EQ(ReadFile(dir_ + "/common.inc"), Replaced("/common.inc", {{"incude coment", "include comment"}}));
  EXPECT_EQ(ReadFile(dir_ + "/sub/UnitTwo.pas"), before_["/sub/UnitTwo.pas"]);
  EXPECT_EQ(ReadFile(dir_ + "/UnitOne.dfm"), before_["/UnitOne.dfm"]);
}

TEST_F(LodrinerTest, ACancelInUnitTwoStopsThereSilentlyAndTheIdeGetsItsProjectBack) {
  user_.replace = {{"Helo", "Hello"}};
  user_.cancelAt = "Anothr";
  EXPECT_EQ(Check(), 1);
  EXPECT_EQ(ReadFile(dir_ + "/sub/UnitTwo.pas"), before_["/sub/UnitTwo.pas"]);
  EXPECT_EQ(ReadFile(dir_ + "/common.inc"), Replaced("/common.inc", {}));  // checked before unit two
  EXPECT_EQ(ReadFile(dir_ + "/UnitOne.dfm"), Replaced("/UnitOne.dfm", {{"Helo there", "Hello there"}}));
  for (const std::string& m : messages_) EXPECT_NE(m, "Lodrin Checking Complete.");
  EXPECT_EQ(host_->ProjectName(), dir_ + "/Proj.dpr");
  EXPECT_TRUE(host_->IsOpen(dir_ + "/UnitOne.pas"));
}

TEST_F(LodrinerTest, ClosingTheEditorWindowCancelsTheRun) {
  user_.replace = {{"Helo", "Hello"}};
  user_.closeEditorAt = "inclde";
  EXPECT_EQ(Check(), 1);
  EXPECT_EQ(ReadFile(dir_ + "/common.inc"), before_["/common.inc"]);
  EXPECT_EQ(ReadFile(dir_ + "/sub/UnitTwo.pas"), before_["/sub/UnitTwo.pas"]);
  for (const std::string& m : messages_) EXPECT_NE(m, "Lodrin Checking Complete.");
  EXPECT_EQ(host_->ProjectName(), dir_ + "/Proj.dpr");
  EXPECT_TRUE(host_->IsOpen(dir_ + "/UnitOne.pas"));
}

TEST_F(LodrinerTest, BinaryFormIsConvertedBothWaysAndReadOnlyFilesStayAsTheyWere) {
  // The form as a binary resource, written by the class library's converter.
  {
    TMemoryStream in, out;
    const std::string text = before_["/UnitOne.dfm"];
    in.Write(text.data(), static_cast<int>(text.size()));
    in.SetPosition(0);
    ObjectTextToResource(&in, &out);
    WriteFile(dir_ + "/UnitOne.dfm", std::string(static_cast<const char*>(out.GetMemory()), out.GetSize()));
  }
  chmod((dir_ + "/sub/UnitTwo.pas").c_str(), 0444);
  user_.replace = {{"Helo", "Howdy"}, {"Anothr", "Another"}};
  EXPECT_EQ(Check(), 1);
  const std::string binary = ReadFile(dir_ + "/UnitOne.dfm");
  ASSERT_FALSE(binary.empty());
  EXPECT_EQ(static_cast<unsigned char>(binary[0]), 0xFF);
  TMemoryStream in, out;
  in.Write(binary.data(), static_cast<int>(binary.size()));
  in.SetPosition(0);
  ObjectResourceToText(&in, &out);
  const std::string text(static_cast<const char*>(out.GetMemory()), out.GetSize());
  EXPECT_NE(text.find("Caption = 'Howdy there'"), std::string::npos) << text;
  EXPECT_EQ(ReadFile(dir_ + "/sub/UnitTwo.pas"), before_["/sub/UnitTwo.pas"]);
  bool told = false;
  for (const std::string& m : messages_) told = told || m.find("cannot be written") != std::string::npos;
  EXPECT_TRUE(told);
  chmod((dir_ + "/sub/UnitTwo.pas").c_str(), 0644);
}

TEST_F(LodrinerTest, AMissingUnitIsSkippedAndADamagedFormIsLeftAlone) {
  std::filesystem::remove(dir_ + "/sub/UnitTwo.pas");
  WriteFile(dir_ + "/UnitOne.dfm", std::string("TPF0\x07TForm1\x05", 12) + std::string(40, '\xEE'));
  const std::string damaged = ReadFile(dir_ + "/UnitOne.dfm");
  user_.replace = {{"Helo", "Hello"}};
  EXPECT_EQ(Check(), 1);
  EXPECT_EQ(ReadFile(dir_ + "/UnitOne.dfm"), damaged);
  bool askedToIgnore = false, toldDamaged = false;
  for (const std::string& m : messages_) {
    askedToIgnore = askedToIgnore || m == dir_ + "/sub/UnitTwo.pas not found... Ignore file?";
    toldDamaged = toldDamaged || m.rfind(dir_ + "/UnitOne.DFM: ", 0) == 0;
  }
  EXPECT_TRUE(askedToIgnore);
  EXPECT_TRUE(toldDamaged);
  EXPECT_EQ(messages_.back(), "Lodrin Checking Complete.");
  EXPECT_EQ(host_->ProjectName(), dir_ + "/Proj.dpr");
}

// The binary form is written by Free Pascal's own converter, and read back by it after the run.
TEST_F(LodrinerTest, FreePascalsBinaryFormIsCheckedAndReadBackByFreePascal) {
  ASSERT_FALSE(RunCommand("command -v fpc").empty()) << "fpc is missing: install fp-compiler (scripts/packages.txt)";
  const std::string tools = Root() + "/fpc";
  WriteFile(tools + "/formconv.pas",
            "program formconv;\n{$mode objfpc}{$H+}\nuses Classes, SysUtils;\nvar Src, Dst: TFileStream;\nbegin\n"
            "  Src := TFileStream.Create(ParamStr(2), fmOpenRead);\n  Dst := TFileStream.Create(ParamStr(3), fmCreate);\n"
            "  try\n    if ParamStr(1) = 'tobin' then ObjectTextToResource(Src, Dst)\n"
            "    else ObjectResourceToText(Src, Dst);\n  finally\n    Dst.Free;\n    Src.Free;\n  end;\nend.\n");
  int rc = -1;
  const std::string built = RunCommand("cd '" + tools + "' && fpc -vew formconv.pas 2>&1", &rc);
  ASSERT_EQ(rc, 0) << built;
  const std::string conv = tools + "/formconv";
  ASSERT_EQ(std::system((conv + " tobin '" + dir_ + "/UnitOne.dfm' '" + tools + "/form.bin'").c_str()), 0);
  std::filesystem::copy_file(tools + "/form.bin", dir_ + "/UnitOne.dfm", std::filesystem::copy_options::overwrite_existing);
  const std::string original = ReadFile(dir_ + "/UnitOne.dfm");
  ASSERT_EQ(static_cast<unsigned char>(original.at(0)), 0xFF);

  user_.replace = {{"Helo", "Hello"}};
  EXPECT_EQ(Check(), 1);
  // The old binary form is the backup; Free Pascal reads the new caption from the new one.
  EXPECT_EQ(ReadFile(dir_ + "/UnitOne.~DF"), original);
  ASSERT_EQ(std::system((conv + " totext '" + dir_ + "/UnitOne.dfm' '" + tools + "/back.txt'").c_str()), 0);
  const std::string back = ReadFile(tools + "/back.txt");
  EXPECT_NE(back.find("Caption = 'Hello there'"), std::string::npos) << back;
  EXPECT_NE(back.find("Left = 10"), std::string::npos) << back;
  EXPECT_EQ(back.find("Helo"), std::string::npos) << back;
}

// The IDE host program runs the add-in as a developer would: opens the project, calls the
// library's entry, and a scripted user presses the buttons of the forms it shows.
TEST_F(LodrinerTest, IdeHostProgramCallsTheAddInEndToEnd) {
  const std::string bin = TEST_BINARY_DIR;
  const std::string w = Root();
  WriteFile(w + "/script.txt",
            "project " + dir_ + "/Proj.dpr\n"
            "open " + dir_ + "/UnitOne.pas\n"
            "onform \"Lodrin Checking Expert\" btnOptions\n"
            "onform \"Lodrin Options\" btnOk\n"
            "onform \"Lodrin Checking Expert\" btnStrings\n"
            "onform \"Object Inspector\" btnReplace 1\n"
            "onform \"Object Inspector\" btnSkipAll 20\n"
            "onform Information OK 5\n"
            "call LODRINER.DLL LODRINCHECK\n"
            "buffers\n");
  int status = -1;
  const std::string out = RunCommand("cd '" + w + "' && '" + bin + "/idehost' script.txt 2>&1", &status);
  EXPECT_EQ(status, 0) << out;
  for (const char* line : {"pressed btnOptions on Lodrin Checking Expert\npressed btnOk on Lodrin Options\n"
                           "pressed btnStrings on Lodrin Checking Expert\npressed btnReplace on Object Inspector\n",
                           "pressed OK on Information\nresult 1\n"})
    EXPECT_NE(out.find(line), std::string::npos) << out;
  // The host has the project and the file open again.
  EXPECT_NE(out.find("* " + dir_ + "/UnitOne.pas", out.find("result 1")), std::string::npos) << out;
  // The first word the check reports is the project's unit file name "UnitOne" ('UnitOne.pas'):
  // it took the dialog's first suggestion, and nothing else changed in any file.
  const std::string project = ReadFile(dir_ + "/Proj.dpr");
  const std::string& old = before_["/Proj.dpr"];
  const size_t at = old.find("UnitOne.pas'");
  ASSERT_NE(at, std::string::npos);
  EXPECT_EQ(project.substr(0, at), old.substr(0, at));
  const size_t end = project.find(".pas'", at);
  ASSERT_NE(end, std::string::npos) << project;
  EXPECT_NE(project.substr(at, end - at), "UnitOne");
  EXPECT_EQ(project.substr(end), old.substr(at + 7));
  EXPECT_EQ(ReadFile(dir_ + "/Proj.~DP"), old);
  for (const char* f : {"/UnitOne.pas", "/sub/UnitTwo.pas", "/common.inc", "/UnitOne.dfm"})
    EXPECT_EQ(ReadFile(dir_ + f), before_[f]) << f;
  // The options were stored with the project that was open.
  TIniFile ini("Lodrin.INI");
  EXPECT_EQ(ini.ReadString("Project", "ProjectFile", ""), dir_ + "/Proj.dpr");
  EXPECT_EQ(ini.ReadString("Project", "CurrentFile", ""), dir_ + "/UnitOne.pas");

  // A comment check cancelled at its first word stops silently, and the host has its project
  // and file back.
  const std::string checked = ReadFile(dir_ + "/Proj.dpr");
  WriteFile(w + "/cancel.txt",
            "project " + dir_ + "/Proj.dpr\n"
            "open " + dir_ + "/UnitOne.pas\n"
            "onform \"Lodrin Checking Expert\" btnComments\n"
            "onform \"Object Inspector\" btnCancel\n"
            "onform Information OK 5\n"
            "call LODRINER.DLL LODRINCHECK\n"
            "buffers\n");
  const std::string cancelled = RunCommand("cd '" + w + "' && '" + bin + "/idehost' cancel.txt 2>&1", &status);
  EXPECT_EQ(status, 0) << cancelled;
  EXPECT_NE(cancelled.find("pressed btnCancel on Object Inspector\nresult 1\n"), std::string::npos) << cancelled;
  EXPECT_EQ(cancelled.find("pressed OK on Information"), std::string::npos) << cancelled;  // no message
  EXPECT_NE(cancelled.find("* " + dir_ + "/UnitOne.pas", cancelled.find("result 1")), std::string::npos) << cancelled;
  EXPECT_EQ(ReadFile(dir_ + "/Proj.dpr"), checked);
  for (const char* f : {"/UnitOne.pas", "/sub/UnitTwo.pas", "/common.inc"}) EXPECT_EQ(ReadFile(dir_ + f), before_[f]) << f;
}

// Through the IDE host program: the options changed in the dialog are the next run's (no
// suggestions until asked, then three), and a damaged desktop file leaves both windows on
// the work area (the screenshot shows them).
TEST_F(LodrinerTest, IdeHostRunTakesChangedOptionsAndKeepsWindowsOnTheScreen) {
  const std::string bin = TEST_BINARY_DIR;
  const std::string w = Root();
  // The editor window's caption is the checked file's name in capitals.
  std::string editor = dir_ + "/PROJ.DPR";
  std::transform(editor.begin(), editor.end(), editor.begin(), [](unsigned char c) { return std::toupper(c); });
  WriteFile(dir_ + "/Proj.dsk",
            "[EditWindow0]\r\nLeft=210\r\nTop=-99999\r\nWidth=430\r\nHeight=300\r\n"
            "[PropertyInspector]\r\nLeft=1\r\nTop=99\r\nWidth=5000\r\nHeight=380\r\n");
  WriteFile(w + "/script.txt",
            "project " + dir_ + "/Proj.dpr\n"
            "open " + dir_ + "/UnitOne.pas\n"
            "onform \"Lodrin Checking Expert\" btnOptions\n"
            "onformset \"Lodrin Options\" cbAutoSuggest 0\n"
            "onformset \"Lodrin Options\" seSuggestions 3\n"
            "onform \"Lodrin Options\" btnOk\n"
            "onform \"Lodrin Checking Expert\" btnStrings\n"
            "onformshow \"Object Inspector\" lstSuggest\n"
            "onform \"Object Inspector\" btnSuggest\n"
            "onformshow \"Object Inspector\" lstSuggest\n"
            "onformshow \"Object Inspector\" .\n"
            "onformshow \"" + editor + "\" .\n"
            "onformshot \"Object Inspector\" " + w + "/lodrin.png\n"
            "onform \"Object Inspector\" btnSkipAll 20\n"
            "onform Information OK 5\n"
            "call LODRINER.DLL LODRINCHECK\n");
  int status = -1;
  const std::string out = RunCommand("cd '" + w + "' && '" + bin + "/idehost' script.txt 2>&1", &status);
  EXPECT_EQ(status, 0) << out;
  EXPECT_NE(out.find("set cbAutoSuggest on Lodrin Options to 0\nset seSuggestions on Lodrin Options to 3\n"
                     "pressed btnOk on Lodrin Options\n"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("lstSuggest on Object Inspector: 0 item(s) {}\npressed btnSuggest on Object Inspector\n"
                     "lstSuggest on Object Inspector: 3 item(s) {"),
            std::string::npos)
      << out;
  // Both windows lie on the 1024 x 768 screen above the taskbar.
  auto bounds = [&](const std::string& caption) {
    const std::size_t at = out.find(". on " + caption + ": at ");
    EXPECT_NE(at, std::string::npos) << caption << "\n" << out;
    int x = 0, y = 0, cx = 0, cy = 0;
    if (at != std::string::npos)
      std::sscanf(out.c_str() + at, (". on " + caption + ": at %d,%d size %dx%d").c_str(), &x, &y, &cx, &cy);
    return TRect{x, y, x + cx, y + cy};
  };
  const TRect area = Screen->GetWorkAreaRect();
  for (const std::string& caption : {std::string("Object Inspector"), editor}) {
    const TRect r = bounds(caption);
    EXPECT_GT(r.right - r.left, 0) << caption;
    EXPECT_GE(r.left, area.left) << caption;
    EXPECT_GE(r.top, area.top) << caption;
    EXPECT_LE(r.right, area.right) << caption;
    EXPECT_LE(r.bottom, area.bottom) << caption;
  }
  EXPECT_TRUE(std::filesystem::exists(w + "/lodrin.png")) << out;
  if (const char* keep = std::getenv("LODRIN_SHOT")) std::filesystem::copy_file(w + "/lodrin.png", keep,
                                                                              std::filesystem::copy_options::overwrite_existing);
}

TEST_F(LodrinerTest, AFailedBackupSkipsTheFileWithAMessage) {
  std::filesystem::create_directories(dir_ + "/UnitOne.~PA");  // no copy can be made there
  user_.replace = {{"Helo", "Hello"}, {"Anothr", "Another"}};
  EXPECT_EQ(Check(), 1);
  EXPECT_EQ(ReadFile(dir_ + "/UnitOne.pas"), before_["/UnitOne.pas"]);
  EXPECT_EQ(ReadFile(dir_ + "/sub/UnitTwo.pas"), Replaced("/sub/UnitTwo.pas", {{"Anothr", "Another"}}));
  bool told = false;
  for (const std::string& m : messages_) told = told || m.rfind("The backup copy " + dir_ + "/UnitOne.~PA", 0) == 0;
  EXPECT_TRUE(told);
}

TEST_F(LodrinerTest, OptionsRoundTripThroughTheSettingsFile) {
  TLodrinSettings settings;
  settings.Load();
  EXPECT_TRUE(settings.Backup);
  TfrmOptions options(nullptr, settings);
  options.cbOverWrite->SetChecked(true);
  options.cbBackup->SetChecked(false);
  options.seSuggestions->SetValue(7);
  options.OkClick(nullptr);
  settings.Save("P.DPR", "U.PAS");
  TLodrinSettings again;
  again.Load();
  EXPECT_TRUE(again.OverWrite);
  EXPECT_FALSE(again.Backup);
  EXPECT_EQ(again.Suggestions, 7);
  TIniFile ini("Lodrin.INI");
  EXPECT_EQ(ini.ReadString("Project", "ProjectFile", ""), "P.DPR");
  EXPECT_EQ(ini.ReadString("Lodrin", "Backup", ""), "0");
}

TEST_F(LodrinerTest, NoProjectIsRefused) {
  host_->CloseProject();
  EXPECT_EQ(Check(), 2);  // refused: the user closes the form
  ASSERT_FALSE(messages_.empty());
  EXPECT_EQ(messages_[0], "Project must by open for spell checking");
}


// The main form and "Lodrin Options" as their user meets them: each accelerator leads to one
// control, Help answers (here: there is no help file), and Escape closes each as Close and
// Cancel do, the options unchanged.
TEST_F(LodrinerTest, BothFormsHaveUniqueAcceleratorsAnswerHelpAndCloseOnEscape) {
  Application->OnIdle = TIdleEvent(&idle_, &testing_support::TIdleScripts::Idle);
  struct Seen {
    std::string duplicates = "(not shown)";
    bool closable = false;
    std::string help;
    std::string cut = "(not shown)";
  } main, options;
  auto look = [](TCustomForm* f, TButton* help, Seen& seen) {
    seen.duplicates = testing_support::DuplicateAccelerators(f);
    seen.cut = testing_support::CutCaptions(f);
    seen.closable = !testing_support::CloseOrCancelButtons(f).empty();
    win::MessageBoxLog().clear();
    help->Click();
    seen.help = win::MessageBoxLog().empty() ? "(nothing)" : win::MessageBoxLog().back().text;
  };
  auto shown = [](auto* type) -> decltype(type) {
    for (int i = 0; i < Screen->GetCustomFormCount(); ++i)
      if (auto* f = dynamic_cast<decltype(type)>(Screen->GetCustomForms(i)); f && f->GetVisible()) return f;
    return nullptr;
  };
  int optionsResult = mrNone, mainResult = mrNone;  // the modal results right after Escape
  WhenIdle([&] {
    TMainForm* form = shown(static_cast<TMainForm*>(nullptr));
    ASSERT_NE(form, nullptr);
    look(form, form->btnHelp, main);
    form->btnOptions->Click();  // the options dialog runs its own loop until Escape
    D().Key(VK_ESCAPE);
    D().RunUntilIdle();
    mainResult = form->GetModalResult();
  });
  WhenIdle([&] {
    TfrmOptions* dialog = shown(static_cast<TfrmOptions*>(nullptr));
    ASSERT_NE(dialog, nullptr);
    look(dialog, dialog->btnHelp, options);
    dialog->cbBackup->SetChecked(false);
    D().Key(VK_ESCAPE);
    D().RunUntilIdle();
    optionsResult = dialog->GetModalResult();
  });
  EXPECT_EQ(Check(), mrCancel);
  for (Seen* seen : {&main, &options}) {
    EXPECT_EQ(seen->duplicates, "");
    EXPECT_EQ(seen->cut, "");
    EXPECT_TRUE(seen->closable);
    EXPECT_NE(seen->help.find("LODRIN.HLP"), std::string::npos) << seen->help;
  }
  EXPECT_EQ(optionsResult, mrCancel);
  EXPECT_EQ(mainResult, mrCancel);
  TLodrinSettings settings;
  settings.Load();
  EXPECT_TRUE(settings.Backup);
}
}  // namespace
