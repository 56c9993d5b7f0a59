// TCanvas on a TBitmap, checked by probing pixels.
#include <gdi/Canvas.h>
#include <gdi/Dib.h>
#include <gdi/Draw.h>
#include <gdi/Graphic.h>
#include <gdi/Text.h>
#include <gtest/gtest.h>

#include <thread>

namespace {

// c is borrowed from bmp and is never deleted here. The depth and size are set before the canvas
// is fetched, and the tests rely on the fresh bitmap being white, so a probe that reads white
// means "not drawn".
struct Board {
  explicit Board(int w = 100, int h = 60) {
    bmp.SetPixelFormat(pf32bit);
    bmp.SetSize(w, h);
    c = bmp.GetCanvas();
  }
  TColor At(int x, int y) { return c->GetPixels(x, y); }
  TBitmap bmp;
  TCanvas* c;
};

// Both handlers append to one string, so a single comparison checks the number of events as well
// as their order and pairing.
struct Counter : TObject {
  std::string log;
  void Changing(TObject*) { log += '<'; }
  void Change(TObject*) { log += '>'; }
};

TEST(Canvas, NewBitmapIsWhiteAndShapesUsePenAndBrush) {
  Board b;
  EXPECT_EQ(b.At(0, 0), clWhite);
  EXPECT_EQ(b.At(99, 59), clWhite);
  b.c->GetPen()->SetColor(clRed);
  b.c->GetBrush()->SetColor(clBlue);
  b.c->Rectangle(10, 10, 50, 40);
  EXPECT_EQ(b.At(10, 10), clRed);    // border
  EXPECT_EQ(b.At(49, 39), clRed);
  EXPECT_EQ(b.At(30, 25), clBlue);   // inside
  EXPECT_EQ(b.At(50, 40), clWhite);  // right and bottom are exclusive
  b.c->GetBrush()->SetStyle(bsClear);
  b.c->Rectangle(60, 10, 90, 40);
  EXPECT_EQ(b.At(75, 25), clWhite);
  // The clear brush leaves the inside alone, but the pen still draws the border in red.
  EXPECT_EQ(b.At(60, 25), clRed);
  b.c->GetBrush()->SetColor(clLime);  // a colour makes a clear brush solid again
  EXPECT_EQ(b.c->GetBrush()->GetStyle(), bsSolid);
  b.c->FillRect(TRect{0, 45, 20, 60});
  // FillRect uses the brush alone: the pen is still red, yet the corner pixel is lime.
  EXPECT_EQ(b.At(0, 45), clLime);
  EXPECT_EQ(b.At(19, 59), clLime);
  EXPECT_EQ(b.At(20, 59), clWhite);
  b.c->GetBrush()->SetColor(clBlack);
  b.c->FrameRect(TRect{30, 45, 40, 55});
  // FrameRect draws its one-pixel outline with the brush, not with the red pen.
  EXPECT_EQ(b.At(30, 45), clBlack);
  EXPECT_EQ(b.At(35, 50), clWhite);
}

TEST(Canvas, LinesPenPosPixelsAndEllipse) {
  Board b;
  b.c->GetPen()->SetColor(clGreen);
  b.c->MoveTo(5, 5);
  b.c->LineTo(25, 5);
  EXPECT_EQ(b.c->GetPenPos(), (TPoint{25, 5}));
  EXPECT_EQ(b.At(5, 5), clGreen);
  EXPECT_EQ(b.At(24, 5), clGreen);
  EXPECT_EQ(b.At(25, 5), clWhite);  // the end point is not drawn
  b.c->SetPenPos(TPoint{1, 1});
  EXPECT_EQ(b.c->GetPenPos(), (TPoint{1, 1}));
  b.c->SetPixels(3, 50, clPurple);
  EXPECT_EQ(b.At(3, 50), clPurple);
  b.c->GetBrush()->SetColor(clYellow);
  b.c->GetPen()->SetColor(clBlack);
  b.c->Ellipse(40, 10, 80, 50);
  EXPECT_EQ(b.At(60, 30), clYellow);
  // The centre is (60,30) and the radius 20. This pixel is 19 away on both axes, about 26.9 in
  // all, so it lies outside the curve.
  EXPECT_EQ(b.At(41, 11), clWhite);  // outside the curve, inside the box
  b.c->GetPen()->SetMode(pmNot);
  b.c->MoveTo(0, 58);
  b.c->LineTo(10, 58);
  EXPECT_EQ(b.At(5, 58), clBlack);  // white inverted
  EXPECT_EQ(b.c->GetClipRect(), (TRect{0, 0, 100, 60}));
}

TEST(Canvas, TextFollowsTheBrushAndMovesThePen) {
  Board b(200, 40);
  b.c->GetFont()->SetName("Arial");
  b.c->GetFont()->SetSize(12);
  b.c->GetFont()->SetColor(clNavy);
  const TSize ext = b.c->TextExtent("Text");
  SIZE direct;
  // Measures through the same handle without the canvas. The sizes agree only if the canvas has
  // selected its font into that context.
  GetTextExtentPoint32(b.c->GetHandle(), "Text", 4, &direct);
  EXPECT_EQ(ext, direct);
  EXPECT_EQ(b.c->TextWidth("Text"), ext.cx);
  EXPECT_EQ(b.c->TextHeight("Text"), ext.cy);
  b.c->GetBrush()->SetColor(clYellow);
  b.c->TextOut(10, 5, "Text");
  // The pen advances by the text width and keeps the top of the text as its y, not the baseline.
  EXPECT_EQ(b.c->GetPenPos(), (TPoint{10 + ext.cx, 5}));
  EXPECT_EQ(b.At(10, 5), clYellow);  // opaque cell
  EXPECT_EQ(b.At(10 + ext.cx, 5), clWhite);
  // Looks for at least one pixel of the pure text colour anywhere in the cell, so the check does
  // not depend on glyph shapes.
  bool navy = false;
  for (int y = 5; y < 5 + ext.cy; ++y)
    for (int x = 10; x < 10 + ext.cx; ++x) navy |= b.At(x, y) == clNavy;
  EXPECT_TRUE(navy);
  // A clear brush: transparent text.
  b.c->GetBrush()->SetStyle(bsClear);
  b.c->TextOut(100, 5, "Text");
  EXPECT_EQ(b.At(100, 5), clWhite);
  // A bigger font is selected again for the next call.
  b.c->GetFont()->SetSize(24);
  EXPECT_GT(b.c->TextHeight("Text"), ext.cy);
  // TextRect clips.
  Board r(200, 40);
  r.c->GetFont()->SetSize(20);
  r.c->GetBrush()->SetColor(clAqua);
  // The text starts at x 15, left of the rectangle, so both sides need cutting. Columns 19 and 40
  // are the first ones outside, because the right edge is exclusive.
  r.c->TextRect(TRect{20, 5, 40, 30}, 15, 5, "WWWW");
  EXPECT_EQ(r.At(20, 5), clAqua);
  EXPECT_EQ(r.At(19, 10), clWhite);
  EXPECT_EQ(r.At(40, 10), clWhite);
}

TEST(Canvas, EventsAroundEveryDrawingCall) {
  Board b;
  Counter k;
  b.c->OnChanging = TNotifyEvent(&k, &Counter::Changing);
  b.c->OnChange = TNotifyEvent(&k, &Counter::Change);
  b.c->Rectangle(0, 0, 5, 5);
  b.c->TextOut(0, 0, "a");
  b.c->MoveTo(1, 1);  // moving draws nothing
  b.c->TextWidth("abc");
  // One pair comes from Rectangle and one from TextOut. Measuring text adds nothing, just like
  // moving the pen.
  EXPECT_EQ(k.log, "<><>");
  // The bitmap hears of drawing on its canvas.
  Counter g;
  b.bmp.OnChange = TNotifyEvent(&g, &Counter::Change);
  b.c->LineTo(10, 10);
  EXPECT_EQ(g.log, ">");
}

TEST(Canvas, CopyDrawAndBrushCopy) {
  Board src(20, 20), dst(60, 60);
  src.c->GetBrush()->SetColor(clRed);
  // The left half becomes red and the right half stays white. Probes at x 5 and x 15 tell the two
  // halves apart in the copies.
  src.c->FillRect(TRect{0, 0, 10, 20});
  dst.c->CopyRect(TRect{0, 0, 20, 20}, src.c, TRect{0, 0, 20, 20});
  EXPECT_EQ(dst.At(5, 5), clRed);
  EXPECT_EQ(dst.At(15, 5), clWhite);
  dst.c->SetCopyMode(cmNotSrcCopy);
  dst.c->CopyRect(TRect{20, 0, 40, 20}, src.c, TRect{0, 0, 20, 20});
  EXPECT_EQ(dst.At(25, 5), clAqua);   // not red
  EXPECT_EQ(dst.At(35, 5), clBlack);  // not white
  // The copy mode stays on the canvas between calls, so the inverting mode has to be taken off
  // again.
  dst.c->SetCopyMode(cmSrcCopy);
  // Stretched draw doubles the picture.
  dst.c->StretchDraw(TRect{0, 20, 40, 60}, &src.bmp);
  // Source column 9, the last red one, covers columns 18 and 19 at double size, and the white half
  // starts at column 20.
  EXPECT_EQ(dst.At(19, 30), clRed);
  EXPECT_EQ(dst.At(21, 30), clWhite);
  // A transparent bitmap leaves its key colour out (tmAuto: the bottom-left pixel, red here).
  Board t(60, 60);
  t.c->GetBrush()->SetColor(clBlue);
  t.c->FillRect(TRect{0, 0, 60, 60});
  src.bmp.SetTransparent(true);
  t.c->Draw(0, 0, &src.bmp);
  EXPECT_EQ(t.At(5, 5), clBlue);
  EXPECT_EQ(t.At(15, 5), clWhite);
  // BrushCopy paints the pixels of one colour with the brush.
  Board u(20, 20);
  u.c->GetBrush()->SetColor(clLime);
  u.c->BrushCopy(TRect{0, 0, 20, 20}, &src.bmp, TRect{0, 0, 20, 20}, clRed);
  EXPECT_EQ(u.At(5, 5), clLime);
  EXPECT_EQ(u.At(15, 5), clWhite);
}

TEST(Canvas, FloodFillAndFocusRect) {
  Board b(40, 40);
  b.c->GetPen()->SetColor(clBlack);
  b.c->GetBrush()->SetStyle(bsClear);
  b.c->Rectangle(5, 5, 30, 30);
  // Setting a colour also turns the clear brush solid, which the flood fill needs to paint
  // anything.
  b.c->GetBrush()->SetColor(clRed);
  b.c->FloodFill(10, 10, clBlack, fsBorder);
  EXPECT_EQ(b.At(10, 10), clRed);
  EXPECT_EQ(b.At(29, 29), clBlack);
  EXPECT_EQ(b.At(35, 35), clWhite);
  b.c->GetBrush()->SetColor(clLime);
  // The colour argument changes its meaning with the last one: fsBorder fills until it meets that
  // colour, fsSurface fills the connected area that has it.
  b.c->FloodFill(10, 10, clRed, fsSurface);
  EXPECT_EQ(b.At(20, 20), clLime);
  Board f(20, 20);
  f.c->DrawFocusRect(TRect{0, 0, 10, 10});
  EXPECT_NE(f.At(0, 0), clWhite);  // dotted XOR frame
  EXPECT_EQ(f.At(5, 5), clWhite);
}

TEST(Canvas, HandlesAndLocks) {
  TCanvas plain;
  EXPECT_THROW(plain.GetHandle(), EInvalidOperation);
  // A canvas over someone else's context draws there.
  Board b(20, 20);
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP bm = gdi::CreateBitmapFromSurface(std::make_unique<gdi::Surface>(10, 10, 32));
  HGDIOBJ old = SelectObject(dc, bm);
  plain.SetHandle(dc);
  plain.GetBrush()->SetColor(clRed);
  plain.FillRect(TRect{0, 0, 10, 10});
  EXPECT_EQ(GetPixel(dc, 5, 5), ColorToRGB(clRed));
  // The canvas lets go of the context before it is torn down; the test created dc and deletes it
  // itself.
  plain.SetHandle(nullptr);
  // GDI does not delete a bitmap that is still selected, so the old one goes back first.
  SelectObject(dc, old);
  DeleteObject(bm);
  DeleteDC(dc);

  b.c->Lock();
  EXPECT_EQ(b.c->GetLockCount(), 1);
  EXPECT_TRUE(b.c->TryLock());  // the same thread may lock again
  bool other = true;
  // The thread is joined at once, so other is written before it is read.
  std::thread([&] { other = b.c->TryLock(); }).join();
  EXPECT_FALSE(other);
  // One Unlock answers Lock and one answers TryLock. The other thread can get in only when the
  // count is back to zero.
  b.c->Unlock();
  b.c->Unlock();
  std::thread([&] {
    other = b.c->TryLock();
    // A lock belongs to the thread that took it, so it is released inside the same thread.
    if (other) b.c->Unlock();
  }).join();
  EXPECT_TRUE(other);
}

}  // namespace
