// TIniFile: settings in a profile (.ini) file with the platform's profile-file rules.
//
// - Sections ("[Name]") and keys ("Name=Value") are compared without regard to case.
// - Spaces and tabs around section names, key names and values are dropped; a value enclosed
//   in matching double or single quotes loses the quotes.
// - Lines without '=' (and lines whose first non-blank character is ';') are not keys: they
//   are kept in the file untouched but never read.
// - When a key appears twice in a section the first one wins; a section that appears twice
//   is read as one, in file order.
// - A file name without a folder names a file in the "Windows folder" (GetWindowsDirectory);
//   other names are mapped to the file system as rtl/Paths.h describes ('\', drive letters).
// - Reads look at the file as it is on disk: a TIniFile looks at its first read and then at
//   most every few milliseconds (kLookInterval), so a change by another process is seen by
//   the reads after the next look, and one made through any TIniFile of this process by the
//   next read. A look asks the file system whether the file changed; a file unchanged since
//   it was last read in this process, by any TIniFile, is not parsed again (the first read
//   makes a single pass over the file) while the process keeps its reading: the last one read
//   always, others as long as they are among the last 64 files read and hold under 64 MB. A
//   change within the file system's time step of the last reading (a few milliseconds; two
//   seconds where it keeps whole seconds) may leave the file's identity, size and times as
//   they were: a TIniFile made afterwards then checks the bytes at once, one that read before
//   at its first look after that step (only that once re-reads the file unless it changed).
//   A file that cannot be a profile file (a folder, a device, over 64 MB) raises
//   EIniFileException "Profile file '<file>' is damaged: ...".
//   Every write goes to disk at once (inside a TIniFileBatch: when the batch commits), keeping
//   all other lines, comments and the file's line-end style, by writing a temporary file and
//   renaming it over the old one; writers take a lock file in the settings root so that two
//   processes changing one file lose neither change. A missing file reads as empty; a write that fails raises
//   EIniFileException "Unable to write to <file>".
#pragma once
#include <rtl/Object.h>
#include <rtl/Types.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

class TStrings;
namespace rtl::detail {
struct IniIndex;
}

class TIniFile : public TObject {
public:
  explicit TIniFile(const std::string& fileName);
  ~TIniFile() override;
  std::string ClassName() const override;

  // The file name as given to the constructor.
  const std::string& GetFileName() const { return fileName_; }

  std::string ReadString(const std::string& section, const std::string& ident, const std::string& defaultValue) const;
  // Decimal, or hexadecimal with a leading "$" or "0x"; the default when missing or invalid.
  Integer ReadInteger(const std::string& section, const std::string& ident, Integer defaultValue) const;
  // An integer value other than 0 is True; the default when missing or not a number.
  bool ReadBool(const std::string& section, const std::string& ident, bool defaultValue) const;

  // A section, ident or value with a line break (or an empty ident) is refused with the write
  // error: it would split the entry and plant other keys or sections in the file.
  void WriteString(const std::string& section, const std::string& ident, const std::string& value);
  void WriteInteger(const std::string& section, const std::string& ident, Integer value);
  // Writes "1" or "0".
  void WriteBool(const std::string& section, const std::string& ident, bool value);

  // The key names of a section (each once, in file order), cleared first.
  void ReadSection(const std::string& section, TStrings* strings) const;
  // The section names of the file (each once, in file order), cleared first.
  void ReadSections(TStrings* strings) const;
  // "key=value" for every key of a section, cleared first.
  void ReadSectionValues(const std::string& section, TStrings* strings) const;
  // Same three as plain vectors for code without a string list.
  std::vector<std::string> SectionKeys(const std::string& section) const;
  std::vector<std::string> SectionNames() const;

  // Removes the section (every occurrence) with all its lines.
  void EraseSection(const std::string& section);
  // Removes the key (every occurrence within the section).
  void DeleteKey(const std::string& section, const std::string& ident);
  // True when the section holds at least one key.
  bool SectionExists(const std::string& section) const;
  bool ValueExists(const std::string& section, const std::string& ident) const;
  // Writes are never buffered, so there is nothing to flush.
  void UpdateFile();

  // How long reads trust this object's last look at the file.
  static constexpr std::chrono::milliseconds kLookInterval{3};

private:
  // The parsed file as of the last look, without asking the file system within kLookInterval
  // of that look unless this process wrote a profile file since.
  std::shared_ptr<const rtl::detail::IniIndex> Index() const;

  std::string fileName_;
  std::string systemPath_;  // where the file lives, as the file system names it
  struct TLook;
  std::unique_ptr<TLook> look_;
};

// Gathers the profile-file writes of one operation made by this thread (a settings save of
// many keys) into one rewrite of each file changed. From construction to its end the thread
// holds the profile lock (writers in other processes and threads wait); reads through any
// TIniFile of this thread see the batch's changes; nothing reaches the disk before Commit,
// which writes each changed file whole (beside it, flushed, renamed over it) and raises
// EIniFileException "Unable to write to <file>: <cause>" for a file it cannot write (the files
// after it then keep what they had). A batch destroyed without Commit drops its changes. A
// batch opened while the thread has one joins it: its changes are written or dropped with the
// outer one. Inside a batch, never wait for another process that writes profile files.
class TIniFileBatch {
public:
  TIniFileBatch();
  ~TIniFileBatch();
  TIniFileBatch(const TIniFileBatch&) = delete;
  TIniFileBatch& operator=(const TIniFileBatch&) = delete;
  void Commit();

private:
  void End(bool write);
  bool ended_ = false;
};

namespace rtl::detail {
// An integer as profile files and registry ini keys hold it: optional sign, then decimal
// digits or hexadecimal after "$" or "0x" (32 bits, so "$FFFFFFFF" is -1). False when the
// text is not such a number or does not fit.
bool ParseProfileInteger(const std::string& text, Integer* out);
}  // namespace rtl::detail
