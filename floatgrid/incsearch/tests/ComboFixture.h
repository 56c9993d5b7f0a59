// The fixture of the incremental-combo tests: a clean headless desktop on virtual time, a
// temporary settings root, the application initialised, and a form with a string-list combo
// that the tests type into and click as a person would.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <brenwickset/Brenwick.h>
#include <rtl/StringList.h>
#include <testing/TempRoot.h>
#include <vcl/Forms.h>
#include <win/TestDriver.h>
#include <win/Windows.h>

// Records what the combo and the application report.
class TComboLog : public TObject {
public:
  int changes = 0;
  int dropDowns = 0;
  int closeUps = 0;
  std::vector<std::string> errors;
  void Change(TObject*) { ++changes; }
  void DropDown(TObject*, TDropDownState) { ++dropDowns; }
  void CloseUp(TObject*) { ++closeUps; }
  void Error(TObject*, Exception* e) { errors.push_back(e ? e->GetMessage() : std::string("?")); }
};

class ComboTest : public ::testing::Test {
protected:
  void SetUp() override {
    root_ = std::make_unique<testing_support::TempRoot>("brenwick");
    driver_ = std::make_unique<win::TestDriver>();
    Application->OnException = TExceptionEvent(&log_, &TComboLog::Error);
    Application->OnIdle = nullptr;
    Application->OnMessage = nullptr;
    Application->Initialize();
  }
  void TearDown() override {
    Application->OnException = nullptr;
    while (Screen->GetCustomFormCount() > 0) Screen->GetCustomForms(0)->Free();
    driver_.reset();
    root_.reset();
  }
  win::TestDriver& D() { return *driver_; }

  TForm* NewForm(int width = 400, int height = 300) {
    auto* form = new TForm(Application);
    form->SetBounds(100, 100, width, height);
    form->SetCaption("Combos");
    return form;
  }
  // A combo on form at 20, 20, 180 wide, with the items (and values) given.
  TBrenwick* NewCombo(TForm* form, const std::vector<std::string>& items,
                      const std::vector<std::string>& values = {}) {
    auto* combo = new TBrenwick(form);
    combo->SetParent(form);
    combo->SetBounds(20, 20, 180, combo->GetHeight());
    TStringList list;
    for (const auto& s : items) list.Add(s);
    combo->SetItems(&list);
    if (!values.empty()) {
      TStringList v;
      for (const auto& s : values) v.Add(s);
      combo->SetValues(&v);
    }
    combo->OnChange = {&log_, &TComboLog::Change};
    combo->OnDropDown = {&log_, &TComboLog::DropDown};
    combo->OnCloseUp = {&log_, &TComboLog::CloseUp};
    return combo;
  }
  // Shows the form and gives the combo the focus as tabbing into it would.
  void Focus(TForm* form, TBrenwick* combo) {
    form->Show();
    D().RunUntilIdle();
    combo->SetFocus();
    D().RunUntilIdle();
  }
  void ClickOn(TControl* c, int x, int y) {
    TPoint p = c->ClientToScreen(TPoint{x, y});
    D().Click(p.x, p.y);
  }
  // The selected text as the user sees it: start and length in characters.
  static std::string Selected(TBrenwick* c) { return c->GetSelText(); }
  std::string Root() const { return root_->Work(); }

  std::unique_ptr<testing_support::TempRoot> root_;
  std::unique_ptr<win::TestDriver> driver_;
  TComboLog log_;
};
