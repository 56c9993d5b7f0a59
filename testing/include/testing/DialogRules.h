// The rules every dialog keeps, as checks a test runs on a dialog form it has built: each
// accelerator (the letter after '&' in a caption) leads to one visible control only, and a
// dialog with a Close or Cancel button has one that Escape reaches.
#pragma once
#include <gdi/Graphic.h>
#include <vcl/Controls.h>
#include <vcl/StdCtrls.h>

#include <map>
#include <string>
#include <vector>

namespace testing_support {

// The accelerator of a caption: the character after a single '&', upper-cased; 0 when none.
inline char AcceleratorOf(const std::string& caption) {
  for (std::size_t i = 0; i + 1 < caption.size(); ++i) {
    if (caption[i] != '&') continue;
    if (caption[i + 1] == '&') {
      ++i;
      continue;
    }
    char c = caption[i + 1];
    return (c >= 'a' && c <= 'z') ? char(c - 32) : c;
  }
  return 0;
}

namespace detail {
inline bool ShowsAccelerator(TControl* c) {
  if (auto* label = dynamic_cast<TCustomLabel*>(c)) return label->GetShowAccelChar();
  return dynamic_cast<TButtonControl*>(c) || dynamic_cast<TCustomGroupBox*>(c);
}
inline void CollectAccelerators(TWinControl* parent, std::map<char, std::vector<std::string>>& seen) {
  for (int i = 0; i < parent->GetControlCount(); ++i) {
    TControl* c = parent->GetControls(i);
    if (!c->GetVisible()) continue;
    if (ShowsAccelerator(c))
      if (char a = AcceleratorOf(c->GetCaption()))
        seen[a].push_back(c->GetCaption() + " (" + c->GetName() + ")");
    if (auto* w = dynamic_cast<TWinControl*>(c)) CollectAccelerators(w, seen);
  }
}
}  // namespace detail

// One line per accelerator that more than one visible control of the form uses ("Alt+P:
// &Prior (PriorButton), &Print (PrintButton)"); empty when each leads to one control.
inline std::string DuplicateAccelerators(TWinControl* form) {
  std::map<char, std::vector<std::string>> seen;
  detail::CollectAccelerators(form, seen);
  std::string out;
  for (const auto& [key, users] : seen) {
    if (users.size() < 2) continue;
    out += std::string("Alt+") + key + ":";
    for (const std::string& u : users) out += " " + u;
    out += "\n";
  }
  return out;
}

// One line per visible button, check box, radio button or fixed-size label whose caption (in
// its own font, accelerator marks removed) is wider than the room the control gives it: the
// width less the frame of a button or the box of a check box. Empty when every caption fits.
inline std::string CutCaptions(TWinControl* parent) {
  std::string out;
  TBitmap measure;
  for (int i = 0; i < parent->GetControlCount(); ++i) {
    TControl* c = parent->GetControls(i);
    if (!c->GetVisible()) continue;
    int room = -1;
    if (dynamic_cast<TButton*>(c)) room = c->GetWidth() - 8;
    else if (dynamic_cast<TButtonControl*>(c)) room = c->GetWidth() - 18;
    else if (auto* l = dynamic_cast<TCustomLabel*>(c); l && !l->GetAutoSize() && !l->GetWordWrap()) room = c->GetWidth();
    if (room >= 0) {
      measure.GetCanvas()->GetFont()->Assign(c->GetFont());
      const std::string text = vcl::stdctl::StripAccel(c->GetCaption());
      const int need = measure.GetCanvas()->TextWidth(text);
      if (need > room)
        out += c->GetName() + " '" + text + "' needs " + std::to_string(need) + ", has " + std::to_string(room) + "\n";
    }
    if (auto* w = dynamic_cast<TWinControl*>(c)) out += CutCaptions(w);
  }
  return out;
}

// The visible buttons captioned "Close" or "Cancel" (accelerator marks ignored).
inline std::vector<TButton*> CloseOrCancelButtons(TWinControl* parent) {
  std::vector<TButton*> found;
  for (int i = 0; i < parent->GetControlCount(); ++i) {
    TControl* c = parent->GetControls(i);
    if (!c->GetVisible()) continue;
    if (auto* b = dynamic_cast<TButton*>(c)) {
      const std::string text = vcl::stdctl::StripAccel(b->GetCaption());
      if (text == "Close" || text == "Cancel") found.push_back(b);
    }
    if (auto* w = dynamic_cast<TWinControl*>(c)) {
      auto inner = CloseOrCancelButtons(w);
      found.insert(found.end(), inner.begin(), inner.end());
    }
  }
  return found;
}

}  // namespace testing_support
