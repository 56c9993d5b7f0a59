// TFileFind: one-at-a-time and whole-tree file searches.
#include <fendrow/kestoflfind.h>

#include <classes/Published.h>
#include <rtl/Files.h>
#include <rtl/Paths.h>
#include <rtl/StringList.h>

#include <sys/stat.h>

// Runs two kinds of search that keep separate state. FileFirst and FileNext step through one open
// search held in search_, while FindAll lets Walk recurse with a record of its own per folder.
// Both FileFirst and FindAll empty the shared fileList_.
IMPLEMENT_CLASS(TFileFind) {
  Published<&TFileFind::GetFileName, &TFileFind::SetFileName>("FileName");
  Published<&TFileFind::GetSearchDrive, &TFileFind::SetSearchDrive>("SearchDrive");
  Published<&TFileFind::GetSort, &TFileFind::SetSort>("Sort").NoDefault();
  Published<&TFileFind::GetSearchSubDirs, &TFileFind::SetSearchSubDirs>("SearchSubDirs").NoDefault();
}

namespace {
constexpr Integer kAllAttributes = faReadOnly | faHidden | faSysFile | faVolumeID | faDirectory | faArchive;

// lstat reports on the link itself, where stat would report its target; a failed call counts as no
// link.
bool IsSymbolicLink(const std::string& name) {
  struct stat st;
  return ::lstat(ToSystemPath(name).c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}
}  // namespace

TFileFind::TFileFind(TComponent* owner) : TComponent(owner), fileList_(new TStringList) {}

TFileFind::~TFileFind() {
  CloseSearch();
  delete fileList_;
}

void TFileFind::CloseSearch() {
  if (searching_) FindClose(search_);
  searching_ = false;
}

void TFileFind::FileFirst() {
  fileList_->Clear();
  CloseSearch();
  // The folder is kept for FileNext, so changing SearchDrive mid-search does not alter the prefix
  // of later results.
  searchBase_ = KESTOLib::SetPath(searchDrive_);
  if (FindFirst(searchBase_ + fileName_, kAllAttributes, search_) == 0) {
    searching_ = true;
    foundFile_ = searchBase_ + search_.Name;
  } else {
    foundFile_.clear();
  }
}

void TFileFind::FileNext() {
  if (searching_ && FindNext(search_) == 0) {
    foundFile_ = searchBase_ + search_.Name;
    return;
  }
  // Also reached with no search open, so further calls keep giving an empty name.
  CloseSearch();
  foundFile_.clear();
}

void TFileFind::FindAll() {
  fileList_->Clear();
  // Names that differ only in letter case are two files here; the sorted list, which compares
  // without regard to case, must keep both.
  fileList_->SetDuplicates(dupAccept);
  // Set before the walk, so that each Add inserts in order.
  fileList_->SetSorted(sort_);
  Walk(searchDrive_, fileName_);
  foundCount_ = fileList_->GetCount();
}

void TFileFind::Walk(const std::string& dir, const std::string& pattern) {
  const std::string base = KESTOLib::SetPath(dir);
  TSearchRec f;
  if (FindFirst(base + pattern, kAllAttributes, f) == 0) {
    do {
      if ((f.Attr & faDirectory) == 0) fileList_->Add(base + f.Name);
    } while (FindNext(f) == 0);
    FindClose(f);
  }
  if (!searchSubDirs_) return;
  // A second pass over all names, since a folder need not match the pattern; faDirectory adds
  // folders to the ordinary files, hence the attribute test.
  if (FindFirst(base + "*.*", faDirectory, f) == 0) {
    do {
      // In a do-while, continue still evaluates FindNext, so skipping an entry moves on.
      if ((f.Attr & faDirectory) == 0 || f.Name == "." || f.Name == "..") continue;
      const std::string sub = base + f.Name;
      if (IsSymbolicLink(sub)) continue;  // links to folders are not followed: they may loop
      Walk(sub, pattern);
    } while (FindNext(f) == 0);
    FindClose(f);
  }
}
