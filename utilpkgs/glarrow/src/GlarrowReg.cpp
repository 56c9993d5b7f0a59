// The package's exports for the IDE's design host: TEyes goes on the palette page "Samples",
// with a component editor whose one verb shows the package's about box.
#include <glarrow/Eyes.h>

#include <ide/DsgnIntf.h>
#include <ide/Packages.h>
#include <vcl/Forms.h>
#include <vcl/StdCtrls.h>

#include <algorithm>
#include <memory>

namespace {

const TPackageUnit kUnits[] = {{"Eyes", nullptr, nullptr}};

// The about box: the package, the control it holds, and an OK button.
class TEyesAbout : public TForm {
public:
  explicit TEyesAbout(TComponent* owner) : TForm(owner) {
    SetName("EyesAbout");
    SetCaption("About Glarrow");
    SetBorderStyle(bsDialog);
    SetPosition(poScreenCenter);
    const char* const lines[] = {"Glarrow eyes", "TEyes: a pair of eyes whose pupils",
                                 "follow the mouse pointer anywhere on the screen."};
    // The box is as wide as its longest line needs in the dialog's font.
    int top = 12, width = 200;
    for (const char* text : lines) {
      auto* label = new TLabel(this);
      label->SetParent(this);
      label->SetAutoSize(true);
      label->SetCaption(text);
      label->SetLeft(16);
      label->SetTop(top);
      width = std::max(width, label->GetWidth() + 32);
      top += text == lines[0] ? 28 : 18;
    }
    SetClientWidth(width);
    SetClientHeight(top + 44);
    auto* ok = new TButton(this);
    ok->SetParent(this);
    ok->SetName("OkButton");
    ok->SetCaption("OK");
    ok->SetDefault(true);
    ok->SetCancel(true);
    ok->SetModalResult(mrOk);
    ok->SetBounds((width - 75) / 2, top + 10, 75, 25);
  }
};

class TEyesEditor : public TComponentEditor {
public:
  using TComponentEditor::TComponentEditor;
  int GetVerbCount() override { return 1; }
  std::string GetVerb(int) override { return "About..."; }
  void ExecuteVerb(int) override {
    std::unique_ptr<TEyesAbout> box(new TEyesAbout(nullptr));
    box->ShowModal();
  }
};

}  // namespace

extern "C" const TPackageInfo* PackageInfo() {
  static const TPackageInfo info{"Glarrow eyes", nullptr, kUnits,
                                 static_cast<int>(sizeof kUnits / sizeof kUnits[0])};
  return &info;
}

extern "C" void Register() {
  RegisterComponentEditor<TEyesEditor>(TEyes::StaticClass());
  RegisterComponents("Samples", {TEyes::StaticClass()});
}
