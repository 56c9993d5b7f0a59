// The standard controls: labels (graphic), edits and memos over the window layer's "EDIT"
// class, push buttons, check boxes and radio buttons over "BUTTON", group boxes, and scroll
// bars over "SCROLLBAR".
//
// The windowed ones wrap their class with CreateSubClass; the class's own notifications come
// back reflected as CN_COMMAND / CN_HSCROLL / CN_CTLCOLOR* and become the control's events.
// Their state (text, selection limits, check state) lives in the window while it exists and
// in the control while it does not, so a RecreateWnd keeps it.
#pragma once
#include <classes/Alignment.h>
#include <vcl/Controls.h>
#include <vcl/Forms.h>

#include <rtl/StringList.h>

#include <string>

// ---- Value types ----------------------------------------------------------------------------

enum TTextLayout { tlTop, tlCenter, tlBottom };
ENUM_TYPE_INFO(TTextLayout, tlTop, tlCenter, tlBottom)
enum TEditCharCase { ecNormal, ecUpperCase, ecLowerCase };
ENUM_TYPE_INFO(TEditCharCase, ecNormal, ecUpperCase, ecLowerCase)
enum TScrollStyle { ssNone, ssHorizontal, ssVertical, ssBoth };
ENUM_TYPE_INFO(TScrollStyle, ssNone, ssHorizontal, ssVertical, ssBoth)
enum TCheckBoxState { cbUnchecked, cbChecked, cbGrayed };
ENUM_TYPE_INFO(TCheckBoxState, cbUnchecked, cbChecked, cbGrayed)
// Where a check box or radio button puts its box: taLeftJustify (text first) or taRightJustify.
using TLeftRight = TAlignment;
enum TScrollBarKind { sbHorizontal, sbVertical };
ENUM_TYPE_INFO(TScrollBarKind, sbHorizontal, sbVertical)
enum TScrollCode { scLineUp, scLineDown, scPageUp, scPageDown, scPosition, scTrack, scTop, scBottom, scEndScroll };
ENUM_TYPE_INFO(TScrollCode, scLineUp, scLineDown, scPageUp, scPageDown, scPosition, scTrack, scTop, scBottom,
               scEndScroll)

// A control's border: bsNone or bsSingle (a sunken edge when Ctl3D, else a line).
using TBorderStyle = TFormBorderStyle;

using TScrollEvent = TEvent<void(TObject* Sender, TScrollCode ScrollCode, int& ScrollPos)>;

namespace vcl::stdctl {
// True when key is the accelerator of caption: the character after a single '&' (case
// ignored). "&&" is a literal ampersand.
bool IsAccel(Word key, const std::string& caption);
// The caption without its accelerator marks ("&Open" -> "Open", "a&&b" -> "a&b").
std::string StripAccel(const std::string& caption);
}  // namespace vcl::stdctl
using vcl::stdctl::IsAccel;

// ---- Labels ---------------------------------------------------------------------------------
class TCustomLabel : public TGraphicControl {
  DECLARE_CLASS(TCustomLabel, TGraphicControl)
  DECLARE_MESSAGE_MAP
public:
  explicit TCustomLabel(TComponent* owner);

  TAlignment GetAlignment() const { return alignment_; }
  void SetAlignment(TAlignment value);
  bool GetAutoSize() const { return autoSize_; }
  virtual void SetAutoSize(bool value);
  TWinControl* GetFocusControl() const { return focusControl_; }
  void SetFocusControl(TWinControl* value);
  bool GetShowAccelChar() const { return showAccelChar_; }
  void SetShowAccelChar(bool value);
  bool GetTransparent() const { return !controlStyle_.Contains(csOpaque); }
  void SetTransparent(bool value);
  TTextLayout GetLayout() const { return layout_; }
  void SetLayout(TTextLayout value);
  bool GetWordWrap() const { return wordWrap_; }
  void SetWordWrap(bool value);

  // Acts only on the focus control, which SetFocusControl links.
  void Notification(TComponent* component, TOperation operation) override;
  using NotificationOnLinksOnly = TCustomLabel;
  void Loaded() override;

protected:
  void Paint() override;
  // Draws the caption into rect with the DrawText flags (DT_CALCRECT measures).
  virtual void DoDrawText(TRect& rect, UINT flags);
  virtual std::string GetLabelText();
  // Sizes the label to its text when AutoSize.
  void AdjustBounds();
  void CMTextChanged(TMessage& message);
  void CMFontChanged(TMessage& message);
  void CMDialogChar(TWMKey& message);

private:
  TWinControl* focusControl_ = nullptr;
  TAlignment alignment_ = taLeftJustify;
  TTextLayout layout_ = tlTop;
  bool autoSize_ = true;
  bool showAccelChar_ = true;
  bool wordWrap_ = false;
};

class TLabel : public TCustomLabel {
  DECLARE_CLASS(TLabel, TCustomLabel)
public:
  explicit TLabel(TComponent* owner) : TCustomLabel(owner) {}
};

// ---- Edits ----------------------------------------------------------------------------------
class TCustomEdit : public TWinControl {
  DECLARE_CLASS(TCustomEdit, TWinControl)
  DECLARE_MESSAGE_MAP
public:
  explicit TCustomEdit(TComponent* owner);

  // Selection: start and length in characters (0-based start, as the window reports it). A
  // negative length selects backwards: the caret ends at the start of the selection.
  int GetSelStart();
  void SetSelStart(int value);
  int GetSelLength();
  void SetSelLength(int value);
  std::string GetSelText();
  // Replaces the selection (undoable, as typing is).
  void SetSelText(const std::string& value);
  // Copies the selected text and a zero into buffer (at most bufSize - 1 characters);
  // returns the number of characters copied.
  int GetSelTextBuf(char* buffer, int bufSize);
  void SetSelTextBuf(const char* buffer) { SetSelText(buffer ? buffer : ""); }
  void SelectAll();
  void Clear();
  void ClearSelection();
  void CopyToClipboard();
  void CutToClipboard();
  void PasteFromClipboard();
  void Undo();
  bool GetCanUndo();
  void ClearUndo();

  bool GetAutoSelect() const { return autoSelect_; }
  void SetAutoSelect(bool value) { autoSelect_ = value; }
  bool GetAutoSize() const { return autoSize_; }
  void SetAutoSize(bool value);
  TBorderStyle GetBorderStyle() const { return borderStyle_; }
  void SetBorderStyle(TBorderStyle value);
  TEditCharCase GetCharCase() const { return charCase_; }
  void SetCharCase(TEditCharCase value);
  bool GetHideSelection() const { return hideSelection_; }
  void SetHideSelection(bool value);
  int GetMaxLength() const { return maxLength_; }
  virtual void SetMaxLength(int value);
  bool GetModified();
  void SetModified(bool value);
  char GetPasswordChar() const { return passwordChar_; }
  void SetPasswordChar(char value);
  bool GetReadOnly() const { return readOnly_; }
  void SetReadOnly(bool value);
  bool GetOEMConvert() const { return oemConvert_; }
  void SetOEMConvert(bool value);

  TNotifyEvent OnChange;

  void CreateParams(TCreateParams& params) override;
  void CreateWnd() override;
  void DestroyWnd() override;

protected:
  virtual void Change();
  void AdjustHeight();
  void CNCommand(TWMCommand& message);
  void CNCtlColor(TMessage& message);
  void CMEnter(TMessage& message);
  void CMFontChanged(TMessage& message);
  void CMCtl3DChanged(TMessage& message);

  friend class TCustomMaskEdit;
  int maxLength_ = 0;
  TBorderStyle borderStyle_ = bsSingle;
  TEditCharCase charCase_ = ecNormal;
  char passwordChar_ = 0;
  bool autoSelect_ = true;
  bool autoSize_ = true;
  bool hideSelection_ = true;
  bool readOnly_ = false;
  bool oemConvert_ = false;
  bool modified_ = false;     // kept while the window is recreated
  bool creating_ = false;
};

class TEdit : public TCustomEdit {
  DECLARE_CLASS(TEdit, TCustomEdit)
public:
  explicit TEdit(TComponent* owner) : TCustomEdit(owner) {}
};

// ---- Memos ----------------------------------------------------------------------------------
class TCustomMemo;

// The lines of a memo: a TStrings that reads and writes the window's text line by line.
class TMemoStrings : public TStrings {
public:
  explicit TMemoStrings(TCustomMemo* memo) : memo_(memo) {}
  std::string Get(Integer index) override;
  Integer GetCount() override;
  void Put(Integer index, const std::string& s) override;
  void Insert(Integer index, const std::string& s) override;
  void Delete(Integer index) override;
  void Clear() override;
  std::string GetTextStr() override;
  void SetTextStr(const std::string& value) override;

protected:
  void SetUpdateState(bool updating) override;

private:
  TCustomMemo* memo_;
};

class TCustomMemo : public TCustomEdit {
  DECLARE_CLASS(TCustomMemo, TCustomEdit)
  DECLARE_MESSAGE_MAP
public:
  explicit TCustomMemo(TComponent* owner);
  ~TCustomMemo() override;

  TStrings* GetLines() const { return lines_; }
  void SetLines(TStrings* value) { lines_->Assign(value); }
  TAlignment GetAlignment() const { return alignment_; }
  void SetAlignment(TAlignment value);
  TScrollStyle GetScrollBars() const { return scrollBars_; }
  void SetScrollBars(TScrollStyle value);
  bool GetWantReturns() const { return wantReturns_; }
  void SetWantReturns(bool value) { wantReturns_ = value; }
  bool GetWantTabs() const { return wantTabs_; }
  void SetWantTabs(bool value) { wantTabs_ = value; }
  bool GetWordWrap() const { return wordWrap_; }
  void SetWordWrap(bool value);
  // The caret as column (X) and line (Y), both from 0.
  TPoint GetCaretPos();

  void CreateParams(TCreateParams& params) override;
  void KeyPress(char& key) override;

protected:
  void WMGetDlgCode(TMessage& message);
  void CMTextChanged(TMessage& message);

private:
  TMemoStrings* lines_;
  TAlignment alignment_ = taLeftJustify;
  TScrollStyle scrollBars_ = ssNone;
  bool wantReturns_ = true;
  bool wantTabs_ = false;
  bool wordWrap_ = true;
};

class TMemo : public TCustomMemo {
  DECLARE_CLASS(TMemo, TCustomMemo)
public:
  explicit TMemo(TComponent* owner) : TCustomMemo(owner) {}
};

// ---- Buttons --------------------------------------------------------------------------------
// The base of buttons, check boxes and radio buttons: the "BUTTON" class, clicks reported by
// BN_CLICKED.
class TButtonControl : public TWinControl {
  DECLARE_CLASS(TButtonControl, TWinControl)
  DECLARE_MESSAGE_MAP
public:
  explicit TButtonControl(TComponent* owner);

protected:
  virtual bool GetChecked() { return false; }
  virtual void SetChecked(bool) {}
  void CNCtlColor(TMessage& message);
  // Set while the state changes from code, so the click it causes is not a user's.
  bool clicksDisabled_ = false;
};

class TButton : public TButtonControl {
  DECLARE_CLASS(TButton, TButtonControl)
  DECLARE_MESSAGE_MAP
public:
  explicit TButton(TComponent* owner);

  // Enter on the form presses the default button (unless another button has the focus).
  bool GetDefault() const { return default_; }
  void SetDefault(bool value);
  // Escape on the form presses the cancel button.
  bool GetCancel() const { return cancel_; }
  void SetCancel(bool value) { cancel_ = value; }
  // Set on the form when clicked: a modal form closes with it.
  TModalResult GetModalResult() const { return modalResult_; }
  void SetModalResult(TModalResult value) { modalResult_ = value; }
  // Whether the button shows as the form's default now (it, or the focused button).
  bool GetActive() const { return active_; }

  void Click() override;
  void CreateParams(TCreateParams& params) override;
  void CreateWnd() override;

protected:
  // Shows the button as the default one (or not).
  virtual void SetButtonStyle(bool isDefault);
  void CNCommand(TWMCommand& message);
  void CMDialogKey(TWMKey& message);
  void CMDialogChar(TWMKey& message);
  void CMFocusChanged(TMessage& message);

  TModalResult modalResult_ = 0;
  bool default_ = false;
  bool cancel_ = false;
  bool active_ = false;
};

class TCustomCheckBox : public TButtonControl {
  DECLARE_CLASS(TCustomCheckBox, TButtonControl)
  DECLARE_MESSAGE_MAP
public:
  explicit TCustomCheckBox(TComponent* owner);

  TCheckBoxState GetState() const { return state_; }
  void SetState(TCheckBoxState value);
  bool GetChecked() override { return state_ == cbChecked; }
  void SetChecked(bool value) override { SetState(value ? cbChecked : cbUnchecked); }
  bool GetAllowGrayed() const { return allowGrayed_; }
  void SetAllowGrayed(bool value) { allowGrayed_ = value; }
  TLeftRight GetAlignment() const { return alignment_; }
  void SetAlignment(TLeftRight value);

  void CreateParams(TCreateParams& params) override;
  void CreateWnd() override;

protected:
  // The next state of a click: unchecked, grayed (when allowed), checked, unchecked...
  virtual void Toggle();
  void CNCommand(TWMCommand& message);
  void CMDialogChar(TWMKey& message);

  TCheckBoxState state_ = cbUnchecked;
  TLeftRight alignment_ = taRightJustify;
  bool allowGrayed_ = false;
};

class TCheckBox : public TCustomCheckBox {
  DECLARE_CLASS(TCheckBox, TCustomCheckBox)
public:
  explicit TCheckBox(TComponent* owner) : TCustomCheckBox(owner) {}
};

// A radio button: checking it unchecks the other radio buttons of its parent.
class TRadioButton : public TButtonControl {
  DECLARE_CLASS(TRadioButton, TButtonControl)
  DECLARE_MESSAGE_MAP
public:
  explicit TRadioButton(TComponent* owner);

  bool GetChecked() override { return checked_; }
  void SetChecked(bool value) override;
  TLeftRight GetAlignment() const { return alignment_; }
  void SetAlignment(TLeftRight value);

  void CreateParams(TCreateParams& params) override;
  void CreateWnd() override;

protected:
  void CNCommand(TWMCommand& message);
  void CMDialogChar(TWMKey& message);
  void CMEnter(TMessage& message);

private:
  TLeftRight alignment_ = taRightJustify;
  bool checked_ = false;
};

// ---- Group boxes ----------------------------------------------------------------------------
class TCustomGroupBox : public TCustomControl {
  DECLARE_CLASS(TCustomGroupBox, TCustomControl)
  DECLARE_MESSAGE_MAP
public:
  explicit TCustomGroupBox(TComponent* owner);
  void AlignControls(TControl* control, TRect& rect) override;

protected:
  void Paint() override;
  void CMDialogChar(TWMKey& message);
  void CMTextChanged(TMessage& message);
};

class TGroupBox : public TCustomGroupBox {
  DECLARE_CLASS(TGroupBox, TCustomGroupBox)
public:
  explicit TGroupBox(TComponent* owner) : TCustomGroupBox(owner) {}
};

// ---- Scroll bars ----------------------------------------------------------------------------
class TScrollBar : public TWinControl {
  DECLARE_CLASS(TScrollBar, TWinControl)
  DECLARE_MESSAGE_MAP
public:
  explicit TScrollBar(TComponent* owner);

  TScrollBarKind GetKind() const { return kind_; }
  void SetKind(TScrollBarKind value);
  int GetMin() const { return min_; }
  void SetMin(int value) { SetParams(position_, value, max_); }
  int GetMax() const { return max_; }
  void SetMax(int value) { SetParams(position_, min_, value); }
  int GetPosition() const { return position_; }
  void SetPosition(int value) { SetParams(value, min_, max_); }
  int GetSmallChange() const { return smallChange_; }
  void SetSmallChange(int value) { smallChange_ = value; }
  int GetLargeChange() const { return largeChange_; }
  void SetLargeChange(int value) { largeChange_ = value; }
  // EInvalidOperation "Scroll bar property out of range" when min > max.
  void SetParams(int position, int min, int max);

  TNotifyEvent OnChange;
  TScrollEvent OnScroll;

  void CreateParams(TCreateParams& params) override;
  void CreateWnd() override;

protected:
  virtual void Change();
  virtual void Scroll(TScrollCode scrollCode, int& scrollPos);
  void DoScroll(TWMScroll& message);
  void CNHScroll(TWMScroll& message);
  void CNVScroll(TWMScroll& message);
  void CNCtlColor(TMessage& message);

private:
  TScrollBarKind kind_ = sbHorizontal;
  int min_ = 0, max_ = 100, position_ = 0;
  int smallChange_ = 1, largeChange_ = 1;
};
