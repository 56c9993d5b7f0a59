// TImageList: a list of images of one size, each with a mask, drawn transparently or blended
// for the selected and focused states.
//
// Adding a bitmap wider than Width adds one image per Width-wide slice. AddMasked makes the
// mask from a colour; Add takes a mask bitmap (white = transparent) or none (all opaque).
// Draw styles: dsNormal draws over BkColor unless it is clNone (then transparent),
// dsTransparent always uses the mask, dsFocused blends 25% and dsSelected 50% of BlendColor
// (clHighlight when clNone/clDefault) into the image.
//
// The images live behind a handle (HIMAGELIST), made when first needed. SetHandle makes a list
// show another list's images (the shell's system icons, say): both then see one set of images.
// A list frees the handle it holds when it is destroyed or given another one; a handle given
// to it with SetHandle while ShareImages is set belongs to someone else and is never freed.
#pragma once
#include <classes/Component.h>
#include <classes/Events.h>
#include <classes/TypInfo.h>
#include <gdi/Color.h>

#include <memory>
#include <vector>

class TBitmap;
class TCanvas;

enum TDrawingStyle { dsFocused, dsSelected, dsNormal, dsTransparent };
ENUM_TYPE_INFO(TDrawingStyle, dsFocused, dsSelected, dsNormal, dsTransparent)
enum TImageType { itImage, itMask };
ENUM_TYPE_INFO(TImageType, itImage, itMask)

namespace gdi {
class Surface;
// One image of a list: 0x00RRGGBB pixels and a mask (1 = transparent), width * height each.
struct ListImage {
  std::vector<std::uint32_t> pixels;
  std::vector<Byte> mask;
};
}  // namespace gdi

// The images of a list, shared by every TImageList given the handle.
struct _IMAGELIST {
  int width = 16, height = 16;
  std::vector<gdi::ListImage> images;
};
using HIMAGELIST = _IMAGELIST*;
enum : UINT { ILC_MASK = 0x1, ILC_COLOR = 0x0, ILC_COLOR24 = 0x18 };
// A new empty list of images of cx by cy (flags, initial and grow are accepted and unused).
HIMAGELIST ImageList_Create(int cx, int cy, UINT flags, int initial, int grow);
// FALSE for a handle that is not (or no longer) a list.
BOOL ImageList_Destroy(HIMAGELIST list);
int ImageList_GetImageCount(HIMAGELIST list);
BOOL ImageList_GetIconSize(HIMAGELIST list, int* cx, int* cy);
namespace gdi {
// Whether the handle is a list not yet destroyed (for checks and tests).
bool IsLiveImageList(HIMAGELIST list);
}  // namespace gdi

class TImageList : public TComponent {
  DECLARE_CLASS(TImageList, TComponent)
public:
  explicit TImageList(TComponent* owner);
  TImageList(TComponent* owner, int width, int height);
  ~TImageList() override;
  void Assign(TPersistent* source) override;

  int GetWidth() const { return width_; }
  // Changing the size empties the list.
  void SetWidth(int value);
  int GetHeight() const { return height_; }
  void SetHeight(int value);
  int GetCount() const { return handle_ ? static_cast<int>(handle_->images.size()) : 0; }
  // The handle of the images, made when first asked for.
  HIMAGELIST GetHandle();
  bool HandleAllocated() const { return handle_ != nullptr; }
  // Shows the images of another handle (null: a fresh empty one later); the size becomes the
  // handle's. The handle held before is freed unless ShareImages.
  void SetHandle(HIMAGELIST value);
  TColor GetBkColor() const { return bkColor_; }
  void SetBkColor(TColor value) { bkColor_ = value; }
  TColor GetBlendColor() const { return blendColor_; }
  void SetBlendColor(TColor value) { blendColor_ = value; }
  TDrawingStyle GetDrawingStyle() const { return drawingStyle_; }
  void SetDrawingStyle(TDrawingStyle value) { drawingStyle_ = value; }
  TImageType GetImageType() const { return imageType_; }
  void SetImageType(TImageType value) { imageType_ = value; }
  bool GetMasked() const { return masked_; }
  void SetMasked(bool value) { masked_ = value; }
  // Whether the images belong to someone else: a sharing list never frees its handle.
  bool GetShareImages() const { return shareImages_; }
  void SetShareImages(bool value) { shareImages_ = value; }
  int GetAllocBy() const { return allocBy_; }
  void SetAllocBy(int value) { allocBy_ = value > 0 ? value : 1; }

  // Returns the index of the first image added, -1 for nothing added.
  int Add(TBitmap* image, TBitmap* mask);
  int AddMasked(TBitmap* image, TColor maskColor);
  void Replace(int index, TBitmap* image, TBitmap* mask);
  void Delete(int index);
  void Clear();
  void Move(int curIndex, int newIndex);

  // Draws image index at x, y (EInvalidOperation "Invalid image list index" for a bad index).
  void Draw(TCanvas* canvas, int x, int y, int index, bool enabled = true);
  void DrawStyled(TCanvas* canvas, int x, int y, int index, TDrawingStyle style, TImageType type, bool enabled);
  // Copies image index into bitmap (sized to the list; transparent parts in BkColor, or white).
  void GetBitmap(int index, TBitmap* image);
  // Copies the mask (white = transparent) into bitmap.
  void GetMask(int index, TBitmap* mask);

  TNotifyEvent OnChange;

protected:
  virtual void Change();

private:
  using Image = gdi::ListImage;
  std::vector<Image>& Images();
  void FreeHandle();
  void Check(int index) const;
  Image Slice(gdi::Surface* src, gdi::Surface* mask, bool useKey, std::uint32_t key, int sx) const;
  int AddImages(TBitmap* image, TBitmap* mask, bool useKey, TColor keyColor);

  int width_ = 16, height_ = 16;
  TColor bkColor_ = clNone, blendColor_ = clNone;
  TDrawingStyle drawingStyle_ = dsNormal;
  TImageType imageType_ = itImage;
  bool masked_ = true;
  bool shareImages_ = false;
  int allocBy_ = 4;
  HIMAGELIST handle_ = nullptr;
  bool madeHandle_ = false;
};
