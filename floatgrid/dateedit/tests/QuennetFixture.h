// The fixture of the date edit tests: the shared form-test fixture (headless desktop, virtual
// clock, temporary settings root) with English locale settings, the clock set to a chosen day,
// and helpers that put a date edit on a form and type into it as a person would.
#pragma once
#include <testing/FormTest.h>

#include <dateedit/DatEdit.h>
#include <rtl/Clock.h>
#include <rtl/DateTime.h>
#include <rtl/FormatSettings.h>
#include <win/System.h>

#include <string>
#include <vector>

// Records what a date edit reports.
class TQuennetLog : public TObject {
public:
  int changes = 0;
  int dropDowns = 0;
  int closeUps = 0;
  int badDates = 0;
  TBadDateAction answer = TBadDateAction::daContinue;
  std::vector<std::string> errors;
  void Change(TObject*) { ++changes; }
  void DropDown(TObject*, TDropDownState) { ++dropDowns; }
  void CloseUp(TObject*) { ++closeUps; }
  void BadDate(TObject*, TBadDateAction& action) {
    ++badDates;
    action = answer;
  }
  void Error(TObject*, Exception* e) { errors.push_back(e ? e->GetMessage() : std::string("?")); }
};

class QuennetTest : public testing_support::FormTest {
protected:
  void SetUp() override {
    FormTest::SetUp();
    ResetFormatSettings();
    SetToday(2026, 12, 17);
    Application->OnException = TExceptionEvent(&log_, &TQuennetLog::Error);
    win::SoundLog().clear();
  }
  void TearDown() override {
    Application->OnException = nullptr;
    FormTest::TearDown();
    ResetFormatSettings();
  }
  void SetToday(Word y, Word m, Word d) { D().Clock().SetNow(EncodeDate(y, m, d) + 0.5); }
  // A date edit on form at 20, 20, 160 wide, laid out by the custom edit format (the display
  // format follows it), loaded as a form would load it: blank.
  template <class T = TQuennet>
  T* NewEdit(TForm* form, const std::string& editFormat, int x = 20, int y = 20) {
    auto* edit = new T(form);
    edit->SetParent(form);
    edit->SetBounds(x, y, 160, edit->GetHeight());
    edit->SetCustomEditFormat(editFormat);
    edit->Loaded();
    edit->OnChange = {&log_, &TQuennetLog::Change};
    edit->OnDropDown = {&log_, &TQuennetLog::DropDown};
    edit->OnCloseUp = {&log_, &TQuennetLog::CloseUp};
    edit->OnBadDate = {&log_, &TQuennetLog::BadDate};
    return edit;
  }
  // Shows the form and gives the edit the focus as tabbing into it would.
  void Focus(TForm* form, TWinControl* edit) {
    form->Show();
    D().RunUntilIdle();
    edit->SetFocus();
    D().RunUntilIdle();
  }
  static int Beeps() {
    int n = 0;
    for (const auto& e : win::SoundLog())
      if (e.messageBeep) ++n;
    return n;
  }
  TQuennetLog log_;
};
