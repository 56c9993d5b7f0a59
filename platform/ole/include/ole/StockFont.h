// The stock font object of controls: a dispatch object with the font's Name, Size (points x
// 10000, the platform's currency scale), Bold, Italic, Underline, Strikethrough, Weight and
// Charset. A control keeps one, hands it out as its Font property (DISPID -512) and hears of
// every change through a callback; the object outlives the control while others hold it.
#pragma once
#include <ole/Automation.h>
#include <gdi/Font.h>

#include <functional>
#include <string>

constexpr DISPID DISPID_FONT = -512;
constexpr DISPID DISPID_FONT_NAME = 0;
constexpr DISPID DISPID_FONT_SIZE = 2;
constexpr DISPID DISPID_FONT_BOLD = 3;
constexpr DISPID DISPID_FONT_ITALIC = 4;
constexpr DISPID DISPID_FONT_UNDER = 5;
constexpr DISPID DISPID_FONT_STRIKE = 6;
constexpr DISPID DISPID_FONT_WEIGHT = 7;
constexpr DISPID DISPID_FONT_CHARSET = 8;
extern const IID IID_IFontDisp;

namespace ole {

struct TFontDesc {
  std::string name = "System";
  std::int32_t size = 80000;  // points x 10000
  bool bold = false, italic = false, underline = false, strikethrough = false;
  std::int16_t charset = DEFAULT_CHARSET;
  bool operator==(const TFontDesc&) const = default;
};
// The logical font of a description at 96 pixels per inch (the weight follows Bold).
LOGFONT LogFontOf(const TFontDesc& desc);

class TStockFont : public TRefCounted, public IDispatch {
public:
  explicit TStockFont(const TFontDesc& desc = TFontDesc()) : desc_(desc) {}
  OLE_IUNKNOWN_IMPL
  const TFontDesc& Desc() const { return desc_; }
  // Sets the description without telling the owner (the owner's own loading).
  void Reset(const TFontDesc& desc) { desc_ = desc; }
  // Runs after each change made through the dispatch interface; empty to detach.
  void SetOnChanged(std::function<void(const TFontDesc&)> onChanged) { onChanged_ = std::move(onChanged); }
  // Copies another font dispatch object's attributes (a Font property put); the owner is told.
  HRESULT AssignFrom(IDispatch* other);

  HRESULT GetTypeInfoCount(unsigned* count) override;
  HRESULT GetTypeInfo(unsigned index, LCID lcid, ITypeInfo** info) override;
  HRESULT GetIDsOfNames(const IID& iid, const std::string* names, unsigned count, LCID lcid, DISPID* ids) override;
  HRESULT Invoke(DISPID id, const IID& iid, LCID lcid, Word flags, DISPPARAMS* params, VARIANT* result,
                 EXCEPINFO* excepInfo, unsigned* argError) override;

private:
  void* QueryInterfaceImpl(const IID& iid);
  TFontDesc desc_;
  std::function<void(const TFontDesc&)> onChanged_;
};

}  // namespace ole
