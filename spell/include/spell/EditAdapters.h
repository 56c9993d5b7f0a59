// The text buffers over controls: the class library's edits and memos (TCEBuffer), the editor
// pack's multi-line editor (TOrvanelEditor, one paragraph at a time) and its entry fields
// (TOrvanelField), and the "Word Count" window that shows CountWords at work (TWordForm).
//
// Every buffer holds the control's text converted ANSI to OEM; positions are 1-based in that
// text. Replacing a word changes the control and reloads the buffer, with the position just
// after the new text.
#pragma once
#include <spell/TextBuffer.h>

#include <vcl/Forms.h>

#include <string>

class TCustomEdit;
class TOvcCustomEditor;
class TOvcBaseEntryField;
class TLabel;
class TButton;
class TFont;

// The height of a line of text in font: |font height x pixels per inch / 72|, rounded.
int SpellLineHeight(TFont* font);

// An edit or a memo of the class library.
class TCEBuffer : public TAbsBuffer {
public:
  explicit TCEBuffer(TCustomEdit* edit);
  ~TCEBuffer() override;

  bool GetModified() override;
  void SetModified(bool value) override;
  // A memo: the client top on screen plus the caret line's distance from the first visible
  // line; an edit: the client top on screen.
  int CaretTop() override;
  int GetTextSize() override;  // the control's text length + 1
  void FillBuffer() override;
  void SelectWord() override;
  void ReplaceWord(const std::string& text) override;
  void CountWords(int& words, int& distinctWords) override;

  TCustomEdit* GetEdit() const { return edit_; }

private:
  TCustomEdit* edit_;
};

// The editor pack's editor, walked paragraph by paragraph: the buffer holds the current
// paragraph, and GetNextWord moves on to the next paragraph at the end of one.
class TOrvanelEditor : public TAbsBuffer {
public:
  explicit TOrvanelEditor(TOvcCustomEditor* editor);
  ~TOrvanelEditor() override;

  bool GetModified() override;
  void SetModified(bool value) override;
  int CaretTop() override;
  std::string GetNextWord() override;
  void FillBuffer() override;
  void SelectWord() override;
  void ReplaceWord(const std::string& text) override;
  void CountWords(int& words, int& distinctWords) override;

  TOvcCustomEditor* GetEditor() const { return editor_; }
  int GetParagraph() const { return para_; }  // from 1
  // Moves to paragraph para (from 1), at its first character, and loads it.
  void SetParagraph(int para);

private:
  TOvcCustomEditor* editor_;
  int para_ = 1;
};

// An entry field of the editor pack.
class TOrvanelField : public TAbsBuffer {
public:
  explicit TOrvanelField(TOvcBaseEntryField* field);
  ~TOrvanelField() override;

  bool GetModified() override;
  void SetModified(bool value) override;
  int CaretTop() override;  // the client top on screen
  void FillBuffer() override;
  void SelectWord() override;
  void ReplaceWord(const std::string& text) override;
  void CountWords(int& words, int& distinctWords) override;

  TOvcBaseEntryField* GetField() const { return field_; }

private:
  TOvcBaseEntryField* field_;
};

// The "Word Count" window: the running counts of words and unique words, and an OK button
// that closes it (which stops the count).
class TWordForm : public TForm, public TWordCountView {
  DECLARE_CLASS(TWordForm, TForm)
public:
  explicit TWordForm(TComponent* owner);
  ~TWordForm() override;

  using TForm::Update;  // the control's repaint stays reachable
  void Show() override;
  void Update(int words, int uniqueWords) override;
  void ProcessMessages() override;
  bool Closed() override;

  TLabel* GetWordsLabel() const { return wordsCount_; }
  TLabel* GetUniqueWordsLabel() const { return uniqueCount_; }
  TButton* GetOkButton() const { return ok_; }

private:
  void OkClick(TObject* sender);

  TLabel* wordsCount_;
  TLabel* uniqueCount_;
  TButton* ok_;
};

// The word count window of the application: made once (owned by the application) and
// installed as the view of CountWords. The buffers above call it before they count.
TWordForm* UseWordForm();
