// TCustomEyes / TEyes: a pair of eyes whose pupils follow the mouse pointer anywhere on the
// screen. A timer reads the pointer every 100 ms; when it moved, the old pupils are erased in
// the eye colour and the new ones drawn, without repainting the eyes.
#pragma once
#include <memory>
#include <vcl/Controls.h>

class TTimer;

class TCustomEyes : public TGraphicControl {
  DECLARE_CLASS(TCustomEyes, TGraphicControl)
public:
  explicit TCustomEyes(TComponent* owner);
  ~TCustomEyes() override;

  void Invalidate() override;
  // Outside loading a height above the width is cut to the width.
  void SetBounds(int left, int top, int width, int height) override;

  // Right edge of the left eye, left edge of the right eye, and an eye's centre x (0 left,
  // 1 right), relative to the control.
  virtual int EyeWidth();
  virtual int EyeRight();
  virtual int EyeCenter(int eye);
  // Where the pupil of `eye` goes for the last mouse position (screen coordinates).
  virtual void CalcPupil(int eye, TPoint& point);

  TColor GetEyeColor() const { return eyeColor_; }
  void SetEyeColor(TColor value);
  TColor GetPupilColor() const { return pupilColor_; }
  void SetPupilColor(TColor value);
  bool GetActive() const { return active_; }
  void SetActive(bool value);

  int PupilRadius() const { return radius_; }
  int PupilMargin() const { return margin_; }
  // The last drawn pupil centres (screen coordinates; -1, -1 when none).
  TPoint DrawnPupil(int eye) const { return eye == 0 ? pupilL_ : pupilR_; }
  TTimer* GetTimer() const { return timer_.get(); }

protected:
  // One timer tick: redraws the pupils when the mouse moved since the last tick.
  virtual void Timer();
  virtual void DrawPupils(TPoint p, TPoint q, bool pupil);
  virtual void UpdatePupils();
  void Paint() override;

private:
  void TimerFired(TObject* sender);
  // The control's own timer, held by the control rather than owned as a component: an owned
  // one would take the designer's state with the control and stay stopped on a form under
  // design, where the pupils follow the mouse too.
  std::unique_ptr<TTimer> timer_;
  TColor eyeColor_ = TColor(0xFFFFFF);
  TColor pupilColor_ = TColor(0);
  bool active_ = true;
  TPoint mouse_{-1, -1};
  TPoint pupilL_{-1, -1}, pupilR_{-1, -1};
  int radius_ = 10;
  int margin_ = 11;
};

class TEyes : public TCustomEyes {
  DECLARE_CLASS(TEyes, TCustomEyes)
public:
  explicit TEyes(TComponent* owner) : TCustomEyes(owner) {}
};
