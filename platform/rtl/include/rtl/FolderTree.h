// Counting and sizing everything beneath a folder, at the cost of one system call per file.
//
// FolderTreeTotals(folder) walks the tree below folder (a name as FindFirst takes it: drive
// letters and '\' allowed; empty for the current folder) and counts its folders and files and
// adds up the files' sizes. Symbolic links are never followed: a link counts as a folder or a
// file by what it points to (a dangling link as a file), is not descended into, and adds its
// own size; so a link cycle cannot loop. Entries that vanish while the walk runs are left out,
// folders that cannot be read list nothing (they are counted themselves).
//
// Unlike a walk with FindFirst/FindNext, each folder is opened relative to its parent's open
// folder and read in large blocks, each file is looked at once relative to its open folder,
// and names stay as the file system gives them (a name that has no platform spelling is
// walked like any other).
#pragma once
#include <rtl/Types.h>

#include <string>

struct TFolderTreeTotals {
  Int64 folders = 0;
  Int64 files = 0;
  Int64 bytes = 0;
};

TFolderTreeTotals FolderTreeTotals(const std::string& folder);
