// Registration of the built-in control classes and of the message box dialog, done when the
// window layer's library is loaded and again on demand (a test desktop may start afresh).
#include <win/CtlMessageBox.h>

#include "CtlCommon.h"

namespace win {

bool RegisterControlClasses() {
  bool ok = ctl::RegisterButtonClass();
  ok = ctl::RegisterStaticClass() && ok;
  ok = ctl::RegisterEditClass() && ok;
  ok = ctl::RegisterListBoxClasses() && ok;
  ok = ctl::RegisterComboBoxClass() && ok;
  ok = ctl::RegisterScrollBarClass() && ok;
  SetMessageBoxImplementation(RunMessageBoxDialog);
  return ok;
}

namespace ctl {

void EnsureControlClasses() {
  WNDCLASS wc;
  if (!GetClassInfo(nullptr, "COMBOBOX", &wc) || !GetClassInfo(nullptr, "ComboLBox", &wc) ||
      !GetClassInfo(nullptr, "EDIT", &wc))
    RegisterControlClasses();
}

namespace {
// The classes exist as soon as the layer is loaded.
const bool registeredAtLoad = RegisterControlClasses();
}  // namespace

}  // namespace ctl
}  // namespace win
