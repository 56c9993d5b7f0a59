// The property persistence manager on a form: ini files read back by python's configparser,
// an ini written by python loaded back, the property texts' edge cases, registry values read
// raw and decoded with python's struct, and the faults of a missing owner or file name.
#include <larkspen/Ferrant.h>
#include <larkspen/IniReg.h>

#include <classes/Published.h>
#include <rtl/Files.h>
#include <rtl/FormatSettings.h>
#include <rtl/Paths.h>
#include <rtl/Strings.h>
#include <rtl/StringList.h>
#include <testing/FormTest.h>
#include <vcl/StdCtrls.h>

#include <cstdio>
#include <sstream>

#include "TestSupport.h"

enum TSampleMood { smCalm, smBusy, smAngry };
ENUM_TYPE_INFO(TSampleMood, smCalm, smBusy, smAngry)

namespace {

// A component with the kinds of property the form's controls do not have.
class TSample : public TComponent {
  DECLARE_CLASS(TSample, TComponent)
public:
  explicit TSample(TComponent* owner) : TComponent(owner) {}
  double GetRatio() const { return ratio_; }
  void SetRatio(double v) { ratio_ = v; }
  TSampleMood GetMood() const { return mood_; }
  void SetMood(TSampleMood v) { mood_ = v; }
  bool GetFlag() const { return flag_; }
  void SetFlag(bool v) { flag_ = v; }
  Integer GetCount() const { return count_; }
  void SetCount(Integer v) { count_ = v; }
  TColor GetShade() const { return shade_; }
  void SetShade(TColor v) { shade_ = v; }
  Integer GetPointer() const { return pointer_; }
  void SetPointer(Integer v) { pointer_ = v; }
  const std::string& GetNote() const { return note_; }
  void SetNote(const std::string& v) { note_ = v; }
  double ratio_ = 0;
  TSampleMood mood_ = smCalm;
  bool flag_ = false;
  Integer count_ = 0;
  TColor shade_ = 0;
  Integer pointer_ = 0;
  std::string note_;
};

}  // namespace

IMPLEMENT_CLASS(TSample) {
  Published<&TSample::GetRatio, &TSample::SetRatio>("Ratio");
  Published<&TSample::GetMood, &TSample::SetMood>("Mood").NoDefault();
  Published<&TSample::GetFlag, &TSample::SetFlag>("Flag").NoDefault();
  Published<&TSample::GetCount, &TSample::SetCount>("Count").NoDefault();
  Published<&TSample::GetShade, &TSample::SetShade>("Shade").NoDefault().Type(TypeInfo_TColor());
  Published<&TSample::GetPointer, &TSample::SetPointer>("Pointer").NoDefault().Type(TypeInfo_TCursor());
  Published<&TSample::GetNote, &TSample::SetNote>("Note");
}

namespace {

class FerrantTest : public testing_support::FormTest {
protected:
  void SetUp() override {
    FormTest::SetUp();
    form_ = NewForm();
    form_->SetName("MainForm");
    edit_ = Add<TEdit>(form_, 10, 10);
    edit_->SetName("Edit1");
    check_ = Add<TCheckBox>(form_, 10, 40);
    check_->SetName("Check1");
    sample_ = new TSample(form_);
    sample_->SetName("Sample1");
    ferrant_ = new TFerrant(form_);
    ferrant_->SetName("Ferrant1");
    for (const char* item :
         {"Edit1;Text;;Main;Edit;1;0", "Check1;Checked;0;Main;Check;1;0", "MainForm;Color;clBtnFace;Main;Color;1;0",
          "Sample1;Pointer;crDefault;Main;Cursor;1;0", "Sample1;Ratio;0;Numbers;Ratio;1;0",
          "Sample1;Mood;smCalm;Numbers;Mood;1;0", "Sample1;Note;;Numbers;Note;1;0", "Sample1;Count;0;Numbers;Count;1;1"})
      ferrant_->GetItems()->Add(item);
  }
  void TearDown() override {
    ResetFormatSettings();
    FormTest::TearDown();
  }
  void SetValues() {
    edit_->SetText("hello = world");
    check_->SetChecked(true);
    form_->SetColor(clBtnFace);
    sample_->SetPointer(-11);  // crHourGlass
    sample_->SetRatio(3.14159265358979);
    sample_->SetMood(smAngry);
    sample_->SetNote("a|b");
    sample_->SetCount(42);
  }
  // key=value lines of every section, as python's configparser reads the file.
  std::string PythonRead(const std::string& file) {
    const std::string script = Root() + "/read.py";
    utiltest::WriteFile(script,
                        "import configparser, sys\n"
                        "c = configparser.RawConfigParser(); c.optionxform = str\n"
                        "c.read(sys.argv[1], encoding='latin-1')\n"
                        "for s in c.sections():\n"
                        "    for k, v in c.items(s): print(s + '.' + k + '=' + v)\n");
    int status = 0;
    std::string out = utiltest::RunCommand("python3 -S " + script + " " + utiltest::Quote(ToSystemPath(file)), &status);
    EXPECT_EQ(status, 0) << "python3 is needed";
    return out;
  }
  TForm* form_ = nullptr;
  TEdit* edit_ = nullptr;
  TCheckBox* check_ = nullptr;
  TSample* sample_ = nullptr;
  TFerrant* ferrant_ = nullptr;
};

TEST_F(FerrantTest, SaveToIniReadsBackInPythonAndLoadsBack) {
  ferrant_->SetFileName(Root() + "/app.cfg");
  EXPECT_EQ(ferrant_->GetFileName(), AnsiUpperCase(Root() + "/app.INI"));
  SetValues();
  ferrant_->SaveToINI();
  EXPECT_EQ(PythonRead(ferrant_->GetFileName()),
            "Main.Edit=hello = world\nMain.Check=1\nMain.Color=clBtnFace\nMain.Cursor=crHourGlass\n"
            "Numbers.Ratio=3.14159265358979\nNumbers.Mood=smAngry\nNumbers.Note=a|b");  // Count is read-only

  // Loading puts them back; the read-only item is loaded too (its default, as it was not saved).
  edit_->SetText("");
  check_->SetChecked(false);
  form_->SetColor(clRed);
  sample_->SetPointer(0);
  sample_->SetRatio(0);
  sample_->SetMood(smCalm);
  sample_->SetNote("");
  ferrant_->LoadFromINI();
  EXPECT_EQ(edit_->GetText(), "hello = world");
  EXPECT_TRUE(check_->GetChecked());
  EXPECT_EQ(form_->GetColor(), clBtnFace);
  EXPECT_EQ(sample_->GetPointer(), -11);
  EXPECT_DOUBLE_EQ(sample_->GetRatio(), 3.14159265358979);
  EXPECT_EQ(sample_->GetMood(), smAngry);
  EXPECT_EQ(sample_->GetNote(), "a|b");
  EXPECT_EQ(sample_->GetCount(), 0);
}

// A file in a folder that does not exist takes nothing: the save says so once, naming the
// file, as the single-value writer does; an item that fails alone is still skipped quietly.
TEST_F(FerrantTest, SavingIntoAMissingFolderRaisesOnceNamingTheFile) {
  ferrant_->SetFileName(Root() + "/no such folder/app.ini");
  SetValues();
  EXPECT_THROW(ferrant_->WriteIntegerIni("Main", "Probe", 1), EIniFileException);
  try {
    ferrant_->SaveToINI();
    ADD_FAILURE() << "no exception";
  } catch (const EIniFileException& e) {
    // The file as the system has it: the test's folder as it is on disk, then the name.
    EXPECT_NE(std::string(e.what()).find(Root() + "/NO SUCH FOLDER/APP.INI"), std::string::npos) << e.what();
  }
  EXPECT_FALSE(FileExists(ferrant_->GetFileName()));
  // A good file with one item whose key cannot be written: the others are saved, no error.
  ferrant_->SetFileName(Root() + "/app.ini");
  ferrant_->GetItems()->Add("Edit1;Text;;Main;;1;0");  // no key name
  EXPECT_NO_THROW(ferrant_->SaveToINI());
  EXPECT_NE(PythonRead(ferrant_->GetFileName()).find("Main.Edit=hello = world"), std::string::npos);
}

// FileName is kept in upper case, but the file system is not case-blind: a write error names
// the file as the system has it, its existing folders spelt as they are on disk, for the whole
// save and for a single value alike.
TEST_F(FerrantTest, AWriteErrorNamesTheFileWhereItIs) {
  ASSERT_TRUE(ForceDirectories(Root() + "/data"));
  ferrant_->SetFileName(Root() + "/data/missing/app.cfg");
  EXPECT_EQ(ExtractFileName(ferrant_->GetFileName()), "APP.INI");
  SetValues();
  std::vector<std::string> messages;
  try {
    ferrant_->SaveToINI();
  } catch (const EIniFileException& e) {
    messages.push_back(e.what());
  }
  try {
    ferrant_->WriteIntegerIni("Main", "Probe", 1);
  } catch (const EIniFileException& e) {
    messages.push_back(e.what());
  }
  ASSERT_EQ(messages.size(), 2u);
  for (const std::string& m : messages) {
    EXPECT_NE(m.find(Root() + "/data/"), std::string::npos) << m;
    EXPECT_EQ(m.find("/DATA/"), std::string::npos) << m;
  }
  // A file that exists in lower case is the one read and named.
  utiltest::WriteFile(Root() + "/data/conf.ini", "[Main]\nEdit=from disk\n");
  ferrant_->SetFileName(Root() + "/DATA/CONF.CFG");
  ferrant_->LoadFromINI();
  EXPECT_EQ(edit_->GetText(), "from disk");
  EXPECT_EQ(ferrant_->ReadStringIni("Main", "Edit", ""), "from disk");
}

// A caption of two lines is saved escaped on one ini line and comes back as two lines; texts
// without a line break are written byte for byte, backslashes and all.
TEST_F(FerrantTest, ACaptionWithALineBreakIsSavedAndRestored) {
  ferrant_->SetFileName(Root() + "/lines.ini");
  ferrant_->GetItems()->Clear();
  ferrant_->GetItems()->Add("MainForm;Caption;;Main;Caption;1;0");
  ferrant_->GetItems()->Add("Sample1;Note;;Main;Note;1;0");
  ferrant_->GetItems()->Add("Edit1;Text;;Main;Edit;1;0");
  struct Case {
    std::string caption, note;
  };
  const Case cases[] = {{"First line\r\nSecond line", "C:\\new\\table.db"},
                        {"Only LF\nhere\\n", "~\\ looks escaped"},
                        {"plain", "a\\r\\n b"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.caption);
    form_->SetCaption(c.caption);
    sample_->SetNote(c.note);
    edit_->SetText("C:\\temp\\x");
    ferrant_->SaveToINI();
    std::string file = utiltest::ReadFile(ToSystemPath(ferrant_->GetFileName()));
    bool twoLines = c.caption.find_first_of("\r\n") != std::string::npos;
    EXPECT_NE(file.find(twoLines ? "Caption=~\\" : "Caption=" + c.caption), std::string::npos) << file;
    EXPECT_NE(file.find("Edit=C:\\temp\\x"), std::string::npos) << file;
    if (c.note.rfind("~\\", 0) != 0) {
      EXPECT_NE(file.find("Note=" + c.note), std::string::npos) << file;
    }
    form_->SetCaption("changed");
    sample_->SetNote("changed");
    edit_->SetText("changed");
    ferrant_->LoadFromINI();
    EXPECT_EQ(form_->GetCaption(), c.caption);
    EXPECT_EQ(sample_->GetNote(), c.note);
    EXPECT_EQ(edit_->GetText(), "C:\\temp\\x");
  }
}

TEST_F(FerrantTest, FloatsUseTheLocaleSeparatorWith15Digits) {
  ferrant_->SetFileName(Root() + "/de");
  DecimalSeparator = ',';
  sample_->SetRatio(1.0 / 3.0);
  ferrant_->SaveToINI();
  const std::string out = PythonRead(ferrant_->GetFileName());
  EXPECT_NE(out.find("Numbers.Ratio=0,333333333333333\n"), std::string::npos) << out;
  sample_->SetRatio(0);
  ferrant_->LoadFromINI();
  EXPECT_DOUBLE_EQ(sample_->GetRatio(), 0.333333333333333);
}

TEST_F(FerrantTest, AnIniWrittenByPythonLoadsWithEachBadItemSkippedAlone) {
  ferrant_->SetFileName(Root() + "/py");
  const std::string script = Root() + "/write.py";
  utiltest::WriteFile(script,
                      "import configparser, sys\n"
                      "c = configparser.RawConfigParser(); c.optionxform = str\n"
                      "c['Main'] = {'Edit': 'from python', 'Check': 'yes', 'Color': '12345', 'Cursor': 'crNoSuch'}\n"
                      "c['Numbers'] = {'Ratio': 'not a number', 'Mood': 'smBusy', 'Count': ''}\n"
                      "f = open(sys.argv[1], 'w'); c.write(f, space_around_delimiters=False)\n");
  int status = 0;
  utiltest::RunCommand("python3 -S " + script + " " + utiltest::Quote(ToSystemPath(ferrant_->GetFileName())), &status);
  ASSERT_EQ(status, 0) << "python3 is needed";
  sample_->SetRatio(2.5);
  sample_->SetCount(7);
  sample_->SetPointer(-3);
  ferrant_->GetItems()->Add("Nobody;Text;x;Main;Edit;1;0");      // unknown component
  ferrant_->GetItems()->Add("Edit1;NoSuchProp;x;Main;Edit;1;0");  // unknown property
  ferrant_->GetItems()->Add("Sample1;Note");                      // missing fields: read as empty
  sample_->SetNote("before");
  ferrant_->LoadFromINI();
  EXPECT_EQ(edit_->GetText(), "from python");
  EXPECT_TRUE(check_->GetChecked());
  EXPECT_EQ(form_->GetColor(), 12345);
  EXPECT_EQ(sample_->GetPointer(), -3);       // not an identifier, not a number: unchanged
  EXPECT_DOUBLE_EQ(sample_->GetRatio(), 2.5); // unparsable: unchanged
  EXPECT_EQ(sample_->GetMood(), smBusy);
  EXPECT_EQ(sample_->GetCount(), 7);          // empty integer text: unchanged
  EXPECT_EQ(sample_->GetNote(), "");          // the empty default of the short item
}

TEST_F(FerrantTest, PropertyTextEdgeCases) {
  struct Case {
    const char* prop;
    const char* text;
    const char* after;  // the property's text after loading `text`
  };
  const Case cases[] = {
      {"Flag", "Yes", "1"},         {"Flag", "y", "1"},          {"Flag", "no", "0"},        {"Flag", "T", "1"},
      {"Flag", "", "0"},            {"Count", "", "5"},          {"Count", "12x", "5"},      {"Count", "-8", "-8"},
      {"Note", "", ""},             {"Mood", "SMBUSY", "smBusy"}, {"Mood", "smSad", "smCalm"}, {"Shade", "clBtnFace", "clBtnFace"},
      {"Shade", "4660", "4660"},    {"Pointer", "crHourGlass", "crHourGlass"}, {"Ratio", "1,5", "0"}, {"Ratio", "2.5", "2.5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.prop) + " <- '" + c.text + "'");
    sample_->SetFlag(false);
    sample_->SetCount(5);
    sample_->SetNote("old");
    sample_->SetMood(smCalm);
    sample_->SetShade(0);
    sample_->SetRatio(0);
    PPropInfo p = GetPropInfo(sample_, c.prop);
    ASSERT_NE(p, nullptr);
    Ferrant::SetPropFromString(sample_, p, c.text);
    std::string text;
    Ferrant::GetPropAsString(sample_, p, text);
    EXPECT_EQ(text, c.after);
  }
  // Routines.
  EXPECT_EQ(Ferrant::Parse("a; b ;c", 1, ';'), "b");
  EXPECT_EQ(Ferrant::Parse("a;b", 5, ';'), "");
  EXPECT_EQ(Ferrant::Trim("\t x \r\n"), "x");
  EXPECT_TRUE(Ferrant::ItemUsable("<Unknown>;;;;;0;0"));
  EXPECT_FALSE(Ferrant::ItemUsable(";;x;;;1;1"));
  // A string list: lines joined with "|" and back.
  TStringList list;
  list.SetText("one\ntwo\n");
  std::string joined;
  Ferrant::GetPropAsString(&list, nullptr, joined);
  EXPECT_EQ(joined, "one|two");
  Ferrant::SetPropFromString(&list, nullptr, "x|y|z");
  EXPECT_EQ(list.GetCount(), 3);
  // File names.
  TFerrant f(form_);
  f.SetFileName("settings");
  EXPECT_EQ(f.GetFileName(), "SETTINGS.INI");
  f.SetFileName("c:\\app\\conf.cfg");
  EXPECT_EQ(f.GetFileName(), "C:\\APP\\CONF.INI");
}

TEST_F(FerrantTest, WithoutAFileNameAMessageAndNothingWritten) {
  ferrant_->LoadFromINI();
  ferrant_->SaveToINI();
  ASSERT_EQ(D().MessageBoxes().size(), 2u);
  EXPECT_EQ(D().MessageBoxes()[0].text, "No INI Filename Specified.");
  EXPECT_EQ(D().MessageBoxes()[0].caption, "Ferrant Property Manager");
  EXPECT_TRUE(D().MessageBoxes()[0].type & MB_ICONSTOP);
}

TEST_F(FerrantTest, WithoutAFormOwnerTheInvalidCastErrorBeforeAnyFileOrKey) {
  for (TComponent* owner : {static_cast<TComponent*>(nullptr), static_cast<TComponent*>(sample_)}) {
    TFerrant f(owner);
    f.SetFileName(Root() + "/never");
    f.GetItems()->Add("Edit1;Text;;Never;Edit;1;0");
    EXPECT_THROW(f.SaveToINI(), EInvalidCast);
    EXPECT_THROW(f.LoadFromINI(), EInvalidCast);
    EXPECT_THROW(f.SaveToRegistry(), EInvalidCast);
    EXPECT_THROW(f.LoadFromRegistry(), EInvalidCast);
    EXPECT_FALSE(FileExists(f.GetFileName()));
    TRegistry reg;
    EXPECT_FALSE(reg.KeyExists("Never"));
  }
}

TEST_F(FerrantTest, RegistryRoundTripDefaultsAndTypedValuesDecodedByPython) {
  ferrant_->GetItems()->Clear();
  ferrant_->GetItems()->Add("Edit1;Text;the default;Software\\Larkspen\\Test;Edit;1;0");
  ferrant_->GetItems()->Add("mainform;Color;clRed;Software\\Larkspen\\Test;Color;1;0");  // case differs: skipped
  // A missing key path: the defaults, and no key made.
  ferrant_->LoadFromRegistry();
  EXPECT_EQ(edit_->GetText(), "the default");
  TRegistry reg;
  EXPECT_FALSE(reg.KeyExists("Software\\Larkspen"));
  EXPECT_NE(form_->GetColor(), clRed);
  edit_->SetText("kept");
  ferrant_->SaveToRegistry();
  EXPECT_TRUE(reg.OpenKey("Software\\Larkspen\\Test", false));
  EXPECT_EQ(reg.ReadString("Edit"), "kept");
  EXPECT_FALSE(reg.ValueExists("Color"));
  reg.CloseKey();

  // Typed values, read back raw and decoded by python.
  const std::string key = "Software\\Larkspen\\Typed";
  ferrant_->WriteFloatReg(key, "Float", 1234.5678901234);
  ferrant_->WriteCurrencyReg(key, "Money", Currency(12.3456));
  ferrant_->WriteDateReg(key, "Date", 45000.0);
  ferrant_->WriteDateTimeReg(key, "Stamp", 45000.75);
  ferrant_->WriteIntegerReg(key, "Int", -5);
  ferrant_->WriteBoolReg(key, "Bool", true);
  ASSERT_TRUE(reg.OpenKey(key, false));
  auto hex = [&](const char* name) {
    unsigned char buf[8] = {};
    EXPECT_EQ(reg.ReadBinaryData(name, buf, 8), 8);
    std::string h;
    char b[3];
    for (unsigned char c : buf) {
      std::snprintf(b, sizeof b, "%02x", c);
      h += b;
    }
    return h;
  };
  const std::string script =
      "import struct, datetime, sys\n"
      "d = lambda h: struct.unpack('<d', bytes.fromhex(h))[0]\n"
      "q = lambda h: struct.unpack('<q', bytes.fromhex(h))[0]\n"
      "e = datetime.datetime(1899, 12, 30)\n"
      "print(repr(d(sys.argv[1])), q(sys.argv[2]), (e + datetime.timedelta(days=d(sys.argv[3]))).isoformat(),"
      " (e + datetime.timedelta(days=d(sys.argv[4]))).isoformat())\n";
  utiltest::WriteFile(Root() + "/reg.py", script);
  int status = 0;
  std::string out = utiltest::RunCommand("python3 -S " + Root() + "/reg.py " + hex("Float") + " " + hex("Money") + " " +
                                             hex("Date") + " " + hex("Stamp"),
                                         &status);
  ASSERT_EQ(status, 0) << "python3 is needed";
  EXPECT_EQ(out.substr(0, out.find_last_not_of('\n') + 1), "1234.5678901234 123456 2023-03-15T00:00:00 2023-03-15T18:00:00");
  EXPECT_EQ(reg.GetDataTypeCode("Int"), REG_DWORD);
  EXPECT_EQ(reg.GetDataTypeCode("Float"), REG_BINARY);
  reg.CloseKey();
  EXPECT_EQ(ferrant_->ReadIntegerReg(key, "Int", 0), -5);
  EXPECT_TRUE(ferrant_->ReadBoolReg(key, "Bool", false));
  EXPECT_EQ(ferrant_->ReadCurrencyReg(key, "Money", Currency(0)).Scaled(), 123456);
  EXPECT_DOUBLE_EQ(ferrant_->ReadFloatReg(key, "Missing", 9.5), 9.5);
  // A wrongly typed value is the registry class's error, passed on.
  EXPECT_THROW(ferrant_->ReadIntegerReg(key, "Float", 0), Exception);
  // The dynamic-data root never opens a key.
  ferrant_->SetRegistryRoot(DYN_DATA);
  EXPECT_EQ(ferrant_->ReadStringReg("Anything", "x", "def"), "def");
}

// The item editor's field replacement: by separator count from the first character.
TEST(IniRegReplace, FieldsBySeparatorCount) {
  struct Case {
    const char* item;
    int index;
    const char* value;
    bool result;
    const char* after;
  };
  const Case cases[] = {
      {"<Unknown>;;;;;0;0", 0, "Edit1", true, "Edit1;;;;;0;0"},
      {"Edit1;;;;;0;0", 1, "Text", true, "Edit1;Text;;;;0;0"},   // into an empty field
      {"a;b;c;d;e;0;0", 6, "1", true, "a;b;c;d;e;0;1"},           // the last field
      {"a;b;c;d;e;0;0", 2, "", true, "a;b;;d;e;0;0"},
      {"a;b;c;d;e;0", 6, "1", false, "a;b;c;d;e;0"},              // no sixth separator
      {"a;b;c;d;e;0;", 6, "1", true, "a;b;c;d;e;0;1"},
      {"", 0, "x", true, "x"},
      {"", 1, "x", false, ""},
      {"a;b", -1, "x", false, "a;b"},
  };
  for (const Case& c : cases) {
    std::string item = c.item;
    EXPECT_EQ(IniReg::Replace(item, c.index, c.value), c.result) << c.item << " " << c.index;
    EXPECT_EQ(item, c.after) << c.item << " " << c.index;
  }
}

}  // namespace
