// The stock font object.
#include <ole/StockFont.h>

#include <rtl/Strings.h>

#include <cstring>

// Exposes a font description through IDispatch and turns it into a LOGFONT. kMembers links names
// to identifiers for GetIDsOfNames and tells Invoke which identifiers exist. Both ways of changing
// the font, a property put in Invoke and AssignFrom, build a separate description, check it, and
// replace desc_ only if something differs, calling onChanged_ afterwards. The size is held in
// ten-thousandths of a point throughout.
const IID IID_IFontDisp = {0xBEF6E003, 0xA874, 0x101A, {0x8B, 0xBA, 0x00, 0xAA, 0x00, 0x30, 0x0C, 0xAB}};

namespace ole {

namespace {
struct TMember {
  const char* name;
  DISPID id;
};
constexpr TMember kMembers[] = {{"Name", DISPID_FONT_NAME},       {"Size", DISPID_FONT_SIZE},
                                {"Bold", DISPID_FONT_BOLD},       {"Italic", DISPID_FONT_ITALIC},
                                {"Underline", DISPID_FONT_UNDER}, {"Strikethrough", DISPID_FONT_STRIKE},
                                {"Weight", DISPID_FONT_WEIGHT},   {"Charset", DISPID_FONT_CHARSET}};
}  // namespace

// A negative height asks for character height without internal leading. Adding half the divisor
// rounds: 82500 (8.25 points) gives 7920000 + 360000 over 720000, or 11. The product is 64-bit
// because 96 times the size passes 32 bits from about 2237 points.
LOGFONT LogFontOf(const TFontDesc& desc) {
  LOGFONT lf{};
  // Points to pixels at 96 per inch, rounded: -(size / 10000) * 96 / 72.
  lf.lfHeight = -LONG((std::int64_t(desc.size) * 96 + 360000) / 720000);
  lf.lfWeight = desc.bold ? FW_BOLD : FW_NORMAL;
  lf.lfItalic = desc.italic;
  lf.lfUnderline = desc.underline;
  lf.lfStrikeOut = desc.strikethrough;
  lf.lfCharSet = Byte(desc.charset);
  // lf starts zeroed and one byte less than the field is copied, so a longer name is cut but still
  // terminated.
  std::strncpy(lf.lfFaceName, desc.name.c_str(), LF_FACESIZE - 1);
  return lf;
}

void* TStockFont::QueryInterfaceImpl(const IID& iid) {
  if (iid == IID_IUnknown || iid == IID_IDispatch || iid == IID_IFontDisp) return static_cast<IDispatch*>(this);
  return nullptr;
}

// A count of 0 tells callers there is no type information, in step with GetTypeInfo's E_NOTIMPL.
HRESULT TStockFont::GetTypeInfoCount(unsigned* count) {
  if (!count) return E_POINTER;
  *count = 0;
  return S_OK;
}

HRESULT TStockFont::GetTypeInfo(unsigned, LCID, ITypeInfo** info) {
  if (info) *info = nullptr;
  return E_NOTIMPL;
}

// An unknown name gets DISPID_UNKNOWN and the error result, but the remaining names are still
// looked up.
HRESULT TStockFont::GetIDsOfNames(const IID&, const std::string* names, unsigned count, LCID, DISPID* ids) {
  if (!names || !ids) return E_POINTER;
  HRESULT hr = S_OK;
  for (unsigned i = 0; i < count; ++i) {
    ids[i] = DISPID_UNKNOWN;
    for (const TMember& m : kMembers)
      if (SameText(names[i], m.name)) ids[i] = m.id;
    if (ids[i] == DISPID_UNKNOWN) hr = DISP_E_UNKNOWNNAME;
  }
  return hr;
}

HRESULT TStockFont::Invoke(DISPID id, const IID&, LCID, Word flags, DISPPARAMS* params, VARIANT* result, EXCEPINFO*,
                           unsigned*) {
  bool known = false;
  for (const TMember& m : kMembers) known |= m.id == id;
  if (!known) return DISP_E_MEMBERNOTFOUND;
  if (flags & DISPATCH_PROPERTYPUT) {
    if (!params || params->cArgs != 1) return DISP_E_BADPARAMCOUNT;
    const VARIANT& v = params->rgvarg[0];
    // Work on a copy so that a rejected value leaves the font as it was.
    TFontDesc d = desc_;
    std::int32_t n = 0;
    if (id == DISPID_FONT_NAME) {
      std::string name;
      if (FAILED(ReadString(v, name))) return DISP_E_TYPEMISMATCH;
      if (name.empty() || name.size() >= std::size_t(LF_FACESIZE)) return E_INVALIDARG;
      d.name = name;
    } else {
      if (FAILED(ReadI4(v, n))) return DISP_E_TYPEMISMATCH;
      switch (id) {
        case DISPID_FONT_SIZE:
          if (n <= 0) return E_INVALIDARG;
          d.size = n;
          break;
        case DISPID_FONT_BOLD: d.bold = n != 0; break;
        case DISPID_FONT_ITALIC: d.italic = n != 0; break;
        case DISPID_FONT_UNDER: d.underline = n != 0; break;
        case DISPID_FONT_STRIKE: d.strikethrough = n != 0; break;
        // Weight is kept only as bold or not, split at 600: a put of 650 reads back as 700, and
        // 500 as 400.
        case DISPID_FONT_WEIGHT: d.bold = n >= FW_SEMIBOLD; break;
        case DISPID_FONT_CHARSET: d.charset = std::int16_t(n); break;
        default: break;
      }
    }
    // An equal value ends here, so a handler that writes the same font back doesn't set off
    // another round.
    if (d == desc_) return S_OK;
    desc_ = d;
    if (onChanged_) onChanged_(desc_);
    return S_OK;
  }
  if (!result) return S_OK;
  switch (id) {
    case DISPID_FONT_NAME: *result = MakeBstr(desc_.name); break;
    case DISPID_FONT_SIZE: *result = MakeI4(desc_.size); break;
    case DISPID_FONT_BOLD: *result = MakeBool(desc_.bold); break;
    case DISPID_FONT_ITALIC: *result = MakeBool(desc_.italic); break;
    case DISPID_FONT_UNDER: *result = MakeBool(desc_.underline); break;
    case DISPID_FONT_STRIKE: *result = MakeBool(desc_.strikethrough); break;
    case DISPID_FONT_WEIGHT: *result = MakeI2(desc_.bold ? FW_BOLD : FW_NORMAL); break;
    case DISPID_FONT_CHARSET: *result = MakeI2(desc_.charset); break;
    default: break;
  }
  return S_OK;
}

// Name and size must be fetched; a style or charset the other font can't supply keeps the
// TFontDesc default.
HRESULT TStockFont::AssignFrom(IDispatch* other) {
  if (!other) return E_POINTER;
  TFontDesc d;
  VARIANT v;
  auto read = [&](DISPID id, auto apply) {
    VariantInit(&v);
    HRESULT hr = GetProperty(other, id, &v);
    if (SUCCEEDED(hr)) apply(v);
    // Comes after apply, which reads the value the variant still owns.
    VariantClear(&v);
    return hr;
  };
  std::int32_t n = 0;
  if (FAILED(read(DISPID_FONT_NAME, [&](const VARIANT& x) { ReadString(x, d.name); }))) return DISP_E_TYPEMISMATCH;
  if (FAILED(read(DISPID_FONT_SIZE, [&](const VARIANT& x) { ReadI4(x, d.size); }))) return DISP_E_TYPEMISMATCH;
  read(DISPID_FONT_BOLD, [&](const VARIANT& x) { ReadI4(x, n), d.bold = n != 0; });
  read(DISPID_FONT_ITALIC, [&](const VARIANT& x) { ReadI4(x, n), d.italic = n != 0; });
  read(DISPID_FONT_UNDER, [&](const VARIANT& x) { ReadI4(x, n), d.underline = n != 0; });
  read(DISPID_FONT_STRIKE, [&](const VARIANT& x) { ReadI4(x, n), d.strikethrough = n != 0; });
  read(DISPID_FONT_CHARSET, [&](const VARIANT& x) { ReadI4(x, n), d.charset = std::int16_t(n); });
  if (d.name.empty() || d.name.size() >= std::size_t(LF_FACESIZE) || d.size <= 0) return E_INVALIDARG;
  if (d == desc_) return S_OK;
  desc_ = d;
  if (onChanged_) onChanged_(desc_);
  return S_OK;
}

}  // namespace ole
