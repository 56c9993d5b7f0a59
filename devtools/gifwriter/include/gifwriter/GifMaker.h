// TBmpToGif: a non-visual component that writes a palette bitmap of at most 8 bits per pixel
// as a GIF file: one image, a global colour table, LZW-compressed pixels, optionally
// interlaced. Set Bitmap and FileName, then call WriteGifFile.
#pragma once
#include <classes/Component.h>
#include <classes/Events.h>

#include <string>
#include <vector>

class TBitmap;

// Raised for a bitmap the writer cannot store (more than 8 bits per pixel, or empty).
RTL_DECLARE_EXCEPTION(TgdImageGifException, Exception)

class TBmpToGif : public TComponent {
  DECLARE_CLASS(TBmpToGif, TComponent)
public:
  explicit TBmpToGif(TComponent* owner);
  ~TBmpToGif() override;

  // The image to write; setting copies the given bitmap into the component's own.
  TBitmap* GetBitmap() const { return bitmap_; }
  void SetBitmap(TBitmap* value);
  const std::string& GetFileName() const { return fileName_; }
  void SetFileName(const std::string& value) { fileName_ = value; }
  bool GetInterlaced() const { return interlaced_; }
  void SetInterlaced(bool value) { interlaced_ = value; }
  // Width x height of the last image written (1 at creation).
  Integer GetNumPixels() const { return numPixels_; }
  // Percentage of pixels encoded, 0 to 100; OnStatus fires whenever it changes.
  Integer GetProgress() const { return progress_; }
  void SetProgress(Integer value);
  // Pixels encoded so far.
  Integer GetCurrent() const { return current_; }

  // Writes Bitmap to FileName (created or overwritten). An unsupported bitmap raises
  // TgdImageGifException before any file is touched; a failed write raises EInOutError and
  // removes the partly written file.
  void WriteGifFile();

  // The GIF file of Bitmap as bytes (what WriteGifFile writes).
  std::vector<Byte> EncodeGif();

  TNotifyEvent OnStatus;

private:
  TBitmap* bitmap_;
  std::string fileName_;
  bool interlaced_ = false;
  Integer numPixels_ = 1;
  Integer progress_ = 0;
  Integer current_ = 0;
};
