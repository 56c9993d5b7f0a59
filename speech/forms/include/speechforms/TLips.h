// TLip: an image control that draws a simple mouth, an ellipse whose height and width follow
// the mouth height and width bytes of a TTSMOUTH record; an application calls Talk from the
// text-to-speech component's OnVisualEvent to animate a face while text is spoken.
#pragma once
#include <vcl/StdExtCtrls.h>

class TBitmap;

class TLip : public TImage {
  DECLARE_CLASS(TLip, TImage)
public:
  explicit TLip(TComponent* owner);
  ~TLip() override;
  void Loaded() override;

  // Clears the bitmap and draws the closed mouth (only when the owner is a control).
  void StartLips();
  // Draws the mouth at the opening of a mouth record's height and width bytes.
  void Talk(Byte mouthHeight, Byte mouthWidth);
  // Draws one ellipse of the given size in pixels, in the owner's colour when erasing.
  void DrawMouth(int height, int width, bool erase);

  TBitmap* GetMouthBitmap() const { return bitmap_; }
  int GetPenWidth() const { return penWidth_; }
  int GetMouthHeight() const { return mouthHeight_; }
  int GetMouthWidth() const { return mouthWidth_; }

private:
  TControl* OwnerControl() const;
  TBitmap* bitmap_ = nullptr;
  TColor mouthColor_ = 255;
  int penWidth_ = 1;
  int mouthHeight_ = 0;
  int mouthWidth_ = 0;
};
