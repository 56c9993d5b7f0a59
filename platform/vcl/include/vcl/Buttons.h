// Buttons with pictures: TBitBtn (a push button drawn by its owner, with a glyph and the
// standard kinds OK, Cancel, Help, Yes, No, Close, Abort, Retry, Ignore, All) and
// TSpeedButton (a graphic button that may stay down, alone or as one of a group).
//
// A glyph bitmap holds up to four images side by side: up, disabled, down, and stuck down
// (exclusive). Its bottom-left pixel's colour is transparent. Without a disabled image the
// up image is drawn embossed in grey.
#pragma once
#include <vcl/StdCtrls.h>

#include <gdi/Graphic.h>
#include <gdi/Graphics.h>
#include <win/CtlMessages.h>

enum TButtonLayout { blGlyphLeft, blGlyphRight, blGlyphTop, blGlyphBottom };
ENUM_TYPE_INFO(TButtonLayout, blGlyphLeft, blGlyphRight, blGlyphTop, blGlyphBottom)
enum TButtonState { bsUp, bsDisabled, bsDown, bsExclusive };
ENUM_TYPE_INFO(TButtonState, bsUp, bsDisabled, bsDown, bsExclusive)
enum TBitBtnKind { bkCustom, bkOK, bkCancel, bkHelp, bkYes, bkNo, bkClose, bkAbort, bkRetry, bkIgnore, bkAll };
ENUM_TYPE_INFO(TBitBtnKind, bkCustom, bkOK, bkCancel, bkHelp, bkYes, bkNo, bkClose, bkAbort, bkRetry, bkIgnore, bkAll)
using TNumGlyphs = int;

namespace vcl::buttons {
// Draws the glyph image for state and the caption inside client, laid out by layout,
// margin (-1: centred) and spacing (-1: spread evenly), moved by offset (a pressed face).
void DrawGlyphAndCaption(TCanvas* canvas, const TRect& client, TPoint offset, const std::string& caption,
                         TBitmap* glyph, int numGlyphs, TButtonState state, TButtonLayout layout, int margin,
                         int spacing);
// The caption and glyph of a kind (the glyph drawn when first asked for; owned here).
const char* KindCaption(TBitBtnKind kind);
TBitmap* KindGlyph(TBitBtnKind kind);
TModalResult KindModalResult(TBitBtnKind kind);
}  // namespace vcl::buttons

class TBitBtn : public TButton {
  DECLARE_CLASS(TBitBtn, TButton)
  DECLARE_MESSAGE_MAP
public:
  explicit TBitBtn(TComponent* owner);
  ~TBitBtn() override;

  TBitmap* GetGlyph() const { return glyph_; }
  // A copy of value; the kind becomes bkCustom.
  void SetGlyph(TBitmap* value);
  // bkCustom once the caption-independent parts (glyph, default, cancel, modal result) no
  // longer match the kind.
  TBitBtnKind GetKind();
  // Sets the caption, glyph, ModalResult and Default (OK, Yes) or Cancel (Cancel, No).
  void SetKind(TBitBtnKind value);
  TButtonLayout GetLayout() const { return layout_; }
  void SetLayout(TButtonLayout value);
  int GetMargin() const { return margin_; }
  void SetMargin(int value);
  TNumGlyphs GetNumGlyphs() const { return numGlyphs_; }
  void SetNumGlyphs(TNumGlyphs value);
  int GetSpacing() const { return spacing_; }
  void SetSpacing(int value);

  // Close closes the form, Help asks for the form's help context; others as a button.
  void Click() override;
  void CreateParams(TCreateParams& params) override;

protected:
  void SetButtonStyle(bool isDefault) override;
  void DrawItem(const DRAWITEMSTRUCT& item);
  void CNDrawItem(TMessage& message);
  void CMFontChanged(TMessage& message);
  void CMEnabledChanged(TMessage& message);
  void CMTextChanged(TMessage& message);
  void WMLButtonDblClk(TWMMouse& message);
  void GlyphChanged(TObject* sender);

private:
  TBitmap* glyph_;
  TBitBtnKind kind_ = bkCustom;
  TButtonLayout layout_ = blGlyphLeft;
  int margin_ = -1;
  int spacing_ = 4;
  TNumGlyphs numGlyphs_ = 1;
  bool isFocused_ = false;
  bool modifiedGlyph_ = false;
};

class TSpeedButton : public TGraphicControl {
  DECLARE_CLASS(TSpeedButton, TGraphicControl)
  DECLARE_MESSAGE_MAP
public:
  explicit TSpeedButton(TComponent* owner);
  ~TSpeedButton() override;

  // Buttons of one parent with the same nonzero GroupIndex: one of them down at a time.
  int GetGroupIndex() const { return groupIndex_; }
  void SetGroupIndex(int value);
  bool GetDown() const { return down_; }
  void SetDown(bool value);
  // A group button that is down may be clicked up again (shared by the group).
  bool GetAllowAllUp() const { return allowAllUp_; }
  void SetAllowAllUp(bool value);
  // A flat button shows its frame only while the mouse is over it.
  bool GetFlat() const { return flat_; }
  void SetFlat(bool value);
  TBitmap* GetGlyph() const { return glyph_; }
  void SetGlyph(TBitmap* value);
  TNumGlyphs GetNumGlyphs() const { return numGlyphs_; }
  void SetNumGlyphs(TNumGlyphs value);
  TButtonLayout GetLayout() const { return layout_; }
  void SetLayout(TButtonLayout value);
  int GetMargin() const { return margin_; }
  void SetMargin(int value);
  int GetSpacing() const { return spacing_; }
  void SetSpacing(int value);
  TButtonState GetState() const { return state_; }

protected:
  void Paint() override;
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
  void MouseMove(TShiftState shift, int x, int y) override;
  void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
  void UpdateExclusive();
  void CMButtonPressed(TMessage& message);
  void CMDialogChar(TWMKey& message);
  void CMMouseEnter(TMessage& message);
  void CMMouseLeave(TMessage& message);
  void CMChanged(TMessage& message);
  void GlyphChanged(TObject* sender);

private:
  TBitmap* glyph_;
  TButtonLayout layout_ = blGlyphLeft;
  TButtonState state_ = bsUp;
  int groupIndex_ = 0;
  int margin_ = -1;
  int spacing_ = 4;
  TNumGlyphs numGlyphs_ = 1;
  bool down_ = false;
  bool allowAllUp_ = false;
  bool flat_ = false;
  bool dragging_ = false;
  bool mouseInControl_ = false;
};
