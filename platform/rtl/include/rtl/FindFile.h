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

struct TSearchRec {
  Integer Time = 0;     // packed DOS date-time
  Int64 Size = 0;
  Integer Attr = 0;
  std::string Name;     // Windows-1252
  Integer ExcludeAttr = 0;
  void* FindHandle = nullptr;
};

// 0 when an entry was found, else the error code: FindFirst gives ERROR_FILE_NOT_FOUND when
// nothing matches and ERROR_PATH_NOT_FOUND for a missing folder, FindNext ERROR_NO_MORE_FILES
// after the last entry. FindClose frees what FindFirst holds (FindFirst frees it itself when it
// fails).
Integer FindFirst(const std::string& path, Integer attr, TSearchRec& f);
Integer FindNext(TSearchRec& f);
void FindClose(TSearchRec& f);

// Whether name matches mask by the rules above, plus sets: "[abc]", "[a-z]" and "[!a-z]"
// match one character of (or, with '!', not of) the set.
bool MatchesMask(const std::string& name, const std::string& mask);
