// The edit window's dialogs over the control layer's common dialogs.
#include "QuilletDialogs.h"

#include <quillet/Quillet.h>

#include <gdi/Graphics.h>
#include <vcl/Dialogs.h>
#include <win/Window.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>

namespace quillet::dialogs {

void SplitFileMask(const std::string& mask, std::string& defaultExt, std::string& filter) {
  std::vector<std::string> parts;
  std::string part;
  for (char c : mask) {
    if (c == '/') parts.push_back(part), part.clear();
    else part += c;
  }
  // Keeps a last part that has no closing slash, so the mask's final slash is optional.
  if (!part.empty()) parts.push_back(part);
  defaultExt = parts.empty() ? std::string() : parts[0];
  filter.clear();
  // Parts after the extension go in pairs; a description left without a pattern is dropped.
  for (std::size_t i = 1; i + 1 < parts.size(); i += 2) {
    if (!filter.empty()) filter += '|';
    filter += parts[i] + '|' + parts[i + 1];
  }
}

// On cancel, name keeps its old value; an empty name also counts as no choice.
bool AskFileName(HWND, bool save, const std::string& mask, const std::string& current, std::string& name) {
  std::unique_ptr<TOpenDialog> dialog(save ? new TSaveDialog(nullptr) : new TOpenDialog(nullptr));
  std::string ext, filter;
  SplitFileMask(mask, ext, filter);
  dialog->SetDefaultExt(ext);
  dialog->SetFilter(filter);
  dialog->SetFileName(current);
  TOpenOptions options{ofHideReadOnly};
  if (save) options.Include(ofOverwritePrompt);
  else options.Include(ofFileMustExist);
  dialog->SetOptions(options);
  if (!dialog->Execute()) return false;
  name = dialog->GetFileName();
  return !name.empty();
}

bool AskLine(HWND, long current, long count, long& line) {
  std::string value = std::to_string(current);
  if (!InputQuery("Go to Line", "Line number (1-" + std::to_string(count) + "):", value)) return false;
  char* end = nullptr;
  long n = std::strtol(value.c_str(), &end, 10);
  if (value.empty() || !end || *end || n < 1 || n > count) return false;
  line = n;
  return true;
}

bool AskFont(HWND, LOGFONT& font) {
  TFontDialog dialog(nullptr);
  HFONT shown = CreateFontIndirect(&font);
  dialog.GetFont()->SetHandle(shown);
  DeleteObject(shown);
  if (!dialog.Execute()) return false;
  return GetObject(dialog.GetFont()->GetHandle(), sizeof font, &font) != 0;
}

// The find and replace dialogs of one window: their events become the window's search messages.
class TSearch : public TObject {
public:
  explicit TSearch(HWND edit) : edit_(edit) {}
  ~TSearch() override {
    // The dialogs are created without an owner, so they are deleted here; one never shown is still
    // null.
    delete find_;
    delete replace_;
  }
  // Each dialog is made the first time it is asked for and reused later, but its texts are fetched
  // from the window again at every call.
  void Show(bool replace) {
    if (replace && !replace_) {
      replace_ = new TReplaceDialog(nullptr);
      replace_->OnFind = TNotifyEvent(this, &TSearch::Find);
      replace_->OnReplace = TNotifyEvent(this, &TSearch::Replace);
    } else if (!replace && !find_) {
      find_ = new TFindDialog(nullptr);
      find_->OnFind = TNotifyEvent(this, &TSearch::Find);
    }
    TFindDialog* d = replace ? replace_ : find_;
    char text[132] = {};
    std::uint32_t room = 128;
    // The message takes the room for text in the buffer's first four bytes and answers in the same
    // buffer.
    std::memcpy(text, &room, 4);
    SendMessage(edit_, QM_GETSEARCH, 0, LPARAM(text));
    d->SetFindText(text);
    if (replace) {
      // The find text has overwritten the room, so it is set again.
      std::memcpy(text, &room, 4);
      SendMessage(edit_, QM_GETSEARCH, 1, LPARAM(text));
      replace_->SetReplaceText(text);
    }
    d->Execute();
  }

private:
  void Apply(TFindDialog* d) {
    TFindOptions o = d->GetOptions();
    // Clears the bits this dialog decides and keeps the window's others. Searching up for whole
    // words then adds 0x1 and 0x10.
    DWORD flags = DWORD(SendMessage(edit_, QM_GETSEARCHFLAGS, 0, 0)) & ~DWORD(0x113);
    flags |= o.Contains(frDown) ? 0u : 1u;
    if (o.Contains(frWholeWord)) flags |= 0x10;
    if (o.Contains(frMatchCase)) flags |= 0x100;
    SendMessage(edit_, QM_SETSEARCHFLAGS, flags, 0);
    SendMessage(edit_, QM_SETSEARCH, 0, LPARAM(d->GetFindText().c_str()));
  }
  void Find(TObject* sender) {
    auto* d = static_cast<TFindDialog*>(sender);
    Apply(d);
    SendMessage(edit_, QM_FIND, 0, 0);
  }
  void Replace(TObject*) {
    Apply(replace_);
    SendMessage(edit_, QM_SETSEARCH, 1, LPARAM(replace_->GetReplaceText().c_str()));
    SendMessage(edit_, QM_FIND, replace_->GetOptions().Contains(frReplaceAll) ? 2 : 1, 0);
  }

  HWND edit_;
  TFindDialog* find_ = nullptr;
  TReplaceDialog* replace_ = nullptr;
};

std::map<HWND, std::unique_ptr<TSearch>>& Searches() {
  static std::map<HWND, std::unique_ptr<TSearch>> searches;
  return searches;
}

void ShowSearch(HWND edit, bool replace) {
  auto& s = Searches()[edit];
  if (!s) s = std::make_unique<TSearch>(edit);
  s->Show(replace);
}

// Erasing deletes the window's dialogs too, and does nothing if none were shown. Without it, a new
// window given the same handle would get the old entry.
void Forget(HWND edit) { Searches().erase(edit); }

}  // namespace quillet::dialogs
