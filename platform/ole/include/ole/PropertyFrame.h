// Property pages and the property frame: a window with a tab button per page, the active page
// beneath, and OK, Cancel and Apply. The platform's standard colour and font pages are classes
// of this layer (CLSID_StandardColorPage, CLSID_StandardFontPage).
#pragma once
#include <ole/Control.h>

#include <memory>
#include <string>
#include <vector>

#include <win/Types.h>

struct TPropPageInfo {
  std::string Title;
  std::string DocString;
  std::string HelpFile;
  DWORD HelpContext = 0;
};

struct IPropertyPage : IUnknown {
  // The objects whose properties the page shows (the first one is used).
  virtual HRESULT SetObjects(ULONG count, IUnknown** objects) = 0;
  // Makes the page's window in the parent inside the rectangle and fills it from the object.
  virtual HRESULT Activate(HWND parent, const RECT* rect) = 0;
  virtual HRESULT Deactivate() = 0;
  virtual HRESULT GetTitle(std::string* title) = 0;
  virtual HWND GetPageWindow() = 0;
  virtual HRESULT IsPageDirty() = 0;
  // Writes the page's values to the object; a failure (a value refused) changes nothing more.
  virtual HRESULT Apply() = 0;
  // The page's help: its document string, help file and help context (E_NOTIMPL: none).
  virtual HRESULT GetPageInfo(TPropPageInfo* info) {
    (void)info;
    return E_NOTIMPL;
  }
  // Shows the page's help (the frame's Help button); E_NOTIMPL for a page without help.
  virtual HRESULT Help() { return E_NOTIMPL; }
protected:
  ~IPropertyPage() = default;
};
extern const IID IID_IPropertyPage;

namespace ole {
class TPropertyFrame {
public:
  enum : int { kOkId = 1, kCancelId = 2, kHelpId = 9, kApplyId = 0x3021, kFirstTabId = 0x3100 };
  // Pages whose class cannot be created are left out.
  TPropertyFrame(HWND owner, const std::string& caption, IUnknown* object, const std::vector<CLSID>& pages);
  ~TPropertyFrame();
  TPropertyFrame(const TPropertyFrame&) = delete;
  TPropertyFrame& operator=(const TPropertyFrame&) = delete;

  HWND Window() const { return window_; }
  std::size_t PageCount() const { return pages_.size(); }
  std::string PageTitle(std::size_t index);
  std::size_t ActivePage() const { return active_; }
  void SelectPage(std::size_t index);
  HWND PageWindow(std::size_t index);
  // Applies every page that changed; stops at the first refusal and shows that page.
  HRESULT Apply();
  // The active page's help (what the Help button does, enabled for a page that has a help file).
  HRESULT Help();
  // Set by OK (after a successful Apply) and Cancel.
  bool Closed() const { return closed_; }
  // The frame's keys, for the loop that runs it to try on each message before dispatching it:
  // Escape cancels, Alt with a button's underlined letter clicks that button. True when the
  // message was one of them (the loop then does not dispatch it).
  bool DialogKey(const MSG& msg);

private:
  LRESULT Proc(HWND w, UINT msg, WPARAM wp, LPARAM lp);
  HWND window_ = nullptr;
  std::vector<ComPtr<IPropertyPage>> pages_;
  std::vector<bool> activated_;
  std::size_t active_ = 0;
  bool closed_ = false;
  WNDPROC proc_;
};

// The modal frame: runs the message loop until OK or Cancel.
HRESULT OleCreatePropertyFrame(HWND owner, const std::string& caption, IUnknown* object,
                               const std::vector<CLSID>& pages);
}  // namespace ole
