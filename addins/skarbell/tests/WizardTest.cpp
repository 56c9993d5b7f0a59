// The property wizard driven by keys and clicks through the property expert's menu item over
// a fixture unit: the buffer after Insert against a golden text that Free Pascal compiles,
// validation messages that keep the dialog open, a location error that closes it, the options
// page, and screenshots of the four pages.
#include "FpcOracle.h"
#include "SkarbellFixture.h"

#include <testing/DialogRules.h>
#include <testing/FormTest.h>
#include <vcl/ComCtrls.h>
#include <vcl/ComboBox.h>
#include <vcl/StdCtrls.h>
#include <win/Messages.h>
#include <win/System.h>
#include <rtl/Registry.h>
#include <skarbell/PropDefaults.h>

#include <gdi/Surface.h>

#include <functional>

namespace {

using testing_support::ReadFile;

class WizardTest : public SkarbellTest {
protected:
  void SetUp() override {
    SkarbellTest::SetUp();
    Application->OnIdle = TIdleEvent(&idle_, &testing_support::TIdleScripts::Idle);
    ASSERT_TRUE(host_->LoadExpert(kLibrary, "Skarbell"));
    shots_ = ShotsDir();
  }
  void TearDown() override {
    Application->OnIdle = nullptr;
    host_->UnloadExperts();
    SkarbellTest::TearDown();
  }
  void WhenIdle(std::function<void()> script) { idle_.scripts.push_back(std::move(script)); }
  TForm* Wizard() { return dynamic_cast<TForm*>(Application->FindComponent("frmProperties")); }
  template <class T>
  T* Part(const char* name) {
    auto* c = dynamic_cast<T*>(Wizard()->FindComponent(name));
    EXPECT_NE(c, nullptr) << name;
    return c;
  }
  void Press(const char* name) {
    TControl* c = Part<TControl>(name);
    ASSERT_TRUE(c->GetEnabled() && c->GetVisible()) << name;
    TPoint p = c->ClientToScreen(TPoint{std::min(8, c->GetWidth() / 2), c->GetHeight() / 2});
    driver_->Click(p.x, p.y);
    driver_->RunUntilIdle();
  }
  void TypeInto(const char* name, const std::string& text) {
    auto* c = Part<TWinControl>(name);
    ASSERT_TRUE(c->CanFocus()) << name;
    c->SetFocus();
    driver_->Type(text);
    driver_->RunUntilIdle();
  }
  void ChooseClass(const std::string& name) {
    auto* combo = Part<TComboBox>("cbClass");
    combo->SetFocus();
    int index = combo->GetItems()->IndexOf(name);
    ASSERT_GE(index, 0) << name;
    for (int i = 0; i <= index; ++i) driver_->Key(VK_DOWN);
    driver_->RunUntilIdle();
    ASSERT_EQ(combo->GetItemIndex(), index);
  }
  std::string StatusPage() {
    return Part<TStatusBar>("StatusBar")->GetPanels()->GetItem(0)->GetText();
  }
  void Shot(const std::string& name) {
    driver_->RunUntilIdle();
    ASSERT_TRUE(driver_->SaveWindowPng(Wizard()->GetHandle(), shots_ + "/" + name + ".png"));
  }

  testing_support::TIdleScripts idle_;
  std::string shots_;
};

TEST_F(WizardTest, AnIndexPropertyThroughMethodsIsInsertedByKeysAndClicks) {
  const std::string original = ReadFile(Data("Shapes.pas"));
  Open("Shapes.pas", original);
  WhenIdle([&] {
    EXPECT_EQ(StatusPage(), "Page 1 of 3");
    EXPECT_FALSE(Part<TControl>("btnBack")->GetEnabled());
    EXPECT_FALSE(Part<TControl>("btnInsert")->GetEnabled());
    // Next with nothing filled in is refused and stays.
    driver_->AnswerMessageBox(IDOK);
    Press("btnNext");
    EXPECT_EQ(driver_->MessageBoxes().back().text, "Property Expert\r\nYou must complete all the information on this page");
    EXPECT_EQ(StatusPage(), "Page 1 of 3");
    ChooseClass("TFull");
    TypeInto("edName", "Left");
    TypeInto("cbType", "Integer");
    Shot("wizard-property");
    Press("btnNext");
    EXPECT_EQ(StatusPage(), "Page 2 of 3");
    // With no registry data: data fields named F + name.
    EXPECT_EQ(Part<TEdit>("edReadField")->GetText(), "FLeft");
    EXPECT_EQ(Part<TEdit>("edWriteField")->GetText(), "FLeft");
    EXPECT_FALSE(Part<TControl>("cbMethodVisibility")->GetEnabled());
    Press("rbReadMethod");
    Press("rbWriteMethod");
    EXPECT_EQ(Part<TEdit>("edReadMethod")->GetText(), "GetLeft");
    EXPECT_EQ(Part<TEdit>("edWriteMethod")->GetText(), "SetLeft");
    EXPECT_TRUE(Part<TControl>("cbMethodVisibility")->GetEnabled());
    Shot("wizard-storage");
    Press("btnNext");
    EXPECT_EQ(StatusPage(), "Page 3 of 3");
    EXPECT_FALSE(Part<TControl>("btnNext")->GetEnabled());
    // An index specifier without a value keeps the dialog open and writes nothing.
    Press("chkIndex");
    driver_->AnswerMessageBox(IDOK);
    Press("btnInsert");
    EXPECT_EQ(driver_->MessageBoxes().back().text, "Property Expert\r\nYou must supply an index value");
    EXPECT_TRUE(Wizard()->GetVisible());
    EXPECT_EQ(Buffer(), original);
    TypeInto("edIndex", "0");
    Shot("wizard-other");
    Press("btnInsert");
  });
  EXPECT_TRUE(host_->ClickMenuItem("ToolsPropertyExpertItem"));
  for (const auto& e : host_->Errors()) ADD_FAILURE() << e;
  EXPECT_TRUE(idle_.scripts.empty());
  EXPECT_FALSE(Wizard()->GetVisible());
  std::string after = Buffer();
  EXPECT_EQ(after, ReadFile(Data("wizard_index.pas")));
  if (std::getenv("SKARBELL_UPDATE_GOLDEN")) testing_support::WriteFile(Data("wizard_index.pas"), after);
  std::string members = CompileMembers(work_ + "/wizard", after, "TFull");
  EXPECT_NE(members.find("prop published Left"), std::string::npos) << members;
  EXPECT_NE(members.find("proc private GetLeft"), std::string::npos) << members;
  EXPECT_NE(members.find("proc private SetLeft"), std::string::npos) << members;
}

TEST_F(WizardTest, ValidationMessagesKeepTheDialogAndALocationErrorClosesIt) {
  // A unit without "end.": the classes are listed, but the class cannot be located.
  const std::string text = "unit U;\r\ninterface\r\ntype\r\n  TA = class(TObject)\r\n  end;\r\nimplementation\r\nend\r\n";
  Open("U.pas", text);
  WhenIdle([&] {
    ChooseClass("TA");
    TypeInto("edName", "X");
    TypeInto("cbType", "Integer");
    Press("btnNext");
    // Both kinds None: refused.
    Press("rbReadNone");
    Press("rbWriteNone");
    driver_->AnswerMessageBox(IDOK);
    driver_->AnswerMessageBox(IDOK);
    Press("btnNext");
    EXPECT_EQ(driver_->MessageBoxes().back().text, "Property Expert\r\nYou must select at least one access type");
    EXPECT_EQ(StatusPage(), "Page 2 of 3");
    Press("rbReadField");
    Press("btnNext");
    Press("chkDefault");
    driver_->AnswerMessageBox(IDOK);
    Press("btnInsert");
    EXPECT_EQ(driver_->MessageBoxes().back().text, "Property Expert\r\nYou must supply a default value");
    EXPECT_TRUE(Wizard()->GetVisible());
    Press("chkDefault");
    driver_->AnswerMessageBox(IDOK);
    Press("btnInsert");
  });
  EXPECT_TRUE(host_->ClickMenuItem("ToolsPropertyExpertItem"));
  EXPECT_TRUE(idle_.scripts.empty());
  EXPECT_EQ(driver_->MessageBoxes().back().text, "Could not find the end of the unit");
  EXPECT_FALSE(Wizard()->GetVisible());
  EXPECT_EQ(Buffer(), text);
}

TEST_F(WizardTest, OptionsAreSavedAndTheNextOpeningStartsFromThem) {
  Open("Shapes.pas", ReadFile(Data("Shapes.pas")));
  WhenIdle([&] {
    Press("btnOptions");
    EXPECT_EQ(StatusPage(), "Options Page");
    EXPECT_EQ(Part<TButton>("btnInsert")->GetCaption(), "Save");
    auto* prefix = Part<TEdit>("edOptFieldPrefix");
    prefix->SetFocus();
    prefix->SelectAll();
    driver_->Type("m");
    Shot("wizard-options");
    Press("btnInsert");
  });
  EXPECT_TRUE(host_->ClickMenuItem("ToolsPropertyExpertItem"));
  WhenIdle([&] {
    ChooseClass("TPlain");
    TypeInto("edName", "Size");
    TypeInto("cbType", "Integer");
    Press("btnNext");
    EXPECT_EQ(Part<TEdit>("edReadField")->GetText(), "mSize");
    Press("btnCancel");
  });
  EXPECT_TRUE(host_->ClickMenuItem("ToolsPropertyExpertItem"));
  EXPECT_TRUE(idle_.scripts.empty());
  EXPECT_EQ(Buffer(), ReadFile(Data("Shapes.pas")));
}

TEST_F(WizardTest, ADefaultArrayPropertyNeedsAccessMethods) {
  const std::string original = ReadFile(Data("Shapes.pas"));
  Open("Shapes.pas", original);
  WhenIdle([&] {
    EXPECT_FALSE(Part<TControl>("chkArray")->GetEnabled());  // no name yet
    ChooseClass("TFull");
    TypeInto("edName", "Items");
    TypeInto("cbType", "string");
    // Array properties cannot be published: one up from published is public.
    Part<TComboBox>("cbVisibility")->SetFocus();
    driver_->Key(VK_UP);
    driver_->RunUntilIdle();
    EXPECT_EQ(Part<TComboBox>("cbVisibility")->GetItemIndex(), 2);
    Press("chkArray");
    EXPECT_EQ(Part<TEdit>("edIndexes")->GetText(), "i: Integer");
    Press("chkDefaultArray");
    Press("btnNext");
    EXPECT_TRUE(Part<TRadioButton>("rbReadMethod")->GetChecked());
    EXPECT_FALSE(Part<TControl>("rbReadNone")->GetEnabled());
    EXPECT_FALSE(Part<TControl>("chkSameField")->GetEnabled());
    EXPECT_EQ(Part<TEdit>("edReadMethod")->GetText(), "GetItems");
    Press("btnNext");
    EXPECT_FALSE(Part<TControl>("chkDefault")->GetEnabled());
    Press("btnInsert");
  });
  EXPECT_TRUE(host_->ClickMenuItem("ToolsPropertyExpertItem"));
  EXPECT_TRUE(idle_.scripts.empty());
  std::string after = Buffer();
  EXPECT_NE(after.find("    property Items[i: Integer]: string read GetItems write SetItems; default;\r\n"), std::string::npos)
      << after;
  std::string members = CompileMembers(work_ + "/array", after, "TFull");
  EXPECT_NE(members.find("prop public Items"), std::string::npos) << members;
}

// Every button has a hint, and the status bar's second panel shows the hint of the enabled
// control under the mouse; closing the wizard gives the application's hint handler back.
TEST_F(WizardTest, TheStatusBarShowsTheHintOfEachButton) {
  Open("Shapes.pas", ReadFile(Data("Shapes.pas")));
  TNotifyEvent before = Application->OnHint;
  WhenIdle([&] {
    auto* hints = Part<TStatusBar>("StatusBar")->GetPanels()->GetItem(1);
    for (const char* name : {"btnOptions", "btnBack", "btnNext", "btnInsert", "btnCancel"}) {
      SCOPED_TRACE(name);
      TControl* button = Part<TControl>(name);
      EXPECT_FALSE(button->GetHint().empty());
      if (!button->GetEnabled()) continue;  // a disabled button takes no mouse (Back, Insert on page 1)
      TPoint p = button->ClientToScreen(TPoint{button->GetWidth() / 2, button->GetHeight() / 2});
      driver_->MoveTo(p.x, p.y);
      driver_->RunUntilIdle();
      EXPECT_EQ(hints->GetText(), button->GetHint());
      if (std::string(name) == "btnNext") Shot("wizard-hint-in-status-bar");
    }
    Press("btnCancel");
  });
  EXPECT_TRUE(host_->ClickMenuItem("ToolsPropertyExpertItem"));
  EXPECT_TRUE(Application->OnHint == before);
}

// On each wizard page every accelerator leads to one control, and Escape leaves the wizard as
// Cancel does.
TEST_F(WizardTest, EachPagesAcceleratorsAreUniqueAndEscapeCancels) {
  Open("Shapes.pas", ReadFile(Data("Shapes.pas")));
  std::vector<std::string> duplicates;
  bool closable = false, escaped = false;
  WhenIdle([&] {
    ChooseClass("TFull");
    TypeInto("edName", "Area");
    TypeInto("cbType", "Integer");
    duplicates.push_back(testing_support::DuplicateAccelerators(Wizard()) + testing_support::CutCaptions(Wizard()));
    closable = !testing_support::CloseOrCancelButtons(Wizard()).empty();
    Press("btnNext");
    duplicates.push_back(testing_support::DuplicateAccelerators(Wizard()));
    Press("btnNext");
    duplicates.push_back(testing_support::DuplicateAccelerators(Wizard()));
    driver_->Key(VK_ESCAPE);
    driver_->RunUntilIdle();
    escaped = Wizard()->GetModalResult() == mrCancel;
    if (!escaped) Press("btnCancel");
  });
  const std::string before = Buffer();
  EXPECT_TRUE(host_->ClickMenuItem("ToolsPropertyExpertItem"));
  EXPECT_EQ(duplicates, (std::vector<std::string>{"", "", ""}));
  EXPECT_TRUE(closable);
  EXPECT_TRUE(escaped);
  EXPECT_EQ(Buffer(), before);
}

TEST_F(WizardTest, EnumeratedTypesListTColorOnce) {
  Open("Shapes.pas", ReadFile(Data("Shapes.pas")).replace(ReadFile(Data("Shapes.pas")).find("  TColorKind"), 0,
                                                            "  TColor = (clNone, clAll);\r\n"));
  WhenIdle([&] {
    Press("rbEnumerated");
    auto* items = Part<TComboBox>("cbType")->GetItems();
    std::vector<std::string> names;
    for (int i = 0; i < items->GetCount(); ++i) names.push_back(items->Get(i));
    EXPECT_EQ(names, (std::vector<std::string>{"TAlignment", "TColor", "TColorKind"}));
    Press("rbEvents");
    EXPECT_EQ(items->Get(items->GetCount() - 1), "TShapeEvent");
    Press("btnCancel");
  });
  EXPECT_TRUE(host_->ClickMenuItem("ToolsPropertyExpertItem"));
}

// However the array flag comes to be set, both access groups are forced to Method and their None
// and Data Field choices take no click: an array property read or written through a data field
// would not compile.
class ArrayFlagTest;
struct ArrayFlagWay {
  const char* name;
  // Runs before the wizard opens (settings written, or an earlier opening that saves options).
  std::function<void(ArrayFlagTest&)> beforeOpening;
  // Runs on the first page once class, name, type and visibility are filled in.
  std::function<void(ArrayFlagTest&)> setFlag;
};

// Names the case in the test's output.
void PrintTo(const ArrayFlagWay& way, std::ostream* out) { *out << way.name; }

class ArrayFlagTest : public WizardTest, public ::testing::WithParamInterface<ArrayFlagWay> {
public:
  using WizardTest::driver_;
  using WizardTest::host_;
  using WizardTest::Part;
  using WizardTest::Press;
  using WizardTest::WhenIdle;
  // Moves a list box's choice one up by key.
  void OneUp(TWinControl* control) {
    control->SetFocus();
    driver_->Key(VK_UP);
    driver_->RunUntilIdle();
  }
};

const ArrayFlagWay kArrayFlagWays[] = {
    {"BoxClicked", nullptr, [](ArrayFlagTest& t) { t.Press("chkArray"); }},
    {"SpaceOnTheBox", nullptr,
     [](ArrayFlagTest& t) {
       t.Part<TCheckBox>("chkArray")->SetFocus();
       t.driver_->Key(VK_SPACE);
       t.driver_->RunUntilIdle();
     }},
    {"CheckedAgainAfterChoosingDataFields", nullptr,
     [](ArrayFlagTest& t) {
       t.Press("chkArray");
       t.Press("chkArray");
       t.Press("btnNext");
       t.Press("rbReadField");
       t.Press("rbWriteNone");
       t.Press("btnBack");
       t.Press("chkArray");
     }},
    {"SavedOnTheOptionsPage",
     [](ArrayFlagTest& t) {
       t.WhenIdle([&t] {
         t.Press("btnOptions");
         t.Press("chkOptArray");
         t.OneUp(t.Part<TComboBox>("cbOptWrite"));  // "direct" to "none"
         t.Press("btnInsert");
       });
       EXPECT_TRUE(t.host_->ClickMenuItem("ToolsPropertyExpertItem"));
     },
     nullptr},
    {"ASettingsValue",
     [](ArrayFlagTest&) {
       TRegistry reg;
       reg.SetRootKey(HKEY_CURRENT_USER);
       ASSERT_TRUE(reg.OpenKey(std::string(SkarbellKey) + "\\PropExpert", true));
       reg.WriteBool("ArrayProp", true);
       reg.WriteInteger("ReadAccessType", 1);
       reg.WriteInteger("WriteAccessType", 0);
     },
     nullptr},
};

TEST_P(ArrayFlagTest, ForcesAccessMethods) {
  const ArrayFlagWay& way = GetParam();
  Open("Shapes.pas", ReadFile(Data("Shapes.pas")));
  if (way.beforeOpening) way.beforeOpening(*this);
  std::vector<std::string> wrong;
  WhenIdle([&] {
    ChooseClass("TFull");
    TypeInto("edName", "Items");
    TypeInto("cbType", "string");
    OneUp(Part<TComboBox>("cbVisibility"));  // array properties cannot be published
    if (way.setFlag) way.setFlag(*this);
    EXPECT_TRUE(Part<TCheckBox>("chkArray")->GetChecked());
    Press("btnNext");
    EXPECT_EQ(StatusPage(), "Page 2 of 3");
    // A click on each refused choice, as on a disabled control, changes nothing.
    for (const char* refused : {"rbReadNone", "rbReadField", "rbWriteNone", "rbWriteField"}) {
      TControl* c = Part<TControl>(refused);
      if (c->GetEnabled()) wrong.push_back(std::string(refused) + " enabled");
      TPoint p = c->ClientToScreen(TPoint{8, c->GetHeight() / 2});
      driver_->Click(p.x, p.y);
      driver_->RunUntilIdle();
    }
    for (const char* forced : {"rbReadMethod", "rbWriteMethod"})
      if (!Part<TRadioButton>(forced)->GetChecked()) wrong.push_back(std::string(forced) + " not chosen");
    Press("btnNext");
    Press("btnInsert");
  });
  EXPECT_TRUE(host_->ClickMenuItem("ToolsPropertyExpertItem"));
  EXPECT_TRUE(idle_.scripts.empty());
  EXPECT_EQ(wrong, std::vector<std::string>{});
  std::string after = Buffer();
  EXPECT_NE(after.find("    property Items[i: Integer]: string read GetItems write SetItems;\r\n"), std::string::npos)
      << after;
  std::string members = CompileMembers(work_ + "/array-" + way.name, after, "TFull");
  EXPECT_NE(members.find("prop public Items"), std::string::npos) << members;
}

INSTANTIATE_TEST_SUITE_P(Ways, ArrayFlagTest, ::testing::ValuesIn(kArrayFlagWays),
                         [](const ::testing::TestParamInfo<ArrayFlagWay>& info) { return info.param.name; });

// A default value with an array property is refused at Insert, even when the value was given
// before the array box was checked (the box then stays checked, disabled); without the array
// flag the property gets its default and the reminder follows.
TEST_F(WizardTest, ADefaultValueIsRefusedForAnArrayPropertyAndRemindedOtherwise) {
  const std::string original = ReadFile(Data("Shapes.pas"));
  struct Case {
    bool array;
    std::string message;
    bool written;
  } cases[] = {
      {true, "Property Expert\r\nYou can't specify a default value for an array property", false},
      {false, "Don't forget to set the default value in the constructor", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.array ? "array" : "plain");
    Open("Shapes.pas", original);
    bool stayed = false;
    WhenIdle([&] {
      ChooseClass("TFull");
      TypeInto("edName", "Items");
      TypeInto("cbType", "Integer");
      Part<TComboBox>("cbVisibility")->SetFocus();
      driver_->Key(VK_UP);  // public
      driver_->RunUntilIdle();
      Press("btnNext");
      Press("btnNext");
      Press("chkDefault");
      TypeInto("edDefault", "5");
      if (c.array) {
        Press("btnBack");
        Press("btnBack");
        Press("chkArray");
        Press("btnNext");
        Press("btnNext");
        EXPECT_TRUE(Part<TCheckBox>("chkDefault")->GetChecked());
        EXPECT_FALSE(Part<TControl>("chkDefault")->GetEnabled());
      }
      driver_->AnswerMessageBox(IDOK);
      Press("btnInsert");
      EXPECT_EQ(driver_->MessageBoxes().back().text, c.message);
      EXPECT_EQ(driver_->MessageBoxes().back().type, UINT(MB_OK | MB_ICONINFORMATION));
      stayed = Wizard()->GetVisible() && Wizard()->GetModalResult() == 0;
      if (stayed) Press("btnCancel");
    });
    EXPECT_TRUE(host_->ClickMenuItem("ToolsPropertyExpertItem"));
    EXPECT_TRUE(idle_.scripts.empty());
    EXPECT_EQ(stayed, !c.written);
    const std::string after = Buffer();
    if (c.written)
      EXPECT_NE(after.find("    property Items: Integer read FItems write FItems default 5;\r\n"), std::string::npos)
          << after;
    else
      EXPECT_EQ(after, original);
  }
}

// Each opening starts with every name empty, whatever the access kinds the defaults choose;
// leaving the name edit (Next does too) derives the names of the chosen kinds only.
TEST_F(WizardTest, NamesStartEmptyAndOnlyTheChosenKindsAreDerived) {
  struct Case {
    const char* name;
    bool arrayDefault;  // a settings value turning the array flag on (forcing methods)
    std::vector<std::string> derived;  // read field, write field, read method, write method
  } cases[] = {
      {"DataFields", false, {"FSize", "FSize", "", ""}},
      {"ArrayMethods", true, {"", "", "GetSize", "SetSize"}},
  };
  const char* const edits[] = {"edReadField", "edWriteField", "edReadMethod", "edWriteMethod"};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    {
      TRegistry reg;
      reg.SetRootKey(HKEY_CURRENT_USER);
      ASSERT_TRUE(reg.OpenKey(std::string(SkarbellKey) + "\\PropExpert", true));
      reg.WriteBool("ArrayProp", c.arrayDefault);
    }
    Open("Shapes.pas", ReadFile(Data("Shapes.pas")));
    std::vector<std::string> atOpening, afterNext;
    WhenIdle([&] {
      for (const char* e : edits) atOpening.push_back(Part<TEdit>(e)->GetText());
      ChooseClass("TFull");
      TypeInto("edName", "Size");
      TypeInto("cbType", "Integer");
      Press("btnNext");
      for (const char* e : edits) afterNext.push_back(Part<TEdit>(e)->GetText());
      Press("btnCancel");
    });
    EXPECT_TRUE(host_->ClickMenuItem("ToolsPropertyExpertItem"));
    EXPECT_EQ(atOpening, std::vector<std::string>(4));
    EXPECT_EQ(afterNext, c.derived);
  }
}

// The options page: every accelerator leads to one control, no caption is cut, and Escape
// leaves as Cancel does, writing nothing to the settings.
TEST_F(WizardTest, TheOptionsPageHasUniqueAcceleratorsAndEscapeSavesNothing) {
  Open("Shapes.pas", ReadFile(Data("Shapes.pas")));
  std::string problems = "not run";
  bool escaped = false;
  WhenIdle([&] {
    Press("btnOptions");
    Press("chkOptArray");
    problems = testing_support::DuplicateAccelerators(Wizard()) + testing_support::CutCaptions(Wizard());
    driver_->Key(VK_ESCAPE);
    driver_->RunUntilIdle();
    escaped = Wizard()->GetModalResult() == mrCancel;
    if (!escaped) Press("btnCancel");
  });
  EXPECT_TRUE(host_->ClickMenuItem("ToolsPropertyExpertItem"));
  EXPECT_EQ(problems, "");
  EXPECT_TRUE(escaped);
  TRegistry reg;
  reg.SetRootKey(HKEY_CURRENT_USER);
  EXPECT_FALSE(reg.OpenKeyReadOnly(std::string(SkarbellKey) + "\\PropExpert"));
}

}  // namespace
