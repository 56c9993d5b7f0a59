// General controls the drop-down edit box is built from: a small arrow button drawn by the
// system, an edit with alignment, a configurable Enter key and an optional drop-down button
// (with the open/close protocol of a pop-up list), an owner-drawn list box with its own
// selection colours, and a no-data list box whose items come from its own string list or
// from two callbacks.
#pragma once
#include <vcl/Controls.h>
#include <vcl/ListBox.h>
#include <vcl/StdCtrls.h>

#include <rtl/StringList.h>

#include <string>

enum TVyxSpeedButtonStyle { VyxSpBComboBox, VyxSpBDown, VyxSpBLeft, VyxSpBRight, VyxSpBUp };
ENUM_TYPE_INFO(TVyxSpeedButtonStyle, VyxSpBComboBox, VyxSpBDown, VyxSpBLeft, VyxSpBRight, VyxSpBUp)
enum TVyxEditAlignShowBtn { ShowBtnNo, ShowBtnYes, ShowBtnFocus };
ENUM_TYPE_INFO(TVyxEditAlignShowBtn, ShowBtnNo, ShowBtnYes, ShowBtnFocus)
enum TVyxEditAlignDropDownOnItem { DropOnGetFocus, DropOnAltArrowKey };
ENUM_TYPE_INFO(TVyxEditAlignDropDownOnItem, DropOnGetFocus, DropOnAltArrowKey)
using TVyxEditAlignDropDownOn = SetOf<TVyxEditAlignDropDownOnItem>;
// Shares doGoAway with the list's TVellupDoOn (other ordinal): scoped, streamed by bare name.
enum class TVyxEditAlignDoOnReturnKey { doDefault, doGoAway, doNewLine };
ENUM_TYPE_INFO(TVyxEditAlignDoOnReturnKey, doDefault, doGoAway, doNewLine)

class TVyxSpeedButton : public TGraphicControl {
  DECLARE_CLASS(TVyxSpeedButton, TGraphicControl)
public:
  explicit TVyxSpeedButton(TComponent* owner);
  bool GetDown() const { return down_; }
  void SetDown(bool value);
  bool GetStayDown() const { return stayDown_; }
  void SetStayDown(bool value) { stayDown_ = value; }
  TVyxSpeedButtonStyle GetStyle() const { return style_; }
  void SetStyle(TVyxSpeedButtonStyle value);
  // The DrawFrameControl state of the arrow part for a style.
  static UINT FrameState(TVyxSpeedButtonStyle style);

  void Paint() override;
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
  void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;

private:
  bool down_ = false;
  bool stayDown_ = false;
  TVyxSpeedButtonStyle style_ = VyxSpBComboBox;
};

class TVyxCustomEditAlign : public TCustomEdit {
  DECLARE_CLASS(TVyxCustomEditAlign, TCustomEdit)
  DECLARE_MESSAGE_MAP
public:
  explicit TVyxCustomEditAlign(TComponent* owner);

  TAlignment GetAlignment() const { return alignment_; }
  void SetAlignment(TAlignment value);
  bool GetCaretAtEnd() const { return caretAtEnd_; }
  void SetCaretAtEnd(bool value);
  TVyxEditAlignDoOnReturnKey GetDoOnReturnKey() const { return doOnReturnKey_; }
  void SetDoOnReturnKey(TVyxEditAlignDoOnReturnKey value) { doOnReturnKey_ = value; }
  TVyxEditAlignDropDownOn GetDropDownOn() const { return dropDownOn_; }
  void SetDropDownOn(TVyxEditAlignDropDownOn value) { dropDownOn_ = value; }
  TVyxEditAlignShowBtn GetShowButton() const { return showButton_; }
  void SetShowButton(TVyxEditAlignShowBtn value);
  int GetShowButtonWidth() const { return showButtonWidth_; }
  void SetShowButtonWidth(int value);
  // The width in use: ShowButtonWidth, or the system's vertical scroll bar width for 0.
  int GetButtonWidth() const { return buttonWidth_; }
  bool IsOpen() const { return open_; }
  TVyxSpeedButton* GetButton() const { return button_; }
  // Set by the list style of the drop-down edit box: the edit window gets no focus message,
  // so it shows no caret.
  bool GetSuppressFocusMessage() const { return suppressFocusMessage_; }

  TNotifyEvent OnBtnClick, OnBtnDblClick, OnPopup, OnShutup;
  TMouseEvent OnBtnMouseDown, OnBtnMouseUp;

  void InvalidateEditRect(bool erase);

  virtual void UpdateButton();
  virtual void ButtonMouseDown(TObject* sender, TMouseButton button, TShiftState shift, int x, int y);
  virtual void ButtonMouseUp(TObject* sender, TMouseButton button, TShiftState shift, int x, int y);
  virtual void UpdateButtonDown();
  virtual void GoToNextControl();
  virtual void TogglePopup();
  virtual void Popup();
  virtual void Shutup();

  void CreateParams(TCreateParams& params) override;
  void CreateWnd() override;
  void KeyDown(Word& key, TShiftState shift) override;
  void KeyPress(char& key) override;
  void DoEnter() override;
  void DoExit() override;

protected:
  void WMSetFocus(TWMSetFocus& message);
  void WMEraseBkgnd(TMessage& message);
  void WMSize(TMessage& message);
  void WMGetDlgCode(TMessage& message);
  void CMEnabledChanged(TMessage& message);
  bool ButtonShown();
  void PostToOwnerForm(UINT msg, WPARAM wParam, LPARAM lParam);
  TAlignment alignment_ = taLeftJustify;
  bool caretAtEnd_ = false;
  TVyxEditAlignDoOnReturnKey doOnReturnKey_ = TVyxEditAlignDoOnReturnKey::doDefault;
  TVyxEditAlignDropDownOn dropDownOn_{DropOnGetFocus, DropOnAltArrowKey};
  TVyxEditAlignShowBtn showButton_ = ShowBtnYes;
  int showButtonWidth_ = 0;
  int buttonWidth_;
  bool open_ = false;
  bool suppressFocusMessage_ = false;
  TVyxSpeedButton* button_ = nullptr;
};

class TVyxCustomListBox : public TCustomListBox {
  DECLARE_CLASS(TVyxCustomListBox, TCustomListBox)
  DECLARE_MESSAGE_MAP
public:
  explicit TVyxCustomListBox(TComponent* owner);
  TAlignment GetAlignment() const { return alignment_; }
  void SetAlignment(TAlignment value);
  TColor GetSelColor() const { return selColor_; }
  void SetSelColor(TColor value);
  TColor GetSelTextColor() const { return selTextColor_; }
  void SetSelTextColor(TColor value);
  int GetSelLook() const { return selLook_; }
  void SetSelLook(int value);
  int GetLastItemIndex() const { return lastItemIndex_; }

  TNotifyEvent OnChange;

  virtual void ItemChanged(int index);
  virtual void DrawItemText(int index, TRect rect);
  virtual std::string GetItemText(int index);
  void DrawItem(int index, TRect rect, TOwnerDrawState state) override;

protected:
  void LBSetCurSel(TMessage& message);
  void CNCommand(TWMCommand& message);
  void CNDrawItem(TMessage& message);
  void CNCtlColor(TMessage& message);
  void WMRButtonDown(TWMMouse& message);
  void Repaint();
  int lastItemIndex_ = -1;
  TAlignment alignment_ = taLeftJustify;
  TColor selColor_ = clHighlight;
  TColor selTextColor_ = clHighlightText;
  int selLook_ = 0;
};

class TVyxCustomVListBox;

class TVyxLBStringList : public TStringList {
public:
  explicit TVyxLBStringList(TVyxCustomVListBox* listBox) : listBox_(listBox) {}
  virtual void ListChanged(TObject* sender);
  void Delete(Integer index) override;
  void Insert(Integer index, const std::string& s) override;
  void Move(Integer curIndex, Integer newIndex) override;

protected:
  void SetUpdateState(bool updating) override;

private:
  TVyxCustomVListBox* listBox_;
};

using TVyxGetCountEvent = TEvent<int()>;
using TVyxGetItemTextEvent = TEvent<void(int index, std::string& s)>;

class TVyxCustomVListBox : public TVyxCustomListBox {
  DECLARE_CLASS(TVyxCustomVListBox, TVyxCustomListBox)
  DECLARE_MESSAGE_MAP
public:
  explicit TVyxCustomVListBox(TComponent* owner);
  ~TVyxCustomVListBox() override;

  TVyxLBStringList* GetItemList() const { return itemList_; }
  int ItemCount();
  int GetItemIndex();
  void SetItemIndex(int index);
  void SetTopIndex(int index);
  int GetKeptTopIndex() const { return keptTop_; }
  bool GetSorted() const { return sorted_; }
  void SetSorted(bool value);
  bool HasSelection();
  std::string GetItemText(int index) override;
  // The item count changed: the window's count follows.
  void CountChanged();

  TVyxGetCountEvent OnGetCount;
  TVyxGetItemTextEvent OnGetItemText;

  void CreateWnd() override;
  void DestroyWnd() override;

protected:
  // At design time the item height follows the font: the height of "W" plus 5.
  void CMFontChanged(TMessage& message);
  void DesignItemHeight();

private:
  void WindowData(TWinControl*, int index, std::string& data) { data = GetItemText(index); }
  TVyxLBStringList* itemList_;
  int keptIndex_ = -1;
  int keptTop_ = 0;
  bool sorted_ = false;
};

// The height of "W" in a font on the screen; 0 when it cannot be measured.
int FontTextHeight(TFont* font);
