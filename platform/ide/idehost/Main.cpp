// idehost: the design host and the expert host driven by a command script.
//
//   idehost [--desktop] [--ide 2|3] [script-file]   (commands from stdin without a file)
//
// --ide picks the IDE generation (3, the newer, by default). Each generation has an
// installation folder "Lumbrel/<2.0|3.0>" under the settings root, recorded as the RootDir
// value of its registry key; it holds the IDE's code-template file LUMBREL32.DCI (written
// with a few templates when missing).
//
// One command a line; blank lines and lines starting with '#' are skipped; arguments are
// separated by blanks, "double quotes" keep blanks in one (more arguments than a command takes
// are an error, never dropped). Everything printed goes to stdout; errors are printed as
// "error: <text>" and the script goes on (the exit code is 1 when any command failed). The IDE window's menu bar shows the host's menu, add-ins' items included.
// With --desktop and a display the window shows at once and its message loop runs while the
// commands come (standard input is read by a thread of its own; a terminal gets the prompt
// "idehost> "); the end of the script leaves the window open until it is closed, and "quit"
// ends the commands only. Without a display the commands run as they are read. With --desktop
// the IDE starts as a user's IDE: its own components (the package StdComponents: standard
// controls, data access, data controls) are loaded first, then what it kept from its last
// session (IdeSettings.h): the packages installed through Component > Install Package, the
// add-ins of its Experts key (those that come with it are registered at its first start), the
// Tools items of single-entry libraries, its windows' places and its file dialogs' folders.
//
//   package <path|name>          load a package (and the packages it requires)
//   unload <name>                unload a package
//   packages                     list loaded packages
//   palette                      list palette pages and their components
//   form [name]                  start designing a new form
//   drop <class> [name [left top]]  drop a component on the form (at left, top)
//   inspect <component>          list its properties: name, editor, value, value list
//   set <component> <prop> <v>   set a property through its editor
//   dialog <component> <prop>    run the property editor's dialog
//   inspector <component>        select it and print what the inspector window shows
//   inspectorset <component> <path> <value>  select it, type the value into the inspector
//                                window's row of path ("Font.Style.fsBold") and leave the row
//   inspectordialog <component> <path>  select it and click the ellipsis of that row
//   verbs <component>            list its component editor's verbs
//   verb <component> <index>     run a verb
//   dblclick <component>         the component editor's Edit
//   saveform <file>              write the form as a text form file
//   openform <file>              design the form of a form file (text or binary)
//   project <file.dpr>           open a project
//   units                        list the project's units
//   open <file> / close <file>   open or close an editor buffer
//   text <file> <text>           replace a buffer's text (\n for line breaks)
//   buffers                      list open buffers (active one marked with '*')
//   show [file]                  print a buffer (the active one by default)
//   saveall                      write modified buffers
//   editwindow                   show the editor window in front (the active buffer) and print
//                                where its caret is
//   editorshows                  print whether the editor window shows, its caption and where
//                                its caret is (changing nothing)
//   screenshot <file.png>        show the IDE window and write the screen as PNG
//   experts                      load the add-ins named under the IDE's Experts key (those not
//                                loaded yet: with --desktop they load at the start)
//   addin <file>                 load one add-in library
//   addins                       list loaded add-ins and their experts
//   call <library> <entry>       load a single-entry library and call the entry with the
//                                host's tool-services object; prints its result
//   tool <caption> <library> <entry>  a Tools menu item that makes that call
//   onform <caption> <button> [times]  whenever the program idles while a form with that
//                                caption shows, click its button of that name (at most
//                                `times` times, once by default): the user of the forms a
//                                called entry runs; prints "pressed <button> on <caption>"
//   onformset <caption> <control> <value>  once, when such a form shows: check (1) or clear
//                                (0) its check box, check (1) its radio button, choose its
//                                combo box's item of that text (or type it into a combo that
//                                takes free text), or set its edit's text (a memo's with \n
//                                between lines); a disabled control or a value the control
//                                cannot take is an error
//   onformshow <caption> <control>  once, when such a form shows: print the control's state
//                                (check box, radio button, combo or edit text, list items,
//                                label text, tree nodes, or its place and size; "." is the
//                                form itself)
//   onformshot <caption> <file.png>  once, when such a form shows: write the screen as PNG
//                                (the actions of one form run in script order)
//   menu [item]                  print the menu (or the named item's children)
//   click <item>                 click a menu item
//   unloadexperts                unload every add-in
//   errors                       print the errors reported so far
#include "CommandInput.h"
#include "IdeWindows.h"
#include "Workspace.h"

#include <classes/Component.h>
#include <classes/Persistent.h>
#include <ide/Designer.h>
#include <ide/DsgnIntf.h>
#include <ide/ExpertHost.h>
#include <ide/Packages.h>
#include <rtl/CodePage.h>
#include <rtl/Library.h>
#include <rtl/Registry.h>
#include <rtl/Resources.h>
#include <rtl/SaveFile.h>
#include <rtl/SettingsRoot.h>
#include <rtl/Strings.h>
#include <vcl/ComCtrls.h>
#include <vcl/ComboBox.h>
#include <vcl/Forms.h>
#include <vcl/ListBox.h>
#include <vcl/Menus.h>
#include <vcl/StdCtrls.h>
#include <win/CtlMessages.h>
#include <win/Desktop.h>
#include <win/Window.h>

#include <filesystem>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

std::vector<std::string> Split(const std::string& line) {
  std::vector<std::string> out;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    if (i >= line.size()) break;
    std::string word;
    if (line[i] == '"') {
      std::size_t e = line.find('"', i + 1);
      if (e == std::string::npos) e = line.size();
      word = line.substr(i + 1, e - i - 1);
      i = e + 1;
    } else {
      std::size_t e = line.find_first_of(" \t", i);
      if (e == std::string::npos) e = line.size();
      word = line.substr(i, e - i);
      i = e;
    }
    out.push_back(word);
  }
  return out;
}

std::string Join(const std::vector<std::string>& v, const std::string& sep) {
  std::string out;
  for (std::size_t i = 0; i < v.size(); ++i) out += (i ? sep : "") + v[i];
  return out;
}

std::string Attributes(TPropertyAttributes a) {
  static const char* names[] = {"valuelist", "subproperties", "dialog", "multiselect", "autoupdate", "sortlist",
                                "readonly", "revertable"};
  std::vector<std::string> out;
  for (int i = paValueList; i <= paRevertable; ++i)
    if (a.Contains(static_cast<TPropertyAttribute>(i))) out.push_back(names[i]);
  return "[" + Join(out, ",") + "]";
}

// A component's text (held in the Windows-1252 code page) as the terminal shows it: UTF-8.
std::string Shown(const std::string& text) { return AnsiToUtf8(text); }

// Buffers print with "\r\n" shown as line breaks and the active file marked.
std::string Printable(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
      out += '\n';
      ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

// The IDE's installation folder of a generation: created with its code-template file when
// missing and recorded as RootDir of "\SOFTWARE\Tevanne\Lumbrel\<version>".
void PrepareInstallation(int ideVersion) {
  const std::string version = ideVersion == 2 ? "2.0" : "3.0";
  const std::filesystem::path root = std::filesystem::path(GetSettingsRoot()) / "Lumbrel" / version;
  std::error_code ec;
  std::filesystem::create_directories(root, ec);
  const std::filesystem::path templates = root / "LUMBREL32.DCI";
  if (!std::filesystem::exists(templates, ec)) {
    TrySaveFileWhole(templates.string(),
           "[arrayd | array declaration (var)]\r\narray[0..] of ;\r\n"
           "[begin | begin end]\r\nbegin\r\n\r\nend;\r\n"
           "[case | case statement]\r\ncase  of\r\n  : ;\r\n  : ;\r\nend;\r\n"
           "[for | for statement]\r\nfor  :=  to  do\r\nbegin\r\n\r\nend;\r\n"
           "[trye | try except]\r\ntry\r\n\r\nexcept\r\n\r\nend;\r\n"
           "[tryf | try finally]\r\ntry\r\n\r\nfinally\r\n\r\nend;\r\n"
           "[whileb | while statement]\r\nwhile  do\r\nbegin\r\n\r\nend;\r\n",
           nullptr, TSaveName::System);
  }
  // The program folder add-in installers copy into, and the machine value the installers and
  // add-ins read the installation folder from (recorded only when absent, so an installation
  // recorded elsewhere is kept).
  std::filesystem::create_directories(root / "BIN", ec);
  TRegistry machine;
  machine.SetRootKey(HKEY_LOCAL_MACHINE);
  if (machine.OpenKey("\\SOFTWARE\\Tevanne\\Lumbrel\\" + version, true) && !machine.ValueExists("RootDir"))
    machine.WriteString("RootDir", root.string());
}

// The scripted user of forms that run modally inside a command (a called entry's forms, their
// message dialogs): on idle, the first action whose form shows clicks its button.
class TFormScript : public TObject {
public:
  // What to do with a control of a form with the caption: press a button, set a check box
  // (1 or 0) or an edit's text, print its state, or write a screenshot of the screen.
  enum Kind { kPress, kSet, kShow, kShot };
  struct Action {
    std::string caption, control;
    int times;
    Kind kind = kPress;
    std::string value;  // kSet: the value; kShot: the PNG file
  };
  std::vector<Action> actions;
  void Idle(TObject*, bool& done) {
    for (Action& a : actions) {
      if (a.times <= 0) continue;
      for (int i = 0; i < Screen->GetCustomFormCount(); ++i) {
        TCustomForm* form = Screen->GetCustomForms(i);
        if (!form->GetVisible() || form->GetCaption() != a.caption) continue;
        if (a.kind == kShot) {
          --a.times;
          Application->ProcessMessages();
          std::cout << (win::SaveScreenPng(a.value) ? "screenshot " : "error: cannot write ") << a.value << " with "
                    << a.caption << "\n";
          done = false;
          std::cout.flush();
          return;
        }
        auto* control = a.control == "." ? form : dynamic_cast<TControl*>(form->FindComponent(a.control));
        if (!control) continue;
        if (a.kind == kPress) {
          auto* button = dynamic_cast<TButton*>(control);
          if (!button || !button->GetVisible() || !button->GetEnabled()) continue;
          --a.times;
          std::cout << "pressed " << a.control << " on " << a.caption << "\n";
          button->Click();
        } else if (a.kind == kSet) {
          --a.times;
          const std::string refused = Set(control, a.value);
          if (refused.empty()) {
            std::cout << "set " << a.control << " on " << a.caption << " to " << a.value << "\n";
          } else {
            ++failures;
            std::cout << "error: cannot set " << a.control << " on " << a.caption << " to " << a.value << ": "
                      << refused << "\n";
          }
        } else {
          --a.times;
          std::cout << a.control << " on " << a.caption << ": " << State(control) << "\n";
        }
        done = false;
        std::cout.flush();  // seen at once: a modal form's loop runs no command that would flush
        return;
      }
    }
  }

  int failures = 0;  // set actions refused

private:
  // Gives the control the value as its user would: checks (1) or clears (0) a box, chooses a
  // combo box's item of that text (or types it where the combo takes free text), types an
  // edit's text. Returns why it cannot, or "" when done.
  static std::string Set(TControl* control, const std::string& value) {
    if (!control->GetEnabled()) return "it is disabled";
    if (auto* check = dynamic_cast<TCheckBox*>(control)) {
      if (value != "1" && value != "0") return "a check box takes 1 or 0";
      check->SetChecked(value == "1");
    } else if (auto* radio = dynamic_cast<TRadioButton*>(control)) {
      if (value != "1") return "a radio button takes 1";
      radio->SetChecked(true);
    } else if (auto* combo = dynamic_cast<TCustomComboBox*>(control)) {
      return Choose(combo, value);
    } else if (auto* memo = dynamic_cast<TCustomMemo*>(control)) {
      memo->SetText(StringReplace(value, "\\n", "\r\n", rfReplaceAll));  // "\n" breaks lines
    } else if (auto* edit = dynamic_cast<TCustomEdit*>(control)) {
      edit->SetText(value);
    } else {
      return std::string("a ") + control->ClassName() + " takes no value";
    }
    return {};
  }
  // The combo box's item of that text is chosen, or where no item has it and the combo takes
  // free text, the text is typed; the combo hears of it as of a user's choice or typing.
  static std::string Choose(TCustomComboBox* combo, const std::string& value) {
    const int index = combo->GetItems()->IndexOf(value);
    const bool freeText = combo->GetStyle() == csDropDown || combo->GetStyle() == csSimple;
    if (index < 0 && !freeText) return "its list has no item " + value;
    if (index >= 0) combo->SetItemIndex(index);
    else combo->SetText(value);
    const HWND window = combo->GetHandle();
    SendMessage(GetParent(window), WM_COMMAND,
                MAKEWPARAM(WORD(GetDlgCtrlID(window)), WORD(index >= 0 ? CBN_SELCHANGE : CBN_EDITCHANGE)),
                LPARAM(window));
    return {};
  }
  static std::string State(TControl* control) {
    if (auto* check = dynamic_cast<TCheckBox*>(control)) return check->GetChecked() ? "checked" : "unchecked";
    if (auto* radio = dynamic_cast<TRadioButton*>(control)) return radio->GetChecked() ? "checked" : "unchecked";
    if (auto* combo = dynamic_cast<TCustomComboBox*>(control)) return "\"" + combo->GetText() + "\"";
    if (auto* list = dynamic_cast<TCustomListBox*>(control)) {
      TStrings* items = list->GetItems();
      std::vector<std::string> texts;
      for (int i = 0; i < items->GetCount(); ++i) texts.push_back(items->Get(i));
      return std::to_string(texts.size()) + " item(s) {" + Join(texts, "|") + "}";
    }
    if (auto* edit = dynamic_cast<TCustomEdit*>(control)) return "\"" + edit->GetText() + "\"";
    if (auto* label = dynamic_cast<TCustomLabel*>(control)) return "\"" + label->GetCaption() + "\"";
    if (auto* tree = dynamic_cast<TCustomTreeView*>(control)) {
      TTreeNodes* nodes = tree->GetItems();
      std::vector<std::string> texts;
      for (int i = 0; i < nodes->GetCount(); ++i) texts.push_back(nodes->GetItem(i)->GetText());
      return std::to_string(texts.size()) + " node(s) {" + Join(texts, "|") + "}";
    }
    const TRect r = control->GetBoundsRect();
    return "at " + std::to_string(r.left) + "," + std::to_string(r.top) + " size " +
           std::to_string(r.right - r.left) + "x" + std::to_string(r.bottom - r.top);
  }
};

// The most arguments each command takes; -1 for a name that is no command.
int MostArguments(const std::string& command) {
  static const std::pair<const char*, int> kMost[] = {
      {"package", 1},       {"unload", 1},      {"packages", 0},     {"palette", 0},   {"form", 1},
      {"drop", 4},          {"inspect", 1},     {"set", 3},          {"dialog", 2},    {"inspector", 1},
      {"inspectorset", 3},  {"inspectordialog", 2}, {"verbs", 1},    {"verb", 2},      {"dblclick", 1},
      {"saveform", 1},      {"openform", 1},    {"project", 1},      {"units", 0},     {"open", 1},
      {"close", 1},         {"text", 2},        {"buffers", 0},      {"show", 1},      {"editwindow", 0},
      {"editorshows", 0},   {"screenshot", 1},  {"saveall", 0},      {"experts", 0},   {"addin", 1},
      {"call", 2},          {"tool", 3},        {"onform", 3},       {"onformset", 3}, {"onformshow", 2},
      {"onformshot", 2},    {"addins", 0},      {"menu", 1},         {"click", 1},     {"unloadexperts", 0},
      {"errors", 0},
  };
  for (const auto& [name, most] : kMost)
    if (command == name) return most;
  return -1;
}

class Session {
public:
  explicit Session(int ideVersion) : ws_(ideVersion), host_(ws_.host), packages_(ws_.packages) {
    PrepareInstallation(ideVersion);
    Application->OnIdle = TIdleEvent(&formScript_, &TFormScript::Idle);
    host_.OnError = [](const std::string& m) { std::cout << "reported: " << m << "\n"; };
    std::string self = GetModuleFileName(GetMainInstance());
    if (!self.empty()) programFolder_ = std::filesystem::path(self).parent_path().string();
    if (!programFolder_.empty()) packages_.AddSearchPath(programFolder_);
    // The IDE's windows: the main window with the host's menu and the palette, the designer
    // and the inspector (shown on the desktop).
    windows_ = std::make_unique<idehost::IdeWindows>(ws_);
  }
  ~Session() {
    Application->OnIdle = nullptr;
    host_.UnloadExperts();
    ws_.CloseForm();
    windows_.reset();
    packages_.UnloadAll();
  }
  TForm* Window() const { return windows_->MainForm(); }
  // The IDE's own components (standard controls, data access) on the desktop's palette.
  void LoadStandardComponents() {
    try {
      packages_.LoadPackage("StdComponents");
      windows_->Refresh();
    } catch (Exception& e) {
      std::cout << "error: " << e.GetMessage() << "\n";
    }
  }
  idehost::IdeWindows& Windows() { return *windows_; }
  // How many values the scripted user of forms could not set.
  int FormScriptFailures() const { return formScript_.failures; }

  // What the IDE kept from its last session comes back at its start: the add-ins that come
  // with it (registered at its first start), the packages installed through Install Package,
  // the add-ins named under its Experts key with their menu items, the Tools items of
  // single-entry libraries, and its windows' places. Whatever fails is reported and skipped.
  void RestoreSession() {
    auto report = [this](const std::string& message) { host_.ReportError(message); };
    try {
      if (!programFolder_.empty()) ws_.settings.RegisterBundledAddIns(programFolder_);
      for (const idehost::KnownPackage& known : ws_.settings.KnownPackages()) {
        try {
          packages_.LoadPackage(known.FileName);
        } catch (Exception& e) {
          std::error_code ec;
          if (std::filesystem::exists(known.FileName, ec)) {
            report(e.GetMessage());
          } else {
            // Gone from the disk: no longer loaded at start.
            ws_.settings.RemoveKnownPackage(known.FileName);
            report(e.GetMessage() + "; it is no longer loaded at start");
          }
        }
      }
    } catch (Exception& e) {
      report(e.GetMessage());
    }
    host_.LoadExperts();
    try {
      for (const idehost::ToolEntry& tool : ws_.settings.Tools()) {
        try {
          AddTool(tool.Caption, tool.Library, tool.Entry);
        } catch (Exception& e) {
          report(e.GetMessage());
        }
      }
    } catch (Exception& e) {
      report(e.GetMessage());
    }
    windows_->RestorePlaces();
    windows_->Refresh();
  }

  // Loads a single-entry library (it stays loaded: its entry may keep the services object)
  // and calls the entry with the host's tool-services object.
  int CallEntry(const std::string& libraryName, const std::string& entryName) {
    HMODULE library = LoadLibrary(libraryName);
    if (!library) throw Exception("Library " + libraryName + " not loaded");
    using TEntry = int (*)(TIdeServices*);
    auto entry = reinterpret_cast<TEntry>(GetProcAddress(library, entryName));
    if (!entry) throw Exception("Library " + libraryName + " has no entry " + entryName);
    TIdeServices* services = host_.NewServices();
    int result = 0;
    try {
      result = entry(services);
    } catch (...) {
      services->DropRef();
      throw;
    }
    services->DropRef();
    host_.SyncMainMenu();
    return result;
  }

  // A Tools menu item whose click calls a library's entry.
  class TToolCall : public TObject {
  public:
    TToolCall(Session* session, std::string library, std::string entry)
        : session_(session), library_(std::move(library)), entry_(std::move(entry)) {}
    void Click(TIdeMenuItem*) { session_->CallEntry(library_, entry_); }

  private:
    Session* session_;
    std::string library_, entry_;
  };
  void AddTool(const std::string& caption, const std::string& library, const std::string& entry) {
    auto call = std::make_unique<TToolCall>(this, library, entry);
    TIdeServices* services = host_.NewServices();
    TIdeMainMenu* bar = services->IdeMenuBar();
    TIdeMenuItem* tools = bar ? bar->MenuItemNamed("ToolsMenu") : nullptr;
    TIdeMenuItem* item =
        tools ? tools->ItemAddChild(0, caption, "Tool" + IntToStr(static_cast<int>(tools_.size())) + "Item", "", 0, 0,
                                    0, mfEnabled | mfVisible, TIdeMenuClick(call.get(), &TToolCall::Click))
              : nullptr;
    for (TInterface* o : std::initializer_list<TInterface*>{item, tools, bar, services})
      if (o) o->DropRef();
    if (!item) throw Exception("The Tools menu took no item " + caption);
    tools_.push_back(std::move(call));
    host_.SyncMainMenu();
  }

  bool Run(const std::vector<std::string>& a) {
    const std::string& cmd = a[0];
    auto need = [&](std::size_t n) {
      if (a.size() < n + 1) throw Exception("usage: " + cmd + " needs " + IntToStr(static_cast<int>(n)) + " argument(s)");
    };
    // A word too many is refused, never dropped: an unquoted text or value would otherwise
    // be cut at its first blank (and a buffer saved so).
    if (const int most = MostArguments(cmd); most >= 0 && a.size() > static_cast<std::size_t>(most) + 1)
      throw Exception("usage: " + cmd + " takes at most " + IntToStr(most) +
                      " argument(s); put a value with blanks in double quotes");
    if (cmd == "package") {
      need(1);
      // Loaded first: a package that fails must not be announced as loaded.
      const std::string name = packages_.LoadPackage(a[1]);
      std::cout << "loaded " << name << "\n";
    } else if (cmd == "unload") {
      need(1);
      packages_.UnloadPackage(a[1]);
      std::cout << "unloaded " << a[1] << "\n";
    } else if (cmd == "packages") {
      for (const TLoadedPackage& p : packages_.Packages())
        std::cout << p.Name << " \"" << p.Description << "\" requires [" << Join(p.Requires, ",") << "] units ["
                  << Join(p.Units, ",") << "]" << (p.Explicit ? "" : " (required)") << "\n";
    } else if (cmd == "palette") {
      for (const std::string& page : PalettePages()) {
        std::cout << "page " << page << "\n";
        for (const TPaletteEntry& e : PaletteEntries(page)) {
          std::cout << "  " << e.ComponentClass->ClassName();
          if (e.HasBitmap) std::cout << " bitmap " << e.BitmapWidth << "x" << e.BitmapHeight;
          else std::cout << " no bitmap";
          if (!e.Package.empty()) std::cout << " (" << e.Package << ")";
          std::cout << "\n";
        }
      }
    } else if (cmd == "form") {
      ws_.CloseForm();
      ws_.SetDesigner(std::make_unique<TFormDesigner>(nullptr, a.size() > 1 ? a[1] : "Form1"), "");
      std::cout << "designing " << ws_.Designer()->GetRoot()->GetName() << "\n";
    } else if (cmd == "drop") {
      need(1);
      // At a place when one is given (a component that is no control keeps it in the form file).
      if (a.size() == 4) throw Exception("usage: drop <class> [name [left top]]: give both left and top");
      const bool placed = a.size() > 4;
      const int left = placed ? StrToInt(a[3]) : 8, top = placed ? StrToInt(a[4]) : 8;
      TComponent* c = Designer()->CreateComponent(FindClass(a[1]), a.size() > 2 ? a[2] : "", left, top);
      if (placed && !dynamic_cast<TControl*>(c)) c->SetDesignInfo(MakeDesignInfo(left, top));
      std::cout << "dropped " << c->GetName() << ": " << c->ClassName() << "\n";
    } else if (cmd == "inspect") {
      need(1);
      TObjectInspector inspector(Designer());
      inspector.Select({static_cast<TPersistent*>(Component(a[1]))});
      for (const TInspectorRow& r : inspector.Rows(true)) {
        std::cout << std::string(static_cast<std::size_t>(r.Level) * 2, ' ') << r.Name << " = " << Shown(r.Value)
                  << " [" << r.EditorClass << "] " << Attributes(r.Attributes);
        if (!r.Values.empty()) std::cout << " {" << Shown(Join(r.Values, "|")) << "}";
        std::cout << "\n";
      }
    } else if (cmd == "set") {
      need(3);
      TObjectInspector inspector(Designer());
      inspector.Select({static_cast<TPersistent*>(Component(a[1]))});
      // A string list (a query's SQL, a list's Items) takes the value as its lines, "\n"
      // between them, as the string-list editor's dialog would.
      if (inspector.SetLines(a[2], StringReplace(a[3], "\\n", "\n", rfReplaceAll))) {
        TComponent* component = Component(a[1]);
        PPropInfo info = ::GetPropInfo(component, a[2]);
        auto* lines = info ? dynamic_cast<TStrings*>(GetObjectProp(component, info)) : nullptr;
        std::vector<std::string> texts;
        for (int i = 0; lines && i < lines->GetCount(); ++i) texts.push_back(lines->Get(i));
        std::cout << a[1] << "." << a[2] << " = " << texts.size() << " line(s) {" << Shown(Join(texts, "|")) << "}\n";
      } else {
        inspector.SetValue(a[2], a[3]);
        std::cout << a[1] << "." << a[2] << " = " << Shown(GetValue(a[1], a[2])) << "\n";
      }
    } else if (cmd == "dialog") {
      need(2);
      TObjectInspector inspector(Designer());
      inspector.Select({static_cast<TPersistent*>(Component(a[1]))});
      inspector.Edit(a[2]);
      std::cout << a[1] << "." << a[2] << " = " << Shown(GetValue(a[1], a[2])) << "\n";
    } else if (cmd == "inspector") {
      need(1);
      windows_->Select(Component(a[1]));
      for (const std::string& line : windows_->InspectorLines()) std::cout << Shown(line) << "\n";
    } else if (cmd == "inspectorset") {
      need(3);
      windows_->Select(Component(a[1]));
      windows_->InspectorType(a[2], a[3]);
      std::cout << a[1] << "." << a[2] << " = " << Shown(windows_->InspectorRowText(a[2])) << "\n";
    } else if (cmd == "inspectordialog") {
      need(2);
      windows_->Select(Component(a[1]));
      windows_->InspectorDialog(a[2]);
      std::cout << a[1] << "." << a[2] << " = " << Shown(windows_->InspectorRowText(a[2])) << "\n";
    } else if (cmd == "verbs") {
      need(1);
      auto editor = GetComponentEditor(Component(a[1]), Designer());
      std::cout << "editor " << EditorClassName(editor.get()) << "\n";
      for (int i = 0; i < editor->GetVerbCount(); ++i) std::cout << "  " << i << " " << editor->GetVerb(i) << "\n";
    } else if (cmd == "verb") {
      need(2);
      auto editor = GetComponentEditor(Component(a[1]), Designer());
      int index = StrToInt(a[2]);
      if (index < 0 || index >= editor->GetVerbCount()) throw Exception("No verb " + a[2]);
      editor->ExecuteVerb(index);
      std::cout << "ran " << editor->GetVerb(index) << "\n";
    } else if (cmd == "dblclick") {
      need(1);
      auto editor = GetComponentEditor(Component(a[1]), Designer());
      editor->Edit();
      for (const std::string& m : Designer()->ShownMethods()) std::cout << "shows " << m << "\n";
    } else if (cmd == "saveform") {
      need(1);
      Designer()->SaveForm(a[1]);
      std::cout << "saved " << a[1] << "\n";
    } else if (cmd == "openform") {
      need(1);
      std::unique_ptr<TFormDesigner> opened = TFormDesigner::OpenForm(a[1]);
      ws_.CloseForm();
      ws_.SetDesigner(std::move(opened), a[1]);
      std::cout << "designing " << ws_.Designer()->GetRoot()->GetName() << "\n";
    } else if (cmd == "project") {
      need(1);
      if (!host_.LoadProject(a[1])) throw Exception("Project not opened");
      std::cout << "project " << host_.ProjectName() << "\n";
    } else if (cmd == "units") {
      for (const TIdeProjectUnit& u : host_.ProjectUnits())
        std::cout << u.UnitName << " " << u.FileName << (u.FormName.empty() ? "" : " {" + u.FormName + "}") << "\n";
    } else if (cmd == "open") {
      need(1);
      if (!host_.OpenFile(a[1])) throw Exception("File not opened");
      std::cout << "opened " << host_.ActiveFile() << "\n";
    } else if (cmd == "close") {
      need(1);
      if (!host_.CloseFile(a[1])) throw Exception(a[1] + " is not open");
      std::cout << "closed " << a[1] << "\n";
    } else if (cmd == "text") {
      need(2);
      if (!host_.SetBufferText(a[1], StringReplace(a[2], "\\n", "\r\n", rfReplaceAll)))
        throw Exception(a[1] + " is not open");
    } else if (cmd == "buffers") {
      std::string active = host_.ActiveFile();
      for (const std::string& f : host_.OpenFiles())
        std::cout << (f == active ? "* " : "  ") << f << (host_.IsModified(f) ? " (modified)" : "") << "\n";
    } else if (cmd == "show") {
      std::string file = a.size() > 1 ? a[1] : host_.ActiveFile();
      if (!host_.IsOpen(file)) throw Exception(file + " is not open");
      TIdeEditPos caret = host_.GetPosition(file, vpCursor);
      std::cout << "--- " << file << " caret " << caret.Line << ":" << caret.Col << "\n"
                << Printable(host_.BufferText(file)) << "\n---\n";
    } else if (cmd == "editwindow") {
      host_.ShowEditWindow();
      Application->ProcessMessages();
      const TIdeEditPos caret = host_.EditWindowCaret();
      std::cout << "editor window shows " << (host_.ActiveFile().empty() ? "nothing" : host_.ActiveFile()) << " caret "
                << caret.Line << ":" << caret.Col << "\n";
    } else if (cmd == "editorshows") {
      // What the editor window shows now, changing nothing.
      TCustomForm* window = host_.EditWindow();
      const TIdeEditPos caret = host_.EditWindowCaret();
      std::cout << "editor window " << (window && window->GetVisible() ? "shown" : "hidden") << " "
                << (window ? window->GetCaption() : std::string("(none)")) << " caret " << caret.Line << ":"
                << caret.Col << "\n";
    } else if (cmd == "screenshot") {
      need(1);
      windows_->ShowAll();
      Application->ProcessMessages();
      if (!win::SaveScreenPng(a[1])) throw Exception("Cannot write " + a[1]);
      std::cout << "screenshot " << a[1] << "\n";
    } else if (cmd == "saveall") {
      if (!host_.SaveAll()) throw Exception("Not every buffer was saved");
      std::cout << "saved\n";
    } else if (cmd == "experts") {
      int loaded = host_.LoadExperts();
      std::cout << "loaded " << loaded << " add-in(s) from " << host_.ExpertsKey() << "\n";
    } else if (cmd == "addin") {
      need(1);
      if (!host_.LoadExpert(a[1])) throw Exception("Add-in not loaded");
      std::cout << "loaded " << a[1] << "\n";
    } else if (cmd == "call") {
      need(2);
      const int result = CallEntry(a[1], a[2]);
      std::cout << "result " << result << "\n";
    } else if (cmd == "tool") {
      need(3);
      AddTool(a[1], a[2], a[3]);
      std::cout << "added " << a[1] << " to the Tools menu\n";
    } else if (cmd == "onform") {
      need(2);
      const int times = a.size() > 3 ? StrToInt(a[3]) : 1;
      formScript_.actions.push_back({a[1], a[2], times, TFormScript::kPress, ""});
      std::cout << "on " << a[1] << " press " << a[2] << "\n";
    } else if (cmd == "onformset") {
      need(3);
      formScript_.actions.push_back({a[1], a[2], 1, TFormScript::kSet, a[3]});
      std::cout << "on " << a[1] << " set " << a[2] << " to " << a[3] << "\n";
    } else if (cmd == "onformshow") {
      need(2);
      formScript_.actions.push_back({a[1], a[2], 1, TFormScript::kShow, ""});
      std::cout << "on " << a[1] << " show " << a[2] << "\n";
    } else if (cmd == "onformshot") {
      need(2);
      formScript_.actions.push_back({a[1], "", 1, TFormScript::kShot, a[2]});
      std::cout << "on " << a[1] << " screenshot " << a[2] << "\n";
    } else if (cmd == "addins") {
      for (const TIdeAddIn& ai : host_.AddIns())
        std::cout << ai.FileName << " " << ai.Entry << " version " << ai.Version << ": " << Join(ai.Experts, ", ")
                  << "\n";
    } else if (cmd == "menu") {
      int base = -1;
      for (const TIdeMenuEntry& e : host_.MenuItems()) {
        if (a.size() > 1) {
          if (base < 0) {
            if (SameText(e.Name, a[1])) base = e.Level;
            continue;
          }
          if (e.Level <= base) break;
        }
        std::cout << std::string(static_cast<std::size_t>(e.Level - base - 1 + (a.size() > 1 ? 0 : 1)) * 2, ' ')
                  << e.Caption << " (" << e.Name << ")";
        if (e.ShortCut) std::cout << " key " << e.ShortCut;
        if (!e.Hint.empty()) std::cout << " hint \"" << e.Hint << "\"";
        std::cout << "\n";
      }
      if (a.size() > 1 && base < 0) throw Exception("No menu item " + a[1]);
    } else if (cmd == "click") {
      need(1);
      if (!host_.ClickMenuItem(a[1])) throw Exception("No menu item " + a[1] + " to click");
      std::cout << "clicked " << a[1] << "\n";
    } else if (cmd == "unloadexperts") {
      host_.UnloadExperts();
      std::cout << "add-ins unloaded\n";
    } else if (cmd == "errors") {
      for (const std::string& e : host_.Errors()) std::cout << "error " << e << "\n";
    } else {
      throw Exception("Unknown command " + cmd);
    }
    return true;
  }

private:
  TFormDesigner* Designer() { return ws_.Designer(); }
  TComponent* Component(const std::string& name) {
    TComponent* c = Designer()->GetComponent(name);
    if (!c) throw Exception("No component " + name + " on the form");
    return c;
  }
  // What the inspector shows for the property (a dotted path names a sub-property).
  std::string GetValue(const std::string& comp, const std::string& prop) {
    TObjectInspector inspector(Designer());
    inspector.Select({static_cast<TPersistent*>(Component(comp))});
    return inspector.Value(prop);
  }

  idehost::Workspace ws_;
  TIdeHost& host_;
  TPackageManager& packages_;
  std::unique_ptr<idehost::IdeWindows> windows_;
  std::vector<std::unique_ptr<TToolCall>> tools_;
  TFormScript formScript_;
  std::string programFolder_;
};

}  // namespace

namespace {

// Runs one command line; false for "quit". Failures are printed and counted.
bool RunLine(Session& session, std::string line, int& failed) {
  if (!line.empty() && line.back() == '\r') line.pop_back();
  std::vector<std::string> args = Split(line);
  if (args.empty() || args[0][0] == '#') return true;
  if (args[0] == "quit") return false;
  try {
    session.Run(args);
    session.Windows().Refresh();
  } catch (Exception& e) {
    std::cout << "error: " << e.GetMessage() << "\n";
    ++failed;
  } catch (std::exception& e) {
    std::cout << "error: " << e.what() << "\n";
    ++failed;
  }
  std::cout.flush();
  return true;
}

// The desktop session: the IDE window shows at once and its loop runs while the commands
// come, one between messages (from the script file, or from standard input through the
// reader thread). A terminal on standard input gets a prompt; the end of the input leaves
// the window open until the user closes it.
void RunDesktop(Session& session, std::istream* scriptFile, int& failed) {
  const bool prompt = !scriptFile && isatty(0);
  if (scriptFile) {
    std::string line;
    while (std::getline(*scriptFile, line)) idehost::CommandInput::QueueLine(line);
  } else {
    idehost::CommandInput::StartReadingStdin();
  }
  ShowWindow(Application->GetHandle(), SW_SHOWNOACTIVATE);  // the program's taskbar button
  session.Windows().ShowAll();
  Application->ProcessMessages();
  auto showPrompt = [&] {
    if (!prompt) return;
    std::cout << "idehost> ";
    std::cout.flush();
  };
  showPrompt();
  bool reading = true;
  while (session.Window()->GetVisible() && !Application->GetTerminated()) {
    std::optional<std::string> line = reading ? idehost::CommandInput::Next() : std::nullopt;
    if (!line) {
      Application->HandleMessage();
      session.Windows().Poll();
      continue;
    }
    if (!RunLine(session, *line, failed)) {
      reading = false;  // "quit" ends the commands, not the window
      continue;
    }
    showPrompt();
    Application->ProcessMessages();
  }
}

}  // namespace

int main(int argc, char** argv) {
  bool desktop = false;
  int ideVersion = 3;
  std::string script;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--desktop") desktop = true;
    else if (arg == "--ide" && i + 1 < argc) {
      std::string v = argv[++i];
      if (v != "2" && v != "3") {
        std::cerr << "idehost: --ide takes 2 or 3\n";
        return 2;
      }
      ideVersion = v == "2" ? 2 : 3;
    } else script = arg;
  }
  if (!desktop || !win::SelectBackend("sdl")) win::SelectBackend("headless");
  Application->Initialize();

  std::ifstream file;
  if (!script.empty()) {
    // A folder opens as a stream that reads nothing: refuse it rather than run no command.
    std::error_code ec;
    if (std::filesystem::is_directory(script, ec)) {
      std::cerr << "idehost: cannot open " << script << ": it is a folder\n";
      return 1;
    }
    file.open(script);
    if (!file) {
      std::cerr << "idehost: cannot open " << script << "\n";
      return 1;
    }
  }
  int failed = 0;
  {
    Session session(ideVersion);
    if (desktop) {
      session.LoadStandardComponents();
      session.RestoreSession();
    }
    if (desktop && !win::IsHeadless()) {
      RunDesktop(session, script.empty() ? nullptr : &file, failed);
      session.Windows().KeepPlaces();
    } else {
      std::istream& in = script.empty() ? std::cin : file;
      std::string line;
      while (std::getline(in, line))
        if (!RunLine(session, line, failed)) break;
      // Headless with a screenshot asked for, the IDE window is drawn and written to the file.
      const char* shot = std::getenv("COLLECTION_SCREENSHOT");
      if (desktop && shot && *shot) {
        ShowWindow(Application->GetHandle(), SW_SHOWNOACTIVATE);
        session.Windows().ShowAll();
        win::ProcessPending();
        if (!win::SaveScreenPng(shot)) ++failed;
      }
    }
    failed += session.FormScriptFailures();
  }
  return failed ? 1 : 0;
}
