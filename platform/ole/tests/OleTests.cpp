/*
 * Exercises the automation layer through its public calls: GUID and string conversion, variants,
 * type libraries, streams, window handles and the stock font. The tests share no state, and the
 * two type library tests each start from a fresh SampleLib. Whatever a test allocates by hand, it
 * also gives back, strings with SysFreeString and counted objects with Release. Refused input is
 * tested beside accepted input, often with a check that a refusal changed nothing.
 */
#include <ole/Automation.h>
#include <ole/Persist.h>
#include <win/Window.h>

#include <gtest/gtest.h>

namespace {
TEST(Guid, TextRoundTripAndRejects) {
  GUID g;
  ASSERT_TRUE(StringToGUID("{EB3A74C0-5343-101D-BB4D-040224009C02}", g));
  EXPECT_EQ(GUIDToString(g), "{EB3A74C0-5343-101D-BB4D-040224009C02}");
  // Each text breaks one rule: nothing at all, no braces, a G where a hex digit belongs, no
  // closing brace.
  for (const char* bad : {"", "EB3A74C0-5343-101D-BB4D-040224009C02", "{EB3A74C0-5343-101D-BB4D-040224009C0G}",
                          "{EB3A74C0-5343-101D-BB4D-040224009C02"})
    EXPECT_FALSE(StringToGUID(bad, g)) << bad;
}

TEST(Bstr, Windows1252AtTheEdges) {
  // The space after \x80 is needed: a hex escape takes in every hex digit that follows, so "\x805"
  // would be one character.
  std::string text = "Gr\xFC\xDF \x80 5";  // u-umlaut, sharp s, euro sign
  BSTR b = BstrFromAnsi(text);
  ASSERT_EQ(SysStringLen(b), text.size());
  EXPECT_EQ(b[0], u'G');
  EXPECT_EQ(b[2], u'\u00FC');
  // Byte 0x80 tells Windows-1252 from Latin-1. Merely widening each byte would pass the check at
  // index 2 but give U+0080 here.
  EXPECT_EQ(b[5], u'\u20AC');
  // The terminator lies just past the counted length, at index 8 for this text.
  EXPECT_EQ(b[SysStringLen(b)], 0);
  EXPECT_EQ(AnsiFromBstr(b), text);
  SysFreeString(b);
  const char16_t other[] = u"\u4E2Dx";
  BSTR c = SysAllocString(other);
  // U+4E2D has no Windows-1252 byte, so it becomes a question mark and the rest of the text is
  // kept.
  EXPECT_EQ(AnsiFromBstr(c), "?x");
  SysFreeString(c);
}

TEST(Variant, ConversionsAndByRef) {
  VARIANT v = ole::MakeBstr("123");
  VARIANT out;
  VariantInit(&out);
  ASSERT_EQ(VariantChangeType(&out, &v, 0, VT_I2), S_OK);
  EXPECT_EQ(out.vt, VT_I2);
  EXPECT_EQ(out.iVal, 123);
  VARIANT big = ole::MakeI4(70000);
  // 70000 exceeds 32767, the largest VT_I2. This layer reports that as a type mismatch.
  EXPECT_EQ(VariantChangeType(&out, &big, 0, VT_I2), DISP_E_TYPEMISMATCH);
  std::int16_t n = 7;
  VARIANT ref;
  VariantInit(&ref);
  ref.vt = VT_I2 | VT_BYREF;
  // The variant only borrows the address of n, so n must outlive it and ref needs no VariantClear.
  ref.piVal = &n;
  std::int32_t read = 0;
  EXPECT_EQ(ole::ReadI4(ref, read), S_OK);
  EXPECT_EQ(read, 7);
  VARIANT copy;
  VariantInit(&copy);
  VariantCopy(&copy, &v);
  // The source is cleared before the copy is read, which shows that the copy has a string of its
  // own.
  VariantClear(&v);
  std::string s;
  EXPECT_EQ(ole::ReadString(copy, s), S_OK);
  EXPECT_EQ(s, "123");
  VariantClear(&copy);
  VariantClear(&out);
}

TTypeLibData SampleLib() {
  TTypeLibData lib;
  StringToGUID("{11111111-2222-3333-4444-555555555555}", lib.guid);
  lib.major = 1;
  lib.minor = 8;
  lib.name = "Sample";
  TTypeInterface itf;
  itf.name = "_DSample";
  itf.members.push_back({1, "Width", TMemberKind::Property, VT_I2, {}});
  itf.members.push_back({2, "Move", TMemberKind::Method, VT_I4, {{"x", VT_I4}, {"y", VT_I2 | VT_BYREF}}});
  lib.interfaces.push_back(itf);
  return lib;
}

TEST(TypeLib, RoundTripNamesAndDispids) {
  std::vector<Byte> bytes = SerializeTypeLib(SampleLib());
  TTypeLibData parsed;
  ASSERT_TRUE(ParseTypeLib(bytes.data(), bytes.size(), parsed));
  ComPtr<ITypeLib> lib;
  ASSERT_EQ(CreateTypeLib(parsed, lib.Put()), S_OK);
  ComPtr<ITypeInfo> info;
  ASSERT_EQ(lib->GetTypeInfo(0, info.Put()), S_OK);
  // The first name picks the member and the others its parameters, whatever their case. A
  // parameter's id is its position from 0, so "Y" gives 1 and "x" gives 0.
  std::string names[] = {"move", "Y", "x"};
  DISPID ids[3];
  EXPECT_EQ(info->GetIDsOfNames(names, 3, ids), S_OK);
  EXPECT_EQ(ids[0], 2);
  EXPECT_EQ(ids[1], 1);
  EXPECT_EQ(ids[2], 0);
  std::vector<std::string> got;
  EXPECT_EQ(info->GetNames(2, got), S_OK);
  EXPECT_EQ(got, (std::vector<std::string>{"Move", "x", "y"}));
  std::string unknown = "Height";
  EXPECT_EQ(info->GetIDsOfNames(&unknown, 1, ids), DISP_E_UNKNOWNNAME);
}

TEST(TypeLib, TruncatedOrFlippedDataRefused) {
  std::vector<Byte> bytes = SerializeTypeLib(SampleLib());
  TTypeLibData parsed;
  parsed.name = "untouched";
  // Tries every proper prefix, from no bytes to all but the last.
  for (std::size_t cut = 0; cut < bytes.size(); ++cut)
    EXPECT_FALSE(ParseTypeLib(bytes.data(), cut, parsed)) << cut;
  std::vector<Byte> longer = bytes;
  longer.push_back(0);
  EXPECT_FALSE(ParseTypeLib(longer.data(), longer.size(), parsed));
  // A failed parse must leave its output as it was, so the name set before the loop survives all
  // the refusals.
  EXPECT_EQ(parsed.name, "untouched");
}

TEST(Stream, ShortReadReported) {
  ole::TMemoryStream* s = new ole::TMemoryStream();
  int v = 42;
  s->Write(&v, 4, nullptr);
  s->Rewind();
  Byte buf[8];
  ULONG read = 0;
  // S_FALSE still passes SUCCEEDED, so a caller that needs all 8 bytes has to compare the count.
  EXPECT_EQ(s->Read(buf, 8, &read), S_FALSE);
  EXPECT_EQ(read, 4u);
  s->Release();
}

TEST(Handles, WindowHandlesFitIn32Bits) {
  // Make and destroy windows many times, so the generation counter wraps.
  WNDCLASS wc{};
  wc.lpfnWndProc = DefWindowProc;
  wc.lpszClassName = "OleHandleProbe";
  RegisterClass(&wc);
  for (int i = 0; i < 600; ++i) {
    HWND w = CreateWindow("OleHandleProbe", "", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(w, nullptr);
    EXPECT_LT(reinterpret_cast<std::uintptr_t>(w), std::uintptr_t(1) << 32);
    DestroyWindow(w);
    EXPECT_FALSE(IsWindow(w));
  }
}
}  // namespace

#include <ole/StockFont.h>

namespace {
TEST(StockFontTest, PropertiesByNameChangesReportedAndFontsCopied) {
  auto* font = new ole::TStockFont();
  // A put leaves the value to its caller.
  auto put = [&](DISPID id, VARIANT v) {
    HRESULT hr = ole::PutProperty(font, id, v);
    VariantClear(&v);
    return hr;
  };
  std::vector<ole::TFontDesc> changes;
  font->SetOnChanged([&](const ole::TFontDesc& d) { changes.push_back(d); });
  std::string names[] = {"name", "Size", "BOLD", "Strikethrough", "Colour"};
  DISPID ids[5];
  // One unknown name fails the call, yet the known names still get their ids.
  EXPECT_EQ(font->GetIDsOfNames(GUID_NULL, names, 5, 0, ids), DISP_E_UNKNOWNNAME);
  EXPECT_EQ(ids[0], DISPID_FONT_NAME);
  EXPECT_EQ(ids[2], DISPID_FONT_BOLD);
  EXPECT_EQ(ids[4], DISPID_UNKNOWN);
  EXPECT_EQ(put(DISPID_FONT_NAME, ole::MakeBstr("Courier New")), S_OK);
  // Sizes count ten-thousandths of a point, so 120000 is 12 points.
  EXPECT_EQ(put(DISPID_FONT_SIZE, ole::MakeI4(120000)), S_OK);
  EXPECT_EQ(put(DISPID_FONT_SIZE, ole::MakeI4(120000)), S_OK);  // unchanged: not reported
  EXPECT_EQ(put(DISPID_FONT_WEIGHT, ole::MakeI4(700)), S_OK);
  // Refused, nothing changed: no size, a name too long for a face, a string for a number.
  EXPECT_EQ(put(DISPID_FONT_SIZE, ole::MakeI4(0)), E_INVALIDARG);
  EXPECT_EQ(put(DISPID_FONT_NAME, ole::MakeBstr(std::string(40, 'f'))), E_INVALIDARG);
  EXPECT_EQ(put(DISPID_FONT_ITALIC, ole::MakeBstr("x")), DISP_E_TYPEMISMATCH);
  // Name, first size and weight make three; the repeated size and the three refusals add none.
  ASSERT_EQ(changes.size(), 3u);
  EXPECT_EQ(changes.back().name, "Courier New");
  EXPECT_TRUE(changes.back().bold);
  VARIANT v;
  VariantInit(&v);
  ASSERT_EQ(ole::GetProperty(font, DISPID_FONT_BOLD, &v), S_OK);
  EXPECT_EQ(v.vt, VT_BOOL);
  EXPECT_EQ(v.boolVal, VARIANT_TRUE);
  // 12 points at 96 pixels per inch are 16 pixels; the weight follows Bold.
  LOGFONT lf = ole::LogFontOf(font->Desc());
  // 12 * 96 / 72 = 16. The minus sign asks for character height instead of cell height.
  EXPECT_EQ(lf.lfHeight, -16);
  EXPECT_EQ(lf.lfWeight, FW_BOLD);
  EXPECT_STREQ(lf.lfFaceName, "Courier New");
  // Another font object's attributes copied: reported once.
  auto* other = new ole::TStockFont(ole::TFontDesc{"Arial", 100000, false, true, false, false, 0});
  changes.clear();
  EXPECT_EQ(font->AssignFrom(other), S_OK);
  ASSERT_EQ(changes.size(), 1u);
  EXPECT_EQ(font->Desc(), other->Desc());
  void* disp = nullptr;
  EXPECT_EQ(font->QueryInterface(IID_IFontDisp, &disp), S_OK);
  // QueryInterface added a reference, which is given back apart from the one released at the end.
  static_cast<IDispatch*>(disp)->Release();
  other->Release();
  font->SetOnChanged(nullptr);
  font->Release();
}
}  // namespace
