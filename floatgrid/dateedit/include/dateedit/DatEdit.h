// The date edit: a single-line edit that holds one date, laid out by a date format such as
// "MM/DD/YY". The format and the text are both read as a row of cells (month, day, weekday
// name, year) divided by separators (characters 32 to 47; a run of them is one boundary), and
// the user edits one cell at a time. The date is kept as three parts (year, month, day; 0 =
// not set) and as a date value that follows the parts whenever they form a valid date.
//
// A button at the right edge drops down a month calendar (TDropDownCalendar) that writes the
// picked parts straight back into the edit. Inside a data grid (its parent is the grid, as
// when the grid-floating engine has moved it there) the control hands Tab to the grid, hides
// itself on exit and paints like a selected cell while unfocused.
#pragma once
#include <gridfloat/DropDown.h>
#include <gridfloat/FloatingEdit.h>
#include <gridfloat/GridSrc.h>
#include <vcl/StdCtrls.h>
#include <vcl/StdExtCtrls.h>
#include <win/Subclass.h>

#include <string>
#include <vector>

class TCustomQuennet;
class TDateEditGridParent;
class TDropDownCalendar;
class TBitmap;
class TCanvas;
class TControlCanvas;

enum TCellType { ctM, ctMM, ctMMM, ctMMMM, ctD, ctDD, ctDDD, ctDDDD, ctYY, ctYYYY, ctUnknown };
ENUM_TYPE_INFO(TCellType, ctM, ctMM, ctMMM, ctMMMM, ctD, ctDD, ctDDD, ctDDDD, ctYY, ctYYYY, ctUnknown)
enum TDisplayFormat { dfCustom, dfEditFormat, dfWindowsLong, dfWindowsShort };
ENUM_TYPE_INFO(TDisplayFormat, dfCustom, dfEditFormat, dfWindowsLong, dfWindowsShort)
enum TEditFormat { efCustom, efWindowsLong, efWindowsShort };
ENUM_TYPE_INFO(TEditFormat, efCustom, efWindowsLong, efWindowsShort)
// Scoped: the data-access layer's TDataAction has a daAbort of its own.
enum class TBadDateAction { daContinue, daAbort };
ENUM_TYPE_INFO(TBadDateAction, daContinue, daAbort)
enum TButtonDisplay { bdNever, bdAlways, bdFocused };
ENUM_TYPE_INFO(TButtonDisplay, bdNever, bdAlways, bdFocused)
enum TDropDownButtonStyle { bsCalendar, bsComboAuto, bsComboNew, bsComboOld, bsCustom };
ENUM_TYPE_INFO(TDropDownButtonStyle, bsCalendar, bsComboAuto, bsComboNew, bsComboOld, bsCustom)
enum TStartOfWeek { swSunday, swMonday, swTuesday, swWednesday, swThursday, swFriday, swSaturday };
ENUM_TYPE_INFO(TStartOfWeek, swSunday, swMonday, swTuesday, swWednesday, swThursday, swFriday, swSaturday)

using TBadDateEvent = TEvent<void(TObject* Sender, TBadDateAction& Action)>;

// ---- Calendar options ---------------------------------------------------------------------------

// The calendar's look, published as the edit's CalendarOptions: kept while no calendar exists
// and applied to each new one; every change reaches a shown calendar at once.
class TCalendarOptions : public TPersistent {
  DECLARE_CLASS(TCalendarOptions, TPersistent)
public:
  explicit TCalendarOptions(TCustomQuennet* dateEdit);
  ~TCalendarOptions() override;

  // Applies every option (and the edit's day, month and year) to the edit's calendar.
  virtual void IniTDropDownCalendar();

  TCustomQuennet* GetDateEdit() const { return edit_; }
  TDropDownAlignHorizontally GetAlignHorizontally() const { return alignH_; }
  void SetAlignHorizontally(TDropDownAlignHorizontally v) { alignH_ = v; }
  TDropDownAlignVertically GetAlignVertically() const { return alignV_; }
  void SetAlignVertically(TDropDownAlignVertically v) { alignV_ = v; }
  TColor GetColor() const { return color_; }
  void SetColor(TColor v);
  bool GetCtl3D() const { return ctl3D_; }
  void SetCtl3D(bool v);
  void SetCtl3DLow(bool v);
  TCursor GetCursor() const { return cursor_; }
  void SetCursor(TCursor v);
  TFont* GetDateFont() const { return dateFont_; }
  void SetDateFont(TFont* v);
  TPanelBevel GetDayBevel() const { return dayBevel_; }
  void SetDayBevel(TPanelBevel v);
  int GetDayBevelWidth() const { return dayBevelWidth_; }
  void SetDayBevelWidth(int v);
  TBorderStyle GetDayBorderStyle() const { return dayBorderStyle_; }
  void SetDayBorderStyle(TBorderStyle v);
  TColor GetDayColor() const { return dayColor_; }
  void SetDayColor(TColor v);
  TFont* GetDayFont() const { return dayFont_; }
  void SetDayFont(TFont* v);
  TPanelBevel GetDayHeaderBevel() const { return dayHeaderBevel_; }
  void SetDayHeaderBevel(TPanelBevel v);
  int GetDayHeaderBevelWidth() const { return dayHeaderBevelWidth_; }
  void SetDayHeaderBevelWidth(int v);
  TColor GetDayHeaderColor() const { return dayHeaderColor_; }
  void SetDayHeaderColor(TColor v);
  TFont* GetDayHeaderFont() const { return dayHeaderFont_; }
  void SetDayHeaderFont(TFont* v);
  bool GetParentColor() const { return parentColor_; }
  void SetParentColor(bool v);
  bool GetParentCtl3D() const { return parentCtl3D_; }
  void SetParentCtl3D(bool v);
  bool GetParentFont() const { return parentFont_; }
  void SetParentFont(bool v);
  TPanelBevel GetMonthBevel() const { return monthBevel_; }
  void SetMonthBevel(TPanelBevel v);
  int GetMonthBevelWidth() const { return monthBevelWidth_; }
  void SetMonthBevelWidth(int v);
  bool GetNonMonthDays() const { return nonMonthDays_; }
  void SetNonMonthDays(bool v);
  TPanelBevel GetNonMonthDaysBevel() const { return nonMonthDaysBevel_; }
  void SetNonMonthDaysBevel(TPanelBevel v);
  int GetNonMonthDaysBevelWidth() const { return nonMonthDaysBevelWidth_; }
  void SetNonMonthDaysBevelWidth(int v);
  TColor GetNonMonthDaysColorBK() const { return nonMonthDaysColorBK_; }
  void SetNonMonthDaysColorBK(TColor v);
  TColor GetNonMonthDaysColorText() const { return nonMonthDaysColorText_; }
  void SetNonMonthDaysColorText(TColor v);
  TColor GetSaturdayTextColor() const { return saturdayTextColor_; }
  void SetSaturdayTextColor(TColor v);
  TPanelBevel GetSelectedDayBevel() const { return selectedDayBevel_; }
  void SetSelectedDayBevel(TPanelBevel v);
  int GetSelectedDayBevelWidth() const { return selectedDayBevelWidth_; }
  void SetSelectedDayBevelWidth(int v);
  TBorderStyle GetSelectedDayBorderStyle() const { return selectedDayBorderStyle_; }
  void SetSelectedDayBorderStyle(TBorderStyle v);
  TColor GetSelectedDayColor() const { return selectedDayColor_; }
  void SetSelectedDayColor(TColor v);
  TFont* GetSelectedDayFont() const { return selectedDayFont_; }
  void SetSelectedDayFont(TFont* v);
  bool GetShowMonthButtons() const { return showMonthButtons_; }
  void SetShowMonthButtons(bool v);
  bool GetShowYearButtons() const { return showYearButtons_; }
  void SetShowYearButtons(bool v);
  TStartOfWeek GetStartOfWeek() const { return startOfWeek_; }
  void SetStartOfWeek(TStartOfWeek v);
  TColor GetSundayTextColor() const { return sundayTextColor_; }
  void SetSundayTextColor(TColor v);
  bool IsFontStored() const { return !parentFont_; }

private:
  void FontChanged(TObject* sender);
  bool Loading() const;
  TDropDownCalendar* Cal() const;
  // Takes the edit's font into the four fonts (header bold, selected day white).
  static void TakeEditFont(TCustomQuennet* edit, TFont* date, TFont* day, TFont* header, TFont* selected);

  TCustomQuennet* edit_;
  TDropDownAlignHorizontally alignH_ = daLeft;
  TDropDownAlignVertically alignV_ = daBottom;
  TColor color_ = clBtnFace;
  bool ctl3D_ = true;
  TCursor cursor_ = crDefault;
  TFont* dateFont_;
  TPanelBevel dayBevel_ = bvNone;
  int dayBevelWidth_ = 1;
  TBorderStyle dayBorderStyle_ = bsNone;
  TColor dayColor_ = clBtnFace;
  TFont* dayFont_;
  TPanelBevel dayHeaderBevel_ = bvRaised;
  int dayHeaderBevelWidth_ = 1;
  TColor dayHeaderColor_ = clBtnFace;
  TFont* dayHeaderFont_;
  bool parentColor_ = false;
  bool parentCtl3D_ = true;
  bool parentFont_ = true;
  TPanelBevel monthBevel_ = bvNone;
  int monthBevelWidth_ = 1;
  bool nonMonthDays_ = false;
  TPanelBevel nonMonthDaysBevel_ = bvNone;
  int nonMonthDaysBevelWidth_ = 1;
  TColor nonMonthDaysColorBK_ = clBtnFace;
  TColor nonMonthDaysColorText_ = clBlack;
  TColor saturdayTextColor_ = clBlack;
  TPanelBevel selectedDayBevel_ = bvRaised;
  int selectedDayBevelWidth_ = 1;
  TBorderStyle selectedDayBorderStyle_ = bsSingle;
  TColor selectedDayColor_ = TColor(16711680);
  TFont* selectedDayFont_;
  bool showMonthButtons_ = true;
  bool showYearButtons_ = true;
  TStartOfWeek startOfWeek_ = swSunday;
  TColor sundayTextColor_ = clBlack;
};

// ---- Drop-down calendar -------------------------------------------------------------------------

// The month calendar the edit drops down: a bar with the month and year and up to four
// navigation buttons (repeating every 200 ms while held), weekday headers and 6 x 7 days.
// Used with the mouse only; it never takes the keyboard focus from its edit.
class TDropDownCalendar : public TCustomPanel {
  DECLARE_CLASS(TDropDownCalendar, TCustomPanel)
  DECLARE_MESSAGE_MAP
public:
  explicit TDropDownCalendar(TComponent* owner);
  ~TDropDownCalendar() override;

  void CreateParams(TCreateParams& params) override;
  void CreateWnd() override;

  TCustomQuennet* GetDateEdit() const { return dateEdit_; }
  void SetDateEdit(TCustomQuennet* v) { dateEdit_ = v; }
  TDateTime GetDate() const { return date_; }
  void SetDate(TDateTime value);
  Word GetDay() const { return day_; }
  Word GetMonth() const { return month_; }
  Word GetYear() const { return year_; }
  void SetDay(Word d);
  void SetMonth(Word m);
  void SetYear(Word y);
  int GetFirstDay() const { return firstDay_; }
  TStartOfWeek GetStartOfWeek() const { return startOfWeek_; }
  void SetStartOfWeek(TStartOfWeek w);

  void SetDateFont(TFont* v);
  void SetDayBevel(TPanelBevel v);
  void SetDayBevelWidth(int v);
  void SetDayBorderStyle(TBorderStyle v);
  void SetDayColor(TColor v);
  void SetDayFont(TFont* v);
  void SetDayHeaderBevel(TPanelBevel v);
  void SetDayHeaderBevelWidth(int v);
  void SetDayHeaderColor(TColor v);
  void SetDayHeaderFont(TFont* v);
  void SetMonthBevel(TPanelBevel v);
  void SetMonthBevelWidth(int v);
  void SetNonMonthDays(bool v);
  void SetNonMonthDaysBevel(TPanelBevel v);
  void SetNonMonthDaysBevelWidth(int v);
  void SetNonMonthDaysColorBK(TColor v);
  void SetNonMonthDaysColorText(TColor v);
  void SetSaturdayTextColor(TColor v);
  void SetSelectedDayBevel(TPanelBevel v);
  void SetSelectedDayBevelWidth(int v);
  void SetSelectedDayBorderStyle(TBorderStyle v);
  void SetSelectedDayColor(TColor v);
  void SetSelectedDayFont(TFont* v);
  void SetShowMonthButtons(bool v);
  void SetShowYearButtons(bool v);
  void SetSundayTextColor(TColor v);
  TFont* GetDateFont() const { return dateFont_; }
  TFont* GetDayFont() const { return dayFont_; }
  TFont* GetDayHeaderFont() const { return dayHeaderFont_; }
  TFont* GetSelectedDayFont() const { return selectedDayFont_; }
  bool GetNonMonthDays() const { return nonMonthDays_; }
  TColor GetSundayTextColor() const { return sundayTextColor_; }
  TColor GetSelectedDayColor() const { return selectedDayColor_; }
  TColor GetNonMonthDaysColorBK() const { return nonMonthDaysColorBK_; }

  // Recomputes FirstDay.
  void UpdateCalendar();
  // Writes the calendar's parts into the edit (only the parts its edit format has).
  void UpdateEdit();
  // Measures the calendar anew from its fonts.
  void ResetSize();
  // The day number of the grid cell under X, Y (0 when none).
  int ReturnDayNum(int x, int y) const;
  void ReturnDayRect(int d, TRect& r) const;

  // Layout, read back by tests and the edit.
  int GetCellsTop() const { return cellsTop_; }
  int GetCellWidth() const { return cellWidth_; }
  int GetCellHeight() const { return cellHeight_; }
  TRect GetDateRect() const { return dateRect_; }
  TRect GetDaysRect() const { return daysRect_; }
  TRect GetPrevMonthRect() const { return prevMonthRect_; }
  TRect GetNextMonthRect() const { return nextMonthRect_; }
  TRect GetPrevYearRect() const { return prevYearRect_; }
  TRect GetNextYearRect() const { return nextYearRect_; }
  bool GetButtonTracking() const { return buttonTracking_; }
  bool GetDayTracking() const { return dayTracking_; }
  UINT_PTR GetRepeatTimer() const { return repeatTimer_; }

protected:
  friend class TCalendarOptions;
  void Paint() override;
  void PaintButtonBar(bool draw, int& y);
  void PaintDate();
  void PaintDayHeaders(bool draw, int& y);
  void PaintDayCells(bool draw, int& y);
  void PaintDay(int d);
  static void AdjustColors(TPanelBevel bevel, TColor& top, TColor& bottom);
  bool TrackButton(int x, int y);
  bool TrackDay(int x, int y);
  void StopButtonTracking();
  void StopDayTracking();

  void WMLButtonDown(TWMMouse& message);
  void WMMouseMove(TWMMouse& message);
  void WMLButtonUp(TWMMouse& message);
  void WMEraseBkgnd(TWMEraseBkgnd& message);
  void WMTimer(TMessage& message);

private:
  void StepPressed();
  void InvalidateRectOf(const TRect& r);
  int MonthBevelOffset() const;
  bool EditHasDayCell() const;
  int MonthLength() const;

  TDateTime date_ = 0;
  Word day_ = 0;
  Word month_ = 0;
  Word year_ = 0;
  int firstDay_ = 0;
  TCustomQuennet* dateEdit_ = nullptr;
  TFont* dateFont_;
  TFont* dayFont_;
  TFont* dayHeaderFont_;
  TFont* selectedDayFont_;
  TPanelBevel dayBevel_ = bvNone;
  int dayBevelWidth_ = 1;
  TBorderStyle dayBorderStyle_ = bsNone;
  TColor dayColor_ = clBtnFace;
  TPanelBevel dayHeaderBevel_ = bvRaised;
  int dayHeaderBevelWidth_ = 1;
  TColor dayHeaderColor_ = clBtnFace;
  TPanelBevel monthBevel_ = bvNone;
  int monthBevelWidth_ = 1;
  bool nonMonthDays_ = false;
  TPanelBevel nonMonthDaysBevel_ = bvNone;
  int nonMonthDaysBevelWidth_ = 1;
  TColor nonMonthDaysColorBK_ = clBtnFace;
  TColor nonMonthDaysColorText_ = clBlack;
  TColor saturdayTextColor_ = clBlack;
  TPanelBevel selectedDayBevel_ = bvRaised;
  int selectedDayBevelWidth_ = 1;
  TBorderStyle selectedDayBorderStyle_ = bsSingle;
  TColor selectedDayColor_ = TColor(16711680);
  bool showMonthButtons_ = true;
  bool showYearButtons_ = true;
  TStartOfWeek startOfWeek_ = swSunday;
  TColor sundayTextColor_ = clBlack;
  int cellsTop_ = 0;
  int cellWidth_ = 0;
  int cellHeight_ = 0;
  TRect dateRect_{};
  TRect daysRect_{};
  TRect prevMonthRect_{};
  TRect nextMonthRect_{};
  TRect prevYearRect_{};
  TRect nextYearRect_{};
  friend class TCustomQuennet;
  bool prevMonthPressed_ = false;
  bool nextMonthPressed_ = false;
  bool prevYearPressed_ = false;
  bool nextYearPressed_ = false;
  bool buttonTracking_ = false;
  bool dayTracking_ = false;
  UINT_PTR repeatTimer_ = 0;
  // Inside the calendar's own mouse handling: closing it then must not free it.
  int inMouse_ = 0;
  TBitmap* glyphs_[4] = {};
};

// ---- The date edit ------------------------------------------------------------------------------

class TCustomQuennet : public TFloatingEdit {
  DECLARE_CLASS(TCustomQuennet, TFloatingEdit)
  DECLARE_MESSAGE_MAP
public:
  explicit TCustomQuennet(TComponent* owner);
  ~TCustomQuennet() override;

  // ---- Cell geometry (positions 1-based; S is a text or a format)
  static bool IsValidSeparator(char ch) { return Byte(ch) >= 32 && Byte(ch) <= 47; }
  // 1 plus the separator runs beginning at positions 1 to length-1; 0 for an empty S.
  static int GetTotalCells(const std::string& s);
  // 1 plus the separator runs beginning before Pos.
  static int GetCellNumber(const std::string& s, int pos);
  static int GetCellStart(int i, const std::string& s);
  static int GetCellEnd(int i, const std::string& s);
  static void GetCellValue(int i, const std::string& s, std::string& value);
  static void GetSeparator(int i, const std::string& s, std::string& sep);
  static TCellType GetCellType(int i, const std::string& format);
  static bool IsValidInteger(const std::string& s);
  static bool IsValidCellData(const std::string& v, TCellType kind);
  static bool IsZeroOK(const std::string& v, TCellType kind);
  // Checks of partial dates (0 = part not set).
  static bool IsValidMonth(Word month, Word day, Word year);
  static bool IsValidDay(Word month, Word day, Word year);
  static bool IsValidYear(Word month, Word day, Word year);

  // ---- Reading and writing cells
  Word GetCell(int i, TCellType kind, const std::string& s) const;
  void SetCell(int i, TCellType kind, std::string& s, const std::string& format, int value);
  void CopyFormat(std::string& s, const std::string& format);
  void AdvanceToNextCell(int i, std::string& s, int& selStart, int& selLength);
  void SetMonthCell(std::string& s, const std::string& format, int value);
  void SetDayCell(std::string& s, const std::string& format, int value);
  void SetDayNameCell(std::string& s, const std::string& format, int value);
  void SetYearCell(std::string& s, const std::string& format, int value);
  void ResetDayNameCell(std::string& s, const std::string& format);
  void ResetDayCell(std::string& s, const std::string& format, int weekday);
  virtual void SetDayLow(std::string& s, const std::string& format, Word value);
  virtual void SetMonthLow(std::string& s, const std::string& format, Word value);
  virtual void SetYearLow(std::string& s, const std::string& format, Word value);

  // ---- Date parts and state
  TDateTime GetDate() const { return date_; }
  void SetDate(TDateTime value);
  Word GetDay() const { return day_; }
  void SetDay(Word value);
  Word GetMonth() const { return month_; }
  void SetMonth(Word value);
  Word GetYear() const { return year_; }
  void SetYear(Word value);
  bool GetIsBlank() const { return isBlank_; }
  void SetIsBlank(bool value);
  virtual void ClearDate();
  const std::string& GetCurrentFormat() const { return currentFormat_; }
  void SetCurrentFormat(const std::string& format);
  int GetEditingCell() const { return editingCell_; }
  bool GetHasMonthCell() const { return hasMonthCell_; }
  bool GetHasDayCell() const { return hasDayCell_; }
  bool GetHasYearCell() const { return hasYearCell_; }
  bool GetEditTracking() const { return editTracking_; }
  void SetEditTracking(bool v) { editTracking_ = v; }
  int GetNumCells();
  TCellType GetCellTypes(int index);
  std::string GetCellValues(int index);

  // ---- Formats
  virtual std::string GetCustomDisplayFormat();
  virtual void SetCustomDisplayFormat(const std::string& s);
  virtual std::string GetCustomEditFormat();
  virtual void SetCustomEditFormat(const std::string& s);
  const std::string& GetCustomDisplayFormatString() const { return customDisplayFormat_; }
  const std::string& GetCustomEditFormatString() const { return customEditFormat_; }
  TDisplayFormat GetDisplayFormat() const { return displayFormat_; }
  void SetDisplayFormat(TDisplayFormat value);
  TEditFormat GetEditFormat() const { return editFormat_; }
  void SetEditFormat(TEditFormat value);

  // ---- Keyboard, mouse, focus
  bool GetEditing() const { return editing_; }
  virtual void SetEditing(bool value);
  virtual void InitControl();
  virtual void UndoChanges();
  virtual void DoOnBadDate(TBadDateAction& action);
  TBadDateAction DoExitChecking();
  void DoDefaultExit();
  int GetCurrentCell();
  void SetCurrentCell(int i);
  void SetNewText(std::string s, int selStart);
  void InsertCellData(char ch, std::string& s, int& selStart, int& selLength);
  bool GetCanBeBlank() const { return canBeBlank_; }
  void SetCanBeBlank(bool v) { canBeBlank_ = v; }
  Word GetUndoMonth() const { return undoMonth_; }
  Word GetUndoDay() const { return undoDay_; }
  Word GetUndoYear() const { return undoYear_; }
  bool GetUndoBlank() const { return undoBlank_; }

  // ---- Component, button, calendar
  virtual void DropDown(TDropDownState state);
  void CloseUp() override;
  virtual TDropDownCalendar* Calendar() { return calendar_; }
  virtual bool CanDropDown() { return true; }
  bool GetDropDownButtonVisible();
  TCalendarOptions* GetCalendarOptions() const { return calendarOptions_; }
  void SetCalendarOptions(TCalendarOptions* v);
  TDateEditGridParent* GetGridParent() const { return gridParent_; }
  void SetGridParent(TDateEditGridParent* v);
  TAutoDropDown GetAutoDropDown() const { return autoDropDown_; }
  void SetAutoDropDown(TAutoDropDown v) { autoDropDown_ = v; }
  TBitmap* GetButtonBitmap() const { return buttonBitmap_; }
  void SetButtonBitmap(TBitmap* value);
  TCursor GetButtonCursor() const { return buttonCursor_; }
  void SetButtonCursor(TCursor v) { buttonCursor_ = v; }
  TButtonDisplay GetButtonDisplay() const { return buttonDisplay_; }
  void SetButtonDisplay(TButtonDisplay value);
  TDropDownButtonStyle GetButtonStyle() const { return buttonStyle_; }
  void SetButtonStyle(TDropDownButtonStyle value);
  TRect GetButtonRect() const { return buttonRect_; }
  // Paints a button with a two-halves glyph (left half enabled, right half disabled).
  void DrawButton(const TRect& r, TCanvas* canvas, TBitmap* bitmap, TColor replaceColour, bool enabled,
                  bool pressed);
  void SetFocused(bool value);

  void Loaded() override;
  void Notification(TComponent* component, TOperation operation) override;
  void KeyDown(Word& key, TShiftState shift) override;
  void KeyPress(char& key) override;

  TBadDateEvent OnBadDate;
  TDropDownEvent OnDropDown;
  TNotifyEvent OnCloseUp;

protected:
  friend class TDropDownCalendar;
  friend class TCalendarOptions;
  virtual void CreateCalendar();
  virtual void DoDropDown();
  virtual void DoCloseUp();
  bool ButtonShown() override { return GetDropDownButtonVisible(); }
  void DrawButtonFace(HDC) override { DrawDropDownButton(); }
  TRect PaintedButtonRect() override { return buttonRect_; }
  TWinControl* DropDownWindow() override { return calendar_; }
  void Change() override;
  void DrawDropDownButton();
  // Writes one cell of the family of Kind from the given parts (for texts built apart from
  // the control's own parts, as a copy in another grid row is).
  void BuildText(std::string& s, const std::string& format, Word year, Word month, Word day);

  // ---- Message handlers
  void CMEnter(TMessage& message);
  void CMExit(TMessage& message);
  void WMSize(TWMSize& message);
  void WMLButtonDown(TWMMouse& message);
  void WMLButtonDblClk(TWMMouse& message);
  void WMLButtonUp(TWMMouse& message);
  void WMMouseMove(TWMMouse& message);
  void CMFontChanged(TMessage& message);
  void CMColorChanged(TMessage& message);
  void CMCtl3DChanged(TMessage& message);

  bool refocusing_ = false;

private:
  void LoadButtonGlyph(const char* name);
  // Writes the text as the control's own change (the selection is set by the caller).
  void PutText(const std::string& s);
  void WriteFamily(std::string& s, const std::string& format, int value, bool (*family)(TCellType));
  bool ReplaceCells(std::string& s, const std::vector<TCellType>& kinds, int from, int value,
                    bool (*family)(TCellType));
  bool AppendMissingCells(std::string& s, const std::string& format);
  // Frees a calendar closed from inside its own mouse handling, once that has returned.
  void CMFreeCalendar(TMessage& message);

  std::string currentFormat_;
  Word month_ = 0;
  Word day_ = 0;
  Word year_ = 0;
  TDateTime date_ = 0;
  bool isBlank_ = false;
  int editingCell_ = 0;
  bool hasMonthCell_ = false;
  bool hasDayCell_ = false;
  bool hasYearCell_ = false;
  bool dayNameSync_ = false;
  bool editTracking_ = true;
  std::string customDisplayFormat_;
  std::string customEditFormat_;
  TDisplayFormat displayFormat_ = dfEditFormat;
  TEditFormat editFormat_ = efWindowsShort;

  bool editing_ = false;
  Word undoMonth_ = 0;
  Word undoDay_ = 0;
  Word undoYear_ = 0;
  bool undoBlank_ = false;
  bool canBeBlank_ = false;

  TDropDownCalendar* calendar_ = nullptr;
  TDropDownCalendar* closedCalendar_ = nullptr;
  TCalendarOptions* calendarOptions_ = nullptr;
  TDateEditGridParent* gridParent_ = nullptr;
  TAutoDropDown autoDropDown_ = adNever;
  TBitmap* buttonBitmap_ = nullptr;
  TButtonDisplay buttonDisplay_ = bdAlways;
  TDropDownButtonStyle buttonStyle_ = bsCalendar;
  TRect buttonRect_{};
};

// The published date edit.
class TQuennet : public TCustomQuennet {
  DECLARE_CLASS(TQuennet, TCustomQuennet)
public:
  explicit TQuennet(TComponent* owner) : TCustomQuennet(owner) {}
};
