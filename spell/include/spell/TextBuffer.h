// Text buffers of the check loop. A buffer is a private copy of some text in the OEM code
// page with a 1-based cursor; the loop takes one word at a time from it and, through it,
// selects, replaces and counts words, without touching the text's owner directly.
//
// TAbsBuffer is the base every adapter derives from. An adapter for a text owner (an edit
// control, an editor paragraph, an entry field) overrides:
//   FillBuffer   load the owner's text with LoadText (converted ANSI to OEM)
//   SelectWord   show the last word (GetWordStart .. GetWordEnd) selected in the owner
//   ReplaceWord  change the word in the owner, then reload
//   GetModified / SetModified / CaretTop / GetTextSize as the owner has them
// and may override GetNextWord to walk several pieces of text (paragraphs) in turn.
// An adapter's constructor ends with FillBuffer (the base cannot call it while it is being
// built). TPCharBuffer is the adapter for a plain text.
//
// The buffer's storage grows with the text, so an owner's text that grows through
// replacements (or one larger than GetTextSize) is always taken whole.
#pragma once
#include <rtl/Object.h>

#include <string>

// The characters words are made of: the apostrophe, 0-9, A-Z, a-z and the OEM accented
// letters 128-165. The set is shared by every buffer; a source-code buffer may change it
// while it exists and restore it with Reset.
class TWordChars {
public:
  TWordChars() { Reset(); }
  bool Contains(unsigned char c) const { return set_[c]; }
  void Include(unsigned char c) { set_[c] = true; }
  void Exclude(unsigned char c) { set_[c] = false; }
  void Reset();

private:
  bool set_[256];
};
TWordChars& SpellWordChars();

// What shows the progress of CountWords (the "Word Count" window). The spell-check
// component installs one; without it words are counted silently.
class TWordCountView {
public:
  virtual ~TWordCountView();
  virtual void Show() = 0;                             // shows the window when hidden
  virtual void Update(int words, int uniqueWords) = 0;  // shows both counts
  virtual void ProcessMessages() = 0;                  // lets pending messages run
  virtual bool Closed() = 0;                           // the user closed the window
};
void SetWordCountView(TWordCountView* view);
TWordCountView* GetWordCountView();

class TAbsBuffer : public TObject {
public:
  explicit TAbsBuffer(TObject* control);
  ~TAbsBuffer() override;

  // Slot-ordered virtual operations.
  virtual bool GetModified() = 0;
  virtual void SetModified(bool value) = 0;
  virtual int CaretTop();  // screen y of the line with the current word; base 0

  virtual int GetTextSize();  // the text's expected size; base 28 671
  // The next word (OEM) from the position on; empty at the end of the text, or when a word
  // of 50 characters ends the check (after the "Aborting spell check" message).
  virtual std::string GetNextWord();
  // Moves the position back to the start of the word it is in.
  virtual void BackToWordStart();
  virtual void FillBuffer() = 0;
  virtual void SelectWord();
  virtual void ReplaceWord(const std::string& text) = 0;
  // Counts the words from the start, and the distinct ones (compared in upper case).
  virtual void CountWords(int& words, int& distinctWords);

  TObject* GetControl() const { return control_; }
  const std::string& GetText() const { return text_; }  // OEM, without the terminating NUL
  int GetTextLength() const { return static_cast<int>(text_.size()) + 1; }  // with the NUL
  int GetPosition() const { return position_; }
  void SetPosition(int position) { position_ = position; }
  int GetWordStart() const { return wordStart_; }
  int GetWordEnd() const { return wordEnd_; }  // one past the word's last character
  bool GetNumbersOnly() const { return numbersOnly_; }
  bool GetMarkup() const { return markup_; }
  void SetMarkup(bool value) { markup_ = value; }
  // Back to the first character.
  void ResetPosition() { position_ = 1; }

protected:
  // Replaces the loaded text (OEM); the position stays where it was.
  void LoadText(const std::string& oemText);

private:
  TObject* control_;
  std::string text_;
  int position_ = 1;
  int wordStart_ = 1;
  int wordEnd_ = 1;
  bool numbersOnly_ = false;
  bool markup_ = false;
};

// A buffer over a plain zero-terminated text, copied as is (already OEM). Replacing a word
// cannot change the source: it reloads it.
class TPCharBuffer : public TAbsBuffer {
public:
  explicit TPCharBuffer(const std::string& text);
  ~TPCharBuffer() override;

  bool GetModified() override { return modified_; }
  void SetModified(bool value) override { modified_ = value; }
  void FillBuffer() override;
  void ReplaceWord(const std::string& text) override;

private:
  std::string source_;
  bool modified_ = false;
};
