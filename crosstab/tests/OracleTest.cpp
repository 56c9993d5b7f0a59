// Cross tables of real data checked against SQL: every cell, subtotal and total must equal
// a GROUP BY over its key prefix, computed by the sqlite3 tool on the same file, for all
// five aggregations. Data: the classic Titanic survival table (as counted rows and expanded
// to one record per person) and a generated sales table with repeated key combinations,
// missing combinations, null amounts and amounts at the old missing marker.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <set>
#include <sstream>

#include <classes/Component.h>

#include "CrossTestSupport.h"

using namespace crosstab_test;

namespace {

std::vector<std::string> Split(const std::string& line, char sep) {
  std::vector<std::string> parts;
  std::string part;
  std::istringstream in(line);
  while (std::getline(in, part, sep)) parts.push_back(part);
  if (!line.empty() && line.back() == sep) parts.push_back("");
  return parts;
}

struct Oracle {
  std::string file, table;
  std::vector<std::string> colFields, rowFields;  // SQL columns of the cross fields
  std::vector<std::string> aggregates;            // one SQL aggregate per value field
};

// Compares every cell whose key prefixes SQL groups by with the engine, and checks that the
// engine holds no value where SQL has no group. Returns the number of cells compared.
int CheckAgainstSql(TTavrelCore& core, const Oracle& o) {
  const int ncols = core.GetCrossCols(), nrows = core.GetCrossRows(), nvals = core.GetValueCount();
  EXPECT_EQ(static_cast<int>(o.colFields.size()), ncols);
  EXPECT_EQ(static_cast<int>(o.rowFields.size()), nrows);
  EXPECT_EQ(static_cast<int>(o.aggregates.size()), nvals);
  int compared = 0;
  // The line of a key prefix along an axis: the leaf line when every field is given, else
  // the subtotal line that closes the prefix.
  auto line = [&](int first, int m, const std::vector<int>& xs) {
    int offset = 0, p = static_cast<int>(xs.size());
    for (int i = 0; i < p; ++i) offset += xs[static_cast<std::size_t>(i)] * core.GetStride(first + i);
    if (p < m) offset += core.GetKeyCount(first + p) * core.GetStride(first + p);
    return offset;
  };
  for (int p = 0; p <= ncols; ++p)
    for (int q = 0; q <= nrows; ++q) {
      std::vector<std::string> keys(o.colFields.begin(), o.colFields.begin() + p);
      keys.insert(keys.end(), o.rowFields.begin(), o.rowFields.begin() + q);
      std::string select, group;
      for (const auto& k : keys) {
        select += k + ", ";
        group += (group.empty() ? "" : ", ") + k;
      }
      for (std::size_t v = 0; v < o.aggregates.size(); ++v) select += (v ? ", " : "") + o.aggregates[v];
      std::string sql = "SELECT " + select + " FROM " + o.table + (group.empty() ? "" : " GROUP BY " + group);
      int status = 0;
      std::string out = testing_support::RunCommand(
          "sqlite3 -batch -separator '|' -nullvalue NULL '" + o.file + "' \"" + sql + "\"", &status);
      EXPECT_EQ(status, 0) << out;
      std::set<std::pair<int, int>> seen;
      std::istringstream lines(out);
      std::string text;
      while (std::getline(lines, text)) {
        auto parts = Split(text, '|');
        EXPECT_EQ(parts.size(), keys.size() + o.aggregates.size()) << text;
        if (parts.size() != keys.size() + o.aggregates.size()) continue;
        std::vector<int> xc, xr;
        for (std::size_t i = 0; i < keys.size(); ++i) {
          int f = i < static_cast<std::size_t>(p) ? static_cast<int>(i) : ncols + static_cast<int>(i) - p;
          int x = core.GetKeys(f)->IndexOf(parts[i]);
          EXPECT_GE(x, 0) << "key " << parts[i] << " of field " << f;
          (i < static_cast<std::size_t>(p) ? xc : xr).push_back(x);
        }
        int row = core.GetFixedRows() + line(0, ncols, xc);
        int col = core.GetFixedCols() + line(ncols, nrows, xr);
        seen.insert({col, row});
        for (int v = 0; v < nvals; ++v) {
          const std::string& expected = parts[keys.size() + static_cast<std::size_t>(v)];
          if (expected == "NULL") {
            EXPECT_FALSE(core.HasValue(v, col, row)) << sql << " | " << text << " value " << v;
            continue;
          }
          double e = std::stod(expected);
          double got = core.GetValue(v, col, row);
          EXPECT_TRUE(core.HasValue(v, col, row)) << sql << " | " << text << " value " << v;
          EXPECT_NEAR(got, e, 1e-9 * std::max(1.0, std::fabs(e))) << sql << " | " << text << " value " << v;
          ++compared;
        }
      }
      // Every other cell of this prefix pattern has no records below it: no value.
      std::vector<int> counts;
      for (int i = 0; i < p; ++i) counts.push_back(core.GetKeyCount(i));
      for (int i = 0; i < q; ++i) counts.push_back(core.GetKeyCount(ncols + i));
      std::vector<int> xs(counts.size(), 0);
      bool more = std::all_of(counts.begin(), counts.end(), [](int c) { return c > 0; });
      while (more) {
        std::vector<int> xc(xs.begin(), xs.begin() + p), xr(xs.begin() + p, xs.end());
        int row = core.GetFixedRows() + line(0, ncols, xc);
        int col = core.GetFixedCols() + line(ncols, nrows, xr);
        if (!seen.count({col, row})) {
          for (int v = 0; v < nvals; ++v)
            EXPECT_FALSE(core.HasValue(v, col, row)) << sql << ": a value at " << col << "," << row;
        }
        std::size_t d = xs.size();
        while (d > 0 && ++xs[d - 1] == counts[d - 1]) xs[--d] = 0;
        more = d > 0;
      }
    }
  return compared;
}

class OracleTest : public ::testing::Test {
protected:
  void SetUp() override {
    win::MessageBoxLog().clear();
    file = root.Path("data.sqlite");
    RunSql(root, file,
           "CREATE TABLE titanic (Class VARCHAR(5), Sex VARCHAR(6), Age VARCHAR(5), Survived VARCHAR(3), "
           "Freq INTEGER);\n"
           ".import --csv --skip 1 '" TEST_DATA_DIR "/titanic.csv' titanic\n"
           "CREATE TABLE people (Class VARCHAR(5), Sex VARCHAR(6), Age VARCHAR(5), Survived VARCHAR(3), "
           "Fare FLOAT, One INTEGER);\n"
           "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1000) "
           "INSERT INTO people SELECT Class, Sex, Age, Survived, 0, 1 FROM titanic JOIN n ON n.i <= Freq "
           "ORDER BY Class, Sex, Age, Survived, n.i;\n"
           "UPDATE people SET Fare = ((rowid * 7919) % 50000) / 100.0 - 20;\n");
  }
  void Activate(const std::string& sql, const std::vector<std::string>& setup) {
    query = std::make_unique<OpenQuery>(file, sql);
    SetSetup(core, host, setup);
    ASSERT_TRUE(core.Activate(query->source.get())) << (Messages().empty() ? "" : Messages()[0]);
  }
  testing_support::TempRoot root{"crosstab"};
  std::string file;
  TComponent host{nullptr};
  TTavrelCore core{&host};
  std::unique_ptr<OpenQuery> query;
};

}  // namespace

TEST_F(OracleTest, TitanicCountedRows) {
  const std::string sql = "SELECT Class, Sex, Age, Survived, Freq AS F1, Freq AS F2, Freq AS F3, Freq AS F4, "
                          "Freq AS F5 FROM titanic";
  Activate(sql, {"3", "1", "5", "Class", "Sex", "Age", "Survived", "F1", "F2", "F3", "F4", "F5", "Class", "Sex",
                 "Age", "Survived", "Sum", "Avg", "Min", "Max", "Count", "sum", "avg", "min", "max", "count"});
  EXPECT_EQ(core.GetRowCount() - core.GetFixedRows(), 4 * (2 * (2 + 1) + 1) + 1);
  EXPECT_EQ(core.GetColCount() - core.GetFixedCols(), 3);
  // A class block has 7 lines (Female: Adult, Child, subtotal; Male: the same; subtotal);
  // its label moves from the middle line 3 to the last line of the sex block it falls in.
  const int fr = core.GetFixedRows();
  EXPECT_EQ(core.CellKind(0, fr + 4), "_B");
  EXPECT_EQ(core.CellKind(0, fr + 5), "_X1st");
  EXPECT_EQ(core.CellKind(0, fr + 6), "_A");
  EXPECT_EQ(core.CellKind(1, fr + 1), "_XFemale");
  EXPECT_EQ(core.CellKind(2, fr + 0), "Adult");
  EXPECT_EQ(core.CellKind(2, fr + 2), "");  // the Female subtotal line: AggrSubCaption, empty
  // The well-known totals: 2,201 aboard, 711 saved.
  const int total = core.GetRowCount() - 1;
  EXPECT_EQ(core.GetValue(0, core.GetColCount() - 1, total), 2201);
  EXPECT_EQ(core.GetValue(0, core.GetFixedCols() + 1, total), 711);
  EXPECT_EQ(core.GetValue(4, core.GetColCount() - 1, total), 2201);
  Oracle o{file, "titanic", {"Class", "Sex", "Age"}, {"Survived"},
           {"SUM(Freq)", "AVG(Freq)", "MIN(Freq)", "MAX(Freq)", "SUM(Freq)"}};
  EXPECT_GT(CheckAgainstSql(core, o), 100);
  // The same fields split two and two.
  core.Deactivate();
  core.SetCrossCounts(2, 2, {"max", "min", "count", "avg", "sum"}, 5);
  ASSERT_TRUE(core.Activate(query->source.get()));
  Oracle o2{file, "titanic", {"Class", "Sex"}, {"Age", "Survived"},
            {"MAX(Freq)", "MIN(Freq)", "SUM(Freq)", "AVG(Freq)", "SUM(Freq)"}};
  EXPECT_GT(CheckAgainstSql(core, o2), 100);
}

TEST_F(OracleTest, TitanicOneRecordPerPerson) {
  const std::string sql = "SELECT Class, Sex, Age, Survived, Fare AS F1, Fare AS F2, Fare AS F3, Fare AS F4, "
                          "One AS F5 FROM people";
  Activate(sql, {"3", "1", "5", "Class", "Sex", "Age", "Survived", "F1", "F2", "F3", "F4", "F5", "Class", "Sex",
                 "Age", "Survived", "Sum", "Avg", "Min", "Max", "People", "sum", "avg", "min", "max", "count"});
  const int total = core.GetRowCount() - 1;
  EXPECT_EQ(core.GetValue(4, core.GetColCount() - 1, total), 2201);
  EXPECT_EQ(core.GetValue(4, core.GetFixedCols() + 1, total), 711);
  Oracle o{file, "people", {"Class", "Sex", "Age"}, {"Survived"},
           {"SUM(Fare)", "AVG(Fare)", "MIN(Fare)", "MAX(Fare)", "COUNT(*)"}};
  EXPECT_GT(CheckAgainstSql(core, o), 100);
}

TEST_F(OracleTest, GeneratedSales) {
  std::mt19937 rng(20261216);
  const char* regions[] = {"Alpine", "Bay", "Central", "Delta", "East", "Fjord", "Gulf", "North"};
  std::string script =
      "CREATE TABLE sales (Region VARCHAR(12), Syear INTEGER, Quarter VARCHAR(2), Product VARCHAR(8), "
      "Amount FLOAT, One INTEGER);\nBEGIN;\n";
  for (int i = 0; i < 20000; ++i) {
    std::string region = regions[rng() % 8];
    int year = 2019 + static_cast<int>(rng() % 5);
    if (region == "North" && year == 2021) continue;  // a whole block without records
    std::string quarter = "Q" + std::to_string(1 + rng() % 4);
    char product[8];
    std::snprintf(product, sizeof product, "P%02u", static_cast<unsigned>(rng() % 25));
    unsigned kind = rng() % 200;
    std::string amount = kind == 0   ? "NULL"
                         : kind == 1 ? "1e-17"
                         : kind == 2 ? "7e-18"
                                     : std::to_string(static_cast<int>(rng() % 250000) - 50000) + "/100.0";
    script += "INSERT INTO sales VALUES ('" + region + "', " + std::to_string(year) + ", '" + quarter + "', '" +
              product + "', " + amount + ", 1);\n";
  }
  script += "COMMIT;\n";
  RunSql(root, file, script);
  Activate("SELECT Region, Syear, Quarter, Product, Amount AS A1, Amount AS A2, Amount AS A3, Amount AS A4, "
           "One FROM sales",
           {"2", "2", "5", "Region", "Syear", "Quarter", "Product", "A1", "A2", "A3", "A4", "One", "Region", "Year",
            "Quarter", "Product", "Sum", "Avg", "Min", "Max", "Sales", "sum", "avg", "min", "max", "count"});
  Oracle o{file, "sales", {"Region", "Syear"}, {"Quarter", "Product"},
           {"SUM(Amount)", "AVG(Amount)", "MIN(Amount)", "MAX(Amount)", "COUNT(One)"}};
  EXPECT_GT(CheckAgainstSql(core, o), 10000);
  // Three column fields and one row field.
  core.Deactivate();
  core.SetCrossCounts(3, 1, {"min", "max", "avg", "sum", "count"}, 5);
  ASSERT_TRUE(core.Activate(query->source.get()));
  Oracle o2{file, "sales", {"Region", "Syear", "Quarter"}, {"Product"},
            {"MIN(Amount)", "MAX(Amount)", "AVG(Amount)", "SUM(Amount)", "COUNT(One)"}};
  EXPECT_GT(CheckAgainstSql(core, o2), 10000);
}
