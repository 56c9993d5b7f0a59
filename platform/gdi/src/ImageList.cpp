// TImageList: images kept as 0x00RRGGBB pixels with a mask, drawn pixel by pixel through the
// canvas's context so origins and clipping apply.
#include <classes/Published.h>
#include <gdi/Canvas.h>
#include <gdi/Dib.h>
#include <gdi/Draw.h>
#include <gdi/Graphic.h>
#include <gdi/ImageList.h>

#include <algorithm>
#include <mutex>
#include <set>

namespace {
// Live() holds the handles made by ImageList_Create and not yet destroyed, and this mutex guards
// it. The mutex is not recursive, so code that holds it must not call IsLiveImageList. It is
// allocated once and kept, so a list destroyed during program exit can still lock it.
std::mutex& LiveMutex() {
  static auto* m = new std::mutex();
  return *m;
}
std::set<HIMAGELIST>& Live() {
  static auto* s = new std::set<HIMAGELIST>();
  return *s;
}
}  // namespace

// The flags and the two counts are ignored. The size is clamped to 1..32768, and the new list
// enters the live set before the caller sees the handle.
HIMAGELIST ImageList_Create(int cx, int cy, UINT, int, int) {
  auto* list = new _IMAGELIST;
  list->width = std::clamp(cx, 1, 32768);
  list->height = std::clamp(cy, 1, 32768);
  std::lock_guard<std::mutex> lock(LiveMutex());
  Live().insert(list);
  return list;
}

BOOL ImageList_Destroy(HIMAGELIST list) {
  {
    std::lock_guard<std::mutex> lock(LiveMutex());
    // Of two calls with the same handle, only the one whose erase returns 1 goes on to the delete.
    // Null and unknown handles return 0 without being dereferenced.
    if (!list || Live().erase(list) == 0) return 0;
  }
  delete list;
  return 1;
}

int ImageList_GetImageCount(HIMAGELIST list) {
  return gdi::IsLiveImageList(list) ? static_cast<int>(list->images.size()) : 0;
}

// Either output pointer may be null. For a handle that is not live, both outputs stay untouched.
BOOL ImageList_GetIconSize(HIMAGELIST list, int* cx, int* cy) {
  if (!gdi::IsLiveImageList(list)) return 0;
  if (cx) *cx = list->width;
  if (cy) *cy = list->height;
  return 1;
}

namespace gdi {
// The lookup compares pointer values and does not read the list, so a handle that was already
// destroyed can be tested.
bool IsLiveImageList(HIMAGELIST list) {
  std::lock_guard<std::mutex> lock(LiveMutex());
  return list && Live().count(list) != 0;
}
}  // namespace gdi

IMPLEMENT_CLASS(TImageList) {
  Published<&TImageList::GetAllocBy, &TImageList::SetAllocBy>("AllocBy", 4);
  Published<&TImageList::GetBkColor, &TImageList::SetBkColor>("BkColor", clNone).Type(TypeInfo_TColor());
  Published<&TImageList::GetBlendColor, &TImageList::SetBlendColor>("BlendColor", clNone).Type(TypeInfo_TColor());
  Published<&TImageList::GetDrawingStyle, &TImageList::SetDrawingStyle>("DrawingStyle", dsNormal);
  Published<&TImageList::GetHeight, &TImageList::SetHeight>("Height", 16);
  Published<&TImageList::GetImageType, &TImageList::SetImageType>("ImageType", itImage);
  Published<&TImageList::GetMasked, &TImageList::SetMasked>("Masked", true);
  Published<&TImageList::GetShareImages, &TImageList::SetShareImages>("ShareImages", false);
  Published<&TImageList::GetWidth, &TImageList::SetWidth>("Width", 16);
  Published<&TImageList::OnChange>("OnChange");
}

TImageList::TImageList(TComponent* owner) : TComponent(owner) {}

TImageList::TImageList(TComponent* owner, int width, int height) : TComponent(owner) {
  width_ = std::clamp(width, 1, 32768);
  height_ = std::clamp(height, 1, 32768);
}

TImageList::~TImageList() { FreeHandle(); }

// A handle this list made is always its own; one given to it is freed unless ShareImages.
void TImageList::FreeHandle() {
  if (handle_ && (madeHandle_ || !shareImages_)) ImageList_Destroy(handle_);
  handle_ = nullptr;
  madeHandle_ = false;
}

// The handle is made on first need, with the size set by then.
HIMAGELIST TImageList::GetHandle() {
  if (!handle_) {
    handle_ = ImageList_Create(width_, height_, ILC_MASK, allocBy_, allocBy_);
    madeHandle_ = true;
  }
  return handle_;
}

// Reaching for the images creates the handle, which is why Clear and Assign test handle_ first.
// The reference lasts only until the handle is freed or replaced.
std::vector<TImageList::Image>& TImageList::Images() { return GetHandle()->images; }

void TImageList::SetHandle(HIMAGELIST value) {
  // Without this return, the same handle would be freed and then looked up again.
  if (value == handle_) return;
  FreeHandle();
  // The size comes from the adopted handle. A value that is not live leaves no handle, and the
  // next GetHandle makes an empty list of the current size.
  if (value && gdi::IsLiveImageList(value)) {
    handle_ = value;
    width_ = value->width;
    height_ = value->height;
  }
  Change();
}

void TImageList::Change() {
  if (OnChange) OnChange(this);
}

void TImageList::Assign(TPersistent* source) {
  if (auto* l = dynamic_cast<TImageList*>(source)) {
    if (l == this) return;
    width_ = l->width_;
    height_ = l->height_;
    bkColor_ = l->bkColor_;
    blendColor_ = l->blendColor_;
    drawingStyle_ = l->drawingStyle_;
    imageType_ = l->imageType_;
    masked_ = l->masked_;
    shareImages_ = l->shareImages_;
    allocBy_ = l->allocBy_;
    // Images are copied by value into this list's own handle, made here if needed with the size
    // just copied. With no source handle there is nothing to copy, so an existing handle is only
    // emptied.
    if (l->handle_) Images() = l->handle_->images;
    else if (handle_) handle_->images.clear();
    // A handle that existed before still carries its old size.
    if (handle_) {
      handle_->width = width_;
      handle_->height = height_;
    }
    Change();
    return;
  }
  TComponent::Assign(source);
}

void TImageList::SetWidth(int value) {
  // Clamping comes before the comparison, so 0 on a list of width 1 changes nothing. The lower
  // limit of 1 also keeps the division by width_ in AddImages valid.
  value = std::clamp(value, 1, 32768);
  if (value == width_) return;
  width_ = value;
  if (handle_) {
    handle_->width = value;
    // Pixels are stored row by row at the old width, so they cannot be indexed with the new one. A
    // new size therefore drops the images.
    handle_->images.clear();
  }
  Change();
}

void TImageList::SetHeight(int value) {
  value = std::clamp(value, 1, 32768);
  if (value == height_) return;
  height_ = value;
  if (handle_) {
    handle_->height = value;
    handle_->images.clear();
  }
  Change();
}

void TImageList::Check(int index) const {
  if (index < 0 || index >= GetCount()) throw EInvalidOperation("Invalid image list index");
}

// Cuts one cell, starting at column sx, out of the source. The cell begins as white and fully
// transparent, so parts the source does not cover stay that way: a bitmap 10 wide in a 16 wide
// list leaves columns 10 to 15 transparent.
TImageList::Image TImageList::Slice(gdi::Surface* src, gdi::Surface* mask, bool useKey, std::uint32_t key,
                                    int sx) const {
  Image im;
  im.pixels.assign(static_cast<std::size_t>(width_) * height_, 0xFFFFFF);
  im.mask.assign(im.pixels.size(), 1);
  for (int y = 0; y < height_ && y < src->Height(); ++y)
    for (int x = 0; x < width_ && sx + x < src->Width(); ++x) {
      const std::size_t i = static_cast<std::size_t>(y) * width_ + x;
      COLORREF c = src->ColorOf(src->GetValue(sx + x, y));
      std::uint32_t rgb = (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c);
      bool transparent = false;
      // With a key the mask is not consulted. Otherwise white in the mask means transparent, and
      // pixels outside the mask's area count as opaque.
      if (useKey) transparent = c == key;
      else if (mask && sx + x < mask->Width() && y < mask->Height())
        transparent = mask->ColorOf(mask->GetValue(sx + x, y)) == RGB(255, 255, 255);
      im.pixels[i] = rgb;
      im.mask[i] = transparent ? 1 : 0;
    }
  return im;
}

// Returns the index of the first image added, or -1 when there is nothing to read. One call may
// add several images but fires Change once.
int TImageList::AddImages(TBitmap* image, TBitmap* mask, bool useKey, TColor keyColor) {
  if (!image || image->Empty()) return -1;
  gdi::Surface* src = gdi::SurfaceOf(image->GetHandle());
  gdi::Surface* msk = mask && !mask->Empty() ? gdi::SurfaceOf(mask->GetHandle()) : nullptr;
  if (!src) return -1;
  const COLORREF key = ColorToRGB(keyColor & 0xFFFFFF);
  const int first = GetCount();
  // Only whole cells count, but at least one is taken: with width_ 16, a bitmap 35 wide gives 2
  // images and its last 3 columns are ignored. Rows below height_ are not used.
  const int slices = std::max(1, image->GetWidth() / width_);
  for (int s = 0; s < slices; ++s) Images().push_back(Slice(src, msk, useKey, key, s * width_));
  Change();
  return first;
}

int TImageList::Add(TBitmap* image, TBitmap* mask) { return AddImages(image, mask, false, clNone); }

int TImageList::AddMasked(TBitmap* image, TColor maskColor) {
  // clDefault stands for the bitmap's own transparent colour. It must be resolved here, because
  // AddImages keeps only the low 24 bits of the colour.
  if (maskColor == clDefault && image && !image->Empty()) maskColor = image->GetTransparentColor() & 0xFFFFFF;
  return AddImages(image, nullptr, true, maskColor);
}

void TImageList::Replace(int index, TBitmap* image, TBitmap* mask) {
  Check(index);
  if (!image || image->Empty()) return;
  gdi::Surface* src = gdi::SurfaceOf(image->GetHandle());
  gdi::Surface* msk = mask && !mask->Empty() ? gdi::SurfaceOf(mask->GetHandle()) : nullptr;
  // Only the first cell of the bitmap is used, however wide it is.
  Images()[static_cast<std::size_t>(index)] = Slice(src, msk, false, 0, 0);
  Change();
}

void TImageList::Delete(int index) {
  Check(index);
  Images().erase(Images().begin() + index);
  Change();
}

void TImageList::Clear() {
  if (handle_) handle_->images.clear();
  Change();
}

// newIndex is the place the image has afterwards, since it is inserted once the old entry is gone.
// Moving 0 to 2 in A B C D gives B C A D. After the erase, the largest valid newIndex equals the
// size, which inserts at the end.
void TImageList::Move(int curIndex, int newIndex) {
  Check(curIndex);
  Check(newIndex);
  std::vector<Image>& images = Images();
  Image im = std::move(images[static_cast<std::size_t>(curIndex)]);
  images.erase(images.begin() + curIndex);
  images.insert(images.begin() + newIndex, std::move(im));
  Change();
}

void TImageList::Draw(TCanvas* canvas, int x, int y, int index, bool enabled) {
  DrawStyled(canvas, x, y, index, drawingStyle_, imageType_, enabled);
}

namespace {
// Turns stored 0x00RRGGBB into a COLORREF, which has red in its low byte: 0x00FF8000 becomes
// 0x000080FF.
COLORREF ToColorRef(std::uint32_t rgb) { return RGB(Byte(rgb >> 16), Byte(rgb >> 8), Byte(rgb)); }
// Mixes each channel by percentage, and the added 50 rounds to nearest: 255 and 0 at 50 percent
// give 12800 / 100 = 128.
COLORREF Blend(COLORREF a, COLORREF b, int percentB) {
  auto mix = [&](int ca, int cb) { return Byte((ca * (100 - percentB) + cb * percentB + 50) / 100); };
  return RGB(mix(GetRValue(a), GetRValue(b)), mix(GetGValue(a), GetGValue(b)), mix(GetBValue(a), GetBValue(b)));
}
}  // namespace

void TImageList::DrawStyled(TCanvas* canvas, int x, int y, int index, TDrawingStyle style, TImageType type,
                            bool enabled) {
  // A bad index throws even when there is no canvas.
  Check(index);
  if (!canvas) return;
  const Image& im = Images()[static_cast<std::size_t>(index)];
  HDC dc = canvas->GetHandle();
  const bool transparent = style == dsTransparent || bkColor_ == clNone || !masked_;
  // Holes are left undrawn only when the list is masked and either the style is dsTransparent or
  // no background colour is set. In other cases they are painted with bk.
  const bool useMask = masked_ && transparent;
  const TColor blend = blendColor_ == clNone || blendColor_ == clDefault ? clHighlight : blendColor_;
  const COLORREF blendRgb = ColorToRGB(blend);
  const int percent = style == dsSelected ? 50 : style == dsFocused ? 25 : 0;
  const COLORREF bk = ColorToRGB(bkColor_ == clNone ? clWhite : bkColor_);
  if (!enabled) {
    // Disabled: the shape embossed in the 3D colours.
    const COLORREF hi = ColorToRGB(clBtnHighlight), sh = ColorToRGB(clBtnShadow);
    // The highlight goes down first, one pixel right and below, and the shadow then covers it at
    // the true place, leaving a light edge. The highlight can reach one pixel past the cell.
    // Style, image type and background play no part here.
    for (int pass = 0; pass < 2; ++pass)
      for (int yy = 0; yy < height_; ++yy)
        for (int xx = 0; xx < width_; ++xx) {
          const std::size_t i = static_cast<std::size_t>(yy) * width_ + xx;
          if (im.mask[i]) continue;
          const std::uint32_t p = im.pixels[i];
          const int lum = (int((p >> 16) & 0xFF) * 30 + int((p >> 8) & 0xFF) * 59 + int(p & 0xFF) * 11) / 100;
          // Light pixels are left out of the shape: grey 192 is skipped, grey 128 is drawn.
          if (lum >= 192) continue;
          if (pass == 0) SetPixelV(dc, x + xx + 1, y + yy + 1, hi);
          else SetPixelV(dc, x + xx, y + yy, sh);
        }
    return;
  }
  for (int yy = 0; yy < height_; ++yy)
    for (int xx = 0; xx < width_; ++xx) {
      const std::size_t i = static_cast<std::size_t>(yy) * width_ + xx;
      const bool hole = im.mask[i] != 0;
      COLORREF c;
      if (type == itMask) {
        c = hole ? RGB(255, 255, 255) : RGB(0, 0, 0);
      } else if (hole) {
        if (useMask) continue;
        c = bk;
      } else {
        c = ToColorRef(im.pixels[i]);
      }
      // Background showing through a hole of a normal image keeps its colour, while itMask output
      // is tinted in both its black and its white parts.
      if (percent && !(hole && type == itImage)) c = Blend(c, blendRgb, percent);
      SetPixelV(dc, x + xx, y + yy, c);
    }
}

void TImageList::GetBitmap(int index, TBitmap* image) {
  Check(index);
  if (!image) return;
  image->SetPixelFormat(pf32bit);
  image->SetSize(width_, height_);
  // The surface is fetched after format and size are set, so the writes go to the resized bitmap.
  gdi::Surface* s = gdi::SurfaceOf(image->GetHandle());
  const Image& im = Images()[static_cast<std::size_t>(index)];
  const COLORREF bk = ColorToRGB(bkColor_ == clNone ? clWhite : bkColor_);
  for (int y = 0; y < height_; ++y)
    for (int x = 0; x < width_; ++x) {
      const std::size_t i = static_cast<std::size_t>(y) * width_ + x;
      s->SetValue(x, y, s->ValueOf(im.mask[i] ? bk : ToColorRef(im.pixels[i])));
    }
  image->GetCanvas()->Refresh();
  image->SetModified(true);
}

// White marks transparent pixels, the same convention Slice reads, so the result can be passed
// back to Add as a mask.
void TImageList::GetMask(int index, TBitmap* mask) {
  Check(index);
  if (!mask) return;
  mask->SetPixelFormat(pf1bit);
  mask->SetSize(width_, height_);
  gdi::Surface* s = gdi::SurfaceOf(mask->GetHandle());
  const Image& im = Images()[static_cast<std::size_t>(index)];
  for (int y = 0; y < height_; ++y)
    for (int x = 0; x < width_; ++x)
      s->SetValue(x, y, s->ValueOf(im.mask[static_cast<std::size_t>(y) * width_ + x] ? RGB(255, 255, 255) : RGB(0, 0, 0)));
  mask->SetModified(true);
}
