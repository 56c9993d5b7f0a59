// CDrennicCtrl's property pages and per-property browsing: the pages it names, the page that
// edits each property, and the value names of its enumerated properties.
#include "DrennicCtrl.h"

#include <ole/Automation.h>

#include <algorithm>
#include <string>
#include <vector>

namespace drennic {
namespace {
// Value names of the enumerated properties: strings of the string table from a base number.
struct TValueNames {
  DISPID id;
  // The values run from 0 to count - 1 and their names from base to base + count - 1. The count
  // also bounds the cookies GetPredefinedValue accepts.
  unsigned base, count;
};
// Both spacings share one set of strings. The counts must agree with the ranges PutProp allows:
// four names for a property limited to 0..3, three for PaintMode with 0..2, two for the on/off
// ones.
constexpr TValueNames kValueNames[] = {
    {DISPID_ExtraHorzSpacing, IDS_Spacing, 4}, {DISPID_ExtraVertSpacing, IDS_Spacing, 4},
    {DISPID_HasMenu, IDS_HasMenu, 4},           {DISPID_InsertMode, IDS_InsertMode, 2},
    {DISPID_ScrollBars, IDS_ScrollBars, 4},     {DISPID_PaintMode, IDS_PaintMode, 3},
    {DISPID_InitializeType, IDS_InitializeType, 2}};
// A null result means the property has no list of names, which the browsing methods report as
// E_NOTIMPL.
const TValueNames* NamesOf(DISPID id) {
  for (const auto& v : kValueNames)
    if (v.id == id) return &v;
  return nullptr;
}
}  // namespace

// For PaintMode this reads strings 1400, 1401 and 1402. A property without named values gives an
// empty list.
std::vector<std::string> ValueNamesOf(DISPID id) {
  std::vector<std::string> names;
  if (const TValueNames* v = NamesOf(id))
    for (unsigned i = 0; i < v->count; ++i) names.push_back(module::String(v->base + i));
  return names;
}

HRESULT CDrennicCtrl::GetPages(CAUUID* pages) {
  if (!pages) return E_POINTER;
  std::vector<GUID> list;
  // In user mode the two design pages are left out, so the list has three pages there and five at
  // design time. MapPropertyToPage refuses the same two pages in user mode, and both must change
  // together.
  if (!UserMode()) list = {CLSID_DrennicPropPage, CLSID_DrennicPropPageI};
  list.push_back(CLSID_DrennicPropPageR);
  list.push_back(CLSID_StandardColorPage);
  list.push_back(CLSID_StandardFontPage);
  // The array passes to the caller, who frees it with CoTaskMemFree as DoVerb does. The count is
  // set after the copy, once the array is valid.
  pages->pElems = static_cast<GUID*>(CoTaskMemAlloc(list.size() * sizeof(GUID)));
  if (!pages->pElems) return E_OUTOFMEMORY;
  std::copy(list.begin(), list.end(), pages->pElems);
  pages->cElems = ULONG(list.size());
  return S_OK;
}

HRESULT CDrennicCtrl::MapPropertyToPage(DISPID id, CLSID* page) {
  if (!page) return E_POINTER;
  bool design = !UserMode();
  switch (id) {
    case DISPID_WantTab: case DISPID_CanChangeFile: case DISPID_CanChangeFont: case DISPID_ExtraHorzSpacing:
    case DISPID_ExtraVertSpacing: case DISPID_HasFile: case DISPID_Highlight: case DISPID_ScrollBars:
    case DISPID_PaintMode: case DISPID_GroupNumber: case DISPID_BorderStyle:
      if (!design) return PERPROP_E_NOPAGEAVAILABLE;
      *page = CLSID_DrennicPropPage;
      return S_OK;
    case DISPID_FileName: case DISPID_InitializeType:
      if (!design) return PERPROP_E_NOPAGEAVAILABLE;
      *page = CLSID_DrennicPropPageI;
      return S_OK;
    case DISPID_AutoIndent: case DISPID_DefaultSelection: case DISPID_FileMask: case DISPID_HasMenu:
    case DISPID_InsertMode: case DISPID_TabStopSize: case DISPID_ReadOnly: case DISPID_UndoDepth:
    case DISPID_MultilineItems: case DISPID_CurrentWordAsText: case DISPID_UnixStyleSave:
    case DISPID_MacStyleSave: case DISPID_StartInComments:
      *page = CLSID_DrennicPropPageR;
      return S_OK;
    case DISPID_BackColorSelected: case DISPID_ForeColorSelected: case DISPID_BackColor: case DISPID_ForeColor:
      *page = CLSID_StandardColorPage;
      return S_OK;
    case DISPID_Font: case DISPID_FontName: case DISPID_FontSize: case DISPID_FontBold: case DISPID_FontItalic:
    case DISPID_FontStrikethru: case DISPID_FontUnderline:
      *page = CLSID_StandardFontPage;
      return S_OK;
    // Properties without a page, such as the text, the selection and the search settings, end
    // here.
    default:
      return PERPROP_E_NOPAGEAVAILABLE;
  }
}

// Fills two parallel arrays: the name shown to the user and a cookie that is the property value
// itself. The caller owns both arrays and the strings in the first.
HRESULT CDrennicCtrl::GetPredefinedStrings(DISPID id, CALPOLESTR* strings, CADWORD* cookies) {
  if (!strings || !cookies) return E_POINTER;
  const TValueNames* v = NamesOf(id);
  if (!v) return E_NOTIMPL;
  std::vector<std::string> names = ValueNamesOf(id);
  ULONG n = ULONG(names.size());
  strings->pElems = static_cast<BSTR*>(CoTaskMemAlloc(n * sizeof(BSTR)));
  cookies->pElems = static_cast<DWORD*>(CoTaskMemAlloc(n * sizeof(DWORD)));
  // Either allocation may have failed alone. CoTaskMemFree ignores a null pointer, so both can be
  // passed to it.
  if (!strings->pElems || !cookies->pElems) {
    CoTaskMemFree(strings->pElems);
    CoTaskMemFree(cookies->pElems);
    return E_OUTOFMEMORY;
  }
  for (ULONG i = 0; i < n; ++i) {
    strings->pElems[i] = BstrFromAnsi(names[i]);
    cookies->pElems[i] = i;
  }
  strings->cElems = cookies->cElems = n;
  return S_OK;
}

HRESULT CDrennicCtrl::GetPredefinedValue(DISPID id, DWORD cookie, VARIANT* value) {
  if (!value) return E_POINTER;
  const TValueNames* v = NamesOf(id);
  if (!v) return E_NOTIMPL;
  // Cookies are the values handed out above: for ScrollBars 3 is accepted and 4 is refused.
  if (cookie >= v->count) return E_INVALIDARG;
  *value = ole::MakeI2(std::int16_t(cookie));
  return S_OK;
}

}  // namespace drennic
