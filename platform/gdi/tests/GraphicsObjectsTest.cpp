// TFont, TPen and TBrush: sizes, handles, events and published properties; pictures and fonts
// through a form stream.
#include <classes/Component.h>
#include <classes/Published.h>
#include <classes/Streaming.h>
#include <classes/TypInfo.h>
#include <gdi/Canvas.h>
#include <gdi/DeviceContext.h>
#include <gdi/Font.h>
#include <gdi/Picture.h>
#include <gtest/gtest.h>
#include <rtl/Streams.h>

namespace {

// Counts OnChange calls. Passed as a method pointer with its object, so it has to stay alive while
// the font can still fire the event.
struct Listener : TObject {
  int changes = 0;
  void Change(TObject*) { ++changes; }
};

TEST(GraphicsObjects, FontSizesHandlesAndEvents) {
  TFont f;
  EXPECT_EQ(f.GetName(), "MS Sans Serif");
  EXPECT_EQ(f.GetSize(), 8);
  // A negative height is the character height without internal leading. At 96 pixels per inch 8
  // points give 8 * 96 / 72 = 10.67, rounded to 11.
  EXPECT_EQ(f.GetHeight(), -11);
  EXPECT_EQ(f.GetColor(), clWindowText);
  Listener l;
  f.OnChange = TNotifyEvent(&l, &Listener::Change);
  f.SetSize(12);
  EXPECT_EQ(f.GetHeight(), -16);
  f.SetHeight(-16);  // no change, no event
  EXPECT_EQ(l.changes, 1);
  // Each setter that really changes something fires once: the size made one event, style and name
  // add two, which gives 3.
  f.SetStyle({fsBold, fsItalic});
  f.SetName("Courier New");
  EXPECT_EQ(l.changes, 3);
  LOGFONT lf;
  // GetObject returns the number of bytes it filled in. The ASSERT stops the test here, since lf
  // would otherwise be read uninitialised.
  ASSERT_EQ(GetObject(f.GetHandle(), sizeof lf, &lf), static_cast<int>(sizeof lf));
  EXPECT_EQ(lf.lfHeight, -16);
  EXPECT_EQ(lf.lfWeight, FW_BOLD);
  EXPECT_EQ(lf.lfItalic, 1);
  EXPECT_STREQ(lf.lfFaceName, "Courier New");
  // Another resolution keeps the point size when assigned.
  TFont big;
  big.SetPixelsPerInch(120);
  big.Assign(&f);
  // The points are carried over and the height is worked out anew for 120 pixels per inch: 12 *
  // 120 / 72 = 20, where f has 16.
  EXPECT_EQ(big.GetSize(), 12);
  EXPECT_EQ(big.GetHeight(), -20);
  // SetHandle takes a font object's description.
  HFONT h = CreateFont(-13, 0, 0, 0, FW_NORMAL, 0, 1, 0, 0, 0, 0, 0, FIXED_PITCH, "Times New Roman");
  TFont g;
  g.SetHandle(h);
  // Deleted before g is read, so the checks below pass only if g kept the description and not the
  // handle h.
  DeleteObject(h);
  EXPECT_EQ(g.GetName(), "Times New Roman");
  EXPECT_EQ(g.GetStyle(), TFontStyles{fsUnderline});
  EXPECT_EQ(g.GetPitch(), fpFixed);
  // 13 pixels at 96 per inch are 9.75 points, rounded to 10.
  EXPECT_EQ(g.GetSize(), 10);
}

TEST(GraphicsObjects, PenAndBrushHandles) {
  TPen p;
  p.SetColor(clRed);
  p.SetWidth(3);
  p.SetStyle(psDash);
  LOGPEN lp;
  ASSERT_EQ(GetObject(p.GetHandle(), sizeof lp, &lp), static_cast<int>(sizeof lp));
  EXPECT_EQ(lp.lopnColor, RGB(255, 0, 0));
  EXPECT_EQ(lp.lopnWidth.x, 3);
  // The mask leaves only the dash style, without the end cap, join and type bits that share the
  // field.
  EXPECT_EQ(lp.lopnStyle & PS_STYLE_MASK, static_cast<UINT>(PS_DASH));
  p.SetWidth(-2);  // refused
  EXPECT_EQ(p.GetWidth(), 3);
  EXPECT_EQ(PenModeToRop2(pmXor), R2_XORPEN);
  EXPECT_EQ(PenModeToRop2(pmNotCopy), R2_NOTCOPYPEN);

  TBrush b;
  b.SetColor(clBtnFace);  // system colours resolve to their RGB
  LOGBRUSH lb;
  ASSERT_EQ(GetObject(b.GetHandle(), sizeof lb, &lb), static_cast<int>(sizeof lb));
  EXPECT_EQ(lb.lbColor, GetSysColor(COLOR_BTNFACE));
  b.SetStyle(bsDiagCross);
  // The handle is fetched again after the style change, because a hatched brush is a different GDI
  // object from the solid one described above.
  ASSERT_EQ(GetObject(b.GetHandle(), sizeof lb, &lb), static_cast<int>(sizeof lb));
  EXPECT_EQ(lb.lbStyle, static_cast<UINT>(BS_HATCHED));
  EXPECT_EQ(lb.lbHatch, static_cast<std::uintptr_t>(HS_DIAGCROSS));
  b.SetStyle(bsClear);
  // A clear brush is the stock null brush itself, so the handles can be compared directly.
  EXPECT_EQ(b.GetHandle(), GetStockObject(NULL_BRUSH));
  TBrush c;
  c.Assign(&b);
  EXPECT_EQ(c.GetStyle(), bsClear);
  // A pen is no source for a brush: Assign reports the mismatch by throwing.
  EXPECT_THROW(c.Assign(&p), EConvertError);
}

TEST(GraphicsObjects, PublishedProperties) {
  TFont f;
  // The properties are set by their published names, and the ordinary getters then show that the
  // value reached the object.
  SetOrdProp(&f, "Height", -20);
  EXPECT_EQ(f.GetHeight(), -20);
  SetEnumProp(&f, "Pitch", "fpFixed");
  EXPECT_EQ(f.GetPitch(), fpFixed);
  SetStrProp(&f, "Name", "Arial");
  EXPECT_EQ(GetStrProp(&f, "Name"), "Arial");
  TPen p;
  SetEnumProp(&p, "Style", "psDot");
  EXPECT_EQ(p.GetStyle(), psDot);
  // Mode was never set, so this reads the default through the type information.
  EXPECT_EQ(GetEnumProp(&p, "Mode"), "pmCopy");
}

// A component with a picture and a font, written to a form stream and read back.
class TPictureHolder : public TComponent {
  DECLARE_CLASS(TPictureHolder, TComponent)
public:
  explicit TPictureHolder(TComponent* owner) : TComponent(owner) {}
  // The holder owns both objects. The setters copy into them and never replace the pointers, so
  // each is deleted exactly once.
  ~TPictureHolder() override {
    delete picture_;
    delete font_;
  }
  TPicture* GetPicture() const { return picture_; }
  // Assigns into the holder's own picture; the caller keeps ownership of value.
  void SetPicture(TPicture* value) { picture_->Assign(value); }
  TFont* GetFont() const { return font_; }
  void SetFont(TFont* value) { font_->Assign(value); }

private:
  // Created with the holder, so the stream reader has objects to fill in before any setter has
  // been called.
  TPicture* picture_ = new TPicture();
  TFont* font_ = new TFont();
};

}  // namespace

// Stands outside the unnamed namespace, which is closed above and reopened below. The names
// published here become the prefixes in the stream text, as in Font.Name and Picture.Data.
IMPLEMENT_CLASS(TPictureHolder) {
  Published<&TPictureHolder::GetFont, &TPictureHolder::SetFont>("Font");
  Published<&TPictureHolder::GetPicture, &TPictureHolder::SetPicture>("Picture");
}

namespace {

TEST(GraphicsObjects, PictureAndFontInAFormStream) {
  RegisterClass(TPictureHolder::StaticClass());
  TPictureHolder a(nullptr);
  a.SetName("Holder1");
  a.GetFont()->SetName("Arial");
  a.GetFont()->SetStyle({fsBold});
  // This bitmap stays inside the picture, so drawing on it changes what is written to the stream.
  TBitmap* bm = a.GetPicture()->GetBitmap();
  bm->SetPixelFormat(pf24bit);
  bm->SetSize(4, 3);
  // A single marked pixel away from the corner shows after reading that the pixel data came back,
  // not just the size.
  bm->GetCanvas()->SetPixels(1, 1, clRed);

  TMemoryStream ms;
  WriteComponent(&ms, &a);
  // Writing left the position at the end; the conversion reads from the current position.
  ms.SetPosition(0);
  TMemoryStream text;
  ObjectBinaryToText(&ms, &text);
  // The stream's memory has no terminating zero, so the length is passed explicitly.
  const std::string t(static_cast<const char*>(text.GetMemory()), static_cast<std::size_t>(text.GetSize()));
  EXPECT_NE(t.find("Font.Name = 'Arial'"), std::string::npos) << t;
  EXPECT_NE(t.find("Font.Style = [fsBold]"), std::string::npos) << t;
  EXPECT_NE(t.find("Picture.Data = {"), std::string::npos) << t;
  // The data starts with the class name as a counted string: 07 "TBitmap".
  EXPECT_NE(t.find("0754426974"), std::string::npos) << t;

  // The conversion to text has consumed the stream, so it is rewound once more for reading.
  ms.SetPosition(0);
  TPictureHolder b(nullptr);
  ReadComponent(&ms, &b);
  EXPECT_EQ(b.GetFont()->GetName(), "Arial");
  EXPECT_EQ(b.GetFont()->GetStyle(), TFontStyles{fsBold});
  // The graphic's class comes from the stream. The ASSERT below guards the uses of the pointer.
  auto* back = dynamic_cast<TBitmap*>(b.GetPicture()->GetGraphic());
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->GetWidth(), 4);
  EXPECT_EQ(back->GetCanvas()->GetPixels(1, 1), clRed);
}

}  // namespace
