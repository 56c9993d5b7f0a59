// Searching folders: FindFirst/FindNext/FindClose with the platform's rules, and MatchesMask.
//
// FindFirst(path, attr, rec) lists the entries of path's folder whose names match path's last
// part (a mask). Masks compare without regard to case: '*' matches any run of characters, '?'
// one character (or none at the end of the name or before its dot), "*.*" matches every name,
// also one without a dot, and a mask ending in '.' matches names without an extension.
// The attribute filter: ordinary files (read-only and archive included) are always found;
// hidden files, system files and folders only when attr asks for faHidden, faSysFile or
// faDirectory. Folders other than the root also list "." and "..". Entries come in
// case-insensitive name order.
#pragma once
#include <rtl/Types.h>

#include <string>

// Set in FindData.dwFileAttributes for an entry that is a symbolic link.
constexpr DWORD FILE_ATTRIBUTE_REPARSE_POINT = 0x400;

// What the file system itself said of an entry. For a symbolic link, Size and Attr describe
// what it points to (as opening it would), FindData the link itself: the reparse-point bit and
// the link's own size.
struct TWin32FindData {
  DWORD dwFileAttributes = 0;
  Int64 Size = 0;
};

struct TSearchRec {
  Integer Time = 0;     // packed DOS date-time
  Int64 Size = 0;
  Integer Attr = 0;
  std::string Name;     // Windows-1252
  Integer ExcludeAttr = 0;
  void* FindHandle = nullptr;
  TWin32FindData FindData;
};

// How much FindFirst finds out of each entry. Standard: every attribute, the stored ones
// (hidden, system, archive as set by FileSetAttr) included. Basic: only what the file system
// itself tells (folder, read-only, hidden for a name with a leading dot), without reading the
// stored attributes: for walks that only count and size what they find, several times faster.
// Sizes: what such a walk needs and no more, one system call per file: Basic without the "."
// and ".." entries, folders known from the folder listing itself (no read-only flag, time 0),
// in the file system's order rather than sorted by name.
enum class TFindInfoLevel { Standard, Basic, Sizes };

// 0 when an entry was found, else the error code: FindFirst gives ERROR_FILE_NOT_FOUND when
// nothing matches and ERROR_PATH_NOT_FOUND for a missing folder, FindNext ERROR_NO_MORE_FILES
// after the last entry. FindClose frees what FindFirst holds (FindFirst frees it itself when it
// fails).
Integer FindFirst(const std::string& path, Integer attr, TSearchRec& f,
                  TFindInfoLevel level = TFindInfoLevel::Standard);
Integer FindNext(TSearchRec& f);
void FindClose(TSearchRec& f);

// Whether name matches mask by the rules above, plus sets: "[abc]", "[a-z]" and "[!a-z]"
// match one character of (or, with '!', not of) the set.
bool MatchesMask(const std::string& name, const std::string& mask);
