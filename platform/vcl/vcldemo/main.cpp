// vcldemo: a small form of custom-painted controls, shown on the desktop (SDL2 with a
// display, headless otherwise; COLLECTION_SCREENSHOT=file.png writes the screen and ends).
#include <cstdio>
#include <cstdlib>

#include <classes/Published.h>
#include <gdi/Graphics.h>
#include <vcl/Forms.h>
#include <win/Windows.h>

// A round lamp that changes colour when clicked.
class TLamp : public TCustomControl {
  DECLARE_CLASS(TLamp, TCustomControl)
public:
  explicit TLamp(TComponent* owner) : TCustomControl(owner) {
    SetBounds(0, 0, 60, 60);
    SetTabStop(true);
  }
  bool GetOn() const { return on_; }
  void SetOn(bool value) {
    on_ = value;
    Invalidate();
  }

protected:
  void Paint() override {
    TCanvas* c = GetCanvas();
    c->GetBrush()->SetColor(GetColor());
    c->FillRect(GetClientRect());
    c->GetBrush()->SetColor(on_ ? clLime : clGreen);
    c->GetPen()->SetColor(Focused() ? clNavy : clBlack);
    c->GetPen()->SetWidth(Focused() ? 3 : 1);
    c->Ellipse(4, 4, GetWidth() - 4, GetHeight() - 4);
  }
  void Click() override {
    SetOn(!on_);
    TCustomControl::Click();
  }
  void KeyPress(char& key) override {
    if (key == ' ') SetOn(!on_);
    TCustomControl::KeyPress(key);
  }

private:
  bool on_ = false;
};

IMPLEMENT_CLASS(TLamp) {
  Published<&TLamp::GetOn, &TLamp::SetOn>("On", false);
  Published<&TLamp::GetColor, &TLamp::SetColor>("Color", clBtnFace).Type(TypeInfo_TColor());
  Published<&TLamp::OnClick>("OnClick");
}

class TDemoForm : public TForm {
  DECLARE_CLASS(TDemoForm, TForm)
public:
  explicit TDemoForm(TComponent* owner) : TForm(owner) { InitForm(); }
  void LampClick(TObject* sender) {
    int on = 0;
    for (int i = 0; i < GetComponentCount(); ++i)
      if (auto* lamp = dynamic_cast<TLamp*>(GetComponents(i))) on += lamp->GetOn() ? 1 : 0;
    SetCaption("Lamps on: " + std::to_string(on));
  }
};

IMPLEMENT_CLASS(TDemoForm) { PublishedMethod("LampClick", &TDemoForm::LampClick); }

TDemoForm* DemoForm = nullptr;

int main() {
  // Without a display the desktop is in memory only: show it as a picture instead.
  if (win::IsHeadless() && !std::getenv("COLLECTION_SCREENSHOT")) {
    setenv("COLLECTION_SCREENSHOT", "vcldemo.png", 1);
    std::printf("vcldemo: no display; the screen goes to vcldemo.png\n");
  }
  RegisterClasses({TLamp::StaticClass(), TDemoForm::StaticClass()});
  Application->Initialize();
  Application->SetTitle("Control library demo");
  Application->CreateForm(&DemoForm);
  Application->Run();
  return 0;
}
