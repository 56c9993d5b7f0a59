// The cross setup: construction of the engine, the setup lines and their parsing, the
// default setup from a dataset's fields and re-splitting the fields with SetCrossCounts.
//
// Setup lines: 0 ncols, 1 nrows, 2 nvals; then the n = ncols + nrows + nvals field names,
// the n captions and one aggregation name per value field.
#include <crosstab/TavrelCore.h>

#include <classes/Component.h>
#include <db/DB.h>
#include <rtl/StringList.h>
#include <win/System.h>

TTavrelCore::TTavrelCore(TComponent* host)
    : host_(host),
      setup_(std::make_unique<TStringList>()),
      fieldNames_(std::make_unique<TStringList>()),
      captions_(std::make_unique<TStringList>()) {
  // Every slot gets a list, used or not, so GetKeyCount and the loader can dereference any slot in
  // range without a null check.
  for (auto& k : keys_) k = std::make_unique<TStringList>();
}

// Destroying the unique_ptr members requires TStringList to be a complete type, which it is here
// through the include.
TTavrelCore::~TTavrelCore() = default;

void TTavrelCore::Inform(const std::string& text) const {
  MessageBox(nullptr, text.c_str(), "Information", MB_OK | MB_ICONINFORMATION);
}

void TTavrelCore::ShowError(const std::string& text) const {
  MessageBox(nullptr, text.c_str(), "Error", MB_OK | MB_ICONERROR);
}

// Loading and reading count as designing, so SetCrossSetup also accepts lines while the host is
// being streamed in. Without a host the answer is false.
bool TTavrelCore::Designing() const {
  if (host_ == nullptr) return false;
  TComponentState s = host_->GetComponentState();
  return s.Contains(csDesigning) || s.Contains(csLoading) || s.Contains(csReading);
}

// Event handlers receive the host as sender, or the engine itself when there is none.
TObject* TTavrelCore::Sender() { return host_ != nullptr ? static_cast<TObject*>(host_) : this; }

TStrings* TTavrelCore::GetCrossSetup() const { return setup_.get(); }
TStrings* TTavrelCore::GetFieldNames() const { return fieldNames_.get(); }
TStrings* TTavrelCore::GetCaptions() const { return captions_.get(); }

// The list remains owned by the engine, so callers must not delete it. An index out of range gives
// null.
TStringList* TTavrelCore::GetKeys(int i) const {
  return (i >= 0 && i < MaxCrossFields) ? keys_[i].get() : nullptr;
}

int TTavrelCore::GetKeyCount(int i) const {
  return (i >= 0 && i < MaxCrossFields) ? keys_[i]->GetCount() : 0;
}

TTavrelAggregation TTavrelCore::GetAggregation(int v) const {
  return (v >= 0 && v < MaxValueFields) ? aggr_[v] : agSum;
}

void TTavrelCore::SetCrossSetup(TStrings* value) {
  if (!Designing()) {
    Inform("CrossSetup property only can be changed on design time");
    return;
  }
  if (active_) {
    Inform("Can not perform the action when in active state");
    return;
  }
  // Only the lines are stored here. Counts, names and aggregations follow at the next LoadSetup,
  // which Activate runs before its checks.
  setup_->Assign(value);
}

namespace {

// The match is exact and in lower case: "Avg" or " avg" ends up as a sum, without any message.
// SetCrossCounts therefore checks names with LegalAggregation first.
TTavrelAggregation AggregationOf(const std::string& name) {
  if (name == "count") return agCount;
  if (name == "avg") return agAvg;
  if (name == "min") return agMin;
  if (name == "max") return agMax;
  return agSum;
}

bool LegalAggregation(const std::string& name) {
  return name == "sum" || name == "avg" || name == "min" || name == "max" || name == "count";
}

}  // namespace

// Returns an empty string on success, otherwise a message with the line counted from 1. Counts
// before the failing line have already been written by then, so callers must not use the array
// after a failure. The limit of 1000 per count keeps the sums and line indexes computed from them
// small.
std::string TTavrelCore::ReadSetupCounts(int (&counts)[3]) const {
  for (int i = 0; i < 3; ++i)
    if (i >= setup_->GetCount() || !TryStrToInt(Trim(setup_->Get(i)), counts[i]) || counts[i] < 0 ||
        counts[i] > 1000)
      return "CrossSetup line " + std::to_string(i + 1) + " is not a valid count";
  return {};
}

// Parses the setup lines into the counts, names, captions and aggregations. A problem is kept in
// setupProblem_ and not shown, so parsing stays silent until Activate refuses with that text.
void TTavrelCore::LoadSetup() {
  int lines = setup_->GetCount();
  setupProblem_.clear();
  if (lines <= 2) {
    // A setup of two lines or fewer is empty: no fields in any role.
    ncols_ = nrows_ = nvals_ = 0;
    fieldNames_->Clear();
    captions_->Clear();
    return;
  }
  int counts[3];
  setupProblem_ = ReadSetupCounts(counts);
  if (!setupProblem_.empty()) {
    ncols_ = nrows_ = nvals_ = 0;
    return;
  }
  ncols_ = counts[0];
  nrows_ = counts[1];
  nvals_ = counts[2];
  int n = ncols_ + nrows_ + nvals_;
  fieldNames_->Clear();
  captions_->Clear();
  for (int i = 0; i < n; ++i) {
    if (3 + i < lines) fieldNames_->Add(setup_->Get(3 + i));
    if (3 + n + i < lines) captions_->Add(setup_->Get(3 + n + i));
  }
  // Aggregation lines are not part of the required count, since an absent one means a sum. For n =
  // 4, 11 lines are enough.
  if (lines < 3 + 2 * n)
    setupProblem_ = "CrossSetup has " + std::to_string(lines) + " lines, " +
                    std::to_string(3 + 2 * n) + " needed for its field names and captions";
  // The aggregation lines are read only with AggrRowColumn; without it the kinds stay as
  // they are (a sum unless an earlier setup chose another).
  if (!aggrRowColumn_) return;
  for (int v = 0; v < MaxValueFields; ++v) {
    int line = 3 + 2 * n + v;
    if (v < nvals_) aggr_[v] = line < lines ? AggregationOf(setup_->Get(line)) : agSum;
  }
}

void TTavrelCore::BuildDefaultSetup(TDataSource* source) {
  if (active_) {
    Inform("Can not perform the action when in active state");
    return;
  }
  // Without a dataset the setup is emptied and parsed again, so the counts and names return to
  // none as well.
  if (source == nullptr || source->GetDataSet() == nullptr) {
    setup_->Clear();
    LoadSetup();
    return;
  }
  BuildDefaultSetup(source->GetDataSet());
}

void TTavrelCore::BuildDefaultSetup(TDataSet* dataSet) {
  if (active_) {
    Inform("Can not perform the action when in active state");
    return;
  }
  if (dataSet == nullptr) {
    setup_->Clear();
    LoadSetup();
    return;
  }
  TFieldDefs* defs = dataSet->GetFieldDefs();
  int k = defs->GetCount();
  // A dataset without field definitions leaves the current setup as it is.
  if (k == 0) return;
  if (k < 3) {
    Inform("The minimum number of fields for crossing process is 3");
    return;
  }
  setup_->BeginUpdate();
  setup_->Clear();
  // All fields but the last two become column fields, then come one row field and one value field.
  // Five fields give the counts 3, 1 and 1 and 3 + 2 * 5 + 1 = 14 lines.
  setup_->Add(std::to_string(k - 2));
  setup_->Add("1");
  setup_->Add("1");
  // The first pass writes the field names and the second repeats them as the captions.
  for (int pass = 0; pass < 2; ++pass)
    for (int i = 0; i < k; ++i) setup_->Add(defs->GetItems(i)->GetName());
  setup_->Add("sum");
  setup_->EndUpdate();
  LoadSetup();
}

// Order and letter case both matter. The count is compared with the name list as well as the
// split, because a short setup can hold fewer names than its counts promise, and the loop indexes
// both.
bool TTavrelCore::SetupMatchesFields(TDataSet* dataSet) const {
  if (dataSet == nullptr) return false;
  int count = dataSet->GetFieldCount();
  if (count != ncols_ + nrows_ + nvals_ || count != fieldNames_->GetCount()) return false;
  for (int i = 0; i < count; ++i)
    if (dataSet->GetFields()->GetField(i)->GetFieldName() != fieldNames_->Get(i)) return false;
  return true;
}

// Moves the boundaries between column, row and value fields while the names and captions keep
// their lines. All checks come before the first write, so a rejected call leaves the setup
// unchanged.
void TTavrelCore::SetCrossCounts(int ncols, int nrows, const std::vector<std::string>& aggregations,
                                 int nvals) {
  if (active_) {
    Inform("Can not perform the action when in active state");
    return;
  }
  if (setup_->GetCount() <= 2) return;
  // A count line that is no number cannot be re-split: say which, change nothing.
  int old[3];
  if (std::string problem = ReadSetupCounts(old); !problem.empty()) {
    ShowError(problem);
    return;
  }
  int oldTotal = old[0] + old[1] + old[2];
  // The total has to stay the same because it fixes where the captions and aggregations begin.
  if (ncols + nrows + nvals != oldTotal || ncols < 0 || nrows < 0 || nvals < 0) {
    ShowError("Total number of new fields is not equal to the total number of old fields");
    return;
  }
  // Without AggrRowColumn the given names are ignored, and an empty list keeps the present
  // aggregation lines.
  if (aggrRowColumn_ && !aggregations.empty()) {
    if (static_cast<int>(aggregations.size()) != nvals) {
      ShowError("Total number of value fields is not equal to the total number of aggregation functions");
      return;
    }
    for (const std::string& name : aggregations)
      if (!LegalAggregation(name)) {
        ShowError("\"" + name + "\" is not a legal aggregation function. Please use sum,agv,min,max,count");
        return;
      }
    int n = oldTotal;
    // A setup too short for the names raises the list-index error before anything changes.
    if (nvals > 0) setup_->Get(2 * n + 2 + nvals);
    for (int v = 0; v < nvals; ++v) setup_->Put(2 * n + 3 + v, aggregations[static_cast<std::size_t>(v)]);
  }
  setup_->Put(0, std::to_string(ncols));
  setup_->Put(1, std::to_string(nrows));
  setup_->Put(2, std::to_string(nvals));
  // Parses the changed lines again so that the counts and aggregation kinds in use agree with the
  // setup.
  LoadSetup();
}
