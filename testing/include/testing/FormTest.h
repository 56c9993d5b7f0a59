// The fixture of tests that drive forms: a clean headless desktop on virtual time, a
// temporary settings root, the application initialised, and scripts that run when the
// application's loop goes idle (inside a modal form's loop too), as a person acting on what
// the screen shows. For test programs linking the control library.
#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <testing/TempRoot.h>
#include <vcl/Forms.h>
#include <win/TestDriver.h>
#include <win/Windows.h>

namespace testing_support {

class TIdleScripts : public TObject {
public:
  std::vector<std::function<void()>> scripts;
  void Idle(TObject*, bool& done) {
    if (scripts.empty()) return;
    auto script = scripts.front();
    scripts.erase(scripts.begin());
    script();
    done = false;
  }
};

class FormTest : public ::testing::Test {
protected:
  void SetUp() override {
    root_ = std::make_unique<testing_support::TempRoot>("formtest");
    driver_ = std::make_unique<win::TestDriver>();
    Application->OnException = nullptr;
    Application->OnIdle = TIdleEvent(&idle_, &TIdleScripts::Idle);
    Application->OnMessage = nullptr;
    Application->Initialize();
  }
  void TearDown() override {
    Application->CancelHint();
    Application->OnIdle = nullptr;
    while (Screen->GetCustomFormCount() > 0) Screen->GetCustomForms(0)->Free();
    driver_.reset();
    root_.reset();
  }
  win::TestDriver& D() { return *driver_; }
  void WhenIdle(std::function<void()> script) { idle_.scripts.push_back(std::move(script)); }
  // A plain form shown on the desktop at 100, 100.
  TForm* NewForm(int width = 400, int height = 300) {
    auto* form = new TForm(Application);
    form->SetBounds(100, 100, width, height);
    return form;
  }
  template <class T>
  T* Add(TWinControl* parent, int x, int y, int w = -1, int h = -1) {
    TComponent* owner = dynamic_cast<TCustomForm*>(parent);
    if (!owner) owner = GetParentForm(parent);
    auto* c = new T(owner ? owner : parent);
    c->SetParent(parent);
    c->SetBounds(x, y, w < 0 ? c->GetWidth() : w, h < 0 ? c->GetHeight() : h);
    return c;
  }
  // Clicks a control at a point of its client area (its middle by default).
  void ClickOn(TControl* c, int x = -1, int y = -1) {
    TPoint p = c->ClientToScreen(TPoint{x < 0 ? c->GetWidth() / 2 : x, y < 0 ? c->GetHeight() / 2 : y});
    D().Click(p.x, p.y);
  }
  std::string Root() const { return root_->Work(); }

  std::unique_ptr<testing_support::TempRoot> root_;
  std::unique_ptr<win::TestDriver> driver_;
  TIdleScripts idle_;
};

}  // namespace testing_support
