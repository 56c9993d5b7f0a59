// TImageList: slices, masks, draw styles and copies out.
#include <gdi/Canvas.h>
#include <gdi/Graphic.h>
#include <gdi/ImageList.h>
#include <gtest/gtest.h>

namespace {

// A 32 x 16 strip: the left image red with a white corner, the right one blue.
void Strip(TBitmap& b) {
  b.SetPixelFormat(pf32bit);
  b.SetSize(32, 16);
  TCanvas* c = b.GetCanvas();
  c->GetBrush()->SetColor(clRed);
  c->FillRect(TRect{0, 0, 16, 16});
  c->GetBrush()->SetColor(clWhite);
  c->FillRect(TRect{0, 0, 4, 4});
  c->GetBrush()->SetColor(clBlue);
  c->FillRect(TRect{16, 0, 32, 16});
}

struct ListBoard {
  ListBoard() {
    bmp.SetPixelFormat(pf32bit);
    bmp.SetSize(40, 20);
    bmp.GetCanvas()->GetBrush()->SetColor(clGreen);
    bmp.GetCanvas()->FillRect(TRect{0, 0, 40, 20});
  }
  TColor At(int x, int y) { return bmp.GetCanvas()->GetPixels(x, y); }
  TBitmap bmp;
};

TEST(ImageList, AddsSlicesAndDrawsWithTheMask) {
  TImageList list(nullptr);
  EXPECT_EQ(list.GetWidth(), 16);
  TBitmap strip;
  Strip(strip);
  EXPECT_EQ(list.AddMasked(&strip, clWhite), 0);
  EXPECT_EQ(list.GetCount(), 2);

  ListBoard b;
  list.Draw(b.bmp.GetCanvas(), 2, 2, 0);
  EXPECT_EQ(b.At(10, 10), clRed);
  EXPECT_EQ(b.At(3, 3), clGreen);  // the white corner is transparent
  list.Draw(b.bmp.GetCanvas(), 20, 2, 1);
  EXPECT_EQ(b.At(25, 10), clBlue);

  // A background colour fills the holes in dsNormal.
  list.SetBkColor(clYellow);
  ListBoard n;
  list.Draw(n.bmp.GetCanvas(), 2, 2, 0);
  EXPECT_EQ(n.At(3, 3), clYellow);
  // dsTransparent uses the mask whatever the background colour.
  ListBoard t;
  list.DrawStyled(t.bmp.GetCanvas(), 2, 2, 0, dsTransparent, itImage, true);
  EXPECT_EQ(t.At(3, 3), clGreen);
  // dsSelected blends half of the blend colour in.
  list.SetBkColor(clNone);
  list.SetBlendColor(clBlue);
  ListBoard s;
  list.DrawStyled(s.bmp.GetCanvas(), 2, 2, 0, dsSelected, itImage, true);
  EXPECT_EQ(s.At(10, 10), static_cast<TColor>(RGB(128, 0, 128)));
  ListBoard f;
  list.DrawStyled(f.bmp.GetCanvas(), 2, 2, 0, dsFocused, itImage, true);
  EXPECT_EQ(f.At(10, 10), static_cast<TColor>(RGB(191, 0, 64)));
  // Disabled images are embossed in the 3D colours.
  ListBoard d;
  list.Draw(d.bmp.GetCanvas(), 2, 2, 0, false);
  EXPECT_EQ(d.At(10, 10), static_cast<TColor>(ColorToRGB(clBtnShadow)));
  EXPECT_THROW(list.Draw(d.bmp.GetCanvas(), 0, 0, 2), EInvalidOperation);
}

TEST(ImageList, MasksCopiesAndEdits) {
  TImageList list(nullptr, 16, 16);
  TBitmap strip, mask;
  Strip(strip);
  mask.SetPixelFormat(pf1bit);
  mask.SetSize(32, 16);  // white everywhere: all transparent ...
  mask.GetCanvas()->GetBrush()->SetColor(clBlack);
  mask.GetCanvas()->FillRect(TRect{0, 8, 32, 16});  // ... except the bottom half
  EXPECT_EQ(list.Add(&strip, &mask), 0);
  EXPECT_EQ(list.Add(&strip, nullptr), 2);
  EXPECT_EQ(list.GetCount(), 4);

  TBitmap out;
  list.GetBitmap(1, &out);
  EXPECT_EQ(out.GetWidth(), 16);
  EXPECT_EQ(out.GetCanvas()->GetPixels(5, 12), clBlue);
  EXPECT_EQ(out.GetCanvas()->GetPixels(5, 2), clWhite);  // transparent: background white
  TBitmap m;
  list.GetMask(0, &m);
  EXPECT_EQ(m.GetCanvas()->GetPixels(5, 2), clWhite);
  EXPECT_EQ(m.GetCanvas()->GetPixels(5, 12), clBlack);

  list.Delete(0);
  EXPECT_EQ(list.GetCount(), 3);
  list.Move(0, 2);
  list.GetBitmap(2, &out);
  EXPECT_EQ(out.GetCanvas()->GetPixels(5, 12), clBlue);
  TImageList copy(nullptr);
  copy.Assign(&list);
  EXPECT_EQ(copy.GetCount(), 3);
  list.SetWidth(32);  // a new size empties the list
  EXPECT_EQ(list.GetCount(), 0);
  EXPECT_EQ(copy.GetCount(), 3);
  copy.SetShareImages(true);
  EXPECT_TRUE(copy.GetShareImages());
}

}  // namespace

namespace {

TEST(ImageList, AHandleSharesItsImagesAndOnlyTheOwnerFreesIt) {
  auto* owner = new TImageList(nullptr, 16, 16);
  TBitmap strip;
  Strip(strip);
  owner->AddMasked(&strip, clWhite);
  HIMAGELIST handle = owner->GetHandle();
  EXPECT_EQ(ImageList_GetImageCount(handle), 2);

  // A sharing list shows the same images, sees later additions and frees nothing.
  {
    TImageList shown(nullptr, 32, 32);
    shown.SetShareImages(true);
    shown.SetHandle(handle);
    EXPECT_EQ(shown.GetWidth(), 16) << "the size comes from the handle";
    EXPECT_EQ(shown.GetCount(), 2);
    owner->AddMasked(&strip, clWhite);
    EXPECT_EQ(shown.GetCount(), 4);
    ListBoard board;
    shown.Draw(board.bmp.GetCanvas(), 2, 2, 3);
    EXPECT_EQ(board.At(10, 10), clBlue);
  }
  EXPECT_TRUE(gdi::IsLiveImageList(handle)) << "ShareImages leaves the handle alone";

  // Without ShareImages a list takes the handle over and frees it.
  HIMAGELIST given = ImageList_Create(16, 16, ILC_MASK, 4, 4);
  {
    TImageList taker(nullptr);
    taker.SetHandle(given);
    EXPECT_EQ(taker.GetHandle(), given);
  }
  EXPECT_FALSE(gdi::IsLiveImageList(given));
  EXPECT_FALSE(ImageList_Destroy(given)) << "a freed handle is refused, not freed twice";

  // The handle a list made itself goes when it is given another, ShareImages or not.
  TImageList later(nullptr);
  HIMAGELIST made = later.GetHandle();
  later.SetShareImages(true);
  later.SetHandle(handle);
  EXPECT_FALSE(gdi::IsLiveImageList(made));
  delete owner;
  EXPECT_FALSE(gdi::IsLiveImageList(handle));
  EXPECT_EQ(ImageList_GetImageCount(handle), 0);
}

}  // namespace
