// Prompts of the backup component through the window layer's message box.
#include <backup/MessageBoxPrompts.h>

#include <win/Messages.h>
#include <win/System.h>

namespace backup {

namespace {

const char* CaptionOf(PromptStyle style) {
  switch (style) {
    case PromptStyle::Warning: return "Warning";
    case PromptStyle::Error: return "Error";
    default: return "Confirmation";
  }
}

UINT IconOf(PromptStyle style) {
  switch (style) {
    case PromptStyle::Warning: return MB_ICONWARNING;
    case PromptStyle::Error: return MB_ICONERROR;
    default: return MB_ICONQUESTION;
  }
}

// The system button set nearest to the offered buttons (All has none of its own).
UINT ButtonsOf(unsigned buttons) {
  bool yes = buttons & pbYes, no = buttons & pbNo, ok = buttons & pbOK, cancel = buttons & pbCancel;
  if (yes && no) return cancel ? MB_YESNOCANCEL : MB_YESNO;
  if (ok && cancel) return MB_OKCANCEL;
  if (yes) return cancel ? MB_YESNOCANCEL : MB_YESNO;
  return cancel && !ok ? MB_OKCANCEL : MB_OK;
}

// The answer when the box gave no offered button.
PromptButton Dismissed(unsigned buttons) {
  if (buttons & pbCancel) return pbCancel;
  if (buttons & pbNo) return pbNo;
  return (buttons & pbOK) ? pbOK : pbYes;
}

}  // namespace

PromptButton MessageBoxPrompt(const PromptRequest& request) {
  unsigned offered = request.buttons ? request.buttons : unsigned(pbOK);
  UINT type = ButtonsOf(offered) | IconOf(request.style);
  int id = ::MessageBox(nullptr, request.text.c_str(), CaptionOf(request.style), type);
  PromptButton answer;
  switch (id) {
    case IDOK: answer = pbOK; break;
    case IDCANCEL: answer = pbCancel; break;
    case IDYES: answer = pbYes; break;
    case IDNO: answer = pbNo; break;
    default: return Dismissed(offered);
  }
  // An OK box may still be answered by its close box (Cancel) and so on: only offered answers
  // go back to the component.
  return (offered & answer) ? answer : Dismissed(offered);
}

void UseMessageBoxPrompts() { SetPromptHandler(&MessageBoxPrompt); }

}  // namespace backup
