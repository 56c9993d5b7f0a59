// Shared helpers of the cross-tab grid, report and demonstration tests: the sample sales
// table made with the sqlite3 tool (missing combinations, repeated records, a key with HTML
// markup and keys beyond ASCII), a grid on a headless form over a query, and the check of a
// visible table against GROUP BY queries that sqlite3 runs over the same file.
#pragma once
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <crosstab/Tavrel.h>
#include <db/DBTables.h>
#include <rtl/CodePage.h>
#include <rtl/StringList.h>
#include <testing/FormTest.h>
#include <testing/TempRoot.h>
#include <win/System.h>

namespace tavrel_test {

inline void RunSql(const std::string& dir, const std::string& file, const std::string& sql) {
  const std::string script = dir + "/script.sql";
  testing_support::WriteFile(script, sql);
  int status = 0;
  std::string out = testing_support::RunCommand("sqlite3 -bail '" + file + "' < '" + script + "' 2>&1", &status);
  ASSERT_EQ(status, 0) << "sqlite3 (Debian package sqlite3) failed: " << out;
}

// The salespeople: one key with markup and quotes, two beyond ASCII (UTF-8 in the file).
inline const std::vector<std::string>& SalespeopleUtf8() {
  static const std::vector<std::string> names{"Adams", "<b>&\"x\"", "\xC3\x89mile", "\xE2\x82\xACuro", "Baker", "Zhou"};
  return names;
}

// ECTSALES (Syear, Squarter, Salesp, Product, Amount) and a copy `sales` with a One column
// for counting: 3 years x 4 quarters x 6 salespeople x 5 products, one in five combinations
// missing, one in seven records repeated with another amount.
inline void MakeSales(const std::string& dir, const std::string& file) {
  std::string sp;
  for (std::size_t i = 0; i < SalespeopleUtf8().size(); ++i)
    sp += std::string(i ? "," : "") + "(" + std::to_string(i) + ",'" + SalespeopleUtf8()[i] + "')";
  RunSql(dir, file,
         "CREATE TABLE ECTSALES (Syear VARCHAR(4), Squarter VARCHAR(2), Salesp VARCHAR(20), Product VARCHAR(20), "
         "Amount FLOAT);\n"
         "CREATE TEMP TABLE sp(i INTEGER, name TEXT);\nINSERT INTO sp VALUES " + sp + ";\n"
         "CREATE TEMP TABLE pr(i INTEGER, name TEXT);\n"
         "INSERT INTO pr VALUES (0,'Gadget'),(1,'Widget'),(2,'Sprocket'),(3,'Gizmo'),(4,'Doohickey');\n"
         "WITH y(v) AS (VALUES (1994),(1995),(1996)), q(v) AS (VALUES (1),(2),(3),(4)) "
         "INSERT INTO ECTSALES SELECT CAST(y.v AS TEXT), 'Q' || q.v, sp.name, pr.name, "
         "((y.v * 37 + q.v * 11 + sp.i * 5 + pr.i * 3) % 89) * 12.5 + 100 FROM y, q, sp, pr "
         "WHERE (y.v + q.v * 3 + sp.i * 7 + pr.i * 2) % 5 <> 0 ORDER BY 1, 2, 3, 4;\n"
         "INSERT INTO ECTSALES SELECT Syear, Squarter, Salesp, Product, Amount / 2 - 30 FROM ECTSALES "
         "WHERE rowid % 7 = 0;\n"
         "CREATE TABLE sales (Syear VARCHAR(4), Squarter VARCHAR(2), Salesp VARCHAR(20), Product VARCHAR(20), "
         "Amount FLOAT, One INTEGER);\n"
         "INSERT INTO sales SELECT Syear, Squarter, Salesp, Product, Amount, 1 FROM ECTSALES;\n");
}

inline std::vector<std::string> Split(const std::string& line, char sep) {
  std::vector<std::string> parts;
  std::string part;
  std::istringstream in(line);
  while (std::getline(in, part, sep)) parts.push_back(part);
  if (!line.empty() && line.back() == sep) parts.push_back("");
  return parts;
}

// GROUP BY results over every key prefix of the cross fields: for each prefix length p of
// the column fields and q of the row fields, the values by (column keys..., row keys...),
// keys in the system's code page.
struct SqlOracle {
  std::string file, table;
  std::vector<std::string> aggregates;  // one SQL aggregate per value field
  std::map<std::string, std::map<std::vector<std::string>, std::vector<std::string>>> groups;

  const std::map<std::vector<std::string>, std::vector<std::string>>& Groups(const std::vector<std::string>& keys) {
    std::string id;
    for (const auto& k : keys) id += k + ";";
    auto it = groups.find(id);
    if (it != groups.end()) return it->second;
    std::string select, group;
    for (const auto& k : keys) {
      select += k + ", ";
      group += (group.empty() ? "" : ", ") + k;
    }
    for (std::size_t v = 0; v < aggregates.size(); ++v) select += (v ? ", " : "") + aggregates[v];
    const std::string sql = "SELECT " + select + " FROM " + table + (group.empty() ? "" : " GROUP BY " + group);
    int status = 0;
    const std::string out = testing_support::RunCommand(
        "sqlite3 -batch -separator '|' -nullvalue NULL '" + file + "' \"" + sql + "\"", &status);
    EXPECT_EQ(status, 0) << out;
    auto& result = groups[id];
    std::istringstream lines(out);
    std::string text;
    while (std::getline(lines, text)) {
      auto parts = Split(text, '|');
      if (parts.size() != keys.size() + aggregates.size()) {
        ADD_FAILURE() << "unexpected sqlite3 line " << text;
        continue;
      }
      std::vector<std::string> k, v;
      for (std::size_t i = 0; i < parts.size(); ++i) (i < keys.size() ? k : v).push_back(Utf8ToAnsi(parts[i]));
      result[k] = v;
    }
    return result;
  }
};

// A visible cross table: its shape and the text of each cell.
struct VisibleTable {
  int cols = 0, rows = 0, fixedCols = 0, fixedRows = 0, crossCols = 0, crossRows = 0;
  std::function<std::string(int, int)> text;
};

inline VisibleTable TableOf(TDBTavrel* grid) {
  return VisibleTable{grid->GetColCount(), grid->GetRowCount(), grid->GetFixedCols(), grid->GetFixedRows(),
                      grid->GetCrossCols(), grid->GetCrossRows(),
                      [grid](int c, int r) { return grid->ReportCellText(c, r); }};
}

// Checks every data cell of a visible table against GROUP BY over its key prefix. The key
// prefix of a line is read from its heading texts, up to a total caption ("Total",
// "Subtotal") or an empty heading. Values are compared as numbers (FPDigits 4); a cell with
// no group shows the null caption "-". fields: the SQL columns of the cross fields in
// their current order. Returns the number of values compared.
inline int CheckAgainstSql(const VisibleTable& t, SqlOracle& o, const std::vector<std::string>& fields) {
  int compared = 0;
  auto prefix = [&](bool vertical, int line) {
    std::vector<std::string> keys;
    const int m = vertical ? t.crossCols : t.crossRows;
    for (int j = 0; j < m; ++j) {
      const std::string s = vertical ? t.text(j, line) : t.text(line, j);
      if (s.empty() || s == "Total" || s == "Subtotal") break;
      keys.push_back(s);
    }
    return keys;
  };
  std::vector<std::vector<std::string>> rowKeys(std::size_t(t.rows)), colKeys(std::size_t(t.cols));
  for (int r = t.fixedRows; r < t.rows; ++r) rowKeys[std::size_t(r)] = prefix(true, r);
  for (int c = t.fixedCols; c < t.cols; ++c) colKeys[std::size_t(c)] = prefix(false, c);
  for (int r = t.fixedRows; r < t.rows; ++r)
    for (int c = t.fixedCols; c < t.cols; ++c) {
      const auto& rk = rowKeys[std::size_t(r)];
      const auto& ck = colKeys[std::size_t(c)];
      std::vector<std::string> names(fields.begin(), fields.begin() + long(rk.size()));
      names.insert(names.end(), fields.begin() + t.crossCols, fields.begin() + t.crossCols + long(ck.size()));
      std::vector<std::string> keys = rk;
      keys.insert(keys.end(), ck.begin(), ck.end());
      const auto& groups = o.Groups(names);
      const auto it = groups.find(keys);
      const std::vector<std::string> got = Split(t.text(c, r), ',');
      if (got.size() != o.aggregates.size()) {
        ADD_FAILURE() << "cell " << c << "," << r << " shows " << t.text(c, r);
        continue;
      }
      for (std::size_t v = 0; v < got.size(); ++v) {
        if (it == groups.end() || it->second[v] == "NULL") {
          EXPECT_EQ(got[v], "-") << "cell " << c << "," << r << " value " << v;
          continue;
        }
        const double e = std::stod(it->second[v]);
        EXPECT_NEAR(std::stod(got[v]), e, 6e-5 + 1e-9 * std::fabs(e))
            << "cell " << c << "," << r << " value " << v << " keys " << ::testing::PrintToString(keys);
        ++compared;
      }
    }
  return compared;
}

// The current order of the cross fields' names.
inline std::vector<std::string> CrossFieldOrder(TDBTavrel* grid) {
  std::vector<std::string> names;
  TStrings* list = grid->Core()->GetFieldNames();
  for (int i = 0; i < grid->GetCrossCols() + grid->GetCrossRows(); ++i) names.push_back(list->Get(i));
  return names;
}

inline std::vector<std::string> Messages() {
  std::vector<std::string> texts;
  for (const auto& call : win::MessageBoxLog()) texts.push_back(call.text);
  return texts;
}

// A form with a grid over a query of an SQLite file.
class GridTest : public testing_support::FormTest {
protected:
  void SetUp() override {
    FormTest::SetUp();
    win::MessageBoxLog().clear();
    file = Root() + "/sales.sqlite";
    form = NewForm(900, 640);
    form->Show();
  }
  void TearDown() override {
    form = nullptr;
    FormTest::TearDown();
    source.reset();
    query.reset();
  }
  // Opens sql and puts a grid with the given setup on the form, active.
  TDBTavrel* OpenGrid(const std::string& sql, const std::vector<std::string>& setup, bool activate = true) {
    query = std::make_unique<TQuery>(nullptr);
    query->SetDatabaseName(file);
    query->GetSQL()->Add(sql);
    query->Open();
    source = std::make_unique<TDataSource>(nullptr);
    source->SetDataSet(query.get());
    grid = new TDBTavrel(form);
    grid->SetParent(form);
    grid->SetBounds(0, 0, 880, 600);
    grid->SetAggrCaption("Total");
    grid->SetAggrSubCaption("Subtotal");
    grid->SetNullCaption("-");
    grid->SetFPDigits(4);
    grid->SetDataSource(source.get());
    SetSetup(setup);
    if (activate) {
      grid->SetActive(true);
      EXPECT_TRUE(grid->GetActive()) << ::testing::PrintToString(Messages());
    }
    return grid;
  }
  void SetSetup(const std::vector<std::string>& lines) {
    TStringList list;
    for (const auto& l : lines) list.Add(l);
    grid->SetDesigning(true, false);
    grid->SetCrossSetup(&list);
    grid->SetDesigning(false, false);
  }
  std::string file;
  TForm* form = nullptr;
  TDBTavrel* grid = nullptr;
  std::unique_ptr<TQuery> query;
  std::unique_ptr<TDataSource> source;
};

// The sales query with all five aggregations over three column fields and one row field.
inline const char* kSalesSql =
    "SELECT Syear, Squarter, Salesp, Product, Amount AS A1, Amount AS A2, Amount AS A3, Amount AS A4, One "
    "FROM sales";
inline std::vector<std::string> SalesSetup(int ncols, int nrows) {
  return {std::to_string(ncols), std::to_string(nrows), "5", "Syear", "Squarter", "Salesp", "Product", "A1", "A2",
          "A3", "A4", "One", "Year", "Quarter", "Salesperson", "Product", "Sum", "Avg", "Min", "Max", "Sales",
          "sum", "avg", "min", "max", "count"};
}
inline SqlOracle SalesOracle(const std::string& file) {
  return SqlOracle{file, "sales", {"SUM(Amount)", "AVG(Amount)", "MIN(Amount)", "MAX(Amount)", "COUNT(One)"}, {}};
}

}  // namespace tavrel_test
