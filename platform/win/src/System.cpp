// System metrics and parameters, sounds, movable memory, message boxes.
#include <algorithm>
#include <cstring>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <memory>
#include <set>

#include "Internal.h"

using namespace win;

int GetSystemMetrics(int index) { return Metric(index); }

// Each query writes through data, whose real type depends on the action, and a null data gives
// FALSE. The last argument is ignored.
BOOL SystemParametersInfo(UINT action, UINT param, void* data, UINT) {
  switch (action) {
    case SPI_GETWORKAREA:
      if (!data) return FALSE;
      *static_cast<RECT*>(data) = WorkArea();
      return TRUE;
    case SPI_SETWORKAREA: return TRUE;
    case SPI_GETNONCLIENTMETRICS: {
      auto* m = static_cast<NONCLIENTMETRICS*>(data);
      // A cbSize of 0 is accepted as well as the exact size. Any other size is refused before
      // anything is written, because the caller's structure may be laid out differently.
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
      // GetObject returns the number of bytes it stored, so 0 means failure.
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
// Sounds are recorded here by MessageBeep and Beep instead of being played. The caller gets the
// live vector and can read or clear it.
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
  // Both limits are included: 37 is logged, while 36 returns FALSE and leaves no entry.
  if (frequency < 37 || frequency > 32767) return FALSE;
  SoundLog().push_back(SoundEvent{false, 0, frequency, duration});
  return TRUE;
}

// ---- Movable memory -------------------------------------------------------------------------

namespace {
// A memory handle is the address of one of these, not of its bytes, so callers need GlobalLock to
// reach the data.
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
// Looks the handle up in the set of live blocks before anything dereferences it, so a null,
// unknown or already freed handle gives null. The mutex covers the set, not a block's contents or
// lock count.
Block* BlockOf(HANDLE h) {
  std::lock_guard<std::mutex> lock(BlocksMutex());
  auto* b = static_cast<Block*>(h);
  return Blocks().count(b) ? b : nullptr;
}
}  // namespace

HANDLE GlobalAlloc(UINT, std::size_t bytes) {
  // Exactly 2 GiB (2147483648 bytes) still passes; one byte more returns null.
  if (bytes > (std::size_t(1) << 31)) return nullptr;
  auto* b = new Block();
  // The bytes are zeroed whatever flags are passed. A request for 0 bytes still gives a valid
  // handle, with size 0.
  b->bytes.assign(bytes ? bytes : 1, 0);
  b->bytes.resize(bytes);
  std::lock_guard<std::mutex> lock(BlocksMutex());
  Blocks().insert(b);
  return b;
}

// Counts the lock and returns the address of the bytes. It stays the same until GlobalFree,
// because nothing resizes a block after GlobalAlloc.
void* GlobalLock(HANDLE memory) {
  Block* b = BlockOf(memory);
  if (!b) return nullptr;
  ++b->locks;
  // Gives an empty block a non-null address, so that null means only a bad handle. The byte is
  // shared by all empty blocks and does not belong to the caller.
  static Byte empty = 0;
  return b->bytes.empty() ? &empty : b->bytes.data();
}

BOOL GlobalUnlock(HANDLE memory) {
  Block* b = BlockOf(memory);
  if (!b || b->locks == 0) return FALSE;
  // TRUE means locks remain. After two locks, the first unlock returns TRUE and the second FALSE,
  // so FALSE is also the normal result of the last unlock.
  return --b->locks > 0;
}

std::size_t GlobalSize(HANDLE memory) {
  Block* b = BlockOf(memory);
  return b ? b->bytes.size() : 0;
}

// Returns null on success and the handle itself when it is not a live block.
HANDLE GlobalFree(HANDLE memory) {
  Block* b = BlockOf(memory);
  if (!b) return memory;
  {
    std::lock_guard<std::mutex> lock(BlocksMutex());
    // The block leaves the set before it is deleted, so no later lookup can match a dead address.
    Blocks().erase(b);
  }
  delete b;
  return nullptr;
}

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
  // Set before the file is opened, so a missing file is not tried again and a later change of the
  // variable has no effect.
  loaded = true;
  const char* file = std::getenv("COLLECTION_MSGBOX_ANSWERS");
  if (!file || !*file) return;
  std::ifstream in(file);
  std::string line;
  while (std::getline(in, line)) {
    char* end = nullptr;
    long id = std::strtol(line.c_str(), &end, 10);
    // A line that does not start with a number is skipped, and so is 70000, which is above 65535.
    // Text after the number is ignored, so "6 yes" counts as 6.
    if (end != line.c_str() && id >= 0 && id <= 0xFFFF) Answers().push_back(static_cast<int>(id));
  }
}

// Keeps a log record on one line with exactly three tabs. The backslash is escaped too, so a real
// tab and a typed backslash followed by t can be told apart when read back.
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
  // The file is opened and closed for each box, so every record is written out before MessageBox
  // returns. Binary mode keeps the line end a single byte.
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
// Does not load the answer file, so before the first box it reports only answers that were pushed.
// Those also come out ahead of the file's, which are appended at the first box.
bool HasMessageBoxAnswers() { return !Answers().empty(); }

// The order matters: MessageBoxDefaultId uses the position in this list as the default button's
// index. Help goes last so that it does not shift the others.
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
  // The default button is held in bits 8 to 11 as a zero-based index. MB_YESNO with MB_DEFBUTTON2
  // gives index 1, IDNO; MB_OK with MB_DEFBUTTON2 also gives 1, which is past the end, so it falls
  // back to IDOK.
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

// Returns the previous implementation so a caller can put it back later. Null brings back the
// plain default-button answer.
MessageBoxImplementation SetMessageBoxImplementation(MessageBoxImplementation impl) {
  MessageBoxImplementation old = gImpl;
  gImpl = impl;
  return old;
}
}  // namespace win

// Takes the result from the first source that has one: a queued answer, the installed
// implementation, or the default button. A queued answer is not compared with the buttons the type
// offers.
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
  // Logged only once the result is known, so a box opened from inside the implementation appears
  // in the log before the one around it.
  MessageBoxLog().push_back(call);
  AppendToEnvironmentLog(call);
  return call.result;
}

int MessageBoxEx(HWND owner, LPCSTR text, LPCSTR caption, UINT type, WORD) {
  return MessageBox(owner, text, caption, type);
}
