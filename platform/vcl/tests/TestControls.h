// Controls and forms of the control layer's tests: a focusable custom-painted box, a
// container panel, a push button with default/cancel handling through CM_DIALOGKEY, a
// graphic swatch, and the form classes read from tests/res/RCDATA.
#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gdi/Gdi.h>
#include <gdi/Graphics.h>
#include <rtl/Clock.h>
#include <testing/TempRoot.h>
#include <vcl/Forms.h>
#include <win/TestDriver.h>
#include <win/Windows.h>

// What the test controls saw, in order ("enter Box1", "exit Box1", "key Box2 65"...).
std::vector<std::string>& TestLog();
std::string JoinLog(const std::vector<std::string>& only_prefixes = {});

class TTestBox : public TCustomControl {
  DECLARE_CLASS(TTestBox, TCustomControl)
  DECLARE_MESSAGE_MAP
public:
  explicit TTestBox(TComponent* owner);
  // What WM_GETDLGCODE answers (DLGC_WANTARROWS lets the box keep the arrow keys).
  UINT dlgCode = 0;
  int paintCount = 0;

protected:
  void Paint() override;
  void KeyDown(Word& key, TShiftState shift) override;
  void KeyPress(char& key) override;
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
  void CMEnter(TMessage& message);
  void CMExit(TMessage& message);
  void WMGetDlgCode(TMessage& message);
};

class TTestPanel : public TCustomControl {
  DECLARE_CLASS(TTestPanel, TCustomControl)
  DECLARE_MESSAGE_MAP
public:
  explicit TTestPanel(TComponent* owner);

protected:
  void Paint() override;
  void CMEnter(TMessage& message);
  void CMExit(TMessage& message);
};

class TTestButton : public TCustomControl {
  DECLARE_CLASS(TTestButton, TCustomControl)
  DECLARE_MESSAGE_MAP
public:
  explicit TTestButton(TComponent* owner);
  bool GetDefault() const { return default_; }
  void SetDefault(bool value) { default_ = value; }
  bool GetCancel() const { return cancel_; }
  void SetCancel(bool value) { cancel_ = value; }
  int GetModalResult() const { return modalResult_; }
  void SetModalResult(int value) { modalResult_ = value; }
  void Click() override;

protected:
  void Paint() override;
  void CMDialogKey(TWMKey& message);

private:
  bool default_ = false;
  bool cancel_ = false;
  int modalResult_ = 0;
};

class TTestSwatch : public TGraphicControl {
  DECLARE_CLASS(TTestSwatch, TGraphicControl)
public:
  explicit TTestSwatch(TComponent* owner);
  int paints = 0;
  int paintCopies = 0;

protected:
  void Paint() override;
};

class TTestForm1 : public TForm {
  DECLARE_CLASS(TTestForm1, TForm)
public:
  explicit TTestForm1(TComponent* owner) : TForm(owner) { InitForm(); }
  template <class T>
  T* Get(const char* name) { return dynamic_cast<T*>(FindComponent(name)); }
  void BoxClick(TObject* sender);
  void Box1Exit(TObject* sender);
  void FormKeyDown(TObject* sender, Word& key, TShiftState shift);
  void FormKeyPress(TObject* sender, char& key);
  void FormCreate(TObject* sender);
  int clicks = 0;
  bool created = false;
  // Keys the form eats when KeyPreview is on.
  Word eatKey = 0;
  char eatChar = 0;
};

class TTestDialog : public TForm {
  DECLARE_CLASS(TTestDialog, TForm)
public:
  explicit TTestDialog(TComponent* owner) : TForm(owner) { InitForm(); }
  template <class T>
  T* Get(const char* name) { return dynamic_cast<T*>(FindComponent(name)); }
};

// The fixture: a temporary settings root, the test driver on a clean headless desktop
// (virtual clock), the test classes registered, and the application's handlers cleared.
class VclTest : public ::testing::Test {
protected:
  void SetUp() override;
  void TearDown() override;
  win::TestDriver& D() { return *driver_; }
  // The screen point of a control's client point.
  POINT ScreenOf(TControl* control, int x, int y);
  // Runs the scripts one by one, each when the application's loop goes idle, as a person
  // acting on what the screen shows.
  void WhenIdle(std::function<void()> script);

  std::unique_ptr<testing_support::TempRoot> root_;
  std::unique_ptr<win::TestDriver> driver_;
};

// The application's OnIdle of the tests: runs the queued scripts.
class TIdleRunner : public TObject {
public:
  std::vector<std::function<void()>> scripts;
  void Idle(TObject* sender, bool& done);
};
TIdleRunner& IdleRunner();
