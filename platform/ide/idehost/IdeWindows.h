// The IDE's windows on the desktop: the main window (the host's menu and the component
// palette), the form designer's window and the object inspector, all on the workspace the
// commands work on too. Refresh brings them in step after a command changed the workspace.
#pragma once
#include "Workspace.h"

#include <classes/Component.h>
#include <win/Types.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

class TForm;
class TIdeMenuItem;
struct TInstalledPackage;
class TPageControl;
class TSpeedButton;

namespace idehost {

class DesignSurface;
class InspectorWindow;

class IdeWindows : public TObject {
public:
  explicit IdeWindows(Workspace& workspace);
  ~IdeWindows() override;
  TForm* MainForm() const { return main_; }
  // Shows the main window, the inspector and the designed form.
  void ShowAll();
  // Brings the palette, the designed form and the inspector in step with the workspace.
  void Refresh();
  // Rebuilds what an action asked for (between messages).
  void Poll();
  // Selects a component of the designed form (the designer's handles and the inspector).
  void Select(TComponent* component);
  // What the inspector shows: one line per row, "name = value" (sub-properties indented).
  std::vector<std::string> InspectorLines() const;
  // The inspector driven as a user drives it, on the selected component: a value typed into
  // a row and the row left; a row's ellipsis clicked; the text a row shows.
  void InspectorType(const std::string& path, const std::string& text);
  void InspectorDialog(const std::string& path);
  std::string InspectorRowText(const std::string& path) const;
  // The windows' places kept by the last session (the main window, the inspector, the
  // designer and the editor window when it is made), and keeping them for the next.
  void RestorePlaces();
  void KeepPlaces();

  // ---- Menu commands
  void FileNewForm(TIdeMenuItem* sender);
  void FileOpen(TIdeMenuItem* sender);
  void FileSave(TIdeMenuItem* sender);
  void FileSaveAs(TIdeMenuItem* sender);
  void FileExit(TIdeMenuItem* sender);
  void ComponentInstallPackage(TIdeMenuItem* sender);
  void ComponentPackages(TIdeMenuItem* sender);
  void ViewObjectInspector(TIdeMenuItem* sender);
  void ViewComponentPalette(TIdeMenuItem* sender);
  void HelpContents(TIdeMenuItem* sender);
  void HelpAbout(TIdeMenuItem* sender);
  void EditUndo(TIdeMenuItem* sender);
  void EditRedo(TIdeMenuItem* sender);
  void EditCut(TIdeMenuItem* sender);
  void EditCopy(TIdeMenuItem* sender);
  void EditPaste(TIdeMenuItem* sender);
  void EditDelete(TIdeMenuItem* sender);
  void EditSelectAll(TIdeMenuItem* sender);

private:
  void AddMenuCommands();
  void AddEditCommands();
  // True when the keyboard is in a text box outside the designed form (the inspector's
  // value): the Edit command then goes to that box as the message (and its parameters).
  bool SentToTextBox(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
  void RebuildPalette();
  void MainCloseQuery(TObject* sender, bool& canClose);
  // Minimising the program hides the inspector and the designer with the main window.
  void AppMinimize(TObject* sender);
  void AppRestore(TObject* sender);
  // Asks whether to save a modified form; false when the user cancelled (or saving failed).
  bool QuerySaveForm();
  bool SaveFormAs();
  bool SaveFormTo(const std::string& fileName);
  void ShowError(const std::string& message);
  static std::string InstalledMessage(const TInstalledPackage& installed);
  // The last folder of a kind of file dialog (otherwise when none is kept), and keeping the
  // folder of the file chosen.
  std::string LastFolder(const char* dialog, const std::string& otherwise);
  void KeepFolder(const char* dialog, const std::string& fileName);
  std::vector<std::pair<std::string, TForm*>> PlacedWindows() const;
  void RestorePlace(const std::string& name, TForm* form);
  // The class the pressed palette button drops (empty when none is pressed).
  std::string PaletteClass() const;
  void PaletteDropped();

  Workspace& workspace_;
  TForm* main_ = nullptr;
  TPageControl* palette_ = nullptr;
  std::string paletteSignature_;
  std::map<TSpeedButton*, std::string> paletteButtons_;
  std::unique_ptr<DesignSurface> surface_;
  std::unique_ptr<InspectorWindow> inspector_;
  std::vector<TForm*> hiddenByMinimize_;
};

}  // namespace idehost
