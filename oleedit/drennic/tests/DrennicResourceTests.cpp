// The library's resources: the string table read back through LoadString against the texts
// the control shows, the toolbox bitmap checked with netpbm, and the type library resource
// against the description it was written from.
#include "DrennicTestSupport.h"

#include <ole/PropertyFrame.h>
#include <rtl/Resources.h>

#include <cstdlib>
#include <cstring>
#include <fstream>

using namespace drennic_test;
using namespace drennic;

namespace drennic {
TTypeLibData DescribeTypeLib();  // tests/TypeLibSource.cpp
}

namespace {
HMODULE Library() { return rtl::detail::ModuleFromAddress(reinterpret_cast<const void*>(&DllRegisterServer)); }

std::string Loaded(unsigned id) {
  char buffer[256];
  int n = LoadString(Library(), id, buffer, int(sizeof buffer));
  return std::string(buffer, std::size_t(n > 0 ? n : 0));
}

TEST_F(DrennicTest, StringTableHoldsTheTextsTheControlShows) {
  struct Case { unsigned id; const char* text; };
  const Case table[] = {
      {1, "Quillet OLE Control"}, {2, "Quillet Styles Page"}, {3, "Quillet Init Page"},
      {4, "Quillet Run-time Page"}, {101, "Styles"}, {102, "Quillet Styles"}, {103, "Initialize"},
      {104, "Quillet Initialization"}, {105, "General"}, {106, "Quillet Properties"},
      {1000, "0 - None"}, {1001, "1 - Small"}, {1002, "2 - Medium"}, {1003, "3 - Large"},
      {1100, "0 - No Menu"}, {1101, "1 - Pop-up Menu"}, {1102, "2 - Merged Menu"}, {1103, "3 - Both Menus"},
      {1200, "0 - Owerwrite"}, {1201, "1 - Insert"},
      {1300, "0 - None"}, {1301, "1 - Horizontal"}, {1302, "2 - Vertical"}, {1303, "3 - Both"},
      {1400, "0 - Normal"}, {1401, "1 - Direct"}, {1402, "2 - Use Memory DC"},
      {1500, "0 - Custom"}, {1501, "1 - File"}};
  for (const Case& c : table) EXPECT_EQ(Loaded(c.id), c.text) << "string " << c.id;
  // Nothing past the lists.
  for (unsigned id : {0u, 5u, 107u, 1004u, 1104u, 1202u, 1304u, 1403u, 1502u}) EXPECT_EQ(Loaded(id), "") << id;

  // The value names the control offers are the table's strings from each base number.
  ComPtr<IDispatch> d = Create();
  auto browse = QueryAs<IPerPropertyBrowsing>(d.Get(), IID_IPerPropertyBrowsing);
  const std::pair<DISPID, unsigned> bases[] = {
      {DISPID_ExtraHorzSpacing, 1000}, {DISPID_ExtraVertSpacing, 1000}, {DISPID_HasMenu, 1100},
      {DISPID_InsertMode, 1200},       {DISPID_ScrollBars, 1300},       {DISPID_PaintMode, 1400},
      {DISPID_InitializeType, 1500}};
  for (const auto& [id, base] : bases) {
    CALPOLESTR strings{};
    CADWORD cookies{};
    ASSERT_EQ(browse->GetPredefinedStrings(id, &strings, &cookies), S_OK);
    for (ULONG i = 0; i < strings.cElems; ++i) {
      EXPECT_EQ(AnsiFromBstr(strings.pElems[i]), Loaded(base + i)) << id;
      SysFreeString(strings.pElems[i]);
    }
    EXPECT_EQ(Loaded(base + strings.cElems), "");
    CoTaskMemFree(strings.pElems);
    CoTaskMemFree(cookies.pElems);
  }
  // The pages' captions are strings 101, 103 and 105.
  const std::pair<GUID, unsigned> pages[] = {
      {CLSID_DrennicPropPage, 101}, {CLSID_DrennicPropPageI, 103}, {CLSID_DrennicPropPageR, 105}};
  for (const auto& [clsid, caption] : pages) {
    ComPtr<IPropertyPage> page;
    ASSERT_EQ(CoCreateInstance(clsid, nullptr, 0, IID_IPropertyPage, reinterpret_cast<void**>(page.Put())), S_OK);
    std::string title;
    ASSERT_EQ(page->GetTitle(&title), S_OK);
    EXPECT_EQ(title, Loaded(caption));
  }
}

// The toolbox bitmap: resource 1 of the library file named in ToolboxBitmap32, a 16 x 15
// bitmap of 16 colours, as netpbm reads it once the file header is put back.
TEST_F(DrennicTest, ToolboxBitmapIsASixteenColourBitmapNetpbmReads) {
  HMODULE file = LoadModuleResources(GetModuleFileName(Library()));
  ASSERT_NE(file, nullptr);
  HRSRC res = FindResource(file, TResName(1), TResName(RT_BITMAP));
  ASSERT_NE(res, nullptr);
  DWORD size = SizeofResource(file, res);
  std::vector<Byte> dib(size);
  std::memcpy(dib.data(), LockResource(LoadResource(file, res)), size);
  FreeModuleResources(file);
  ASSERT_GE(size, 40u + 64u);
  auto u32 = [&](std::size_t at) { return std::uint32_t(dib[at] | dib[at + 1] << 8 | dib[at + 2] << 16 | dib[at + 3] << 24); };
  EXPECT_EQ(u32(0), 40u);                   // information header
  EXPECT_EQ(dib[14] | dib[15] << 8, 4);     // bits per pixel
  std::uint32_t offset = 14 + 40 + 16 * 4;  // file header, information header, 16 colours
  std::vector<Byte> bmp = {'B', 'M'};
  for (std::uint32_t v : {std::uint32_t(size + 14), 0u, offset})
    for (int i = 0; i < 4; ++i) bmp.push_back(Byte(v >> (8 * i)));
  bmp.insert(bmp.end(), dib.begin(), dib.end());
  std::string path = root_.Settings() + "/toolbox.bmp";
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bmp.data()), std::streamsize(bmp.size()));
  int status = 0;
  std::string out = RunCommand("bmptopnm " + path + " 2>&1 >/dev/null", &status);
  ASSERT_EQ(status, 0) << "bmptopnm (install netpbm): " << out;
  EXPECT_NE(out.find("16x15x4"), std::string::npos) << out;
  out = RunCommand("bmptopnm " + path + " 2>/dev/null | pnmfile", &status);
  ASSERT_EQ(status, 0) << out;
  EXPECT_NE(out.find("16 by 15"), std::string::npos) << out;
}

// The type library resource is the one the dispatch and event interfaces are described by;
// DRENNIC_WRITE_TYPELIB=res/TYPELIB/1.tlb writes it anew after a change to them.
TEST_F(DrennicTest, TypeLibResourceMatchesItsSource) {
  std::vector<Byte> expected = SerializeTypeLib(DescribeTypeLib());
  if (const char* out = std::getenv("DRENNIC_WRITE_TYPELIB"))
    std::ofstream(out, std::ios::binary)
        .write(reinterpret_cast<const char*>(expected.data()), std::streamsize(expected.size()));
  HRSRC res = FindResource(Library(), TResName(1), TResName("TYPELIB"));
  ASSERT_NE(res, nullptr);
  const auto* data = static_cast<const Byte*>(LockResource(LoadResource(Library(), res)));
  std::vector<Byte> got(data, data + SizeofResource(Library(), res));
  EXPECT_TRUE(got == expected) << "res/TYPELIB/1.tlb is out of date: run drennic_tests with "
                                  "DRENNIC_WRITE_TYPELIB=<source>/oleedit/drennic/res/TYPELIB/1.tlb";
  // The library file's type library, read the way LoadRegTypeLib reads it.
  ComPtr<ITypeLib> lib;
  ASSERT_EQ(LoadTypeLib(LibraryFile(), lib.Put()), S_OK);
  EXPECT_EQ(lib->Describe().interfaces.size(), 2u);
  ComPtr<ITypeLib> none;
  EXPECT_EQ(LoadTypeLibFromModule(GetMainInstance(), none.Put()), TYPE_E_CANTLOADLIBRARY);
}
}  // namespace
