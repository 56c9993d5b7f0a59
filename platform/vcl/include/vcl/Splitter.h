// TSplitter: a bar between aligned controls that resizes the control before it when dragged.
// While dragging, a line drawn by inverting the parent's pixels shows where the edge will go
// (rsLine, rsPattern); rsUpdate resizes as the mouse moves; rsNone only at the end.
#pragma once
#include <vcl/Controls.h>

enum TResizeStyle { rsNone, rsLine, rsUpdate, rsPattern };
ENUM_TYPE_INFO(TResizeStyle, rsNone, rsLine, rsUpdate, rsPattern)
using TCanResizeEvent = TEvent<void(TObject* Sender, int& NewSize, bool& Accept)>;

class TSplitter : public TGraphicControl {
  DECLARE_CLASS(TSplitter, TGraphicControl)
public:
  explicit TSplitter(TComponent* owner);
  ~TSplitter() override;
  // Kept to alLeft, alRight, alTop, alBottom.
  void SetAlign(TAlign value);
  int GetMinSize() const { return minSize_; }
  void SetMinSize(int value) { minSize_ = value < 1 ? 1 : value; }
  bool GetBeveled() const { return beveled_; }
  void SetBeveled(bool value);
  TResizeStyle GetResizeStyle() const { return resizeStyle_; }
  void SetResizeStyle(TResizeStyle value) { resizeStyle_ = value; }
  // The control the splitter resizes (found when dragging starts; null when none).
  TControl* FindControl();
  // Whether the inverted drag line is on the screen now.
  bool LineVisible() const { return lineVisible_; }
  TNotifyEvent OnMoved;
  TCanResizeEvent OnCanResize;

protected:
  void Paint() override;
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
  void MouseMove(TShiftState shift, int x, int y) override;
  void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;

private:
  bool Horizontal() const { return align_ == alLeft || align_ == alRight; }
  void CalcSplitSize(int x, int y, int& newSize, int& split);
  void DrawLine();
  void UpdateSize();
  TControl* control_ = nullptr;
  int minSize_ = 30;
  bool beveled_ = false;
  TResizeStyle resizeStyle_ = rsPattern;
  int downPos_ = 0, newSize_ = 0, oldSize_ = 0, maxSize_ = 0, split_ = 0;
  bool lineVisible_ = false;
  int linePos_ = 0;
};
