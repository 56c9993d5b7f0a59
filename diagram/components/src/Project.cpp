// The project-version component and the version resource writer.
#include <diagram/Project.h>

#include <classes/Published.h>
#include <rtl/CodePage.h>
#include <rtl/DateFormat.h>
#include <rtl/DateTime.h>
#include <rtl/Exceptions.h>
#include <rtl/Files.h>
#include <rtl/FindFile.h>
#include <rtl/FormatSettings.h>
#include <rtl/Paths.h>
#include <rtl/Registry.h>
#include <rtl/SaveFile.h>
#include <rtl/StringList.h>
#include <rtl/Strings.h>
#include <vcl/Forms.h>
#include <win/Windows.h>

#include <cstdio>
#include <fstream>

namespace {

// Keeps a project's version data, backs up its files when the version changes and writes a version
// resource. The constructor takes paths and registry defaults, and loading_ keeps the first
// SetVersion quiet; later design-time changes go through MakeBackup and CopyFile. A design-time
// save enters at WriteState, which raises the build number, stores the defaults and lets
// WriteVersionResource fill a TVersionInfo. That object lays out the bytes in Build and saves
// them. Each of these steps reports through Log into the notes.
constexpr Word kLanguageIds[] = {
    0x0401, 0x0402, 0x0403, 0x0404, 0x0405, 0x0406, 0x0407, 0x0408, 0x0409, 0x040A, 0x040B, 0x040C,
    0x040D, 0x040E, 0x040F, 0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417, 0x0418,
    0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F, 0x0420, 0x0421, 0x0804, 0x0807, 0x0809,
    0x080A, 0x080C, 0x0810, 0x0813, 0x0814, 0x0816, 0x081A, 0x0C0C, 0x100C, 0x0000};
// Both tables are indexed by the ordinals of TLanguage and TCharset, so their order has to follow
// those enumerations. An ordinal past the end gives 0.
constexpr Word kCodePages[] = {0, 932, 949, 950, 1200, 1250, 1251, 1252, 1253, 1254, 1255, 1256};
constexpr int kLanguageCount = int(sizeof kLanguageIds / sizeof kLanguageIds[0]);
constexpr int kCharsetCount = int(sizeof kCodePages / sizeof kCodePages[0]);

// A text counts as set when it is not empty and is no "<...>" placeholder.
bool IsSet(const std::string& s) { return !s.empty() && s[0] != '<'; }

std::string WithBackslash(const std::string& s) {
  if (!s.empty() && (s.back() == '\\' || s.back() == '/')) return s;
  return s + "\\";
}

// The number test of the version with "." as the decimal separator, restored afterwards.
bool ReadsAsNumber(const std::string& text, double& value) {
  char saved = DecimalSeparator;
  DecimalSeparator = '.';
  bool ok = TryStrToFloat(text, value);
  DecimalSeparator = saved;
  return ok;
}

// Lets a component name, which cannot hold spaces, stand for readable text: "My_App" becomes "My
// App".
std::string Underscores(const std::string& s) { return StringReplace(s, "_", " ", rfReplaceAll); }

// ---- Little-endian block building ----
struct Block {
  std::vector<std::uint8_t> b;
  // Low byte first, whatever the byte order of the machine.
  void W(Word v) { b.push_back(Byte(v & 0xFF)); b.push_back(Byte(v >> 8)); }
  void D(DWORD v) { W(Word(v & 0xFFFF)); W(Word(v >> 16)); }
  // Widens each ANSI byte to one 16-bit unit and ends with a zero word, so n characters take 2n +
  // 2 bytes. The fixed sizes in Build count on this.
  void Text(const std::string& ansi) {
    for (unsigned char c : ansi) W(Word(AnsiCharToUnicode(c)));
    W(0);
  }
  // Pads with whole words, counted from the given start. The distance must be even, or the
  // remainder would never reach 0 and the loop would not end.
  void PadTo4(std::size_t from) { while ((b.size() - from) % 4) W(0); }
  void SetW(std::size_t at, Word v) { b[at] = Byte(v & 0xFF); b[at + 1] = Byte(v >> 8); }
};

}  // namespace

Word LanguageId(TLanguage language) {
  int i = int(language);
  return i >= 0 && i < kLanguageCount ? kLanguageIds[i] : 0;
}

Word CodePageOf(TCharset charset) {
  int i = int(charset);
  return i >= 0 && i < kCharsetCount ? kCodePages[i] : 0;
}

// ---- project::TVersionInfo ----------------------------------------------------------------
namespace project {

// Strings and Flags must start empty, because WriteVersionResource only adds to them. Language,
// Charset and FileType are overwritten there, so the values here matter to other users of the
// type.
void TVersionInfo::Clear() {
  for (auto& s : Strings) s.clear();
  FileType = 0;
  Language = Byte(lanUK_English);
  Charset = Byte(csMultilingual);
  Flags = 0;
}

// Everything but digits and "." is dropped and a "." appended; four times the text before the
// first "." is read as a number (16 bits) and removed with its "."; a part that does not read
// (also an empty one) gives 0 and removes nothing, so the later parts give 0 too.
std::array<Word, 4> TVersionInfo::ParseVersion(const std::string& text) {
  std::array<Word, 4> parts{0, 0, 0, 0};
  if (text.empty()) return parts;
  std::string s;
  for (char c : text)
    if ((c >= '0' && c <= '9') || c == '.') s += c;
  s += '.';
  // "1.2b.3" has become "1.2.3." here and gives 1, 2, 3; the text is then empty and the fourth
  // part stays 0. "1..3" gives 1, 0, 0, 0, because the empty second part is not removed.
  for (auto& part : parts) {
    std::size_t dot = s.find('.');
    std::string head = s.substr(0, dot);
    int value = 0;
    if (head.empty() || !TryStrToInt(head, value)) continue;
    // Larger numbers wrap to 16 bits: 70000 gives 4464.
    part = Word(value & 0xFFFF);
    s.erase(0, dot + 1);
  }
  return parts;
}

// Writes the blocks in file order with zero lengths and patches the lengths once the strings are
// known. The offsets noted beside the variables hold only while the fixed parts before them keep
// their size. Empty strings are left out, and a block too long for its 16-bit length field raises
// EWriteError.
std::vector<std::uint8_t> TVersionInfo::Build() const {
  Block f;
  // The empty resource entry.
  f.D(0); f.D(32); f.W(0xFFFF); f.W(0); f.W(0xFFFF); f.W(0);
  for (int i = 0; i < 16; ++i) f.b.push_back(0);
  // The version resource's header.
  std::size_t dataSizeAt = f.b.size();
  f.D(0); f.D(32); f.W(0xFFFF); f.W(16); f.W(0xFFFF); f.W(1);
  f.D(0); f.W(0x0030); f.W(0); f.D(0); f.D(0);
  std::size_t blockAt = f.b.size();  // 64
  f.W(0); f.W(52); f.W(0);
  f.Text("VS_VERSION_INFO");
  f.W(0);
  auto fileVersion = ParseVersion(Strings[3]);
  auto productVersion = ParseVersion(Strings[11]);
  f.D(0xFEEF04BD); f.D(0x00010000);
  f.D(DWORD(fileVersion[0]) << 16 | fileVersion[1]); f.D(DWORD(fileVersion[2]) << 16 | fileVersion[3]);
  f.D(DWORD(productVersion[0]) << 16 | productVersion[1]); f.D(DWORD(productVersion[2]) << 16 | productVersion[3]);
  // The same value is written as the mask and as the flags, so exactly the bits that are set are
  // declared valid.
  f.D(Flags); f.D(Flags); f.D(0x00040004); f.D(FileType == 1 ? 2 : 1);
  f.D(0); f.D(0); f.D(0);
  std::size_t sfiAt = f.b.size();  // 156
  f.W(0); f.W(0); f.W(0);
  f.Text("StringFileInfo");
  std::size_t tableAt = f.b.size();  // 192
  f.W(0); f.W(0); f.W(0);
  Word lang = Language < kLanguageCount ? kLanguageIds[Language] : 0;
  Word page = Charset < kCharsetCount ? kCodePages[Charset] : 0;
  char key[9];
  // The key is the language and the code page in hex: 0x0409 with 1252 gives "040904E4". The
  // Translation entry below must carry the same two words, since readers use it to find this
  // string table.
  std::snprintf(key, sizeof key, "%04X%04X", unsigned(lang), unsigned(page));
  f.Text(key);
  std::size_t stringsAt = f.b.size();  // 216
  for (int i = 0; i < 12; ++i) {
    const std::string& value = Strings[size_t(i)];
    if (value.empty()) continue;
    std::size_t entry = f.b.size();
    // The value length counts characters with the closing zero, while the entry length patched in
    // below counts bytes. The extra zero word after the value belongs to the second only.
    f.W(0); f.W(Word(value.size() + 1)); f.W(1);
    f.Text(VersionStringNames[i]);
    // Name and value each end on a 4-byte boundary of the entry. A 7-letter name takes 6 + 16 = 22
    // bytes, padded to 24; the value "1.2" and the further zero word bring it to 34, padded to 36.
    f.PadTo4(entry);
    f.Text(value);
    f.W(0);  // one further zero word after every value
    f.PadTo4(entry);
    std::size_t length = f.b.size() - entry;
    if (length > 0xFFFF) throw EWriteError("Error occured writing versionresource");
    f.SetW(entry, Word(length));
  }
  std::size_t strings = f.b.size() - stringsAt;
  // This closing part has a fixed size of 68 bytes: 32 for its own header and name, and 36 for the
  // Translation entry.
  f.W(68); f.W(0); f.W(0);
  f.Text("VarFileInfo");
  f.W(0);
  f.W(36); f.W(4); f.W(0);
  f.Text("Translation");
  f.W(0);
  f.W(lang); f.W(page);
  // From offset 64 to the strings at 216 are 152 bytes, and the closing part adds 68, hence 220.
  // In the same way the two inner blocks hold 60 and 24 bytes before the strings. A change to the
  // fixed layout must change these numbers too.
  std::size_t block = 220 + strings;
  if (block > 0xFFFF) throw EWriteError("Error occured writing versionresource");
  f.SetW(blockAt, Word(block));
  f.SetW(sfiAt, Word(60 + strings));
  f.SetW(tableAt, Word(24 + strings));
  // Only the low two bytes are patched: the field was written as zero and the block has just been
  // checked to fit 16 bits.
  f.b[dataSizeAt] = Byte(block & 0xFF);
  f.b[dataSizeAt + 1] = Byte(block >> 8);
  return f.b;
}

void TVersionInfo::SaveToFile(const std::string& fileName) const {
  std::vector<std::uint8_t> data = Build();
  // Callers see one exception type, whether the layout or the saving failed.
  try {
    SaveFileWhole(fileName, data.data(), data.size());
  } catch (const ESaveError&) {
    throw EWriteError("Error occured writing versionresource");
  }
}

}  // namespace project

// ---- TProject ------------------------------------------------------------------------------
const char* TProject::RegistryKey = "SOFTWARE\\TEVANNE\\LUMBREL\\2.0\\Project Version";
std::string TProject::DefaultCopyrightHolder = "Tevanne Software";

IMPLEMENT_CLASS(TProject) {
  Published<&TProject::GetAutoBackup, &TProject::SetAutoBackup>("AutoBackup");
  Published<&TProject::GetAutoNaming, &TProject::SetAutoNaming>("AutoNaming");
  Published<&TProject::GetBackupFiles, &TProject::SetBackupFiles>("BackupFiles");
  Published<&TProject::GetBackupPath, &TProject::SetBackupPath>("BackupPath");
  Published<&TProject::GetBuild, &TProject::SetBuild>("Build", 0);
  Published<&TProject::GetNotes, &TProject::SetNotes>("Notes");
  Published<&TProject::GetProjectPath, &TProject::SetProjectPath>("ProjectPath");
  Published<&TProject::GetVersion, &TProject::SetVersion>("Version");
  Published<&TProject::GetCompany, &TProject::SetCompany>("Company");
  Published<&TProject::GetCopyright, &TProject::SetCopyright>("Copyright");
  Published<&TProject::GetComment, &TProject::SetComment>("Comment");
  Published<&TProject::GetDescription, &TProject::SetDescription>("Description");
  Published<&TProject::GetSpecialBuild, &TProject::SetSpecialBuild>("SpecialBuild");
  Published<&TProject::GetPrivateBuild, &TProject::SetPrivateBuild>("PrivateBuild");
  Published<&TProject::GetProductname, &TProject::SetProductname>("Productname");
  Published<&TProject::GetProductVersion, &TProject::SetProductVersion>("ProductVersion");
  Published<&TProject::GetOriginalName, &TProject::SetOriginalName>("OriginalName");
  Published<&TProject::GetTrademarks, &TProject::SetTrademarks>("Trademarks");
  Published<&TProject::GetLanguage, &TProject::SetLanguage>("Language");
  Published<&TProject::GetCharset, &TProject::SetCharset>("Charset");
  Published<&TProject::GetFileType, &TProject::SetFileType>("FileType");
  Published<&TProject::GetResourceFile, &TProject::SetResourceFile>("ResourceFile");
}

// The notes list must exist before the first Log. loading_ stays true until a version is accepted
// or a design-time save happens, so the version read from a form neither asks for a backup nor
// leaves a note.
TProject::TProject(TComponent* owner) : TComponent(owner), notes_(new TStringList) {
  Log(": Project start.");
  backupPath_ = AnsiLowerCase(GetCurrentDir());
  projectPath_ = backupPath_;
  ReadRegistryDefaults();
  loading_ = true;
}

TProject::~TProject() { delete notes_; }

void TProject::Log(const std::string& literal) {
  notes_->Add(FormatDateTime("c", Now()) + literal);
}

// Missing, unreadable or out-of-range values give the defaults.
void TProject::ReadRegistryDefaults() {
  // The defaults are in place before the registry is touched, so returning early or skipping a
  // value leaves usable fields.
  company_ = "<Name of your company>";
  copyright_ = "Copyrights \xA9 " + DefaultCopyrightHolder + ", " + FormatDateTime("yyyy", Now());
  language_ = lanUS_English;
  charset_ = csMultilingual;
  TRegistry reg;
  reg.SetRootKey(HKEY_CURRENT_USER);
  if (!reg.OpenKeyReadOnly(RegistryKey)) return;
  // Each value is read on its own: a wrong type or an exception keeps the default of that one and
  // lets the others be read.
  auto text = [&](const char* name, std::string& target) {
    try {
      if (reg.ValueExists(name) && reg.GetDataType(name) == rdString) target = reg.ReadString(name);
    } catch (const Exception&) {
    }
  };
  auto ordinal = [&](const char* name, int count) -> int {
    try {
      if (!reg.ValueExists(name)) return -1;
      std::string s;
      // An integer value is returned without a range check, which is why the callers below test
      // the range again.
      if (reg.GetDataType(name) == rdInteger) return reg.ReadInteger(name);
      s = Trim(reg.ReadString(name));
      int value = 0;
      // A text may hold decimal or "0x" hex digits. "0x0A" is turned into "$0A", the form the
      // number reader takes, and gives 10.
      if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
        if (!TryStrToInt("$" + s.substr(2), value)) return -1;
      } else if (!TryStrToInt(s, value)) {
        return -1;
      }
      return value >= 0 && value < count ? value : -1;
    } catch (const Exception&) {
      return -1;
    }
  };
  text("Company", company_);
  text("Copyrights", copyright_);
  int l = ordinal("Language", kLanguageCount);
  if (l >= 0 && l < kLanguageCount) language_ = TLanguage(l);
  int c = ordinal("CharSet", kCharsetCount);
  if (c >= 0 && c < kCharsetCount) charset_ = TCharset(c);
}

// Stores language and character set as ordinals in text form, which ReadRegistryDefaults reads
// back; reordering the enumerations would change what stored values mean. A key that cannot be
// opened is passed over silently, while a failed commit raises an exception.
void TProject::WriteRegistryDefaults() {
  TRegistryBatch batch;  // one rewrite of the store for the whole save
  TRegistry reg;
  reg.SetRootKey(HKEY_CURRENT_USER);
  if (!reg.OpenKey(RegistryKey, true)) return;
  reg.WriteString("Company", company_);
  reg.WriteString("Copyrights", copyright_);
  reg.WriteString("Language", IntToStr(int(language_)));
  reg.WriteString("CharSet", IntToStr(int(charset_)));
  if (!batch.Commit()) throw ERegistryException(batch.Error());
}

// Takes masks separated by ";" as MakeBackup splits them; an empty value means every file. Outside
// the designer the assignment is ignored.
void TProject::SetBackupFiles(const std::string& value) {
  if (!(GetComponentState().Contains(csDesigning))) return;
  backupFiles_ = AnsiLowerCase(value.empty() ? std::string("*.*") : value);
}

// Takes an existing folder, or offers to create a missing one. A refusal does not keep the former
// path: the current directory is taken instead. Only a failed creation leaves by an exception, and
// the caller's path is then unchanged.
bool TProject::CheckPath(const std::string& value, std::string& taken) {
  std::string full = ExpandFileName(value);
  if (DirectoryExists(full)) {
    taken = AnsiLowerCase(full);
    return true;
  }
  std::string ask = "Path \"" + AnsiLowerCase(full) + "\" does not exist.\rCreate it?";
  int answer = Application->MessageBox(ask, "Create path", MB_YESNO | MB_ICONQUESTION);
  if (answer == IDYES) {
    if (!ForceDirectories(full)) throw Exception("Could not create path");
    taken = AnsiLowerCase(full);
  } else {
    taken = AnsiLowerCase(GetCurrentDir());
  }
  return true;
}

// The designer test comes first so that a running program loading its form neither asks questions
// nor creates folders; the path from the constructor stays.
void TProject::SetBackupPath(const std::string& value) {
  if (!(GetComponentState().Contains(csDesigning))) return;
  std::string taken;
  if (CheckPath(value, taken)) backupPath_ = taken;
}

void TProject::SetProjectPath(const std::string& value) {
  if (!(GetComponentState().Contains(csDesigning))) return;
  std::string taken;
  if (CheckPath(value, taken)) projectPath_ = taken;
}

// Copies the lines; the component keeps and frees its own list.
void TProject::SetNotes(TStrings* value) { notes_->Assign(value); }

void TProject::SetResourceFile(const std::string& value) { resourceFile_ = ChangeFileExt(value, ".res"); }

std::string TProject::ResourceFileName() const { return WithBackslash(projectPath_) + ChangeFileExt(resourceFile_, ".res"); }

// Accepts only text that reads as a number with a "." and throws before anything has changed
// otherwise. The change test compares text, so "1.0" to "1.00" counts as a new version.
void TProject::SetVersion(const std::string& value) {
  double number = 0;
  if (!ReadsAsNumber(value, number)) throw Exception("Version number must be in the format #.#");
  std::string v = value;
  if ((GetComponentState().Contains(csDesigning)) && !loading_ && v != version_) {
    std::string old = version_;
    if (!autoBackup_) {
      int answer = Application->MessageBox("Create backup of version " + old + "?", "Version number changed",
                                           MB_YESNOCANCEL | MB_ICONQUESTION);
      if (answer == IDYES) {
        // The backup runs before version_ and build_ are touched, so a failing backup leaves both
        // at their old values.
        MakeBackup(old);
        Log(": Backup made.");
        build_ = 0;
      } else if (answer == IDNO) {
        build_ = 0;
      } else {
        // Cancel, or closing the box, keeps the old version and the build number; Yes and No both
        // restart the build at 0.
        v = old;
      }
    } else {
      MakeBackup(old);
      Log(": Automatic backup made.");
      build_ = 0;
    }
  }
  version_ = v;
  if (!loading_) Log(": Version " + version_);
  // Cleared after the log test, so the first accepted version is not noted but the following ones
  // are.
  loading_ = false;
}

// Copies the files matching each mask into a folder named after the old version: backup path
// "c:\bak" and version 1.2 give "c:\bak\Ver1.2\". Folders are skipped, not descended into, and a
// mask without matches is no error. The first file that fails ends the backup, leaving the earlier
// copies in place.
void TProject::MakeBackup(const std::string& oldVersion) {
  std::string source = WithBackslash(projectPath_);
  std::string masks = backupFiles_;
  // With a closing ";" every mask has an end to find, so the loop needs no special case for the
  // last one; empty masks are skipped.
  if (masks.empty() || masks.back() != ';') masks += ';';
  std::string target = WithBackslash(backupPath_) + "Ver" + oldVersion + "\\";
  std::string folder = target.substr(0, target.size() - 1);
  if (folder.size() > 2 && !DirectoryExists(folder) && !ForceDirectories(folder))
    throw Exception("Error occured while creating backupdirectoryBackup could not be made");
  std::size_t start = 0;
  while (start < masks.size()) {
    std::size_t end = masks.find(';', start);
    std::string mask = masks.substr(start, end - start);
    start = end + 1;
    if (mask.empty()) continue;
    TSearchRec rec;
    if (FindFirst(source + mask, 0x2F, rec) == 0) {
      try {
        do {
          if (!(rec.Attr & faDirectory)) CopyFile(source + rec.Name, target + rec.Name, rec.Name);
        } while (FindNext(rec) == 0);
      } catch (...) {
        FindClose(rec);
        throw;
      }
      FindClose(rec);
    }
  }
}

// The free space is asked of the file system holding the target (paths here have no drive
// letter to take it from).
void TProject::CopyFile(const std::string& source, const std::string& target, const std::string& name) {
  Int64 size = 0;
  {
    TSearchRec rec;
    if (FindFirst(source, 0x2F, rec) == 0) size = rec.Size;
    FindClose(rec);
  }
  std::string drive = ExtractFileDrive(target);
  std::string letter = drive.size() == 2 && drive[1] == ':' ? UpperCase(drive.substr(0, 1)) : std::string();
  Int64 free = DiskFreeOfPath(target);
  // A negative answer skips the check, and the copy is simply tried.
  if (free >= 0 && free < size) {
    if (letter.empty()) letter = UpperCase(ExtractFileDrive(ExpandFileName(target)).substr(0, 1));
    throw Exception("Disk " + letter + ": is full, cannot copy " + name);
  }
  // The copy is written beside the target and put in its place only when whole: a copy that
  // fails leaves the file that was there as it was.
  int in = FileOpen(source, fmOpenRead);
  bool failed = in < 0;
  if (!failed) {
    try {
      TSaveStream out(target);
      std::vector<char> buffer(65520);
      Int64 remaining = size;
      while (!failed && remaining > 0) {
        // A file of 100000 bytes is copied as 65520 and 34480. A read shorter than asked counts as
        // a failure, and an empty file skips the loop and is committed empty.
        int block = int(std::min<Int64>(remaining, 65520));
        if (FileRead(in, buffer.data(), block) != block) failed = true;
        else out.WriteBuffer(buffer.data(), block);
        remaining -= block;
      }
      if (!failed) out.Commit();
    } catch (const Exception&) {
      // Stream errors only set the flag, so the source is closed below before the one common
      // exception is raised.
      failed = true;
    }
    FileClose(in);
  }
  if (failed)
    throw Exception("Error occured during backup of \"" + AnsiLowerCase(name) + "\".\rBackup may not be complete");
}

// Collects the fields into a TVersionInfo and saves it. Unset texts and placeholders are left out
// by put, and the special and private build flags are set only together with their texts.
void TProject::WriteVersionResource() {
  project::TVersionInfo info;
  info.Language = Byte(language_);
  info.Charset = Byte(charset_);
  info.FileType = Byte(fileType_);
  auto put = [&](const std::string& value, int index, Byte flag = 0) {
    if (!IsSet(value)) return;
    info.Strings[size_t(index)] = value;
    info.Flags |= flag;
  };
  put(comment_, 0);
  put(company_, 1);
  put(copyright_, 5);
  put(description_, 2);
  put(productname_, 8);
  put(productVersion_, 11);
  put(originalName_, 7);
  put(trademarks_, 6);
  put(specialBuild_, 10, project::vfSpecialBuild);
  put(privateBuild_, 9, project::vfPrivateBuild);
  info.Strings[4] = Underscores(GetName());
  // Build parses this text into the numeric file version: version 1.2 with build 7 gives "1.2.7"
  // and so 1, 2, 7, 0.
  info.Strings[3] = version_ + "." + IntToStr(build_);
  double number = 0;
  // Versions below 1 are marked as prerelease: "0.9" is, "1.0" is not. A version that does not
  // read as a number is marked as well.
  if (!ReadsAsNumber(version_, number) || number < 1.0) info.Flags |= project::vfPrerelease;
  std::string tail = " - build " + IntToStr(build_) + ".";
  try {
    info.SaveToFile(ResourceFileName());
  } catch (const Exception&) {
    Log(": Error occured writing versionresource" + tail);
    throw Exception("Error occured writing versionresource");
  }
  Log(": Versionresource written" + tail);
}

// In the designer, opening the form already counts as a build. In a running program with
// autoNaming_ the title is composed instead: "My_App", version 1.2 and build 7 give "My App ver.
// 1.2.7".
void TProject::Loaded() {
  TComponent::Loaded();
  if (GetComponentState().Contains(csDesigning)) {
    ++build_;
  } else if (autoNaming_ && Application) {
    Application->SetTitle(Underscores(GetName() + " ver. " + version_ + "." + IntToStr(build_)));
  }
}

void TProject::WriteState(TWriter* writer) {
  if (GetComponentState().Contains(csDesigning)) {
    // All this comes before the inherited call, so the new build number and the notes just logged
    // are part of what is streamed. An exception here stops the save of the component.
    ++build_;
    loading_ = false;
    WriteRegistryDefaults();
    WriteVersionResource();
  }
  TComponent::WriteState(writer);
}
