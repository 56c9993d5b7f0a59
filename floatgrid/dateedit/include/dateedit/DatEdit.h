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
#include <gridfloat/DropDownLook.h>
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

// Every setting of how the calendar draws its days, headers and month bar: its property, type,
// member of TCalendarLook and default. The options keep them and hand them whole to each new
// calendar, which paints with them.
#define QUENNET_CALENDAR_LOOK(X) \
  X(DayBevel, TPanelBevel, dayBevel, bvNone) \
  X(DayBevelWidth, int, dayBevelWidth, 1) \
  X(DayBorderStyle, TBorderStyle, dayBorderStyle, bsNone) \
  X(DayColor, TColor, dayColor, clBtnFace) \
  X(DayHeaderBevel, TPanelBevel, dayHeaderBevel, bvRaised) \
  X(DayHeaderBevelWidth, int, dayHeaderBevelWidth, 1) \
  X(DayHeaderColor, TColor, dayHeaderColor, clBtnFace) \
  X(MonthBevel, TPanelBevel, monthBevel, bvNone) \
  X(MonthBevelWidth, int, monthBevelWidth, 1) \
  X(NonMonthDays, bool, nonMonthDays, false) \
  X(NonMonthDaysBevel, TPanelBevel, nonMonthDaysBevel, bvNone) \
  X(NonMonthDaysBevelWidth, int, nonMonthDaysBevelWidth, 1) \
  X(NonMonthDaysColorBK, TColor, nonMonthDaysColorBK, clBtnFace) \
  X(NonMonthDaysColorText, TColor, nonMonthDaysColorText, clBlack) \
  X(SaturdayTextColor, TColor, saturdayTextColor, clBlack) \
  X(SelectedDayBevel, TPanelBevel, selectedDayBevel, bvRaised) \
  X(SelectedDayBevelWidth, int, selectedDayBevelWidth, 1) \
  X(SelectedDayBorderStyle, TBorderStyle, selectedDayBorderStyle, bsSingle) \
  X(SelectedDayColor, TColor, selectedDayColor, TColor(16711680)) \
  X(ShowMonthButtons, bool, showMonthButtons, true) \
  X(ShowYearButtons, bool, showYearButtons, true) \
  X(SundayTextColor, TColor, sundayTextColor, clBlack)

struct TCalendarLook {
#define QUENNET_LOOK_MEMBER(Name, Type, member, initial) Type member = initial;
  QUENNET_CALENDAR_LOOK(QUENNET_LOOK_MEMBER)
#undef QUENNET_LOOK_MEMBER
};

// The calendar's look, published as the edit's CalendarOptions: kept while no calendar exists
// and applied to each new one; every change reaches a shown calendar at once.
class TCalendarOptions : public TDropDownLook {
  DECLARE_CLASS(TCalendarOptions, TDropDownLook)
public:
  explicit TCalendarOptions(TCustomQuennet* dateEdit);
  ~TCalendarOptions() override;

  // Applies every option (and the edit's day, month and year) to the edit's calendar.
  virtual void IniTDropDownCalendar();

  TCustomQuennet* GetDateEdit() const { return dateEdit_; }
#define QUENNET_LOOK_ACCESSORS(Name, Type, member, initial) \
  Type Get##Name() const { return look_.member; }           \
  void Set##Name(Type v);
  QUENNET_CALENDAR_LOOK(QUENNET_LOOK_ACCESSORS)
#undef QUENNET_LOOK_ACCESSORS
  TFont* GetDateFont() const { return dateFont_; }
  void SetDateFont(TFont* v);
  TFont* GetDayFont() const { return dayFont_; }
  void SetDayFont(TFont* v);
  TFont* GetDayHeaderFont() const { return dayHeaderFont_; }
  void SetDayHeaderFont(TFont* v);
  TFont* GetSelectedDayFont() const { return selectedDayFont_; }
  void SetSelectedDayFont(TFont* v);
  TStartOfWeek GetStartOfWeek() const { return startOfWeek_; }
  void SetStartOfWeek(TStartOfWeek v);

protected:
  void ShowCtl3D(TWinControl* window, bool value) override;
  void ShowParentCtl3D(TWinControl* window, bool value) override;
  void TakeEditFont() override;
  void ShowEditFont(TWinControl* window) override;

private:
  TDropDownCalendar* Cal() const;
  // Takes the edit's font into the four fonts (header bold, selected day white).
  static void CopyEditFont(TCustomQuennet* edit, TFont* date, TFont* day, TFont* header, TFont* selected);

  TCustomQuennet* dateEdit_;
  TFont* dateFont_;
  TFont* dayFont_;
  TFont* dayHeaderFont_;
  TFont* selectedDayFont_;
  TCalendarLook look_;
  TStartOfWeek startOfWeek_ = swSunday;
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
  void SetDayFont(TFont* v);
  void SetDayHeaderFont(TFont* v);
  void SetSelectedDayFont(TFont* v);
  // Takes every setting of the look at once.
  void SetLook(const TCalendarLook& look);
  TFont* GetDateFont() const { return dateFont_; }
  TFont* GetDayFont() const { return dayFont_; }
  TFont* GetDayHeaderFont() const { return dayHeaderFont_; }
  TFont* GetSelectedDayFont() const { return selectedDayFont_; }
  const TCalendarLook& GetLook() const { return look_; }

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
  TCalendarLook look_;
  TStartOfWeek startOfWeek_ = swSunday;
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
  Word GetUndoMonth() const { return undoMonth_; }
  Word GetUndoDay() const { return undoDay_; }
  Word GetUndoYear() const { return undoYear_; }
  bool GetUndoBlank() const { return undoBlank_; }

  // ---- Component, button, calendar
  virtual TDropDownCalendar* Calendar() { return calendar_; }
  TWinControl* DropDownWindow() override { return calendar_; }
  bool GetDropDownButtonVisible();
  TCalendarOptions* GetCalendarOptions() const { return calendarOptions_; }
  void SetCalendarOptions(TCalendarOptions* v);
  TDateEditGridParent* GetGridParent() const { return gridParent_; }
  void SetGridParent(TDateEditGridParent* v);
  TBitmap* GetButtonBitmap() const { return buttonBitmap_; }
  void SetButtonBitmap(TBitmap* value);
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

protected:
  friend class TDropDownCalendar;
  friend class TCalendarOptions;
  virtual void CreateCalendar();
  void CreateDropDown() override { CreateCalendar(); }
  void DoDropDown(TDropDownState state) override;
  void DoCloseUp() override;
  TDropDownLook* DropDownLook() override { return calendarOptions_; }
  bool ButtonShown() override { return GetDropDownButtonVisible(); }
  void DrawButtonFace(HDC) override { DrawDropDownButton(); }
  TRect PaintedButtonRect() override { return buttonRect_; }
  // The focus for a press on the button goes through SetFocused (which, when the edit already
  // has it, draws the button released).
  bool FocusForButton() override;
  WPARAM HandedPressKeys() override { return MK_LBUTTON; }
  void Change() override;
  // Neither loading nor designed nor otherwise in a component state of its own: the free-
  // notification mark (a data-aware edit has it for its data source, an edit floating over a
  // grid for the grid) is no such state.
  bool AtRunTime() const;
  void DrawDropDownButton();
  // Writes one cell of the family of Kind from the given parts (for texts built apart from
  // the control's own parts, as a copy in another grid row is).
  void BuildText(std::string& s, const std::string& format, Word year, Word month, Word day);

  // ---- Message handlers
  void CMEnter(TMessage& message);
  void CMExit(TMessage& message);
  void WMLButtonUp(TWMMouse& message);

  bool refocusing_ = false;

private:
  void LoadButtonGlyph(const char* name);
  void BlankWithoutEditing();
  // Writes the text as the control's own change (the selection is set by the caller).
  void PutText(const std::string& s);
  void WriteFamily(std::string& s, const std::string& format, int value, bool (*family)(TCellType));
  bool ReplaceCells(std::string& s, const std::vector<TCellType>& kinds, int from, int value,
                    bool (*family)(TCellType));
  bool AppendMissingCells(std::string& s, const std::string& format);
  // Frees a calendar closed from inside its own mouse handling, once that has returned.
  void CMFreeCalendar(TMessage& message);
  void CMTextChanged(TMessage& message);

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

  TDropDownCalendar* calendar_ = nullptr;
  TDropDownCalendar* closedCalendar_ = nullptr;
  TCalendarOptions* calendarOptions_ = nullptr;
  TDateEditGridParent* gridParent_ = nullptr;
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
