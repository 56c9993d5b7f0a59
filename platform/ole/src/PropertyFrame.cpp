// The property frame and the standard colour and font pages.
#include <ole/PropertyFrame.h>

#include <gdi/Color.h>
#include <win/CtlMessages.h>
#include <win/Input.h>
#include <win/System.h>
#include <win/Messages.h>
#include <win/Window.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <map>

// Shows the pages that edit an object's properties in a window with a tab button per page and OK,
// Cancel, Apply and Help. TPropertyFrame creates the pages through CoCreateInstance, activates
// each when it is first shown, and only sets closed_ when the user is done; OleCreatePropertyFrame
// runs the message loop that watches that flag. The two standard pages are one class with a flag,
// reading properties by name on activation and writing them back in Apply. A provider registers
// them when a class object is first asked for.
const IID IID_IPropertyPage = {0xB196B28D, 0xBAB4, 0x101A, {0xB6, 0x9C, 0x00, 0xAA, 0x00, 0x34, 0x1D, 0x07}};

namespace ole {
namespace {
constexpr int kTabHeight = 24, kButtonHeight = 26, kWidth = 420, kPageHeight = 350;

// The static initialiser runs once per process, so the classes are registered before the first
// frame and not again.
void EnsureFrameClass() {
  static bool done = [] {
    win::RegisterControlClasses();
    WNDCLASS wc{};
    wc.lpfnWndProc = DefWindowProc;
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpszClassName = "OlePropertyFrame";
    RegisterClass(&wc);
    wc.lpszClassName = "OlePropertyPage";
    RegisterClass(&wc);
    return true;
  }();
  (void)done;
}
}  // namespace

// A page that can't be created is left out, so indexes here count created pages, not entries in
// the caller's list.
TPropertyFrame::TPropertyFrame(HWND owner, const std::string& caption, IUnknown* object,
                               const std::vector<CLSID>& pages) {
  EnsureFrameClass();
  for (const CLSID& clsid : pages) {
    ComPtr<IPropertyPage> page;
    if (FAILED(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IPropertyPage, page.PutVoid()))) continue;
    page->SetObjects(1, &object);
    pages_.push_back(page);
  }
  activated_.assign(pages_.size(), false);
  int height = kTabHeight + kPageHeight + kButtonHeight + 40;
  window_ = CreateWindow("OlePropertyFrame", (caption + " Properties").c_str(),
                         WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE, 40, 40, kWidth + 16, height, owner,
                         nullptr, nullptr, nullptr);
  // The handler captures this, so the frame must stay at one address until the destructor frees
  // the procedure.
  proc_ = MakeWndProc([this](HWND w, UINT m, WPARAM wp, LPARAM lp) { return Proc(w, m, wp, lp); });
  SetWindowProc(window_, proc_);
  int x = 4;
  for (std::size_t i = 0; i < pages_.size(); ++i) {
    std::string title;
    pages_[i]->GetTitle(&title);
    // Width is estimated at 7 pixels a character: "Fonts" gets 8 + 35 = 43, and the next tab
    // starts 2 pixels further on.
    int w = 8 + 7 * int(title.size());
    CreateWindow("BUTTON", title.c_str(), WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, x, 4, w, kTabHeight - 2, window_,
                 reinterpret_cast<HMENU>(std::intptr_t(kFirstTabId + int(i))), nullptr, nullptr);
    x += w + 2;
  }
  int by = kTabHeight + kPageHeight + 12;
  const std::pair<int, const char*> buttons[] = {
      {kOkId, "OK"}, {kCancelId, "Cancel"}, {kApplyId, "&Apply"}, {kHelpId, "&Help"}};
  // Four buttons at steps of 80 start at 420 - 320 = 100; the last begins at 340 and ends at 414.
  int bx = kWidth - 4 * 80;
  for (auto [id, text] : buttons) {
    CreateWindow("BUTTON", text, WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, bx, by, 74, kButtonHeight, window_,
                 reinterpret_cast<HMENU>(std::intptr_t(id)), nullptr, nullptr);
    bx += 80;
  }
  if (!pages_.empty()) SelectPage(0);
}

// Pages go first because their windows are children of this one. The procedure is freed last,
// since DestroyWindow still sends messages through it.
TPropertyFrame::~TPropertyFrame() {
  for (auto& p : pages_) p->Deactivate();
  if (window_ && IsWindow(window_)) DestroyWindow(window_);
  FreeWndProc(proc_);
}

std::string TPropertyFrame::PageTitle(std::size_t index) {
  std::string t;
  if (index < pages_.size()) pages_[index]->GetTitle(&t);
  return t;
}

// Activates a page on first display and only hides it afterwards, so typed values survive a change
// of tab. The activated_ test covers the first call, when no page has a window yet.
void TPropertyFrame::SelectPage(std::size_t index) {
  if (index >= pages_.size()) return;
  if (active_ < pages_.size() && activated_[active_]) ShowWindow(pages_[active_]->GetPageWindow(), SW_HIDE);
  active_ = index;
  if (!activated_[index]) {
    RECT rc{4, kTabHeight + 6, 4 + kWidth, kTabHeight + 6 + kPageHeight};
    pages_[index]->Activate(window_, &rc);
    activated_[index] = true;
  }
  ShowWindow(pages_[index]->GetPageWindow(), SW_SHOW);
  TPropPageInfo info;
  // Help is offered only when the page names a help file.
  bool hasHelp = SUCCEEDED(pages_[index]->GetPageInfo(&info)) && !info.HelpFile.empty();
  EnableWindow(GetDlgItem(window_, kHelpId), hasHelp);
}

HRESULT TPropertyFrame::Help() {
  if (active_ >= pages_.size()) return E_UNEXPECTED;
  return pages_[active_]->Help();
}

// Showing a page is what creates its window, so an unvisited page is selected for a moment and the
// former one brought back.
HWND TPropertyFrame::PageWindow(std::size_t index) {
  if (index >= pages_.size()) return nullptr;
  if (!activated_[index]) {
    std::size_t keep = active_;
    SelectPage(index);
    SelectPage(keep);
  }
  return pages_[index]->GetPageWindow();
}

// Pages not yet shown are skipped, having nothing typed in them. The first failure stops the run
// and brings its page to the front; dirty pages before it have already been applied.
HRESULT TPropertyFrame::Apply() {
  for (std::size_t i = 0; i < pages_.size(); ++i) {
    if (!activated_[i] || pages_[i]->IsPageDirty() != S_OK) continue;
    HRESULT hr = pages_[i]->Apply();
    if (FAILED(hr)) {
      SelectPage(i);
      return hr;
    }
  }
  return S_OK;
}

// Returns true when the message is used up, so the loop must not dispatch it. Escape closes like
// Cancel. With Alt held, the letter after & in a button's text decides: Alt+A presses "&Apply",
// while OK and Cancel have no such letter.
bool TPropertyFrame::DialogKey(const MSG& msg) {
  if (!window_ || (msg.hwnd != window_ && !IsChild(window_, msg.hwnd))) return false;
  if (msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE) {
    closed_ = true;
    return true;
  }
  if (msg.message != WM_SYSKEYDOWN) return false;
  const char key = char(std::toupper(int(msg.wParam & 0xFF)));
  for (int id : {kOkId, kCancelId, kApplyId, kHelpId}) {
    HWND button = GetDlgItem(window_, id);
    // A disabled Help must not respond to its letter.
    if (!button || !IsWindowEnabled(button)) continue;
    const std::string text = GetWindowText(button);
    const auto amp = text.find('&');
    if (amp != std::string::npos && amp + 1 < text.size() && std::toupper(Byte(text[amp + 1])) == key) {
      SendMessage(button, BM_CLICK, 0, 0);
      return true;
    }
  }
  return false;
}

LRESULT TPropertyFrame::Proc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  // A nonzero lParam marks a notification from a control, as opposed to a menu or an accelerator.
  if (msg == WM_COMMAND && lp) {
    int id = LOWORD(wp);
    if (id >= kFirstTabId && id < kFirstTabId + int(pages_.size())) {
      SelectPage(std::size_t(id - kFirstTabId));
      return 0;
    }
    if (id == kApplyId) {
      Apply();
      return 0;
    }
    if (id == kHelpId) {
      Help();
      return 0;
    }
    if (id == kOkId) {
      // A failed Apply leaves the frame open on the page that refused.
      if (SUCCEEDED(Apply())) closed_ = true;
      return 0;
    }
    if (id == kCancelId) {
      closed_ = true;
      return 0;
    }
  }
  // Not passed on, because DefWindowProc would destroy the window while the frame still uses it.
  if (msg == WM_CLOSE) {
    closed_ = true;
    return 0;
  }
  return DefWindowProc(w, msg, wp, lp);
}

HRESULT OleCreatePropertyFrame(HWND owner, const std::string& caption, IUnknown* object,
                               const std::vector<CLSID>& pages) {
  TPropertyFrame frame(owner, caption, object, pages);
  if (owner) EnableWindow(owner, FALSE);
  MSG m;
  while (!frame.Closed() && GetMessage(&m, nullptr, 0, 0) > 0) {
    if (frame.DialogKey(m)) continue;
    TranslateMessage(&m);
    DispatchMessage(&m);
  }
  // Done before the frame's destructor destroys its window; otherwise the owner would still be
  // disabled when the system looks for a window to activate next.
  if (owner) EnableWindow(owner, TRUE);
  return S_OK;
}

// ---- The standard pages: properties found by name through the object's IDispatch.
namespace {
// One class serves both pages; font_ picks the controls. Control 300 is the colour list, 301 its
// value, and 310 to 315 are the font fields; Apply finds them again by these numbers.
class TStandardPage : public TRefCounted, public IPropertyPage {
public:
  explicit TStandardPage(bool font) : font_(font) {}
  ~TStandardPage() override { Deactivate(); }
  OLE_IUNKNOWN_IMPL
  HRESULT SetObjects(ULONG count, IUnknown** objects) override {
    object_ = count && objects ? QueryAs<IDispatch>(objects[0], IID_IDispatch) : nullptr;
    return S_OK;
  }
  HRESULT Activate(HWND parent, const RECT* rc) override {
    window_ = CreateWindow("OlePropertyPage", "", WS_CHILD, rc->left, rc->top, rc->right - rc->left,
                           rc->bottom - rc->top, parent, nullptr, nullptr, nullptr);
    proc_ = MakeWndProc([this](HWND w, UINT m, WPARAM wp, LPARAM lp) {
      if (m == WM_COMMAND && lp) OnCommand(LOWORD(wp), HIWORD(wp));
      return DefWindowProc(w, m, wp, lp);
    });
    SetWindowProc(window_, proc_);
    if (font_) {
      Field(310, 10, "Font name", ReadText("FontName"));
      // The property counts ten-thousandths of a point: 120000 shows as 12, and Apply multiplies
      // back.
      Field(311, 40, "Size", std::to_string(ReadInt("FontSize") / 10000));
      const char* names[] = {"FontBold", "FontItalic", "FontStrikethru", "FontUnderline"};
      const char* labels[] = {"Bold", "Italic", "Strikeout", "Underline"};
      for (int i = 0; i < 4; ++i) {
        HWND c = CreateWindow("BUTTON", labels[i], WS_CHILD | WS_VISIBLE | BS_AUTOCHECKBOX, 10, 80 + 22 * i, 150, 20,
                              window_, reinterpret_cast<HMENU>(std::intptr_t(312 + i)), nullptr, nullptr);
        SendMessage(c, BM_SETCHECK, ReadInt(names[i]) ? BST_CHECKED : BST_UNCHECKED, 0);
      }
    } else {
      colours_ = ColourProperties();
      HWND list = CreateWindow("COMBOBOX", "", WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST, 10, 10, 200, 200, window_,
                               reinterpret_cast<HMENU>(std::intptr_t(300)), nullptr, nullptr);
      for (const auto& name : colours_) {
        SendMessage(list, CB_ADDSTRING, 0, LPARAM(name.c_str()));
        values_[name] = std::uint32_t(ReadInt(name));
      }
      SendMessage(list, CB_SETCURSEL, 0, 0);
      Field(301, 40, "Colour", colours_.empty() ? std::string() : Hex(values_[colours_[0]]));
    }
    // Cleared last because filling the controls may itself raise EN_CHANGE.
    dirty_ = false;
    return S_OK;
  }
  HRESULT Deactivate() override {
    if (window_ && IsWindow(window_)) DestroyWindow(window_);
    window_ = nullptr;
    if (proc_) FreeWndProc(proc_);
    proc_ = nullptr;
    return S_OK;
  }
  HRESULT GetTitle(std::string* title) override {
    *title = font_ ? "Fonts" : "Colors";
    return S_OK;
  }
  HWND GetPageWindow() override { return window_; }
  HRESULT IsPageDirty() override { return dirty_ ? S_OK : S_FALSE; }
  HRESULT Apply() override {
    if (!object_ || !window_) return E_UNEXPECTED;
    if (font_) {
      Put("FontName", MakeBstr(GetWindowText(GetDlgItem(window_, 310))));
      Put("FontSize", MakeI4(std::atoi(GetWindowText(GetDlgItem(window_, 311)).c_str()) * 10000));
      const char* names[] = {"FontBold", "FontItalic", "FontStrikethru", "FontUnderline"};
      for (int i = 0; i < 4; ++i)
        Put(names[i], MakeBool(SendMessage(GetDlgItem(window_, 312 + i), BM_GETCHECK, 0, 0) == BST_CHECKED));
    } else {
      // Text in the edit box otherwise reaches values_ only on a change of selection, so it is
      // taken in before writing.
      Remember();
      for (const auto& [name, value] : values_) Put(name, MakeI4(std::int32_t(value)));
    }
    dirty_ = false;
    return S_OK;
  }

private:
  void* QueryInterfaceImpl(const IID& iid) {
    if (iid == IID_IUnknown || iid == IID_IPropertyPage) return static_cast<IPropertyPage*>(this);
    return nullptr;
  }
  static std::string Hex(std::uint32_t v) {
    char b[16];
    std::snprintf(b, sizeof b, "0x%08X", v);
    return b;
  }
  void Field(int id, int y, const char* label, const std::string& text) {
    CreateWindow("STATIC", label, WS_CHILD | WS_VISIBLE, 10, y + 2, 90, 18, window_, nullptr, nullptr, nullptr);
    CreateWindow("EDIT", text.c_str(), WS_CHILD | WS_VISIBLE | WS_BORDER, 100, y, 200, 22, window_,
                 reinterpret_cast<HMENU>(std::intptr_t(id)), nullptr, nullptr);
  }
  DISPID IdOf(const std::string& name) {
    DISPID id = DISPID_UNKNOWN;
    if (object_) object_->GetIDsOfNames(GUID_NULL, &name, 1, 0, &id);
    return id;
  }
  // Without an object, or when the property can't be fetched, the result is 0.
  std::int32_t ReadInt(const std::string& name) {
    VARIANT v;
    VariantInit(&v);
    std::int32_t n = 0;
    if (object_ && SUCCEEDED(GetProperty(object_.Get(), IdOf(name), &v))) ReadI4(v, n);
    VariantClear(&v);
    return n;
  }
  std::string ReadText(const std::string& name) {
    VARIANT v;
    VariantInit(&v);
    std::string s;
    if (object_ && SUCCEEDED(GetProperty(object_.Get(), IdOf(name), &v))) ReadString(v, s);
    VariantClear(&v);
    return s;
  }
  // Takes over v and clears it, so callers pass freshly made values.
  void Put(const std::string& name, VARIANT v) {
    PutProperty(object_.Get(), IdOf(name), v);
    VariantClear(&v);
  }
  // The object's colour properties: 32-bit properties whose names end in "Color".
  std::vector<std::string> ColourProperties() {
    std::vector<std::string> names;
    ComPtr<ITypeInfo> info;
    if (!object_ || FAILED(object_->GetTypeInfo(0, 0, info.Put()))) return names;
    for (const auto& m : info->Describe().members) {
      // "BackColor" has 9 characters and matches from position 4; a property called just "Color"
      // is left out.
      bool colour = m.name.size() > 5 && m.name.compare(m.name.size() - 5, 5, "Color") == 0;
      if (m.kind == TMemberKind::Property && m.type == VT_I4 && colour) names.push_back(m.name);
    }
    return names;
  }
  void Remember() {
    if (!window_ || colours_.empty()) return;
    LRESULT sel = SendMessage(GetDlgItem(window_, 300), CB_GETCURSEL, 0, 0);
    if (sel < 0 || std::size_t(sel) >= colours_.size()) return;
    // Base 0 accepts 0x80000005 as well as decimal; the cast to signed in Apply keeps the same 32
    // bits.
    values_[colours_[std::size_t(sel)]] = std::uint32_t(std::strtoul(GetWindowText(GetDlgItem(window_, 301)).c_str(), nullptr, 0));
    shown_ = std::size_t(sel);
  }
  void OnCommand(int id, int code) {
    if (!font_ && id == 300 && code == CBN_SELCHANGE) {
      // Keep the value typed for the property shown before, then show the chosen one's.
      if (shown_ < colours_.size())
        values_[colours_[shown_]] = std::uint32_t(std::strtoul(GetWindowText(GetDlgItem(window_, 301)).c_str(), nullptr, 0));
      LRESULT sel = SendMessage(GetDlgItem(window_, 300), CB_GETCURSEL, 0, 0);
      if (sel >= 0 && std::size_t(sel) < colours_.size()) {
        shown_ = std::size_t(sel);
        SetWindowText(GetDlgItem(window_, 301), Hex(values_[colours_[shown_]]).c_str());
      }
      return;
    }
    if (code == EN_CHANGE || code == BN_CLICKED) dirty_ = true;
  }

  bool font_;
  ComPtr<IDispatch> object_;
  HWND window_ = nullptr;
  WNDPROC proc_;
  bool dirty_ = false;
  std::vector<std::string> colours_;
  // Pending values by property name; the object sees them only in Apply.
  std::map<std::string, std::uint32_t> values_;
  // Index in colours_ of the property whose value is in the edit box. It lags behind the list's
  // selection until OnCommand has saved the old text.
  std::size_t shown_ = 0;
};

// Each function returns a new object together with the reference that
// TClassFactory::CreateInstance later releases.
void RegisterStandardPages() {
  CoRegisterClass(CLSID_StandardColorPage, [] { return static_cast<IUnknown*>(static_cast<IPropertyPage*>(new TStandardPage(false))); });
  CoRegisterClass(CLSID_StandardFontPage, [] { return static_cast<IUnknown*>(static_cast<IPropertyPage*>(new TStandardPage(true))); });
}
[[maybe_unused]] const bool standardPages = (CoAddClassProvider(&RegisterStandardPages), true);
}  // namespace
}  // namespace ole
