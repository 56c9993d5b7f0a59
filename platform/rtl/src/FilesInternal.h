// Internal helpers shared by the file, path, search and attribute sources.
#pragma once
#include <rtl/SysErrors.h>
#include <rtl/Types.h>

#include <string>
#include <sys/stat.h>

namespace rtl::detail {

// The UTF-8 folder of a drive letter from the drive table, without a trailing '/' (empty for
// a character that is no letter). Creates the default folder under the settings root.
std::string DriveRootSystem(char drive);

// A name's UTF-8 path with '\' turned into '/' and the drive mapped, but not yet matched
// against the file system without regard to case.
std::string MapName(const std::string& fileName);

// The attribute bits of an entry whose stat data is st; name is its last part (UTF-8).
// storePresent: the answer of AttributeStorePresent() when the caller asks for many entries
// at once; null to look for each.
Integer AttributesOf(const std::string& systemPath, const struct stat& st, const bool* storePresent = nullptr);
// Whether the sidecar attribute store (for file systems without extended attributes) exists.
bool AttributeStorePresent();
// Whether the entry is read-only in the platform's sense (no owner write permission).
inline bool IsReadOnlyMode(mode_t mode) {
  return (mode & S_IWUSR) == 0;
}

// The attribute store: the extended attribute, or the file "attributes" under the settings
// root where the file system refuses extended attributes. The store for stat-less cleanup:
void ForgetStoredAttributes(const std::string& systemPath);
void MoveStoredAttributes(const std::string& oldSystemPath, const std::string& newSystemPath);
// Copies the stored attribute bits (not the read-only bit) from one file to another.
void CopyStoredAttributes(const std::string& fromSystemPath, const std::string& toSystemPath);
// Test hook: keep every attribute in the file store, as on a file system without extended
// attributes.
void SetAttributeFileStoreOnly(bool value);

// The absolute form of a UTF-8 path (without touching the file system).
std::string AbsoluteSystemPath(const std::string& systemPath);

}  // namespace rtl::detail
