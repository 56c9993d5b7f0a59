// TMyBuffer: the source buffer of the Lodriner add-in. It walks a Pascal source in the
// editor pack's editor paragraph by paragraph and gives the check loop only the words inside
// string literals (mode 0) or inside comments (mode 1), asking the editor window's syntax
// attributes whether a quote or a comment mark is real. Menu accelerators ("&") are taken out
// of a checked word and put back into its replacement.
//
// While a TMyBuffer exists the process's word characters include "&" (and, in mode 0, not the
// apostrophe); destroying it restores the base set.
#pragma once
#include <spell/EditAdapters.h>
#include <spell/LodrinSyntax.h>

#include <functional>
#include <string>

class TMyBuffer : public TOrvanelEditor {
public:
  // syntax: the attributes of the editor's lines (may be null: every attribute is unknown);
  // replacements keep it aligned with the text.
  TMyBuffer(TOvcCustomEditor* editor, TSyntaxList* syntax);
  ~TMyBuffer() override;

  int GetMode() const { return mode_; }
  void SetMode(int mode);
  std::string GetNextWord() override;
  void ReplaceWord(const std::string& text) override;
  void BackToWordStart() override {}

  // Asks the user about a replacement whose accelerator letter changed: the text with "&"
  // is shown in an input box; false when cancelled. Tests replace it.
  std::function<bool(std::string& text)> AskAccelerator;

private:
  char Attr(int col) const;  // of the current paragraph; 0 unknown

  TSyntaxList* syntax_;
  int mode_ = 0;
  bool inside_ = false;
  // Characters scanned since messages last ran: the scan lets them run every kPumpEvery
  // characters and at every paragraph's start, so the window stays responsive while a pump
  // (a fraction of a microsecond) does not cost more than the scan of the character itself.
  static constexpr unsigned kPumpEvery = 64;
  unsigned sincePump_ = 0;
  int accelPos_ = 0;
  char accelLetter_ = 0;
  std::string lastWord_;
};
