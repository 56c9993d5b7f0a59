// The fixture of the windowed-program tests: a clean headless desktop on virtual time, a
// temporary settings root, the application initialised, scripts run when the loop goes idle
// (inside a modal dialog's loop too) and a PNG reader for probing screenshots of the programs.
#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <testing/TempRoot.h>
#include <vcl/Controls.h>
#include <vcl/Forms.h>
#include <win/TestDriver.h>

class TDemoIdleScripts : public TObject {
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

class DemoFormTest : public ::testing::Test {
protected:
  void SetUp() override {
    root_ = std::make_unique<testing_support::TempRoot>("demoforms");
    driver_ = std::make_unique<win::TestDriver>();
    Application->OnException = nullptr;
    Application->OnIdle = TIdleEvent(&idle_, &TDemoIdleScripts::Idle);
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
  // Clicks a control at a point of its client area (its middle by default).
  void ClickOn(TControl* c, int x = -1, int y = -1) {
    TPoint p = c->ClientToScreen(TPoint{x < 0 ? c->GetWidth() / 2 : x, y < 0 ? c->GetHeight() / 2 : y});
    D().Click(p.x, p.y);
  }
  // Puts the caret at the end of an edit box's text and types over it: Backspaces for what is
  // there, then the text.
  void Retype(TWinControl* edit, const std::string& text) {
    ClickOn(edit);
    D().Key(0x23 /* VK_END */);
    D().Type(std::string(edit->GetText().size(), '\b') + text);
  }
  std::string Root() const { return root_->Work(); }

  std::unique_ptr<testing_support::TempRoot> root_;
  std::unique_ptr<win::TestDriver> driver_;
  TDemoIdleScripts idle_;
};

// A decoded 8-bit RGB(A) PNG, read with python3's zlib as an outside decoder.
struct TDemoPicture {
  int Width = 0, Height = 0;
  std::vector<unsigned char> Rgb;  // 3 bytes a pixel, rows top-down
  bool Load(const std::string& pngFile, const std::string& workFolder);
  unsigned Pixel(int x, int y) const {  // 0xRRGGBB
    size_t i = (size_t(y) * Width + x) * 3;
    return (unsigned(Rgb[i]) << 16) | (unsigned(Rgb[i + 1]) << 8) | Rgb[i + 2];
  }
  // Pixels of a colour within a rectangle (right and bottom excluded).
  int Count(unsigned rgb, int left, int top, int right, int bottom) const;
};

// Runs a program of the collection headless with COLLECTION_SCREENSHOT, in the folder given,
// with extra environment assignments; returns its exit status and output.
int RunProgramForScreenshot(const std::string& program, const std::string& folder, const std::string& png,
                            std::string& output, const std::string& env = "");
