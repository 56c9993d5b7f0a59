// Shared by the data-access tests: a temporary settings root with a database folder, a
// table fixture and the sqlite3 tool as the outside reader.
#pragma once
#include <db/DBTables.h>
#include <testing/TempRoot.h>

#include <memory>
#include <string>

namespace dbtest {

// Runs sqlite3 on a database file and returns what it prints (list mode, '|' between).
inline std::string Sql(const std::string& file, const std::string& query) {
  std::string quoted;
  for (char ch : query) {
    if (ch == '"' || ch == '$' || ch == '`' || ch == '\\') quoted += '\\';
    quoted += ch;
  }
  std::string cmd = "sqlite3 -batch '" + file + "' \"" + quoted + "\" 2>&1";
  return testing_support::RunCommand(cmd);
}

class DbFixture : public ::testing::Test {
protected:
  void SetUp() override {
    root = std::make_unique<testing_support::TempRoot>("dbtest");
    dir = root->Work();
    file = dir + "/database.sqlite";
  }
  void TearDown() override {
    owner.reset();
    Session->DropConnections();
    root.reset();
  }

  // A table Items(ID integer primary key, Name string 20, Qty smallint, Price currency,
  // Notes memo) with an index ByName on Name, holding n rows "Item01".. with Qty = i.
  TTable* MakeItems(int n, const std::string& name = "Items") {
    TTable* t = new TTable(owner.get());
    t->SetDatabaseName(dir);
    t->SetTableName(name);
    t->GetFieldDefs()->Add("ID", ftInteger, 0, true);
    t->GetFieldDefs()->Add("Name", ftString, 20);
    t->GetFieldDefs()->Add("Qty", ftSmallint);
    t->GetFieldDefs()->Add("Price", ftCurrency);
    t->GetFieldDefs()->Add("Notes", ftMemo);
    t->GetIndexDefs()->Add("", "ID", TIndexOptions{ixPrimary, ixUnique});
    t->GetIndexDefs()->Add("ByName", "Name", TIndexOptions{ixCaseInsensitive});
    t->CreateTable();
    t->Open();
    for (int i = 1; i <= n; ++i) {
      t->Append();
      t->FieldByName("ID")->SetAsInteger(i);
      t->FieldByName("Name")->SetAsString(std::string("Item") + (i < 10 ? "0" : "") + std::to_string(i));
      t->FieldByName("Qty")->SetAsInteger(i);
      t->FieldByName("Price")->SetAsFloat(i * 1.5);
      t->Post();
    }
    t->First();
    return t;
  }

  std::unique_ptr<testing_support::TempRoot> root;
  std::unique_ptr<TComponent> owner = std::make_unique<TComponent>(nullptr);
  std::string dir, file;
};

}  // namespace dbtest
