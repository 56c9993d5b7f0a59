// TGraphic and TBitmap with its canvas.
#include <classes/Filer.h>
#include <classes/Published.h>
#include <gdi/Blit.h>
#include <gdi/BmpCodec.h>
#include <gdi/Canvas.h>
#include <gdi/Dib.h>
#include <gdi/Draw.h>
#include <gdi/Graphic.h>
#include <rtl/Resources.h>
#include <rtl/SaveFile.h>
#include <rtl/Streams.h>

#include <algorithm>
#include <cstring>

// ---- TGraphic ------------------------------------------------------------------------------

IMPLEMENT_CLASS(TGraphic) {}

TGraphic::~TGraphic() = default;

void TGraphic::SetTransparent(bool value) {
  if (value == transparent_) return;
  transparent_ = value;
  Changed(this);
}

// Setting true goes through Changed and so notifies OnChange; clearing the flag is silent.
void TGraphic::SetModified(bool value) {
  if (value) Changed(this);
  else modified_ = false;
}

void TGraphic::Changed(TObject*) {
  modified_ = true;
  if (OnChange) OnChange(this);
}

void TGraphic::DefineProperties(TFiler* filer) {
  // The last argument says whether there is data to write, so an empty graphic stores no Data
  // entry. Reading and writing go through ReadData and WriteData, which a descendant supplies in
  // its own format.
  filer->DefineBinaryProperty(
      "Data", [this](TStream* s) { ReadData(s); }, [this](TStream* s) { WriteData(s); }, !Empty());
}

void TGraphic::LoadFromFile(const std::string& fileName) {
  TFileStream stream(fileName, fmOpenRead | fmShareDenyWrite);
  LoadFromStream(&stream);
}

void TGraphic::SaveToFile(const std::string& fileName) {
  TSaveStream stream(fileName);
  SaveToStream(&stream);
  // Reached only when SaveToStream returned without throwing, so a failed save is not committed.
  stream.Commit();
}

// ---- TBitmapCanvas -----------------------------------------------------------------------

// The canvas of a bitmap: a memory context with the bitmap selected, made on first use and
// freed whenever the bitmap's handle changes.
class TBitmapCanvas : public TCanvas {
public:
  explicit TBitmapCanvas(TBitmap* bitmap) : bitmap_(bitmap) {}
  ~TBitmapCanvas() override { FreeContext(); }

  // Must run before the bitmap's handle is deleted, replaced or selected elsewhere. The canvas
  // forgets the context first, then the context gets its original bitmap back, and only then is it
  // deleted, so the image is no longer selected anywhere. Without a context it does nothing.
  void FreeContext() {
    HDC dc = GetHandleIfAny();
    if (!dc) return;
    SetHandle(nullptr);
    if (oldBitmap_) SelectObject(dc, oldBitmap_);
    oldBitmap_ = nullptr;
    DeleteDC(dc);
  }

protected:
  void CreateHandle() override {
    // Brings a dormant image back before the context is made. This may run NewImage, which calls
    // FreeContext on this canvas; that is harmless as there is no handle yet.
    bitmap_->HandleNeeded();
    HDC dc = CreateCompatibleDC(nullptr);
    if (bitmap_->handle_) oldBitmap_ = SelectObject(dc, bitmap_->handle_);
    SetHandle(dc);
  }
  // Drawing on the canvas counts as a change of the bitmap, which drops its cached mask and fires
  // its OnChange.
  void Changed() override {
    TCanvas::Changed();
    bitmap_->Changed(this);
  }

private:
  HDC GetHandleIfAny() { return CurrentHandle(); }
  TBitmap* bitmap_;
  // The bitmap the new context came with, kept so that FreeContext can select it back.
  HGDIOBJ oldBitmap_ = nullptr;
};

// ---- TBitmap -----------------------------------------------------------------------------

IMPLEMENT_CLASS(TBitmap) {
  // Size, format and transparent colour are not stored as properties of their own; size and depth
  // come back with the image data.
  Published<&TBitmap::GetHeight, &TBitmap::SetHeight>("Height").Stored(false);
  Published<&TBitmap::GetWidth, &TBitmap::SetWidth>("Width").Stored(false);
  Published<&TBitmap::GetPixelFormat, &TBitmap::SetPixelFormat>("PixelFormat").Stored(false);
  Published<&TBitmap::GetTransparentColor, &TBitmap::SetTransparentColor>("TransparentColor")
      .Type(TypeInfo_TColor()).Stored(false);
  Published<&TBitmap::GetTransparentMode, &TBitmap::SetTransparentMode>("TransparentMode", tmAuto);
}

TBitmap::TBitmap() = default;

TBitmap::~TBitmap() {
  // The canvas goes first: its destructor deselects handle_, which can then be deleted.
  delete canvas_;
  canvas_ = nullptr;
  if (handle_) DeleteObject(handle_);
  if (maskHandle_) DeleteObject(maskHandle_);
  FreePalette();
}

int TBitmap::Bpp() const {
  // pfDevice falls to the default and is held as 32 bits per pixel.
  switch (pixelFormat_) {
    case pf1bit: return 1;
    case pf4bit: return 4;
    case pf8bit: return 8;
    case pf15bit:
    case pf16bit: return 16;
    case pf24bit: return 24;
    default: return 32;
  }
}

bool TBitmap::Empty() const { return width_ <= 0 || height_ <= 0; }

void TBitmap::FreeContext() {
  if (canvas_) canvas_->FreeContext();
}

void TBitmap::FreePalette() {
  if (palette_) DeleteObject(palette_);
  palette_ = nullptr;
}

void TBitmap::Changed(TObject* sender) {
  // The mask was computed from the old pixels and transparent colour, so it is dropped and
  // GetMaskHandle builds a new one on demand.
  if (maskHandle_) {
    DeleteObject(maskHandle_);
    maskHandle_ = nullptr;
  }
  dormant_.clear();
  TGraphic::Changed(sender);
}

// The one place where a new image is installed. It takes ownership of the handle, frees the old
// bitmap, mask, palette and dormant bytes, and derives size and format from the new surface. It
// does not call Changed, so callers do that when the picture differs, and callers that want to
// keep the old size or format restore them afterwards.
void TBitmap::NewImage(HBITMAP bitmap) {
  FreeContext();
  if (handle_) DeleteObject(handle_);
  if (maskHandle_) DeleteObject(maskHandle_);
  maskHandle_ = nullptr;
  FreePalette();
  dormant_.clear();
  handle_ = bitmap;
  width_ = height_ = 0;
  if (gdi::Surface* s = bitmap ? gdi::SurfaceOf(bitmap) : nullptr) {
    width_ = s->Width();
    height_ = s->Height();
    switch (s->Bpp()) {
      case 1: pixelFormat_ = pf1bit; break;
      case 4: pixelFormat_ = pf4bit; break;
      case 8: pixelFormat_ = pf8bit; break;
      // Both formats use 16 bits per pixel, so the surface has to tell 5-6-5 from 5-5-5.
      case 16: pixelFormat_ = s->Is565() ? pf16bit : pf15bit; break;
      case 24: pixelFormat_ = pf24bit; break;
      // A 32-bit surface fits both pfDevice and pf32bit. An earlier pfDevice is kept, which is why
      // the loaders set pf32bit before they call here.
      default: pixelFormat_ = pixelFormat_ == pfDevice ? pfDevice : pf32bit; break;
    }
  }
}

// Methods that need pixels call this first. With a handle present or no dormant bytes it does
// nothing, so handle_ can still be null afterwards for an empty bitmap.
void TBitmap::HandleNeeded() {
  if (handle_ || dormant_.empty()) return;
  // Back from the dormant BMP bytes.
  std::vector<Byte> bytes = std::move(dormant_);
  dormant_.clear();
  const TPixelFormat keep = pixelFormat_;
  NewImage(gdi::CreateBitmapFromSurface(gdi::ReadBmp(bytes.data(), bytes.size())));
  if (keep == pfDevice) pixelFormat_ = pfDevice;
}

HBITMAP TBitmap::GetHandle() {
  HandleNeeded();
  return handle_;
}

void TBitmap::SetHandle(HBITMAP bitmap) {
  if (bitmap == handle_) return;
  NewImage(bitmap);
  Changed(this);
}

HBITMAP TBitmap::ReleaseHandle() {
  HandleNeeded();
  // The context must let go of the bitmap before the caller becomes its owner. Clearing handle_
  // then keeps the destructor from deleting it.
  FreeContext();
  HBITMAP h = handle_;
  handle_ = nullptr;
  width_ = height_ = 0;
  Changed(this);
  return h;
}

void TBitmap::SetSize(int width, int height) {
  width = std::max(0, width);
  height = std::max(0, height);
  // Equal dimensions are not enough to return early: a size without any pixels behind it still
  // needs a surface.
  if (width == width_ && height == height_ && (handle_ || !dormant_.empty() || Empty())) return;
  HandleNeeded();
  HBITMAP fresh = nullptr;
  if (width > 0 && height > 0) {
    auto surface = std::make_unique<gdi::Surface>(width, height, Bpp());
    if (handle_) {
      if (gdi::Surface* old = gdi::SurfaceOf(handle_)) {
        // Indexed pixels are numbers into a colour table, so the table moves to the new surface
        // before anything is drawn, to keep the same colours.
        if (old->IsIndexed() && surface->IsIndexed()) surface->SetColorTable(old->ColorTable());
      }
    }
    fresh = gdi::CreateBitmapFromSurface(std::move(surface));
    // New pixels are white; the old image keeps its place at the top left.
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ prev = SelectObject(dc, fresh);
    PatBlt(dc, 0, 0, width, height, WHITENESS);
    if (handle_) {
      // The canvas may still hold the old bitmap, which has to be free before it can be selected
      // into src.
      FreeContext();
      HDC src = CreateCompatibleDC(nullptr);
      HGDIOBJ sprev = SelectObject(src, handle_);
      BitBlt(dc, 0, 0, std::min(width, width_), std::min(height, height_), src, 0, 0, SRCCOPY);
      SelectObject(src, sprev);
      DeleteDC(src);
    }
    SelectObject(dc, prev);
    DeleteDC(dc);
  }
  const TPixelFormat keep = pixelFormat_;
  NewImage(fresh);
  pixelFormat_ = keep;
  // NewImage set the size to that of the surface, or to 0 without one. Restoring it lets the
  // dimensions arrive one at a time: SetSize(10, 0) makes no surface but remembers width 10, and
  // SetSize(10, 5) then creates the pixels.
  width_ = width;
  height_ = height;
  Changed(this);
}

void TBitmap::SetPixelFormat(TPixelFormat value) {
  if (value == pixelFormat_ || value == pfCustom) return;
  const int oldBpp = Bpp();
  pixelFormat_ = value;
  // An empty bitmap just records the format for a later SetSize. Going between pfDevice and
  // pf32bit changes only the label, as both use 32 bits.
  if (Empty() || Bpp() == oldBpp) {
    Changed(this);
    return;
  }
  // Converts the image: a copy of the old pixels into a bitmap of the new depth.
  HandleNeeded();
  HBITMAP old = handle_;
  auto surface = std::make_unique<gdi::Surface>(width_, height_, Bpp());
  HBITMAP fresh = gdi::CreateBitmapFromSurface(std::move(surface));
  FreeContext();
  HDC dc = CreateCompatibleDC(nullptr), src = CreateCompatibleDC(nullptr);
  HGDIOBJ p1 = SelectObject(dc, fresh), p2 = SelectObject(src, old);
  // A monochrome source is drawn in the destination's text and background colours, so these make
  // it black on white.
  SetTextColor(dc, RGB(0, 0, 0));
  SetBkColor(dc, RGB(255, 255, 255));
  BitBlt(dc, 0, 0, width_, height_, src, 0, 0, SRCCOPY);
  SelectObject(dc, p1);
  SelectObject(src, p2);
  DeleteDC(dc);
  DeleteDC(src);
  const TPixelFormat keep = pixelFormat_;
  // Deletes the old bitmap, which is why both contexts were released first.
  NewImage(fresh);
  pixelFormat_ = keep;
  Changed(this);
}

void TBitmap::SetMonochrome(bool value) {
  if (value == GetMonochrome()) return;
  SetPixelFormat(value ? pf1bit : pfDevice);
}

void TBitmap::SetHandleType(TBitmapHandleType value) {
  // Both kinds keep their pixels in the DIB layout here; the type is remembered for callers.
  if (value == handleType_) return;
  handleType_ = value;
  Changed(this);
}

// The palette is built from the colour table of an indexed image and cached; the bitmap owns it
// and frees it when the image or its table is replaced. Other depths give null.
HPALETTE TBitmap::GetPalette() {
  HandleNeeded();
  if (!palette_ && handle_) {
    gdi::Surface* s = gdi::SurfaceOf(handle_);
    if (s && s->IsIndexed() && !s->ColorTable().empty()) {
      const auto& table = s->ColorTable();
      // LOGPALETTE already contains one entry, so the buffer has room for one more than the table
      // needs.
      std::vector<Byte> buffer(sizeof(LOGPALETTE) + table.size() * sizeof(PALETTEENTRY));
      auto* lp = reinterpret_cast<LOGPALETTE*>(buffer.data());
      lp->palVersion = 0x300;
      lp->palNumEntries = static_cast<Word>(table.size());
      for (std::size_t i = 0; i < table.size(); ++i) {
        PALETTEENTRY& e = lp->palPalEntry[i];
        e.peRed = table[i].rgbRed;
        e.peGreen = table[i].rgbGreen;
        e.peBlue = table[i].rgbBlue;
        e.peFlags = 0;
      }
      palette_ = CreatePalette(lp);
    }
  }
  return palette_;
}

void TBitmap::SetPalette(HPALETTE palette) {
  HandleNeeded();
  if (!palette || !handle_) return;
  gdi::Surface* s = gdi::SurfaceOf(handle_);
  if (!s || !s->IsIndexed()) return;
  // The pixel depth limits the table: a 4-bit image takes at most 16 entries, even from a
  // 256-entry palette.
  const UINT n = std::min<UINT>(GetPaletteEntries(palette, 0, 0, nullptr), 1u << s->Bpp());
  std::vector<PALETTEENTRY> entries(n);
  GetPaletteEntries(palette, 0, n, entries.data());
  std::vector<RGBQUAD> table(n);
  for (UINT i = 0; i < n; ++i) {
    table[i].rgbRed = entries[i].peRed;
    table[i].rgbGreen = entries[i].peGreen;
    table[i].rgbBlue = entries[i].peBlue;
  }
  s->SetColorTable(std::move(table));
  // The cached palette still has the old colours; GetPalette makes a new one from the table just
  // set. The caller's handle is not kept, only its colours are read.
  FreePalette();
  Changed(this);
}

// In automatic mode the colour is read from the image on each call, so it follows changes to the
// pixels. An empty bitmap gives clDefault.
TColor TBitmap::GetTransparentColor() {
  if (transparentColor_ == clDefault || transparentMode_ == tmAuto) {
    HandleNeeded();
    if (handle_ && !Empty()) {
      gdi::Surface* s = gdi::SurfaceOf(handle_);
      // The bottom-left pixel; the high byte marks an automatic colour.
      return static_cast<TColor>(s->ColorOf(s->GetValue(0, height_ - 1)) | 0x02000000u);
    }
    return clDefault;
  }
  return transparentColor_;
}

void TBitmap::SetTransparentColor(TColor value) {
  if (value == transparentColor_) return;
  transparentColor_ = value;
  // The mode follows from the colour: clDefault means automatic, any other value fixes it.
  transparentMode_ = value == clDefault ? tmAuto : tmFixed;
  Changed(this);
}

void TBitmap::SetTransparentMode(TTransparentMode value) {
  if (value == transparentMode_) return;
  if (value == tmAuto) SetTransparentColor(clDefault);
  else SetTransparentColor(GetTransparentColor());
}

TCanvas* TBitmap::GetCanvas() {
  if (!canvas_) canvas_ = new TBitmapCanvas(this);
  return canvas_;
}

// Builds the mask on first request: 1 where a pixel has the transparent colour, 0 elsewhere. The
// bitmap keeps ownership, and the handle is valid until the next change.
HBITMAP TBitmap::GetMaskHandle() {
  HandleNeeded();
  if (!maskHandle_ && handle_) {
    gdi::Surface* s = gdi::SurfaceOf(handle_);
    auto mask = std::make_unique<gdi::Surface>(width_, height_, 1);
    const COLORREF key = ColorToRGB(GetTransparentColor() & 0xFFFFFF);
    for (int y = 0; y < height_; ++y)
      for (int x = 0; x < width_; ++x) mask->SetValue(x, y, s->ColorOf(s->GetValue(x, y)) == key ? 1 : 0);
    maskHandle_ = gdi::CreateBitmapFromSurface(std::move(mask));
  }
  return maskHandle_;
}

// Replaces the image by its own monochrome mask for the given colour. The colour is put in place
// only while GetMaskHandle runs, and the bitmap's own transparency settings return afterwards.
void TBitmap::Mask(TColor transparentColor) {
  HandleNeeded();
  if (!handle_) return;
  const TColor keepColor = transparentColor_;
  const TTransparentMode keepMode = transparentMode_;
  transparentColor_ = transparentColor;
  transparentMode_ = tmFixed;
  if (maskHandle_) {
    DeleteObject(maskHandle_);
    maskHandle_ = nullptr;
  }
  HBITMAP mask = GetMaskHandle();
  // Ownership moves from the cache to the image. If the field were still set, NewImage would
  // delete the very bitmap it is about to install.
  maskHandle_ = nullptr;
  transparentColor_ = keepColor;
  transparentMode_ = keepMode;
  NewImage(mask);
  Changed(this);
}

void* TBitmap::GetScanLine(int y) {
  HandleNeeded();
  if (!handle_ || y < 0 || y >= height_) throw EInvalidGraphicOperation("Scan line index out of range");
  FreeContext();  // callers change pixels behind the canvas's back
  return gdi::SurfaceOf(handle_)->Row(y);
}

void TBitmap::Assign(TPersistent* source) {
  if (source == this) return;
  if (!source) {
    NewImage(nullptr);
    Changed(this);
    return;
  }
  if (auto* b = dynamic_cast<TBitmap*>(source)) {
    b->HandleNeeded();
    HBITMAP copy = nullptr;
    // Copies the surface, so the two bitmaps share no pixels and later drawing on one leaves the
    // other alone.
    if (b->handle_) copy = gdi::CreateBitmapFromSurface(std::make_unique<gdi::Surface>(*gdi::SurfaceOf(b->handle_)));
    NewImage(copy);
    pixelFormat_ = b->pixelFormat_;
    handleType_ = b->handleType_;
    // Needed when the source has no handle but remembers one dimension, since NewImage has set
    // both to 0.
    width_ = b->width_;
    height_ = b->height_;
    transparent_ = b->transparent_;
    transparentColor_ = b->transparentColor_;
    transparentMode_ = b->transparentMode_;
    Changed(this);
    return;
  }
  if (auto* g = dynamic_cast<TGraphic*>(source)) {
    // Any other graphic is drawn onto a white bitmap of its size.
    NewImage(nullptr);
    pixelFormat_ = pfDevice;
    SetSize(g->GetWidth(), g->GetHeight());
    if (!Empty()) GetCanvas()->Draw(0, 0, g);
    Changed(this);
    return;
  }
  TGraphic::Assign(source);
}

void TBitmap::DrawOn(TCanvas* canvas, const TRect& rect) {
  HandleNeeded();
  if (!handle_) return;
  HDC dest = canvas->GetHandle();
  // The bitmap's own context: a bitmap can be selected into one context at a time.
  HDC src = GetCanvas()->GetHandle();
  const int w = rect.right - rect.left, h = rect.bottom - rect.top;
  if (transparent_) {
    TransparentBlt(dest, rect.left, rect.top, w, h, src, 0, 0, width_, height_,
                   ColorToRGB(GetTransparentColor() & 0xFFFFFF));
  } else {
    // A monochrome image draws in the destination's text and background colours.
    StretchBlt(dest, rect.left, rect.top, w, h, src, 0, 0, width_, height_, static_cast<DWORD>(canvas->GetCopyMode()));
  }
}

void TBitmap::LoadFromStream(TStream* stream) {
  // The file header tells how many bytes belong to the bitmap, so a bitmap embedded in a
  // longer stream leaves the rest alone.
  Byte header[14];
  stream->ReadBuffer(header, sizeof header);
  if (header[0] != 'B' || header[1] != 'M') throw EInvalidGraphic("Bitmap image is not valid");
  DWORD size;
  std::memcpy(&size, header + 2, 4);
  const Int64 remaining = stream->GetSize() - stream->GetPosition();
  // A size field too small for any header, or larger than what the stream holds, is replaced by
  // everything that remains. A field of 0 with 100 bytes after the header gives 114. The cap keeps
  // the value within a Longint.
  if (size < sizeof header + 12 || static_cast<Int64>(size) - static_cast<Int64>(sizeof header) > remaining)
    size = static_cast<DWORD>(std::min<Int64>(remaining + static_cast<Int64>(sizeof header), 0x7FFFFFFF));
  std::vector<Byte> bytes(size);
  std::memcpy(bytes.data(), header, sizeof header);
  stream->ReadBuffer(bytes.data() + sizeof header, static_cast<Longint>(size - sizeof header));
  // Decoding comes before NewImage, so if it throws the old image is still in place.
  auto surface = gdi::ReadBmp(bytes.data(), bytes.size());
  pixelFormat_ = pf32bit;
  NewImage(gdi::CreateBitmapFromSurface(std::move(surface)));
  Changed(this);
}

void TBitmap::SaveToStream(TStream* stream) {
  HandleNeeded();
  if (!handle_) return;  // an empty bitmap writes nothing
  std::vector<Byte> bytes = gdi::WriteBmp(*gdi::SurfaceOf(handle_));
  stream->WriteBuffer(bytes.data(), static_cast<Longint>(bytes.size()));
}

void TBitmap::LoadFromResourceName(HINSTANCE__* instance, const std::string& name) {
  HRSRC res = FindResource(instance, TResName(name), TResName(RT_BITMAP));
  if (!res) throw EResNotFound("Resource " + name + " not found");
  const DWORD size = SizeofResource(instance, res);
  const Byte* data = static_cast<const Byte*>(LockResource(LoadResource(instance, res)));
  if (!data) throw EResNotFound("Resource " + name + " not found");
  pixelFormat_ = pf32bit;
  // A bitmap resource holds the DIB without the 14-byte file header, hence ReadDib rather than
  // ReadBmp.
  NewImage(gdi::CreateBitmapFromSurface(gdi::ReadDib(data, size)));
  Changed(this);
}

void TBitmap::LoadFromResourceID(HINSTANCE__* instance, int id) {
  HRSRC res = FindResource(instance, TResName(id), TResName(RT_BITMAP));
  if (!res) throw EResNotFound("Resource #" + std::to_string(id) + " not found");
  const DWORD size = SizeofResource(instance, res);
  const Byte* data = static_cast<const Byte*>(LockResource(LoadResource(instance, res)));
  pixelFormat_ = pf32bit;
  NewImage(gdi::CreateBitmapFromSurface(gdi::ReadDib(data, size)));
  Changed(this);
}

// Trades the bitmap handle for BMP bytes in memory; HandleNeeded reverses it. The picture stays
// the same, so Changed is not called, which would also clear the bytes just stored.
void TBitmap::Dormant() {
  HandleNeeded();
  if (!handle_) return;
  std::vector<Byte> bytes = gdi::WriteBmp(*gdi::SurfaceOf(handle_));
  const int w = width_, h = height_;
  const TPixelFormat pf = pixelFormat_;
  NewImage(nullptr);
  // Has to follow NewImage, which clears dormant_ and resets the size; size and format are
  // restored so that they can be read without reviving the image.
  dormant_ = std::move(bytes);
  width_ = w;
  height_ = h;
  pixelFormat_ = pf;
}

void TBitmap::FreeImage() {
  // Without a handle the dormant bytes are the only copy of the image, so they are kept.
  if (handle_) dormant_.clear();
}

void TBitmap::ReadData(TStream* stream) {
  Longint size = 0;
  stream->ReadBuffer(&size, 4);
  // The length is checked against what the stream still holds before anything is copied.
  if (size < 0 || size > stream->GetSize() - stream->GetPosition()) throw EInvalidGraphic("Bitmap image is not valid");
  // A length of 0 is what WriteData stores for an empty bitmap, and it clears the image.
  if (size == 0) {
    NewImage(nullptr);
    Changed(this);
    return;
  }
  TMemoryStream data;
  data.CopyFrom(stream, size);
  data.SetPosition(0);
  LoadFromStream(&data);
}

// The image goes to memory first because its length has to precede it in the stream.
void TBitmap::WriteData(TStream* stream) {
  TMemoryStream data;
  SaveToStream(&data);
  Longint size = static_cast<Longint>(data.GetSize());
  stream->WriteBuffer(&size, 4);
  if (size > 0) stream->WriteBuffer(data.GetMemory(), size);
}
