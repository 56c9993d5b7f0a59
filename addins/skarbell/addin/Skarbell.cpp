// SKARBELL: the property and code-snippet add-in of the older IDE. Its entry registers the
// quick-code expert and the property expert; each puts one item on the Tools menu, directly
// after "ToolsOptionsItem" (so the property item ends up above the quick-code item).
#include "CodeForm.h"
#include "PropForm.h"

#include <ide/ToolIntf.h>
#include <rtl/Exceptions.h>
#include <skarbell/CodeParser.h>
#include <skarbell/PropGen.h>

#include <string>

namespace {

TIdeServices* g_services = nullptr;
bool g_started = false;

struct TExpertText {
  const char* Name;
  const char* IdString;
  const char* Caption;
  const char* ItemName;
  const char* Hint;
};

const TExpertText kCodeExpert = {"Dellmoor Quick Code Expert", "Dellmoor.QuickCodeExpert", "Quick Code Expert",
                                 "ToolsQuickCodeExpertItem", "Displays the quick code expert"};
const TExpertText kPropExpert = {"Dellmoor Property Expert", "Dellmoor.PropertyExpert", "Property Expert",
                                 "ToolsPropertyExpertItem", "Displays the property expert"};

class TSkarbellExpert : public TIExpert {
public:
  explicit TSkarbellExpert(const TExpertText& text) : text_(text) {
    TIdeMainMenu* menu = g_services->IdeMenuBar();
    TIdeMenuItem* anchor = menu ? menu->MenuItemNamed("ToolsOptionsItem") : nullptr;
    TIdeMenuItem* parent = anchor ? anchor->ItemOwner() : nullptr;
    if (parent) {
      item_ = parent->ItemAddChild(anchor->ItemPlace() + 1, text_.Caption, text_.ItemName, text_.Hint, 0, 0, 0,
                                   mfEnabled | mfVisible, TIdeMenuClick(this, &TSkarbellExpert::Click));
    }
    ReleaseRef(parent);
    ReleaseRef(anchor);
    ReleaseRef(menu);
  }
  bool HasItem() const { return item_ != nullptr; }

  std::string ExpertName() override { return Guard([&] { return std::string(text_.Name); }); }
  int ExpertStyle() override { return esAddIn; }
  std::string ExpertIdString() override { return Guard([&] { return std::string(text_.IdString); }); }

protected:
  ~TSkarbellExpert() override {
    if (item_) {
      item_->ItemRemove();
      ReleaseRef(item_);
    }
  }
  virtual void Run() = 0;

private:
  // An exception never leaves the library from these calls: its message goes to the IDE.
  template <typename F>
  std::string Guard(F f) {
    try {
      return f();
    } catch (const Exception& e) {
      if (g_services) g_services->IdeReportError(e.GetMessage());
    }
    return {};
  }
  void Click(TIdeMenuItem* sender) {
    if (sender != item_) return;  // only its own item
    Run();
  }

  const TExpertText& text_;
  TIdeMenuItem* item_ = nullptr;
};

class TCodeExpert : public TSkarbellExpert {
public:
  TCodeExpert() : TSkarbellExpert(kCodeExpert) {}

protected:
  void Run() override {
    // One window at most, owned by the application; found by its name so that nothing
    // dangles when the application frees it first.
    auto* form = dynamic_cast<TfrmCodeForm*>(Application->FindComponent("frmCodeForm"));
    if (!form) form = new TfrmCodeForm(Application, g_services);
    form->Reset();
    if (form->GetWindowState() == wsMinimized) form->SetWindowState(wsNormal);
    form->Show();
  }
};

class TPropExpert : public TSkarbellExpert {
public:
  TPropExpert() : TSkarbellExpert(kPropExpert) {}

protected:
  void Run() override {
    // One wizard at most, owned by the application and reused; opening it may raise the
    // parser's or the wizard's errors, which reach the IDE.
    auto* form = dynamic_cast<TfrmProperties*>(Application->FindComponent("frmProperties"));
    if (!form) form = new TfrmProperties(Application, g_services);
    form->Open();
    form->ShowModal();
  }
};

void Terminate() {}

// Registers a new expert when it got its menu item; without the anchor item there is nothing
// to click, so the expert is reported and released instead of calling through a null item.
void Register(TSkarbellExpert* expert, TExpertRegisterProc registerProc) {
  if (expert->HasItem()) {
    registerProc(expert);
    return;
  }
  g_services->IdeReportError(expert->ExpertName() + ": the Tools menu has no item \"ToolsOptionsItem\"");
  expert->DropRef();
}

}  // namespace

extern "C" __attribute__((visibility("default"))) bool INITEXPERT0016(TIdeServices* services,
                                                                     TExpertRegisterProc registerProc,
                                                                     TExpertTerminateProc& terminate) {
  if (g_started) return false;
  g_started = true;
  g_services = services;
  terminate = &Terminate;
  if (!services) return true;
  Register(new TCodeExpert, registerProc);
  Register(new TPropExpert, registerProc);
  return true;
}
