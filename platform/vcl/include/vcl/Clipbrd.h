// The clipboard object of the control library over the window layer's clipboard: text, bitmaps
// and pictures (placed as CF_BITMAP; the window layer offers CF_DIB from them too), format
// queries and raw handles. `Clipboard()` is the one object of the process.
#pragma once
#include <classes/Persistent.h>
#include <win/Windows.h>

#include <string>

class TClipboard : public TPersistent {
  DECLARE_CLASS(TClipboard, TPersistent)
public:
  TClipboard() = default;
  ~TClipboard() override;

  // Opens the clipboard for a run of calls (nesting counted; each call below opens it itself
  // too). EClipboardException "Cannot open clipboard" when another window holds it.
  void Open();
  void Close();
  // Removes everything from the clipboard.
  void Clear();

  bool HasFormat(Word format) const;
  int GetFormatCount() const;
  // The index-th format offered, in the order the clipboard lists them.
  Word GetFormats(int index) const;

  // CF_TEXT; "" when the clipboard holds no text.
  std::string GetAsText() const;
  void SetAsText(const std::string& text);
  // At most size - 1 characters and a NUL into buffer; the count copied.
  int GetTextBuf(char* buffer, int size) const;
  void SetTextBuf(const char* buffer) { SetAsText(buffer ? buffer : ""); }

  // The clipboard's handle of a format (owned by the clipboard), or null.
  HANDLE GetAsHandle(Word format) const;
  // Gives the handle to the clipboard, replacing what it held.
  void SetAsHandle(Word format, HANDLE value);

  // A TBitmap, or a TPicture holding one, is placed as CF_BITMAP (a copy); null clears.
  // Anything else: EConvertError as TPersistent's Assign.
  void Assign(TPersistent* source) override;

protected:
  // Pasting: a TBitmap or TPicture takes a copy of the clipboard's bitmap; EInvalidGraphic
  // "Unsupported clipboard format" when it holds none.
  void AssignTo(TPersistent* dest) override;

private:
  void Adding();
  int openCount_ = 0;
  bool emptied_ = false;
};

RTL_DECLARE_EXCEPTION(EClipboardException, Exception)

TClipboard* Clipboard();
// Replaces the process's clipboard object; returns the old one (the caller frees it).
TClipboard* SetClipboard(TClipboard* clipboard);
