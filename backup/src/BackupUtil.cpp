// Prompts, the log, the write-behind archive file, disk space and the small file routines
// of the backup component.
#include <backup/BackupUtil.h>

#include <rtl/Crc32.h>
#include <rtl/Exceptions.h>
#include <rtl/FileModes.h>
#include <rtl/Files.h>
#include <rtl/FindFile.h>
#include <rtl/Format.h>
#include <rtl/Paths.h>
#include <rtl/SysErrors.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>

// ---- Prompts ------------------------------------------------------------------------------

namespace {

// Supports the backup component with prompt texts in seven languages and a replaceable handler
// that answers them, a log, a buffered file and small helpers for folders, dates and display text.
// A prompt goes to the installed handler or, when there is none, is recorded and answered by a
// fixed rule; handler and record share one mutex. The buffered file is opened for writing or
// reading, and its one buffer holds either bytes not yet written or bytes read ahead. Close writes
// the last buffered bytes, so a writer must end with it.
constexpr int KindCount = 8;  // kinds 1 to 7 and 9
// Rows are indexed directly by TLanguages, so Deutsch must be 0 and the rows must keep its order;
// columns follow the kinds, with kind 9 in the last place. Literals are split after a hex escape
// because the escape takes in all hex digits that follow: "\xE9" joined to "craser" would swallow
// the c. Keep at most one %s in a text, since PromptText replaces just the first.
const char* const PromptTexts[7][KindCount] = {
  // Deutsch
  {
      "Bitte legen Sie die %s. Diskette in das Laufwerk",
      "Zieldatentr\xE4""ger %s nicht leer, bestehende Dateien l\xF6""schen",
      "Die Datei %s besteht bereits, soll sie \xFC""berschrieben werden",
      "Datei %s nicht vorhanden, folgende Dateien bearbeiten",
      "Legen Sie die erste Diskette in das Laufwerk",
      "Bitte legen Sie die %s. Diskette in das Laufwerk - sie wird anschlie\xDF""end formatiert",
      "Legen Sie die erste Diskette in das Laufwerk - sie wird anschlie\xDF""end formatiert",
      "Die Datei %s konnte nicht gesichert werden und ist evtl. gesperrt",
  },
  // English
  {
      "Insert the %s. disk in drive",
      "Destination directory %s is not empty, delete its contents",
      "The file %s exists, overwrite",
      "The file %s is missing, continue with other files",
      "Please insert the first disk of the backup set in drive",
      "Insert the %s. disk in drive - it will be formatted first",
      "Please insert the first disk in drive - it will be formatted first",
      "File %s could not be backed up and is probably locked or damaged",
  },
  // French
  {
      "Ins\xE9""rez la disquette %s. dans le lecteur",
      "Le r\xE9""pertoire de destination %s n'est pas vide, voulez-vous supprimer tous les fichiers",
      "Le fichier %s existe, voulez-vous l'\xE9""craser",
      "Le fichier %s est manquant, voulez-vous continuer avec les autres fichiers",
      "Ins\xE9""rez la premi\xE8""re disquette de backup dans le lecteur",
      "Ins\xE9""rez la disquette %s. dans le lecteur, pour la formater",
      "Ins\xE9""rez la premi\xE8""re disquette \xE0"" formater dans le lecteur",
      "File %s could not be backed up and is probably locked or damaged",
  },
  // Dutch
  {
      "Doe de %s. diskette in de diskdrive",
      "Doel directory %s is niet leeg, verwijder de gegevens",
      "Het bestand %s bestaat reeds, overschrijven",
      "Het bestand %s bestaat niet, doorgaan met de andere bestanden",
      "Doe de eerste backupdiskette in de diskdrive",
      "Doe de %s. diskette in de diskdrive - Deze zal eerst geformatteerd worden",
      "Doe de eerste diskette in de diskdrive - Deze zal eerst geformatteerd worden",
      "File %s could not be backed up and is probably locked or damaged",
  },
  // Danish
  {
      "Inds\xE6""t %s. diskette i drev",
      "Destinations bibliotek %s er ikke tomt, slet indholdet",
      "Filen %s eksisterer, overskriv",
      "Filen %s mangler, forts\xE6""t med de \xF8""vrige filer",
      "Inds\xE6""t den f\xF8""rste diskette af backup-s\xE6""ttet i drevet",
      "Inds\xE6""t %s. diskette i drev - den vil blive formatteret f\xF8""rst ",
      "Inds\xE6""t den f\xF8""rste diskette i drevet, den vil blive formateret",
      "File %s could not be backed up and is probably locked or damaged",
  },
  // Spanish
  {
      "Inserte el disquete %s en la disquetera",
      "El directorio destino %s no est\xDF"" vac\xED""o, \xBF""se borra su contenido?",
      "El fichero %s existe, \xBF""se sobrescribe?",
      "Se ha perdido el fichero %s, \xBF""se contin\xFA""a con los otros ficheros?",
      "Por favor, introduzca el primer disquete para la copia de seguridad en la disquetera.",
      "Introduzca el disquete %s en la disquetera - se formatear\xDF"" previamente",
      "Por favor, introduzca el primer disquete en la disquetera - se formatear\xDF"" previamente",
      "File %s could not be backed up and is probably locked or damaged",
  },
  // Swedish
  {
      "S\xE4""tt %s. diskett i diskettl\xE4""saren",
      "Destinationskatalogen %s er inte tom, radera inneh\xE5""llet",
      "Filen %s exsisterar, skriv \xF6""ver",
      "Filen %s saknas, forts\xE4""tt med de \xF6""vriga filerna",
      "S\xE4""tt den f\xF6""rsta disketten av s\xE4""kerhetskopian i diskettl\xE4""saren",
      "S\xE4""tt diskett %s. i diskettl\xE4""saren - den kommer f\xF6""rst att formatteras ",
      "S\xE4""tt den f\xF6""rsta disketten i diskettl\xE4""saren, den kommer f\xF6""rsta att formateras ",
      "File %s could not be backed up and is probably locked or damaged",
  },
};

// One lock covers both fields because ShowPrompt decides by the handler whether to add to the
// record.
struct PromptState {
  std::mutex lock;
  backup::PromptHandler handler;
  std::vector<backup::PromptRequest> recorded;
};

// A function-local static is built at first use, so a prompt raised while other globals are still
// being constructed finds it ready.
PromptState& Prompts() {
  static PromptState state;
  return state;
}

}  // namespace

std::string PromptText(TLanguages language, int kind, const std::string& parameter) {
  // Kinds 1 to 7 map to columns 0 to 6 and kind 9 to column 7. Kind 8 and other values give -1,
  // which ends in "?" before the table is touched.
  int index = kind >= 1 && kind <= 7 ? kind - 1 : kind == 9 ? 7 : -1;
  if (index < 0 || language < Deutsch || language > Swedish) return "?";
  std::string text = PromptTexts[language][index];
  // The parameter is inserted as plain text, not through a format call, so a percent sign in a
  // file name stays as it is. Texts without %s, such as kinds 5 and 7, ignore it.
  auto at = text.find("%s");
  if (at != std::string::npos) text.replace(at, 2, parameter);
  return text;
}

namespace backup {

// Passing an empty handler returns to recording, as ShowPrompt tests the handler at each call.
void SetPromptHandler(PromptHandler handler) {
  std::lock_guard<std::mutex> guard(Prompts().lock);
  Prompts().handler = std::move(handler);
}

// Kinds 2 and 3 ask whether to delete or overwrite existing files, so without a handler the answer
// is No and they stay. Other kinds get OK if it is offered, otherwise Yes: kind 4 offered with Yes
// and No goes on with the other files.
PromptButton DefaultPromptAnswer(const PromptRequest& request) {
  switch (request.kind) {
    case 2:
    case 3:
      return pbNo;
    default:
      return (request.buttons & pbOK) ? pbOK : pbYes;
  }
}

PromptButton ShowPrompt(const PromptRequest& request) {
  // The handler is copied under the lock and called after its release. The mutex is not recursive,
  // so a call made under it would deadlock as soon as the handler raised a prompt or installed
  // another handler.
  PromptHandler handler;
  {
    std::lock_guard<std::mutex> guard(Prompts().lock);
    handler = Prompts().handler;
    if (!handler) Prompts().recorded.push_back(request);
  }
  if (handler) return handler(request);
  return DefaultPromptAnswer(request);
}

// Returns a copy, so the caller can walk through it while other threads add prompts.
std::vector<PromptRequest> RecordedPrompts() {
  std::lock_guard<std::mutex> guard(Prompts().lock);
  return Prompts().recorded;
}

void ClearRecordedPrompts() {
  std::lock_guard<std::mutex> guard(Prompts().lock);
  Prompts().recorded.clear();
}

// ---- Disks --------------------------------------------------------------------------------

Int64 ArchiveDiskFree(const std::string& folder) { return DiskFreeOfPath(folder.empty() ? std::string(".") : folder); }

}  // namespace backup

// ---- Log ----------------------------------------------------------------------------------

void StartLog(TLogUsage usage, const std::string& logFileName) {
  if (usage == NO_LOG) return;
  int handle = -1;
  // Unless the log is to be overwritten, an existing file is opened first so that its lines
  // survive; FileCreate is the fallback when that fails. The handle is closed again at the end
  // because LogLine opens the file itself.
  if (usage != OVERWRITE_LOG) handle = FileOpen(logFileName, fmOpenWrite);
  if (handle < 0) {
    handle = FileCreate(logFileName);
    if (handle < 0) throw EInOutError("Cannot create the log " + logFileName, static_cast<int>(GetLastError()));
  }
  FileClose(handle);
}

// Opens and closes the file for each line, so no handle is held between lines. It does not create
// the file: StartLog must have done that, otherwise the line is dropped without an error and the
// backup goes on.
void LogLine(TLogUsage usage, const std::string& logFileName, const std::string& text) {
  if (usage == NO_LOG) return;
  int handle = FileOpen(logFileName, fmOpenWrite);
  if (handle < 0) return;
  // A newly opened file is positioned at its start, so without this seek the line would overwrite
  // the oldest entries.
  FileSeek(handle, 0, soFromEnd);
  std::string line = text + "\r\n";
  FileWrite(handle, line.data(), static_cast<LongInt>(line.size()));
  FileClose(handle);
}

// ---- Write-behind file --------------------------------------------------------------------

// The buffer is left uninitialised: a restore opens one file after another, and clearing
// 64000 bytes for each would cost more than writing a small file.
TBufferedFile::TBufferedFile(const std::string& fileName)
    : fileName_(fileName), buffer_(new std::uint8_t[BufferedFileSize]) {}

// Bytes still in the buffer are dropped here, not written. Close sets handle_ to -1, so a file
// already closed is not closed a second time.
TBufferedFile::~TBufferedFile() {
  if (handle_ >= 0) FileClose(handle_);
}

// Does not return. The last error is read first, before building the message can change it. A
// failure that left no error code is reported as 101 unless it happened while writing.
void TBufferedFile::Fail(const char* what, bool writing) {
  DWORD error = GetLastError();
  // A short write without an error, as a full disk gives it, counts as a full disk.
  if (writing && (error == ERROR_DISK_FULL || error == 0))
    throw EInOutError("Disk full: cannot write " + fileName_, static_cast<int>(ERROR_DISK_FULL));
  throw EInOutError(std::string(what) + " " + fileName_, error ? static_cast<int>(error) : 101);
}

// A file that is already open is left alone with its buffer and counters, so a second call does
// not truncate it.
void TBufferedFile::OpenWrite() {
  if (mode_ != fmClosed) return;
  handle_ = FileCreate(fileName_);
  if (handle_ < 0) Fail("Cannot create");
  mode_ = fmWriting;
  count_ = 0;
  dirty_ = false;
  written_ = 0;
}

// Takes over a handle opened elsewhere, which Close or the destructor then closes. If this object
// is already open, the handle is not taken and stays with the caller.
void TBufferedFile::OpenWriteHandle(int handle) {
  if (mode_ != fmClosed) return;
  handle_ = handle;
  mode_ = fmWriting;
  count_ = 0;
  dirty_ = false;
  written_ = 0;
}

void TBufferedFile::OpenRead() {
  if (mode_ != fmClosed) return;
  handle_ = FileOpen(fileName_, fmOpenRead);
  if (handle_ < 0) Fail("Cannot open");
  mode_ = fmReading;
  // Equal count_ and next_ mean an empty buffer, which makes the first read fetch from the file.
  count_ = 0;
  next_ = 0;
}

unsigned TBufferedFile::Write(const void* data, unsigned count) {
  if (mode_ != fmWriting) throw EInOutError("File not open for writing: " + fileName_, 105);
  if (count > BufferedFileSize) throw EInOutError("Write too large for the file buffer", 1784);
  // Flushes when the new bytes would fill or exceed the free part. With 60000 of 64000 bytes held,
  // a write of 3999 is added, while one of 4000 empties the buffer first. After a flush count_ is
  // 0, so even a write of the full buffer size fits.
  if (count >= BufferedFileSize - count_) Flush();
  std::memcpy(buffer_.get() + count_, data, count);
  count_ += count;
  dirty_ = true;
  // Counts bytes accepted, including those that are still in the buffer.
  written_ += count;
  return count;
}

void TBufferedFile::Flush() {
  if (count_ > 0) {
    // Clears an older error, so that Fail judges this write alone.
    SetLastError(0);
    LongInt put = FileWrite(handle_, buffer_.get(), static_cast<LongInt>(count_));
    if (put != static_cast<LongInt>(count_)) {
      if (put >= 0) SetLastError(0);  // a short write: the disk is full
      Fail("Cannot write", true);
    }
  }
  // Reached after a complete write or with nothing to write. A failed write throws earlier and
  // leaves count_ and dirty_ set, so the bytes are still counted as pending.
  count_ = 0;
  dirty_ = false;
}

unsigned TBufferedFile::Read(void* buffer, unsigned count) {
  if (mode_ == fmClosed) throw EInOutError("File not open: " + fileName_, 103);
  // While writing, the buffer holds outgoing bytes and cannot serve as read-ahead, so the read
  // goes to the handle at its current position.
  if (mode_ == fmWriting) {
    LongInt got = FileRead(handle_, buffer, static_cast<LongInt>(count));
    if (got < 0) Fail("Cannot read");
    return static_cast<unsigned>(got);
  }
  auto* out = static_cast<std::uint8_t*>(buffer);
  unsigned done = 0;
  while (done < count) {
    if (next_ == count_) {
      // Large reads go straight to the caller; small ones refill the buffer.
      if (count - done >= BufferedFileSize) {
        // The buffer is used up at this point, so bypassing it keeps both the byte order and the
        // result of Position right. This is a single FileRead, so the total may be less than asked
        // for.
        LongInt got = FileRead(handle_, out + done, static_cast<LongInt>(count - done));
        if (got < 0) Fail("Cannot read");
        return done + static_cast<unsigned>(got);
      }
      LongInt got = FileRead(handle_, buffer_.get(), static_cast<LongInt>(BufferedFileSize));
      if (got < 0) Fail("Cannot read");
      count_ = static_cast<unsigned>(got);
      next_ = 0;
      // Zero bytes mean the end of the file; the caller gets what has been gathered so far.
      if (count_ == 0) break;
    }
    unsigned take = std::min(count - done, count_ - next_);
    std::memcpy(out + done, buffer_.get() + next_, take);
    next_ += take;
    done += take;
  }
  return done;
}

// Lends a pointer into the buffer instead of copying. The bytes hold only until the next Read or
// ReadInPlace, which may move or replace them. The result is smaller than count only when the file
// ends first.
unsigned TBufferedFile::ReadInPlace(const std::uint8_t*& data, unsigned count) {
  if (mode_ != fmReading) throw EInOutError("File not open for reading: " + fileName_, 104);
  if (count > BufferedFileSize) throw EInOutError("Read too large for the file buffer", 1784);
  if (count_ - next_ < count) {
    // What is left moves to the front; the rest of the buffer is filled behind it.
    std::memmove(buffer_.get(), buffer_.get() + next_, count_ - next_);
    // For example, with 64000 bytes held and next_ at 63990, a request for 100 moves 10 bytes to
    // the front, sets count_ to 10 and asks the file for up to 63990 more.
    count_ -= next_;
    next_ = 0;
    while (count_ < count) {
      LongInt got = FileRead(handle_, buffer_.get() + count_, static_cast<LongInt>(BufferedFileSize - count_));
      if (got < 0) Fail("Cannot read");
      if (got == 0) break;
      count_ += static_cast<unsigned>(got);
    }
  }
  const unsigned take = std::min(count, count_ - next_);
  data = buffer_.get() + next_;
  next_ += take;
  return take;
}

Int64 TBufferedFile::Size() {
  if (mode_ == fmClosed) throw EInOutError("File not open: " + fileName_, 103);
  // The position is saved and restored because finding the end moves it, and the next read or
  // write must continue where it was. When writing, the buffered bytes are added since the file
  // does not hold them yet.
  Int64 here = FileSeek(handle_, 0, soFromCurrent);
  Int64 end = FileSeek(handle_, 0, soFromEnd);
  FileSeek(handle_, here, soFromBeginning);
  return end + (mode_ == fmWriting ? count_ : 0);
}

Int64 TBufferedFile::Position() {
  if (mode_ == fmClosed) throw EInOutError("File not open: " + fileName_, 103);
  Int64 here = FileSeek(handle_, 0, soFromCurrent);
  // When reading, the handle is ahead of the caller by the unread part of the buffer: after 64000
  // bytes fetched and 100 consumed, 64000 - 63900 gives 100. When writing, it lags behind by
  // count_.
  return mode_ == fmWriting ? here + count_ : here - static_cast<Int64>(count_ - next_);
}

bool TBufferedFile::AtEnd() { return Position() >= Size(); }

// Belongs after the last Write: with the buffer flushed here, Close finds dirty_ false and writes
// nothing that would change the date.
void TBufferedFile::SetDate(Integer dosTime) {
  if (mode_ != fmWriting) return;
  if (dirty_) Flush();  // a later write would move the time again
  FileSetDate(handle_, dosTime);
}

void TBufferedFile::Close() {
  if (mode_ == fmClosed) return;
  // If the last flush fails, the handle is still released and the object set to closed before the
  // error goes on, so a later Close or the destructor has nothing left to do.
  try {
    if (mode_ == fmWriting && dirty_) Flush();
  } catch (...) {
    FileClose(handle_);
    handle_ = -1;
    mode_ = fmClosed;
    count_ = 0;
    throw;
  }
  FileClose(handle_);
  handle_ = -1;
  mode_ = fmClosed;
  count_ = 0;
  next_ = 0;
}

// ---- Files and folders --------------------------------------------------------------------

std::uint32_t UpdateCrc32(const void* bytes, Word count) { return Crc32NoInvert(bytes, count); }

namespace {
// Hidden, system and read-only files are included, so they count as contents and get deleted too.
// Directories are not requested, and the loops below skip them as well.
constexpr Integer FileAttrMask = faReadOnly | faHidden | faSysFile | faVolumeID | faArchive;

// Follows the style of the path: "/srv/data" gets a slash, "C:\data" a backslash. An empty name
// stays empty, because a separator alone would point to the root instead of the current folder.
std::string WithSeparator(const std::string& folder) {
  if (folder.empty() || folder.back() == '\\' || folder.back() == '/') return folder;
  return folder + (folder.find('/') == std::string::npos ? "\\" : "/");
}
}  // namespace

// Subfolders do not count, so a folder that holds nothing but folders is empty. A folder that
// cannot be searched, such as a missing one, is reported as empty too.
bool FolderIsEmpty(const std::string& folder) {
  if (folder.empty()) return true;
  TSearchRec rec;
  if (FindFirst(WithSeparator(folder) + "*.*", FileAttrMask, rec) != 0) return true;
  bool empty = true;
  do {
    if (!(rec.Attr & faDirectory)) {
      empty = false;
      break;
    }
  } while (FindNext(rec) == 0);
  FindClose(rec);
  return empty;
}

std::vector<std::string> FolderFileNames(const std::string& folder) {
  TSearchRec rec;
  std::vector<std::string> names;
  if (FindFirst(WithSeparator(folder) + "*.*", FileAttrMask, rec) != 0) return names;
  do {
    if (!(rec.Attr & faDirectory)) names.push_back(rec.Name);
  } while (FindNext(rec) == 0);
  FindClose(rec);
  return names;
}

void DeleteFolderFiles(const std::string& folder) {
  const std::string base = WithSeparator(folder);
  // The names are collected before the first delete, so the search does not run over a changing
  // folder. Subfolders stay, and a file that cannot be deleted is passed over without an error.
  for (const auto& name : FolderFileNames(folder)) {
    // The read-only attribute would block the delete, so it is cleared first.
    if (FileGetAttr(base + name) & faReadOnly) FileSetAttr(base + name, 0);
    DeleteFile(base + name);
  }
}

std::string ProgramFolder() { return IncludeTrailingBackslash(ExtractFilePath(GetProgramFileName())); }

// Returns 0 when the file cannot be opened or its date cannot be read, so callers must treat 0 as
// no date.
Integer GetFileDateTime(const std::string& path) {
  int handle = FileOpen(path, fmOpenRead);
  if (handle < 0) return 0;
  Integer age = FileGetDate(handle);
  FileClose(handle);
  return age < 0 ? 0 : age;
}

void SetFileDateTime(const std::string& path, Integer dosTime) {
  int handle = FileOpen(path, fmOpenWrite);
  if (handle < 0) return;
  FileSetDate(handle, dosTime);
  FileClose(handle);
}

// Units change at 2048 of the smaller one, not at 1024, which keeps more digits: 2047 gives "
// 2047", 2048 gives "   2.0k" and 5242880 gives "   5.0M".
std::string SizeText(double bytes) {
  if (bytes < 2048) return Format("%6.0f", {bytes});
  if (bytes < 2097152) return Format("%6.1f", {bytes / 1024}) + "k";
  return Format("%6.1f", {bytes / 1048576}) + "M";
}

std::string ShortenPath(const std::string& path, int maximum) {
  if (static_cast<int>(path.size()) <= maximum) return path;
  auto last = path.find_last_of("\\/");
  if (last == std::string::npos) return path.substr(0, maximum > 3 ? maximum - 3 : 0) + "...";
  // The tail keeps its leading separator. If it is too long by itself, its end is cut off and the
  // folders are dropped.
  std::string tail = path.substr(last);
  if (static_cast<int>(tail.size()) > maximum) return tail.substr(0, maximum > 3 ? maximum - 3 : 0) + "...";
  std::string begin;
  for (std::size_t i = 0; i < last; ++i) {
    // Keeps the longest run of leading folders that leaves room for the three dots and the tail.
    // "C:\one\two\three\file.txt" with a maximum of 20 has a tail of 9, so a prefix may take 8:
    // "C:\one\" with 7 fits, and the result has 19 characters.
    if ((path[i] == '\\' || path[i] == '/') && static_cast<int>(i + 1 + 3 + tail.size()) <= maximum)
      begin = path.substr(0, i + 1);
  }
  return begin + "..." + tail;
}
