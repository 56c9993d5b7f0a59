// The grid combo: TTamsard, a single-line edit with a small drop-down button whose list is a
// string grid (TPopupGrid) of rows with a hidden value column (data column 0) and one or more
// display columns (data column 1 is the text the edit shows).
//
// TStringGridP is the grid: its data columns are shifted by one against its visible columns
// (visible column c shows data column c + 1), it keeps the current Value and DisplayValue,
// finds rows by either, sorts by a column, fills row by row (AddRow) and sizes itself to its
// data. It keeps its own cell storage, since data columns lie past the visible ones.
// TPopupGrid is that grid as a top-level tool window that never takes the focus.
#pragma once
#include <vcl/Buttons.h>
#include <vcl/Grids.h>
#include <vcl/Menus.h>
#include <vcl/StdCtrls.h>

#include <initializer_list>
#include <map>
#include <string>
#include <vector>

// The styles repeat identifiers of the control library's TComboBoxStyle and of the
// incremental-search combos with other values: a scoped enumeration streamed by bare name.
enum class TTamsardStyle { csDropDown, csDropDownList, csIncSearch, csIncSrchEdit };
ENUM_TYPE_INFO(TTamsardStyle, csDropDown, csDropDownList, csIncSearch, csIncSrchEdit)
// The control library already names its alignment TLeftRight: the unit's own types live in a
// namespace of the unit, named Dblup1a::TLeftRight in code and TLeftRight in type information.
namespace Dblup1a {
enum class TLeftRight { Left, Right };
ENUM_TYPE_INFO(TLeftRight, Left, Right)
enum class TBelowAbove { Below, Above };
ENUM_TYPE_INFO(TBelowAbove, Below, Above)
}  // namespace Dblup1a
using TTamsardAlign = Dblup1a::TLeftRight;
using TTamsardTop = Dblup1a::TBelowAbove;
enum TStringGridPOptions { loColLines, loRowLines, loThumbTracking };
ENUM_TYPE_INFO(TStringGridPOptions, loColLines, loRowLines, loThumbTracking)
using TStringGridPOptionss = SetOf<TStringGridPOptions>;

using TNewLookUpRecEvent = TEvent<void(TObject* Sender, bool& Cancelled)>;
using TLookupRecChangedEvent = TEvent<void(TObject* Sender, bool byIncSearch)>;

using TDrawGridP = TDrawGrid;
class TStringGridP;
class TTamsard;

// A data column or a row of a TStringGridP as a string list: a column counts the grid's rows,
// a row its data columns 0 to ColCount - 1 (indexes past that still reach their cell). Add on
// a column stores into its first empty cell and answers the row, or -1 when none is empty.
class TStringGridPStrings : public TStrings {
public:
  TStringGridPStrings(TStringGridP* grid, bool isRow, int index) : grid_(grid), isRow_(isRow), index_(index) {}
  std::string Get(Integer index) override;
  void Put(Integer index, const std::string& s) override;
  TObject* GetObject(Integer index) override;
  void PutObject(Integer index, TObject* object) override;
  Integer GetCount() override;
  Integer Add(const std::string& s) override;
  void Insert(Integer index, const std::string& s) override;
  void Delete(Integer index) override;
  void Clear() override;

private:
  TStringGridP* grid_;
  bool isRow_;
  int index_;
};

class TStringGridP : public TDrawGridP {
  DECLARE_CLASS(TStringGridP, TDrawGridP)
public:
  explicit TStringGridP(TComponent* owner);
  ~TStringGridP() override;

  // ---- Cells (any data column, also beyond the visible ones; unwritten cells read empty)
  std::string GetCells(int aCol, int aRow) const;
  void SetCells(int aCol, int aRow, const std::string& value);
  TObject* GetObjects(int aCol, int aRow) const;
  void SetObjects(int aCol, int aRow, TObject* value);
  TStrings* GetCols(int index);
  TStrings* GetRows(int index);

  // Fills the first row whose cells of the given data columns are all empty (an empty value
  // is stored as " "); the row, or -1 when no row is free (nothing is stored then).
  int AddRow(std::initializer_list<std::string> values);
  int AddRow(const std::vector<std::string>& values);
  void ClearGridData();
  void SizeGridToData() { LayoutChanged(); }

  virtual void SetColumnAttributes();
  virtual void LayoutChanged();
  virtual bool CanEdit() { return true; }
  virtual void ListClick();
  // Ascending selection sort by data column aCol; the current row follows its content.
  virtual void SortList(int aCol);

  TStringGridPOptionss GetListOptions() const { return listOptions_; }
  void SetListOptions(TStringGridPOptionss value);
  const std::string& GetValue() const { return value_; }
  void SetValue(const std::string& s);
  const std::string& GetDisplayValue() const { return displayValue_; }
  void SetDisplayValue(const std::string& s);
  bool GetLookupActive() const { return lookupActive_; }
  void SetLookupActive(bool value) { lookupActive_ = value; }
  bool GetIsSorted() const { return isSorted_; }
  void SetIsSorted(bool value) { isSorted_ = value; }
  bool GetFound() const { return found_; }
  int GetDataWidth() const { return dataWidth_; }
  // The first row from FixedRows on whose display text (data column 1) is not ordered before
  // s (AnsiCompareText(s, text) <= 0), or RowCount when none is: a binary search while the
  // rows are known to stand in display order, else a scan.
  int FirstRowNotBefore(const std::string& s) const;
  // Clears both current texts (the combo's "clear the display value").
  void ClearValues() { value_.clear(); displayValue_.clear(); }

  TNotifyEvent OnListPick;

  std::string GetEditText(int aCol, int aRow) override { return GetCells(aCol + 1, aRow); }
  void SetEditText(int aCol, int aRow, const std::string& value) override { SetCells(aCol + 1, aRow, value); }
  void CreateWnd() override;
  void KeyDown(Word& key, TShiftState shift) override;
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
  void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;

protected:
  void DrawCell(int aCol, int aRow, TRect rect, TGridDrawState state) override;
  void LocateValue();

private:
  friend class TStringGridPStrings;
  struct Cell {
    std::string text;
    TObject* object = nullptr;
  };
  const Cell* Find(int aCol, int aRow) const;
  // True while the rows FixedRows..RowCount-1 stand as SortList(1) left them. IsSorted cannot
  // tell: it is a caller's flag, set by a sort by any column and kept when cells change.
  bool DisplayColumnOrdered() const;
  // Cells by data column, then row.
  std::map<int, std::map<int, Cell>> cells_;
  std::map<int, TStringGridPStrings*> rowViews_, colViews_;
  TStringGridPOptionss listOptions_;
  std::string value_, displayValue_;
  bool lookupActive_ = false;
  bool isSorted_ = false;
  bool found_ = false;
  int dataWidth_ = 0;
  int addHint_ = 0;  // rows before it hold a value in data column 0
  // The row range SortList(1) ordered; -1 once a display cell is written or rows move otherwise.
  int orderedFixed_ = -1, orderedCount_ = -1;
};

// The drop-down list of a TTamsard: a tool window on the desktop, placed in screen
// coordinates, drawing its selection as focused while the keyboard focus stays in the edit.
class TPopupGrid : public TStringGridP {
  DECLARE_CLASS(TPopupGrid, TStringGridP)
  DECLARE_MESSAGE_MAP
public:
  explicit TPopupGrid(TComponent* owner);
  TTamsard* GetCombo() const { return combo_; }
  void SetCombo(TTamsard* combo) { combo_ = combo; }
  void CreateParams(TCreateParams& params) override;
  void CreateWnd() override;
  bool CanEdit() override;
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;

protected:
  void WMLButtonUp(TWMMouse& message);
  void WMMouseActivate(TMessage& message);

private:
  TTamsard* combo_ = nullptr;
};

// The combo's button: a speed button that opens and closes the list and hands a drag on to it.
class TComboButton : public TSpeedButton {
  DECLARE_CLASS(TComboButton, TSpeedButton)
public:
  explicit TComboButton(TComponent* owner) : TSpeedButton(owner) {}
  TTamsard* Combo();
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
  void MouseMove(TShiftState shift, int x, int y) override;
};

class TTamsard : public TCustomEdit {
  DECLARE_CLASS(TTamsard, TCustomEdit)
  DECLARE_MESSAGE_MAP
public:
  explicit TTamsard(TComponent* owner);
  ~TTamsard() override;

  // ---- Filling the list
  int AddRow(std::initializer_list<std::string> values);
  int AddRow(const std::vector<std::string>& values);
  void ClearGridData();
  void SizeGridToData();
  void SortList();

  // ---- Values
  std::string GetValue();
  void SetValue(const std::string& s);
  std::string GetDisplayValue() { return GetText(); }
  void SetDisplayValue(const std::string& s);
  const std::string& GetSearchValue() const { return searchValue_; }
  void SetSearchValue(const std::string& s) { if (s != searchValue_) searchValue_ = s; }
  bool GetIsSorted() const { return list_->GetIsSorted(); }
  bool GetListVisible() const { return list_->GetVisible(); }
  TPopupGrid* GetList() const { return list_; }
  TWinControl* GetButtonPanel() const { return panel_; }
  TComboButton* GetButton() const { return button_; }

  // ---- Published properties
  bool GetAutoDropDown() const { return autoDropDown_; }
  void SetAutoDropDown(bool v) { autoDropDown_ = v; }
  // The visible columns of the list (one meaning for reading and writing).
  int GetColCount() const { return list_->GetColCount(); }
  void SetColCount(int value) { list_->SetColCount(value); }
  int GetDefaultRowHeight() const { return list_->GetDefaultRowHeight(); }
  void SetDefaultRowHeight(int v) { list_->SetDefaultRowHeight(v); }
  TTamsardAlign GetDropDownAlign() const { return dropDownAlign_; }
  void SetDropDownAlign(TTamsardAlign v) { dropDownAlign_ = v; }
  int GetDropDownCount() const { return dropDownCount_; }
  void SetDropDownCount(int v) { dropDownCount_ = v; }
  TTamsardTop GetDropDownTop() const { return dropDownTop_; }
  void SetDropDownTop(TTamsardTop v) { dropDownTop_ = v; }
  int GetDropDownWidth() const { return dropDownWidth_; }
  void SetDropDownWidth(int v) { dropDownWidth_ = v; }
  int GetFixedRows() const { return list_->GetFixedRows(); }
  void SetFixedRows(int v) { list_->SetFixedRows(v); }
  TColor GetListColor() const { return list_->GetColor(); }
  void SetListColor(TColor v) { list_->SetColor(v); }
  bool GetListDefaultDrawing() const { return list_->GetDefaultDrawing(); }
  void SetListDefaultDrawing(bool v) { list_->SetDefaultDrawing(v); }
  TFont* GetListFont() const { return list_->GetFont(); }
  void SetListFont(TFont* v) { list_->SetFont(v); }
  TCursor GetListCursor() const { return list_->GetCursor(); }
  void SetListCursor(TCursor v) { list_->SetCursor(v); }
  TCursor GetButtonCursor() const;
  void SetButtonCursor(TCursor v);
  bool GetLookupActive() const { return list_->GetLookupActive(); }
  void SetLookupActive(bool v) { list_->SetLookupActive(v); }
  TStringGridPOptionss GetOptions() const { return list_->GetListOptions(); }
  void SetOptions(TStringGridPOptionss v) { list_->SetListOptions(v); }
  int GetRowCount() const { return list_->GetRowCount(); }
  void SetRowCount(int v) { list_->SetRowCount(v); }
  bool GetShowSpeedButton() const { return showSpeedButton_; }
  void SetShowSpeedButton(bool value);
  TTamsardStyle GetStyle() const { return style_; }
  void SetStyle(TTamsardStyle v) { style_ = v; }
  TColor GetTitleColor() const { return list_->GetFixedColor(); }
  void SetTitleColor(TColor v) { list_->SetFixedColor(v); }

  // ---- Forwarders to the list
  std::string GetCells(int aCol, int aRow) const { return list_->GetCells(aCol, aRow); }
  void SetCells(int aCol, int aRow, const std::string& v) { list_->SetCells(aCol, aRow, v); }
  TStrings* GetCols(int index) { return list_->GetCols(index); }
  TStrings* GetRows(int index) { return list_->GetRows(index); }
  TObject* GetObjects(int aCol, int aRow) const { return list_->GetObjects(aCol, aRow); }
  void SetObjects(int aCol, int aRow, TObject* v) { list_->SetObjects(aCol, aRow, v); }
  int GetRowHeights(int index) const { return list_->GetRowHeights(index); }
  void SetRowHeights(int index, int v) { list_->SetRowHeights(index, v); }
  int GetCol() const { return list_->GetCol(); }
  int GetRow() const { return list_->GetRow(); }
  TCanvas* GetListCanvas() const { return list_->GetCanvas(); }
  // Shifted by one: index 0 is the hidden value column (reads 0; writing it is refused with a
  // message box), index i > 0 the list's column i - 1.
  int GetColWidths(int index) const;
  void SetColWidths(int index, int value);

  TNotifyEvent OnAfterSearch;
  TNotifyEvent OnBeforeSearch;
  TDrawCellEvent& OnDrawCell() { return list_->OnDrawCell; }
  // The list's cell-drawing event, published under the combo's name.
  TDrawCellEvent GetOnDrawCell() const { return list_->OnDrawCell; }
  void SetOnDrawCell(TDrawCellEvent value) { list_->OnDrawCell = value; }
  TNotifyEvent OnDropDown;
  TLookupRecChangedEvent OnLookupRecChanged;
  TNewLookUpRecEvent OnNewLookupRec;

  // ---- Editing hooks (the data-aware combo binds them to a field)
  virtual bool CanEdit();
  virtual bool CanModify() { return false; }
  virtual void edit() {}
  virtual bool Editable();
  virtual bool editing() { return true; }
  virtual void Reset();
  virtual void DataModified() {}
  virtual void UpdateRecord();

  virtual void EnterLookupRec();
  virtual void DropDown();
  virtual void CloseUp();
  void DoSearch();

  void Loaded() override;
  void CreateParams(TCreateParams& params) override;
  void CreateWnd() override;
  void KeyDown(Word& key, TShiftState shift) override;
  void KeyPress(char& key) override;
  void MouseMove(TShiftState shift, int x, int y) override;

  // The list's placement for a combo whose client origin is at p on a screen of screenW x
  // screenH: the rules of DropDown (exposed for tests of the placement table).
  static TRect PlaceList(TPoint p, int comboWidth, int comboHeight, int w, int h, int screenW, int screenH,
                         TTamsardAlign align, TTamsardTop top);

protected:
  friend class TComboButton;
  friend class TPopupGrid;
  void Change() override;
  void GridClick(TObject* sender);
  void ForwardDragToList(TControl* c, int x, int y);
  bool ScrollBarVisible(int bar);
  void SelectFrom(int p);
  void SelectCompletion();
  void SelectAllIfEditable();
  void UpdateEditRect();
  int GetMinHeight();
  void ClickToggle(TWMMouse& message);
  bool IncStyle() const { return style_ == TTamsardStyle::csIncSearch || style_ == TTamsardStyle::csIncSrchEdit; }
  void SetEditText(const std::string& s);
  void SetWindowTextQuiet(const std::string& s);
  void CreateButton();
  void FreeButton();

  void WMPaste(TMessage& message);
  void WMGetDlgCode(TMessage& message);
  void WMCut(TMessage& message);
  void WMKillFocus(TMessage& message);
  void WMSetFocus(TMessage& message);
  void WMSize(TWMSize& message);
  void WMPaint(TWMPaint& message);
  void WMLButtonDown(TWMMouse& message);
  void WMLButtonDblClk(TWMMouse& message);
  void WMLButtonUp(TWMMouse& message);
  void CMCancelMode(TCMCancelMode& message);
  void CMEnter(TMessage& message);
  void CMExit(TMessage& message);
  void CMFontChanged(TMessage& message);
  void CMEnabledChanged(TMessage& message);
  void CMTextChanged(TMessage& message);

  TPopupGrid* list_ = nullptr;
  TWinControl* panel_ = nullptr;
  TComboButton* button_ = nullptr;
  TControlCanvas* canvas_ = nullptr;
  std::string searchValue_;
  std::string entryText_;
  Word lastKey_ = 0;
  char lastChar_ = 0;
  bool completionShown_ = false;
  bool settingWindowText_ = false;
  int textTop_ = 0, textLeft_ = 0;
  bool autoDropDown_ = true;
  int dropDownCount_ = 8;
  TTamsardAlign dropDownAlign_ = TTamsardAlign::Right;
  TTamsardTop dropDownTop_ = TTamsardTop::Below;
  int dropDownWidth_ = 0;
  bool showSpeedButton_ = true;
  TTamsardStyle style_ = TTamsardStyle::csDropDown;
  TCursor buttonCursor_ = crDefault;
};

// Set once when the unit starts: the system reports version 3.10.
extern bool TamsardWindows310;
