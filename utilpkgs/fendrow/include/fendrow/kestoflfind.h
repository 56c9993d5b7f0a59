// TFileFind: finds files by a name pattern, one at a time in one directory (FileFirst,
// FileNext) or all at once into FileList (FindAll), optionally through the tree below the
// directory and optionally sorted. The tree walk never follows symbolic links to folders.
#pragma once
#include <classes/Component.h>
#include <kestolib/KESTOLib.h>
#include <rtl/FindFile.h>

#include <string>

class TStringList;

class TFileFind : public TComponent {
  DECLARE_CLASS(TFileFind, TComponent)
public:
  explicit TFileFind(TComponent* owner);
  ~TFileFind() override;

  const std::string& GetFileName() const { return fileName_; }
  void SetFileName(const std::string& v) { fileName_ = v; }
  const std::string& GetSearchDrive() const { return searchDrive_; }
  void SetSearchDrive(const std::string& v) { searchDrive_ = v; }
  bool GetSort() const { return sort_; }
  void SetSort(bool v) { sort_ = v; }
  bool GetSearchSubDirs() const { return searchSubDirs_; }
  void SetSearchSubDirs(bool v) { searchSubDirs_ = v; }

  const std::string& GetFoundFile() const { return foundFile_; }
  TStringList* GetFileList() const { return fileList_; }
  Integer GetFoundCount() const { return foundCount_; }

  // Starts a search of SearchDrive for FileName over all attributes (folders, "." and ".."
  // included); FoundFile is the first entry's full name or empty.
  void FileFirst();
  // The next entry of that search; empty after the last one (the search is then closed).
  void FileNext();
  // Every file matching FileName in SearchDrive (and below it with SearchSubDirs) into
  // FileList, sorted without regard to case when Sort is set.
  void FindAll();

private:
  void Walk(const std::string& dir, const std::string& pattern);
  void CloseSearch();

  std::string fileName_;
  std::string searchDrive_;
  bool sort_ = false;
  bool searchSubDirs_ = false;
  std::string foundFile_;
  TStringList* fileList_ = nullptr;
  Integer foundCount_ = 0;
  TSearchRec search_;
  bool searching_ = false;
  std::string searchBase_;
};
