// The drop-down list of the two data-aware combos: a data grid over the combo's list dataset
// (the lookup dataset of the lookup combo, the buffer of the search combo) that floats as a
// borderless top-level window under or over the combo, shows the LookupDisplay fields,
// highlights the record that matches the combo, follows the mouse like a list box and lets
// the user scroll without moving the combo's own record. The combo creates it when it drops
// down and frees it when it closes up; what differs between the combos goes through
// TDataDropDownCombo.
#pragma once
#include <brenwickset/IncMisc.h>
#include <dbctrls/DBGrids.h>

#include <string>
#include <vector>

// What the drop-down grid asks of its combo.
class TDataDropDownCombo {
public:
  virtual ~TDataDropDownCombo() = default;
  virtual TCustomBrenwick* ListCombo() = 0;
  virtual const std::string& ListDisplay() const = 0;
  virtual TField* ListDisplayField() = 0;
  virtual TDBDropDownOptions* ListOptions() = 0;
  // Whether a row may show highlighted (the combo found an accepted match).
  virtual bool ListMayHighlight() = 0;
  // Taken when scrolling begins: what identifies the record to keep highlighted.
  virtual std::string ListSaveScrollKey() = 0;
  // While scrolling: whether the link's active record is that record.
  virtual bool ListRowMatches(const std::string& key) = 0;
  // Scrolling ended (flag already cleared); highlightRow is the last highlighted row or -1.
  virtual void ListScrollingEnded(int highlightRow) = 0;
  // The user picked the link's active record with the mouse.
  virtual void ListRowPicked() = 0;
  // Whether layout changes pass on while the dataset is closed.
  virtual bool ListLayoutAlways() = 0;
};

class TDropDownGrid : public TCustomDBGrid {
  DECLARE_CLASS(TDropDownGrid, TCustomDBGrid)
  DECLARE_MESSAGE_MAP
public:
  explicit TDropDownGrid(TComponent* owner);
  TDataDropDownCombo* GetCombo() const { return combo_; }
  void SetCombo(TDataDropDownCombo* value) { combo_ = value; }
  bool GetScrolling() const { return scrolling_; }
  int GetHighlightRow() const { return highlightRow_; }
  void StartScrolling();
  void EndScrolling();
  // The key saved when scrolling began (the lookup combo's link value).
  const std::string& GetSavedLinkValue() const { return savedKey_; }

  void CreateParams(TCreateParams& params) override;
  void CreateWnd() override;
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
  void MouseMove(TShiftState shift, int x, int y) override;
  void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
  void KeyDown(Word& key, TShiftState shift) override { TCustomDBGrid::KeyDown(key, shift); }
  void LayoutChanged() override;
  // The list never takes the focus from its combo (which would close it).
  bool CanFocus() override { return false; }

protected:
  void DefineFieldMap() override;
  bool HighlightCell(int dataCol, int dataRow, const std::string& value, TGridDrawState state) override;
  void Scroll(int distance) override;
  void SetColumnAttributes() override;
  // The list sizes its columns for itself: unlike a data grid sized by the user, it leaves the
  // fields' display widths (which other grids over the dataset show) as they are.
  void ColWidthsChanged() override {}
  void WMSize(TWMSize& message);
  void WMLButtonUp(TWMMouse& message);
  void WMVScroll(TWMScroll& message);
  void WMMouseActivate(TMessage& message);

private:
  // Makes the grid row's record (rows counted with the title row) the link's active record
  // and tells the combo.
  void TakeRow(int gridRow);
  void SizeColumns();
  // Measures the values of the records the list holds; true when one is wider than any its
  // field showed before.
  bool MeasureValues();
  // Widens each column to the widest value its field has shown.
  void FitColumnsToValues();
  // Moves the list left when it runs past the screen's right edge.
  void KeepOnScreen();
  TDataDropDownCombo* combo_ = nullptr;
  bool scrolling_ = false;
  int highlightRow_ = -1;
  bool sizingColumns_ = false;
  std::vector<int> valueWidths_;
  std::string savedKey_;
};
