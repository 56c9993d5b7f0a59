// TIcon: an icon handle with the .ico bytes it came from.
#include <classes/Published.h>
#include <gdi/Canvas.h>
#include <gdi/Dib.h>
#include <gdi/Graphic.h>
#include <gdi/Icon.h>
#include <gdi/IconCodec.h>
#include <rtl/Streams.h>

#include <cstdlib>
#include <utility>

// Keeps an icon as a native handle plus, when it was loaded from a stream, the raw .ico bytes.
// LoadFromStream parses the bytes, builds one handle from the best-fitting image and keeps the
// whole file; SaveToStream writes those bytes back unchanged, or encodes the handle when there are
// none. Handle, cached size and bytes describe the same icon, so code that replaces one must reset
// the others, and Changed is called only once they agree again.
IMPLEMENT_CLASS(TIcon) {}

TIcon::~TIcon() { Clear(); }

// Sends no notification: callers that need one call Changed after storing the new state, and the
// destructor stays silent.
void TIcon::Clear() {
  if (handle_) DestroyIcon(handle_);
  handle_ = nullptr;
  width_ = height_ = 0;
  data_.clear();
}

void TIcon::SetWidth(int) { throw EInvalidGraphicOperation("Cannot change the size of an icon"); }

void TIcon::SetHeight(int) { throw EInvalidGraphicOperation("Cannot change the size of an icon"); }

namespace {
void IconSize(HICON icon, int& w, int& h) {
  w = h = 0;
  // A null or destroyed handle gives 0 x 0; the fields of the icon may be read only after this
  // check.
  if (!icon || !gdi::IsLiveIcon(icon)) return;
  if (gdi::Surface* s = gdi::SurfaceOf(icon->color ? icon->color : icon->mask)) {
    w = s->Width();
    h = s->Height();
    // A mask without colour image holds the AND and XOR halves one above the other.
    if (!icon->color) h /= 2;
  }
}
}  // namespace

void TIcon::SetHandle(HICON icon) {
  // Storing the handle already held must do nothing, since Clear would destroy it first.
  if (icon == handle_) return;
  Clear();
  handle_ = icon;
  IconSize(icon, width_, height_);
  Changed(this);
}

// Ownership passes to the caller, so the handle is dropped here without DestroyIcon.
HICON TIcon::ReleaseHandle() {
  HICON h = handle_;
  handle_ = nullptr;
  width_ = height_ = 0;
  data_.clear();
  Changed(this);
  return h;
}

void TIcon::Assign(TPersistent* source) {
  if (source == this) return;
  if (!source) {
    Clear();
    Changed(this);
    return;
  }
  if (auto* i = dynamic_cast<TIcon*>(source)) {
    Clear();
    // Each TIcon destroys its own handle, so the source's handle is duplicated, not shared.
    if (i->handle_) handle_ = CopyIcon(i->handle_);
    width_ = i->width_;
    height_ = i->height_;
    data_ = i->data_;
    Changed(this);
    return;
  }
  TGraphic::Assign(source);
}

void TIcon::LoadFromStream(TStream* stream) {
  const Int64 size = stream->GetSize() - stream->GetPosition();
  // Checked before the allocation; the upper limit is 2^28 bytes.
  if (size <= 0 || size > (Int64(1) << 28)) throw EInvalidGraphic("Icon image is not valid");
  std::vector<Byte> bytes(static_cast<std::size_t>(size));
  stream->ReadBuffer(bytes.data(), static_cast<Longint>(size));
  gdi::IconFile file = gdi::ReadIcon(bytes.data(), bytes.size());
  if (file.images.empty()) throw EInvalidGraphic("Icon image is not valid");
  // The image nearest the standard 32 x 32 icon size, the deepest of equally near ones.
  std::size_t best = 0;
  auto score = [&](const gdi::IconImage& im) {
    // Images without pixels lose to the others. Pairs compare distance first, then negated depth:
    // at 32 x 32, 32-bit gives (0, -32) and beats 8-bit with (0, -8), while 16 x 16 has distance
    // 32.
    if (!im.color) return std::make_pair(1 << 30, 0);
    return std::make_pair(std::abs(im.color->Width() - 32) + std::abs(im.color->Height() - 32), -im.color->Bpp());
  };
  for (std::size_t i = 1; i < file.images.size(); ++i)
    if (score(file.images[i]) < score(file.images[best])) best = i;
  const gdi::IconImage& chosen = file.images[best];
  HICON icon = gdi::CreateIconFromImage(chosen, file.type != 2);
  // Cleared only after parsing has succeeded, so an exception above leaves the old icon in place.
  Clear();
  handle_ = icon;
  width_ = chosen.color ? chosen.color->Width() : 0;
  height_ = chosen.color ? chosen.color->Height() : 0;
  data_ = std::move(bytes);
  Changed(this);
}

void TIcon::SaveToStream(TStream* stream) {
  // The kept bytes include the images that were not chosen for the handle.
  if (!data_.empty()) {
    stream->WriteBuffer(data_.data(), static_cast<Longint>(data_.size()));
    return;
  }
  if (!handle_) return;
  // An icon made from a handle: one image of its colour bitmap and mask.
  gdi::IconFile file;
  gdi::IconImage image;
  if (gdi::Surface* c = handle_->color ? gdi::SurfaceOf(handle_->color) : nullptr) image.color = std::make_unique<gdi::Surface>(*c);
  if (gdi::Surface* m = handle_->mask ? gdi::SurfaceOf(handle_->mask) : nullptr) image.mask = std::make_unique<gdi::Surface>(*m);
  file.images.push_back(std::move(image));
  std::vector<Byte> bytes = gdi::WriteIcon(file);
  stream->WriteBuffer(bytes.data(), static_cast<Longint>(bytes.size()));
}

void TIcon::DrawOn(TCanvas* canvas, const TRect& rect) {
  if (!handle_) return;
  DrawIconEx(canvas->GetHandle(), rect.left, rect.top, handle_, rect.right - rect.left, rect.bottom - rect.top, 0,
             nullptr, DI_NORMAL);
}
