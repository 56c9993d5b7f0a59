// The source buffer: words of string literals or of comments only.
#include <spell/MyBuffer.h>

#include <orvanel/OvcEditor.h>
#include <rtl/CodePage.h>
#include <rtl/MessagePump.h>
#include <vcl/Dialogs.h>

TMyBuffer::TMyBuffer(TOvcCustomEditor* editor, TSyntaxList* syntax) : TOrvanelEditor(editor), syntax_(syntax) {
  AskAccelerator = [](std::string& text) { return InputQuery("Replace Word", "Replace With:", text); };
  SetMode(0);
}

// The word-character set is shared through SpellWordChars(), so the changes SetMode made must not
// outlive this buffer.
TMyBuffer::~TMyBuffer() {
  TWordChars& chars = SpellWordChars();
  chars.Exclude('&');
  chars.Include('\'');
}

// Both modes count '&' as a word character, so "S&ave" arrives as one word. The apostrophe is left
// out for strings, where it is the delimiter GetNextWord must see, and kept for comments, so
// "don't" stays whole.
void TMyBuffer::SetMode(int mode) {
  mode_ = mode;
  TWordChars& chars = SpellWordChars();
  chars.Include('&');
  if (mode == 0) chars.Exclude('\'');
  else chars.Include('\'');
}

char TMyBuffer::Attr(int col) const { return syntax_ ? syntax_->AttributeAt(GetParagraph(), col) : 0; }

// Skips ahead to a word character while inside_ is set, then lets the base class take the word.
// inside_ survives between calls, so a scan resumes in the middle of a literal or comment. An
// empty result means the text is exhausted.
std::string TMyBuffer::GetNextWord() {
  const TWordChars& chars = SpellWordChars();
  for (;;) {
    const std::string& text = GetText();
    int pos = GetPosition();
    const int length = static_cast<int>(text.size());
    auto at = [&](int p) { return p >= 1 && p <= length ? static_cast<unsigned char>(text[p - 1]) : 0; };
    if (pos <= 1) sincePump_ = kPumpEvery;  // a paragraph's start
    while (pos <= length && !(chars.Contains(at(pos)) && inside_)) {
      if (++sincePump_ >= kPumpEvery) {
        sincePump_ = 0;
        ProcessPendingMessages();
      }
      const unsigned char c = at(pos);
      if (mode_ == 0) {
        if (c == '\'') {
          const char a = Attr(pos);
          // A doubled apostrophe toggles twice and so leaves the state unchanged. Attribute 0,
          // also given without a syntax list, is accepted as well.
          if (a == 's' || a == 0) inside_ = !inside_;
        }
      } else {
        const unsigned char next = at(pos + 1);
        if (c == '{' || (c == '(' && next == '*') || (c == '/' && next == '/')) {
          const char a = Attr(pos + 1);
          if (a == 'c' || a == 0) inside_ = true;
        } else if (c == '}') {
          // If the next character is still comment, as in "{a}{b}", the state stays on.
          if (Attr(pos + 1) != 'c') inside_ = false;
        } else if (c == ')' && pos > 1 && at(pos - 1) == '*') {
          inside_ = false;
        }
      }
      ++pos;
    }
    SetPosition(pos);
    if (pos > length) {
      // Past the paragraph: on to the next one that holds text.
      int para = GetParagraph();
      const int count = GetEditor()->GetParaCount();
      if (para >= count) {
        inside_ = false;
        lastWord_.clear();
        return std::string();
      }
      do ++para;
      while (para < count && GetEditor()->GetPara(para).empty());
      SetParagraph(para);
      if (mode_ == 1 && inside_ && Attr(1) != 'c') inside_ = false;  // a "//" or closed comment ends with its line
      if (GetText().empty()) {
        inside_ = inside_ && mode_ == 1;
        lastWord_.clear();
        return std::string();
      }
      continue;
    }
    std::string word = TAbsBuffer::GetNextWord();
    // Kept with its '&', so a cancelled ReplaceWord can put it back.
    lastWord_ = word;
    accelPos_ = 0;
    accelLetter_ = 0;
    if (word.size() >= 2) {
      const size_t amp = word.find('&');
      if (amp != std::string::npos) {
        if (amp + 1 < word.size() && word[amp + 1] == '&') continue;  // "&&" is never checked
        // For "S&ave", accelPos_ becomes 2, accelLetter_ 'a', and "Save" is returned for checking.
        accelPos_ = static_cast<int>(amp) + 1;
        accelLetter_ = amp + 1 < word.size() ? word[amp + 1] : 0;
        word.erase(amp, 1);
      }
    }
    return word;
  }
}

void TMyBuffer::ReplaceWord(const std::string& text) {
  std::string replacement = text;
  if (replacement.find('&') == std::string::npos && accelPos_ > 0 &&
      accelPos_ < static_cast<int>(replacement.size())) {
    // With accelPos_ 2, "Save" becomes "S&ave" and index 2 holds the letter after the '&'. The
    // user is asked only when that letter differs from the old accelerator.
    replacement.insert(replacement.begin() + (accelPos_ - 1), '&');
    const char letter = replacement[accelPos_];
    if (letter != accelLetter_) {
      std::string asked = OemToAnsi(replacement);
      if (AskAccelerator && AskAccelerator(asked)) replacement = AnsiToOem(asked);
      else replacement = lastWord_;  // cancelled: the word as it stood
    }
  }
  if (mode_ == 0) {  // inside a literal an apostrophe is written twice, or it would end it
    std::string doubled;
    for (char c : replacement) {
      doubled.push_back(c);
      if (c == '\'') doubled.push_back(c);
    }
    replacement = doubled;
  }
  // Measured before the replacement, because Splice needs the old word's extent to keep the
  // attributes aligned with the changed text.
  const int start = GetWordStart(), oldLength = GetWordEnd() - GetWordStart();
  TOrvanelEditor::ReplaceWord(replacement);
  if (syntax_) syntax_->Splice(GetParagraph(), start, oldLength, static_cast<int>(replacement.size()));
}
