// The host IDE's expert interface: the objects an add-in receives and calls.
//
// Every object is reference counted: a new object's count is 1, HoldRef adds one, DropRef
// takes one away and destroys the object at 0. Every object a call returns belongs to the
// caller, who releases it with DropRef. The virtual operations of each interface are declared
// in the interface's fixed order; add-ins and the host are built against this one header.
//
// An add-in library exports its entry under one of two names:
//
//   extern "C" bool INITEXPERT0017(TIdeServices* services, TExpertRegisterProc registerProc,
//                                  TExpertTerminateProc& terminate);   // interface version 3
//   extern "C" bool INITEXPERT0016(...same...);                          // interface version 2
//
// Text passes as std::string (Windows-1252): the add-ins share the host's heap and libraries.
#pragma once
#include <classes/Events.h>
#include <rtl/Object.h>
#include <rtl/Types.h>

#include <atomic>
#include <string>

class TInterface : public TObject {
public:
  TInterface() = default;
  TInterface(const TInterface&) = delete;
  TInterface& operator=(const TInterface&) = delete;
  virtual int HoldRef();
  // Destroys the object when the count reaches 0; returns the new count.
  virtual int DropRef();
  // The interface version the host gave the add-in (3 newer, 2 older).
  virtual int InterfaceVersion();

protected:
  ~TInterface() override;

private:
  std::atomic<int> refCount_{1};
};

// ExpertStyle values and ExpertState bits.
constexpr int esStandard = 0, esForm = 1, esProject = 2, esAddIn = 3;
constexpr int esEnabled = 1, esChecked = 2;

class TIExpert : public TInterface {
public:
  virtual std::string ExpertName() = 0;
  // Not used by add-ins of the menu style; the host never calls them for it.
  virtual std::string ExpertAuthor() { return {}; }
  virtual std::string ExpertComment() { return {}; }
  virtual std::string ExpertPage() { return {}; }
  virtual void* ExpertGlyph() { return nullptr; }
  virtual int ExpertStyle() = 0;
  virtual int ExpertState() { return 0; }
  virtual std::string ExpertIdString() = 0;
  virtual std::string ExpertMenuText() { return {}; }
  virtual void ExpertExecute() {}
};

// A caret or top-left position: column and line, both from 1. The newer interface (version 3)
// keeps the column in 16 bits: the host clamps it to 1..32767 for those add-ins.
struct TIdeEditPos {
  LongInt Col = 1;
  LongInt Line = 1;
};
constexpr int vpCursor = 0, vpTopLeft = 1;

class TIdeReader : public TInterface {
public:
  // Copies up to count bytes of the text from the byte offset into buffer; returns how many.
  virtual int ReaderFetch(int offset, char* buffer, int count) = 0;
};

class TIdeWriter : public TInterface {
public:
  // Keeps the original text from the writer's position up to offset; false for an offset
  // behind the position or beyond the text.
  virtual bool WriterCopyTo(int offset) = 0;
  // Inserts a NUL-terminated text at the position.
  virtual bool WriterInsert(const char* text) = 0;
  // The edits land in the buffer when the last reference is released.
};

class TIdeView : public TInterface {
public:
  virtual TIdeEditPos ViewGetPosition(int kind) = 0;
  virtual bool ViewSetPosition(int kind, const TIdeEditPos& pos) = 0;
};

class TIdeEditor : public TInterface {
public:
  virtual TIdeReader* EditorReader() = 0;
  virtual TIdeWriter* EditorWriter() = 0;
  virtual int EditorLineCount() = 0;
  virtual int EditorViewCount() = 0;
  // The view of a 0-based index, null when there is none.
  virtual TIdeView* EditorView(int index) = 0;
};

class TIdeModule : public TInterface {
public:
  virtual TIdeEditor* ModuleEditor() = 0;
  virtual bool ModuleBringUp() = 0;
};

class TIdeMenuItem;
struct HWND__;
// The click handler: an expert's method, given the clicked item.
using TIdeMenuClick = TEvent<void(TIdeMenuItem* Sender)>;

// Flags of ItemAddChild.
constexpr int mfChecked = 1, mfEnabled = 2, mfVisible = 4, mfBreak = 8, mfBarBreak = 16, mfRadioItem = 32;

class TIdeMenuItem : public TInterface {
public:
  // Takes the item (with its children) out of the menu.
  virtual bool ItemRemove() = 0;
  // Its index among its parent's items; -1 once removed.
  virtual int ItemPlace() = 0;
  // Its parent, null for a top-level item's parent.
  virtual TIdeMenuItem* ItemOwner() = 0;
  virtual bool ItemSetKey(Word shortCut) = 0;
  // A new child at index (clamped to the children's count).
  virtual TIdeMenuItem* ItemAddChild(int index, const std::string& caption, const std::string& name,
                                     const std::string& hint, Word shortCut, int helpContext,
                                     int groupIndex, int flags, TIdeMenuClick onClick) = 0;
};

class TIdeMainMenu : public TInterface {
public:
  // The item with that component name anywhere in the menu, null when none.
  virtual TIdeMenuItem* MenuItemNamed(const std::string& name) = 0;
};

// Called for each unit of the project; true goes on.
using TIdeUnitCallback = bool (*)(void* data, const std::string& unitFile, const std::string& unitName,
                                  const std::string& formName);

class TIdeServices : public TInterface {
public:
  virtual bool IdeShutProject() = 0;
  virtual bool IdeLoadProject(const std::string& fileName) = 0;
  virtual bool IdeStoreAll() = 0;
  virtual bool IdeShutFile(const std::string& fileName) = 0;
  virtual bool IdeLoadFile(const std::string& fileName) = 0;
  // With no source and no form and flags 0x202 it opens the editor window.
  virtual bool IdeMakeModule(const std::string& fileName, const char* source, const char* form, int flags) = 0;
  virtual HWND__* IdeOwnerWindow() = 0;
  // The project file's name, empty without a project.
  virtual std::string IdeProjectName() = 0;
  virtual bool IdeWalkUnits(TIdeUnitCallback callback, void* data) = 0;
  virtual std::string IdeActiveFile() = 0;
  virtual bool IdeFileIsOpen(const std::string& fileName) = 0;
  virtual TIdeModule* IdeModuleOf(const std::string& fileName) = 0;
  virtual TIdeMainMenu* IdeMenuBar() = 0;
  virtual void IdeReportError(const std::string& message) = 0;
};

using TExpertRegisterProc = void (*)(TIExpert* expert);
using TExpertTerminateProc = void (*)();
using TExpertEntry = bool (*)(TIdeServices* services, TExpertRegisterProc registerProc,
                              TExpertTerminateProc& terminate);

// Releases an interface object (null is fine).
inline void ReleaseRef(TInterface* object) {
  if (object) object->DropRef();
}
