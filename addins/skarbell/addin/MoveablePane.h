// The snippet window's splitter: TScreenCanvas, a canvas on the whole screen; TRBandComponent,
// which draws a control's outline as a rubber band while it is dragged; and TMoveablePane, a
// thin panel on one side of a control that the user drags to resize that control.
#pragma once
#include <classes/TypInfo.h>
#include <gdi/Canvas.h>
#include <vcl/Controls.h>
#include <vcl/StdExtCtrls.h>

class TScreenCanvas : public TCanvas {
public:
  TScreenCanvas() = default;
  ~TScreenCanvas() override;
  // Drawing coordinates are taken from this screen point.
  void SetOrigin(TPoint origin) { origin_ = origin; }
  TPoint GetOrigin() const { return origin_; }
  // Drawing is clipped to this control's window (null: the whole screen).
  void SetClipControl(TWinControl* control) { clip_ = control; }
  // A focus rectangle at a rectangle given from the origin (drawn by inversion).
  void DrawFocusAt(const TRect& rect);

protected:
  void CreateHandle() override;

private:
  TPoint origin_{0, 0};
  TWinControl* clip_ = nullptr;
  HDC dc_ = nullptr;
};

enum TRBConstraint { rbVertical, rbHorizontal, rbNone };
enum TCoordSpace { rbControl, rbParent };
ENUM_TYPE_INFO(TRBConstraint, rbVertical, rbHorizontal, rbNone)
ENUM_TYPE_INFO(TCoordSpace, rbControl, rbParent)
using TRBandEvent = TEvent<void(TObject* Sender, TRect Rect)>;
using TBeforeMove = TEvent<void(TObject* Sender, TRect Rect, bool& Allow)>;

class TRBandComponent : public TComponent {
  DECLARE_CLASS(TRBandComponent, TComponent)
public:
  explicit TRBandComponent(TComponent* owner);
  ~TRBandComponent() override;
  TControl* GetControl() const { return control_; }
  void SetControl(TControl* value);
  TRBConstraint Constraint = rbNone;
  int Thickness = 1;
  TCoordSpace CoordSpace = rbParent;
  bool FormOnly = true;
  TRBandEvent BeforeDrag;
  TRBandEvent AfterDrag;
  TBeforeMove BeforeMove;

  void BeginDrag(int x, int y);
  void MoveTo(int x, int y);
  void EndDrag(int x, int y);
  bool Dragging() const { return dragging_; }

protected:
  void Notification(TComponent* component, TOperation operation) override;

private:
  TControl* Target();
  TRect Outline(int dx, int dy) const;  // in the control's client coordinates
  TRect Reported(const TRect& r);
  void Draw(const TRect& r);

  TControl* control_ = nullptr;
  TControl* target_ = nullptr;
  bool dragging_ = false;
  TPoint start_{0, 0};
  int width_ = 0, height_ = 0;
  TPoint offset_{0, 0};
  TScreenCanvas* canvas_ = nullptr;
};

enum TAlignSide { saLeft, saTop, saRight, saBottom };
ENUM_TYPE_INFO(TAlignSide, saLeft, saTop, saRight, saBottom)

class TMoveablePane : public TCustomPanel {
  DECLARE_CLASS(TMoveablePane, TCustomPanel)
public:
  explicit TMoveablePane(TComponent* owner);
  TAlignSide GetAlignSide() const { return side_; }
  void SetAlignSide(TAlignSide value);
  TControl* GetControl() const { return control_; }
  void SetControl(TControl* value);
  TRBandComponent* Band() const { return band_; }

protected:
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
  void MouseMove(TShiftState shift, int x, int y) override;
  void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
  void Notification(TComponent* component, TOperation operation) override;

private:
  void BandBeforeMove(TObject* sender, TRect rect, bool& allow);
  void BandAfterDrag(TObject* sender, TRect rect);
  TAlignSide side_ = saLeft;
  TControl* control_ = nullptr;
  TRBandComponent* band_ = nullptr;
};
