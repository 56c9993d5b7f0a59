// The fixture of the grid-combo tests: a clean headless desktop on virtual time, a temporary
// settings root, the application initialised, and forms with combos the tests type into and
// click as a person would.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <tamsardset/Dblup1a.h>
#include <testing/TempRoot.h>
#include <vcl/Dialogs.h>
#include <vcl/Forms.h>
#include <vcl/StdCtrls.h>
#include <win/TestDriver.h>
#include <win/Windows.h>

class TTamsardLog : public TObject {
public:
  int dropDowns = 0;
  int newLookups = 0;
  bool cancel = true;
  std::vector<bool> recChanges;
  std::vector<std::string> errors;
  std::vector<std::string> changes;  // the control's text at each OnChange
  void DropDown(TObject*) { ++dropDowns; }
  void Change(TObject* sender) { changes.push_back(static_cast<TControl*>(sender)->GetText()); }
  void NewLookup(TObject*, bool& cancelled) {
    ++newLookups;
    cancelled = cancel;
  }
  void RecChanged(TObject*, bool byIncSearch) { recChanges.push_back(byIncSearch); }
  void Error(TObject*, Exception* e) { errors.push_back(e ? e->GetMessage() : std::string("?")); }
};

class TamsardTest : public ::testing::Test {
protected:
  void SetUp() override {
    root_ = std::make_unique<testing_support::TempRoot>("tamsard");
    driver_ = std::make_unique<win::TestDriver>();
    Application->OnException = TExceptionEvent(&log_, &TTamsardLog::Error);
    Application->OnIdle = nullptr;
    Application->OnMessage = nullptr;
    Application->Initialize();
    // Message dialogs are answered at once; their texts are kept.
    vcl::dialogs::SetDialogHook([this](TCustomForm* dialog) {
      auto* label = dynamic_cast<TLabel*>(dialog->FindComponent("Message"));
      dialogs_.push_back(label ? label->GetCaption() : dialog->GetCaption());
      dialog->SetModalResult(mrOk);
    });
  }
  void TearDown() override {
    vcl::dialogs::SetDialogHook(nullptr);
    Application->OnException = nullptr;
    while (Screen->GetCustomFormCount() > 0) Screen->GetCustomForms(0)->Free();
    driver_.reset();
    root_.reset();
  }
  win::TestDriver& D() { return *driver_; }

  TForm* NewForm(int left = 100, int top = 100, int width = 400, int height = 300) {
    auto* form = new TForm(Application);
    form->SetBounds(left, top, width, height);
    form->SetCaption("Grid combos");
    return form;
  }
  // A combo at 20, 20, 180 wide holding rows of (value, display) or longer.
  TTamsard* NewCombo(TForm* form, TTamsardStyle style, const std::vector<std::vector<std::string>>& rows) {
    auto* c = new TTamsard(form);
    c->SetParent(form);
    c->SetBounds(20, 20, 180, c->GetHeight());
    c->SetStyle(style);
    c->SetRowCount(int(rows.size()) + 1);
    for (const auto& r : rows) c->AddRow(r);
    c->SizeGridToData();
    c->OnDropDown = {&log_, &TTamsardLog::DropDown};
    c->OnLookupRecChanged = {&log_, &TTamsardLog::RecChanged};
    return c;
  }
  void Focus(TForm* form, TWinControl* c) {
    form->Show();
    D().RunUntilIdle();
    c->SetFocus();
    D().RunUntilIdle();
  }
  void ClickOn(TControl* c, int x, int y) {
    TPoint p = c->ClientToScreen(TPoint{x, y});
    D().Click(p.x, p.y);
  }

  std::unique_ptr<testing_support::TempRoot> root_;
  std::unique_ptr<win::TestDriver> driver_;
  TTamsardLog log_;
  std::vector<std::string> dialogs_;
};
