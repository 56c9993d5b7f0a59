// The design host with real package libraries: loading in dependency order with unit start
// and end, the palette with bitmaps from the package's resources, the inspector's editors and
// value lists, component editor verbs, editor registration rules, and unloading.
#include <classes/Component.h>
#include <classes/Published.h>
#include <ide/Designer.h>
#include <ide/DsgnIntf.h>
#include <ide/Packages.h>
#include <ide/StringListDialog.h>
#include <rtl/StringList.h>
#include <rtl/Strings.h>
#include <testing/FormTest.h>
#include <testing/TempRoot.h>
#include <vcl/ComboBox.h>
#include <vcl/Forms.h>
#include <vcl/ListBox.h>
#include <vcl/StdCtrls.h>
#include <vcl/StdExtCtrls.h>
#include <win/TestDriver.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>

namespace {

using testing_support::ReadFile;

class DesignHostTest : public ::testing::Test {
protected:
  void SetUp() override {
    root_ = std::make_unique<testing_support::TempRoot>("idetest");
    driver_ = std::make_unique<win::TestDriver>();
    log_ = root_->Work() + "/units.log";
    ::setenv("IDE_TEST_UNIT_LOG", log_.c_str(), 1);
    packages_.AddSearchPath(TEST_BINARY_DIR);
  }
  void TearDown() override {
    designer_.reset();
    packages_.UnloadAll();
    ::unsetenv("IDE_TEST_UNIT_LOG");
    driver_.reset();
    root_.reset();
  }
  TFormDesigner& Designer() {
    if (!designer_) designer_ = std::make_unique<TFormDesigner>(nullptr, "Form1");
    return *designer_;
  }
  std::map<std::string, TInspectorRow> Rows(std::vector<TPersistent*> selection) {
    TObjectInspector inspector(&Designer());
    inspector.Select(selection);
    std::map<std::string, TInspectorRow> rows;
    for (TInspectorRow& r : inspector.Rows()) rows[r.Name] = r;
    return rows;
  }

  std::unique_ptr<testing_support::TempRoot> root_;
  std::unique_ptr<win::TestDriver> driver_;
  std::string log_;
  TPackageManager packages_;
  std::unique_ptr<TFormDesigner> designer_;
};

TEST_F(DesignHostTest, PackageLoadsAfterItsRequirementAndUnitsStartOnceEndLast) {
  EXPECT_EQ(packages_.LoadPackage("IdeTestPkg"), "IdeTestPkg");
  auto list = packages_.Packages();
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].Name, "IdeTestBase");  // the requirement first
  EXPECT_FALSE(list[0].Explicit);
  EXPECT_EQ(list[1].Description, "Ide test gauges");
  EXPECT_EQ(TPackageManager::UnitStartCount("SharedUnit"), 2);
  // The base package cannot go while the gauges need it.
  try {
    packages_.UnloadPackage("IdeTestBase");
    FAIL() << "unloading a required package must fail";
  } catch (const EPackageError& e) {
    EXPECT_EQ(e.GetMessage(), "Package IdeTestBase is required by IdeTestPkg");
  }
  packages_.UnloadPackage("IdeTestPkg");  // its requirement goes with it
  EXPECT_TRUE(packages_.Packages().empty());
  EXPECT_THROW(packages_.UnloadPackage("IdeTestBase"), EPackageError);  // not loaded any more
  EXPECT_EQ(TPackageManager::UnitStartCount("SharedUnit"), 0);
  EXPECT_EQ(ReadFile(log_),
            "init BaseUnit\ninit SharedUnit (base)\ninit TestGauges\ndone TestGauges\n"
            "done SharedUnit (base)\ndone BaseUnit\n");
}

TEST_F(DesignHostTest, RequirementLoadedImplicitlyGoesWithItsPackage) {
  packages_.LoadPackage("IdeTestPkg");
  packages_.UnloadPackage("IdeTestPkg");
  EXPECT_TRUE(packages_.Packages().empty());
}

// Install Package keeps only a library that puts components on the palette, and says what came.
TEST_F(DesignHostTest, InstallingRefusesALibraryWithoutComponentsAndTellsWhatCame) {
  const std::string bin = TEST_BINARY_DIR;
  struct Case {
    const char* library;
    const char* preloaded;  // loaded by name before, or null
    const char* refused;    // the refusal's package name, or null when it installs
    std::vector<std::string> loadedAfter;
  };
  const Case cases[] = {
      {"libIdeTestPkg.so", nullptr, nullptr, {"IdeTestBase", "IdeTestPkg"}},
      {"libIdeTestBase.so", nullptr, "IdeTestBase", {}},                                // code only
      {"libIdeTestAddIn.so", nullptr, "IdeTestAddIn", {}},                              // no package at all
      {"libIdeTestBase.so", "IdeTestPkg", "IdeTestBase", {"IdeTestBase", "IdeTestPkg"}},  // held, not installed
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.library) + (c.preloaded ? " after " + std::string(c.preloaded) : ""));
    if (c.preloaded) packages_.LoadPackage(c.preloaded);
    if (c.refused) {
      try {
        packages_.InstallPackage(bin + "/" + c.library);
        ADD_FAILURE() << "installed";
      } catch (const EPackageError& e) {
        EXPECT_EQ(e.GetMessage(), "Package " + std::string(c.refused) + " cannot be installed: it registers no components");
      }
    } else {
      TInstalledPackage installed = packages_.InstallPackage(bin + "/" + c.library);
      EXPECT_EQ(installed.Name, "IdeTestPkg");
      EXPECT_EQ(installed.FileName, bin + "/libIdeTestPkg.so");
      EXPECT_EQ(installed.Description, "Ide test gauges");
      EXPECT_EQ(installed.AlsoLoaded, std::vector<std::string>{"IdeTestBase"});
      EXPECT_EQ(installed.Components, (std::vector<std::string>{"Ide Tests: TTestGauge", "Ide Tests: TTestLabel"}));
    }
    std::vector<std::string> loaded;
    for (const TLoadedPackage& p : packages_.Packages()) loaded.push_back(p.Name + (p.Explicit ? "" : " (required)"));
    std::sort(loaded.begin(), loaded.end());
    std::vector<std::string> want;
    for (const std::string& name : c.loadedAfter) want.push_back(name == "IdeTestBase" ? name + " (required)" : name);
    EXPECT_EQ(loaded, want);
    packages_.UnloadAll();
    EXPECT_TRUE(packages_.Packages().empty());
  }
}

TEST_F(DesignHostTest, PackageRequiringAMissingOneIsRefusedAndLeavesNothingLoaded) {
  try {
    packages_.LoadPackage(std::string(TEST_BINARY_DIR) + "/libIdeNeedsMissing.so");
    FAIL() << "the load must fail";
  } catch (const EPackageError& e) {
    EXPECT_EQ(e.GetMessage(), "Package IdeNeedsMissing requires package IdeNoSuchPackage, which cannot be found");
  }
  EXPECT_TRUE(packages_.Packages().empty());  // IdeTestBase, loaded on the way, went again
  EXPECT_EQ(TPackageManager::UnitStartCount("BaseUnit"), 0);
  EXPECT_EQ(ReadFile(log_), "init BaseUnit\ninit SharedUnit (base)\ndone SharedUnit (base)\ndone BaseUnit\n");
}

TEST_F(DesignHostTest, MissingOrDamagedPackageFilesAreClearErrors) {
  EXPECT_THROW(packages_.LoadPackage("IdeNoSuchPackage"), EPackageError);
  std::string junk = root_->Work() + "/libJunk.so";
  testing_support::WriteFile(junk, "not a library");
  try {
    packages_.LoadPackage(junk);
    FAIL();
  } catch (const EPackageError& e) {
    EXPECT_EQ(e.GetMessage().rfind("Package Junk cannot be loaded: ", 0), 0u) << e.GetMessage();
  }
}

TEST_F(DesignHostTest, PaletteListsThePageInOrderWithBitmapsFromThePackage) {
  packages_.LoadPackage("IdeTestPkg");
  auto pages = PalettePages();
  ASSERT_NE(std::find(pages.begin(), pages.end(), "Ide Tests"), pages.end());
  auto entries = PaletteEntries("Ide Tests");
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].ComponentClass->ClassName(), "TTestGauge");
  EXPECT_TRUE(entries[0].HasBitmap);
  EXPECT_EQ(entries[0].BitmapWidth, 24);
  EXPECT_EQ(entries[0].BitmapHeight, 24);
  EXPECT_EQ(entries[0].Package, "IdeTestPkg");
  EXPECT_EQ(entries[1].ComponentClass->ClassName(), "TTestLabel");
  EXPECT_FALSE(entries[1].HasBitmap);
  // Registered classes are known by name while the package is loaded, and only then.
  EXPECT_NE(GetClass("TTestGauge"), nullptr);
  EXPECT_NE(GetClass("TTestGaugeBase"), nullptr);  // registered with its descendant
  packages_.UnloadAll();
  EXPECT_EQ(GetClass("TTestGauge"), nullptr);
  EXPECT_EQ(GetClass("TTestGaugeBase"), nullptr) << "a parent class from the unloaded package stays registered";
  pages = PalettePages();
  EXPECT_EQ(std::find(pages.begin(), pages.end(), "Ide Tests"), pages.end());
}

TEST_F(DesignHostTest, InspectorShowsEachPropertyWithItsEditorAndValueList) {
  packages_.LoadPackage("IdeTestPkg");
  TComponent* gauge = Designer().CreateComponent(FindClass("TTestGauge"));
  Designer().CreateComponent(FindClass("TTestLabel"));
  Designer().CreateComponent(FindClass("TTestLabel"), "Caption2");
  EXPECT_EQ(gauge->GetName(), "TestGauge1");
  EXPECT_TRUE(gauge->GetComponentState().Contains(csDesigning));
  EXPECT_EQ(Designer().GetComponent("testgauge1"), gauge);

  auto rows = Rows({gauge});
  struct Case {
    const char* name;
    const char* editor;
    const char* value;
    std::vector<std::string> values;
  };
  std::vector<Case> cases = {
      {"Style", "TGaugeStyleProperty", "Flat", {"Flat", "Raised", "Sunken"}},  // sorted by the inspector
      {"Max", "TIntegerProperty", "100", {}},
      {"Kind", "TEnumProperty", "gkHorizontal", {"gkHorizontal", "gkPie", "gkVertical"}},
      {"ShowText", "TEnumProperty", "True", {"False", "True"}},
      {"Color", "TIdentIntegerProperty", "clRed", {}},
      {"Buddy", "TComponentProperty", "", {"Caption2", "TestLabel1"}},
      {"OnChange", "TMethodProperty", "", {}},
      {"Name", "TComponentNameProperty", "TestGauge1", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(rows.count(c.name));
    EXPECT_EQ(rows[c.name].EditorClass, c.editor);
    EXPECT_EQ(rows[c.name].Value, c.value);
    if (std::string(c.name) != "Color") {
      EXPECT_EQ(rows[c.name].Values, c.values);
    }
  }
  EXPECT_TRUE(rows["Style"].Attributes.Contains(paDialog));
  // The colour list holds the colour identifiers.
  auto& colors = rows["Color"].Values;
  EXPECT_NE(std::find(colors.begin(), colors.end(), "clBtnFace"), colors.end());

  // Rows without their lists, and one row's list by its path, as it is when asked for: a
  // label dropped since is in Buddy's.
  TObjectInspector inspector(&Designer());
  inspector.Select({gauge});
  for (const TInspectorRow& r : inspector.Rows(true, TObjectInspector::TValueLists::Omitted))
    EXPECT_TRUE(r.Values.empty()) << r.Name;
  for (const Case& c : cases) EXPECT_EQ(inspector.ValueList(c.name), rows[c.name].Values) << c.name;
  Designer().CreateComponent(FindClass("TTestLabel"));
  EXPECT_EQ(inspector.ValueList("Buddy"), (std::vector<std::string>{"Caption2", "TestLabel1", "TestLabel2"}));
  EXPECT_THROW(inspector.ValueList("NoSuch"), EDesignError);
  inspector.Select({Designer().GetRoot()});
  EXPECT_EQ(inspector.ValueList("Font.Style.fsBold"), (std::vector<std::string>{"False", "True"}));
  EXPECT_THROW(inspector.ValueList("Font.Style.fsNoSuch"), EDesignError);
}

// Controls dropped on the form take their name as caption; renamed, the caption follows while
// it still equals the name, and a caption of the user's own stays.
TEST_F(DesignHostTest, DroppedControlsTakeTheirNameAsCaptionUntilItIsChanged) {
  struct Case {
    TClass cls;
    const char* name;
  };
  const Case cases[] = {{TButton::StaticClass(), "Button1"},
                        {TLabel::StaticClass(), "Label1"},
                        {TPanel::StaticClass(), "Panel1"},
                        {TGroupBox::StaticClass(), "GroupBox1"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto* control = dynamic_cast<TControl*>(Designer().CreateComponent(c.cls));
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(control->GetName(), c.name);
    EXPECT_EQ(control->GetCaption(), c.name);
    control->SetName(std::string("Renamed") + c.name);
    EXPECT_EQ(control->GetCaption(), std::string("Renamed") + c.name);
    control->SetCaption("Own text");
    control->SetName(std::string("Again") + c.name);
    EXPECT_EQ(control->GetCaption(), "Own text");
  }
  // A new form under design is captioned with its name, as a dropped control is.
  auto* form = dynamic_cast<TCustomForm*>(Designer().GetRoot());
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->GetCaption(), "Form1");
  TFormDesigner named(nullptr, "Dialog2");
  EXPECT_EQ(dynamic_cast<TCustomForm*>(named.GetRoot())->GetCaption(), "Dialog2");
  // Made in code (not designed), a control keeps the text its code gives it.
  TButton button(nullptr);
  button.SetName("CodeButton");
  EXPECT_EQ(button.GetCaption(), "");
}

// Dropped components take the lowest free number of their class's name, also on a form of
// many, after components were deleted or renamed, and past names taken in another case.
TEST_F(DesignHostTest, DroppedComponentsTakeTheLowestFreeNumber) {
  TFormDesigner& d = Designer();
  auto drop = [&] { return d.CreateComponent(TButton::StaticClass())->GetName(); };
  for (int i = 1; i <= 300; ++i) ASSERT_EQ(drop(), "Button" + std::to_string(i));
  EXPECT_EQ(d.CreateComponent(TLabel::StaticClass())->GetName(), "Label1");

  struct Case {
    const char* change;
    std::function<void()> act;
    const char* next;
  };
  TObjectInspector inspector(&d);
  const Case cases[] = {
      {"deleted through the designer's user", [&] { delete d.GetComponent("Button120"); d.Modified(); }, "Button120"},
      {"deleted by code alone", [&] { delete d.GetComponent("Button7"); }, "Button7"},
      {"renamed through the inspector",
       [&] {
         inspector.Select({d.GetComponent("Button42")});
         inspector.SetValue("Name", "OkButton");
       },
       "Button42"},
      {"a higher one freed: the lowest still wins", [&] { delete d.GetComponent("Button250"); }, "Button250"},
      {"taken in another case",
       [&] {
         inspector.Select({d.GetComponent("OkButton")});
         inspector.SetValue("Name", "BUTTON301");
       },
       "Button302"},
      {"nothing changed", [] {}, "Button303"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.change);
    c.act();
    EXPECT_EQ(drop(), c.next);
  }
  EXPECT_EQ(d.UniqueName("Label"), "Label2");
  EXPECT_EQ(d.UniqueName("label"), "label2");
}

TEST_F(DesignHostTest, SettingValuesGoesThroughTheEditorsAndMarksTheFormModified) {
  packages_.LoadPackage("IdeTestPkg");
  TComponent* gauge = Designer().CreateComponent(FindClass("TTestGauge"));
  TComponent* label = Designer().CreateComponent(FindClass("TTestLabel"));
  TObjectInspector inspector(&Designer());
  inspector.Select({gauge});
  int before = Designer().ModifiedCount();
  inspector.SetValue("Kind", "gkpie");
  inspector.SetValue("Color", "clYellow");
  inspector.SetValue("Buddy", "TestLabel1");
  inspector.SetValue("Max", "250");
  auto rows = Rows({gauge});
  EXPECT_EQ(rows["Kind"].Value, "gkPie");
  EXPECT_EQ(rows["Color"].Value, "clYellow");
  EXPECT_EQ(rows["Buddy"].Value, "TestLabel1");
  EXPECT_EQ(GetObjectProp(gauge, "Buddy"), label);
  EXPECT_EQ(Designer().ModifiedCount(), before + 4);
  EXPECT_TRUE(Designer().IsModified());
  // Bad values are refused and change nothing.
  EXPECT_THROW(inspector.SetValue("Kind", "gkSquare"), EPropertyError);
  EXPECT_THROW(inspector.SetValue("Max", "lots"), EPropertyError);
  EXPECT_THROW(inspector.SetValue("Buddy", "NoSuchLabel"), EPropertyError);
  EXPECT_THROW(inspector.SetValue("Buddy", "TestGauge1"), EPropertyError);  // not a TTestLabel
  EXPECT_EQ(Rows({gauge})["Max"].Value, "250");
  // The property editor's dialog.
  inspector.Edit("Style");
  EXPECT_EQ(GetStrProp(gauge, "Style"), "Sunken");
  // A reference whose target is deleted is cleared.
  delete label;
  EXPECT_EQ(Rows({gauge})["Buddy"].Value, "");
}

TEST_F(DesignHostTest, SeveralSelectedComponentsShareOnlyMultiSelectProperties) {
  packages_.LoadPackage("IdeTestPkg");
  TComponent* g1 = Designer().CreateComponent(FindClass("TTestGauge"));
  TComponent* g2 = Designer().CreateComponent(FindClass("TTestGauge"));
  SetOrdProp(g2, "Max", 7);
  auto rows = Rows({g1, g2});
  EXPECT_FALSE(rows.count("Name"));  // one component at a time
  EXPECT_EQ(rows["Max"].Value, "");  // values differ
  EXPECT_EQ(rows["Style"].Value, "Flat");
  TObjectInspector inspector(&Designer());
  inspector.Select({g1, g2});
  inspector.SetValue("Style", "Raised");
  EXPECT_EQ(GetStrProp(g1, "Style"), "Raised");
  EXPECT_EQ(GetStrProp(g2, "Style"), "Raised");
}

TEST_F(DesignHostTest, ComponentEditorVerbsAndTheDefaultEditor) {
  packages_.LoadPackage("IdeTestPkg");
  TComponent* gauge = Designer().CreateComponent(FindClass("TTestGauge"));
  TComponent* label = Designer().CreateComponent(FindClass("TTestLabel"));
  SetOrdProp(gauge, "Max", 5);
  auto editor = GetComponentEditor(gauge, &Designer());
  EXPECT_EQ(EditorClassName(editor.get()), "TTestGaugeEditor");
  ASSERT_EQ(editor->GetVerbCount(), 2);
  EXPECT_EQ(editor->GetVerb(0), "&Reset Gauge");
  EXPECT_EQ(editor->GetVerb(1), "About...");
  editor->Edit();  // double click: the first verb
  EXPECT_EQ(GetOrdProp(gauge, "Max"), 100);
  // A component without an editor of its own gets the default one, which opens an event.
  auto def = GetComponentEditor(label, &Designer());
  EXPECT_EQ(EditorClassName(def.get()), "TDefaultEditor");
  EXPECT_EQ(def->GetVerbCount(), 0);
  def->Edit();  // TTestLabel publishes no event: nothing to show
  auto gaugeDefault = TDefaultEditor(gauge, &Designer());
  gaugeDefault.Edit();
  EXPECT_EQ(Designer().ShownMethods(), (std::vector<std::string>{"TestGauge1.OnChange"}));
}

TEST_F(DesignHostTest, UnloadingAPackageTakesItsComponentsOffTheFormsFirst) {
  packages_.LoadPackage("IdeTestPkg");
  Designer().CreateComponent(FindClass("TTestGauge"));
  Designer().CreateComponent(FindClass("TTestLabel"));
  auto* own = new TComponent(Designer().GetRoot());  // a component of a class that stays
  own->SetName("Stays");
  int before = Designer().ModifiedCount();
  packages_.UnloadPackage("IdeTestPkg");
  ASSERT_EQ(Designer().GetRoot()->GetComponentCount(), 1);
  EXPECT_EQ(Designer().GetRoot()->GetComponents(0), own);
  EXPECT_GT(Designer().ModifiedCount(), before);
  designer_.reset();  // the form goes without touching unloaded code
}

// The type information and property tables built for a package's classes (by the inspector,
// by streaming) go with the classes when the package is unloaded: loading, using and
// unloading it again and again leaves the class layer holding what it held before. The type
// of a published enumeration of the package is one record for the process, found again by
// the package loaded anew.
TEST_F(DesignHostTest, UnloadingAPackageFreesTheTablesBuiltForItsClasses) {
  PTypeInfo kind = nullptr;
  auto useThePackage = [&] {
    packages_.LoadPackage("IdeTestPkg");
    TComponent* gauge = Designer().CreateComponent(FindClass("TTestGauge"));
    TComponent* label = Designer().CreateComponent(FindClass("TTestLabel"));
    EXPECT_EQ(Rows({gauge}).count("Buddy"), 1u);
    EXPECT_EQ(Rows({label}).count("Caption"), 1u);
    PPropInfo kindProp = GetPropInfo(gauge, "Kind");
    if (!kindProp) ADD_FAILURE() << "TTestGauge publishes no Kind";
    else if (!kind) kind = kindProp->PropType;
    else EXPECT_EQ(kindProp->PropType, kind) << "the enumeration's type was made again";
    return classes::detail::ClassTablesInUse();
  };
  // A first round builds the tables of the host's own classes the inspector uses.
  useThePackage();
  packages_.UnloadPackage("IdeTestPkg");
  std::size_t withoutThePackage = classes::detail::ClassTablesInUse();
  for (int round = 1; round <= 3; ++round) {
    SCOPED_TRACE(round);
    // TTestGauge, its base and TTestLabel at least.
    EXPECT_GE(useThePackage(), withoutThePackage + 3);
    packages_.UnloadPackage("IdeTestPkg");
    EXPECT_EQ(classes::detail::ClassTablesInUse(), withoutThePackage);
  }
  ASSERT_NE(kind, nullptr);
  EXPECT_EQ(kind->Name, "TGaugeKind");
  EXPECT_EQ(kind->NameList, (std::vector<std::string>{"gkHorizontal", "gkVertical", "gkPie"}));
}

TEST_F(DesignHostTest, ControlsDroppedOnTheFormAreChildrenAndTheirPropertiesAllShow) {
  TComponent* c = Designer().CreateComponent(TButton::StaticClass(), "", 16, 24);
  auto* button = dynamic_cast<TButton*>(c);
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->GetName(), "Button1");
  EXPECT_EQ(button->GetParent(), Designer().GetForm());
  EXPECT_EQ(button->GetLeft(), 16);
  EXPECT_EQ(button->GetTop(), 24);
  EXPECT_TRUE(button->GetComponentState().Contains(csDesigning));
  TObjectInspector inspector(&Designer());
  inspector.Select({button});
  std::map<std::string, TInspectorRow> rows;
  for (TInspectorRow& r : inspector.Rows(true)) rows[r.Name] = r;  // sub-properties too
  EXPECT_EQ(rows["Caption"].EditorClass, "TStringProperty");
  EXPECT_EQ(rows["Font"].EditorClass, "TFontProperty");  // its sub-properties and the font dialog
  EXPECT_TRUE(rows["Font"].Attributes.Contains(paDialog));
  EXPECT_EQ(rows["Font"].Value, "(TFont)");
  EXPECT_TRUE(rows.count("Size"));  // the font's own properties below it
  EXPECT_EQ(rows["OnClick"].EditorClass, "TMethodProperty");
  inspector.SetValue("Caption", "Go");
  EXPECT_EQ(button->GetCaption(), "Go");
  EXPECT_THROW(Designer().CreateComponent(TForm::StaticClass()), EDesignError);
}

// Classes of this test for the registration rules.
class TRuleBase : public TComponent {
  DECLARE_CLASS(TRuleBase, TComponent)
public:
  explicit TRuleBase(TComponent* owner) : TComponent(owner) {}
  std::string a_, b_;
  const std::string& GetA() const { return a_; }
  void SetA(const std::string& v) { a_ = v; }
  const std::string& GetB() const { return b_; }
  void SetB(const std::string& v) { b_ = v; }
};
IMPLEMENT_CLASS(TRuleBase) {
  Published<&TRuleBase::GetA, &TRuleBase::SetA>("A");
  Published<&TRuleBase::GetB, &TRuleBase::SetB>("B");
}
class TRuleDerived : public TRuleBase {
  DECLARE_CLASS(TRuleDerived, TRuleBase)
public:
  explicit TRuleDerived(TComponent* owner) : TRuleBase(owner) {}
};
IMPLEMENT_CLASS(TRuleDerived) {}

class TEdAny : public TStringProperty {
public:
  using TStringProperty::TStringProperty;
};
class TEdBase : public TStringProperty {
public:
  using TStringProperty::TStringProperty;
};
class TEdDerived : public TStringProperty {
public:
  using TStringProperty::TStringProperty;
};
class TEdNamed : public TStringProperty {
public:
  using TStringProperty::TStringProperty;
};

class TRuleEditorBase : public TComponentEditor {
public:
  using TComponentEditor::TComponentEditor;
  int GetVerbCount() override { return 1; }
};
class TRuleEditorDerived : public TComponentEditor {
public:
  using TComponentEditor::TComponentEditor;
  int GetVerbCount() override { return 2; }
};

TEST_F(DesignHostTest, TheMostSpecificRegistrationWins) {
  {
    // Registrations made inside a scope belong to a package and go with it.
    ide::detail::RegistrationScope scope("RuleTests", nullptr);
    RegisterPropertyEditor<TEdNamed>(TypeInfo<std::string>(), TRuleBase::StaticClass(), "B");
    RegisterPropertyEditor<TEdDerived>(TypeInfo<std::string>(), TRuleDerived::StaticClass(), "");
    RegisterPropertyEditor<TEdBase>(TypeInfo<std::string>(), TRuleBase::StaticClass(), "");
    RegisterPropertyEditor<TEdAny>(TypeInfo<std::string>(), nullptr, "");
    RegisterComponentEditor<TRuleEditorDerived>(TRuleDerived::StaticClass());
    RegisterComponentEditor<TRuleEditorBase>(TRuleBase::StaticClass());
  }
  TRuleBase base(nullptr);
  TRuleDerived derived(nullptr);
  auto rowsBase = Rows({&base});
  auto rowsDerived = Rows({&derived});
  EXPECT_EQ(rowsBase["A"].EditorClass, "TEdBase");       // component class beats "all classes"
  EXPECT_EQ(rowsDerived["A"].EditorClass, "TEdDerived");  // the more derived class beats its ancestor
  EXPECT_EQ(rowsDerived["B"].EditorClass, "TEdNamed");    // a named registration beats any unnamed one
  EXPECT_EQ(GetComponentEditor(&derived, nullptr)->GetVerbCount(), 2);
  EXPECT_EQ(GetComponentEditor(&base, nullptr)->GetVerbCount(), 1);
  ide::detail::UnregisterPackage("RuleTests");
  EXPECT_EQ(Rows({&derived})["A"].EditorClass, "TStringProperty");
  EXPECT_EQ(EditorClassName(GetComponentEditor(&derived, nullptr).get()), "TDefaultEditor");
}

TEST_F(DesignHostTest, SavingTheFormWritesItAndRunsTheHooksOfLiveComponents) {
  packages_.LoadPackage("IdeTestPkg");
  TComponent* gauge = Designer().CreateComponent(FindClass("TTestGauge"));
  TComponent* label = Designer().CreateComponent(FindClass("TTestLabel"));
  std::vector<std::string> heard;
  Designer().AddFormSavedHook(gauge, [&] { heard.push_back("gauge"); });
  Designer().AddFormSavedHook(label, [&] { heard.push_back("label"); });
  delete label;  // its hook goes with it
  SetOrdProp(gauge, "Max", 42);
  Designer().Modified();
  std::string file = root_->Work() + "/Form1.dfm";
  Designer().SaveForm(file);
  EXPECT_FALSE(Designer().IsModified());
  EXPECT_EQ(heard, (std::vector<std::string>{"gauge"}));
  std::string text = ReadFile(file);
  EXPECT_NE(text.find("object Form1: TForm"), std::string::npos) << text;
  EXPECT_NE(text.find("object TestGauge1: TTestGauge"), std::string::npos) << text;
  EXPECT_NE(text.find("Max = 42"), std::string::npos) << text;
}

// A form saved binary (resource header, binary stream) or as text opens again with its
// components, designing and unmodified; a file that is no form is a clear error.
TEST_F(DesignHostTest, FormsSavedBinaryOrAsTextOpenAgain) {
  packages_.LoadPackage("IdeTestPkg");
  TComponent* gauge = Designer().CreateComponent(FindClass("TTestGauge"));
  SetOrdProp(gauge, "Max", 42);
  const std::string binary = root_->Work() + "/Form1.dfm", text = root_->Work() + "/Form1.txt";
  Designer().SaveForm(binary, TFormFileFormat::Binary);
  Designer().SaveForm(text);
  std::string bytes = ReadFile(binary);
  ASSERT_GT(bytes.size(), 4u);
  EXPECT_EQ(bytes[0], '\xFF') << "the resource header of a binary form file";
  EXPECT_NE(bytes.find("TPF0"), std::string::npos);
  for (const std::string& file : {binary, text}) {
    auto opened = TFormDesigner::OpenForm(file);
    EXPECT_EQ(opened->GetRoot()->GetName(), "Form1") << file;
    TComponent* read = opened->GetComponent("TestGauge1");
    ASSERT_NE(read, nullptr) << file;
    EXPECT_EQ(GetOrdProp(read, "Max"), 42) << file;
    EXPECT_TRUE(read->GetComponentState().Contains(csDesigning)) << file;
    EXPECT_FALSE(opened->IsModified()) << file;
  }
  testing_support::WriteFile(root_->Work() + "/bad.dfm", "no form here");
  EXPECT_THROW(TFormDesigner::OpenForm(root_->Work() + "/bad.dfm"), Exception);
  EXPECT_THROW(TFormDesigner::OpenForm(root_->Work() + "/missing.dfm"), EFOpenError);
}

// "Parent.Sub" names a sub-property for setting and editing; rows tell events apart.
TEST_F(DesignHostTest, SubPropertiesAreSetByTheirPathAndEventsAreMarked) {
  packages_.LoadPackage("IdeTestPkg");
  TComponent* gauge = Designer().CreateComponent(FindClass("TTestGauge"));
  TObjectInspector inspector(&Designer());
  inspector.Select({Designer().GetRoot()});
  inspector.SetValue("Font.Size", "12");
  EXPECT_EQ(static_cast<TForm*>(Designer().GetRoot())->GetFont()->GetSize(), 12);
  inspector.SetValue("BorderIcons.biHelp", "True");
  EXPECT_TRUE(static_cast<TForm*>(Designer().GetRoot())->GetBorderIcons().Contains(biHelp));
  EXPECT_THROW(inspector.SetValue("Font.NoSuch", "1"), EDesignError);
  EXPECT_THROW(inspector.SetValue("Tag.Sub", "1"), EDesignError);
  auto rows = Rows({gauge});
  EXPECT_TRUE(rows["OnChange"].Event);
  EXPECT_FALSE(rows["Max"].Event);
}

// Sub-properties nest to any depth: a set inside a class property (Font.Style) shows its
// elements as True/False rows two levels down, and setting one sets the set.
TEST_F(DesignHostTest, SetsInsideClassPropertiesEditByTheirElementRows) {
  TComponent* label = Designer().CreateComponent(TLabel::StaticClass());
  TObjectInspector inspector(&Designer());
  inspector.Select({label});
  std::map<std::string, TInspectorRow> rows;
  std::vector<std::string> path;
  for (const TInspectorRow& r : inspector.Rows(true)) {
    path.resize(std::size_t(r.Level));
    path.push_back(r.Name);
    std::string name;
    for (const std::string& p : path) name += (name.empty() ? "" : ".") + p;
    rows[name] = r;
  }
  ASSERT_TRUE(rows.count("Font.Style.fsBold")) << "no element rows under Font.Style";
  EXPECT_EQ(rows["Font.Style"].Level, 1);
  EXPECT_TRUE(rows["Font.Style"].Attributes.Contains(paSubProperties));
  EXPECT_EQ(rows["Font.Style.fsBold"].Level, 2);
  EXPECT_EQ(rows["Font.Style.fsBold"].Value, "False");
  EXPECT_EQ(rows["Font.Style.fsBold"].Values, (std::vector<std::string>{"False", "True"}));
  auto* font = static_cast<TLabel*>(label)->GetFont();
  struct Case {
    const char* path;
    const char* value;
    TFontStyles style;
  };
  const Case cases[] = {
      {"Font.Style.fsBold", "True", TFontStyles{fsBold}},
      {"font.style.FSITALIC", "true", TFontStyles{fsBold, fsItalic}},
      {"Font.Style.fsBold", "False", TFontStyles{fsItalic}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    inspector.SetValue(c.path, c.value);
    EXPECT_EQ(font->GetStyle(), c.style);
  }
  EXPECT_THROW(inspector.SetValue("Font.Style.fsBold", "maybe"), EPropertyError);
  EXPECT_THROW(inspector.SetValue("Font.Style.fsNoSuch", "True"), EDesignError);
  EXPECT_THROW(inspector.SetValue("Font.Style", "[fsBold]"), EDesignError);  // the set row itself is read-only
  EXPECT_EQ(font->GetStyle(), TFontStyles{fsItalic});
}

// Every string list of the standard controls shows "(TStrings)" with the string-list editor
// behind its ellipsis; OK in the dialog sets the lines, Cancel leaves them, and a save and
// open gives them back.
TEST_F(DesignHostTest, StringListsEditInTheirDialogAndComeBackFromTheFormFile) {
  RegisterClasses({TMemo::StaticClass(), TListBox::StaticClass(), TComboBox::StaticClass(), TRadioGroup::StaticClass()});
  testing_support::TIdleScripts idle;
  Application->OnIdle = TIdleEvent(&idle, &testing_support::TIdleScripts::Idle);
  // Acts on the string-list editor once it shows: types the lines and presses a button.
  std::string lineCount;
  auto answer = [&](const std::string& text, const char* button) {
    idle.scripts.push_back([&, text, button] {
      TCustomForm* dialog = nullptr;
      for (int i = 0; i < Screen->GetCustomFormCount(); ++i)
        if (Screen->GetCustomForms(i)->GetCaption() == kStringListEditorCaption) dialog = Screen->GetCustomForms(i);
      ASSERT_NE(dialog, nullptr) << "the string-list editor did not show";
      // Typed over the lines shown, as a user does ("\n" is the Return key).
      auto* memo = static_cast<TMemo*>(dialog->FindComponent("Memo"));
      memo->SetFocus();
      memo->SelectAll();
      driver_->Type(text);
      lineCount = static_cast<TLabel*>(dialog->FindComponent("LineCount"))->GetCaption();
      static_cast<TButton*>(dialog->FindComponent(button))->Click();
    });
  };
  struct Case {
    TClass cls;
    const char* property;
  };
  const Case cases[] = {
      {TMemo::StaticClass(), "Lines"},
      {TListBox::StaticClass(), "Items"},
      {TComboBox::StaticClass(), "Items"},
      {TRadioGroup::StaticClass(), "Items"},
  };
  std::vector<TComponent*> dropped;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.cls->ClassName()) + "." + c.property);
    TComponent* component = Designer().CreateComponent(c.cls);
    dropped.push_back(component);
    auto rows = Rows({component});
    ASSERT_TRUE(rows.count(c.property)) << "not published";
    EXPECT_EQ(rows[c.property].EditorClass, "TStringListProperty");
    EXPECT_EQ(rows[c.property].Value, "(TStrings)");
    EXPECT_TRUE(rows[c.property].Attributes.Contains(paDialog));
    TObjectInspector inspector(&Designer());
    inspector.Select({component});
    auto* strings = static_cast<TStrings*>(GetObjectProp(component, c.property));
    const std::string before = strings->GetText();
    answer("never\nkept", "CancelButton");
    inspector.Edit(c.property);
    EXPECT_EQ(strings->GetText(), before);
    const int modified = Designer().ModifiedCount();
    answer(std::string("first\nsecond ") + c.property + "\nM\xE4rz", "OKButton");
    inspector.Edit(c.property);
    EXPECT_EQ(lineCount, "3 lines");
    ASSERT_EQ(strings->GetCount(), 3);
    EXPECT_EQ(strings->Get(1), std::string("second ") + c.property);
    EXPECT_EQ(strings->Get(2), "M\xE4rz");
    EXPECT_GT(Designer().ModifiedCount(), modified);
  }
  EXPECT_EQ(LineCountText(1), "1 line");
  EXPECT_EQ(LineCountText(0), "0 lines");
  Application->OnIdle = nullptr;
  const std::string file = root_->Work() + "/Lists.dfm";
  Designer().SaveForm(file, TFormFileFormat::Binary);
  auto opened = TFormDesigner::OpenForm(file);
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(dropped[i]->GetName());
    TComponent* read = opened->GetComponent(dropped[i]->GetName());
    ASSERT_NE(read, nullptr);
    auto* strings = static_cast<TStrings*>(GetObjectProp(read, cases[i].property));
    EXPECT_EQ(strings->GetText(), static_cast<TStrings*>(GetObjectProp(dropped[i], cases[i].property))->GetText());
  }
  // The form file written again from what was read is the same file.
  const std::string again = root_->Work() + "/Again.dfm";
  opened->SaveForm(again, TFormFileFormat::Binary);
  EXPECT_EQ(ReadFile(again), ReadFile(file));
}

// A dropped memo shows its name as its text; that text is in the form file and comes back.
TEST_F(DesignHostTest, AMemosTextComesBackFromTheFormFile) {
  RegisterClass(TMemo::StaticClass());
  TComponent* memo = Designer().CreateComponent(TMemo::StaticClass());
  EXPECT_EQ(static_cast<TMemo*>(memo)->GetLines()->GetCount(), 1);
  EXPECT_EQ(static_cast<TMemo*>(memo)->GetLines()->Get(0), "Memo1");
  const std::string file = root_->Work() + "/Memo.dfm";
  Designer().SaveForm(file);
  EXPECT_NE(ReadFile(file).find("Lines.Strings = (\r\n      'Memo1')"), std::string::npos) << ReadFile(file);
  auto opened = TFormDesigner::OpenForm(file);
  auto* read = dynamic_cast<TMemo*>(opened->GetComponent("Memo1"));
  ASSERT_NE(read, nullptr);
  ASSERT_EQ(read->GetLines()->GetCount(), 1);
  EXPECT_EQ(read->GetLines()->Get(0), "Memo1");
}

// The Events page takes any identifier as a handler name and lists the names the form has for
// events of the same type; the form file stores the names and opening it binds them again.
TEST_F(DesignHostTest, HandlerNamesAreTakenListedStoredAndReadBack) {
  RegisterClasses({TButton::StaticClass(), TEdit::StaticClass()});
  TComponent* button1 = Designer().CreateComponent(TButton::StaticClass());
  TComponent* button2 = Designer().CreateComponent(TButton::StaticClass());
  TComponent* edit = Designer().CreateComponent(TEdit::StaticClass());
  TObjectInspector inspector(&Designer());
  inspector.Select({button1});
  inspector.SetValue("OnClick", "Button1Click");
  EXPECT_EQ(Rows({button1})["OnClick"].Value, "Button1Click");
  inspector.Select({edit});
  inspector.SetValue("OnChange", "EditChanged");
  inspector.SetValue("OnKeyDown", " EditKeyDown ");
  struct Case {
    TComponent* component;
    const char* event;
    std::vector<std::string> values;
  };
  const Case cases[] = {
      {button2, "OnClick", {"Button1Click", "EditChanged"}},  // both are TNotifyEvent handlers
      {edit, "OnKeyDown", {"EditKeyDown"}},
      {edit, "OnKeyPress", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.component->GetName()) + "." + c.event);
    EXPECT_EQ(Rows({c.component})[c.event].Values, c.values);
  }
  // The same handler for a second button; a name that is no identifier or names a handler of
  // another type is refused and changes nothing.
  inspector.Select({button2});
  inspector.SetValue("onclick", "button1click");
  EXPECT_EQ(Rows({button2})["OnClick"].Value, "Button1Click");
  for (const char* bad : {"1Click", "Button Click", "Edit-Changed", "EditKeyDown"}) {
    SCOPED_TRACE(bad);
    EXPECT_THROW(inspector.SetValue("OnClick", bad), EPropertyError);
    EXPECT_EQ(Rows({button2})["OnClick"].Value, "Button1Click");
  }
  // A named handler has no body: firing it does nothing.
  static_cast<TButton*>(button1)->Click();
  // Cleared by an empty name.
  inspector.Select({edit});
  inspector.SetValue("OnChange", "");
  EXPECT_EQ(Rows({edit})["OnChange"].Value, "");

  const std::string text = root_->Work() + "/Handlers.txt", binary = root_->Work() + "/Handlers.dfm";
  Designer().SaveForm(text);
  Designer().SaveForm(binary, TFormFileFormat::Binary);
  const std::string form = ReadFile(text);
  EXPECT_NE(form.find("OnClick = Button1Click"), std::string::npos) << form;
  EXPECT_NE(form.find("OnKeyDown = EditKeyDown"), std::string::npos) << form;
  EXPECT_EQ(form.find("OnChange"), std::string::npos) << form;
  for (const std::string& file : {text, binary}) {
    SCOPED_TRACE(file);
    auto opened = TFormDesigner::OpenForm(file);
    TObjectInspector read(opened.get());
    read.Select({opened->GetComponent("Button2")});
    std::map<std::string, TInspectorRow> rows;
    for (TInspectorRow& r : read.Rows()) rows[r.Name] = r;
    EXPECT_EQ(rows["OnClick"].Value, "Button1Click");
    EXPECT_EQ(rows["OnClick"].Values, (std::vector<std::string>{"Button1Click"}));
    const std::string again = root_->Work() + "/again";
    opened->SaveForm(again, file == binary ? TFormFileFormat::Binary : TFormFileFormat::Text);
    EXPECT_EQ(ReadFile(again), ReadFile(file));
  }
  // A handler name in a form file that is no identifier is a clear error.
  testing_support::WriteFile(root_->Work() + "/bad.txt",
                             "object Form1: TForm\r\n  object B: TButton\r\n    OnClick = 'no name'\r\n  end\r\nend\r\n");
  EXPECT_THROW(TFormDesigner::OpenForm(root_->Work() + "/bad.txt"), Exception);
}

}  // namespace
