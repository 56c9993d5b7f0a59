// The control protocol between a container and an in-process control: the client site with
// its ambient properties, the object's verbs and miscellaneous status, the user-mode change,
// key translation while active in place, and the stock error codes of controls.
#pragma once
#include <gdi/Geometry.h>
#include <gdi/Handles.h>
#include <ole/Persist.h>

struct MSG;
struct IOleClientSite : IUnknown {
  // The window the control's window is made a child of.
  virtual HRESULT GetContainerWindow(HWND* window) = 0;
  // Ambient properties by DISPID (DISPID_AMBIENT_USERMODE and others); the site's answer.
  virtual HRESULT GetAmbientProperty(DISPID id, VARIANT* value) = 0;
  // The control's menu offered for merging while it is active in place (0: none).
  virtual HRESULT OnMenuForMerging(void* menu) = 0;
protected:
  ~IOleClientSite() = default;
};
extern const IID IID_IOleClientSite;

constexpr DISPID DISPID_AMBIENT_USERMODE = -709;
constexpr long OLEIVERB_PRIMARY = 0;
constexpr long OLEIVERB_SHOW = -1;
constexpr long OLEIVERB_INPLACEACTIVATE = -5;
constexpr long OLEIVERB_UIACTIVATE = -4;
constexpr long OLEIVERB_PROPERTIES = -7;
constexpr HRESULT OLEOBJ_S_INVALIDVERB = 0x00040180;

struct IOleObject : IUnknown {
  virtual HRESULT SetClientSite(IOleClientSite* site) = 0;
  virtual HRESULT GetMiscStatus(DWORD aspect, DWORD* status) = 0;
  // Verbs: OLEIVERB_INPLACEACTIVATE/SHOW/UIACTIVATE make the window in the site's window
  // inside the rectangle (left, top, right, bottom); OLEIVERB_PROPERTIES opens the pages.
  virtual HRESULT DoVerb(long verb, HWND parent, const std::int32_t* rect) = 0;
  virtual HRESULT Close() = 0;
protected:
  ~IOleObject() = default;
};
extern const IID IID_IOleObject;

struct IOleControl : IUnknown {
  virtual HRESULT OnAmbientPropertyChange(DISPID id) = 0;
protected:
  ~IOleControl() = default;
};
extern const IID IID_IOleControl;

struct IOleInPlaceActiveObject : IUnknown {
  // S_OK when the control used the message (the container does not process it further).
  virtual HRESULT TranslateAccelerator(MSG* msg) = 0;
protected:
  ~IOleInPlaceActiveObject() = default;
};
extern const IID IID_IOleInPlaceActiveObject;

// The object's picture for a container that draws it (a print, a preview, a design surface).
constexpr DWORD DVASPECT_CONTENT = 1;
struct IViewObject2 : IUnknown {
  // Draws the aspect into the context inside bounds (the context's coordinates), scaled to
  // them; DV_E_DVASPECT for an aspect the object does not draw.
  virtual HRESULT Draw(DWORD aspect, HDC dc, const RECT* bounds) = 0;
  // The object's size in HIMETRIC units (0.01 mm).
  virtual HRESULT GetExtent(DWORD aspect, SIZE* size) = 0;
protected:
  ~IViewObject2() = default;
};
extern const IID IID_IViewObject2;
constexpr HRESULT DV_E_DVASPECT = static_cast<HRESULT>(0x8004006B);

// Messages a container reflects to the control whose window sent them to its parent: the
// message's own number plus OCM__BASE (the control-colour messages, among others).
constexpr unsigned OCM__BASE = 0x2000;

// The control library's automation errors (0x800A0000 + number).
constexpr HRESULT CTL_E_INVALIDPROPERTYVALUE = static_cast<HRESULT>(0x800A017C);  // 380
constexpr HRESULT CTL_E_SETNOTSUPPORTED = static_cast<HRESULT>(0x800A017F);        // 383
constexpr HRESULT CTL_E_SETNOTSUPPORTEDATRUNTIME = static_cast<HRESULT>(0x800A017E);  // 382
constexpr HRESULT CTL_E_GETNOTSUPPORTED = static_cast<HRESULT>(0x800A018A);        // 394
constexpr HRESULT CTL_E_GETNOTSUPPORTEDATRUNTIME = static_cast<HRESULT>(0x800A0189);  // 393

// OleTranslateColor: a system colour (0x80000000 + index) becomes its real colour.
DWORD OleTranslateColor(DWORD color);

// Handles passed to automation as 32-bit values (a device context in a Paint event): a
// number standing for the handle while it is registered. 0 stands for no handle.
std::int32_t OleHandleToLong(void* handle);
void* OleHandleFromLong(std::int32_t value);
void OleReleaseHandleLong(void* handle);

// Property pages a control offers, and its per-property browsing (value names shown in a
// property browser, and the page that edits one property).
struct CAUUID {
  ULONG cElems;
  GUID* pElems;  // from CoTaskMemAlloc; the caller frees it
};
struct CALPOLESTR {
  ULONG cElems;
  BSTR* pElems;  // the array from CoTaskMemAlloc, each string the caller's
};
struct CADWORD {
  ULONG cElems;
  DWORD* pElems;  // from CoTaskMemAlloc
};
struct ISpecifyPropertyPages : IUnknown {
  virtual HRESULT GetPages(CAUUID* pages) = 0;
protected:
  ~ISpecifyPropertyPages() = default;
};
struct IPerPropertyBrowsing : IUnknown {
  // PERPROP_E_NOPAGEAVAILABLE when no page edits the property.
  virtual HRESULT MapPropertyToPage(DISPID id, CLSID* page) = 0;
  // The value names and the cookies standing for them; E_NOTIMPL for a property without.
  virtual HRESULT GetPredefinedStrings(DISPID id, CALPOLESTR* strings, CADWORD* cookies) = 0;
  virtual HRESULT GetPredefinedValue(DISPID id, DWORD cookie, VARIANT* value) = 0;
protected:
  ~IPerPropertyBrowsing() = default;
};
extern const IID IID_ISpecifyPropertyPages;
extern const IID IID_IPerPropertyBrowsing;
constexpr HRESULT PERPROP_E_NOPAGEAVAILABLE = static_cast<HRESULT>(0x80040200);
// The platform's standard colour and font pages.
extern const CLSID CLSID_StandardColorPage;
extern const CLSID CLSID_StandardFontPage;
