// The designer's everyday commands without a display: every kind of change taken back by
// Undo to the form text it had and made again by Redo; components as form text and pasted
// back (new names, offset over their originals, bad text refused with nothing added); the
// place of a component that is no control kept in the form file.
#include "FormChanges.h"

#include <classes/Component.h>
#include <classes/Streaming.h>
#include <ide/Designer.h>
#include <rtl/Streams.h>
#include <testing/TempRoot.h>
#include <vcl/ExtCtrls.h>
#include <vcl/Forms.h>
#include <vcl/StdCtrls.h>
#include <vcl/StdExtCtrls.h>
#include <win/TestDriver.h>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace {

// Runs a TFormDesigner on a small form and compares the form's text before and after each
// operation, so undo, redo, paste and save are judged by what a form file would hold. SetUp builds
// the designer and keeps raw pointers to components in its form. Change and Delete wrap direct
// edits in the designer's recording calls, while SetValue goes through an object inspector.
// FormText takes the snapshots that are compared. After a delete, the matching pointer is dead,
// even when Undo brings the component back, because Undo has to build a new object.
class DesignUndoTest : public ::testing::Test {
public:  // the table's cases work on the fixture
  // Form text names the classes a package registered (the IDE's standard components do).
  static void SetUpTestSuite() { RegisterClasses({TPanel::StaticClass(), TButton::StaticClass(), TEdit::StaticClass(),
                                                  TLabel::StaticClass(), TTimer::StaticClass()}); }
  // Takes the same list as SetUpTestSuite, so a class added to one must be added to the other.
  static void TearDownTestSuite() { UnRegisterClasses({TPanel::StaticClass(), TButton::StaticClass(), TEdit::StaticClass(),
                                                       TLabel::StaticClass(), TTimer::StaticClass()}); }
  // Also called directly by the table test to start each case afresh, so it must reset every
  // pointer. Later tests expect the names Panel1, Button1, Edit1 and Timer1, and a count of
  // top-level pasted objects, so another component of these classes created ahead of them would
  // break those checks.
  void SetUp() override {
    designer_ = std::make_unique<TFormDesigner>(nullptr, "Form1");
    panel_ = Drop<TPanel>(10, 10);
    button_ = dynamic_cast<TButton*>(designer_->CreateComponent(TButton::StaticClass(), "", 5, 5));
    button_->SetParent(panel_);
    edit_ = Drop<TEdit>(200, 20);
    timer_ = designer_->CreateComponent(TTimer::StaticClass());
    // A timer has no Left and Top of its own as a control does, so its place on the form, 40
    // across and 300 down, is kept packed in the design info.
    timer_->SetDesignInfo(MakeDesignInfo(40, 300));
    // Components referring to others: a delete clears their references.
    auto* editLabel = Drop<TLabel>(200, 2);
    editLabel->SetFocusControl(edit_);
    auto* buttonLabel = Drop<TLabel>(10, 300);  // refers into the panel
    buttonLabel->SetFocusControl(button_);
  }
  template <class T>
  T* Drop(int left, int top) {
    return dynamic_cast<T*>(designer_->CreateComponent(T::StaticClass(), "", left, top));
  }
  // The form as its text form file shows it.
  std::string FormText() {
    // Goes through the binary stream and then converts it, so two forms count as equal here when
    // their streamed properties, order and nesting agree. State that isn't streamed goes
    // unnoticed.
    TStringStream binary;
    WriteComponent(&binary, designer_->GetRoot());
    return ObjectBinaryToText(binary.GetDataString());
  }
  // A change recorded as the designer's windows record theirs.
  void Change(std::vector<TComponent*> touched, const std::function<std::vector<TComponent*>()>& change) {
    // The touched components are named before the change, while they still have their old values.
    // New ones can be named only afterwards, so the callback returns them for EndChange, or an
    // empty list if it made none.
    designer_->BeginChange(touched);
    std::vector<TComponent*> created = change();
    designer_->EndChange(created);
  }
  // A delete recorded as the designer's windows record theirs.
  void Delete(std::vector<TComponent*> doomed, const std::function<void()>& deleting) {
    // BeginDelete has to come while the doomed components still exist. The callback frees them
    // itself, and EndChange then gets no list because nothing was created.
    designer_->BeginDelete(doomed);
    deleting();
    designer_->EndChange();
  }
  // There is no BeginChange or EndChange here: setting a value through the inspector records its
  // own undo step, which the table test relies on for its property cases.
  void SetValue(TComponent* c, const std::string& prop, const std::string& value) {
    TObjectInspector inspector(designer_.get());
    inspector.Select({c});
    inspector.SetValue(prop, value);
  }

  testing_support::TempRoot root_{"designundo"};
  // Declared before designer_, so it is destroyed after it, and the designer still has its driver
  // while it is torn down.
  win::TestDriver driver_;
  std::unique_ptr<TFormDesigner> designer_;
  TPanel* panel_ = nullptr;
  TButton* button_ = nullptr;
  TEdit* edit_ = nullptr;
  TComponent* timer_ = nullptr;
};

// The windows showing the form's components look again only at those added since their last
// look when nothing else changed: after each change, what FormChanges tells.
TEST_F(DesignUndoTest, FormChangesTellsWhenOnlyComponentsWereAdded) {
  // AddedFrom answers with the index of the first component added since its last call, or nullopt
  // when the whole form must be looked at again. The first call has no earlier look to compare
  // with.
  idehost::FormChanges changes;
  const int start = designer_->GetRoot()->GetComponentCount();
  ASSERT_EQ(changes.AddedFrom(designer_.get()), std::nullopt) << "the first look";
  struct Step {
    const char* what;
    std::function<void()> change;
    bool onlyAdded;
  };
  // The steps share one designer and run in order: the undo takes back the timer's delete and the
  // redo deletes it again. Moving a row changes what those rows test, and no row after the delete
  // may use timer_.
  const Step steps[] = {
      {"nothing", [] {}, true},
      {"a drop", [&] { Drop<TButton>(60, 60); }, true},
      {"two drops", [&] { Drop<TButton>(60, 90); Drop<TLabel>(60, 120); }, true},
      {"a drop recorded for undo", [&] { Change({}, [&] { return std::vector<TComponent*>{Drop<TEdit>(9, 9)}; }); }, true},
      {"a rename", [&] { SetValue(edit_, "Name", "Entry"); }, false},
      {"a value set", [&] { SetValue(edit_, "Left", "33"); }, false},
      {"a delete", [&] { Delete({timer_}, [&] { delete timer_; }); }, false},
      {"an undo", [&] { designer_->Undo(); }, false},
      {"a redo", [&] { designer_->Redo(); }, false},
      {"a paste", [&] { Change({}, [&] { return designer_->ReadComponentsText(designer_->ComponentsText({edit_}), nullptr); }); }, true},
      {"a drop after all that", [&] { Drop<TPanel>(100, 100); }, true},
  };
  int count = designer_->GetRoot()->GetComponentCount();
  ASSERT_EQ(count, start);
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    step.change();
    const std::optional<int> from = changes.AddedFrom(designer_.get());
    // The answer must be the count from before the step. With 6 components, two drops make 8 and
    // the answer is 6, so indexes 6 and 7 are new. For the step that does nothing, the answer
    // equals the present count.
    if (step.onlyAdded) EXPECT_EQ(from, count);
    else EXPECT_EQ(from, std::nullopt);
    // Taken again after every step, since deletes, undos and redos change the count that the next
    // answer is measured against.
    count = designer_->GetRoot()->GetComponentCount();
  }
  // Another form: all is new.
  TFormDesigner other(nullptr, "Form2");
  EXPECT_EQ(changes.AddedFrom(&other), std::nullopt);
  EXPECT_EQ(changes.AddedFrom(nullptr), std::nullopt);
}

TEST_F(DesignUndoTest, UndoGivesBackTheFormTextBeforeEachKindOfChangeAndRedoTheOneAfter) {
  // The fixture is passed in as a parameter, so each case reads the pointers of the form that the
  // latest SetUp made.
  struct Case {
    const char* what;
    std::function<void(DesignUndoTest&)> change;
  };
  const Case cases[] = {
      {"a drop", [](DesignUndoTest& t) {
         t.Change({}, [&] { return std::vector<TComponent*>{t.designer_->CreateComponent(TButton::StaticClass(), "", 90, 90)}; });
       }},
      {"a drop into the panel", [](DesignUndoTest& t) {
         // Creating the label and moving it into the panel lie inside one change, so a single Undo
         // must take back both.
         t.Change({}, [&] {
           auto* c = dynamic_cast<TControl*>(t.designer_->CreateComponent(TLabel::StaticClass(), "", 30, 3));
           c->SetParent(t.panel_);
           return std::vector<TComponent*>{c};
         });
       }},
      {"a move and a size", [](DesignUndoTest& t) {
         t.Change({t.edit_, t.panel_}, [&] {
           t.edit_->SetBounds(7, 150, 99, 30);
           t.panel_->SetBounds(11, 12, 13, 14);
           return std::vector<TComponent*>{};
         });
       }},
      {"a delete of a panel with its button and label", [](DesignUndoTest& t) {
         // Deleting the panel takes its button along and clears the FocusControl of the label that
         // refers to it. Undo must bring back the nesting and that reference too, or the text
         // differs.
         t.Delete({t.panel_}, [&] { delete t.panel_; });
       }},
      {"a delete of two controls labels refer to", [](DesignUndoTest& t) {
         t.Delete({t.button_, t.edit_}, [&] {
           delete t.button_;
           delete t.edit_;
         });
       }},
      {"a property from its default", [](DesignUndoTest& t) { t.SetValue(t.button_, "Default", "True"); }},
      {"a sub-property", [](DesignUndoTest& t) { t.SetValue(t.edit_, "Font.Size", "14"); }},
      {"a caption", [](DesignUndoTest& t) { t.SetValue(t.button_, "Caption", "Go on"); }},
      {"the form's own caption", [](DesignUndoTest& t) { t.SetValue(t.designer_->GetRoot(), "Caption", "Other"); }},
      {"a name", [](DesignUndoTest& t) { t.SetValue(t.edit_, "Name", "NameEdit"); }},
      {"a tab order", [](DesignUndoTest& t) { t.SetValue(t.edit_, "TabOrder", "0"); }},
      {"bring to front", [](DesignUndoTest& t) {
         // Alters no property value, just the order among siblings, which shows in the text as the
         // order of the objects.
         t.Change({t.panel_}, [&] {
           t.panel_->BringToFront();
           return std::vector<TComponent*>{};
         });
       }},
      {"a component that is no control moved", [](DesignUndoTest& t) {
         t.Change({t.timer_}, [&] {
           t.timer_->SetDesignInfo(0);
           return std::vector<TComponent*>{};
         });
       }},
      {"a paste", [](DesignUndoTest& t) {
         // The text is made before the change begins, so the recorded step covers the paste alone.
         const std::string text = t.designer_->ComponentsText({t.panel_, t.timer_});
         t.Change({}, [&] { return t.designer_->ReadComponentsText(text, nullptr); });
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    const std::string before = FormText();
    c.change(*this);
    const std::string after = FormText();
    // Guards the case itself: if the text stayed the same, the undo checks below would pass
    // without testing anything.
    ASSERT_NE(before, after) << "the change changed nothing";
    ASSERT_TRUE(designer_->CanUndo());
    designer_->Undo();
    EXPECT_EQ(FormText(), before);
    // One Undo must empty the history, which proves that the case recorded exactly one step.
    EXPECT_FALSE(designer_->CanUndo());
    ASSERT_TRUE(designer_->CanRedo());
    designer_->Redo();
    EXPECT_EQ(FormText(), after);
    // Checks that a redone step can be undone again, including one whose components were rebuilt
    // or deleted by the Redo.
    designer_->Undo();
    EXPECT_EQ(FormText(), before) << "undone a second time";
  }
}

TEST_F(DesignUndoTest, StepsGoBackInTurnAndANewChangeDropsWhatWasUndone) {
  const std::string start = FormText();
  Change({edit_}, [&] {
    edit_->SetLeft(100);
    return std::vector<TComponent*>{};
  });
  const std::string moved = FormText();
  SetValue(edit_, "Text", "typed");
  designer_->Undo();
  EXPECT_EQ(FormText(), moved);
  designer_->Undo();
  EXPECT_EQ(FormText(), start);
  EXPECT_FALSE(designer_->CanUndo());
  // Redoes the move but leaves the typed text still waiting to be redone, so the next change has
  // something to drop.
  designer_->Redo();
  Change({panel_}, [&] {
    panel_->SetTop(99);
    return std::vector<TComponent*>{};
  });
  EXPECT_FALSE(designer_->CanRedo()) << "a new change after an undo starts a new line";
  // A change that changed nothing is no step.
  Change({edit_}, [] { return std::vector<TComponent*>{}; });
  // Must take back the panel's move. Had the empty change counted as a step, this Undo would have
  // used it up and the panel would still be at 99.
  designer_->Undo();
  EXPECT_EQ(FormText(), moved);
}

TEST_F(DesignUndoTest, ComponentsPasteAsFormTextWithNewNamesOffsetOverTheirOriginals) {
  // The button is named as well as its panel, so the text must hold it once, nested, and not a
  // second time at top level.
  const std::string text = designer_->ComponentsText({panel_, button_, timer_});
  EXPECT_EQ(text.find("object Panel1: TPanel"), 0u) << text;
  EXPECT_NE(text.find("  object Button1: TButton"), std::string::npos) << "the button comes with its panel\n" << text;
  EXPECT_EQ(text.find("object Button1", text.find("object Button1") + 1), std::string::npos) << "the button twice\n" << text;
  EXPECT_NE(text.find("object Timer1: TTimer\r\n  Left = 40\r\n  Top = 300\r\nend"), std::string::npos) << text;

  std::vector<TComponent*> pasted = designer_->ReadComponentsText(text, nullptr);
  // Two, not three: the result lists the top-level components, and the button is reached through
  // its panel.
  ASSERT_EQ(pasted.size(), 2u);
  auto* panel = dynamic_cast<TPanel*>(pasted[0]);
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->GetName(), "Panel2");
  // The original lies at 10, 10, so the copy moves by 8 each way to 18, 18.
  EXPECT_EQ(panel->GetLeft(), 18) << "moved off the original";
  EXPECT_EQ(panel->GetTop(), 18);
  ASSERT_EQ(panel->GetControlCount(), 1);
  EXPECT_EQ(panel->GetControls(0)->GetName(), "Button2");
  EXPECT_EQ(panel->GetControls(0)->GetLeft(), 5) << "inside the panel at its place";
  EXPECT_EQ(pasted[1]->GetName(), "Timer2");
  // The timer's copy keeps its place even though the original lies there; the offset seen on the
  // panel isn't applied to it.
  EXPECT_EQ(pasted[1]->GetDesignInfo(), MakeDesignInfo(40, 300));
  EXPECT_TRUE(panel->GetComponentState().Contains(csDesigning));

  // Into the pasted panel, where nothing lies at its place: as it was.
  std::vector<TComponent*> inner = designer_->ReadComponentsText(designer_->ComponentsText({edit_}), panel);
  ASSERT_EQ(inner.size(), 1u);
  EXPECT_EQ(inner[0]->GetName(), "Edit2");
  EXPECT_EQ(dynamic_cast<TControl*>(inner[0])->GetParent(), panel);
  EXPECT_EQ(dynamic_cast<TControl*>(inner[0])->GetLeft(), 200);
  // Pasted again on the form: past the first copy too.
  std::vector<TComponent*> again = designer_->ReadComponentsText(designer_->ComponentsText({panel_}), nullptr);
  ASSERT_EQ(again.size(), 1u);
  // 10 is taken by the original and 18 by the first copy, so the offset is applied twice: 10 + 8 +
  // 8 = 26.
  EXPECT_EQ(dynamic_cast<TControl*>(again[0])->GetLeft(), 26);
}

TEST_F(DesignUndoTest, TextThatHoldsNoComponentsTheFormCanTakeIsRefusedAndAddsNothing) {
  const char* bad[] = {
      "",
      "just words",
      "object Button9: TButton\r\n  Left = 3\r\n",                         // ends inside
      "object Thing1: TNoSuchClass\r\nend\r\n",                              // unknown class
      "object Form2: TForm\r\nend\r\n",                                      // a form
      "object Button9: TButton\r\n  Left = 'text'\r\nend\r\n",              // a bad value
      "object Button9: TButton\r\nend\r\nobject 9Bad: TButton\r\nend\r\n",  // a bad name after a good one
      "object Button9: TButton\r\n  NoSuchProperty = 1\r\nend\r\n",
  };
  // Taken once for all rows, since a refused text must leave the form as it was. The row with a
  // good Button9 before a bad name shows that components already read are removed again.
  const std::string before = FormText();
  const int count = designer_->GetRoot()->GetComponentCount();
  for (const char* text : bad) {
    SCOPED_TRACE(text);
    EXPECT_THROW(designer_->ReadComponentsText(text, nullptr), EDesignError);
    EXPECT_EQ(designer_->GetRoot()->GetComponentCount(), count);
    EXPECT_EQ(FormText(), before);
  }
}

TEST_F(DesignUndoTest, APlaceOfAComponentThatIsNoControlSurvivesSaveAndOpen) {
  for (TFormFileFormat format : {TFormFileFormat::Text, TFormFileFormat::Binary}) {
    const std::string file = root_.Work() + (format == TFormFileFormat::Text ? "/placed.txt" : "/placed.dfm");
    designer_->SaveForm(file, format);
    auto opened = TFormDesigner::OpenForm(file);
    TComponent* timer = opened->GetComponent("Timer1");
    ASSERT_NE(timer, nullptr);
    EXPECT_EQ(timer->GetDesignInfo(), MakeDesignInfo(40, 300));
    // Zero design info on a control shows that the place isn't stored twice.
    EXPECT_EQ(opened->GetComponent("Edit1")->GetDesignInfo(), 0) << "controls keep their place in Left and Top";
  }
  // At 0, 0 nothing is written.
  timer_->SetDesignInfo(0);
  // The end follows straight after the heading, so neither Left nor Top was written. The two
  // spaces before it come from the timer being nested in the form, and the match also needs the
  // timer's other properties to be at their defaults.
  EXPECT_NE(FormText().find("object Timer1: TTimer\r\n  end"), std::string::npos) << FormText();
}

}  // namespace
