// The expert host: the IDE side of the expert interface (ide/ToolIntf.h).
//
// It keeps the open project (a project file whose uses clause lists its units on disk), the
// editor buffers (open files with their unsaved text, CR LF line ends, one view each with a
// caret and a top-left position), the main menu (named items, some added by add-ins) and the
// add-ins loaded from the string values of the IDE's Experts key in the registry store.
//
// Threads: the buffer and project operations, and the tool-services calls that read them,
// may be called from worker threads (an add-in's search thread): one lock guards the state and
// readers work on a copy of the text taken when they are made. Menus, add-in loading and
// clicks belong to the main thread.
#pragma once
#include <ide/ToolIntf.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class TMainMenu;
class TCustomForm;
namespace ide::detail {
struct TIdeHostState;
}

struct TIdeMenuEntry {
  std::string Name;
  std::string Caption;
  std::string Hint;
  Word ShortCut = 0;
  int Flags = 0;
  int Level = 0;        // 0 for the menu bar's items
  bool HasClick = false;
};

struct TIdeProjectUnit {
  std::string UnitName;
  std::string FileName;  // full path
  std::string FormName;  // "" without a form
};

struct TIdeAddIn {
  std::string ValueName;  // the registry value that named it
  std::string FileName;
  std::string Entry;      // "INITEXPERT0017" or "INITEXPERT0016"
  int Version = 0;        // 3 or 2
  std::vector<std::string> Experts;  // "Name (IdString)"
};

class TIdeHost {
public:
  // The newer IDE (version 3) tries INITEXPERT0017 first, then INITEXPERT0016; the older
  // (version 2) only INITEXPERT0016. The Experts key is
  // "\SOFTWARE\Tevanne\Lumbrel\<3.0 or 2.0>\Experts" of the current user.
  explicit TIdeHost(int ideVersion = 3);
  // Unloads the add-ins and closes everything.
  ~TIdeHost();
  TIdeHost(const TIdeHost&) = delete;
  TIdeHost& operator=(const TIdeHost&) = delete;

  int IdeVersion() const { return ideVersion_; }
  // The IDE's registry key, "\SOFTWARE\Tevanne\Lumbrel\<3.0 or 2.0>" (its settings are kept
  // under it, for the current user), and its Experts key below it.
  std::string IdeKey() const;
  std::string ExpertsKey() const;

  // ---- Project
  // Reads the project file's uses clause ("Name in 'path' {Form}" entries; a relative path
  // is taken from the project's folder). False, with an error reported, when it cannot be
  // read; the project file itself is opened in a buffer.
  bool LoadProject(const std::string& fileName);
  void CloseProject();
  std::string ProjectName() const;
  std::vector<TIdeProjectUnit> ProjectUnits() const;

  // ---- Editor buffers
  // Opens a file (read from disk; an open one is only made active). False when it cannot be
  // read. The opened file becomes the active one.
  bool OpenFile(const std::string& fileName);
  // Closes a buffer, dropping unsaved text.
  bool CloseFile(const std::string& fileName);
  // Writes every modified buffer to its file.
  bool SaveAll();
  bool IsOpen(const std::string& fileName) const;
  std::vector<std::string> OpenFiles() const;
  std::string ActiveFile() const;
  bool SetActiveFile(const std::string& fileName);
  // The buffer's text, "" when the file is not open.
  std::string BufferText(const std::string& fileName) const;
  bool SetBufferText(const std::string& fileName, const std::string& text);
  bool IsModified(const std::string& fileName) const;
  TIdeEditPos GetPosition(const std::string& fileName, int kind) const;
  bool SetPosition(const std::string& fileName, int kind, TIdeEditPos pos);
  // The editor window (a form of class "TEditWindow" showing the active buffer), made on
  // demand; it is not shown until the caller shows it.
  void OpenEditWindow();
  bool EditWindowOpen() const;
  void CloseEditWindow();
  TCustomForm* EditWindow() const;
  // Shows the active buffer in the editor window again (main thread; elsewhere it does nothing).
  void RefreshEditWindow();
  // Makes the editor window when needed, shows it in front of the IDE's other windows with the
  // active buffer and its caret (main thread; elsewhere it does nothing). A module brought up
  // by an add-in shows so.
  void ShowEditWindow();
  // Where the editor window shows the caret (line and column, 1-based; 0, 0 without a window).
  TIdeEditPos EditWindowCaret() const;
  // Called when the editor window was made (before it shows): the IDE puts it at its kept place.
  std::function<void(TCustomForm*)> OnEditWindowMade;

  // ---- Main menu
  // The items in menu order, depth first.
  std::vector<TIdeMenuEntry> MenuItems() const;
  // The captions (without '&') of the children of the named item, in order.
  std::vector<std::string> MenuCaptions(const std::string& parentName) const;
  // Runs the named item's click handler (exceptions are caught and reported); false when
  // there is no such item or it has no handler.
  bool ClickMenuItem(const std::string& name);
  // The IDE's own handler of a named item (replacing any); false when there is no such item.
  bool SetMenuItemClick(const std::string& name, TIdeMenuClick click);
  // A new item of the IDE under the named item ("" for the menu bar) at index (-1: last);
  // false when the parent is missing or the name is taken.
  bool AddMenuItem(const std::string& parentName, int index, const std::string& name, const std::string& caption,
                   TIdeMenuClick click);
  // Shows the menu in a class-library main menu (the IDE window's): its items are made from
  // the menu and kept in step with it (add-ins adding and removing items); choosing one runs
  // ClickMenuItem. Null unbinds. The menu must outlive the binding.
  void BindMainMenu(TMainMenu* menu);
  // Brings the bound menu in step now (the host does it after each change it makes).
  void SyncMainMenu();

  // ---- Add-ins
  // Loads every library named by a string value of the Experts key, in the key's order, but
  // those loaded already through the same value. Returns how many were loaded; failures are
  // reported and skipped.
  int LoadExperts();
  // Loads one add-in library; false (reported) when it is missing, not a regular file, has no
  // entry, its entry refuses or raises.
  bool LoadExpert(const std::string& fileName, const std::string& valueName = "");
  // Releases the experts, calls the terminate procedures, removes what the add-ins left in the
  // menu, frees the forms whose classes they hold and closes the libraries, last loaded first.
  void UnloadExperts();
  std::vector<TIdeAddIn> AddIns() const;

  // ---- Errors
  // Every error reported (by the host or by IdeReportError), oldest first.
  std::vector<std::string> Errors() const;
  void ClearErrors();
  void ReportError(const std::string& message);
  // Also called for each error (e.g. to print it).
  std::function<void(const std::string&)> OnError;

  // ---- The tool-services object
  // The host's tool-services object with a new reference (the caller releases it).
  TIdeServices* NewServices();

  // ---- For add-ins' worker threads: safe from any thread
  std::vector<std::string> ProjectUnitFiles() const;
  bool ActiveFileHasView() const;
  bool FileIsOpen(const std::string& fileName) const { return IsOpen(fileName); }
  bool ReadEditorText(const std::string& fileName, std::string& text) const;

private:
  int ideVersion_;
  // The inner state, shared with the interface objects handed out.
  std::shared_ptr<ide::detail::TIdeHostState> state_;
};
