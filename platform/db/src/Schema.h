// Schema changes and queries of the engine, used by TTable, TQuery and TDatabase (not part
// of the Dbi call interface).
#pragma once
#include <db/Dbi.h>
#include <db/Variant.h>

#include <string>
#include <vector>

struct sqlite3;

namespace db::detail {

struct FieldSpec {
  std::string name;
  Word type;        // fld*
  Word subType;     // fldst*
  int size;         // string length, bytes, BCD precision
  int precision;    // BCD decimals
  bool required;
};

struct IndexSpec {
  std::string name;
  std::string fields;  // "Field;Field"
  bool primary = false;
  bool unique = false;
  bool descending = false;
};

DBIResult CreateTable(hDBIDb h, const std::string& tableName, const std::vector<FieldSpec>& fields,
                      const std::vector<IndexSpec>& indexes);
DBIResult DeleteTable(hDBIDb h, const std::string& tableName);
DBIResult EmptyTable(hDBIDb h, const std::string& tableName);
DBIResult AddIndex(hDBIDb h, const std::string& tableName, const IndexSpec& ix);
DBIResult DeleteIndex(hDBIDb h, const std::string& tableName, const std::string& indexName);
sqlite3* SqliteOf(hDBIDb h);

// A query: a cursor over its result (live when asked for and the statement reads one table's
// columns), or a statement run for its effect.
struct QueryParam {
  std::string name;
  Variant value;
};
DBIResult OpenQuery(hDBIDb h, const std::string& sql, const std::vector<QueryParam>& params, bool requestLive,
                    hDBICur* phCur);
DBIResult ExecQuery(hDBIDb h, const std::string& sql, const std::vector<QueryParam>& params, LongInt* rowsAffected);
// Checks that the statement compiles; the names of its parameters in order.
DBIResult PrepareQuery(hDBIDb h, const std::string& sql, std::vector<std::string>* paramNames);
bool CursorIsLive(hDBICur c);

}  // namespace db::detail
