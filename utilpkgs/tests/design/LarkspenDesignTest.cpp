// Larkspen in the IDE's design host: TFerrant's palette bitmap, its component editor (verb and
// double click) and the Items editor dialog driven by clicks and keys as a developer would:
// adding lines, choosing component, property and defaults from their lists, typing section
// and identifier, the read-only flag, OK and Cancel, the 20-line limit, help, drawing and
// resizing.
#include <classes/Component.h>
#include <classes/Published.h>
#include <ide/Designer.h>
#include <ide/DsgnIntf.h>
#include <ide/Packages.h>
#include <rtl/StringList.h>
#include <testing/FormTest.h>
#include <testing/TestOutput.h>
#include <vcl/Buttons.h>
#include <vcl/ComboBox.h>
#include <vcl/HelpFile.h>
#include <vcl/ListBox.h>
#include <vcl/StdCtrls.h>
#include <vcl/StdExtCtrls.h>

#include <filesystem>
#include <map>

// A component class the package has no picture for.
class TPlainThing : public TComponent {
  DECLARE_CLASS(TPlainThing, TComponent)
public:
  using TComponent::TComponent;
};
IMPLEMENT_CLASS(TPlainThing) {}

namespace {

constexpr COLORREF kOlive = RGB(128, 128, 0);

class LarkspenDesign : public testing_support::FormTest {
protected:
  void SetUp() override {
    FormTest::SetUp();
    RegisterClasses({TEdit::StaticClass(), TCheckBox::StaticClass(), TPlainThing::StaticClass()});
    packages_.AddSearchPath(TEST_BINARY_DIR);
    ASSERT_EQ(packages_.LoadPackage("Larkspen"), "Larkspen");
    designer_ = std::make_unique<TFormDesigner>(nullptr, "Form1");
    designer_->GetForm()->SetBounds(0, 0, 300, 200);
    edit_ = designer_->CreateComponent(FindClass("TEdit"));
    check_ = designer_->CreateComponent(FindClass("TCheckBox"), "", 8, 40);
    ferrant_ = designer_->CreateComponent(FindClass("TFerrant"));
    ASSERT_NE(ferrant_, nullptr);
    HelpRequests().clear();
  }
  void TearDown() override {
    designer_.reset();
    packages_.UnloadAll();
    FormTest::TearDown();
  }
  TStrings* Items() { return dynamic_cast<TStrings*>(GetObjectProp(ferrant_, "Items")); }
  void SetItems(const std::vector<std::string>& lines) {
    Items()->Clear();
    for (const std::string& l : lines) Items()->Add(l);
  }
  std::vector<std::string> ItemLines() {
    std::vector<std::string> lines;
    for (int i = 0; i < Items()->GetCount(); ++i) lines.push_back(Items()->Get(i));
    return lines;
  }
  // The dialog on screen and its controls by name.
  TForm* Dialog() {
    TForm* f = Screen->GetActiveForm();
    return f && f->ClassName() == "TIniDialog" ? f : nullptr;
  }
  template <class T>
  T* Ctl(const char* name) {
    TForm* d = Dialog();
    return d ? dynamic_cast<T*>(d->FindComponent(name)) : nullptr;
  }
  TListBox* List() { return Ctl<TListBox>("lbItemsManaged"); }
  std::string Line(int i = -1) {
    TListBox* l = List();
    if (i < 0) i = l->GetItemIndex();
    return i < 0 ? std::string() : l->GetItems()->Get(i);
  }
  // Focuses a list-only combo and moves its selection with the arrow keys until it shows text.
  void ChooseByKeys(const char* combo, const std::string& text) {
    auto* c = Ctl<TComboBox>(combo);
    ASSERT_NE(c, nullptr) << combo;
    c->SetFocus();
    const int target = c->GetItems()->IndexOf(text);
    ASSERT_GE(target, 0) << text;
    D().Key(VK_HOME);
    while (c->GetItemIndex() < target) D().Key(VK_DOWN);
    EXPECT_EQ(c->GetText(), text);
  }
  void TypeInto(const char* control, const std::string& text) {
    auto* c = Ctl<TWinControl>(control);
    ClickOn(c, 10);
    D().Type(text);
  }
  // Runs the dialog through the component editor's verb; script acts on it.
  void RunDialog(std::function<void()> script) {
    auto editor = GetComponentEditor(ferrant_, designer_.get());
    bool shown = false;
    WhenIdle([&, script] {
      shown = Dialog() != nullptr;
      if (shown) script();
      if (Dialog() && Dialog()->GetModalResult() == mrNone) Dialog()->SetModalResult(mrCancel);  // failed part-way
    });
    editor->ExecuteVerb(0);
    EXPECT_TRUE(shown);
  }

  TPackageManager packages_;
  std::unique_ptr<TFormDesigner> designer_;
  TComponent* edit_ = nullptr;
  TComponent* check_ = nullptr;
  TComponent* ferrant_ = nullptr;
};

TEST_F(LarkspenDesign, PaletteBitmapEditorsAndVerb) {
  auto entries = PaletteEntries("System");
  auto it = std::find_if(entries.begin(), entries.end(), [](const TPaletteEntry& e) { return e.Package == "Larkspen"; });
  ASSERT_NE(it, entries.end());
  EXPECT_EQ(it->ComponentClass->ClassName(), "TFerrant");
  EXPECT_TRUE(it->HasBitmap);
  EXPECT_EQ(it->BitmapWidth, 24);
  EXPECT_EQ(it->BitmapHeight, 24);

  auto editor = GetComponentEditor(ferrant_, designer_.get());
  EXPECT_EQ(EditorClassName(editor.get()), "TIniMgrCEditor");
  ASSERT_EQ(editor->GetVerbCount(), 1);
  EXPECT_EQ(editor->GetVerb(0), "E&dit Managed Properties");

  TObjectInspector inspector(designer_.get());
  inspector.Select({ferrant_});
  std::map<std::string, TInspectorRow> rows;
  for (TInspectorRow& r : inspector.Rows()) rows[r.Name] = r;
  ASSERT_TRUE(rows.count("Items"));
  EXPECT_EQ(rows["Items"].EditorClass, "TIniProperty");
  EXPECT_TRUE(rows["Items"].Attributes.Contains(paDialog));
  // Other string lists keep their own editor.
  inspector.Select({edit_});
  for (TInspectorRow& r : inspector.Rows()) EXPECT_NE(r.EditorClass, "TIniProperty") << r.Name;
}

// The verb, a double click and the inspector's ellipsis open the same dialog on the lines of
// Items; Cancel and Escape leave Items as they were.
TEST_F(LarkspenDesign, VerbDoubleClickAndEllipsisOpenTheDialog) {
  SetItems({"Edit1;Text;x;Main;Caption;1;0", "Form1;Color;clBtnFace;Main;Back;1;1"});
  const int modified = designer_->ModifiedCount();
  auto editor = GetComponentEditor(ferrant_, designer_.get());
  int opened = 0;
  auto look = [&] {
    ASSERT_NE(Dialog(), nullptr);
    ++opened;
    EXPECT_EQ(Dialog()->GetCaption(), "Ferrant Property Manager - Ver 1.20s");
    ASSERT_EQ(List()->GetItems()->GetCount(), 2);
    EXPECT_EQ(List()->GetItemIndex(), 0);  // the first line is selected and shown
    EXPECT_EQ(Ctl<TComboBox>("cmbComponent")->GetText(), "Edit1");
    EXPECT_EQ(Ctl<TComboBox>("cmbProperty")->GetText(), "Text");
    EXPECT_EQ(Ctl<TEdit>("edtDefault")->GetText(), "x");
    EXPECT_TRUE(Ctl<TEdit>("edtDefault")->GetVisible());
    EXPECT_FALSE(Ctl<TComboBox>("cmbDefault")->GetVisible());
    EXPECT_EQ(Ctl<TComboBox>("cmbSection")->GetText(), "Main");
    EXPECT_EQ(Ctl<TComboBox>("cmbSection")->GetItems()->GetCount(), 1);  // each section once
    EXPECT_EQ(Ctl<TComboBox>("cmbIdentifier")->GetItems()->GetCount(), 2);
    // Component list: the form, then its components in order.
    TStrings* names = Ctl<TComboBox>("cmbComponent")->GetItems();
    ASSERT_EQ(names->GetCount(), 4);
    EXPECT_EQ(names->Get(0), "Form1");
    EXPECT_EQ(names->Get(3), "Ferrant1");
  };
  WhenIdle([&] {
    look();
    ClickOn(Ctl<TWinControl>("btnCancel"));
  });
  editor->ExecuteVerb(0);
  WhenIdle([&] {
    look();
    // The second line: a colour default chosen from a list.
    ClickOn(List(), 40, 13 + 6);
    EXPECT_EQ(List()->GetItemIndex(), 1);
    EXPECT_EQ(Ctl<TComboBox>("cmbComponent")->GetText(), "Form1");
    EXPECT_TRUE(Ctl<TComboBox>("cmbDefault")->GetVisible());
    EXPECT_EQ(Ctl<TComboBox>("cmbDefault")->GetText(), "clBtnFace");
    EXPECT_TRUE(Ctl<TCheckBox>("chkReadOnly")->GetChecked());
    D().Key(VK_ESCAPE);
  });
  editor->Edit();  // a double click on the component
  WhenIdle([&] {
    look();
    ClickOn(Ctl<TWinControl>("btnCancel"));
  });
  TObjectInspector inspector(designer_.get());
  inspector.Select({ferrant_});
  inspector.Edit("Items");
  EXPECT_EQ(opened, 3);
  EXPECT_EQ(ItemLines(), (std::vector<std::string>{"Edit1;Text;x;Main;Caption;1;0", "Form1;Color;clBtnFace;Main;Back;1;1"}));
  EXPECT_EQ(designer_->ModifiedCount(), modified);
}

// A line built from nothing: Add, component, property, a typed default, section and
// identifier, read-only; OK writes it into Items. A ";" typed into the fields is refused.
TEST_F(LarkspenDesign, ALineBuiltByClicksAndKeysIsSavedByOK) {
  std::string afterAdd, afterComponent, afterProperty, final;
  const int modified = designer_->ModifiedCount();
  bool validMarkBefore = true, detailsDisabled = false;
  RunDialog([&] {
    // No lines: the component and detail controls start disabled.
    detailsDisabled = !Ctl<TComboBox>("cmbComponent")->GetEnabled() && !Ctl<TComboBox>("cmbProperty")->GetEnabled() &&
                      !Ctl<TComboBox>("cmbSection")->GetEnabled() && !Ctl<TCheckBox>("chkReadOnly")->GetEnabled();
    ClickOn(Ctl<TWinControl>("btnAdd"));
    afterAdd = Line();
    EXPECT_TRUE(Ctl<TComboBox>("cmbComponent")->GetEnabled());
    ChooseByKeys("cmbComponent", "Edit1");
    afterComponent = Line();
    EXPECT_TRUE(Ctl<TComboBox>("cmbProperty")->GetEnabled());
    ChooseByKeys("cmbProperty", "Text");
    afterProperty = Line();
    EXPECT_TRUE(Ctl<TEdit>("edtDefault")->GetVisible());
    TypeInto("edtDefault", "hello;world");
    EXPECT_EQ(Ctl<TEdit>("edtDefault")->GetText(), "helloworld");
    TypeInto("cmbSection", "Main;Win");
    EXPECT_EQ(Ctl<TComboBox>("cmbSection")->GetText(), "MainWin");
    validMarkBefore = Line().find(";1;") != std::string::npos;
    D().Key(VK_RETURN);  // into the section list, the dialog stays
    ASSERT_NE(Dialog(), nullptr);
    EXPECT_EQ(Ctl<TComboBox>("cmbSection")->GetItems()->IndexOf("MainWin"), 0);
    TypeInto("cmbIdentifier", ";Greeting");
    ClickOn(Ctl<TWinControl>("chkReadOnly"));
    final = Line();
    ClickOn(Ctl<TWinControl>("btnOK"));
  });
  EXPECT_TRUE(detailsDisabled);
  EXPECT_EQ(afterAdd, "<Unknown>;;;;;0;0");
  EXPECT_EQ(afterComponent, "Edit1;;;;;0;0");
  EXPECT_EQ(afterProperty, "Edit1;Text;;;;0;0");
  EXPECT_FALSE(validMarkBefore);  // no identifier yet
  EXPECT_EQ(final, "Edit1;Text;helloworld;MainWin;Greeting;1;1");
  EXPECT_EQ(ItemLines(), (std::vector<std::string>{"Edit1;Text;helloworld;MainWin;Greeting;1;1"}));
  EXPECT_GT(designer_->ModifiedCount(), modified);
}

// Boolean and colour defaults come from their lists; choosing another component or property
// resets the later fields; Delete removes the selected line.
TEST_F(LarkspenDesign, DefaultsFromListsResetsAndDelete) {
  SetItems({"CheckBox1;Caption;Hi;Sec;Id;1;1", "Edit1;Text;;Sec;Id2;1;0"});
  std::vector<std::string> booleans;
  std::string boolLine, colourLine, resetLine;
  bool hasColours = false;
  RunDialog([&] {
    ChooseByKeys("cmbProperty", "Checked");
    EXPECT_EQ(Line(0), "CheckBox1;Checked;;;;0;0");  // default, section, identifier, flags reset
    EXPECT_TRUE(Ctl<TComboBox>("cmbDefault")->GetVisible());
    TStrings* values = Ctl<TComboBox>("cmbDefault")->GetItems();
    for (int i = 0; i < values->GetCount(); ++i) booleans.push_back(values->Get(i));
    ChooseByKeys("cmbDefault", "True");
    TypeInto("cmbSection", "S");  // leaving the default list stores it
    TypeInto("cmbIdentifier", "I");
    boolLine = Line(0);

    ChooseByKeys("cmbComponent", "Form1");
    resetLine = Line(0);
    ChooseByKeys("cmbProperty", "Color");
    hasColours = Ctl<TComboBox>("cmbDefault")->GetItems()->IndexOf("clBtnFace") >= 0 &&
                 Ctl<TComboBox>("cmbDefault")->GetItems()->IndexOf("clYellow") >= 0;
    ChooseByKeys("cmbDefault", "clYellow");
    Ctl<TWinControl>("cmbSection")->SetFocus();
    colourLine = Line(0);

    ClickOn(List(), 40, 13 + 6);  // the second line
    ClickOn(Ctl<TWinControl>("btnDelete"));
    EXPECT_EQ(List()->GetItems()->GetCount(), 1);
    EXPECT_EQ(List()->GetItemIndex(), 0);  // the new last line
    ClickOn(Ctl<TWinControl>("btnOK"));
  });
  EXPECT_EQ(booleans, (std::vector<std::string>{"False", "True"}));
  EXPECT_EQ(boolLine, "CheckBox1;Checked;True;S;I;1;0");
  EXPECT_EQ(resetLine, "Form1;;;;;0;0");
  EXPECT_TRUE(hasColours);
  EXPECT_EQ(colourLine, "Form1;Color;clYellow;;;0;0");
  EXPECT_EQ(ItemLines(), (std::vector<std::string>{"Form1;Color;clYellow;;;0;0"}));
}

// The dialog holds 20 lines: Add does nothing then; the lines beyond the twentieth are not
// shown and come back after the edited ones on OK.
TEST_F(LarkspenDesign, TwentyLinesShownTheRestKept) {
  std::vector<std::string> lines;
  for (int i = 0; i < 25; ++i) lines.push_back("Edit1;Text;" + std::to_string(i) + ";S;I" + std::to_string(i) + ";1;0");
  SetItems(lines);
  int shown = 0, afterAdd = 0;
  RunDialog([&] {
    shown = List()->GetItems()->GetCount();
    ClickOn(Ctl<TWinControl>("btnAdd"));
    afterAdd = List()->GetItems()->GetCount();
    ClickOn(Ctl<TWinControl>("btnDelete"));  // the first line
    ClickOn(Ctl<TWinControl>("btnOK"));
  });
  EXPECT_EQ(shown, 20);
  EXPECT_EQ(afterAdd, 20);
  std::vector<std::string> expected(lines.begin() + 1, lines.end());
  EXPECT_EQ(ItemLines(), expected);
  // Cancel keeps everything too.
  RunDialog([&] {
    ClickOn(Ctl<TWinControl>("btnDelete"));
    ClickOn(Ctl<TWinControl>("btnCancel"));
  });
  EXPECT_EQ(ItemLines(), expected);
}

// The Help button opens the package's help file at the dialog's topic; F1 on a control asks
// for the pop-up of its own context.
TEST_F(LarkspenDesign, HelpButtonAndF1PopUps) {
  SetItems({"Edit1;Text;x;Main;Caption;1;0", "CheckBox1;Checked;True;Main;On;1;0"});
  std::vector<std::pair<std::string, int>> popups;
  RunDialog([&] {
    ClickOn(Ctl<TWinControl>("btnHelp"));
    auto f1 = [&](const char* name) {
      HelpRequests().clear();
      Ctl<TWinControl>(name)->SetFocus();
      D().Key(VK_F1);
      for (const THelpRequest& r : HelpRequests())
        if (r.Command == HELP_CONTEXTPOPUP) popups.push_back({name, int(r.Data)});
    };
    for (const char* name : {"lbItemsManaged", "cmbComponent", "cmbProperty", "edtDefault", "cmbSection",
                             "cmbIdentifier", "btnAdd", "btnDelete"})
      f1(name);
    ClickOn(List(), 40, 13 + 6);  // a Boolean: the default is a list
    f1("cmbDefault");
    f1("chkReadOnly");  // no context of its own: nothing
    ClickOn(Ctl<TWinControl>("btnCancel"));
  });
  (void)0;
  ASSERT_FALSE(popups.empty());
  EXPECT_EQ(popups, (std::vector<std::pair<std::string, int>>{{"lbItemsManaged", 1},
                                                                {"cmbComponent", 2},
                                                                {"cmbProperty", 3},
                                                                {"edtDefault", 5},
                                                                {"cmbSection", 6},
                                                                {"cmbIdentifier", 7},
                                                                {"btnAdd", 8},
                                                                {"btnDelete", 9},
                                                                {"cmbDefault", 4}}));
}

TEST_F(LarkspenDesign, HelpFileHasEveryTopic) {
  HelpRequests().clear();
  RunDialog([&] { ClickOn(Ctl<TWinControl>("btnHelp")); });
  ASSERT_EQ(HelpRequests().size(), 1u);
  const THelpRequest& r = HelpRequests()[0];
  EXPECT_EQ(std::filesystem::path(r.File).filename(), "FERRANT.HLP");
  EXPECT_EQ(r.Command, UINT(HELP_CONTEXT));
  EXPECT_EQ(r.Data, 10u);
  for (int context = 1; context <= 10; ++context) {
    THelpTopic topic;
    EXPECT_TRUE(ReadHelpTopic(r.File, context, topic)) << context;
    EXPECT_FALSE(topic.Text.empty()) << context;
  }
}

// What the dialog draws: valid and invalid marks, the component list's class pictures with
// olive transparent (none for a class without one: the name 4 pixels from the left), the
// layout after resizing, and the smallest size it can be tracked to.
TEST_F(LarkspenDesign, DrawingResizingAndMinimumTrackSize) {
  designer_->CreateComponent(FindClass("TPlainThing"));
  SetItems({"Edit1;Text;x;Main;Caption;1;0", "Edit1;Text;;;;0;0"});
  const std::string shots = testing_support::TestOutputDir() + "/";
  RunDialog([&] {
    TForm* d = Dialog();
    TListBox* list = List();
    D().SaveWindowPng(d->GetHandle(), shots + "larkspen-dialog.png");
    // Marks at 3, 2 of each row: green tick on the valid line, red cross on the invalid one.
    auto marks = [&](int row, COLORREF wanted) {
      int found = 0;
      for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 9; ++x)
          if (D().ClientPixel(list->GetHandle(), 2 + 3 + x, row * 13 + 2 + y) == wanted) ++found;
      return found;
    };
    EXPECT_GT(marks(0, RGB(0, 128, 0)), 5);
    EXPECT_EQ(marks(0, RGB(255, 0, 0)), 0);
    EXPECT_GT(marks(1, RGB(255, 0, 0)), 5);
    // No olive anywhere in the list: the marks' background is transparent.
    for (int y = 0; y < 26; ++y)
      for (int x = 0; x < 20; ++x) ASSERT_NE(D().ClientPixel(list->GetHandle(), x, y), kOlive) << x << "," << y;

    // The component list dropped down: Form1 (the form's picture), Edit1, CheckBox1,
    // Ferrant1, PlainThing1 (no picture).
    auto* combo = Ctl<TComboBox>("cmbComponent");
    combo->SetFocus();
    combo->SetDroppedDown(true);
    D().RunUntilIdle();
    D().SaveScreenPng(shots + "larkspen-components.png");
    TPoint origin = combo->ClientToScreen(TPoint{0, combo->GetHeight()});
    auto rowInk = [&](int row, int x0, int x1) {
      int ink = 0, olive = 0;
      for (int y = 0; y < 24; ++y)
        for (int x = x0; x < x1; ++x) {
          COLORREF c = D().ScreenPixel(origin.x + x, origin.y + 1 + row * 24 + y);
          if (c == kOlive) ++olive;
          if (GetRValue(c) < 0x60 && GetGValue(c) < 0x60) ++ink;
        }
      return std::make_pair(ink, olive);
    };
    for (int row = 0; row < 4; ++row) {
      auto [ink, olive] = rowInk(row, 2, 26);
      EXPECT_GT(ink, 10) << row;  // a picture
      EXPECT_EQ(olive, 0) << row;
    }
    auto [plainInk, plainOlive] = rowInk(4, 2, 4);
    EXPECT_EQ(plainInk, 0);  // nothing before the name
    EXPECT_GT(rowInk(4, 4, 10).first, 3);  // the name starts 4 pixels in
    (void)plainOlive;
    combo->SetDroppedDown(false);

    // Resizing: the panel keeps its width at the right, the list and buttons follow.
    d->SetBounds(d->GetLeft(), d->GetTop(), d->GetWidth() + 100, d->GetHeight() + 60);
    auto* panel = Ctl<TPanel>("Panel1");
    auto* add = Ctl<TButton>("btnAdd");
    const int cw = d->GetClientWidth(), ch = d->GetClientHeight();
    EXPECT_EQ(cw, 445);
    EXPECT_EQ(panel->GetLeft(), cw - 154);
    EXPECT_EQ(list->GetWidth(), cw - 8 - 154 - 4);
    EXPECT_EQ(list->GetHeight(), ch - 24 - add->GetHeight() - 12);
    EXPECT_EQ(add->GetTop(), ch - add->GetHeight() - 4);
    EXPECT_EQ(Ctl<TButton>("btnDelete")->GetTop(), add->GetTop());
    EXPECT_EQ(Ctl<TBitBtn>("btnHelp")->GetTop(), add->GetTop());
    D().SaveWindowPng(d->GetHandle(), shots + "larkspen-resized.png");

    MINMAXINFO info;
    SendMessage(d->GetHandle(), WM_GETMINMAXINFO, 0, LPARAM(&info));
    EXPECT_EQ(info.ptMinTrackSize.x, 353);
    EXPECT_EQ(info.ptMinTrackSize.y, 301);
    ClickOn(Ctl<TWinControl>("btnCancel"));
  });
}

}  // namespace
