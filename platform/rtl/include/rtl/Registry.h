// TRegistry and TRegIniFile over the file-backed registry store.
//
// The store keeps one file per root key in the registry store folder of the settings root
// (GetRegistryStoreDirectory); docs/REGISTRY.md describes the file format. Key names are
// compared without regard to case and keep the case they were created with; '\' separates
// the parts of a key path. A path that starts with '\' is taken from the root key, any other
// from the current key (or the root key when no key is open).
//
// Every change is written to disk at once (temporary file, fsync, rename) while holding an
// exclusive lock on the store's lock file, after re-reading the store if another process
// changed it; reads take a shared lock and see every change other processes have finished.
// Inside a TRegistryBatch the changes of one operation are written together at its end.
// A change the store could not write raises (or returns false) as the class library does;
// the message then ends with the cause, naming the file ("...: cannot write the registry
// store '<file>': disk full").
// A store file that cannot be parsed raises ERegistryException naming the file and line and
// is never overwritten.
#pragma once
#include <rtl/Object.h>
#include <rtl/Types.h>

#include <string>
#include <vector>

class TStrings;
class Currency;

using HKEY = std::uint32_t;

constexpr HKEY HKEY_CLASSES_ROOT = 0x80000000u;
constexpr HKEY HKEY_CURRENT_USER = 0x80000001u;
constexpr HKEY HKEY_LOCAL_MACHINE = 0x80000002u;
constexpr HKEY HKEY_USERS = 0x80000003u;
constexpr HKEY HKEY_PERFORMANCE_DATA = 0x80000004u;  // not backed by the store: opening keys fails
constexpr HKEY HKEY_CURRENT_CONFIG = 0x80000005u;
constexpr HKEY HKEY_DYN_DATA = 0x80000006u;  // not backed by the store: opening keys fails

constexpr DWORD REG_NONE = 0;
constexpr DWORD REG_SZ = 1;
constexpr DWORD REG_EXPAND_SZ = 2;
constexpr DWORD REG_BINARY = 3;
constexpr DWORD REG_DWORD = 4;
constexpr DWORD REG_MULTI_SZ = 7;

enum TRegDataType { rdUnknown, rdString, rdExpandString, rdInteger, rdBinary };

struct TRegDataInfo {
  TRegDataType RegData = rdUnknown;
  Integer DataSize = 0;  // bytes; strings count their terminating zero
};

struct TRegKeyInfo {
  Integer NumSubKeys = 0;
  Integer MaxSubKeyLen = 0;
  Integer NumValues = 0;
  Integer MaxValueLen = 0;
  Integer MaxDataLen = 0;
};

class TRegistry : public TObject {
public:
  TRegistry();  // root key HKEY_CURRENT_USER, no key open
  ~TRegistry() override;
  std::string ClassName() const override;

  HKEY GetRootKey() const { return rootKey_; }
  // Closes the current key and selects another root.
  void SetRootKey(HKEY value);
  // A handle standing for the open key; 0 when no key is open.
  HKEY GetCurrentKey() const { return currentKey_; }
  // The open key's path below the root, without a leading '\'.
  const std::string& GetCurrentPath() const { return currentPath_; }
  // Changes are always written at once; the flag is kept for callers that set it.
  bool GetLazyWrite() const { return lazyWrite_; }
  void SetLazyWrite(bool value) { lazyWrite_ = value; }

  // Opens a key (creating it and missing parents when canCreate); it becomes the current key.
  bool OpenKey(const std::string& key, bool canCreate);
  // Opens an existing key for reading only: writes through it fail.
  bool OpenKeyReadOnly(const std::string& key);
  void CloseKey();
  // Creates a key without opening it; raises "Failed to create key <key>" when it cannot.
  bool CreateKey(const std::string& key);
  // Deletes a key with all its subkeys and values.
  bool DeleteKey(const std::string& key);
  bool KeyExists(const std::string& key);
  bool DeleteValue(const std::string& name);
  bool ValueExists(const std::string& name);
  bool HasSubKeys();
  bool GetKeyInfo(TRegKeyInfo& info);
  // Names of the current key's subkeys (sorted) or values (in creation order); list cleared first.
  void GetKeyNames(TStrings* strings);
  void GetValueNames(TStrings* strings);
  std::vector<std::string> KeyNames();
  std::vector<std::string> ValueNames();

  bool GetDataInfo(const std::string& valueName, TRegDataInfo& info);
  // -1 when the value does not exist.
  Integer GetDataSize(const std::string& valueName);
  TRegDataType GetDataType(const std::string& valueName);
  // The stored type number (REG_SZ, REG_DWORD, ...); REG_NONE when missing.
  DWORD GetDataTypeCode(const std::string& valueName);

  // An empty string when the value is missing; strings and expandable strings only.
  std::string ReadString(const std::string& name);
  void WriteString(const std::string& name, const std::string& value);
  void WriteExpandString(const std::string& name, const std::string& value);
  // The strings of a REG_MULTI_SZ value.
  std::vector<std::string> ReadMultiString(const std::string& name);
  void WriteMultiString(const std::string& name, const std::vector<std::string>& values);
  Integer ReadInteger(const std::string& name);
  void WriteInteger(const std::string& name, Integer value);
  bool ReadBool(const std::string& name);
  void WriteBool(const std::string& name, bool value);
  // Floats, currency and dates are 8-byte binary values (currency as a 64-bit integer of
  // ten-thousandths), as the class library stores them.
  double ReadFloat(const std::string& name);
  void WriteFloat(const std::string& name, double value);
  Currency ReadCurrency(const std::string& name);
  void WriteCurrency(const std::string& name, Currency value);
  TDateTime ReadDateTime(const std::string& name);
  TDateTime ReadDate(const std::string& name);
  TDateTime ReadTime(const std::string& name);
  void WriteDateTime(const std::string& name, TDateTime value);
  void WriteDate(const std::string& name, TDateTime value);
  void WriteTime(const std::string& name, TDateTime value);
  // Copies a binary value into buffer and returns its size; 0 when the value is missing;
  // "Invalid data type" when it is not binary or does not fit in bufSize bytes.
  Integer ReadBinaryData(const std::string& name, void* buffer, Integer bufSize);
  void WriteBinaryData(const std::string& name, const void* buffer, Integer bufSize);

  // Renames a value of the current key; nothing happens when it is missing or the new name
  // is taken.
  void RenameValue(const std::string& oldName, const std::string& newName);
  // Copies a key (relative paths from the current key) with everything below it to a new
  // name that must not exist yet; deletes the old key when deleteOld.
  void MoveKey(const std::string& oldName, const std::string& newName, bool deleteOld);

protected:
  // The current key's path parts, or empty for the root key.
  std::vector<std::string> BasePath() const;
  // Resolves a key argument against the current key; false for a path that cannot name a key.
  bool Resolve(const std::string& key, std::vector<std::string>* parts) const;
  void ChangeKey(const std::vector<std::string>& parts, bool readOnly);

private:
  void WriteValue(const std::string& name, DWORD type, const std::string& data);
  // The value's type and data; false when it is missing (or the current key has gone).
  bool FindValue(const std::string& name, DWORD* type, std::string* data);
  // Reads data of the expected kind; raises the class library's errors.
  std::string GetData(const std::string& name, TRegDataType expected);

  HKEY rootKey_ = HKEY_CURRENT_USER;
  HKEY currentKey_ = 0;
  std::string currentPath_;
  std::vector<std::string> currentParts_;
  bool readOnly_ = false;
  bool lazyWrite_ = true;
};

// Gathers the registry changes of one operation (a registration, an unregistration, a
// settings save) into one rewrite of each store file changed. From construction to Commit
// the thread holds the store's exclusive lock (other processes wait, other threads of this
// process too); reads inside the batch see its changes; nothing reaches the disk before
// Commit. A batch destroyed without Commit drops its changes, so the store stays as it was
// before the batch. A batch opened while the thread has one open joins it: its changes are
// written or dropped with the outer one. Inside a batch, never wait for another process that
// uses the registry: it waits for the batch's lock.
class TRegistryBatch {
public:
  TRegistryBatch();
  ~TRegistryBatch();
  TRegistryBatch(const TRegistryBatch&) = delete;
  TRegistryBatch& operator=(const TRegistryBatch&) = delete;
  // Writes the changes and ends the batch. False when the store could not be written (every
  // file is then as it was before the batch); Error() says why, naming the file.
  bool Commit();
  const std::string& Error() const { return error_; }

private:
  bool ended_ = false;
  std::string error_;
};

// Why the calling thread's last registry change (or batch) could not be written, naming the
// store file and the cause ("disk full", "read-only file system", "permission denied", ...); empty after
// a change that was written and at the start of a batch.
std::string RegistryStoreError();

// Registry access in the style of an ini file: a section is a subkey of the key opened at
// construction (the key itself for an empty section), an ident a value name. Integers and
// Booleans are written as decimal text; ReadInteger reads text (decimal, or hexadecimal with
// "0x" or "$") or a REG_DWORD value. Missing sections and values give the default.
class TRegIniFile : public TRegistry {
public:
  // Opens (creating when missing) the key named fileName under HKEY_CURRENT_USER.
  explicit TRegIniFile(const std::string& fileName);
  // The same under another root key.
  TRegIniFile(HKEY rootKey, const std::string& fileName);
  ~TRegIniFile() override;
  std::string ClassName() const override;

  const std::string& GetFileName() const { return fileName_; }

  std::string ReadString(const std::string& section, const std::string& ident, const std::string& defaultValue);
  Integer ReadInteger(const std::string& section, const std::string& ident, Integer defaultValue);
  bool ReadBool(const std::string& section, const std::string& ident, bool defaultValue);
  void WriteString(const std::string& section, const std::string& ident, const std::string& value);
  void WriteInteger(const std::string& section, const std::string& ident, Integer value);
  void WriteBool(const std::string& section, const std::string& ident, bool value);
  void ReadSection(const std::string& section, TStrings* strings);
  void ReadSections(TStrings* strings);
  void ReadSectionValues(const std::string& section, TStrings* strings);
  void EraseSection(const std::string& section);
  void DeleteKey(const std::string& section, const std::string& ident);

  using TRegistry::DeleteKey;
  using TRegistry::ReadBool;
  using TRegistry::ReadInteger;
  using TRegistry::ReadString;
  using TRegistry::WriteBool;
  using TRegistry::WriteInteger;
  using TRegistry::WriteString;

private:
  std::string fileName_;
};
