// The buffer base, word scanning and counting, and the plain-text buffer.
#include <spell/TextBuffer.h>

#include <spell/Dictionary.h>

#include <algorithm>
#include <unordered_set>

// Cuts loaded text into words by one shared set of word characters and counts them. GetNextWord
// moves the 1-based position_ forward through text_, leaving the word's bounds in wordStart_ and
// wordEnd_, and an empty result tells its caller to stop. CountWords resets the position and
// repeats that call, so it loses the caller's place in the text.
void TWordChars::Reset() {
  for (int c = 0; c < 256; ++c)
    set_[c] = c == '\'' || (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
              (c >= 128 && c <= 165);
}

TWordChars& SpellWordChars() {
  static TWordChars chars;
  return chars;
}

namespace {
// Only the pointer is kept, so the view must outlive its use here or be replaced with null first.
TWordCountView* g_wordCountView = nullptr;
}

TWordCountView::~TWordCountView() = default;
void SetWordCountView(TWordCountView* view) { g_wordCountView = view; }
TWordCountView* GetWordCountView() { return g_wordCountView; }

TAbsBuffer::TAbsBuffer(TObject* control) : control_(control) {}
TAbsBuffer::~TAbsBuffer() = default;

int TAbsBuffer::CaretTop() { return 0; }
int TAbsBuffer::GetTextSize() { return 28671; }
void TAbsBuffer::SelectWord() {}

void TAbsBuffer::LoadText(const std::string& oemText) {
  // The text ends at its first NUL, as a zero-terminated text does.
  text_ = oemText.substr(0, oemText.find('\0'));
}

// wordEnd_ is one past the last character: in "it's 42" the first call gives "it's" with bounds 1
// and 5, the second "42" with 6 and 8 and numbersOnly_ still true.
std::string TAbsBuffer::GetNextWord() {
  const TWordChars& chars = SpellWordChars();
  const int length = static_cast<int>(text_.size());
  auto at = [&](int pos) { return static_cast<unsigned char>(text_[pos - 1]); };
  if (position_ < 1) position_ = 1;
  wordStart_ = wordEnd_ = position_;
  numbersOnly_ = true;
  bool insideTag = false;
  // Within a tag even word characters are skipped, so "<b>" yields no word; a tag that never
  // closes swallows the rest of the text.
  while (position_ <= length && (!chars.Contains(at(position_)) || insideTag)) {
    if (markup_) {
      if (at(position_) == '>') insideTag = false;
      else if (at(position_) == '<') insideTag = true;
    }
    ++position_;
  }
  std::string word;
  if (position_ > length) return word;
  wordStart_ = position_;
  while (position_ <= length && chars.Contains(at(position_))) {
    unsigned char c = at(position_);
    word.push_back(static_cast<char>(c));
    ++position_;
    if (c < '0' || c > '9') numbersOnly_ = false;
    wordEnd_ = position_;
    // A word reaching the limit ends the scan with an empty result, so the longest word returned
    // is one character shorter.
    if (static_cast<int>(word.size()) >= kMaxWordLength) {
      ShowSpellError("Aborting spell check (Invalid word): \r" + word);
      return std::string();
    }
  }
  return word;
}

// Stops on the character before the word, or at position 1; GetNextWord then skips that character
// and returns the whole word.
void TAbsBuffer::BackToWordStart() {
  const TWordChars& chars = SpellWordChars();
  const int length = static_cast<int>(text_.size());
  while (position_ >= 2 && position_ <= length && chars.Contains(static_cast<unsigned char>(text_[position_ - 1])))
    --position_;
}

void TAbsBuffer::CountWords(int& words, int& distinctWords) {
  ResetPosition();
  words = 0;
  std::unordered_set<std::string> distinct;
  TWordCountView* view = g_wordCountView;
  if (view != nullptr) view->Show();
  for (;;) {
    std::string word = GetNextWord();
    for (auto& c : word)
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    if (!word.empty()) {
      ++words;
      distinct.insert(word);
    }
    // Also runs for the final empty word, so the view gets the end totals. Closing it sets both
    // counts to zero.
    if (view != nullptr) {
      view->Update(words, static_cast<int>(distinct.size()));
      view->ProcessMessages();
      if (view->Closed()) {
        words = 0;
        distinct.clear();
        break;
      }
    }
    if (word.empty()) break;
  }
  distinctWords = static_cast<int>(distinct.size());
}

TPCharBuffer::TPCharBuffer(const std::string& text)
    : TAbsBuffer(nullptr), source_(text.substr(0, text.find('\0'))) {
  ResetPosition();
  FillBuffer();
}

TPCharBuffer::~TPCharBuffer() = default;

void TPCharBuffer::FillBuffer() { LoadText(source_); }

void TPCharBuffer::ReplaceWord(const std::string&) { FillBuffer(); }
