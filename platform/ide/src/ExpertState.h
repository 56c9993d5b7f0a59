// The expert host's inner state, shared by the host and the interface objects it hands out
// (they keep it alive, so an object an add-in forgot to release never points at freed state).
#pragma once
#include <ide/ExpertHost.h>

#include <classes/ClassInfo.h>
#include <vcl/Forms.h>
#include <vcl/Menus.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

class TMemo;

// The editor window: while one exists, experts that need an editor are enabled. It shows the
// active buffer with its caret, scrolled to the view's top line.
class TEditWindow : public TForm {
  DECLARE_CLASS(TEditWindow, TForm)
public:
  explicit TEditWindow(TComponent* owner);
  void ShowBuffer(const std::string& fileName, const std::string& text, TIdeEditPos caret, TIdeEditPos topLeft);
  // The caret's line and column, 1-based, as the window shows it.
  TIdeEditPos ShownCaret();
  // Gives the text the focus (once the window shows), so its caret is seen.
  void FocusText();

private:
  TMemo* source_;
};

namespace ide::detail {

class TServicesObj;

struct MenuNode {
  std::string Name;
  std::string Caption;
  std::string Hint;
  Word ShortCut = 0;
  int HelpContext = 0;
  int GroupIndex = 0;
  int Flags = 0;
  TIdeMenuClick Click;
  int AddIn = 0;                      // the add-in that added it (0: the IDE)
  TIdeMenuItem* Primary = nullptr;    // the object ItemAddChild returned, while it lives
  std::weak_ptr<MenuNode> Parent;
  std::vector<std::shared_ptr<MenuNode>> Children;
};

struct AddInRecord {
  TIdeAddIn Info;
  int Id = 0;
  void* Handle = nullptr;
  void* Module = nullptr;  // the library's load address
  TIdeServices* Services = nullptr;
  std::vector<TIExpert*> Experts;
  TExpertTerminateProc Terminate = nullptr;
};

struct TIdeHostState {
  struct Buffer {
    std::string File;  // normalised full path
    std::string Text;  // CR LF line ends
    bool Modified = false;
    TIdeEditPos Caret;
    TIdeEditPos TopLeft;
  };

  mutable std::recursive_mutex Lock;
  TIdeHost* Host = nullptr;  // null once the host is gone
  std::string ProjectFile;
  std::vector<TIdeProjectUnit> Units;
  std::vector<Buffer> Buffers;
  std::string Active;
  std::vector<std::string> Errors;
  std::shared_ptr<MenuNode> MenuRoot;
  TEditWindow* EditWindow = nullptr;
  std::vector<AddInRecord> AddIns;
  int NextAddInId = 1;
  // The class-library menu that shows the menu, and its items by menu node.
  TMainMenu* BoundMenu = nullptr;
  TObject* MenuBinder = nullptr;
  std::vector<std::pair<std::shared_ptr<MenuNode>, TMenuItem*>> BoundItems;  // nodes held: no address reuse
  // Set when the menu changed since the bound menu was last brought in step.
  bool MenuDirty = false;

  Buffer* FindBuffer(const std::string& fileName);
  void Report(const std::string& message);
  MenuNode* FindMenu(MenuNode* from, const std::string& name);
  std::shared_ptr<MenuNode> SharedOf(MenuNode* node);
};

std::string NormalizeFileName(const std::string& name);
std::string ToCrLf(const std::string& text);
TIdeServices* NewAddInServices(const std::shared_ptr<TIdeHostState>& state, int version, int addIn);
TIdeMenuItem* NewMenuItemObject(const std::shared_ptr<TIdeHostState>& state, int version, int addIn,
                                const std::shared_ptr<MenuNode>& node);

}  // namespace ide::detail
