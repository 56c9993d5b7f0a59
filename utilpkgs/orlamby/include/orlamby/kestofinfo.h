// TFileinfo: answers questions about the directory named by Path (drive size, folders at the
// drive's root, files and folders beneath it, their sizes), computed afresh on every call by
// walking the file system.
//
// Sizes are 64-bit. The recursive walks never follow symbolic links: a link is counted by
// what it points to (a folder or a file), is not descended into, and adds its own size as a
// file would (as du counts it), so a link cycle cannot loop. Folders that cannot be read list
// nothing.
#pragma once
#include <classes/Component.h>
#include <kestolib/KESTOLib.h>

#include <string>

class TFileinfo : public TComponent {
  DECLARE_CLASS(TFileinfo, TComponent)
public:
  explicit TFileinfo(TComponent* owner);
  ~TFileinfo() override;

  const std::string& GetPath() const { return path_; }
  void SetPath(const std::string& v) { path_ = v; }

  // Set to 0 by GetNumFiles and GetFilesizes; GetFilesizes counts the files it adds up.
  Integer FilesCounted = 0;

  // Total bytes of the drive named by the first letter of Path (a path without a drive
  // letter: the current drive); 0 for an empty Path, -1 for an unknown drive.
  Int64 GetDiskSize();
  // Folders in the root of Path's drive ("X:\", or "/" for a Linux path), hidden ones not counted.
  Integer Getnumtoplevels();
  Integer Getnumdirsbeneath();
  Integer Getnumfilesbeneath();
  Int64 GetSizeoffilesbeneath();
  // Total size and number of the visible files directly in Path.
  Int64 GetFilesizes();
  Integer GetNumFiles();

private:
  std::string path_;
};
