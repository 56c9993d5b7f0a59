// The Fennick glyph browser: the main form that shows the bitmaps of a folder 42 at a time on
// speed buttons and keeps a menu of favourite folders, the favourites dialog and the about box
// with the machine's facts.
#pragma once
#include <vcl/Forms.h>

#include <string>

class TSpeedButton;
class TButton;
class TListBox;
class TLabel;
class TMainMenu;
class TMenuItem;
class TDirectoryListBox;
class TDriveComboBox;
class TFileListBox;

class TfmMain : public TForm {
  DECLARE_CLASS(TfmMain, TForm)
public:
  static constexpr int kButtons = 42;
  static constexpr int kNarrow = 285, kWide = 461;

  explicit TfmMain(TComponent* owner);
  static void RegisterFormClasses();
  // The folder that holds the program (with a final separator); Fennick.ini lives there.
  // Tests point it at a folder of their own.
  static std::string& ProgramFolder();
  // The favourites file: Fennick.ini beside the program, or, where the program's folder is
  // read-only, in the program's folder under the settings root (rtl/ProgramData.h).
  static std::string FavouritesFile();

  TSpeedButton* Buttons[kButtons] = {};
  TButton* btnNext = nullptr;
  TButton* btnPrev = nullptr;
  TButton* btnDisable = nullptr;
  TSpeedButton* sbFolder = nullptr;
  TDirectoryListBox* DirList = nullptr;
  TDriveComboBox* DriveBox = nullptr;
  TFileListBox* FileList = nullptr;
  TMainMenu* MainMenu = nullptr;
  TMenuItem* miNext = nullptr;
  TMenuItem* miPrev = nullptr;
  TMenuItem* miDisable = nullptr;
  TMenuItem* miOpenDirectory = nullptr;
  TMenuItem* miFavourites = nullptr;
  TMenuItem* miAddFavourite = nullptr;
  TMenuItem* miConfigure = nullptr;

  // The page shown: 1 and up, 0 when the folder's bitmaps fit on the partial page alone.
  int PageNumber = 0;
  // Full pages and the files of the last partial page.
  int FullPages() const { return fullPages_; }
  int Rest() const { return rest_; }

  void SetControlState(bool enabled);
  void Draw(int start, int count);
  std::string GetPath() const;
  void SetHelpPath();
  void RefreshFav();
  void ClearFavourite();
  void InsertFavourite(const std::string& path);
  void FavouriteSelect(TObject* item);
  bool FindDuplicateDir(const std::string& path);
  // The folder a favourite's menu caption names ("&12 C:\GLYPHS" gives C:\GLYPHS).
  static std::string FavouriteFolder(const std::string& caption);
  // The favourite items, in menu order.
  int FavouriteCount() const;
  TMenuItem* Favourite(int index) const;
  std::string CurrentFolder() const;
  // Shows a folder as the folder list does when the user opens it.
  void OpenFolder(const std::string& folder);

  void FileListChange(TObject*);
  void NextClick(TObject*);
  void PrevClick(TObject*);
  void DisableClick(TObject*);
  void FolderClick(TObject*);
  void GlyphClick(TObject* sender);
  void AddFavouriteClick(TObject*);
  void ConfigureClick(TObject*);
  void ContentsClick(TObject*);
  void SearchClick(TObject*);
  void HelpOnHelpClick(TObject*);
  void AboutClick(TObject*);
  void ExitClick(TObject*);
  void DirListClick(TObject*);
  void FormShow(TObject*);

private:
  bool shownOnce_ = false;
  void SetWidthLimits(int width);
  int fullPages_ = 0;
  int rest_ = 0;
  bool disabled_ = false;
};

class TfmFConfig : public TForm {
  DECLARE_CLASS(TfmFConfig, TForm)
public:
  explicit TfmFConfig(TComponent* owner);
  TListBox* lbFavourites = nullptr;
  void UpClick(TObject*);
  void DownClick(TObject*);
  void RemoveClick(TObject*);
  void OKClick(TObject*);
  void ListMouseDown(TObject*, TMouseButton button, TShiftState shift, int x, int y);
  void ListDragOver(TObject*, TObject* source, int x, int y, TDragState state, bool& accept);
  void ListDragDrop(TObject*, TObject* source, int x, int y);

private:
  void Exchange(int from, int to);
  int dragFrom_ = -1;
};

class TfmAbout : public TForm {
  DECLARE_CLASS(TfmAbout, TForm)
public:
  explicit TfmAbout(TComponent* owner);
  TLabel* lblOwner = nullptr;
  TLabel* lblOrganisation = nullptr;
  TLabel* lblOperatingSystem = nullptr;
  TLabel* lblMemory = nullptr;
};

extern TfmMain* fmMain;
