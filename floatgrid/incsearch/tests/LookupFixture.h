// The lookup-combo fixture: the sqlite3 tool writes COUNTRY (CODE, NAME, NUM: the 249
// countries of ISO 3166-1 from the iso-codes package) with indexes on NAME and NUM, and
// CUSTOMER (ID, NAME, COUNTRY); the tests open them through the data-access classes.
#pragma once
#include "ComboFixture.h"

#include <brenwickset/IncDBLup.h>
#include <db/DBTables.h>

// Exposes the keystroke search to the tests that sweep every prefix.
class TProbeLookupCombo : public TDBIncLookupCombo {
public:
  using TDBIncLookupCombo::TDBIncLookupCombo;
  // Searches for text as a keystroke would; true when the record reached starts with it.
  bool Search(const std::string& text, std::string* found = nullptr) {
    searchText_ = text;
    DoSearch(true);
    if (found) *found = foundText_;
    int count = 0;
    return CompareSearchText(searchText_, foundText_, false, false, count);
  }
};

class LookupTest : public ComboTest {
protected:
  void SetUp() override;
  void TearDown() override;
  // sqlite3 run on the database file (list mode, '|' between columns).
  std::string Sql(const std::string& query);
  TTable* OpenTable(const std::string& name, const std::string& indexName = "");
  TQuery* OpenQuery(const std::string& sql);

  std::string dir_, file_;
  std::unique_ptr<TComponent> owner_ = std::make_unique<TComponent>(nullptr);
};
