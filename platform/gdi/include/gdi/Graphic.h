// TGraphic, the base of every picture a canvas can draw, and its bitmap and icon kinds.
//
// TBitmap keeps a DIB section (gdi/Dib.h) at the pixel format asked for; its Canvas draws on
// it. A new or enlarged bitmap is white. Assign copies the image (no sharing between
// bitmaps). Dormant keeps the image as BMP bytes and frees the bitmap handle; the next use
// makes it again. Transparent bitmaps draw without the pixels of TransparentColor (the
// bottom-left pixel's colour in tmAuto mode).
//
// TIcon reads and writes .ico files and keeps the bytes it read, so saving writes the file as
// it came.
#pragma once
#include <classes/Events.h>
#include <classes/Persistent.h>
#include <classes/TypInfo.h>
#include <gdi/Color.h>

#include <memory>
#include <string>
#include <vector>

class TCanvas;
class TFiler;
class TStream;
class TBitmapCanvas;
struct HINSTANCE__;

enum TPixelFormat { pfDevice, pf1bit, pf4bit, pf8bit, pf15bit, pf16bit, pf24bit, pf32bit, pfCustom };
ENUM_TYPE_INFO(TPixelFormat, pfDevice, pf1bit, pf4bit, pf8bit, pf15bit, pf16bit, pf24bit, pf32bit, pfCustom)
enum TBitmapHandleType { bmDIB, bmDDB };
ENUM_TYPE_INFO(TBitmapHandleType, bmDIB, bmDDB)
enum TTransparentMode { tmAuto, tmFixed };
ENUM_TYPE_INFO(TTransparentMode, tmAuto, tmFixed)

class TGraphic : public TPersistent {
  DECLARE_CLASS(TGraphic, TPersistent)
public:
  TGraphic() = default;
  TGraphic(const TGraphic&) = delete;
  TGraphic& operator=(const TGraphic&) = delete;
  ~TGraphic() override;

  virtual bool Empty() const = 0;
  virtual int GetWidth() const = 0;
  virtual void SetWidth(int value) = 0;
  virtual int GetHeight() const = 0;
  virtual void SetHeight(int value) = 0;
  virtual HPALETTE GetPalette() { return nullptr; }
  virtual void SetPalette(HPALETTE) {}
  virtual bool GetTransparent() const { return transparent_; }
  virtual void SetTransparent(bool value);
  bool GetModified() const { return modified_; }
  void SetModified(bool value);

  // Files go through streams; EFOpenError/EFCreateError for files that cannot be opened.
  virtual void LoadFromFile(const std::string& fileName);
  virtual void SaveToFile(const std::string& fileName);
  virtual void LoadFromStream(TStream* stream) = 0;
  virtual void SaveToStream(TStream* stream) = 0;

  TNotifyEvent OnChange;

protected:
  friend class TCanvas;
  friend class TPicture;
  // Form streams keep the picture as the binary property "Data" (see ReadData/WriteData).
  void DefineProperties(TFiler* filer) override;
  // The bytes of the "Data" property: the file format by default.
  virtual void ReadData(TStream* stream) { LoadFromStream(stream); }
  virtual void WriteData(TStream* stream) { SaveToStream(stream); }
  // Draws the picture stretched into rect of canvas.
  virtual void DrawOn(TCanvas* canvas, const TRect& rect) = 0;
  // Marks the graphic modified and fires OnChange.
  virtual void Changed(TObject* sender);
  bool transparent_ = false;

private:
  bool modified_ = false;
};

// The factory of a graphic kind, as TPicture's file-format registry keeps it.
using TGraphicClass = TClass;

class TBitmap : public TGraphic {
  DECLARE_CLASS(TBitmap, TGraphic)
public:
  TBitmap();
  ~TBitmap() override;
  void Assign(TPersistent* source) override;

  bool Empty() const override;
  int GetWidth() const override { return width_; }
  void SetWidth(int value) override { SetSize(value, height_); }
  int GetHeight() const override { return height_; }
  void SetHeight(int value) override { SetSize(width_, value); }
  // Changes both at once, keeping the overlapping part of the image.
  void SetSize(int width, int height);
  TPixelFormat GetPixelFormat() const { return pixelFormat_; }
  void SetPixelFormat(TPixelFormat value);
  bool GetMonochrome() const { return pixelFormat_ == pf1bit; }
  void SetMonochrome(bool value);
  TBitmapHandleType GetHandleType() const { return handleType_; }
  void SetHandleType(TBitmapHandleType value);
  // The palette of an indexed bitmap (owned by the bitmap); setting one copies its colours
  // into the colour table.
  HPALETTE GetPalette() override;
  void SetPalette(HPALETTE palette) override;
  TColor GetTransparentColor();
  void SetTransparentColor(TColor value);
  TTransparentMode GetTransparentMode() const { return transparentMode_; }
  void SetTransparentMode(TTransparentMode value);
  // Whether drawing may skip realising the bitmap's palette. Kept as a flag only: drawing
  // onto the 32-bit surfaces of this platform never needs a palette.
  bool GetIgnorePalette() const { return ignorePalette_; }
  void SetIgnorePalette(bool value) { ignorePalette_ = value; }

  TCanvas* GetCanvas();
  // The bitmap handle (made from the dormant image when needed); null when empty.
  HBITMAP GetHandle();
  // Takes ownership of a bitmap handle.
  void SetHandle(HBITMAP bitmap);
  // Gives the handle away: the caller deletes it and the bitmap becomes empty.
  HBITMAP ReleaseHandle();
  bool HandleAllocated() const { return handle_ != nullptr; }
  // A monochrome mask: 1 (white) where the image has the transparent colour.
  HBITMAP GetMaskHandle();
  // Turns the image into that mask.
  void Mask(TColor transparentColor);
  // Row y of the pixels (DIB layout of the pixel format).
  void* GetScanLine(int y);

  void LoadFromStream(TStream* stream) override;
  void SaveToStream(TStream* stream) override;
  // A bitmap resource of a module (RT_BITMAP); EResNotFound when it has none.
  void LoadFromResourceName(HINSTANCE__* instance, const std::string& name);
  void LoadFromResourceID(HINSTANCE__* instance, int id);
  // Frees the handle and keeps the image as BMP bytes.
  void Dormant();
  // Drops the kept BMP bytes of an image that has a handle.
  void FreeImage();

protected:
  void DrawOn(TCanvas* canvas, const TRect& rect) override;
  void Changed(TObject* sender) override;
  // "Data" holds a 32-bit size and then the .bmp file.
  void ReadData(TStream* stream) override;
  void WriteData(TStream* stream) override;

private:
  friend class TBitmapCanvas;
  void HandleNeeded();
  void NewImage(HBITMAP bitmap);  // replaces the image (takes ownership)
  void FreeContext();
  void FreePalette();
  int Bpp() const;

  HBITMAP handle_ = nullptr;
  HBITMAP maskHandle_ = nullptr;
  HPALETTE palette_ = nullptr;
  std::vector<Byte> dormant_;
  int width_ = 0, height_ = 0;
  TPixelFormat pixelFormat_ = pfDevice;
  TBitmapHandleType handleType_ = bmDIB;
  TColor transparentColor_ = clDefault;
  TTransparentMode transparentMode_ = tmAuto;
  bool ignorePalette_ = false;
  TBitmapCanvas* canvas_ = nullptr;
};

class TIcon : public TGraphic {
  DECLARE_CLASS(TIcon, TGraphic)
public:
  TIcon() = default;
  ~TIcon() override;
  void Assign(TPersistent* source) override;

  bool Empty() const override { return handle_ == nullptr; }
  int GetWidth() const override { return width_; }
  // Icons have the size of their image: setting it raises EInvalidGraphicOperation.
  void SetWidth(int value) override;
  int GetHeight() const override { return height_; }
  void SetHeight(int value) override;
  bool GetTransparent() const override { return true; }

  HICON GetHandle() const { return handle_; }
  // Takes ownership of an icon handle.
  void SetHandle(HICON icon);
  HICON ReleaseHandle();

  // Reads an .ico file: the image nearest 32 x 32 (the deepest of equally near ones) becomes
  // the handle; the file's bytes are kept.
  void LoadFromStream(TStream* stream) override;
  // Writes the bytes read, or an .ico made from the handle.
  void SaveToStream(TStream* stream) override;

protected:
  void DrawOn(TCanvas* canvas, const TRect& rect) override;

private:
  void Clear();
  HICON handle_ = nullptr;
  int width_ = 0, height_ = 0;
  std::vector<Byte> data_;
};
