// Shared helpers of the cross-tab tests: SQLite files made with the sqlite3 tool, queries
// over them through the database layer, and setups written line by line.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include <crosstab/TavrelCore.h>
#include <db/DBTables.h>
#include <rtl/StringList.h>
#include <testing/TempRoot.h>
#include <win/System.h>

namespace crosstab_test {

// Runs an SQL script with the sqlite3 tool against file.
inline void RunSql(const testing_support::TempRoot& root, const std::string& file, const std::string& sql) {
  std::string script = root.Path("script.sql");
  testing_support::WriteFile(script, sql);
  int status = 0;
  std::string out = testing_support::RunCommand("sqlite3 -bail '" + file + "' < '" + script + "' 2>&1", &status);
  ASSERT_EQ(status, 0) << out;
}

// An open query over an SQLite file, with a data source on it.
struct OpenQuery {
  std::unique_ptr<TQuery> query;
  std::unique_ptr<TDataSource> source;
  OpenQuery(const std::string& file, const std::string& sql) {
    query = std::make_unique<TQuery>(nullptr);
    query->SetDatabaseName(file);
    query->GetSQL()->Add(sql);
    query->Open();
    source = std::make_unique<TDataSource>(nullptr);
    source->SetDataSet(query.get());
  }
};

// Replaces the engine's setup (as the designer does).
inline void SetSetup(TTavrelCore& core, TComponent& host, const std::vector<std::string>& lines) {
  TStringList list;
  for (const auto& l : lines) list.Add(l);
  host.SetDesigning(true);
  core.SetCrossSetup(&list);
  host.SetDesigning(false);
}

// The texts of the message boxes shown since the log was last cleared.
inline std::vector<std::string> Messages() {
  std::vector<std::string> texts;
  for (const auto& call : win::MessageBoxLog()) texts.push_back(call.text);
  return texts;
}

}  // namespace crosstab_test
