// The control's three property pages: Styles, Initialize and General, with their enabling
// rules. Controls carry the control numbers of the page dialogs.
#include "DrennicCtrl.h"

#include <ole/PropertyFrame.h>
#include <vcl/Forms.h>
#include <win/CtlMessages.h>
#include <win/Input.h>
#include <win/Messages.h>
#include <win/System.h>
#include <win/Window.h>

#include <cerrno>
#include <cstdlib>

namespace drennic {
namespace {
// A caption names the controls that follow it on its row.
enum class TKind { Check, List, Number, Text, Caption };
// One row entry of a page's table. Activate builds the window from it and Apply writes the
// properties from it, so a new plain property needs only a new entry. A prop of 0 means no
// property stands behind the control.
struct TCtl {
  int id;
  TKind kind;
  DISPID prop;
  const char* label;
  int lo = 0, hi = 0;  // a number's range; a text's most characters
  int left = 10, width = 380;
  bool sameRow = false;  // the next control stands on this one's row
};

// The order of a table is both the order down the page and the order in which Apply writes the
// properties.
const std::vector<TCtl>& Controls(int page) {
  static const std::vector<TCtl> styles = {
      {211, TKind::Check, DISPID_HasFile, "Has File"},
      {208, TKind::Check, DISPID_CanChangeFile, "Can Change File"},
      {235, TKind::Check, DISPID_WantTab, "Want Tab"},
      {212, TKind::Check, DISPID_Highlight, "Syntax Highlight"},
      {209, TKind::Check, DISPID_CanChangeFont, "Can Change Font"},
      {207, TKind::List, DISPID_PaintMode, "Paint Mode"},
      {205, TKind::List, DISPID_ScrollBars, "Scroll Bars"},
      {206, TKind::List, DISPID_BorderStyle, "Border Style"},
      {202, TKind::List, DISPID_ExtraHorzSpacing, "Extra Horizontal Indent"},
      {204, TKind::List, DISPID_ExtraVertSpacing, "Extra Vertical Spacing"},
      {214, TKind::Number, DISPID_GroupNumber, "Group Number", -32768, 32767}};
  // Box 219 has no property of its own: ticking it puts "+" in the File Name text, and that is
  // what Apply stores.
  static const std::vector<TCtl> init = {
      {216, TKind::List, DISPID_InitializeType, "How to initialize"},
      {218, TKind::Text, DISPID_FileName, "File Name", 0, 127},
      {219, TKind::Check, 0, "Show \"Open File\" dialog at initialization"}};
  static const std::vector<TCtl> general = {
      {231, TKind::Check, DISPID_ReadOnly, "Read Only"},
      {220, TKind::Check, DISPID_AutoIndent, "Auto Indent"},
      {221, TKind::Check, DISPID_DefaultSelection, "Default Selection"},
      {0, TKind::Caption, 0, "Save as", 0, 0, 10, 160, true},
      {222, TKind::Check, DISPID_UnixStyleSave, "Unix", 0, 0, 175, 80, true},
      {233, TKind::Check, DISPID_MacStyleSave, "Mac", 0, 0, 260, 80},
      {224, TKind::Check, DISPID_MultilineItems, "Multiline Items"},
      {234, TKind::Check, DISPID_StartInComments, "Start In Comments"},
      {223, TKind::Check, DISPID_CurrentWordAsText, "Current Word As Text"},
      {229, TKind::List, DISPID_HasMenu, "Menu"},
      {228, TKind::List, DISPID_InsertMode, "Insert Mode"},
      {230, TKind::Number, DISPID_TabStopSize, "Tab Stop Size", 1, 40},
      {232, TKind::Number, DISPID_UndoDepth, "Undo Depth", -1, 909},
      {226, TKind::Text, DISPID_FileMask, "File mask", 0, 250},
      {227, TKind::Text, DISPID_Syntax, "Syntax String", 0, 800}};
  return page == 0 ? styles : page == 1 ? init : general;
}

// One class serves all three pages, with kind_ choosing the table, texts and rules. SetObjects
// supplies the control, Activate builds the window and fills it from the properties, OnCommand
// keeps dependent controls in step while the user edits, and Apply writes everything back. Nothing
// reaches the control before Apply.
class TDrennicPage : public ole::TRefCounted, public IPropertyPage {
public:
  // The count keeps DllCanUnloadNow answering S_FALSE while a page exists.
  explicit TDrennicPage(int kind) : kind_(kind) { module::ObjectCreated(); }
  ~TDrennicPage() override {
    Deactivate();
    module::ObjectDestroyed();
  }
  OLE_IUNKNOWN_IMPL
  HRESULT SetObjects(ULONG count, IUnknown** objects) override {
    // Only the first object is edited. With none, object_ is null, the controls show zeros and
    // empty texts, and Apply returns E_UNEXPECTED.
    object_ = count && objects ? QueryAs<IDispatch>(objects[0], IID_IDispatch) : nullptr;
    return S_OK;
  }
  HRESULT GetTitle(std::string* title) override {
    static const unsigned titles[] = {IDS_StylesCaption, IDS_InitCaption, IDS_GeneralCaption};
    *title = module::String(titles[kind_]);
    return S_OK;
  }
  HRESULT GetPageInfo(TPropPageInfo* info) override {
    if (!info) return E_POINTER;
    static const unsigned docs[] = {IDS_StylesHelp, IDS_InitHelp, IDS_GeneralHelp};
    static const DWORD contexts[] = {module::kStylesHelpContext, module::kInitHelpContext,
                                     module::kGeneralHelpContext};
    GetTitle(&info->Title);
    info->DocString = module::String(docs[kind_]);
    info->HelpFile = module::HelpFile();
    info->HelpContext = contexts[kind_];
    return S_OK;
  }
  HRESULT Help() override {
    TPropPageInfo info;
    GetPageInfo(&info);
    return WinHelp(window_, info.HelpFile.c_str(), HELP_CONTEXT, info.HelpContext) ? S_OK : E_FAIL;
  }
  HWND GetPageWindow() override { return window_; }
  // Both answers are success codes, so a caller must compare with S_OK, not use SUCCEEDED.
  HRESULT IsPageDirty() override { return dirty_ ? S_OK : S_FALSE; }

  HRESULT Activate(HWND parent, const RECT* rc) override {
    window_ = CreateWindow("OlePropertyPage", "", WS_CHILD, rc->left, rc->top, rc->right - rc->left,
                           rc->bottom - rc->top, parent, nullptr, nullptr, nullptr);
    proc_ = MakeWndProc([this](HWND w, UINT m, WPARAM wp, LPARAM lp) {
      // A nonzero lp means the message comes from a child control, not from a menu or accelerator.
      if (m == WM_COMMAND && lp) OnCommand(LOWORD(wp), HIWORD(wp));
      return DefWindowProc(w, m, wp, lp);
    });
    SetWindowProc(window_, proc_);
    int y = 6;
    for (const TCtl& c : Controls(kind_)) {
      HMENU id = reinterpret_cast<HMENU>(std::intptr_t(c.id));
      HWND w = nullptr;
      if (c.kind == TKind::Caption) {
        CreateWindow("STATIC", c.label, WS_CHILD | WS_VISIBLE, c.left, y + 2, c.width, 18, window_, nullptr, nullptr,
                     nullptr);
      } else if (c.kind == TKind::Check) {
        w = CreateWindow("BUTTON", c.label, WS_CHILD | WS_VISIBLE | BS_AUTOCHECKBOX, c.left, y, c.width, 20, window_,
                         id, nullptr, nullptr);
        // Box 219 is skipped here; OnOpen ticks it when the file name is "+".
        if (c.prop) SendMessage(w, BM_SETCHECK, Int(c.prop) ? BST_CHECKED : BST_UNCHECKED, 0);
      } else {
        CreateWindow("STATIC", c.label, WS_CHILD | WS_VISIBLE, 10, y + 2, 160, 18, window_, nullptr, nullptr, nullptr);
        if (c.kind == TKind::List) {
          w = CreateWindow("COMBOBOX", "", WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST, 175, y, 200, 160, window_, id,
                           nullptr, nullptr);
          std::vector<std::string> names = c.prop == DISPID_BorderStyle
                                                 ? std::vector<std::string>{"0 - None", "1 - Fixed Single"}
                                                 : ValueNamesOf(c.prop);
          for (const std::string& n : names) SendMessage(w, CB_ADDSTRING, 0, LPARAM(n.c_str()));
          // The list index is the property's value, both here and in Apply, so names must be in
          // value order starting at 0.
          SendMessage(w, CB_SETCURSEL, WPARAM(Int(c.prop)), 0);
        } else {
          std::string text = c.kind == TKind::Number ? std::to_string(Int(c.prop)) : Text(c.prop);
          w = CreateWindow("EDIT", text.c_str(), WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL, 175, y, 200, 22,
                           window_, id, nullptr, nullptr);
          // This limits typing only; a longer text already in the property is still shown whole.
          if (c.kind == TKind::Text) SendMessage(w, EM_LIMITTEXT, WPARAM(c.hi), 0);
        }
      }
      // Controls marked sameRow leave y alone. On the General page the first three boxes stand at
      // 6, 29 and 52, "Save as", Unix and Mac all at 75, and Multiline Items at 98.
      if (!c.sameRow) y += 23;
    }
    fileName_ = kind_ == 1 ? Text(DISPID_FileName) : std::string();
    // OnOpen looks controls up by number, so it runs once all exist. dirty_ is cleared after it,
    // so notifications sent while filling the page do not count as edits.
    OnOpen();
    dirty_ = false;
    return S_OK;
  }

  HRESULT Deactivate() override {
    // The window goes before its procedure is freed, because destroying it still sends messages
    // through that procedure.
    if (window_ && IsWindow(window_)) DestroyWindow(window_);
    window_ = nullptr;
    if (proc_) FreeWndProc(proc_);
    proc_ = nullptr;
    return S_OK;
  }

  // Works in two passes, so that a bad number on the page leaves every property unwritten and the
  // page still dirty.
  HRESULT Apply() override {
    if (!object_ || !window_) return E_UNEXPECTED;
    // Numbers are checked first: one out of its range refuses the whole page.
    for (const TCtl& c : Controls(kind_)) {
      if (c.kind != TKind::Number) continue;
      std::string text = GetWindowText(Item(c.id));
      char* end = nullptr;
      // strtol sets errno on overflow but never clears it, so an old error would otherwise refuse
      // a good number.
      errno = 0;
      long v = std::strtol(text.c_str(), &end, 10);
      // For Tab Stop Size, "12x" fails because *end is 'x', "41" fails the range 1 to 40, and an
      // empty text fails although strtol would give 0.
      if (text.empty() || *end || errno || v < c.lo || v > c.hi) {
        char msg[96];
        std::snprintf(msg, sizeof msg, "Please enter an integer between %d and %d.", c.lo, c.hi);
        MessageBox(window_, msg, module::String(IDS_ControlTypeName).c_str(), MB_OK | MB_ICONEXCLAMATION);
        SetFocus(Item(c.id));
        return E_FAIL;
      }
    }
    for (const TCtl& c : Controls(kind_)) {
      if (!c.prop) continue;
      VARIANT v;
      switch (c.kind) {
        case TKind::Check: v = ole::MakeBool(Checked(c.id)); break;
        case TKind::List: v = ole::MakeI4(std::int32_t(SendMessage(Item(c.id), CB_GETCURSEL, 0, 0))); break;
        // The first pass has proved this text to be a number in range, so atoi needs no check.
        case TKind::Number: v = ole::MakeI4(std::atoi(GetWindowText(Item(c.id)).c_str())); break;
        case TKind::Text: v = ole::MakeBstr(GetWindowText(Item(c.id))); break;
        case TKind::Caption: continue;
      }
      ole::PutProperty(object_.Get(), c.prop, v);
      // Frees the string that MakeBstr allocated for a text.
      VariantClear(&v);
    }
    dirty_ = false;
    return S_OK;
  }

private:
  void* QueryInterfaceImpl(const IID& iid) {
    if (iid == IID_IUnknown || iid == IID_IPropertyPage) return static_cast<IPropertyPage*>(this);
    return nullptr;
  }
  HWND Item(int id) { return GetDlgItem(window_, id); }
  bool Checked(int id) { return SendMessage(Item(id), BM_GETCHECK, 0, 0) == BST_CHECKED; }
  void Check(int id, bool on) { SendMessage(Item(id), BM_SETCHECK, on ? BST_CHECKED : BST_UNCHECKED, 0); }
  void Enable(int id, bool on) { EnableWindow(Item(id), on); }
  // Gives 0 when there is no object or the property cannot be fetched, which shows as an unticked
  // box or a list's first entry.
  std::int32_t Int(DISPID id) {
    VARIANT v;
    VariantInit(&v);
    std::int32_t n = 0;
    if (object_ && SUCCEEDED(ole::GetProperty(object_.Get(), id, &v))) ole::ReadI4(v, n);
    VariantClear(&v);
    return n;
  }
  std::string Text(DISPID id) {
    VARIANT v;
    VariantInit(&v);
    std::string s;
    if (object_ && SUCCEEDED(ole::GetProperty(object_.Get(), id, &v))) ole::ReadString(v, s);
    VariantClear(&v);
    return s;
  }

  // Brings the enabling in line with the values just loaded. OnCommand applies the same rules
  // later, as the user changes things.
  void OnOpen() {
    if (kind_ == 0) {
      Enable(208, Checked(211));
    } else if (kind_ == 1) {
      // Index 0 of "How to initialize" uses no file, so both file controls are disabled.
      if (SendMessage(Item(216), CB_GETCURSEL, 0, 0) == 0) {
        Enable(218, false);
        Enable(219, false);
      } else if (fileName_ == "+") {
        Check(219, true);
        Enable(218, false);
      }
    } else {
      Enable(234, Checked(224));
      // Unix and Mac saving exclude each other. If the control has both set, Unix keeps its tick;
      // the control itself changes only if the page is applied.
      if (Checked(222) && Checked(233)) Check(233, false);
    }
  }

  // The SetWindowText calls below send EN_CHANGE back into this method, which only marks the page
  // dirty, as no branch acts on that code. BM_SETCHECK sends no BN_CLICKED, so Check cannot set
  // off another branch.
  void OnCommand(int id, int code) {
    if (code == EN_CHANGE || code == BN_CLICKED || code == CBN_SELCHANGE) dirty_ = true;
    if (kind_ == 0 && id == 211 && code == BN_CLICKED) {
      // The dependent box is unticked as well as disabled, because Apply reads disabled controls
      // too and would store a stale tick.
      if (!Checked(211)) Check(208, false);
      Enable(208, Checked(211));
    } else if (kind_ == 1 && id == 219 && code == BN_CLICKED) {
      // Unticking leaves an empty name for the user to fill in, not the name the page opened with.
      SetWindowText(Item(218), Checked(219) ? "+" : "");
      Enable(218, !Checked(219));
    } else if (kind_ == 1 && id == 216 && code == CBN_SELCHANGE) {
      SetWindowText(Item(218), fileName_.c_str());
      if (SendMessage(Item(216), CB_GETCURSEL, 0, 0) == 1) {
        if (fileName_ == "+") Check(219, true);
        Enable(218, !Checked(219));
        Enable(219, true);
      } else {
        Enable(218, false);
        Enable(219, false);
      }
    } else if (kind_ == 2 && id == 224 && code == BN_CLICKED) {
      // Start In Comments depends on Multiline Items, and loses its tick for the same reason as
      // Can Change File above.
      if (!Checked(224)) Check(234, false);
      Enable(234, Checked(224));
    } else if (kind_ == 2 && (id == 222 || id == 233) && code == BN_CLICKED) {
      // Ticking one clears the other: a tick on 233 unticks 222. Unticking changes nothing else,
      // so both may be off.
      if (Checked(id)) Check(id == 222 ? 233 : 222, false);
    }
  }

  int kind_;
  ComPtr<IDispatch> object_;
  HWND window_ = nullptr;
  WNDPROC proc_;
  bool dirty_ = false;
  // The file name as it was when the Initialize page opened, put back when the "How to initialize"
  // list changes; empty on the other pages.
  std::string fileName_;
};
}  // namespace

// kind must be 0, 1 or 2, since it indexes the title and help tables unchecked. The cast goes
// through IPropertyPage to give the same pointer that QueryInterfaceImpl returns for IUnknown.
IUnknown* CreatePropertyPage(int kind) { return static_cast<IPropertyPage*>(new TDrennicPage(kind)); }
}  // namespace drennic
