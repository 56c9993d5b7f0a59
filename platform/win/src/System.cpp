// System metrics and parameters, sounds, movable memory and the clipboard, message boxes.
#include <algorithm>
#include <cstring>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <map>
#include <memory>
#include <set>

#include <gdi/Dib.h>
#include <rtl/CodePage.h>

#include "Internal.h"

using namespace win;

int GetSystemMetrics(int index) { return Metric(index); }

BOOL SystemParametersInfo(UINT action, UINT param, void* data, UINT) {
  switch (action) {
    case SPI_GETWORKAREA:
      if (!data) return FALSE;
      *static_cast<RECT*>(data) = WorkArea();
      return TRUE;
    case SPI_SETWORKAREA: return TRUE;
    case SPI_GETNONCLIENTMETRICS: {
      auto* m = static_cast<NONCLIENTMETRICS*>(data);
      if (!m || (m->cbSize && m->cbSize != sizeof(NONCLIENTMETRICS))) return FALSE;
      *m = NONCLIENTMETRICS();
      m->iBorderWidth = 1;
      m->iScrollWidth = m->iScrollHeight = 16;
      m->iCaptionWidth = m->iCaptionHeight = 18;
      m->iSmCaptionWidth = m->iSmCaptionHeight = 15;
      m->iMenuWidth = m->iMenuHeight = 18;
      GetObject(CaptionFont(), sizeof(LOGFONT), &m->lfCaptionFont);
      GetObject(CaptionFont(), sizeof(LOGFONT), &m->lfSmCaptionFont);
      GetObject(MessageFont(), sizeof(LOGFONT), &m->lfMenuFont);
      GetObject(MessageFont(), sizeof(LOGFONT), &m->lfStatusFont);
      GetObject(MessageFont(), sizeof(LOGFONT), &m->lfMessageFont);
      return TRUE;
    }
    case SPI_GETICONTITLELOGFONT:
      if (!data) return FALSE;
      return GetObject(MessageFont(), sizeof(LOGFONT), data) != 0;
    case SPI_GETWHEELSCROLLLINES:
      if (!data) return FALSE;
      *static_cast<UINT*>(data) = 3;
      return TRUE;
    case SPI_GETDRAGFULLWINDOWS:
    case SPI_GETBEEP:
      if (!data) return FALSE;
      *static_cast<BOOL*>(data) = TRUE;
      return TRUE;
    case SPI_GETKEYBOARDDELAY:
      if (!data) return FALSE;
      *static_cast<int*>(data) = 1;
      return TRUE;
    case SPI_GETKEYBOARDSPEED:
      if (!data) return FALSE;
      *static_cast<int*>(data) = 31;
      return TRUE;
    default:
      (void)param;
      return FALSE;
  }
}

namespace win {
std::vector<SoundEvent>& SoundLog() {
  static auto* log = new std::vector<SoundEvent>();
  return *log;
}
}  // namespace win

BOOL MessageBeep(UINT type) {
  SoundLog().push_back(SoundEvent{true, type, 0, 0});
  return TRUE;
}

BOOL Beep(DWORD frequency, DWORD duration) {
  if (frequency < 37 || frequency > 32767) return FALSE;
  SoundLog().push_back(SoundEvent{false, 0, frequency, duration});
  return TRUE;
}

// ---- Movable memory -------------------------------------------------------------------------

namespace {
struct Block {
  std::vector<Byte> bytes;
  int locks = 0;
};

std::mutex& BlocksMutex() {
  static auto* m = new std::mutex();
  return *m;
}
std::set<Block*>& Blocks() {
  static auto* s = new std::set<Block*>();
  return *s;
}
Block* BlockOf(HANDLE h) {
  std::lock_guard<std::mutex> lock(BlocksMutex());
  auto* b = static_cast<Block*>(h);
  return Blocks().count(b) ? b : nullptr;
}
}  // namespace

HANDLE GlobalAlloc(UINT, std::size_t bytes) {
  if (bytes > (std::size_t(1) << 31)) return nullptr;
  auto* b = new Block();
  b->bytes.assign(bytes ? bytes : 1, 0);
  b->bytes.resize(bytes);
  std::lock_guard<std::mutex> lock(BlocksMutex());
  Blocks().insert(b);
  return b;
}

void* GlobalLock(HANDLE memory) {
  Block* b = BlockOf(memory);
  if (!b) return nullptr;
  ++b->locks;
  static Byte empty = 0;
  return b->bytes.empty() ? &empty : b->bytes.data();
}

BOOL GlobalUnlock(HANDLE memory) {
  Block* b = BlockOf(memory);
  if (!b || b->locks == 0) return FALSE;
  return --b->locks > 0;
}

std::size_t GlobalSize(HANDLE memory) {
  Block* b = BlockOf(memory);
  return b ? b->bytes.size() : 0;
}

HANDLE GlobalFree(HANDLE memory) {
  Block* b = BlockOf(memory);
  if (!b) return memory;
  {
    std::lock_guard<std::mutex> lock(BlocksMutex());
    Blocks().erase(b);
  }
  delete b;
  return nullptr;
}

// ---- Clipboard ------------------------------------------------------------------------------

namespace {
struct Clipboard {
  HWND openedBy = nullptr;
  bool open = false;
  HWND owner = nullptr;
  std::map<UINT, HANDLE> data;    // formats in the order they were set (by number here)
  std::vector<UINT> order;
  DWORD sequence = 1;
};

Clipboard& CB() {
  static auto* c = new Clipboard();
  return *c;
}

void FreeData(UINT format, HANDLE h) {
  if (!h) return;
  if (format == CF_BITMAP || format == CF_PALETTE) DeleteObject(static_cast<HGDIOBJ>(h));
  else GlobalFree(h);
}

HANDLE TextBlock(const std::string& text) {
  HANDLE h = GlobalAlloc(GMEM_MOVEABLE, text.size() + 1);
  std::memcpy(GlobalLock(h), text.c_str(), text.size() + 1);
  GlobalUnlock(h);
  return h;
}

std::string BlockText(HANDLE h) {
  Block* b = BlockOf(h);
  if (!b) return std::string();
  const char* p = reinterpret_cast<const char*>(b->bytes.data());
  std::size_t n = 0;
  while (n < b->bytes.size() && p[n]) ++n;  // bounded by the block
  return std::string(p, n);
}

HANDLE Utf16Block(const std::string& ansi) {
  std::vector<std::uint16_t> units;
  for (char c : ansi) units.push_back(std::uint16_t(AnsiCharToUnicode((unsigned char)c)));
  units.push_back(0);
  HANDLE h = GlobalAlloc(GMEM_MOVEABLE, units.size() * 2);
  std::memcpy(GlobalLock(h), units.data(), units.size() * 2);
  GlobalUnlock(h);
  return h;
}

std::string FromUtf16Block(HANDLE h) {
  Block* b = BlockOf(h);
  if (!b) return std::string();
  std::string out;
  for (std::size_t i = 0; i + 1 < b->bytes.size(); i += 2) {
    std::uint16_t u = std::uint16_t(b->bytes[i] | (b->bytes[i + 1] << 8));
    if (!u) break;
    { int a = UnicodeToAnsiChar(u); out.push_back(char(a < 0 ? 0x3F : a)); }
  }
  return out;
}

HANDLE DibFromBitmap(HBITMAP bm) {
  gdi::Surface* s = gdi::SurfaceOf(bm);
  if (!s) return nullptr;
  BITMAPINFOHEADER h;
  h.biWidth = s->Width();
  h.biHeight = s->Height();
  h.biBitCount = 32;
  std::size_t row = std::size_t(s->Width()) * 4;
  std::size_t size = sizeof(h) + row * std::size_t(s->Height());
  HANDLE block = GlobalAlloc(GMEM_MOVEABLE, size);
  Byte* p = static_cast<Byte*>(GlobalLock(block));
  h.biSizeImage = DWORD(row * std::size_t(s->Height()));
  std::memcpy(p, &h, sizeof h);
  for (int y = 0; y < s->Height(); ++y) {
    Byte* dst = p + sizeof h + row * std::size_t(s->Height() - 1 - y);
    for (int x = 0; x < s->Width(); ++x) {
      COLORREF c = s->ColorOf(s->GetValue(x, y));
      dst[x * 4 + 0] = GetBValue(c);
      dst[x * 4 + 1] = GetGValue(c);
      dst[x * 4 + 2] = GetRValue(c);
      dst[x * 4 + 3] = 0;
    }
  }
  GlobalUnlock(block);
  return block;
}

HBITMAP BitmapFromDib(HANDLE dib) {
  Block* b = BlockOf(dib);
  if (!b || b->bytes.size() < sizeof(BITMAPINFOHEADER)) return nullptr;
  BITMAPINFOHEADER h;
  std::memcpy(&h, b->bytes.data(), sizeof h);
  std::size_t infoSize = BitmapInfoSize(h);
  if (infoSize > b->bytes.size()) return nullptr;
  try {
    auto s = gdi::SurfaceFromDib(b->bytes.data(), infoSize, b->bytes.data() + infoSize, b->bytes.size() - infoSize);
    return gdi::CreateBitmapFromSurface(std::move(s));
  } catch (...) {
    return nullptr;
  }
}

bool IsTextFormat(UINT f) { return f == CF_TEXT || f == CF_OEMTEXT || f == CF_UNICODETEXT; }
}  // namespace

BOOL OpenClipboard(HWND owner) {
  Clipboard& c = CB();
  if (c.open && c.openedBy != owner) return FALSE;
  if (owner && !IsWindow(owner)) return FALSE;
  c.open = true;
  c.openedBy = owner;
  return TRUE;
}

BOOL CloseClipboard() {
  Clipboard& c = CB();
  if (!c.open) return FALSE;
  c.open = false;
  c.openedBy = nullptr;
  return TRUE;
}

BOOL EmptyClipboard() {
  Clipboard& c = CB();
  if (!c.open) return FALSE;
  if (c.owner && c.owner != c.openedBy && IsWindow(c.owner)) SendMessage(c.owner, WM_DESTROYCLIPBOARD, 0, 0);
  for (auto& [format, h] : c.data) FreeData(format, h);
  c.data.clear();
  c.order.clear();
  c.owner = c.openedBy;
  ++c.sequence;
  return TRUE;
}

HANDLE SetClipboardData(UINT format, HANDLE data) {
  Clipboard& c = CB();
  if (!c.open || !format) return nullptr;
  if (format == CF_BITMAP) {
    if (!gdi::IsLiveObject(static_cast<HGDIOBJ>(data), OBJ_BITMAP)) return nullptr;
  } else if (data && !BlockOf(data)) {
    return nullptr;
  }
  auto it = c.data.find(format);
  if (it != c.data.end()) {
    if (it->second != data) FreeData(format, it->second);
  } else {
    c.order.push_back(format);
  }
  c.data[format] = data;
  ++c.sequence;
  return data;
}

HANDLE GetClipboardData(UINT format) {
  Clipboard& c = CB();
  if (!c.open) return nullptr;
  auto it = c.data.find(format);
  if (it != c.data.end()) return it->second;
  // Synthesised formats, made once and kept.
  HANDLE made = nullptr;
  if (IsTextFormat(format)) {
    std::string text;
    bool have = false;
    for (UINT f : {UINT(CF_TEXT), UINT(CF_OEMTEXT), UINT(CF_UNICODETEXT)}) {
      auto s = c.data.find(f);
      if (s == c.data.end()) continue;
      text = f == CF_UNICODETEXT ? FromUtf16Block(s->second) : BlockText(s->second);
      have = true;
      break;
    }
    if (!have) return nullptr;
    made = format == CF_UNICODETEXT ? Utf16Block(text) : TextBlock(text);
  } else if (format == CF_DIB) {
    auto s = c.data.find(CF_BITMAP);
    if (s == c.data.end()) return nullptr;
    made = DibFromBitmap(static_cast<HBITMAP>(s->second));
  } else if (format == CF_BITMAP) {
    auto s = c.data.find(CF_DIB);
    if (s == c.data.end()) return nullptr;
    made = BitmapFromDib(s->second);
  }
  if (made) c.data[format] = made;
  return made;
}

BOOL IsClipboardFormatAvailable(UINT format) {
  Clipboard& c = CB();
  if (c.data.count(format)) return TRUE;
  if (IsTextFormat(format))
    return c.data.count(CF_TEXT) || c.data.count(CF_OEMTEXT) || c.data.count(CF_UNICODETEXT);
  if (format == CF_DIB) return c.data.count(CF_BITMAP) != 0;
  if (format == CF_BITMAP) return c.data.count(CF_DIB) != 0;
  return FALSE;
}

UINT EnumClipboardFormats(UINT format) {
  Clipboard& c = CB();
  if (!c.open) return 0;
  auto& o = c.order;
  if (format == 0) return o.empty() ? 0 : o.front();
  auto it = std::find(o.begin(), o.end(), format);
  if (it == o.end() || ++it == o.end()) return 0;
  return *it;
}

int CountClipboardFormats() { return int(CB().order.size()); }

UINT RegisterClipboardFormat(LPCSTR name) { return RegisterAtomName(name); }

int GetClipboardFormatName(UINT format, char* name, int maxCount) {
  if (!name || maxCount <= 0) return 0;
  std::string n = AtomNameOf(format);
  if (n.empty()) return 0;
  int len = std::min(int(n.size()), maxCount - 1);
  std::memcpy(name, n.data(), std::size_t(len));
  name[len] = 0;
  return len;
}

HWND GetClipboardOwner() { return IsWindow(CB().owner) ? CB().owner : nullptr; }
HWND GetOpenClipboardWindow() { return CB().open ? CB().openedBy : nullptr; }
DWORD GetClipboardSequenceNumber() { return CB().sequence; }

namespace win {
bool SetClipboardText(const std::string& text) {
  if (!OpenClipboard(nullptr)) return false;
  EmptyClipboard();
  bool ok = SetClipboardData(CF_TEXT, TextBlock(text)) != nullptr;
  CloseClipboard();
  return ok;
}

std::string GetClipboardText() {
  if (!OpenClipboard(nullptr)) return std::string();
  std::string text = BlockText(GetClipboardData(CF_TEXT));
  CloseClipboard();
  return text;
}

void ResetClipboard() {
  Clipboard& c = CB();
  c.open = true;
  for (auto& [format, h] : c.data) FreeData(format, h);
  c.data.clear();
  c.order.clear();
  c.open = false;
  c.openedBy = nullptr;
  c.owner = nullptr;
}
}  // namespace win

// ---- Message boxes --------------------------------------------------------------------------

namespace win {
namespace {
std::deque<int>& Answers() {
  static auto* a = new std::deque<int>();
  return *a;
}
MessageBoxImplementation gImpl = nullptr;

// A separately started program takes its scripted answers from the file that
// COLLECTION_MSGBOX_ANSWERS names (one button id a line, read once at the first box) and
// appends each box it shows to the file that COLLECTION_MSGBOX_LOG names, one line a box:
// caption, type, result and text separated by tabs, with "\\", "\t" and "\n" escaped.
void LoadAnswersFromEnvironment() {
  static bool loaded = false;
  if (loaded) return;
  loaded = true;
  const char* file = std::getenv("COLLECTION_MSGBOX_ANSWERS");
  if (!file || !*file) return;
  std::ifstream in(file);
  std::string line;
  while (std::getline(in, line)) {
    char* end = nullptr;
    long id = std::strtol(line.c_str(), &end, 10);
    if (end != line.c_str() && id >= 0 && id <= 0xFFFF) Answers().push_back(static_cast<int>(id));
  }
}

std::string EscapeLogField(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\\') out += "\\\\";
    else if (c == '\t') out += "\\t";
    else if (c == '\n') out += "\\n";
    else if (c == '\r') out += "\\r";
    else out += c;
  }
  return out;
}

void AppendToEnvironmentLog(const MessageBoxCall& call) {
  const char* file = std::getenv("COLLECTION_MSGBOX_LOG");
  if (!file || !*file) return;
  std::ofstream out(file, std::ios::app | std::ios::binary);
  out << EscapeLogField(call.caption) << '\t' << call.type << '\t' << call.result << '\t'
      << EscapeLogField(call.text) << '\n';
}
}  // namespace

std::vector<MessageBoxCall>& MessageBoxLog() {
  static auto* log = new std::vector<MessageBoxCall>();
  return *log;
}

void PushMessageBoxAnswer(int answer) { Answers().push_back(answer); }
void ClearMessageBoxAnswers() { Answers().clear(); }
bool HasMessageBoxAnswers() { return !Answers().empty(); }

std::vector<int> MessageBoxButtons(UINT type) {
  std::vector<int> b;
  switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL: b = {IDOK, IDCANCEL}; break;
    case MB_ABORTRETRYIGNORE: b = {IDABORT, IDRETRY, IDIGNORE}; break;
    case MB_YESNOCANCEL: b = {IDYES, IDNO, IDCANCEL}; break;
    case MB_YESNO: b = {IDYES, IDNO}; break;
    case MB_RETRYCANCEL: b = {IDRETRY, IDCANCEL}; break;
    case MB_CANCELTRYCONTINUE: b = {IDCANCEL, IDTRYAGAIN, IDCONTINUE}; break;
    default: b = {IDOK}; break;
  }
  if (type & MB_HELP) b.push_back(IDHELP);
  return b;
}

int MessageBoxDefaultId(UINT type) {
  std::vector<int> b = MessageBoxButtons(type);
  std::size_t index = (type & MB_DEFMASK) >> 8;
  if (index >= b.size()) index = 0;
  return b[index];
}

const char* MessageBoxButtonText(int id) {
  switch (id) {
    case IDOK: return "OK";
    case IDCANCEL: return "Cancel";
    case IDABORT: return "&Abort";
    case IDRETRY: return "&Retry";
    case IDIGNORE: return "&Ignore";
    case IDYES: return "&Yes";
    case IDNO: return "&No";
    case IDCLOSE: return "&Close";
    case IDHELP: return "Help";
    case IDTRYAGAIN: return "&Try Again";
    case IDCONTINUE: return "&Continue";
    default: return "";
  }
}

MessageBoxImplementation SetMessageBoxImplementation(MessageBoxImplementation impl) {
  MessageBoxImplementation old = gImpl;
  gImpl = impl;
  return old;
}
}  // namespace win

int MessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
  MessageBoxCall call;
  call.owner = owner;
  call.text = text ? text : "";
  call.caption = caption ? caption : "Error";
  call.type = type;
  LoadAnswersFromEnvironment();
  if (!Answers().empty()) {
    call.result = Answers().front();
    Answers().pop_front();
  } else if (gImpl) {
    // The dialog never blocks on the headless desktop: with no input to come it answers the
    // default button.
    call.result = gImpl(owner, call.text, call.caption, type);
  } else {
    call.result = MessageBoxDefaultId(type);
  }
  MessageBoxLog().push_back(call);
  AppendToEnvironmentLog(call);
  return call.result;
}

int MessageBoxEx(HWND owner, LPCSTR text, LPCSTR caption, UINT type, WORD) {
  return MessageBox(owner, text, caption, type);
}
