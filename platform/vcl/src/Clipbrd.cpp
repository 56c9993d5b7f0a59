// The clipboard object over the window layer's clipboard.
#include <vcl/Clipbrd.h>

#include <classes/Published.h>
#include <gdi/Dib.h>
#include <gdi/Graphic.h>
#include <gdi/Handles.h>
#include <gdi/Picture.h>

#include <cstring>
#include <memory>

// Gives the program one shared clipboard object whose reads and writes run between counted Open
// and Close calls. The system clipboard is opened when the count leaves 0 and closed when it
// returns to 0; a call made alone forms its own short run through TOpened. Setters call Adding
// before they place data, so formats added within one run stand side by side. Bitmaps are copied
// in both directions, and text travels as CF_TEXT.
EClipboardException::~EClipboardException() = default;

namespace {
TClipboard*& Current() {
  static TClipboard* clipboard = nullptr;
  return clipboard;
}

// Opens the clipboard for one call and closes it again, also when the call raises.
class TOpened {
public:
  explicit TOpened(TClipboard* c) : c_(c) { c_->Open(); }
  ~TOpened() { c_->Close(); }
  TOpened(const TOpened&) = delete;
  TOpened& operator=(const TOpened&) = delete;

private:
  TClipboard* c_;
};

// Gives null for a picture holding another kind of graphic, which sends Assign on to the inherited
// version.
TBitmap* BitmapOf(TPersistent* p) {
  if (auto* b = dynamic_cast<TBitmap*>(p)) return b;
  if (auto* pic = dynamic_cast<TPicture*>(p)) return dynamic_cast<TBitmap*>(pic->GetGraphic());
  return nullptr;
}
}  // namespace

TClipboard::~TClipboard() {
  if (openCount_ > 0) CloseClipboard();
}

void TClipboard::Open() {
  if (openCount_ == 0) {
    if (!OpenClipboard(nullptr)) throw EClipboardException("Cannot open clipboard");
    emptied_ = false;
  }
  // Counted only once the system call has succeeded, so a raise above leaves nothing for Close to
  // undo.
  ++openCount_;
}

void TClipboard::Close() {
  if (openCount_ == 0) return;
  if (--openCount_ == 0) CloseClipboard();
}

void TClipboard::Clear() {
  TOpened open(this);
  EmptyClipboard();
}

// Data added in one open run replaces what was there before the run, once.
void TClipboard::Adding() {
  // Under an outer Open, SetAsText followed by SetAsHandle empties once and keeps both formats;
  // without it each call is its own run, and the second wipes the first.
  if (!emptied_) {
    EmptyClipboard();
    emptied_ = true;
  }
}

bool TClipboard::HasFormat(Word format) const { return IsClipboardFormatAvailable(format) != 0; }

int TClipboard::GetFormatCount() const { return CountClipboardFormats(); }

Word TClipboard::GetFormats(int index) const {
  auto* self = const_cast<TClipboard*>(this);
  TOpened open(self);
  UINT format = 0;
  // Enumeration starts from 0, so index 2 takes three steps. An index past the last format gives
  // 0.
  for (int i = 0; i <= index; ++i) {
    format = EnumClipboardFormats(format);
    if (format == 0) break;
  }
  return static_cast<Word>(format);
}

HANDLE TClipboard::GetAsHandle(Word format) const {
  auto* self = const_cast<TClipboard*>(this);
  TOpened open(self);
  return GetClipboardData(format);
}

void TClipboard::SetAsHandle(Word format, HANDLE value) {
  TOpened open(this);
  Adding();
  SetClipboardData(format, value);
}

std::string TClipboard::GetAsText() const {
  auto* self = const_cast<TClipboard*>(this);
  TOpened open(self);
  HANDLE data = GetClipboardData(CF_TEXT);
  if (!data) return std::string();
  const auto* text = static_cast<const char*>(GlobalLock(data));
  std::string result;
  if (text) result.assign(text, strnlen(text, GlobalSize(data)));
  GlobalUnlock(data);
  return result;
}

void TClipboard::SetAsText(const std::string& text) {
  TOpened open(this);
  Adding();
  // SetClipboardData needs a moveable block; the extra byte holds the closing zero, so "abc" takes
  // 4.
  HANDLE data = GlobalAlloc(GMEM_MOVEABLE, text.size() + 1);
  if (!data) throw EClipboardException("Cannot place the text on the clipboard");
  std::memcpy(GlobalLock(data), text.c_str(), text.size() + 1);
  GlobalUnlock(data);
  SetClipboardData(CF_TEXT, data);
}

int TClipboard::GetTextBuf(char* buffer, int size) const {
  if (!buffer || size <= 0) return 0;
  const std::string text = GetAsText();
  // One byte is kept for the terminator: with size 5, "hello" is cut to "hell" and 4 is returned.
  const int n = static_cast<int>(std::min<std::size_t>(text.size(), static_cast<std::size_t>(size - 1)));
  std::memcpy(buffer, text.data(), static_cast<std::size_t>(n));
  buffer[n] = '\0';
  return n;
}

void TClipboard::Assign(TPersistent* source) {
  if (source == nullptr) {
    Clear();
    return;
  }
  TBitmap* bitmap = BitmapOf(source);
  if (!bitmap) {
    TPersistent::Assign(source);
    return;
  }
  TOpened open(this);
  Adding();
  TBitmap copy;
  copy.Assign(bitmap);
  // The clipboard owns the bitmap from here on, so copy must let go of it before its destructor
  // runs.
  SetClipboardData(CF_BITMAP, copy.ReleaseHandle());
}

void TClipboard::AssignTo(TPersistent* dest) {
  auto* bitmap = dynamic_cast<TBitmap*>(dest);
  auto* picture = dynamic_cast<TPicture*>(dest);
  if (!bitmap && !picture) {
    TPersistent::AssignTo(dest);
    return;
  }
  TOpened open(this);
  HBITMAP held = static_cast<HBITMAP>(GetClipboardData(CF_BITMAP));
  gdi::Surface* surface = held ? gdi::SurfaceOf(held) : nullptr;
  if (!surface) throw EInvalidGraphic("Unsupported clipboard format");
  // The clipboard keeps held, so the destination gets a bitmap of its own.
  HBITMAP copy = gdi::CreateBitmapFromSurface(std::make_unique<gdi::Surface>(*surface));
  if (bitmap) {
    bitmap->SetHandle(copy);
  } else {
    TBitmap b;
    b.SetHandle(copy);
    picture->Assign(&b);
  }
}

TClipboard* Clipboard() {
  TClipboard*& c = Current();
  if (!c) c = new TClipboard();
  return c;
}

// The old object is handed back, not deleted. Passing null makes the next Clipboard() call create
// a new one.
TClipboard* SetClipboard(TClipboard* clipboard) {
  TClipboard* old = Current();
  Current() = clipboard;
  return old;
}

IMPLEMENT_CLASS(TClipboard) {}
