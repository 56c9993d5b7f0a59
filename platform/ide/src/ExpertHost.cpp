// The expert host: project, editor buffers, main menu, add-in loading, and the interface
// objects of the expert interface that add-ins call.
#include "ExpertState.h"

#include <classes/Published.h>
#include <rtl/Registry.h>
#include <rtl/Resources.h>
#include <rtl/SaveFile.h>
#include <rtl/Strings.h>
#include <rtl/Threads.h>
#include <vcl/Forms.h>
#include <vcl/StdCtrls.h>
#include <win/CtlMessages.h>
#include <win/Window.h>

#include <algorithm>
#include <cstring>
#include <dlfcn.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>

namespace fs = std::filesystem;

// ---- The editor window ----------------------------------------------------------------------

IMPLEMENT_CLASS(TEditWindow) {}

// The memo is owned by the form, which frees it. Edits reach the text through the buffers and
// ShowBuffer, so it is read-only. Word wrap must stay off: the EM_ line messages used in
// ShowBuffer count displayed lines, and with wrapping these would no longer match the lines of the
// buffer.
TEditWindow::TEditWindow(TComponent* owner) : TForm(owner), source_(new TMemo(this)) {
  SetCaption("Editor");
  SetBounds(210, 119, 430, 300);
  source_->SetParent(this);
  source_->SetAlign(alClient);
  source_->SetReadOnly(true);
  source_->SetWordWrap(false);
}

// The check matters because SetFocus raises an exception on a control that is hidden or disabled.
// ShowEditWindow therefore shows the form before it calls this.
void TEditWindow::FocusText() {
  if (source_->CanFocus()) source_->SetFocus();
}

// Brings the memo in line with a buffer: caption first, then text, caret and scroll position. The
// positions may lie outside the text, as the stored ones are held to a lower bound of 1 but not to
// the text's size.
void TEditWindow::ShowBuffer(const std::string& fileName, const std::string& text, TIdeEditPos caret,
                             TIdeEditPos topLeft) {
  SetCaption(fileName.empty() ? std::string("Editor") : "Editor - " + fs::path(fileName).filename().string());
  // Replacing the text resets the caret and the scroll position and repaints the memo, so a
  // refresh that only moved the caret leaves the text alone.
  if (source_->GetText() != text) source_->SetText(text);
  // The caret at its line and column (both 1-based; beyond the text they stop at its end), the
  // view scrolled so that its top line is the first one shown.
  const HWND edit = source_->GetHandle();
  const int lines = static_cast<int>(SendMessage(edit, EM_GETLINECOUNT, 0, 0));
  const int line = std::clamp<int>(caret.Line, 1, std::max(1, lines)) - 1;
  const int lineStart = static_cast<int>(SendMessage(edit, EM_LINEINDEX, WPARAM(line), 0));
  const int lineLength = static_cast<int>(SendMessage(edit, EM_LINELENGTH, WPARAM(lineStart), 0));
  // Selections are character offsets from the start of the whole text, so the column is added to
  // the line's own offset. With lineStart 100 and a line of 10 characters, column 4 gives 103 and
  // column 50 stops at 110, just after the last character.
  const int at = lineStart + std::clamp<int>(caret.Col - 1, 0, lineLength);
  // Equal start and end place the caret without selecting anything.
  SendMessage(edit, EM_SETSEL, WPARAM(at), LPARAM(at));
  const int top = std::clamp<int>(topLeft.Line, 1, std::max(1, lines)) - 1;
  const int first = static_cast<int>(SendMessage(edit, EM_GETFIRSTVISIBLELINE, 0, 0));
  if (top != first) SendMessage(edit, EM_LINESCROLL, 0, LPARAM(top - first));
}

TIdeEditPos TEditWindow::ShownCaret() {
  const TPoint caret = source_->GetCaretPos();
  return TIdeEditPos{caret.x + 1, caret.y + 1};
}

// ---- State helpers --------------------------------------------------------------------------

namespace ide::detail {

// Gives the one spelling under which buffers are stored and looked up. In the folder /proj,
// "src\..\Main.pas" becomes "/proj/Main.pas". The path is worked out lexically, so the file need
// not exist, links are not resolved and letter case is kept. An empty name stays empty rather than
// turning into the current folder.
std::string NormalizeFileName(const std::string& name) {
  if (name.empty()) return name;
  std::string n = name;
  std::replace(n.begin(), n.end(), '\\', '/');
  std::error_code ec;
  fs::path p = fs::absolute(fs::path(n), ec);
  if (ec) return n;
  return p.lexically_normal().string();
}

// Turns a lone CR, a lone LF and a CR LF pair into CR LF, so "a\nb\rc\r\n" becomes
// "a\r\nb\r\nc\r\n". CountLines relies on this, as it counts nothing but CR LF pairs.
std::string ToCrLf(const std::string& text) {
  std::string out;
  // Leaves room for one added character per 32, which saves regrowing for usual line lengths; a
  // text of very short lines just grows further.
  out.reserve(text.size() + text.size() / 32);
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '\r') {
      out += "\r\n";
      // Steps over the LF of a pair, which would otherwise produce a second line break.
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else if (c == '\n') {
      out += "\r\n";
    } else {
      out += c;
    }
  }
  return out;
}

// The caller holds Lock for the call and for as long as it uses the pointer, since CloseFile
// erases entries from the list. Stored names are already normalized, so normalizing the argument
// is enough for a plain comparison.
TIdeHostState::Buffer* TIdeHostState::FindBuffer(const std::string& fileName) {
  std::string n = NormalizeFileName(fileName);
  for (Buffer& b : Buffers)
    if (b.File == n) return &b;
  return nullptr;
}

// Records the message and then hands it to the host's OnError. The handler is copied under the
// lock and called after this guard has ended, so it may call back into the host. Callers such as
// OpenFile can still hold the recursive lock at that point. Without a host the message is only
// recorded.
void TIdeHostState::Report(const std::string& message) {
  std::function<void(const std::string&)> sink;
  {
    std::lock_guard<std::recursive_mutex> guard(Lock);
    Errors.push_back(message);
    if (Host) sink = Host->OnError;
  }
  if (sink) sink(message);
}

// Depth-first search that includes the starting node and returns the first match, ignoring case.
// Nodes without a name are passed over, so searching for an empty name finds nothing.
MenuNode* TIdeHostState::FindMenu(MenuNode* from, const std::string& name) {
  if (!from) return nullptr;
  if (!from->Name.empty() && SameText(from->Name, name)) return from;
  for (auto& child : from->Children)
    if (MenuNode* found = FindMenu(child.get(), name)) return found;
  return nullptr;
}

// Finds the shared pointer that owns a node by looking through its parent's children. The root has
// no parent and is matched separately. A node that has been taken out of the tree gives null.
std::shared_ptr<MenuNode> TIdeHostState::SharedOf(MenuNode* node) {
  if (!node) return nullptr;
  auto parent = node->Parent.lock();
  if (!parent) return node == MenuRoot.get() ? MenuRoot : nullptr;
  for (auto& c : parent->Children)
    if (c.get() == node) return c;
  return nullptr;
}

}  // namespace ide::detail

using namespace ide::detail;

namespace {

std::shared_ptr<MenuNode> NewItem(MenuNode* parent, const std::string& name, const std::string& caption) {
  auto n = std::make_shared<MenuNode>();
  n->Name = name;
  n->Caption = caption;
  n->Flags = mfEnabled | mfVisible;
  return n;
}

// Links both ways: the parent's list owns the child, while the child refers back through a pointer
// that must be locked before use. A negative index, or one past the end, appends; with three
// children, index 1 makes the new one second and index 7 makes it fourth.
void AddChild(const std::shared_ptr<MenuNode>& parent, const std::shared_ptr<MenuNode>& child, int index = -1) {
  child->Parent = parent;
  if (index < 0 || index > static_cast<int>(parent->Children.size())) index = static_cast<int>(parent->Children.size());
  parent->Children.insert(parent->Children.begin() + index, child);
}

// The IDE's own menu: the items add-ins name when they insert theirs.
void BuildDefaultMenu(const std::shared_ptr<MenuNode>& root) {
  struct Item {
    const char* name;
    const char* caption;
  };
  // Adds one top-level menu and its items. The order of the calls below is the order on the menu
  // bar. The names must stay unique, as FindMenu stops at the first match.
  auto top = [&](const char* name, const char* caption, std::initializer_list<Item> items) {
    auto menu = NewItem(root.get(), name, caption);
    AddChild(root, menu);
    for (const Item& i : items) AddChild(menu, NewItem(menu.get(), i.name, i.caption));
  };
  top("FileMenu", "&File",
      {{"FileNewItem", "&New..."}, {"FileOpenItem", "&Open..."}, {"FileSaveItem", "&Save"},
       {"FileSaveAllItem", "Sav&e All"}, {"FileCloseItem", "&Close"}, {"FileExitItem", "E&xit"}});
  top("EditMenu", "&Edit", {{"EditUndoItem", "&Undo"}, {"EditCutItem", "Cu&t"}, {"EditCopyItem", "&Copy"},
                            {"EditPasteItem", "&Paste"}});
  top("SearchMenu", "&Search",
      {{"SearchFindItem", "&Find..."}, {"SearchReplaceItem", "&Replace..."}, {"SearchAgainItem", "&Search Again"},
       {"SearchIncrementalItem", "&Incremental Search"}, {"SearchGoToItem", "&Go to Line Number..."}});
  top("ViewMenu", "&View", {{"ViewProjectManagerItem", "&Project Manager"}, {"ViewObjectInspectorItem", "&Object Inspector"}});
  top("ProjectMenu", "&Project", {{"ProjectAddItem", "&Add to Project..."}, {"ProjectCompileItem", "&Compile"}});
  top("ToolsMenu", "&Tools", {{"ToolsOptionsItem", "&Environment Options..."}, {"ToolsToolsItem", "&Configure Tools..."}});
  top("HelpMenu", "&Help", {{"HelpContentsItem", "&Contents"}, {"HelpAboutItem", "&About..."}});
}

// Counts an unfinished last line but not the empty one after a final line break: "a\r\nb" and
// "a\r\nb\r\n" both have 2 lines. An empty text counts as 1.
int CountLines(const std::string& text) {
  int lines = 1;
  for (std::size_t i = 0; i + 1 < text.size(); ++i)
    if (text[i] == '\r' && text[i + 1] == '\n') ++lines;
  if (text.size() >= 2 && text.compare(text.size() - 2, 2, "\r\n") == 0) --lines;
  return lines < 1 ? 1 : lines;
}

// ---- Interface objects ----------------------------------------------------------------------

class TReaderObj : public TIdeReader {
public:
  TReaderObj(int version, std::string text) : version_(version), text_(std::move(text)) {}
  int InterfaceVersion() override { return version_; }
  // Copies what is left from offset, up to count bytes, and returns how many that was. With 10
  // bytes of text, offset 8 and count 5 yield 2. At or past the end, and for bad arguments, it
  // returns 0, which ends a reading loop. No terminating zero is written.
  int ReaderFetch(int offset, char* buffer, int count) override {
    if (!buffer || offset < 0 || count <= 0 || static_cast<std::size_t>(offset) >= text_.size()) return 0;
    std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(count), text_.size() - static_cast<std::size_t>(offset));
    std::memcpy(buffer, text_.data() + offset, n);
    return static_cast<int>(n);
  }

private:
  int version_;
  std::string text_;  // the text as it was when the reader was made
};

// Builds a new buffer text from a copy of the old one in a single forward pass, and stores it when
// the last reference is dropped. With the original "abcdef", WriterCopyTo(2), WriterInsert("X")
// and the release give "abXcdef". Until the release the buffer keeps its old text.
class TWriterObj : public TIdeWriter {
public:
  TWriterObj(std::shared_ptr<TIdeHostState> state, int version, std::string file, std::string original)
      : state_(std::move(state)), version_(version), file_(std::move(file)), original_(std::move(original)) {}
  int InterfaceVersion() override { return version_; }
  bool WriterCopyTo(int offset) override {
    // Offsets count in the original text, not in the output, and cannot go backwards. The check
    // keeps pos_ between 0 and the original's size, which the append calls here and in the
    // destructor depend on.
    if (offset < pos_ || static_cast<std::size_t>(offset) > original_.size()) return false;
    out_.append(original_, static_cast<std::size_t>(pos_), static_cast<std::size_t>(offset - pos_));
    pos_ = offset;
    return true;
  }
  bool WriterInsert(const char* text) override {
    if (!text) return false;
    out_ += text;
    return true;
  }

protected:
  // The release is the commit. The uncopied rest of the original is added first, so a writer that
  // was never used reproduces the text and leaves Modified as it was. If the file has been closed
  // meanwhile, the result is dropped.
  ~TWriterObj() override {
    out_.append(original_, static_cast<std::size_t>(pos_), std::string::npos);
    std::lock_guard<std::recursive_mutex> guard(state_->Lock);
    if (TIdeHostState::Buffer* b = state_->FindBuffer(file_)) {
      if (b->Text != out_) {
        b->Text = out_;
        b->Modified = true;
      }
    }
  }

private:
  std::shared_ptr<TIdeHostState> state_;
  int version_;
  std::string file_;
  std::string original_;
  std::string out_;
  int pos_ = 0;
};

// Holds the file name rather than a buffer pointer and looks the buffer up on every call, so a
// view may outlive its file. Once the file is closed, reads give a default position and
// ViewSetPosition returns false.
class TViewObj : public TIdeView {
public:
  TViewObj(std::shared_ptr<TIdeHostState> state, int version, std::string file)
      : state_(std::move(state)), version_(version), file_(std::move(file)) {}
  int InterfaceVersion() override { return version_; }
  TIdeEditPos ViewGetPosition(int kind) override {
    std::lock_guard<std::recursive_mutex> guard(state_->Lock);
    TIdeHostState::Buffer* b = state_->FindBuffer(file_);
    if (!b) return {};
    // Any kind other than vpTopLeft reads the caret, while ViewSetPosition refuses kinds it does
    // not know.
    TIdeEditPos p = kind == vpTopLeft ? b->TopLeft : b->Caret;
    // From interface version 3 on, columns are capped at 32767: a stored column of 40000 is
    // reported as 32767 there and as 40000 to version 2.
    if (version_ >= 3) p.Col = std::min<LongInt>(p.Col, 32767);
    return p;
  }
  bool ViewSetPosition(int kind, const TIdeEditPos& pos) override {
    if (kind != vpCursor && kind != vpTopLeft) return false;
    {
      std::lock_guard<std::recursive_mutex> guard(state_->Lock);
      TIdeHostState::Buffer* b = state_->FindBuffer(file_);
      if (!b) return false;
      TIdeEditPos p = pos;
      // The limits are applied before storing, so column 0 becomes 1 for both versions. Positions
      // beyond the text are accepted here and clamped in ShowBuffer when they are displayed.
      p.Col = std::max<LongInt>(1, version_ >= 3 ? std::min<LongInt>(p.Col, 32767) : p.Col);
      p.Line = std::max<LongInt>(1, p.Line);
      (kind == vpTopLeft ? b->TopLeft : b->Caret) = p;
    }
    // The editor window follows the view (it does nothing off the main thread).
    if (TIdeHost* host = state_->Host) host->RefreshEditWindow();
    return true;
  }

private:
  std::shared_ptr<TIdeHostState> state_;
  int version_;
  std::string file_;
};

// The middle step of the chain module, editor, then reader, writer or view. Like those it keeps
// the file name and the shared state; the objects it hands out are new on every call and carry its
// interface version.
class TEditorObj : public TIdeEditor {
public:
  TEditorObj(std::shared_ptr<TIdeHostState> state, int version, std::string file)
      : state_(std::move(state)), version_(version), file_(std::move(file)) {}
  int InterfaceVersion() override { return version_; }
  TIdeReader* EditorReader() override {
    std::lock_guard<std::recursive_mutex> guard(state_->Lock);
    TIdeHostState::Buffer* b = state_->FindBuffer(file_);
    // The reader gets its own copy of the text, so later edits do not shift its offsets. For a
    // closed file it is an empty reader, whereas EditorWriter returns null.
    return new TReaderObj(version_, b ? b->Text : std::string());
  }
  TIdeWriter* EditorWriter() override {
    std::lock_guard<std::recursive_mutex> guard(state_->Lock);
    TIdeHostState::Buffer* b = state_->FindBuffer(file_);
    if (!b) return nullptr;
    return new TWriterObj(state_, version_, file_, b->Text);
  }
  int EditorLineCount() override {
    std::lock_guard<std::recursive_mutex> guard(state_->Lock);
    TIdeHostState::Buffer* b = state_->FindBuffer(file_);
    return b ? CountLines(b->Text) : 0;
  }
  // An open buffer has exactly one view, so 0 is the one valid index for EditorView.
  int EditorViewCount() override {
    std::lock_guard<std::recursive_mutex> guard(state_->Lock);
    return state_->FindBuffer(file_) ? 1 : 0;
  }
  TIdeView* EditorView(int index) override {
    if (index != 0 || EditorViewCount() == 0) return nullptr;
    return new TViewObj(state_, version_, file_);
  }

private:
  std::shared_ptr<TIdeHostState> state_;
  int version_;
  std::string file_;
};

// Stands for an open file. IdeModuleOf creates it with the buffer's normalized name, which is why
// ModuleBringUp can store file_ in Active directly.
class TModuleObj : public TIdeModule {
public:
  TModuleObj(std::shared_ptr<TIdeHostState> state, int version, std::string file)
      : state_(std::move(state)), version_(version), file_(std::move(file)) {}
  int InterfaceVersion() override { return version_; }
  TIdeEditor* ModuleEditor() override {
    std::lock_guard<std::recursive_mutex> guard(state_->Lock);
    if (!state_->FindBuffer(file_)) return nullptr;
    return new TEditorObj(state_, version_, file_);
  }
  // The module's buffer becomes the active one; on the main thread the editor window shows
  // it in front of the IDE's other windows.
  bool ModuleBringUp() override {
    {
      std::lock_guard<std::recursive_mutex> guard(state_->Lock);
      if (!state_->FindBuffer(file_)) return false;
      state_->Active = file_;
    }
    // Called after the lock's block has ended. Off the main thread ShowEditWindow returns at once,
    // yet the active file has still changed and the result is still true.
    if (TIdeHost* host = state_->Host) host->ShowEditWindow();
    return true;
  }

private:
  std::shared_ptr<TIdeHostState> state_;
  int version_;
  std::string file_;
};

// A handle on a menu node; several may exist for the same node. The shared pointer keeps the node
// alive after it has left the menu, so the calls still work on a removed item. Changes here just
// mark the menu dirty; for a click handler, ClickMenuItem calls SyncMainMenu afterwards.
class TMenuItemObj : public TIdeMenuItem {
public:
  TMenuItemObj(std::shared_ptr<TIdeHostState> state, int version, int addIn, std::shared_ptr<MenuNode> node)
      : state_(std::move(state)), version_(version), addIn_(addIn), node_(std::move(node)) {}
  int InterfaceVersion() override { return version_; }
  MenuNode* Node() const { return node_.get(); }
  // Takes the node out of its parent's list together with its own children. Clearing Parent marks
  // it as detached, so a second removal returns false and ItemPlace returns -1.
  bool ItemRemove() override {
    auto parent = node_->Parent.lock();
    if (!parent) return false;
    std::erase_if(parent->Children, [&](const std::shared_ptr<MenuNode>& c) { return c == node_; });
    node_->Parent.reset();
    state_->MenuDirty = true;
    return true;
  }
  int ItemPlace() override {
    auto parent = node_->Parent.lock();
    if (!parent) return -1;
    for (std::size_t i = 0; i < parent->Children.size(); ++i)
      if (parent->Children[i] == node_) return static_cast<int>(i);
    return -1;
  }
  TIdeMenuItem* ItemOwner() override {
    auto parent = node_->Parent.lock();
    // The root is a mere container and is not handed out, so a top-level menu such as FileMenu has
    // no owner.
    if (!parent || parent == state_->MenuRoot) return nullptr;
    return new TMenuItemObj(state_, version_, addIn_, parent);
  }
  bool ItemSetKey(Word shortCut) override {
    node_->ShortCut = shortCut;
    state_->MenuDirty = true;
    return true;
  }
  TIdeMenuItem* ItemAddChild(int index, const std::string& caption, const std::string& name, const std::string& hint,
                             Word shortCut, int helpContext, int groupIndex, int flags, TIdeMenuClick onClick) override {
    // Names must be unique across the whole tree, since lookups go by name. Items with an empty
    // name skip the check, and any number of them may exist.
    if (!name.empty() && state_->FindMenu(state_->MenuRoot.get(), name)) {
      state_->Report("A menu item named " + name + " already exists");
      return nullptr;
    }
    auto child = std::make_shared<MenuNode>();
    child->Name = name;
    child->Caption = caption;
    child->Hint = hint;
    child->ShortCut = shortCut;
    child->HelpContext = helpContext;
    child->GroupIndex = groupIndex;
    child->Flags = flags;
    child->Click = onClick;
    // The new item belongs to the same add-in as the object it was added through, and so does an
    // object made later by ClickMenuItem for it.
    child->AddIn = addIn_;
    AddChild(node_, child, index);
    state_->MenuDirty = true;
    auto* item = new TMenuItemObj(state_, version_, addIn_, child);
    child->Primary = item;  // clicks hand the add-in this same object
    return item;
  }

protected:
  ~TMenuItemObj() override {
    // Primary is a plain pointer that does not keep this object alive, so it must be cleared
    // before the object goes. The comparison is needed because other handles on the same node may
    // be released while the primary one still exists.
    if (node_->Primary == this) node_->Primary = nullptr;
  }

private:
  std::shared_ptr<TIdeHostState> state_;
  int version_;
  int addIn_;
  std::shared_ptr<MenuNode> node_;
};

class TMainMenuObj : public TIdeMainMenu {
public:
  TMainMenuObj(std::shared_ptr<TIdeHostState> state, int version, int addIn)
      : state_(std::move(state)), version_(version), addIn_(addIn) {}
  int InterfaceVersion() override { return version_; }
  // Finds items at any depth, ignoring case. The search yields a raw pointer; SharedOf turns it
  // into the owning one that the new handle has to hold.
  TIdeMenuItem* MenuItemNamed(const std::string& name) override {
    if (name.empty()) return nullptr;
    MenuNode* n = state_->FindMenu(state_->MenuRoot.get(), name);
    auto shared = state_->SharedOf(n);
    if (!shared || shared == state_->MenuRoot) return nullptr;
    return new TMenuItemObj(state_, version_, addIn_, shared);
  }

private:
  std::shared_ptr<TIdeHostState> state_;
  int version_;
  int addIn_;
};

}  // namespace

namespace ide::detail {
// TMenuItemObj is local to this source file, so code elsewhere creates handles through this
// function.
TIdeMenuItem* NewMenuItemObject(const std::shared_ptr<TIdeHostState>& state, int version, int addIn,
                                const std::shared_ptr<MenuNode>& node) {
  return new TMenuItemObj(state, version, addIn, node);
}
}  // namespace ide::detail

// ---- The tool-services object ---------------------------------------------------------------

namespace ide::detail {

// The entry point for an add-in: modules, the menu bar and file operations are reached from here,
// and the version and add-in number are passed on. It shares the state rather than owning the
// host, so it can outlive the host; operations that need the host then return false.
class TServicesObj : public TIdeServices {
public:
  TServicesObj(std::shared_ptr<TIdeHostState> state, int version, int addIn)
      : state_(std::move(state)), version_(version), addIn_(addIn) {}
  int InterfaceVersion() override { return version_; }

  bool IdeShutProject() override {
    TIdeHost* host = Host();
    if (!host) return false;
    host->CloseProject();
    return true;
  }
  bool IdeLoadProject(const std::string& fileName) override { return Host() && Host()->LoadProject(fileName); }
  bool IdeStoreAll() override { return Host() && Host()->SaveAll(); }
  bool IdeShutFile(const std::string& fileName) override { return Host() && Host()->CloseFile(fileName); }
  bool IdeLoadFile(const std::string& fileName) override { return Host() && Host()->OpenFile(fileName); }
  // Creates a buffer from source text without touching the disk. It starts as modified, so the
  // next SaveAll writes it. A name that is empty or already open is refused, which keeps one
  // buffer per file.
  bool IdeMakeModule(const std::string& fileName, const char* source, const char* form, int flags) override {
    TIdeHost* host = Host();
    if (!host) return false;
    // This combination opens the edit window and adds no buffer; the file name is not looked at.
    if (!source && !form && flags == 0x202) {
      host->OpenEditWindow();
      return true;
    }
    if (!source) return false;
    std::lock_guard<std::recursive_mutex> guard(state_->Lock);
    std::string file = NormalizeFileName(fileName);
    if (file.empty() || state_->FindBuffer(file)) return false;
    TIdeHostState::Buffer b;
    b.File = file;
    b.Text = ToCrLf(source);
    b.Modified = true;
    state_->Buffers.push_back(b);
    state_->Active = file;
    return true;
  }
  // Gives add-ins a parent for their own dialogs: the main form if there is one, else the
  // application's window, or null when no Application exists.
  HWND__* IdeOwnerWindow() override {
    if (!Application) return nullptr;
    if (Application->GetMainForm()) return Application->GetMainForm()->GetHandle();
    return Application->GetHandle();
  }
  std::string IdeProjectName() override {
    std::lock_guard<std::recursive_mutex> guard(state_->Lock);
    return state_->ProjectFile;
  }
  // Calls back once per unit until the callback returns false; stopping early still counts as
  // success. The list is copied first so that the callback runs without this lock and may open or
  // close projects while the walk goes on.
  bool IdeWalkUnits(TIdeUnitCallback callback, void* data) override {
    if (!callback) return false;
    std::vector<TIdeProjectUnit> units;
    {
      std::lock_guard<std::recursive_mutex> guard(state_->Lock);
      units = state_->Units;
    }
    for (const TIdeProjectUnit& u : units)
      if (!callback(data, u.FileName, u.UnitName, u.FormName)) break;
    return true;
  }
  std::string IdeActiveFile() override {
    std::lock_guard<std::recursive_mutex> guard(state_->Lock);
    return state_->Active;
  }
  bool IdeFileIsOpen(const std::string& fileName) override {
    std::lock_guard<std::recursive_mutex> guard(state_->Lock);
    return state_->FindBuffer(fileName) != nullptr;
  }
  TIdeModule* IdeModuleOf(const std::string& fileName) override {
    std::lock_guard<std::recursive_mutex> guard(state_->Lock);
    TIdeHostState::Buffer* b = state_->FindBuffer(fileName);
    if (!b) return nullptr;
    return new TModuleObj(state_, version_, b->File);
  }
  TIdeMainMenu* IdeMenuBar() override { return new TMainMenuObj(state_, version_, addIn_); }
  void IdeReportError(const std::string& message) override { state_->Report(message); }

private:
  // The host's destructor sets this pointer to null, so it is read anew for each operation and
  // checked before use.
  TIdeHost* Host() {
    std::lock_guard<std::recursive_mutex> guard(state_->Lock);
    return state_->Host;
  }
  std::shared_ptr<TIdeHostState> state_;
  int version_;
  int addIn_;
};

// The counterpart of TIdeHost::NewServices for a given add-in; the number passed here ends up in
// the AddIn field of menu items the add-in creates.
TIdeServices* NewAddInServices(const std::shared_ptr<TIdeHostState>& state, int version, int addIn) {
  return new TServicesObj(state, version, addIn);
}

}  // namespace ide::detail

// ---- TInterface -----------------------------------------------------------------------------

TInterface::~TInterface() = default;
int TInterface::HoldRef() { return ++refCount_; }
// The count is copied before the delete because no member may be read once the object is gone.
// Objects are destroyed through this call, which is why the destructors of the writer and the menu
// item can be protected.
int TInterface::DropRef() {
  int n = --refCount_;
  if (n == 0) delete this;
  return n;
}
int TInterface::InterfaceVersion() { return 3; }

// ---- TIdeHost -------------------------------------------------------------------------------

TIdeHost::TIdeHost(int ideVersion) : ideVersion_(ideVersion == 2 ? 2 : 3), state_(std::make_shared<TIdeHostState>()) {
  state_->Host = this;
  state_->MenuRoot = std::make_shared<MenuNode>();
  BuildDefaultMenu(state_->MenuRoot);
}

// The experts go first, while the menu, the window and the Host pointer are still in place. Host
// is cleared last: interface objects that are still held keep the state alive and must see that
// there is no host behind it.
TIdeHost::~TIdeHost() {
  UnloadExperts();
  BindMainMenu(nullptr);
  CloseEditWindow();
  std::lock_guard<std::recursive_mutex> guard(state_->Lock);
  state_->Host = nullptr;
}

std::string TIdeHost::IdeKey() const {
  return std::string("\\SOFTWARE\\Tevanne\\Lumbrel\\") + (ideVersion_ == 2 ? "2.0" : "3.0");
}

std::string TIdeHost::ExpertsKey() const {
  return IdeKey() + "\\Experts";
}

TIdeServices* TIdeHost::NewServices() { return new TServicesObj(state_, ideVersion_, 0); }

void TIdeHost::ReportError(const std::string& message) { state_->Report(message); }

std::vector<std::string> TIdeHost::Errors() const {
  std::lock_guard<std::recursive_mutex> guard(state_->Lock);
  return state_->Errors;
}

void TIdeHost::ClearErrors() {
  std::lock_guard<std::recursive_mutex> guard(state_->Lock);
  state_->Errors.clear();
}

// ---- Project

namespace {

// The stat call turns away folders and devices, as opening a folder as a stream can succeed. An
// empty file counts as read: copying nothing sets a failure flag on the string stream, while the
// result looks at the input stream.
bool ReadWholeFile(const std::string& fileName, std::string& data) {
  struct stat st;
  if (::stat(fileName.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  std::ifstream in(fileName, std::ios::binary);
  if (!in) return false;
  std::ostringstream s;
  s << in.rdbuf();
  data = s.str();
  return !in.bad();
}

// The dot is included so that a dotted unit name reads as one word. The cast is needed because
// isalnum is undefined for negative char values.
bool IsIdentChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.'; }

// The position of the first character at or after i that is no blank and in no "//" or "(* *)"
// comment (braces are left to the caller: in a uses clause they name a unit's form).
std::size_t SkipBlanksAndComments(const std::string& text, std::size_t i) {
  const std::size_t n = text.size();
  while (i < n) {
    if (std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    else if (text.compare(i, 2, "//") == 0) {
      while (i < n && text[i] != '\n') ++i;
    } else if (text.compare(i, 2, "(*") == 0) {
      std::size_t e = text.find("*)", i + 2);
      // An unclosed comment runs to the end of the text, so the position always moves forward and
      // the loop ends.
      i = e == std::string::npos ? n : e + 2;
    } else break;
  }
  return i;
}

// Whether a text is a project's source: its first word, after blanks and comments, is
// "program", "library" or "package".
bool IsProjectSource(const std::string& text) {
  std::size_t i = SkipBlanksAndComments(text, 0);
  // Here braces are ordinary comments, and there may be several in a row. "{ main } program Demo;"
  // passes, while a brace that is never closed means no project.
  while (i < text.size() && text[i] == '{') {
    const std::size_t e = text.find('}', i);
    if (e == std::string::npos) return false;
    i = SkipBlanksAndComments(text, e + 1);
  }
  std::size_t end = i;
  while (end < text.size() && IsIdentChar(text[end])) ++end;
  const std::string word = text.substr(i, end - i);
  return SameText(word, "program") || SameText(word, "library") || SameText(word, "package");
}

// The units of a project file's uses clause that name their file ("X in 'x.pas'").
std::vector<TIdeProjectUnit> ParseUses(const std::string& text, const fs::path& folder) {
  std::vector<TIdeProjectUnit> units;
  std::size_t i = 0, n = text.size();
  auto skipBlanksAndComments = [&] { i = SkipBlanksAndComments(text, i); };
  // Find the "uses" keyword as a word outside comments and strings.
  bool found = false;
  while (i < n && !found) {
    skipBlanksAndComments();
    if (i >= n) break;
    if (text[i] == '{') {
      std::size_t e = text.find('}', i);
      i = e == std::string::npos ? n : e + 1;
    } else if (text[i] == '\'') {
      // Skipping whole strings keeps a quoted "uses" from being taken for the keyword. A doubled
      // quote inside a string simply reads as two strings side by side.
      std::size_t e = text.find('\'', i + 1);
      i = e == std::string::npos ? n : e + 1;
    } else if (IsIdentChar(text[i])) {
      std::size_t s = i;
      while (i < n && IsIdentChar(text[i])) ++i;
      // Whole words are compared, so a name such as "MyUses" does not match. On a match, i already
      // stands just behind the keyword, where the next loop starts.
      found = SameText(text.substr(s, i - s), "uses");
    } else {
      ++i;
    }
  }
  while (found && i < n) {
    skipBlanksAndComments();
    std::size_t s = i;
    while (i < n && IsIdentChar(text[i])) ++i;
    // No name here means the clause is over or broken. Without this exit a stray character would
    // be taken for a unit with an empty name.
    if (i == s) break;
    TIdeProjectUnit u;
    u.UnitName = text.substr(s, i - s);
    skipBlanksAndComments();
    std::string path;
    // "in" must stand as a word of its own, so the character after it is checked as well, unless
    // the text ends there.
    if (i + 2 <= n && SameText(text.substr(i, 2), "in") && (i + 2 == n || !IsIdentChar(text[i + 2]))) {
      i += 2;
      skipBlanksAndComments();
      if (i < n && text[i] == '\'') {
        std::size_t e = text.find('\'', i + 1);
        if (e == std::string::npos) break;
        path = text.substr(i + 1, e - i - 1);
        i = e + 1;
      }
      skipBlanksAndComments();
    }
    if (i < n && text[i] == '{') {
      std::size_t e = text.find('}', i);
      if (e == std::string::npos) break;
      std::string form = Trim(text.substr(i + 1, e - i - 1));
      std::size_t colon = form.find(':');
      // Keeps the form's name and drops what follows the colon: "MainForm: TForm" becomes
      // "MainForm".
      if (colon != std::string::npos) form = Trim(form.substr(0, colon));
      u.FormName = form;
      i = e + 1;
      skipBlanksAndComments();
    }
    if (!path.empty()) {
      // Project files write paths with backslashes, which would be ordinary name characters here.
      // The conversion has to come before the path is tested for being relative to the project's
      // folder.
      std::replace(path.begin(), path.end(), '\\', '/');
      fs::path p(path);
      if (p.is_relative()) p = folder / p;
      u.FileName = p.lexically_normal().string();
      units.push_back(u);
    }
    if (i < n && text[i] == ',') {
      ++i;
      continue;
    }
    break;  // ';' or anything else ends the clause
  }
  return units;
}

}  // namespace

// Reading and checking come before any change to the state, so a missing or unsuitable file leaves
// the current project in place. The project's source is then opened as an ordinary buffer and
// becomes the active file.
bool TIdeHost::LoadProject(const std::string& fileName) {
  std::string file = NormalizeFileName(fileName);
  std::string text;
  if (file.empty() || !ReadWholeFile(file, text)) {
    ReportError("Cannot open project " + fileName);
    return false;
  }
  // Any other file (a unit, a text, a form) is no project: it would be taken for one with no
  // units, and the project it replaces closed for nothing.
  if (!IsProjectSource(text)) {
    ReportError(fileName + " is not a project file");
    return false;
  }
  std::vector<TIdeProjectUnit> units = ParseUses(text, fs::path(file).parent_path());
  {
    // File name and units change under one lock, so that another thread does not see the new
    // project with the old units.
    std::lock_guard<std::recursive_mutex> guard(state_->Lock);
    state_->ProjectFile = file;
    state_->Units = units;
  }
  return OpenFile(file);
}

// Holds the lock throughout, which works because it is recursive and CloseFile takes it again.
// Units that are not open are no problem, as CloseFile just returns false for them. Without a
// project nothing happens.
void TIdeHost::CloseProject() {
  std::lock_guard<std::recursive_mutex> guard(state_->Lock);
  if (state_->ProjectFile.empty()) return;
  // The project's files close with it.
  std::vector<std::string> files{state_->ProjectFile};
  for (const TIdeProjectUnit& u : state_->Units) files.push_back(u.FileName);
  for (const std::string& f : files) CloseFile(f);
  state_->ProjectFile.clear();
  state_->Units.clear();
}

std::string TIdeHost::ProjectName() const {
  std::lock_guard<std::recursive_mutex> guard(state_->Lock);
  return state_->ProjectFile;
}

std::vector<TIdeProjectUnit> TIdeHost::ProjectUnits() const {
  std::lock_guard<std::recursive_mutex> guard(state_->Lock);
  return state_->Units;
}

std::vector<std::string> TIdeHost::ProjectUnitFiles() const {
  std::lock_guard<std::recursive_mutex> guard(state_->Lock);
  std::vector<std::string> files;
  for (const TIdeProjectUnit& u : state_->Units) files.push_back(u.FileName);
  return files;
}

// ---- Buffers

bool TIdeHost::OpenFile(const std::string& fileName) {
  std::string file = NormalizeFileName(fileName);
  std::lock_guard<std::recursive_mutex> guard(state_->Lock);
  if (state_->FindBuffer(file)) {
    state_->Active = file;
    RefreshEditWindow();
    return true;
  }
  std::string text;
  if (file.empty() || !ReadWholeFile(file, text)) {
    ReportError("Cannot open file " + fileName);
    return false;
  }
  TIdeHostState::Buffer b;
  b.File = file;
  b.Text = ToCrLf(text);
  state_->Buffers.push_back(b);
  state_->Active = file;
  RefreshEditWindow();
  return true;
}

// Removes the buffer without looking at Modified, so a caller that wants to keep the changes must
// save first. If the active file is closed, the last buffer in the list takes over, or no file
// when the list is empty.
bool TIdeHost::CloseFile(const std::string& fileName) {
  std::string file = NormalizeFileName(fileName);
  std::lock_guard<std::recursive_mutex> guard(state_->Lock);
  auto& list = state_->Buffers;
  auto it = std::find_if(list.begin(), list.end(), [&](const TIdeHostState::Buffer& b) { return b.File == file; });
  if (it == list.end()) return false;
  list.erase(it);
  if (state_->Active == file) state_->Active = list.empty() ? std::string() : list.back().File;
  RefreshEditWindow();
  return true;
}

// Writes the modified buffers. One that cannot be saved is reported and stays modified, so the
// next call tries it again; the others are still written, and the result is false if any failed.
bool TIdeHost::SaveAll() {
  std::lock_guard<std::recursive_mutex> guard(state_->Lock);
  bool ok = true;
  for (TIdeHostState::Buffer& b : state_->Buffers) {
    if (!b.Modified) continue;
    std::string error;
    if (!TrySaveFileWhole(b.File, b.Text, &error, TSaveName::System)) {
      ReportError(error);
      ok = false;
      continue;
    }
    b.Modified = false;
  }
  return ok;
}

bool TIdeHost::IsOpen(const std::string& fileName) const {
  std::lock_guard<std::recursive_mutex> guard(state_->Lock);
  return state_->FindBuffer(fileName) != nullptr;
}

std::vector<std::string> TIdeHost::OpenFiles() const {
  std::lock_guard<std::recursive_mutex> guard(state_->Lock);
  std::vector<std::string> files;
  for (const auto& b : state_->Buffers) files.push_back(b.File);
  return files;
}

std::string TIdeHost::ActiveFile() const {
  std::lock_guard<std::recursive_mutex> guard(state_->Lock);
  return state_->Active;
}

bool TIdeHost::SetActiveFile(const std::string& fileName) {
  std::lock_guard<std::recursive_mutex> guard(state_->Lock);
  TIdeHostState::Buffer* b = state_->FindBuffer(fileName);
  if (!b) return false;
  // Stores the buffer's own spelling of the name rather than the caller's, because CloseFile
  // compares Active with normalized names.
  state_->Active = b->File;
  RefreshEditWindow();
  return true;
}

std::string TIdeHost::BufferText(const std::string& fileName) const {
  std::lock_guard<std::recursive_mutex> guard(state_->Lock);
  TIdeHostState::Buffer* b = state_->FindBuffer(fileName);
  return b ? b->Text : std::string();
}

// Tells an open but empty file from one that is not open, which BufferText cannot, as it returns
// an empty string for both. On failure the caller's text is left untouched.
bool TIdeHost::ReadEditorText(const std::string& fileName, std::string& text) const {
  std::lock_guard<std::recursive_mutex> guard(state_->Lock);
  TIdeHostState::Buffer* b = state_->FindBuffer(fileName);
  if (!b) return false;
  text = b->Text;
  return true;
}

bool TIdeHost::ActiveFileHasView() const {
  std::lock_guard<std::recursive_mutex> guard(state_->Lock);
  return !state_->Active.empty() && state_->FindBuffer(state_->Active) != nullptr;
}

// Marks the buffer as modified even when the text is the same, unlike the writer's release. The
// stored caret and top line are kept; if they now lie beyond the text, ShowBuffer clamps them for
// display.
bool TIdeHost::SetBufferText(const std::string& fileName, const std::string& text) {
  std::lock_guard<std::recursive_mutex> guard(state_->Lock);
  TIdeHostState::Buffer* b = state_->FindBuffer(fileName);
  if (!b) return false;
  b->Text = ToCrLf(text);
  b->Modified = true;
  RefreshEditWindow();
  return true;
}

bool TIdeHost::IsModified(const std::string& fileName) const {
  std::lock_guard<std::recursive_mutex> guard(state_->Lock);
  TIdeHostState::Buffer* b = state_->FindBuffer(fileName);
  return b && b->Modified;
}

TIdeEditPos TIdeHost::GetPosition(const std::string& fileName, int kind) const {
  std::lock_guard<std::recursive_mutex> guard(state_->Lock);
  TIdeHostState::Buffer* b = state_->FindBuffer(fileName);
  if (!b) return {};
  return kind == vpTopLeft ? b->TopLeft : b->Caret;
}

// Raises line and column to at least 1, so a position of 0, 0 is stored as 1, 1. No upper limit is
// applied, so GetPosition may return a place past the end of the text.
bool TIdeHost::SetPosition(const std::string& fileName, int kind, TIdeEditPos pos) {
  {
    std::lock_guard<std::recursive_mutex> guard(state_->Lock);
    TIdeHostState::Buffer* b = state_->FindBuffer(fileName);
    if (!b || (kind != vpCursor && kind != vpTopLeft)) return false;
    pos.Col = std::max<LongInt>(1, pos.Col);
    pos.Line = std::max<LongInt>(1, pos.Line);
    (kind == vpTopLeft ? b->TopLeft : b->Caret) = pos;
  }
  RefreshEditWindow();
  return true;
}

// Creates the window on first use without showing it. OnEditWindowMade runs before HandleNeeded,
// so a listener can still change the form before its window handle is made.
void TIdeHost::OpenEditWindow() {
  if (!state_->EditWindow) {
    state_->EditWindow = new TEditWindow(Application);
    if (OnEditWindowMade) OnEditWindowMade(state_->EditWindow);
    state_->EditWindow->HandleNeeded();
  }
  RefreshEditWindow();
}

// The order counts: the form has to be visible and not minimized before the memo can take the
// focus.
void TIdeHost::ShowEditWindow() {
  if (GetCurrentThreadId() != MainThreadID) return;
  OpenEditWindow();
  TEditWindow* window = state_->EditWindow;
  window->Show();
  if (window->GetWindowState() == wsMinimized) window->SetWindowState(wsNormal);
  window->BringToFront();
  window->FocusText();  // the caret shows where a hit or a view put it
  RefreshEditWindow();  // the caret is placed once the window shows
}

// Callers may use this after any change, from any thread: without a window, or off the main
// thread, it does nothing. The buffer's data is copied under the lock and the window is updated
// from the copies after this guard ends. With no active buffer the window shows an empty text.
void TIdeHost::RefreshEditWindow() {
  if (!state_->EditWindow || GetCurrentThreadId() != MainThreadID) return;
  std::string file, text;
  TIdeEditPos caret{1, 1}, topLeft{1, 1};
  {
    std::lock_guard<std::recursive_mutex> guard(state_->Lock);
    file = state_->Active;
    if (TIdeHostState::Buffer* b = state_->FindBuffer(file)) {
      text = b->Text;
      caret = b->Caret;
      topLeft = b->TopLeft;
    }
  }
  state_->EditWindow->ShowBuffer(file, text, caret, topLeft);
}

TIdeEditPos TIdeHost::EditWindowCaret() const {
  return state_->EditWindow ? state_->EditWindow->ShownCaret() : TIdeEditPos{};
}

TCustomForm* TIdeHost::EditWindow() const { return state_->EditWindow; }

bool TIdeHost::EditWindowOpen() const { return state_->EditWindow != nullptr; }

// Deleting a null pointer is allowed, so this may be called without a window. The pointer must be
// cleared, since OpenEditWindow takes a non-null one as an existing window.
void TIdeHost::CloseEditWindow() {
  delete state_->EditWindow;
  state_->EditWindow = nullptr;
}

// ---- Menu

namespace {

// Writes each item directly before its children, so the tree can be rebuilt from order and level:
// FileMenu at level 0, its items at level 1, then EditMenu at level 0 again. The root itself is
// not listed.
void Flatten(const MenuNode* node, int level, std::vector<TIdeMenuEntry>& out) {
  for (const auto& c : node->Children) {
    TIdeMenuEntry e;
    e.Name = c->Name;
    e.Caption = c->Caption;
    e.Hint = c->Hint;
    e.ShortCut = c->ShortCut;
    e.Flags = c->Flags;
    e.Level = level;
    e.HasClick = static_cast<bool>(c->Click);
    out.push_back(e);
    Flatten(c.get(), level + 1, out);
  }
}

// A single ampersand marks the access key and is dropped, while a doubled one stands for a real
// ampersand: "Sav&e All" becomes "Save All" and "Cut && Paste" becomes "Cut & Paste".
std::string StripAmpersand(const std::string& caption) {
  std::string out;
  for (std::size_t i = 0; i < caption.size(); ++i) {
    if (caption[i] == '&') {
      if (i + 1 < caption.size() && caption[i + 1] == '&') out += '&', ++i;
      continue;
    }
    out += caption[i];
  }
  return out;
}

}  // namespace

std::vector<TIdeMenuEntry> TIdeHost::MenuItems() const {
  std::vector<TIdeMenuEntry> out;
  Flatten(state_->MenuRoot.get(), 0, out);
  return out;
}

// An empty parent name lists the top-level menus. An unknown name gives an empty list, just like
// an item without children.
std::vector<std::string> TIdeHost::MenuCaptions(const std::string& parentName) const {
  std::vector<std::string> out;
  MenuNode* n = parentName.empty() ? state_->MenuRoot.get() : state_->FindMenu(state_->MenuRoot.get(), parentName);
  if (!n) return out;
  for (const auto& c : n->Children) out.push_back(StripAmpersand(c->Caption));
  return out;
}

// Replaces the handler of an existing item, whether it is one of the IDE's own or an add-in's. The
// inner block releases the lock before SyncMainMenu runs.
bool TIdeHost::SetMenuItemClick(const std::string& name, TIdeMenuClick click) {
  {
    std::lock_guard guard(state_->Lock);
    MenuNode* node = state_->FindMenu(state_->MenuRoot.get(), name);
    if (!node || node == state_->MenuRoot.get()) return false;
    node->Click = click;
    state_->MenuDirty = true;
  }
  SyncMainMenu();
  return true;
}

// The host's own way to add an item. Unlike ItemAddChild it insists on a name, and it returns
// false for a duplicate without reporting an error. An empty parent name adds a top-level menu; an
// index outside the range appends.
bool TIdeHost::AddMenuItem(const std::string& parentName, int index, const std::string& name,
                           const std::string& caption, TIdeMenuClick click) {
  {
    std::lock_guard guard(state_->Lock);
    if (name.empty() || state_->FindMenu(state_->MenuRoot.get(), name)) return false;
    auto parent = parentName.empty() ? state_->MenuRoot
                                     : state_->SharedOf(state_->FindMenu(state_->MenuRoot.get(), parentName));
    if (!parent) return false;
    auto node = NewItem(parent.get(), name, caption);
    node->Click = click;
    AddChild(parent, node, index);
    state_->MenuDirty = true;
  }
  SyncMainMenu();
  return true;
}

// Runs an item's handler and returns true even if the handler raised an exception; false means
// there is no such item or it has no handler. The shared pointer keeps the node alive when the
// handler removes its own item.
bool TIdeHost::ClickMenuItem(const std::string& name) {
  auto node = state_->SharedOf(state_->FindMenu(state_->MenuRoot.get(), name));
  if (!node || !node->Click) return false;
  // The handler gets the object that ItemAddChild returned (so it can tell its own item),
  // or one made for the click when the add-in has released that.
  TIdeMenuItem* item = node->Primary;
  // The extra reference keeps the object alive even if the handler releases its own. The DropRef
  // after the call pairs with this HoldRef, or with the creation of a temporary object.
  if (item) item->HoldRef();
  else item = new TMenuItemObj(state_, ideVersion_, node->AddIn, node);
  // EAbort is the silent exception and has to be caught before Exception, its base class, or it
  // would be reported as an error. The other two go to ReportError, so a failing add-in does not
  // break the IDE's message handling.
  try {
    node->Click(item);
  } catch (EAbort&) {
  } catch (Exception& e) {
    ReportError(e.GetMessage());
  } catch (std::exception& e) {
    ReportError(e.what());
  }
  item->DropRef();
  // The handler may have changed the menu, and writers it released may have changed buffer text
  // without refreshing the window, so both are brought up to date here.
  SyncMainMenu();
  RefreshEditWindow();
  return true;
}
