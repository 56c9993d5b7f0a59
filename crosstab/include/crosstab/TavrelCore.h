// TTavrelCore: the cross-tabulation engine of the cross-tab grid TDBTavrel. It keeps the
// cross setup (which dataset fields give the headings down the left, which the headings
// across the top, which the values, with captions and aggregations), reads a dataset into
// key lists and value stores, lays out the heading cells and subtotal lines, and computes
// the subtotals and totals. The grid owns one and draws from it; nothing here paints.
//
// Coordinates are logical grid cells (column, row), fixed heading cells included. Data cell
// (c, r) of value field v is entry c + r * W of value store v, W being GetColCount().
//
// Bad requests are refused with an information box (error box for SetCrossCounts) through
// the window layer's MessageBox; a refused activation leaves the engine inactive.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include <classes/Events.h>
#include <classes/SetOf.h>
#include <crosstab/Doubles.h>
#include <rtl/Object.h>
#include <rtl/Strings.h>

class TComponent;
class TDataSet;
class TDataSource;
class TStrings;
class TStringList;

enum TTavrelOption {
  goTavrelAutoColWidth, goTavrelColSizing, goTavrelHeadings, goTavrelHorzLine,
  goTavrelShrinkExpand, goTavrelRowSizing, goTavrelRunTimeDragging, goTavrelVertLine
};
using TTavrelOptions = SetOf<TTavrelOption>;

// Aggregation of a value field, as held per field.
enum TTavrelAggregation { agSum = 0, agMax = 1, agMin = 2, agAvg = 3, agCount = 4 };

// Called once per cross field after the keys are collected; the handler may reorder, edit,
// remove or add keys in Vals, or point Vals at a list of its own (whose texts are then
// copied; the engine does not take it over).
using TCFDataLoadedEvent = TEvent<void(TObject* Sender, int Index, TStringList*& Vals)>;

class TTavrelCore : public TObject {
public:
  static constexpr int MaxCrossFields = 10;
  static constexpr int MaxValueFields = 5;
  static constexpr int MaxSubtotalPositions = 998;
  static constexpr int MaxAxisOffset = 32767;
  // The most cells (heading cells included) a table may have; checked before allocating.
  static constexpr std::int64_t MaxCells = 10'000'000;

  // host: the component whose state (designing, loading) decides what may be set, and the
  // sender of events; may be null (run time, the engine itself as sender).
  explicit TTavrelCore(TComponent* host = nullptr);
  ~TTavrelCore() override;

  // ---- Options
  bool GetAggrRowColumn() const { return aggrRowColumn_; }
  void SetAggrRowColumn(bool v) { aggrRowColumn_ = v; }
  TTavrelOptions GetTavrelOptions() const { return options_; }
  void SetTavrelOptions(TTavrelOptions v) { options_ = v; }
  const std::string& GetAggrCaption() const { return aggrCaption_; }
  void SetAggrCaption(const std::string& v) { aggrCaption_ = v; }
  const std::string& GetAggrSubCaption() const { return aggrSubCaption_; }
  void SetAggrSubCaption(const std::string& v) { aggrSubCaption_ = v; }
  const std::string& GetNullCaption() const { return nullCaption_; }
  void SetNullCaption(const std::string& v) { nullCaption_ = v; }
  int GetFPDigits() const { return fpDigits_; }
  void SetFPDigits(int v) { fpDigits_ = v; }
  TFloatFormat GetFPFormat() const { return fpFormat_; }
  void SetFPFormat(TFloatFormat v) { fpFormat_ = v; }
  int GetFPPrecision() const { return fpPrecision_; }
  void SetFPPrecision(int v) { fpPrecision_ = v; }

  TCFDataLoadedEvent OnCFDataLoaded;

  // ---- Cross setup
  TStrings* GetCrossSetup() const;
  // Only in the designer (or while loading) and only while inactive; replaces the lines
  // by a copy of value.
  void SetCrossSetup(TStrings* value);
  // Reads counts, names, captions and aggregations from the setup.
  void LoadSetup();
  // Rebuilds the setup from the fields of source's dataset (cleared without a source or
  // dataset).
  void BuildDefaultSetup(TDataSource* source);
  void BuildDefaultSetup(TDataSet* dataSet);
  // True when the dataset's field names are exactly (case-sensitively, in order and number)
  // the setup's field names.
  bool SetupMatchesFields(TDataSet* dataSet) const;
  // Re-splits the same fields: ncols column fields, nrows row fields, nvals value fields,
  // with new aggregation names (empty: keep them).
  void SetCrossCounts(int ncols, int nrows, const std::vector<std::string>& aggregations, int nvals);

  int GetCrossCols() const { return ncols_; }
  int GetCrossRows() const { return nrows_; }
  int GetValueCount() const { return nvals_; }
  TStrings* GetFieldNames() const;
  TStrings* GetCaptions() const;
  TTavrelAggregation GetAggregation(int valueField) const;

  // ---- Activation
  bool GetActive() const { return active_; }
  // Checks the source, loads the dataset, lays out and computes the totals. Returns false
  // (after an information box) and stays inactive when anything is refused.
  bool Activate(TDataSource* source);
  // Clears cells and values and shrinks to the empty 2 x 2 layout; keys are kept.
  void Deactivate();
  // The loading step of activation (also usable on its own for a dataset).
  bool LoadCrossData(TDataSet* dataSet);

  // ---- Layout
  int GetFixedCols() const { return fixedCols_; }
  int GetFixedRows() const { return fixedRows_; }
  int GetColCount() const { return colCount_; }
  int GetRowCount() const { return rowCount_; }
  // Cross field i (setup order): its keys, stride and subtotal count.
  TStringList* GetKeys(int i) const;
  int GetKeyCount(int i) const;
  int GetStride(int i) const { return (i >= 0 && i < MaxCrossFields) ? stride_[i] : 0; }
  int GetSubtotalCount(int i) const { return (i >= 0 && i < MaxCrossFields) ? subtotals_[i] : 0; }
  // The subtotal offsets along its axis recorded for level i (cross field order).
  const std::vector<int>& GetSubtotalPositions(int level) const;

  // ---- Cells
  // The stored text of a logical cell; an empty data cell gives NullCaption.
  std::string CellKind(int col, int row) const;
  void SetCellText(int col, int row, const std::string& text);
  // The values of all value fields of a data cell, joined by ",".
  std::string ValueText(int col, int row) const;
  bool HasValue(int valueField, int col, int row) const;
  double GetValue(int valueField, int col, int row) const;
  // Sets one value (as an edit of the cell; it counts as one record for averages).
  void SetValue(int valueField, int col, int row, double value);
  // The stores behind the cells: values, and for each cell the number of records behind it
  // (the weight of an average).
  TDoubles* GetValueStore(int valueField);
  TDoubles* GetWeightStore(int valueField);

  // ---- Steps of a layout, for callers that re-arrange cells themselves
  // Strides, counts and sizes from the key lists; refuses (information box, false) a table
  // beyond the limits.
  bool LayoutAxes();
  void WriteCornerAndCaptions();
  void WriteHeadingLabels();
  void ComputeTotals();
  // A re-arrangement's split of the same cross fields between the two axes (ncols + nrows
  // stays); the setup lines are left as they are, so the next activation reads them again.
  void SetCrossSplit(int ncols, int nrows) { ncols_ = ncols; nrows_ = nrows; }
  // Forgets every stored heading text.
  void ClearCellTexts() { cellText_.clear(); }

private:
  void Reset();
  void Inform(const std::string& text) const;
  void ShowError(const std::string& text) const;
  // Reads the counts of lines 0 to 2; the text naming the first that is no count, or empty.
  std::string ReadSetupCounts(int (&counts)[3]) const;
  bool Designing() const;
  TObject* Sender();
  std::int64_t CellIndex(int col, int row) const {
    return static_cast<std::int64_t>(col) + static_cast<std::int64_t>(row) * colCount_;
  }
  void WriteAxisLabels(bool vertical);
  void TotalAxis(bool vertical);

  TComponent* host_;
  std::unique_ptr<TStringList> setup_, fieldNames_, captions_;
  std::unique_ptr<TStringList> keys_[MaxCrossFields];
  TDoubles values_[MaxValueFields];
  TDoubles weights_[MaxValueFields];
  TTavrelAggregation aggr_[MaxValueFields] = {};
  std::unordered_map<std::uint64_t, std::string> cellText_;
  std::vector<int> positions_[MaxCrossFields];
  int stride_[MaxCrossFields] = {};
  int subtotals_[MaxCrossFields] = {};
  int ncols_ = 0, nrows_ = 0, nvals_ = 0;
  int fixedCols_ = 1, fixedRows_ = 1, colCount_ = 2, rowCount_ = 2;
  int axisLength_[2] = {0, 0};  // [0] vertical (data rows), [1] horizontal (data columns)
  bool active_ = false;
  bool aggrRowColumn_ = true;
  TTavrelOptions options_{goTavrelHeadings, goTavrelHorzLine, goTavrelShrinkExpand,
                          goTavrelRunTimeDragging, goTavrelVertLine};
  std::string aggrCaption_, aggrSubCaption_, nullCaption_;
  int fpDigits_ = 0, fpPrecision_ = 10;
  TFloatFormat fpFormat_ = ffFixed;
  std::string setupProblem_;  // why the setup cannot be used; empty when it can
};
