// Styles and the style library: the typed-value bytes of the library file, item placement,
// copying, a full round trip through a file, and damaged files refused cleanly.
#include <gtest/gtest.h>

#include <classes/Filer.h>
#include <diagram/QZStyles.h>
#include <gdi/Canvas.h>
#include <gdi/Graphic.h>
#include <gdi/Graphics.h>
#include <rtl/Streams.h>
#include <testing/TempRoot.h>

#include <functional>
#include <memory>
#include <string>

namespace {

// Checks the bytes of a style library file, the placement of items, and how copies and bad input
// are handled. Small cases write one object through Bytes and compare the result exactly, with Hex
// turning it into readable text. FillLibrary builds the sample that the round-trip, copy, damage
// and missing-file tests share. The damage test patches that sample at offsets worked out from its
// names, sizes and flags, so a change in FillLibrary can move them.
std::string Bytes(const std::function<void(TWriter&)>& write) {
  TStringStream s;
  {
    // The writer collects up to 128 bytes before passing them on and flushes the rest when
    // destroyed. The inner block ends its life before GetDataString; without it the tail of the
    // data would be missing.
    TWriter w(&s, 128);
    write(w);
  }
  return s.GetDataString();
}

std::string Hex(const std::string& s) {
  static const char* d = "0123456789ABCDEF";
  std::string out;
  // Unsigned on purpose: a plain char holding 0xFF may be -1, and shifting that would index the
  // digit table below zero.
  for (unsigned char c : s) {
    if (!out.empty()) out += ' ';
    out += d[c >> 4];
    out += d[c & 15];
  }
  return out;
}

TEST(QZStyleLibraryFile, EmptyLibraryIs22Bytes) {
  TQZStyleLibrary lib(nullptr);
  std::string b = Bytes([&](TWriter& w) { lib.WriteLibrary(&w); });
  ASSERT_EQ(b.size(), 22u);
  // Tag 06 and a length byte precede each short string: 2 + 6 bytes for the header, 2 + 8 for the
  // name. Two empty lists of 01 00 add 4, which makes 22. The explicit length is needed because
  // the literal contains zero bytes.
  EXPECT_EQ(b, std::string("\x06\x06SL0.95\x06\x08untitled\x01\x00\x01\x00", 22));

  // Read back through a real file into a library that had styles: they are replaced.
  testing_support::TempRoot root("diagram");
  std::string path = root.Work() + "/empty.qzl";
  testing_support::WriteFile(path, b);
  TQZStyleLibrary other(nullptr);
  other.AddVertexStyle(new TQZVertexStyle);
  other.AddEdgeStyle(new TQZEdgeStyle);
  other.LoadFromFile(path);
  EXPECT_EQ(other.LibName, "untitled");
  EXPECT_TRUE(other.VertexStyles.empty());
  EXPECT_TRUE(other.EdgeStyles.empty());
}

// Integers take the smallest signed form that holds them: tag 02 with one byte, 03 with two, 04
// with four, low byte first. So 127 fits one byte, but 128 needs two, because a lone 80 reads back
// as -128.
TEST(QZStyleLibraryFile, ShortestIntegerForms) {
  struct Case {
    int value;
    const char* hex;
  } cases[] = {
      {127, "02 7F"},          {128, "03 80 00"},      {-128, "02 80"},           {-129, "03 7F FF"},
      {32767, "03 FF 7F"},     {40000, "04 40 9C 00 00"}, {0, "02 00"},
      {int(clBtnFace), "04 0F 00 00 80"},  // a system colour: 0x8000000F, negative as 32 bits
  };
  for (const Case& c : cases) {
    TQZEdgeStyle style;
    style.PenColor = c.value;
    std::string b = Bytes([&](TWriter& w) { style.Save(&w); });
    // Name "" (06 00), then the colour.
    ASSERT_GE(b.size(), 2u);
    // The colour takes 2, 3 or 5 bytes, so its end is found by counting back: 6 bytes follow it,
    // and the name takes 2 in front. This holds while the default width and style each fit in one
    // signed byte.
    std::string colour = Hex(b.substr(2, b.size() - 2 - 2 /*width*/ - 2 /*style*/ - 2 /*arrows*/));
    EXPECT_EQ(colour, c.hex) << c.value;
  }
  // A 300-character data text is a long string: tag 12 and a 4-byte length.
  TQZDataItem item;
  // A short string has a single length byte and stops at 255 characters. 300 is 0x12C, hence the
  // length bytes 2C 01 00 00.
  item.Data = std::string(300, 'x');
  std::string b = Bytes([&](TWriter& w) { item.Save(&w); });
  // Name "", seven small integers, then the data text.
  std::string afterBase = b.substr(2 + 7 * 2);
  EXPECT_EQ(Hex(afterBase.substr(0, 5)), "0C 2C 01 00 00");
}

TEST(QZStylePlacement, ItemRectTable) {
  struct Case {
    TQZCoordMode mode;
    TQZItemAlign h;
    // Left and width are percentages of the vertex width vw or plain units, depending on the mode.
    // In percentage mode a width of 0 means hint + 4, even for a stretched item: hint 20 gives 24,
    // while width 10 stretches to the full 100.
    int left, width, vw, hint;
    int x, w;
  } cases[] = {
      {cmPercentage, iaNone, 50, 50, 200, 200, 100, 100},
      {cmPercentage, iaNone, 0, 0, 200, 200, 0, 204},   // automatic width: hint + 4
      {cmValue, iaEnd, 0, 30, 100, 0, 70, 30},
      {cmValue, iaCenter, 0, 30, 100, 0, 35, 30},
      {cmValue, iaStretch, 5, 30, 100, 0, 0, 100},
      {cmValue, iaNone, 7, 30, 100, 0, 7, 30},
      {cmPercentage, iaStretch, 0, 0, 100, 20, 0, 24},
      {cmPercentage, iaStretch, 0, 10, 100, 20, 0, 100},
      {cmPercentage, iaEnd, 0, 10, 100, 20, 90, 10},
  };
  for (const Case& c : cases) {
    TQZDrawItem item;
    item.CoordMode = c.mode;
    item.HorzAlign = c.h;
    item.Left = c.left;
    item.Width = c.width;
    item.Height = 10;
    // Only x and w are compared; the vertical inputs stay the same in every row. For iaEnd, x is
    // 100 - 30 = 70, and for iaCenter it is (100 - 30) / 2 = 35.
    int x, y, w, h;
    // The vertex's own Left does not matter: offsets are from its corner.
    item.ItemRect(TRect{1000, 0, 1000 + c.vw, 50}, c.hint, 50, x, y, w, h);
    EXPECT_EQ(x, c.x) << int(c.mode) << "/" << int(c.h);
    EXPECT_EQ(w, c.w) << int(c.mode) << "/" << int(c.h);
  }
}

// Target object for the library's OnGetData event, which is set as an object and method pair.
class Texts : public TObject {
public:
  int calls = 0;
  std::string Get(int id, const std::string& field, TObject*) {
    ++calls;
    return field + "#" + std::to_string(id);
  }
};

// A vertex style with one item of each kind and an edge style.
void FillLibrary(TQZStyleLibrary& lib) {
  lib.LibName = "Shapes";
  auto* vs = new TQZVertexStyle;
  vs->Name = "Box";
  vs->ResizeMode = rmKeepAspectRatio;
  vs->InitialWidth = 120;
  vs->InitialHeight = 60;
  auto* d = new TQZDrawItem;
  d->Name = "frame";
  d->Shape = shDiamond;
  d->HorzAlign = iaStretch;
  d->VertAlign = iaStretch;
  // Colours hold red in the low byte, so 0x0000FF is red and 0x800000 further down is a dark blue.
  d->Pen->SetColor(0x0000FF);
  d->Pen->SetWidth(3);
  d->Brush->SetColor(0x00FFFF);
  d->Brush->SetStyle(bsCross);
  vs->DrawItems.push_back(d);
  auto* t = new TQZDataItem;
  t->Name = "title";
  t->CoordMode = cmPercentage;
  t->Left = 10;
  t->Top = 20;
  t->Font->SetName("Arial");
  t->Font->SetSize(12);
  t->Font->SetColor(0x112233);
  t->Font->SetStyle(TFontStyles{fsBold, fsUnderline});
  t->FontAlign = txCentered;
  vs->DataItems.push_back(t);
  auto* b = new TQZBitmapItem;
  // The damage test searches for this name to find the bitmap's sizes, so no earlier text in the
  // library may contain it.
  b->Name = "icon";
  b->Bitmap->SetWidth(3);
  b->Bitmap->SetHeight(2);
  // Gives each of the six pixels its own colour, so swapped rows or columns would show up; pixel
  // (2, 1) becomes RGB(160, 100, 7).
  for (int x = 0; x < 3; ++x)
    for (int y = 0; y < 2; ++y) b->Bitmap->GetCanvas()->SetPixels(x, y, RGB(x * 80, y * 100, 7));
  b->LockAspectRatio = false;
  b->VisibleDefault = true;
  vs->BitmapItems.push_back(b);
  lib.AddVertexStyle(vs);
  auto* es = new TQZEdgeStyle;
  es->Name = "Flow";
  es->PenColor = 0x800000;
  es->PenWidth = 2;
  es->PenStyle = 1;
  // The two arrows differ so that reading them in the wrong order is noticed. The damage test also
  // expects this one to be stored as vaTrue.
  es->SourceArrow = true;
  es->TargetArrow = false;
  lib.AddEdgeStyle(es);
}

TEST(QZStyleLibraryFile, RoundTripThroughAFile) {
  testing_support::TempRoot root("diagram");
  std::string path = root.Work() + "/shapes.qzl";
  TQZStyleLibrary lib(nullptr);
  FillLibrary(lib);
  lib.SaveToFile(path);

  // Declared before the library that points to it, so it is destroyed after it.
  Texts texts;
  TQZStyleLibrary back(nullptr);
  back.OnGetData = {&texts, &Texts::Get};
  back.LoadFromFile(path);
  EXPECT_EQ(back.LibName, "Shapes");
  ASSERT_EQ(back.VertexStyles.size(), 1u);
  ASSERT_EQ(back.EdgeStyles.size(), 1u);
  TQZVertexStyle* vs = back.FindVertexStyle("Box");
  ASSERT_NE(vs, nullptr);
  EXPECT_EQ(vs->ResizeMode, rmKeepAspectRatio);
  EXPECT_EQ(vs->InitialWidth, 120);
  EXPECT_TRUE(vs->OnGetData);  // every style read gets the library's event
  TQZDrawItem* d = vs->FindDrawItem("frame");
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->Shape, shDiamond);
  EXPECT_EQ(d->Pen->GetWidth(), 3);
  EXPECT_EQ(d->Brush->GetStyle(), bsCross);
  TQZDataItem* t = vs->FindDataItem("title");
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->Font->GetName(), "Arial");
  EXPECT_EQ(t->Font->GetSize(), 12);
  EXPECT_EQ(t->Font->GetStyle(), (TFontStyles{fsBold, fsUnderline}));
  EXPECT_EQ(t->FontAlign, txCentered);
  TQZBitmapItem* b = vs->FindBitmapItem("icon");
  ASSERT_NE(b, nullptr);
  ASSERT_EQ(b->Bitmap->GetWidth(), 3);
  ASSERT_EQ(b->Bitmap->GetHeight(), 2);
  EXPECT_EQ(b->Bitmap->GetCanvas()->GetPixels(2, 1), TColor(RGB(160, 100, 7)));
  EXPECT_FALSE(b->LockAspectRatio);
  TQZEdgeStyle* es = back.FindEdgeStyle("Flow");
  ASSERT_NE(es, nullptr);
  EXPECT_EQ(es->PenColor, 0x800000);
  EXPECT_TRUE(es->SourceArrow);
  EXPECT_FALSE(es->TargetArrow);
  EXPECT_EQ(back.FindEdgeStyle(""), nullptr);
  EXPECT_EQ(back.FindVertexStyle("box"), nullptr);  // case-sensitive

  // The file written again is byte for byte the same.
  std::string again = root.Work() + "/again.qzl";
  // Comparing the rewritten file also covers stored values that have no check of their own above,
  // such as the vertical alignment or the pen style.
  back.SaveToFile(again);
  EXPECT_EQ(testing_support::ReadFile(again), testing_support::ReadFile(path));
}

TEST(QZStyleLibraryFile, CopiesAreDeepAndKeepTheirOwnItems) {
  TQZStyleLibrary lib(nullptr);
  FillLibrary(lib);
  TQZVertexStyle copy;
  // Set before Assign, so the check after it shows that the copy kept its own value.
  copy.AttachMode = amBorder;
  copy.Assign(lib.VertexStyles[0]);
  EXPECT_EQ(copy.AttachMode, amBorder);  // not copied
  ASSERT_EQ(copy.DrawItems.size(), 1u);
  EXPECT_NE(copy.DrawItems[0], lib.VertexStyles[0]->DrawItems[0]);
  EXPECT_NE(copy.DrawItems[0]->Pen, lib.VertexStyles[0]->DrawItems[0]->Pen);
  EXPECT_EQ(copy.DrawItems[0]->Pen->GetColor(), 0x0000FF);
  // DeleteStyle hands the style back without freeing it.
  TQZEdgeStyle* es = lib.EdgeStyles[0];
  lib.DeleteStyle(es);
  EXPECT_TRUE(lib.EdgeStyles.empty());
  delete es;
}

// Each damaged input is a copy of one good library with a single spot changed, so the refusal can
// be traced to that spot.
TEST(QZStyleLibraryFile, DamagedFilesAreRefused) {
  TQZStyleLibrary source(nullptr);
  FillLibrary(source);
  std::string good = Bytes([&](TWriter& w) { source.WriteLibrary(&w); });
  // The edge style's SourceArrow: third-last byte (then TargetArrow and the list end).
  std::string badBool = good;
  ASSERT_EQ(badBool[badBool.size() - 3], char(vaTrue));
  badBool[badBool.size() - 3] = char(vaInt8);
  // The bitmap's width (3) written as a huge size.
  std::string hugeBitmap = good;
  size_t icon = hugeBitmap.find("icon");
  ASSERT_NE(icon, std::string::npos);
  size_t sizes = icon + 4 + 7 * 2;  // after the name: seven small integers
  ASSERT_EQ(Hex(hugeBitmap.substr(sizes, 4)), "02 03 02 02");
  // Both sizes become 65535 in four-byte form, about 4.29 thousand million pixels; the replacement
  // is 6 bytes longer than what it replaces.
  hugeBitmap.replace(sizes, 4, std::string("\x04\xFF\xFF\x00\x00\x04\xFF\xFF\x00\x00", 10));
  std::string negBitmap = good;
  // FF as a signed byte is -1; the height after it stays 2.
  negBitmap.replace(sizes, 2, std::string("\x02\xFF", 2));
  std::string badHeader = good;
  badHeader[3] = 'X';

  struct Case {
    const char* what;
    std::string bytes;
    // Null means that the wording is left open and either of the two exception types will do.
    const char* message;
  } cases[] = {
      {"Boolean with another tag", badBool, "Invalid property value"},
      {"bitmap of 4 G pixels", hugeBitmap, "Invalid property value"},
      {"negative bitmap width", negBitmap, "Invalid property value"},
      {"truncated", good.substr(0, good.size() / 2), nullptr},
      {"wrong header", badHeader, "Invalid File Format"},
      {"empty", std::string(), nullptr},
  };
  for (const Case& c : cases) {
    // A fresh library for each case, so whatever a failed read leaves behind cannot affect the
    // next one.
    TQZStyleLibrary lib(nullptr);
    TStringStream s(c.bytes);
    TReader r(&s, 128);
    try {
      lib.ReadLibrary(&r);
      ADD_FAILURE() << c.what << ": read without error";
    } catch (const EReadError& e) {
      if (c.message) { EXPECT_EQ(e.GetMessage(), c.message) << c.what; }
    } catch (const EQZError& e) {
      if (c.message) { EXPECT_EQ(e.GetMessage(), c.message) << c.what; }
    }
  }
}

// A draw item whose brush style is 255 (found by the fuzz target): refused as a bad value, not
// handed to the brush as a style its type cannot hold.
TEST(QZStyleLibraryFile, EnumeratedValuesOutsideTheirTypeAreRefused) {
  const std::string bytes = testing_support::ReadFile(std::string(PROJECT_SOURCE_DIR) +
                                                      "/diagram/fuzz/fuzz_diagram_styles/crash-brush-style-255");
  // Empty input is refused as well, so this makes sure that the error below comes from the saved
  // bytes.
  ASSERT_FALSE(bytes.empty());
  TQZStyleLibrary lib(nullptr);
  TStringStream s(bytes);
  TReader r(&s, 128);
  try {
    lib.ReadLibrary(&r);
    ADD_FAILURE() << "read without error";
  } catch (const EReadError& e) {
    EXPECT_EQ(e.GetMessage(), "Invalid property value");
  }
}

TEST(QZStyleLibraryFile, MissingLibFileKeepsTheStyles) {
  testing_support::TempRoot root("diagram");
  TQZStyleLibrary lib(nullptr);
  FillLibrary(lib);
  // Nothing has created this file. Setting the name must not throw, must keep the one style
  // already there, and must still store the path.
  lib.SetLibFile(root.Work() + "/nothing.qzl");
  EXPECT_EQ(lib.VertexStyles.size(), 1u);
  EXPECT_EQ(lib.GetLibFile(), root.Work() + "/nothing.qzl");
}

}  // namespace
