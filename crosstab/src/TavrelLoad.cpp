// Activation and loading: the checks, one pass over the dataset collecting every record's
// keys and values, the sorted key lists, the layout, and placing the records into cells.
//
// Records are read once and kept (key ids and values), so the dataset is scanned a single
// time; the key lists are then sorted and the records placed by their keys' positions.
// Records that share a cell are combined with their value field's aggregation (sum and
// count add, min and max keep the extreme, avg averages all of them); a null value adds
// nothing.
#include <crosstab/TavrelCore.h>

#include <algorithm>
#include <numeric>

#include <db/DB.h>
#include <rtl/StringList.h>

namespace {

// Keys are told apart without regard to case, as AnsiSameText does.
std::string Folded(const std::string& text) { return AnsiLowerCase(text); }

}  // namespace

bool TTavrelCore::Activate(TDataSource* source) {
  LoadSetup();
  auto refuse = [&](const std::string& text) {
    Inform(text);
    Reset();
    return false;
  };
  if (source == nullptr) return refuse("DataSource Property has to be set first");
  TDataSet* dataSet = source->GetDataSet();
  if (dataSet == nullptr) return refuse("DataSet of DataSource has to be set first");
  if (!dataSet->GetActive()) return refuse("DataSource not in active state");
  if (!setupProblem_.empty()) return refuse(setupProblem_);
  if (ncols_ + nrows_ < 2) return refuse("The minimum number of CrossCols + CrossRows is 2");
  try {
    if (!LoadCrossData(dataSet)) {
      Reset();
      return false;
    }
    ComputeTotals();
  } catch (...) {
    Reset();
    throw;
  }
  active_ = true;
  return true;
}

bool TTavrelCore::LoadCrossData(TDataSet* dataSet) {
  const int ncross = ncols_ + nrows_;
  const int fieldCount = dataSet->GetFieldCount();
  if (fieldCount < ncross + 1) {
    Inform("Query result with " + std::to_string(fieldCount) + " fields, can not" + " do cross table");
    return false;
  }
  if (ncross + nvals_ != fieldCount) {
    Inform("Query result with " + std::to_string(fieldCount) + " fields, does not" +
           " match total specified fields " + std::to_string(ncross + nvals_));
    return false;
  }
  if (ncross > MaxCrossFields || nvals_ > MaxValueFields) {
    Inform("The cross table can have at most " + std::to_string(MaxCrossFields) +
           " cross fields and " + std::to_string(MaxValueFields) + " value fields");
    return false;
  }
  std::vector<TField*> fields(static_cast<std::size_t>(fieldCount));
  for (int i = 0; i < fieldCount; ++i) fields[static_cast<std::size_t>(i)] = dataSet->GetFields()->GetField(i);
  for (int v = 0; v < nvals_; ++v) {
    TField* field = fields[static_cast<std::size_t>(ncross + v)];
    if (field->GetDataType() != ftFloat && field->GetDataType() != ftInteger) {
      Inform("Query result field #" + std::to_string(ncross + v + 1) + "(" + field->GetFieldName() +
             ") " + "cannot be calculated");
      return false;
    }
  }

  // ---- The one pass: key ids in first-seen order, values and their presence.
  for (int i = 0; i < MaxCrossFields; ++i) keys_[i]->Clear();
  std::vector<std::unordered_map<std::string, int>> idOf(static_cast<std::size_t>(ncross));
  std::vector<std::vector<std::string>> texts(static_cast<std::size_t>(ncross));
  std::vector<int> recordKeys;
  std::vector<double> recordValues;
  std::vector<std::uint8_t> recordPresent;
  std::int64_t records = 0;
  dataSet->DisableControls();
  try {
    dataSet->First();
    while (!dataSet->GetEOF()) {
      for (int i = 0; i < ncross; ++i) {
        std::string text = fields[static_cast<std::size_t>(i)]->GetText();
        auto& ids = idOf[static_cast<std::size_t>(i)];
        auto [it, inserted] = ids.try_emplace(Folded(text), static_cast<int>(ids.size()));
        if (inserted) texts[static_cast<std::size_t>(i)].push_back(std::move(text));
        recordKeys.push_back(it->second);
      }
      for (int v = 0; v < nvals_; ++v) {
        TField* field = fields[static_cast<std::size_t>(ncross + v)];
        bool present = !field->GetIsNull();
        recordPresent.push_back(present ? 1 : 0);
        recordValues.push_back(present ? field->GetAsFloat() : 0.0);
      }
      ++records;
      dataSet->Next();
    }
  } catch (...) {
    dataSet->EnableControls();
    throw;
  }
  dataSet->EnableControls();

  // ---- Key lists: sorted by character code (case-sensitive ordinal order).
  std::vector<std::vector<int>> position(static_cast<std::size_t>(ncross));
  for (int i = 0; i < ncross; ++i) {
    const auto& t = texts[static_cast<std::size_t>(i)];
    std::vector<int> order(t.size());
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&](int a, int b) {
      return CompareStr(t[static_cast<std::size_t>(a)], t[static_cast<std::size_t>(b)]) < 0;
    });
    auto& pos = position[static_cast<std::size_t>(i)];
    pos.assign(t.size(), -1);
    keys_[i]->BeginUpdate();
    for (std::size_t r = 0; r < order.size(); ++r) {
      pos[static_cast<std::size_t>(order[r])] = static_cast<int>(r);
      keys_[i]->Add(t[static_cast<std::size_t>(order[r])]);
    }
    keys_[i]->EndUpdate();
  }
  if (OnCFDataLoaded) {
    for (int i = 0; i < ncross; ++i) {
      TStringList* list = keys_[i].get();
      OnCFDataLoaded(Sender(), i, list);
      if (list != keys_[i].get()) {
        if (list != nullptr)
          keys_[i]->Assign(list);
        else
          keys_[i]->Clear();
      }
      // Find every key read in the list as the handler left it; a missing one is dropped.
      std::unordered_map<std::string, int> indexOf;
      for (int x = 0; x < keys_[i]->GetCount(); ++x) indexOf.try_emplace(Folded(keys_[i]->Get(x)), x);
      const auto& t = texts[static_cast<std::size_t>(i)];
      auto& pos = position[static_cast<std::size_t>(i)];
      for (std::size_t id = 0; id < t.size(); ++id) {
        auto it = indexOf.find(Folded(t[id]));
        pos[id] = it == indexOf.end() ? -1 : it->second;
      }
    }
  }

  // ---- Layout.
  cellText_.clear();
  if (!LayoutAxes()) return false;
  WriteCornerAndCaptions();
  WriteHeadingLabels();

  // ---- Placing the records.
  double* values[MaxValueFields];
  double* weights[MaxValueFields];
  std::uint8_t* present[MaxValueFields];
  for (int v = 0; v < nvals_; ++v) {
    values[v] = values_[v].Values();
    weights[v] = weights_[v].Values();
    present[v] = values_[v].Presence();
  }
  const std::int64_t width = colCount_;
  for (std::int64_t r = 0; r < records; ++r) {
    const int* keys = &recordKeys[static_cast<std::size_t>(r * ncross)];
    std::int64_t row = fixedRows_, col = fixedCols_;
    bool placed = true;
    for (int i = 0; i < ncross && placed; ++i) {
      int x = position[static_cast<std::size_t>(i)][static_cast<std::size_t>(keys[i])];
      if (x < 0)
        placed = false;
      else if (i < ncols_)
        row += static_cast<std::int64_t>(x) * stride_[i];
      else
        col += static_cast<std::int64_t>(x) * stride_[i];
    }
    if (!placed) continue;
    const std::size_t cell = static_cast<std::size_t>(col + row * width);
    for (int v = 0; v < nvals_; ++v) {
      const std::size_t at = static_cast<std::size_t>(r * nvals_ + v);
      if (recordPresent[at] == 0) continue;
      const double x = recordValues[at];
      if (present[v][cell] == 0) {
        values[v][cell] = x;
        weights[v][cell] = 1;
        present[v][cell] = 1;
        continue;
      }
      weights[v][cell] += 1;
      switch (aggr_[v]) {
        case agMin: values[v][cell] = std::min(values[v][cell], x); break;
        case agMax: values[v][cell] = std::max(values[v][cell], x); break;
        default: values[v][cell] += x; break;  // sum, count; avg holds the sum until below
      }
    }
  }
  const std::size_t cells = static_cast<std::size_t>(values_[0].Count());
  for (int v = 0; v < nvals_; ++v)
    if (aggr_[v] == agAvg)
      for (std::size_t c = 0; c < cells; ++c)
        if (present[v][c] != 0 && weights[v][c] > 1) values[v][c] /= weights[v][c];
  return true;
}
