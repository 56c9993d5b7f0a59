/*
 * Drives the control the way a container does, through its registry entries, its dispatch,
 * persistence and property page interfaces, and the messages it sends its edit window. The first
 * tests run regsvr as a separate process and compare the store on disk, including when writing
 * fails or the process is killed. The others make controls with Create, which sets properties in
 * design mode and then activates, and read the outcome from properties, the message log and the
 * event sink. The logs are shared by the whole process, so a test clears them just before the step
 * it measures.
 */
#include "DrennicTestSupport.h"

#include <ole/AutomationClient.h>
#include <rtl/Registry.h>
#include <vcl/Dialogs.h>
#include <vcl/StdCtrls.h>

#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <random>
#include <sys/stat.h>
#include <sys/wait.h>
#include <testing/SmallDisk.h>
#include <unistd.h>

using namespace drennic_test;
using namespace drennic;
using quillet::kLineRoom;
namespace fs = std::filesystem;

namespace {
// An absent key gives "<missing>", which a test can tell from a key with an empty value. The empty
// value name reads the key's default value.
std::string ReadKey(const std::string& key, const std::string& value = "") {
  TRegistry reg;
  reg.SetRootKey(HKEY_CLASSES_ROOT);
  if (!reg.OpenKeyReadOnly(key)) return "<missing>";
  return reg.ReadString(value);
}

// ---- Registration.
TEST_F(DrennicTest, RegistrationEntriesReadBackAndUnregisterRemovesThem) {
  const std::string ctrl = "CLSID\\{EB3A74C0-5343-101D-BB4D-040224009C02}";
  EXPECT_EQ(ReadKey(ctrl), "Quillet OLE Control");
  EXPECT_EQ(ReadKey(ctrl + "\\InprocServer32"), LibraryFile());
  EXPECT_EQ(ReadKey(ctrl + "\\ProgID"), "DRENNIC.Ctrl.1");
  EXPECT_EQ(ReadKey(ctrl + "\\MiscStatus\\1"), "131473");
  EXPECT_EQ(ReadKey(ctrl + "\\ToolboxBitmap32"), LibraryFile() + ", 1");
  EXPECT_EQ(ReadKey(ctrl + "\\TypeLib"), "{EB3A74C3-5343-101D-BB4D-040224009C02}");
  EXPECT_EQ(ReadKey(ctrl + "\\Version"), "1.8");
  EXPECT_EQ(ReadKey("DRENNIC.Ctrl.1\\CLSID"), "{EB3A74C0-5343-101D-BB4D-040224009C02}");
  EXPECT_EQ(ReadKey("TypeLib\\{EB3A74C3-5343-101D-BB4D-040224009C02}\\1.8\\0\\win32"), LibraryFile());
  struct Page { const char* clsid; const char* progId; const char* name; };
  for (Page p : {Page{"{EB3A74C4-5343-101D-BB4D-040224009C02}", "DRENNIC.DrennicPropPage.1", "Quillet Styles Page"},
                 Page{"{EB3A74C5-5343-101D-BB4D-040224009C02}", "DRENNIC.DrennicPropPageI.1", "Quillet Init Page"},
                 Page{"{EB3A74C6-5343-101D-BB4D-040224009C02}", "DRENNIC.DrennicPropPageR.1", "Quillet Run-time Page"}}) {
    EXPECT_EQ(ReadKey(std::string("CLSID\\") + p.clsid), p.name);
    EXPECT_EQ(ReadKey(std::string(p.progId) + "\\CLSID"), p.clsid);
  }
  // regsvr changes the store from another process. ReadKey opens a new TRegistry each time, so the
  // checks that follow read the store afresh.
  int status = 0;
  std::string out = RunCommand(Regsvr() + " -u " + LibraryFile() + " 2>&1", &status);
  EXPECT_EQ(status, 0) << out;
  EXPECT_EQ(ReadKey(ctrl), "<missing>");
  EXPECT_EQ(ReadKey("DRENNIC.Ctrl.1"), "<missing>");
  EXPECT_EQ(ReadKey("TypeLib\\{EB3A74C3-5343-101D-BB4D-040224009C02}"), "<missing>");
  // Unregistering again goes on past the missing entries.
  out = RunCommand(Regsvr() + " -u " + LibraryFile() + " 2>&1", &status);
  EXPECT_EQ(status, 0) << out;
  CLSID clsid;
  EXPECT_EQ(CLSIDFromProgID("DRENNIC.Ctrl.1", clsid), CO_E_CLASSSTRING);
}

TEST_F(DrennicTest, StoreThatCannotBeWrittenGivesTheTypeLibraryCode) {
  RunCommand(Regsvr() + " -u " + LibraryFile());
  // A file where the store's folder should be: every write is refused, the first being the
  // type library's.
  std::string reg = root_.Settings() + "/registry";
  fs::remove_all(reg);
  testing_support::WriteFile(reg, "not a folder");
  int status = 0;
  std::string out = RunCommand(Regsvr() + " " + LibraryFile() + " 2>&1", &status);
  // status is the raw wait status, so the exit code is taken out with WEXITSTATUS; the library's
  // own code is looked for in the text regsvr prints.
  EXPECT_EQ(WEXITSTATUS(status), 4);
  EXPECT_NE(out.find("0x80040200"), std::string::npos) << out;
  out = RunCommand(Regsvr() + " -u " + LibraryFile() + " 2>&1", &status);
  EXPECT_EQ(WEXITSTATUS(status), 4);
  EXPECT_NE(out.find("0x80040200"), std::string::npos) << out;
  fs::remove(reg);
}

// A registration or unregistration that the store cannot take (a full disk: a small tmpfs
// filled up, or a file size limit on the registering process) fails saying so and naming the
// store file, and leaves the store byte for byte as it was: the type library's entries are not
// kept without the classes'. The next registration that fits leaves no temporary file.
TEST_F(DrennicTest, FullDiskLeavesTheStoreAsItWasAndSaysSo) {
  testing_support::SmallDisk disk(root_.Root() + "/small", 3 << 20);
  struct Case {
    const char* name;
    std::string settings;  // the settings root regsvr runs with
    std::string limit;     // a file size limit, in KB, for regsvr
  } cases[] = {{"file size limit", root_.Settings(), "2"}, {"full disk", disk.Folder() + "/settings", ""}};
  for (const Case& c : cases) {
    if (c.limit.empty() && !disk.Mounted()) continue;  // no tmpfs without root: the limit stands for it
    // Put in front of a command, the assignment reaches that one regsvr run, so each case works on
    // its own store while the test process keeps its settings.
    const std::string env = "COLLECTION_SETTINGS_ROOT=" + c.settings + " ";
    const std::string store = c.settings + "/registry/HKEY_CLASSES_ROOT.reg";
    int status = 0;
    RunCommand(env + Regsvr() + " -u " + LibraryFile());
    {
      ::setenv("COLLECTION_SETTINGS_ROOT", c.settings.c_str(), 1);
      // Here the test process itself writes to the case's store, so the variable is switched for
      // the write and put back to the fixture's root after it.
      TRegistry reg;
      reg.SetRootKey(HKEY_CLASSES_ROOT);
      ASSERT_TRUE(reg.OpenKey("Other.Server.1", true)) << c.name;
      // The foreign entry gives the store contents that must survive. Its 1,500 characters leave
      // less than 548 bytes of the 2 KB limit, too few for the library's entries.
      reg.WriteString("", std::string(1500, 'x'));
      ::setenv("COLLECTION_SETTINGS_ROOT", root_.Settings().c_str(), 1);
    }
    const std::string before = testing_support::ReadFile(store);
    std::string run = env + Regsvr() + " ";
    // bash ignores XFSZ before exec and regsvr inherits that, so passing the limit makes its write
    // fail with an error instead of killing it. The quote opened here is closed by tail.
    if (!c.limit.empty()) run = env + "bash -c \"trap '' XFSZ; ulimit -f " + c.limit + "; exec " + Regsvr() + " ";
    std::string tail = c.limit.empty() ? " 2>&1" : "\" 2>&1";
    // The argument of Fill is the room left on the disk: 0 leaves none, while 1 << 20 leaves 1
    // MiB, enough for a registration to succeed.
    disk.Fill(0);
    std::string out = RunCommand(run + LibraryFile() + tail, &status);
    EXPECT_EQ(WEXITSTATUS(status), 4) << c.name << ": " << out;
    EXPECT_NE(out.find("disk full"), std::string::npos) << c.name << ": " << out;
    EXPECT_NE(out.find(store), std::string::npos) << c.name << ": " << out;
    EXPECT_EQ(testing_support::ReadFile(store), before) << c.name;
    // Registered, then unregistered on the full disk: refused the same way.
    disk.Fill(1 << 20);
    out = RunCommand(env + Regsvr() + " " + LibraryFile() + " 2>&1", &status);
    ASSERT_EQ(status, 0) << c.name << ": " << out;
    const std::string registered = testing_support::ReadFile(store);
    disk.Fill(0);
    out = RunCommand(run + "-u " + LibraryFile() + tail, &status);
    if (c.limit.empty()) {  // a limit above the file's size lets the smaller file through
      EXPECT_EQ(WEXITSTATUS(status), 4) << c.name << ": " << out;
      EXPECT_NE(out.find("disk full"), std::string::npos) << c.name << ": " << out;
      EXPECT_EQ(testing_support::ReadFile(store), registered) << c.name;
    }
    disk.Fill(1 << 20);
    out = RunCommand(env + Regsvr() + " -u " + LibraryFile() + " 2>&1", &status);
    EXPECT_EQ(status, 0) << c.name << ": " << out;
    // The last run succeeded, so a temporary file left by a refused run should have been cleared
    // up by now; the lock and the .reg files may stay.
    for (const auto& e : fs::directory_iterator(c.settings + "/registry")) {
      std::string name = e.path().filename();
      EXPECT_TRUE(name == "registry.lock" || name.ends_with(".reg")) << c.name << ": " << name << " left";
    }
  }
}

// regsvr killed at moments spread over its run leaves the store as it was or as the whole
// registration makes it, never a part of it; the next run removes its temporary file.
TEST_F(DrennicTest, KilledRegistrationLeavesTheOldOrTheWholeNewStore) {
  // The old store must lack the library's entries, or the old and the new one could not be told
  // apart.
  RunCommand(Regsvr() + " -u " + LibraryFile());
  const std::string store = root_.Settings() + "/registry/HKEY_CLASSES_ROOT.reg";
  {
    // A store large enough that writing it takes a while.
    TRegistryBatch batch;
    // Commit writes the 20,000 keys out together, and the block ends the batch before the store is
    // read.
    TRegistry reg;
    reg.SetRootKey(HKEY_CLASSES_ROOT);
    for (int i = 0; i < 20000; ++i) {
      // The leading backslash starts the path at the root key; without it each key would be opened
      // below the one from the pass before.
      reg.OpenKey("\\CLSID\\{Other-" + std::to_string(i) + "}\\InprocServer32", true);
      reg.WriteString("", "/opt/other/server" + std::to_string(i) + ".so");
    }
    ASSERT_TRUE(batch.Commit()) << batch.Error();
  }
  const std::string before = testing_support::ReadFile(store);
  int status = 0;
  RunCommand(Regsvr() + " " + LibraryFile(), &status);
  ASSERT_EQ(status, 0);
  const std::string after = testing_support::ReadFile(store);
  std::mt19937 random(7);
  for (int round = 0; round < 10; ++round) {
    // Each round starts from the old store again, since the round before may have got as far as
    // replacing it.
    testing_support::WriteFile(store, before);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    // The child does no more than redirect its output and become regsvr. Should exec fail, _exit
    // ends it without running the test's destructors, which would act on the parent's temporary
    // folder.
    if (pid == 0) {
      int null = ::open("/dev/null", O_WRONLY);
      ::dup2(null, 1);
      ::execl(Regsvr().c_str(), "regsvr", LibraryFile().c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    ::usleep(std::uniform_int_distribution<useconds_t>(0, 60000)(random));
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    // waitpid has returned, so the child is no longer writing. A kill that comes after regsvr has
    // finished is harmless and simply finds the new store.
    std::string now = testing_support::ReadFile(store);
    EXPECT_TRUE(now == before || now == after) << "round " << round << ": " << now.size() << " bytes";
  }
  // Registers over whatever the last round left, old or new; in both cases the result must be the
  // same bytes.
  std::string out = RunCommand(Regsvr() + " " + LibraryFile() + " 2>&1", &status);
  EXPECT_EQ(status, 0) << out;
  EXPECT_EQ(testing_support::ReadFile(store), after);
  for (const auto& e : fs::directory_iterator(root_.Settings() + "/registry")) {
    std::string name = e.path().filename();
    EXPECT_TRUE(name == "registry.lock" || name.ends_with(".reg")) << name << " left";
  }
}

TEST_F(DrennicTest, CreatedByProgIdAndUnloadedWhenUnused) {
  {
    // The control is held by d and by controls_, so both have to go before the server counts as
    // unused: the list is cleared by hand and d ends with this block.
    ComPtr<IDispatch> d = Create();
    ASSERT_TRUE(d);
    EXPECT_EQ(CoLoadedServerCount(), 1u);
    CoFreeUnusedLibraries();
    EXPECT_EQ(CoLoadedServerCount(), 1u);  // a control is alive
    controls_.clear();
    sinks_.clear();
  }
  CoFreeUnusedLibraries();
  EXPECT_EQ(CoLoadedServerCount(), 0u);
  ComPtr<IDispatch> again = Create();
  EXPECT_TRUE(again);
}

// ---- Dispatch numbers by name and by the registered type library.
TEST_F(DrennicTest, EveryDispatchNumberByNameAndTypeLibrary) {
  // A name's place gives its number: the properties run from 1 (WantTab) to 64 (StartInComments),
  // so a name inserted in the middle would shift all those behind it.
  const char* props[] = {
      "WantTab", "FontName", "FontSize", "FontBold", "FontItalic", "FontStrikethru", "FontUnderline", "AutoIndent",
      "BackColorSelected", "CanChangeFile", "CanChangeFont", "CanClose", "CanFindNext", "CanUndo", "CanRedo",
      "DefaultSelection", "ExtraHorzSpacing", "ExtraVertSpacing", "FileMask", "FileName", "FirstVisibleLine",
      "FirstVisiblePos", "ForeColorSelected", "HasFile", "HasMenu", "Highlight", "InsertMode", "IsQuillet",
      "LineCount", "ScrollBars", "EndLine", "EndPos", "SelLength", "StartLine", "StartPos", "Syntax", "TextLength",
      "PaintMode", "TabStopSize", "ReadOnly", "UndoDepth", "UndoMaxBuffer", "InitializeType", "WordCode",
      "WordValue", "WordText", "Version", "MultilineItems", "CurrentWordAsText", "UnixStyleSave", "MenuHandle",
      "UnitsHorizontal", "UnitsVertical", "TextHandle", "SelText", "GroupNumber", "SelHandle", "SearchDirection",
      "SearchMatchCase", "SearchWholeWords", "SearchFindString", "SearchReplaceString", "MacStyleSave",
      "StartInComments"};
  // Methods carry on where the properties stop: BurnHandle is 65 and ReplaceAll, the 48th, is 112.
  const char* methods[] = {
      "BurnHandle", "Clear", "ClearSelection", "CopyToClipboard", "CutToClipboard", "DeleteSelection", "Duplicate",
      "EmptyUndoBuffer", "FindBookmark", "FindBrace", "FindNext", "GetRestOfLine", "GetLine", "GetCurrentWord",
      "GetScan", "GetSelection", "GetWord", "GetLineLength", "IsModified", "NextLine", "PasteFromClipboard", "Redo",
      "ReloadFile", "SaveFile", "SaveFileAs", "SelectAll", "NewFile", "OpenFile", "SetBookmarkOnCurrent", "SetScan",
      "SetSelection", "ShowFindDialog", "ShowGotoLineDialog", "ShowFontDialog", "ShowReplaceDialog", "Undo",
      "SetBookmark", "GetBookmarkLine", "SetBookmarkBackColor", "SetBookmarkForeColor", "RemoveBookmarkBackColor",
      "RemoveBookmarkForeColor", "LoadFromFile", "SaveToFile", "ClearModify", "Find", "Replace", "ReplaceAll"};
  // Members with a standard meaning use the negative numbers OLE reserves for them, so a container
  // can find them without knowing the control.
  const std::pair<const char*, DISPID> fixed[] = {{"Enabled", -514}, {"Font", -512}, {"BackColor", -501},
                                                  {"ForeColor", -513}, {"hWnd", -515}, {"Text", -517},
                                                  {"BorderStyle", -504}, {"AboutBox", -552}};
  const char* events[] = {"AskIfStoreFile", "Change", "ChangeMode", "HorzScroll", "VertScroll", "FindBrace",
                          "GoingToClose", "NewFile", "NewFont", "TimeToLoadText", "Paint", "ControlHighlight",
                          "WordClick"};
  ComPtr<IDispatch> d = Create();
  ComPtr<ITypeLib> lib;
  ASSERT_EQ(LoadRegTypeLib(LIBID_Drennic, 1, 8, lib.Put()), S_OK);
  ComPtr<ITypeLib> wrongVersion;
  // The version must be the registered one: asking for 1.7 while 1.8 is there is refused.
  EXPECT_EQ(LoadRegTypeLib(LIBID_Drennic, 1, 7, wrongVersion.Put()), TYPE_E_LIBNOTREGISTERED);
  ComPtr<ITypeInfo> disp, ev;
  ASSERT_EQ(lib->GetTypeInfoOfGuid(DIID_DDrennic, disp.Put()), S_OK);
  ASSERT_EQ(lib->GetTypeInfoOfGuid(DIID_DDrennicEvents, ev.Put()), S_OK);
  EXPECT_TRUE(ev->Describe().isEventSource);
  // Events are looked up in their type information alone; names of the control's own interface
  // must also give the same number when the live control is asked.
  auto check = [&](const std::string& name, DISPID expected, ITypeInfo* info) {
    DISPID byInfo = 0;
    EXPECT_EQ(info->GetIDsOfNames(&name, 1, &byInfo), S_OK) << name;
    EXPECT_EQ(byInfo, expected) << name;
    if (info == disp.Get()) {
      EXPECT_EQ(Id(d.Get(), name), expected) << name;
    }
  };
  for (int i = 0; i < 64; ++i) check(props[i], i + 1, disp.Get());
  for (int i = 0; i < 48; ++i) check(methods[i], 65 + i, disp.Get());
  for (auto [name, id] : fixed) check(name, id, disp.Get());
  for (int i = 0; i < 13; ++i) check(events[i], i + 1, ev.Get());
  check("Error", -608, ev.Get());
  std::vector<std::string> names;
  ASSERT_EQ(ev->GetNames(EVENT_FindBrace, names), S_OK);
  // GetNames puts the member's own name ahead of its parameters, so FindBrace with four parameters
  // gives five names.
  EXPECT_EQ(names.size(), 5u);
  ASSERT_EQ(disp->GetNames(DISPID_SetBookmark, names), S_OK);
  EXPECT_EQ(names, (std::vector<std::string>{"SetBookmark", "Number", "Line"}));
  // HasFile is the value member.
  VARIANT v;
  VariantInit(&v);
  EXPECT_EQ(ole::GetProperty(d.Get(), DISPID_VALUE, &v), S_OK);
  EXPECT_EQ(v.vt, VT_BOOL);
}

// ---- The published list with types: each property the control publishes, as the type
// library declares it and as reading it in a running container gives it. Booleans, 16-bit and
// 32-bit numbers and strings as the control's list gives them; colours and handles are 32-bit.
TEST_F(DrennicTest, EveryPropertyHasItsTypeInTheTypeLibraryAndWhenRead) {
  constexpr VARTYPE B = VT_BOOL, S = VT_I2, L = VT_I4, T = VT_BSTR;
  const std::pair<const char*, VARTYPE> list[] = {
      {"WantTab", B}, {"FontName", T}, {"FontBold", B}, {"FontItalic", B}, {"FontStrikethru", B},
      {"FontUnderline", B}, {"AutoIndent", B}, {"BackColorSelected", L}, {"CanChangeFile", B}, {"CanChangeFont", B},
      {"CanClose", B}, {"CanFindNext", B}, {"CanUndo", B}, {"CanRedo", B}, {"DefaultSelection", B},
      {"ExtraHorzSpacing", S}, {"ExtraVertSpacing", S}, {"FileMask", T}, {"FileName", T}, {"ForeColorSelected", L},
      {"HasFile", B}, {"HasMenu", S}, {"Highlight", B}, {"InsertMode", S}, {"IsQuillet", B}, {"ScrollBars", S},
      {"EndLine", L}, {"EndPos", S}, {"StartLine", L}, {"StartPos", S}, {"Syntax", T}, {"PaintMode", S},
      {"TabStopSize", S}, {"ReadOnly", B}, {"UndoDepth", S}, {"WordCode", S},
      {"WordValue", L}, {"WordText", T}, {"Version", S}, {"MultilineItems", B}, {"CurrentWordAsText", B},
      {"UnixStyleSave", B}, {"MenuHandle", L}, {"UnitsHorizontal", S}, {"UnitsVertical", S}, {"TextHandle", L},
      {"SelText", T}, {"GroupNumber", S}, {"SelHandle", L}, {"SearchMatchCase", B}, {"SearchWholeWords", B},
      {"SearchFindString", T}, {"SearchReplaceString", T}, {"MacStyleSave", B}, {"StartInComments", B},
      {"Enabled", B}, {"BackColor", L}, {"ForeColor", L}, {"hWnd", L}, {"Text", T}, {"BorderStyle", S},
      {"InitializeType", S}};  // last: read in design mode, which the container then keeps
  ComPtr<ITypeLib> lib;
  ASSERT_EQ(LoadRegTypeLib(LIBID_Drennic, 1, 8, lib.Put()), S_OK);
  ComPtr<ITypeInfo> disp;
  ASSERT_EQ(lib->GetTypeInfoOfGuid(DIID_DDrennic, disp.Put()), S_OK);
  ComPtr<IDispatch> running = Create();
  ComPtr<IDispatch> designed;
  for (const auto& [name, type] : list) {
    SCOPED_TRACE(name);
    // InitializeType is read only at design time; everything else reads in a running container.
    const bool atDesign = std::string(name) == "InitializeType";
    // Made when its row is reached and not earlier, because this Create turns the shared site to
    // design mode, under which the run-time properties listed before it could no longer be read.
    if (atDesign && !designed) designed = Create(nullptr, false);
    IDispatch* d = atDesign ? designed.Get() : running.Get();
    const TTypeInterface& described = disp->Describe();
    auto member = std::find_if(described.members.begin(), described.members.end(),
                               [&](const TTypeMember& m) { return m.name == name; });
    ASSERT_NE(member, described.members.end());
    EXPECT_EQ(member->kind, TMemberKind::Property);
    EXPECT_EQ(member->type, type);
    VARIANT v;
    VariantInit(&v);
    ASSERT_EQ(ole::GetProperty(d, Id(d, name), &v), S_OK);
    EXPECT_EQ(v.vt, type);
    // These two properties hand the caller a handle. To the variant it is a plain number, so
    // VariantClear frees nothing and BurnHandle has to be called.
    if (std::string(name) == "TextHandle" || std::string(name) == "SelHandle")
      ole::CallMethod(d, DISPID_BurnHandle, {ole::MakeI4(v.lVal)}, nullptr);
    VariantClear(&v);
  }
}

// ---- Property rules against the edit window's message log.
TEST_F(DrennicTest, PropertyRulesClampSkipUnchangedAndRaise) {
  ComPtr<IDispatch> d = Create();
  IDispatch* c = d.Get();
  // msg is the message that must appear in the log after the set; 0 means that the control must
  // send none from the 0x400 range.
  struct Case { const char* name; std::int32_t set; std::int32_t stored; UINT msg; };
  // Out-of-range values are stored at the nearest bound: 7 becomes 3 and -2 becomes 0. UndoDepth
  // differs, as both -1 and 5000 end at 909. The order counts, since the last row of each spacing
  // is what the format word is checked against below.
  const Case cases[] = {
      {"ExtraHorzSpacing", 7, 3, quillet::QM_SETFORMAT}, {"ExtraHorzSpacing", -2, 0, quillet::QM_SETFORMAT},
      {"ExtraVertSpacing", 9, 3, quillet::QM_SETFORMAT}, {"ScrollBars", 5, 3, quillet::QM_SETFORMAT},
      {"HasMenu", 8, 3, 0}, {"HasMenu", -1, 0, 0}, {"PaintMode", 9, 2, quillet::QM_SETPAINTMODE},
      {"TabStopSize", 100, 40, quillet::QM_SETTABSIZE}, {"TabStopSize", -5, 0, quillet::QM_SETTABSIZE},
      {"InsertMode", 5, 1, quillet::QM_SETINSERTMODE}, {"UndoDepth", -1, 909, quillet::QM_SETUNDODEPTH},
      {"UndoDepth", 5000, 909, quillet::QM_SETUNDODEPTH}};
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(k.name) + " := " + std::to_string(k.set));
    Log().clear();
    EXPECT_EQ(Put(c, k.name, ole::MakeI4(k.set)), S_OK);
    EXPECT_EQ(GetI4(c, k.name), k.stored);
    // Taken after the read-back, so the HasMenu rows also show that reading that property sends
    // nothing.
    auto sent = Messages();
    if (k.msg) EXPECT_NE(std::find(sent.begin(), sent.end(), k.msg), sent.end());
    else EXPECT_TRUE(sent.empty() || sent == std::vector<UINT>{});
  }
  // The format word: low 4 bits spacing x 2, bits 4-7 vertical << 5, bits 16-17 scroll bars.
  DWORD format = DWORD(SendMessage(WindowOf(c), quillet::QM_GETFORMAT, 0, 0));
  // The last ExtraHorzSpacing row stored 0, while vertical spacing and scroll bars were left at 3.
  // 3 << 5 is 0x60, which lies inside the 0xF0 mask.
  EXPECT_EQ(format & 0xF, 0u);        // horizontal 0
  EXPECT_EQ(format & 0xF0, 3u << 5);  // vertical 3
  EXPECT_EQ((format >> 16) & 3, 3u);  // both scroll bars
  // Unchanged values send nothing.
  for (const char* name : {"ExtraHorzSpacing", "ExtraVertSpacing", "ScrollBars", "PaintMode", "Highlight"}) {
    std::int32_t now = GetI4(c, name);
    Log().clear();
    EXPECT_EQ(Put(c, name, ole::MakeI4(now)), S_OK);
    EXPECT_TRUE(Messages().empty()) << name;
  }
  // Design-only set at run time, run-only and read-only properties raise, nothing changes.
  SCODE sc = 0;
  for (const char* name : {"HasFile", "CanChangeFile", "CanChangeFont", "GroupNumber", "InitializeType"}) {
    // InitializeType cannot be read while running, so for it the comparison of before and after is
    // left out.
    std::int32_t before = std::string(name) == "InitializeType" ? 0 : GetI4(c, name);
    EXPECT_EQ(Put(c, name, ole::MakeI4(1), &sc), DISP_E_EXCEPTION) << name;
    EXPECT_EQ(sc, CTL_E_SETNOTSUPPORTED) << name;
    if (std::string(name) != "InitializeType") {
      EXPECT_EQ(GetI4(c, name), before);
    }
  }
  HRESULT hr;
  GetI4(c, "InitializeType", &hr, &sc);
  EXPECT_EQ(hr, DISP_E_EXCEPTION);
  EXPECT_EQ(sc, CTL_E_GETNOTSUPPORTED);
  for (const char* name : {"LineCount", "CanClose", "Version", "IsQuillet", "TextLength", "hWnd"}) {
    EXPECT_EQ(Put(c, name, ole::MakeI4(1), &sc), DISP_E_EXCEPTION) << name;
    EXPECT_EQ(sc, CTL_E_SETNOTSUPPORTED) << name;
  }
  EXPECT_EQ(GetI4(c, "IsQuillet"), -1);
  EXPECT_EQ(GetI4(c, "Version"), std::int32_t(quillet::kVersion));
}

TEST_F(DrennicTest, RunOnlyPropertiesRaiseAtDesignTime) {
  ComPtr<IDispatch> d = Create(nullptr, false);
  HRESULT hr;
  SCODE sc = 0;
  // Reading these is refused in design mode, by exception and with the code for reading, not the
  // one for setting.
  for (const char* name : {"LineCount", "StartLine", "WordText", "SelText", "TextLength", "CanUndo"}) {
    GetI4(d.Get(), name, &hr, &sc);
    EXPECT_EQ(hr, DISP_E_EXCEPTION) << name;
    EXPECT_EQ(sc, CTL_E_GETNOTSUPPORTED) << name;
  }
  EXPECT_EQ(GetI4(d.Get(), "InitializeType"), 0);
  EXPECT_EQ(Put(d.Get(), "HasFile", ole::MakeBool(true)), S_OK);
}

TEST_F(DrennicTest, UserModeCreationSequence) {
  // Set before activation, after which Create clears the log, so these sets leave no trace of
  // their own. InitializeType 1 is what turns the stored FileName into the closing QM_LOADFILE.
  ComPtr<IDispatch> d = Create([](IDispatch* c) {
    Put(c, "Syntax", ole::MakeBstr("0"));
    Put(c, "InitializeType", ole::MakeI4(1));
    Put(c, "FileName", ole::MakeBstr("/nonexistent/none.txt"));
  });
  using namespace quillet;
  // The whole list is compared, so an extra message or a changed order fails as surely as a
  // missing one.
  const std::vector<UINT> expected = {QM_SETOPTIONS, QM_SETNOTIFY, QM_GETUNDOMAX, QM_SETUNDODEPTH, QM_SETREADONLY,
                                      QM_SETTABSIZE, QM_SETSYNTAX, QM_SETFILEMASK, QM_SETOPTIONS, QM_SETOPTIONS,
                                      QM_SETOPTIONS, QM_SETOPTIONS, QM_SETOPTIONS, QM_SETOPTIONS, QM_SETOPTIONS,
                                      QM_LOADFILE};
  EXPECT_EQ(Messages(), expected);
  EXPECT_EQ(Log().front().wp, WPARAM(QO_CONTROLLED));
  EXPECT_EQ(Log()[1].wp, 1000u);
  // With InitializeType 1 the text comes from the file, so the container is not asked for it. The
  // failed load arrives as an Error event, while activation itself still returns S_OK.
  EXPECT_EQ(Sink().Count(EVENT_TimeToLoadText), 0u);
  EXPECT_EQ(Sink().errors, (std::vector<std::int32_t>{std::int32_t(0x800A0039)}));  // the file cannot be read
  // With InitializeType 0 the control asks for its text instead.
  ComPtr<IDispatch> other = Create();
  EXPECT_EQ(Sink(1).Count(EVENT_TimeToLoadText), 1u);
  // The user mode changing recreates the window.
  HWND first = WindowOf(other.Get());
  site_->userMode = false;
  // Changing the site's flag alone does not reach the control; this call makes it take up the new
  // mode.
  QueryAs<IOleControl>(other.Get(), IID_IOleControl)->OnAmbientPropertyChange(DISPID_AMBIENT_USERMODE);
  HWND second = WindowOf(other.Get());
  EXPECT_FALSE(IsWindow(first));
  EXPECT_TRUE(IsWindow(second));
  EXPECT_TRUE(GetWindowLong(second, GWL_STYLE) & QS_DESIGN);
}

TEST_F(DrennicTest, SyntaxEncoding) {
  struct Case { const char* text; std::vector<Byte> pairs; bool sent; };
  // In "2{}0" the 2 takes the next two characters as the pair '{' '}', then 0 takes none and gives
  // 1, 1. A 1 takes one character and fills the pair up with 0. In "x0 2x" the x and the blank are
  // passed over, and the closing 2 has one character left, not two, so it gives no pair. With "2x"
  // that leaves an empty list, which is still sent, whereas an empty text sends nothing.
  const Case cases[] = {{"0", {1, 1}, true},
                        {"1;", {';', 0}, true},
                        {"2{}0", {'{', '}', 1, 1}, true},
                        {"x0 2x", {1, 1}, true},
                        {"2x", {}, true},
                        {"", {}, false}};
  ComPtr<IDispatch> d = Create();
  for (const Case& k : cases) {
    SCOPED_TRACE(k.text);
    SyntaxLog().clear();
    Log().clear();
    Put(d.Get(), "Syntax", ole::MakeBstr(k.text));
    // The text reads back as it was given, including parts that produced no pair.
    EXPECT_EQ(GetStr(d.Get(), "Syntax"), k.text);
    ASSERT_EQ(SyntaxLog().size(), k.sent ? 1u : 0u);
    if (k.sent) {
      EXPECT_EQ(SyntaxLog()[0], k.pairs);
    }
  }
}

// ---- Persistence.
TEST_F(DrennicTest, SaveLoadRoundTripAndPythonReader) {
  ComPtr<IDispatch> d = Create([](IDispatch* c) {
    Put(c, "HasFile", ole::MakeBool(true));
    Put(c, "GroupNumber", ole::MakeI4(0));
    Put(c, "FileMask", ole::MakeBstr("C/C files/*.c/"));
    // \xE9 is a single byte in the ANSI text; the Python reader prints it as the two UTF-8 bytes
    // C3 A9, which the check below looks for.
    Put(c, "FileName", ole::MakeBstr("caf\xE9.txt"));
    Put(c, "Syntax", ole::MakeBstr("2{}1;"));
    Put(c, "TabStopSize", ole::MakeI4(4));
    Put(c, "ExtraVertSpacing", ole::MakeI4(2));
    Put(c, "MacStyleSave", ole::MakeBool(true));
    Put(c, "BackColorSelected", ole::MakeI4(0x123456));
    Put(c, "FontBold", ole::MakeBool(true));
    Put(c, "WantTab", ole::MakeBool(false));
  }, false);
  auto persist = QueryAs<IPersistStreamInit>(d.Get(), IID_IPersistStreamInit);
  EXPECT_EQ(persist->IsDirty(), S_OK);
  auto* stream = new ole::TMemoryStream();
  ASSERT_EQ(persist->Save(stream, TRUE), S_OK);
  // Saving with TRUE asks the control to forget that it was changed, so the same question now gets
  // the opposite answer.
  EXPECT_EQ(persist->IsDirty(), S_FALSE);
  std::vector<Byte> saved = stream->Data();
  stream->Release();

  std::string file = root_.Path("state.bin");
  testing_support::WriteFile(file, std::string(saved.begin(), saved.end()));
  int status = 0;
  // A decoder in another language reads the bytes without the control's help, so a mistake made
  // the same way in Save and Load would still show.
  std::string decoded =
      RunCommand("python3 " + std::string(TEST_SOURCE_DIR) + "/data/read_state.py " + file + " 2>&1", &status);
  ASSERT_EQ(status, 0) << decoded;
  EXPECT_NE(decoded.find("Version=1.8\n"), std::string::npos);
  EXPECT_NE(decoded.find("FileName=caf\xC3\xA9.txt\n"), std::string::npos) << decoded;
  EXPECT_NE(decoded.find("Syntax=2{}1;\n"), std::string::npos);
  EXPECT_NE(decoded.find("TabStopSize=4\n"), std::string::npos);
  EXPECT_NE(decoded.find("BackColorSelected=1193046\n"), std::string::npos);
  EXPECT_NE(decoded.find("WantTab=0\n"), std::string::npos);
  // Not set above, UndoDepth is saved as -1 and not as the 909 a running control gives for it.
  EXPECT_NE(decoded.find("UndoDepth=-1\n"), std::string::npos);

  ComPtr<IDispatch> fresh = Create(nullptr, false);
  auto freshPersist = QueryAs<IPersistStreamInit>(fresh.Get(), IID_IPersistStreamInit);
  auto* in = new ole::TMemoryStream(saved);
  ASSERT_EQ(freshPersist->Load(in), S_OK);
  in->Release();
  for (const char* name : {"HasFile", "TabStopSize", "ExtraVertSpacing", "MacStyleSave", "BackColorSelected",
                           "FontBold", "WantTab", "ExtraHorzSpacing", "UndoDepth", "BorderStyle", "InsertMode"})
    EXPECT_EQ(GetI4(fresh.Get(), name), GetI4(d.Get(), name)) << name;
  for (const char* name : {"FileMask", "FileName", "Syntax", "FontName"})
    EXPECT_EQ(GetStr(fresh.Get(), name), GetStr(d.Get(), name)) << name;
}

TEST_F(DrennicTest, TruncatedOrFlippedStreamsRefusedControlUnchanged) {
  ComPtr<IDispatch> d = Create(nullptr, false);
  // The good stream carries 12 and the target holds 7, so a load that applied values before
  // finding the damage would be seen at the end.
  Put(d.Get(), "TabStopSize", ole::MakeI4(12));
  auto persist = QueryAs<IPersistStreamInit>(d.Get(), IID_IPersistStreamInit);
  auto* out = new ole::TMemoryStream();
  persist->Save(out, TRUE);
  std::vector<Byte> good = out->Data();
  out->Release();
  ComPtr<IDispatch> target = Create(nullptr, false);
  auto tp = QueryAs<IPersistStreamInit>(target.Get(), IID_IPersistStreamInit);
  Put(target.Get(), "TabStopSize", ole::MakeI4(7));
  auto tryLoad = [&](std::vector<Byte> bytes) {
    auto* s = new ole::TMemoryStream(std::move(bytes));
    HRESULT hr = tp->Load(s);
    s->Release();
    return hr;
  };
  // Cuts at 0, 3, 6 and so on, from the empty stream up to just short of the full length.
  for (std::size_t cut = 0; cut < good.size(); cut += 3) EXPECT_TRUE(FAILED(tryLoad({good.begin(), good.begin() + std::ptrdiff_t(cut)}))) << cut;
  for (std::size_t i = 0; i < good.size(); ++i) {
    std::vector<Byte> bad = good;
    // Flips one bit of one byte at a time in a fresh copy. The loop visits the whole stream, so no
    // byte may be one that loading leaves unchecked.
    bad[i] ^= 0x10;
    EXPECT_TRUE(FAILED(tryLoad(bad))) << i;
  }
  EXPECT_EQ(GetI4(target.Get(), "TabStopSize"), 7);
  // The same target then takes the undamaged stream, which shows that the refusals came from the
  // damage.
  EXPECT_EQ(tryLoad(good), S_OK);
  EXPECT_EQ(GetI4(target.Get(), "TabStopSize"), 12);
}

// Whatever the control accepts it saves and loads back: a text longer than the saved state
// holds is refused when it is set (as a font name over 255 is), and the value set before stays.
TEST_F(DrennicTest, TextsTooLongToLoadBackAreRefusedWhenSet) {
  ComPtr<IDispatch> d = Create(nullptr, false);
  for (const char* name : {"Syntax", "FileMask", "FileName"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(Put(d.Get(), name, ole::MakeBstr("0")), S_OK);
    // 5,000 characters are refused and leave "0" in place; 4,096 is the longest text accepted, and
    // 4,097 is refused again further down.
    EXPECT_TRUE(FAILED(Put(d.Get(), name, ole::MakeBstr(std::string(5000, 'a')))));
    EXPECT_EQ(GetStr(d.Get(), name), "0");
    EXPECT_EQ(Put(d.Get(), name, ole::MakeBstr(std::string(4096, 'b'))), S_OK);
  }
  // A container calling by name learns the limit: the error names the 4,096 characters.
  OleVariant control(d.Get());
  for (const char* name : {"Syntax", "FileMask", "FileName"}) {
    SCOPED_TRACE(name);
    SCODE code = 0;
    EXPECT_EQ(Put(d.Get(), name, ole::MakeBstr(std::string(4097, 'c')), &code), DISP_E_EXCEPTION);
    EXPECT_EQ(code, static_cast<SCODE>(0x800A017C));  // invalid property value
    try {
      // Through OleVariant the failure surfaces as EOleException, whose text must give both the
      // limit and the length that was tried.
      control.Set(name, OleVariant(std::string(5000, 'c')));
      ADD_FAILURE() << "a text of 5,000 characters was taken";
    } catch (const EOleException& e) {
      EXPECT_NE(e.GetMessage().find("4,096"), std::string::npos) << e.GetMessage();
      EXPECT_NE(e.GetMessage().find("5000"), std::string::npos) << e.GetMessage();
    }
    EXPECT_EQ(GetStr(d.Get(), name), std::string(4096, 'b'));
  }
  auto persist = QueryAs<IPersistStreamInit>(d.Get(), IID_IPersistStreamInit);
  auto* out = new ole::TMemoryStream();
  ASSERT_EQ(persist->Save(out, TRUE), S_OK);
  std::vector<Byte> saved = out->Data();
  out->Release();
  ComPtr<IDispatch> fresh = Create(nullptr, false);
  auto* in = new ole::TMemoryStream(saved);
  EXPECT_EQ(QueryAs<IPersistStreamInit>(fresh.Get(), IID_IPersistStreamInit)->Load(in), S_OK);
  in->Release();
  // Texts exactly at the limit must load back whole, so that setting and loading agree on the same
  // length.
  for (const char* name : {"Syntax", "FileMask", "FileName"}) EXPECT_EQ(GetStr(fresh.Get(), name), std::string(4096, 'b')) << name;
}
}  // namespace

namespace {
TEST_F(DrennicTest, PagesOfferedByModeAndPropertiesMappedToThem) {
  for (bool user : {true, false}) {
    SCOPED_TRACE(user);
    ComPtr<IDispatch> d = Create(nullptr, user);
    auto pages = QueryAs<ISpecifyPropertyPages>(d.Get(), IID_ISpecifyPropertyPages);
    CAUUID list{};
    ASSERT_EQ(pages->GetPages(&list), S_OK);
    // The array belongs to the caller, so it is copied first and then freed with CoTaskMemFree.
    std::vector<GUID> got(list.pElems, list.pElems + list.cElems);
    CoTaskMemFree(list.pElems);
    std::vector<GUID> expected;
    // The order is part of the check: in design mode two further pages come ahead of the three
    // offered in both modes.
    if (!user) expected = {CLSID_DrennicPropPage, CLSID_DrennicPropPageI};
    expected.insert(expected.end(), {CLSID_DrennicPropPageR, CLSID_StandardColorPage, CLSID_StandardFontPage});
    EXPECT_TRUE(got == expected) << got.size();
    auto browse = QueryAs<IPerPropertyBrowsing>(d.Get(), IID_IPerPropertyBrowsing);
    CLSID page{};
    // Highlight and InitializeType map to a page in design mode only, so a running container is
    // told that there is none for them.
    EXPECT_EQ(browse->MapPropertyToPage(DISPID_Highlight, &page), user ? PERPROP_E_NOPAGEAVAILABLE : S_OK);
    EXPECT_EQ(browse->MapPropertyToPage(DISPID_InitializeType, &page), user ? PERPROP_E_NOPAGEAVAILABLE : S_OK);
    ASSERT_EQ(browse->MapPropertyToPage(DISPID_UndoDepth, &page), S_OK);
    EXPECT_TRUE(page == CLSID_DrennicPropPageR);
    ASSERT_EQ(browse->MapPropertyToPage(DISPID_BackColorSelected, &page), S_OK);
    EXPECT_TRUE(page == CLSID_StandardColorPage);
    EXPECT_EQ(browse->MapPropertyToPage(DISPID_LineCount, &page), PERPROP_E_NOPAGEAVAILABLE);
  }
}

TEST_F(DrennicTest, EnumeratedPropertiesOfferExactlyTheirValueNames) {
  ComPtr<IDispatch> d = Create();
  auto browse = QueryAs<IPerPropertyBrowsing>(d.Get(), IID_IPerPropertyBrowsing);
  struct Case { DISPID id; std::vector<std::string> names; };
  const Case cases[] = {
      {DISPID_ExtraHorzSpacing, {"0 - None", "1 - Small", "2 - Medium", "3 - Large"}},
      {DISPID_ExtraVertSpacing, {"0 - None", "1 - Small", "2 - Medium", "3 - Large"}},
      {DISPID_HasMenu, {"0 - No Menu", "1 - Pop-up Menu", "2 - Merged Menu", "3 - Both Menus"}},
      {DISPID_InsertMode, {"0 - Owerwrite", "1 - Insert"}},
      {DISPID_ScrollBars, {"0 - None", "1 - Horizontal", "2 - Vertical", "3 - Both"}},
      {DISPID_PaintMode, {"0 - Normal", "1 - Direct", "2 - Use Memory DC"}},
      {DISPID_InitializeType, {"0 - Custom", "1 - File"}}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.id);
    CALPOLESTR strings{};
    CADWORD cookies{};
    // Strings and cookies come as two arrays with matching places; a cookie is passed back to
    // GetPredefinedValue to get the value behind its string.
    ASSERT_EQ(browse->GetPredefinedStrings(k.id, &strings, &cookies), S_OK);
    std::vector<std::string> got;
    for (ULONG i = 0; i < strings.cElems; ++i) {
      got.push_back(AnsiFromBstr(strings.pElems[i]));
      SysFreeString(strings.pElems[i]);
      VARIANT v;
      VariantInit(&v);
      ASSERT_EQ(browse->GetPredefinedValue(k.id, cookies.pElems[i], &v), S_OK);
      // The names are listed in order of value from 0, so the place in the list equals the value.
      EXPECT_EQ(v.iVal, std::int16_t(i));
    }
    CoTaskMemFree(strings.pElems);
    CoTaskMemFree(cookies.pElems);
    EXPECT_EQ(got, k.names);
  }
  CALPOLESTR strings{};
  CADWORD cookies{};
  EXPECT_EQ(browse->GetPredefinedStrings(DISPID_TabStopSize, &strings, &cookies), E_NOTIMPL);
}
}  // namespace

namespace {
TEST_F(DrennicTest, FileNameSetterByModeAndHasFile) {
  struct Case { bool hasFile; const char* name; UINT msg; WPARAM wp; };
  // msg 0 means that none of the watched messages may come. HasFile decides what the two special
  // names do: with it, "+" becomes the open command and an empty name the new command; without it,
  // "+" does nothing and an empty name clears the text through WM_CLEAR. The path is passed on to
  // be loaded.
  const Case cases[] = {{true, "+", WM_COMMAND, quillet::QC_OPEN},   {false, "+", 0, 0},
                        {true, "", WM_COMMAND, quillet::QC_NEW},     {false, "", WM_CLEAR, 1},
                        {false, "/no/such.txt", quillet::QM_LOADFILE, 0}};
  // "+" with a file shows the edit window's open-file dialog (cancelled here).
  std::vector<std::string> dialogs;
  // The hook cancels each dialog as it comes up, so the test does not wait for an answer, and
  // notes the caption for the check at the end.
  vcl::dialogs::SetDialogHook([&](TCustomForm* form) {
    dialogs.push_back(form->GetCaption());
    if (auto* cancel = dynamic_cast<TButton*>(form->FindComponent("CancelButton"))) cancel->Click();
  });
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(k.name) + (k.hasFile ? " with a file" : ""));
    // At creation with InitializeType 1 the stored name goes through the setter.
    ComPtr<IDispatch> d = Create([&](IDispatch* c) {
      Put(c, "HasFile", ole::MakeBool(k.hasFile));
      Put(c, "InitializeType", ole::MakeI4(1));
      Put(c, "FileName", ole::MakeBstr(k.name));
    });
    // Activation sends the window other messages too, so the watched ones are picked out and the
    // last of them is compared.
    std::vector<TLogged> tail;
    for (const auto& l : Log())
      if (l.msg == WM_COMMAND || l.msg == WM_CLEAR || l.msg == quillet::QM_LOADFILE) tail.push_back(l);
    if (k.msg == 0) {
      EXPECT_TRUE(tail.empty());
    } else {
      ASSERT_FALSE(tail.empty());
      EXPECT_EQ(tail.back().msg, k.msg);
      EXPECT_EQ(tail.back().wp, k.wp);
    }
    // Sinks from earlier passes are kept, so the one for this control is the last in the list.
    EXPECT_EQ(Sink(sinks_.size() - 1).Count(EVENT_TimeToLoadText), 0u);
  }
  // The hook holds a reference to dialogs and must be gone before that variable goes out of scope.
  vcl::dialogs::SetDialogHook(nullptr);
  // One caption from five passes: "+" with a file is the single case that opens a dialog.
  EXPECT_EQ(dialogs, std::vector<std::string>{"Open"});
}
}  // namespace
