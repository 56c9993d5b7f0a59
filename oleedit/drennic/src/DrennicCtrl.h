// CDrennicCtrl: the Quillet OLE control. Its window is an edit window of the class "Quillet32"
// subclassed by the control; properties live in the control and are pushed into the window,
// queries go to the window, and the window's notifications and requests become events.
#pragma once
#include <drennic/Drennic.h>
#include <ole/Control.h>
#include <ole/StockFont.h>
#include <win/Types.h>

#include <map>
#include <string>
#include <vector>

namespace drennic {

// The persisted state (stream layout version 1.8, README).
struct TDrennicState {
  bool AutoIndent = false;
  DWORD BackColorSelected = 0x8000000D;  // the system colour of selected items' background
  std::int16_t BorderStyle = 1;
  bool CanChangeFile = false, CanChangeFont = false, DefaultSelection = false, UnixStyleSave = false;
  bool CurrentWordAsText = false, MultilineItems = false;
  std::int16_t ExtraHorzSpacing = 1, ExtraVertSpacing = 0;
  std::string FileMask = "TXT/All Files/*.*/", FileName = "+";
  DWORD ForeColorSelected = 0x8000000E;  // the system colour of selected items' text
  bool HasFile = false;
  std::int16_t HasMenu = 0;
  bool Highlight = false;
  std::int16_t InsertMode = 1, ScrollBars = 0;
  std::string Syntax;
  std::int16_t PaintMode = 0, TabStopSize = 8;
  bool ReadOnly = false;
  std::int16_t UndoDepth = -1, InitializeType = 0, GroupNumber = 0;
  bool StartInComments = false, MacStyleSave = false, WantTab = true;
  // Stock properties.
  bool Enabled = true;
  DWORD BackColor = 0x80000005, ForeColor = 0x80000008;
  std::string FontName = "System";
  std::int32_t FontSize = 80000;  // points x 10000
  bool FontBold = false, FontItalic = false, FontStrikethru = false, FontUnderline = false;
  bool operator==(const TDrennicState&) const = default;
};
// The longest Syntax, FileMask and FileName the saved state holds: longer texts are refused
// when set, so that everything saved loads back.
constexpr std::size_t kMaxStateText = 4096;
std::vector<Byte> SaveState(const TDrennicState& s);
// False (and `out` untouched) for a stream that is cut, damaged or out of range.
bool LoadState(const std::vector<Byte>& data, TDrennicState& out);

// The value names of an enumerated property ("0 - None", ...) from the string table; empty
// for other properties.
std::vector<std::string> ValueNamesOf(DISPID id);
// A property page of the control: 0 Styles, 1 Initialize, 2 General.
IUnknown* CreatePropertyPage(int kind);

// Pairs sent for a Syntax text (at most 254).
std::vector<std::pair<Byte, Byte>> EncodeSyntax(const std::string& text);

class CDrennicCtrl : public ole::TRefCounted,
                     public IDispatch,
                     public IPersistStreamInit,
                     public IOleObject,
                     public IOleControl,
                     public IOleInPlaceActiveObject,
                     public IConnectionPointContainer,
                     public IConnectionPoint,
                     public ISpecifyPropertyPages,
                     public IPerPropertyBrowsing,
                     public IViewObject2 {
public:
  CDrennicCtrl();
  ~CDrennicCtrl() override;
  HRESULT QueryInterface(const IID& iid, void** object) override;
  ULONG AddRef() override { return AddRefImpl(); }
  ULONG Release() override { return ReleaseImpl(); }

  // IDispatch
  HRESULT GetTypeInfoCount(unsigned* count) override;
  HRESULT GetTypeInfo(unsigned index, LCID lcid, ITypeInfo** info) override;
  HRESULT GetIDsOfNames(const IID& iid, const std::string* names, unsigned count, LCID lcid, DISPID* ids) override;
  HRESULT Invoke(DISPID id, const IID& iid, LCID lcid, Word flags, DISPPARAMS* params, VARIANT* result,
                 EXCEPINFO* excepInfo, unsigned* argError) override;
  // IPersistStreamInit
  HRESULT GetClassID(CLSID* clsid) override;
  HRESULT IsDirty() override { return modified_ ? S_OK : S_FALSE; }
  HRESULT Load(IStream* stream) override;
  HRESULT Save(IStream* stream, BOOL clearDirty) override;
  HRESULT InitNew() override;
  // IOleObject
  HRESULT SetClientSite(IOleClientSite* site) override;
  HRESULT GetMiscStatus(DWORD aspect, DWORD* status) override;
  HRESULT DoVerb(long verb, HWND parent, const std::int32_t* rect) override;
  HRESULT Close() override;
  // IOleControl
  HRESULT OnAmbientPropertyChange(DISPID id) override;
  // IOleInPlaceActiveObject
  HRESULT TranslateAccelerator(MSG* msg) override;
  // IConnectionPointContainer / IConnectionPoint (the event interface)
  HRESULT FindConnectionPoint(const IID& iid, IConnectionPoint** point) override;
  HRESULT GetConnectionInterface(IID* iid) override;
  HRESULT Advise(IUnknown* sink, DWORD* cookie) override;
  HRESULT Unadvise(DWORD cookie) override;

  // ISpecifyPropertyPages: Styles, Initialize and General at design time, General alone at
  // run time, then the standard colour and font pages.
  HRESULT GetPages(CAUUID* pages) override;
  // IPerPropertyBrowsing
  HRESULT MapPropertyToPage(DISPID id, CLSID* page) override;
  HRESULT GetPredefinedStrings(DISPID id, CALPOLESTR* strings, CADWORD* cookies) override;
  HRESULT GetPredefinedValue(DISPID id, DWORD cookie, VARIANT* value) override;

  // IViewObject2: the content drawn into any context (the window's picture in user mode, the
  // design face otherwise); the extent is the control's size.
  HRESULT Draw(DWORD aspect, HDC dc, const RECT* bounds) override;
  HRESULT GetExtent(DWORD aspect, SIZE* size) override;

  HWND Window() const { return windowExists_ ? hwnd_ : nullptr; }
  const TDrennicState& State() const { return s_; }

private:
  friend LRESULT ControlProc(HWND, UINT, WPARAM, LPARAM);
  bool UserMode();
  LRESULT Send(UINT msg, WPARAM wp = 0, LPARAM lp = 0);
  HRESULT CreateControlWindow(HWND parent, int x, int y, int w, int h);
  void DestroyControlWindow();
  void SetModified() { modified_ = true; }
  void Repaint();
  HRESULT GetProp(DISPID id, VARIANT* result);
  HRESULT PutProp(DISPID id, const VARIANT& value, EXCEPINFO* e);
  HRESULT CallMethod(DISPID id, DISPPARAMS* params, VARIANT* result);
  void SetOption(bool on, DWORD flag);
  void SetFormatBits(DWORD mask, DWORD bits);
  void SetFileName(const std::string& name);
  void SetSyntax(const std::string& text);
  void ApplyUndoDepth(std::int16_t v);
  std::string ReadBuffer(UINT msg, WPARAM wp, std::size_t room);
  std::int16_t WordQuery(UINT msg, WPARAM wp);
  std::int16_t SelectionQuery(UINT msg);
  std::int32_t NewHandle(const std::string& text);
  // Events.
  void Fire(DISPID id, std::vector<VARIANT> args);
  void FireError(SCODE code, const std::string& description);
  LRESULT OnNotify(unsigned code);
  LRESULT OnRequest(UINT msg, WPARAM wp, LPARAM lp);
  void PaintDesign(HWND w);
  void DrawFace(HDC dc, const RECT& rc);
  // The stock font: its description from the state, and the font handed to the window.
  ole::TFontDesc FontDesc() const;
  void FontChanged();
  void ApplyFont();

  TDrennicState s_;
  bool modified_ = false;
  std::int32_t startLine_ = 1, endLine_ = 1, wordValue_ = 0;
  std::int16_t startPos_ = 0, endPos_ = 0, wordCode_ = 0;
  std::string wordText_;
  HWND hwnd_ = nullptr;
  bool windowExists_ = false;
  bool createdInUserMode_ = true;
  WNDPROC classProc_ = nullptr;
  IOleClientSite* site_ = nullptr;
  std::map<DWORD, IDispatch*> sinks_;
  DWORD nextCookie_ = 1;
  // Global memory blocks handed out by TextHandle and SelHandle, by the number given out.
  std::map<std::int32_t, void*> blocks_;
  std::int32_t nextBlock_ = 1;
  ole::TStockFont* font_ = nullptr;
  HFONT windowFont_ = nullptr;  // given to the window with WM_SETFONT, ours
  SIZE size_{200, 100};         // the control's size in pixels, from its activation
};

// Module parts: the edit library, the edit groups, object counts.
namespace module {
// A string of the library's string table (res/strings.txt).
std::string String(unsigned id);
void ObjectCreated();
void ObjectDestroyed();
bool EnsureEditLibrary();
unsigned EditLibraryVersion();
LRESULT JoinGroup(std::int16_t number, HWND control);
std::size_t GroupNodeCount();
void ShowAboutBox(HWND owner);
// The control's help file, DRENNIC.HLP beside the library, and the help context of each
// property page (Styles, Initialize, General).
std::string HelpFile();
constexpr DWORD kStylesHelpContext = 131173, kInitHelpContext = 131274, kGeneralHelpContext = 131275;
}  // namespace module
}  // namespace drennic
