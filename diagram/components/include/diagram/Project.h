// TProject: a non-visual component that keeps a program's version data (company, copyright,
// descriptions, version number, a build counter, language and character set) with a dated
// log. While its form is designed it counts builds, writes a Win32 version resource file
// (.res) beside the project at every save and can back the project's files up into a folder
// named after the old version when the version number changes. In the running program it can
// set the application title to "<name> ver. <version>.<build>".
// project::TVersionInfo assembles and writes the resource file.
#pragma once
#include <classes/Component.h>
#include <classes/TypInfo.h>
#include <rtl/Types.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class TStrings;

enum TFileType { ftProgram, ftLibrary };
ENUM_TYPE_INFO(TFileType, ftProgram, ftLibrary)

enum TCharset {
  cs7bit_ASCII, csJapan_JIS_X_0208, csKorea_KSC_5601, csTaiwan_GB5, csUnicode, csLatin_2, csCyrillic,
  csMultilingual, csGreek, csTurkish, csHebrew, csArabic
};
ENUM_TYPE_INFO(TCharset, cs7bit_ASCII, csJapan_JIS_X_0208, csKorea_KSC_5601, csTaiwan_GB5, csUnicode, csLatin_2,
               csCyrillic, csMultilingual, csGreek, csTurkish, csHebrew, csArabic)

enum TLanguage {
  lanArabic, lanBulgarian, lanCatalan, lanTraditional_Chinese, lanCzech, lanDanish, lanGerman, lanGreek,
  lanUS_English, lanCastilian_Spanish, lanFinnish, lanFrench, lanHebrew, lanHungarian, lanIcelandic, lanItalian,
  lanJapanese, lanKorean, lanDutch, lanNorwegian_Bokmal, lanPolish, lanBrazilian_Portuguese, lanRhaeto_Romanic,
  lanRomanian, lanRussian, lanCroato_Serbian_latin, lanSlovak, lanAlbanian, lanSwedish, lanThai, lanTurkish,
  lanUrdu, lanBahasa, lanSimplified_Chinese, lanSwiss_German, lanUK_English, lanMexican_Spanish,
  lanBelgian_French, lanSwiss_Italian, lanBelgian_Dutch, lanNorwegian_Nynorsk, lanPortuguese,
  lanSerbo_Croatian, lanCanadian_French, lanSwiss_French, lanIgnorre
};
ENUM_TYPE_INFO(TLanguage, lanArabic, lanBulgarian, lanCatalan, lanTraditional_Chinese, lanCzech, lanDanish,
               lanGerman, lanGreek, lanUS_English, lanCastilian_Spanish, lanFinnish, lanFrench, lanHebrew,
               lanHungarian, lanIcelandic, lanItalian, lanJapanese, lanKorean, lanDutch, lanNorwegian_Bokmal,
               lanPolish, lanBrazilian_Portuguese, lanRhaeto_Romanic, lanRomanian, lanRussian,
               lanCroato_Serbian_latin, lanSlovak, lanAlbanian, lanSwedish, lanThai, lanTurkish, lanUrdu,
               lanBahasa, lanSimplified_Chinese, lanSwiss_German, lanUK_English, lanMexican_Spanish,
               lanBelgian_French, lanSwiss_Italian, lanBelgian_Dutch, lanNorwegian_Nynorsk, lanPortuguese,
               lanSerbo_Croatian, lanCanadian_French, lanSwiss_French, lanIgnorre)

// The Windows language identifier of a language and the code page of a character set.
Word LanguageId(TLanguage language);
Word CodePageOf(TCharset charset);

namespace project {

// The version-string names, by index.
inline constexpr const char* VersionStringNames[12] = {
    "Comments",         "CompanyName", "FileDescription", "FileVersion", "InternalName",  "LegalCopyright",
    "LegalTrademarks", "OriginalFilename", "ProductName", "PrivateBuild", "SpecialBuild", "ProductVersion"};

enum : Byte { vfDebug = 0x01, vfPrerelease = 0x02, vfPatched = 0x04, vfPrivateBuild = 0x08, vfInfoInferred = 0x10,
              vfSpecialBuild = 0x20 };

// Assembles a version resource file: one empty resource entry, then the VERSIONINFO resource
// (type 16, name 1) with the fixed part, one string table and the translation.
class TVersionInfo {
public:
  TVersionInfo() { Clear(); }
  void Clear();

  Byte FileType = 0;  // 0 program, 1 library
  Byte Language = 0;  // ordinal of TLanguage
  Byte Charset = 0;   // ordinal of TCharset
  Byte Flags = 0;
  std::array<std::string, 12> Strings;

  // The four numbers of a version string ("0.95.173" gives 0, 95, 173, 0); see the .cpp.
  static std::array<Word, 4> ParseVersion(const std::string& text);
  // The whole file. Raises EWriteError when the version block would not fit in 64 KiB.
  std::vector<std::uint8_t> Build() const;
  // Writes the file whole or not at all (rtl/SaveFile.h), so a failed write keeps the old
  // file. Raises EWriteError on failure.
  void SaveToFile(const std::string& fileName) const;
};

}  // namespace project

class TProject : public TComponent {
  DECLARE_CLASS(TProject, TComponent)
public:
  explicit TProject(TComponent* owner);
  ~TProject() override;

  bool GetAutoBackup() const { return autoBackup_; }
  void SetAutoBackup(bool value) { autoBackup_ = value; }
  bool GetAutoNaming() const { return autoNaming_; }
  void SetAutoNaming(bool value) { autoNaming_ = value; }
  const std::string& GetBackupFiles() const { return backupFiles_; }
  void SetBackupFiles(const std::string& value);
  const std::string& GetBackupPath() const { return backupPath_; }
  void SetBackupPath(const std::string& value);
  Integer GetBuild() const { return build_; }
  void SetBuild(Integer value) { build_ = value; }
  TStrings* GetNotes() const { return notes_; }
  void SetNotes(TStrings* value);
  const std::string& GetProjectPath() const { return projectPath_; }
  void SetProjectPath(const std::string& value);
  const std::string& GetVersion() const { return version_; }
  void SetVersion(const std::string& value);
  const std::string& GetCompany() const { return company_; }
  void SetCompany(const std::string& value) { company_ = value; }
  const std::string& GetCopyright() const { return copyright_; }
  void SetCopyright(const std::string& value) { copyright_ = value; }
  const std::string& GetComment() const { return comment_; }
  void SetComment(const std::string& value) { comment_ = value; }
  const std::string& GetDescription() const { return description_; }
  void SetDescription(const std::string& value) { description_ = value; }
  const std::string& GetSpecialBuild() const { return specialBuild_; }
  void SetSpecialBuild(const std::string& value) { specialBuild_ = value; }
  const std::string& GetPrivateBuild() const { return privateBuild_; }
  void SetPrivateBuild(const std::string& value) { privateBuild_ = value; }
  const std::string& GetProductname() const { return productname_; }
  void SetProductname(const std::string& value) { productname_ = value; }
  const std::string& GetProductVersion() const { return productVersion_; }
  void SetProductVersion(const std::string& value) { productVersion_ = value; }
  const std::string& GetOriginalName() const { return originalName_; }
  void SetOriginalName(const std::string& value) { originalName_ = value; }
  const std::string& GetTrademarks() const { return trademarks_; }
  void SetTrademarks(const std::string& value) { trademarks_ = value; }
  TLanguage GetLanguage() const { return language_; }
  void SetLanguage(TLanguage value) { language_ = value; }
  TCharset GetCharset() const { return charset_; }
  void SetCharset(TCharset value) { charset_ = value; }
  TFileType GetFileType() const { return fileType_; }
  void SetFileType(TFileType value) { fileType_ = value; }
  const std::string& GetResourceFile() const { return resourceFile_; }
  void SetResourceFile(const std::string& value);

  void Loaded() override;
  void WriteState(TWriter* writer) override;

  // Writes the version resource now (what each design-time save does after counting).
  void WriteVersionResource();
  // Copies the files of BackupFiles from ProjectPath into BackupPath\Ver<oldVersion>\.
  void MakeBackup(const std::string& oldVersion);
  // The full name of the resource file.
  std::string ResourceFileName() const;
  // The registry section's key below the current user.
  static const char* RegistryKey;
  // The holder named in the default copyright text.
  static std::string DefaultCopyrightHolder;

private:
  void Log(const std::string& literal);
  void ReadRegistryDefaults();
  void WriteRegistryDefaults();
  bool CheckPath(const std::string& value, std::string& taken);
  void CopyFile(const std::string& source, const std::string& target, const std::string& name);

  bool autoBackup_ = false;
  bool autoNaming_ = false;
  std::string backupFiles_ = "*.dfm;*.pas;*.dpr;*.dof;*.dsk;*.res";
  std::string backupPath_;
  Integer build_ = 0;
  TStrings* notes_;
  std::string projectPath_;
  std::string version_ = "0.01";
  std::string company_, copyright_;
  std::string comment_ = "<Additional diagnostic info>";
  std::string description_ = "<Description of file>";
  std::string specialBuild_ = "<How this build differs from a standard build>";
  std::string privateBuild_ = "<Private information>";
  std::string productname_ = "<name of product this file ships with>";
  std::string productVersion_ = "<0.0.0.0>";
  std::string originalName_ = "<name of .exe file>";
  std::string trademarks_ = "<Legal trademarks used in this build>";
  TLanguage language_ = lanUS_English;
  TCharset charset_ = csMultilingual;
  TFileType fileType_ = ftProgram;
  std::string resourceFile_ = "Version.res";
  bool loading_ = true;
};
