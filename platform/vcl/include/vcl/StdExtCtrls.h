// The painted standard controls: bevels, shapes, images, paint boxes, panels, radio groups
// and scroll boxes.
#pragma once
#include <vcl/StdCtrls.h>

#include <gdi/Graphics.h>
#include <gdi/Picture.h>

// ---- Bevels ---------------------------------------------------------------------------------
enum TBevelStyle { bsLowered, bsRaised };
// The list repeats the enumerators of the enum above in the same order, so a new value has to go
// into both.
ENUM_TYPE_INFO(TBevelStyle, bsLowered, bsRaised)
enum TBevelShape { bsBox, bsFrame, bsTopLine, bsBottomLine, bsLeftLine, bsRightLine, bsSpacer };
ENUM_TYPE_INFO(TBevelShape, bsBox, bsFrame, bsTopLine, bsBottomLine, bsLeftLine, bsRightLine, bsSpacer)

class TBevel : public TGraphicControl {
  DECLARE_CLASS(TBevel, TGraphicControl)
public:
  explicit TBevel(TComponent* owner);
  TBevelShape GetShape() const { return shape_; }
  void SetShape(TBevelShape value);
  TBevelStyle GetStyle() const { return style_; }
  void SetStyle(TBevelStyle value);

protected:
  void Paint() override;

private:
  // The defaults make a new bevel a lowered box.
  TBevelShape shape_ = bsBox;
  TBevelStyle style_ = bsLowered;
};

// ---- Shapes ---------------------------------------------------------------------------------
enum TShapeType { stRectangle, stSquare, stRoundRect, stRoundSquare, stEllipse, stCircle };
ENUM_TYPE_INFO(TShapeType, stRectangle, stSquare, stRoundRect, stRoundSquare, stEllipse, stCircle)

class TShape : public TGraphicControl {
  DECLARE_CLASS(TShape, TGraphicControl)
public:
  explicit TShape(TComponent* owner);
  ~TShape() override;
  TBrush* GetBrush() const { return brush_; }
  // Passes value to Assign on the shape's own brush instead of storing the pointer. A pointer
  // taken from GetBrush earlier therefore stays good, and the caller's brush remains the caller's
  // to free. SetPen works the same way.
  void SetBrush(TBrush* value) { brush_->Assign(value); }
  TPen* GetPen() const { return pen_; }
  void SetPen(TPen* value) { pen_->Assign(value); }
  TShapeType GetShape() const { return shape_; }
  void SetShape(TShapeType value);
  // Ignores the sender, so one handler can serve both the brush and the pen. It is needed because
  // a caller can alter either object through GetBrush or GetPen without going through a setter of
  // the shape.
  void StyleChanged(TObject* sender) { Invalidate(); }

protected:
  void Paint() override;

private:
  // Neither pointer has an initialiser, and SetBrush and SetPen call through them unchecked, so
  // the constructor has to set both before either setter can run.
  TBrush* brush_;
  TPen* pen_;
  TShapeType shape_ = stRectangle;
};

// ---- Images and paint boxes -----------------------------------------------------------------
class TImage : public TGraphicControl {
  DECLARE_CLASS(TImage, TGraphicControl)
public:
  explicit TImage(TComponent* owner);
  ~TImage() override;
  TPicture* GetPicture() const { return picture_; }
  // Only assigns: it neither repaints nor resizes the image, so those effects have to come from
  // the picture's change notification.
  void SetPicture(TPicture* value) { picture_->Assign(value); }
  // A canvas on the picture's bitmap (the picture becomes a bitmap of the image's size when
  // empty); EInvalidOperation "Can only modify an image if it contains a bitmap" otherwise.
  TCanvas* GetCanvas();
  bool GetAutoSize() const { return autoSize_; }
  void SetAutoSize(bool value);
  bool GetCenter() const { return center_; }
  void SetCenter(bool value);
  bool GetStretch() const { return stretch_; }
  void SetStretch(bool value);
  bool GetTransparent() const { return transparent_; }
  void SetTransparent(bool value);
  // Where the picture is drawn, in client coordinates.
  TRect DestRect();

protected:
  void Paint() override;
  // Has the signature of a TNotifyEvent, so it can hear of changes made through GetPicture as well
  // as through SetPicture.
  void PictureChanged(TObject* sender);

private:
  TPicture* picture_;
  bool autoSize_ = false;
  bool center_ = false;
  bool stretch_ = false;
  bool transparent_ = false;
  bool drawing_ = false;
};

class TPaintBox : public TGraphicControl {
  DECLARE_CLASS(TPaintBox, TGraphicControl)
public:
  explicit TPaintBox(TComponent* owner);
  // The event carries only the sender, so a handler reaches the canvas and the size through the
  // paint box itself.
  TNotifyEvent OnPaint;

protected:
  void Paint() override;
};

// ---- Panels ---------------------------------------------------------------------------------
enum TBevelCut { bvNone, bvLowered, bvRaised, bvSpace };
ENUM_TYPE_INFO(TBevelCut, bvNone, bvLowered, bvRaised, bvSpace)
using TPanelBevel = TBevelCut;
using TBevelWidth = int;
using TBorderWidth = int;

class TCustomPanel : public TCustomControl {
  DECLARE_CLASS(TCustomPanel, TCustomControl)
  DECLARE_MESSAGE_MAP
public:
  explicit TCustomPanel(TComponent* owner);

  TAlignment GetAlignment() const { return alignment_; }
  void SetAlignment(TAlignment value);
  TPanelBevel GetBevelInner() const { return bevelInner_; }
  void SetBevelInner(TPanelBevel value);
  TPanelBevel GetBevelOuter() const { return bevelOuter_; }
  void SetBevelOuter(TPanelBevel value);
  TBevelWidth GetBevelWidth() const { return bevelWidth_; }
  void SetBevelWidth(TBevelWidth value);
  TBorderWidth GetBorderWidth() const { return borderWidth_; }
  void SetBorderWidth(TBorderWidth value);
  TBorderStyle GetBorderStyle() const { return borderStyle_; }
  void SetBorderStyle(TBorderStyle value);

  void CreateParams(TCreateParams& params) override;
  // The rectangle comes by reference, so the override can take the panel's frame off it before the
  // children are aligned in what remains.
  void AlignControls(TControl* control, TRect& rect) override;

protected:
  void Paint() override;
  void CMTextChanged(TMessage& message);

private:
  TAlignment alignment_ = taCenter;
  TPanelBevel bevelInner_ = bvNone;
  TPanelBevel bevelOuter_ = bvRaised;
  // One width serves both the inner and the outer bevel, so the two cannot differ in thickness.
  TBevelWidth bevelWidth_ = 1;
  TBorderWidth borderWidth_ = 0;
  // This bsNone is a TFormBorderStyle value. The bs names of TBevelStyle and TBevelShape are other
  // types, and the panel's bevels use the bv names.
  TBorderStyle borderStyle_ = bsNone;
};

class TPanel : public TCustomPanel {
  DECLARE_CLASS(TPanel, TCustomPanel)
public:
  explicit TPanel(TComponent* owner) : TCustomPanel(owner) {}
};

// ---- Radio groups ---------------------------------------------------------------------------
// A group box of radio buttons made from Items, laid out in Columns; ItemIndex is the checked
// one (-1 for none).
class TCustomRadioGroup : public TCustomGroupBox {
  DECLARE_CLASS(TCustomRadioGroup, TCustomGroupBox)
  DECLARE_MESSAGE_MAP
public:
  explicit TCustomRadioGroup(TComponent* owner);
  ~TCustomRadioGroup() override;

  // Callers can edit the list through this pointer without passing through SetItems, so the
  // buttons can follow only if the list itself reports its changes.
  TStrings* GetItems() const { return items_; }
  void SetItems(TStrings* value) { items_->Assign(value); }
  // Returns the stored index without asking the buttons, so a user's click has to be written back
  // to itemIndex_.
  int GetItemIndex() const { return itemIndex_; }
  void SetItemIndex(int value);
  int GetColumns() const { return columns_; }
  // 1 to 16.
  void SetColumns(int value);
  // The radio button of an item.
  TRadioButton* GetButton(int index) const;
  // Counts the buttons that exist, not the strings in items_, so the two numbers agree only once
  // the buttons have been brought up to date.
  int GetButtonCount() const { return int(buttons_.size()); }

  void Loaded() override;

protected:
  // Allows every change here; a derived class overrides it to refuse one.
  virtual bool CanModify() { return true; }
  void ArrangeButtons();
  void UpdateButtons();
  // No index is passed, so the sender is what tells one button from another.
  void ButtonClick(TObject* sender);
  void WMSize(TWMSize& message);
  void CMFontChanged(TMessage& message);
  void CMEnabledChanged(TMessage& message);

private:
  TStringList* items_;
  // The vector holds plain pointers: clearing or shrinking it frees no button.
  std::vector<TRadioButton*> buttons_;
  int itemIndex_ = -1;
  int columns_ = 1;
  bool reading_ = false;
  bool updating_ = false;
};

class TRadioGroup : public TCustomRadioGroup {
  DECLARE_CLASS(TRadioGroup, TCustomRadioGroup)
public:
  explicit TRadioGroup(TComponent* owner) : TCustomRadioGroup(owner) {}
};

// ---- Scroll boxes ---------------------------------------------------------------------------
class TScrollBox : public TScrollingWinControl {
  DECLARE_CLASS(TScrollBox, TScrollingWinControl)
public:
  explicit TScrollBox(TComponent* owner);
  TBorderStyle GetBorderStyle() const { return borderStyle_; }
  void SetBorderStyle(TBorderStyle value);
  // The window's style is settled here, before the window exists, so a border style changed later
  // needs the window restyled or recreated.
  void CreateParams(TCreateParams& params) override;

private:
  // A scroll box starts with a border, while a panel starts with bsNone.
  TBorderStyle borderStyle_ = bsSingle;
};
