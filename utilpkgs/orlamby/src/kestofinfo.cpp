// TFileinfo: directory statistics by walking the file system.
#include <orlamby/kestofinfo.h>

#include <classes/Published.h>
#include <rtl/Files.h>
#include <rtl/FindFile.h>
#include <rtl/FolderTree.h>
#include <rtl/Paths.h>


namespace {

// Normal files and folders; hidden and system entries are not listed.
constexpr Integer kNarrowMask = faDirectory;

// The current and parent folder entries carry the directory attribute too, so folder counts must
// leave them out by name.
bool IsDots(const std::string& name) { return name == "." || name == ".."; }

// Everything beneath Path, hidden entries included; links are counted, never followed. An
// empty Path walks the current folder, as "*.*" alone does.
TFolderTreeTotals WalkFrom(const std::string& path) { return FolderTreeTotals(KESTOLib::SetPath(path)); }

}  // namespace

IMPLEMENT_CLASS(TFileinfo) {
  Published<&TFileinfo::GetPath, &TFileinfo::SetPath>("Path");
}

TFileinfo::TFileinfo(TComponent* owner) : TComponent(owner) {}

TFileinfo::~TFileinfo() = default;

// Drives are numbered from 1 for A: "C:\data" finds 'c' at position 2 and asks for drive 3. A
// first character that is no letter gives 0, the current drive.
Int64 TFileinfo::GetDiskSize() {
  if (path_.empty()) return 0;
  static const std::string letters = "abcdefghijklmnopqrstuvwxyz";
  char c = path_[0];
  if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  size_t pos = letters.find(c);
  Byte drive = pos == std::string::npos ? 0 : static_cast<Byte>(pos + 1);
  return DiskSize(drive);
}

Integer TFileinfo::Getnumtoplevels() {
  std::string root;
  if (!path_.empty() && (path_[0] == '/' || path_[0] == '\\')) root = "/";
  else root = KESTOLib::SetPath(path_.substr(0, 2));
  Integer count = 0;
  TSearchRec f;
  // The search is closed only when FindFirst returned 0; a failed one skips the block and the
  // count stays 0.
  if (FindFirst(root + "*.*", kNarrowMask, f) == 0) {
    do {
      // The mask adds folders to the normal files instead of selecting them alone, so each entry's
      // attribute is tested.
      if ((f.Attr & faDirectory) != 0 && !IsDots(f.Name)) ++count;
    } while (FindNext(f) == 0);
    FindClose(f);
  }
  return count;
}

// Walks the whole tree for this one figure; asking for folders, files and bytes costs three
// separate walks.
Integer TFileinfo::Getnumdirsbeneath() { return static_cast<Integer>(WalkFrom(path_).folders); }

Integer TFileinfo::Getnumfilesbeneath() { return static_cast<Integer>(WalkFrom(path_).files); }

Int64 TFileinfo::GetSizeoffilesbeneath() { return WalkFrom(path_).bytes; }

Int64 TFileinfo::GetFilesizes() {
  // Reset before the search, so a folder that cannot be listed leaves both the counter and the sum
  // at 0.
  FilesCounted = 0;
  Int64 sum = 0;
  TSearchRec f;
  if (FindFirst(KESTOLib::SetPath(path_) + "*.*", kNarrowMask, f) == 0) {
    do {
      if ((f.Attr & faDirectory) == 0 && f.Name != ".") {
        sum += f.Size;
        ++FilesCounted;
      }
    } while (FindNext(f) == 0);
    FindClose(f);
  }
  return sum;
}

Integer TFileinfo::GetNumFiles() {
  // Clears the counter without refilling it; read FilesCounted after GetFilesizes and before
  // calling this.
  FilesCounted = 0;
  Integer count = 0;
  TSearchRec f;
  if (FindFirst(KESTOLib::SetPath(path_) + "*.*", kNarrowMask, f) == 0) {
    do {
      if ((f.Attr & faDirectory) == 0 && f.Name != ".") ++count;
    } while (FindNext(f) == 0);
    FindClose(f);
  }
  return count;
}
