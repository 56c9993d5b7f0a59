// The table verify: the declaration, the metadata, every record's values and the file's
// integrity checked and sorted by object, and an error table written on request.
#include <tutil/TUtil.h>

#include "TablePages.h"
#include "TableAccess.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <string_view>
#include <vector>

using namespace db::detail;
using namespace tutil::detail;

namespace {


// A stored value as the type checks see it.
struct StoredValue {
  int type = SQLITE_NULL;
  Int64 i = 0;
  std::string_view text;  // SQLITE_TEXT: the UTF-8 bytes
};

StoredValue ColumnValue(sqlite3_stmt* s, int col) {
  StoredValue v;
  v.type = sqlite3_column_type(s, col);
  if (v.type == SQLITE_INTEGER) v.i = sqlite3_column_int64(s, col);
  if (v.type == SQLITE_TEXT)
    v.text = std::string_view(reinterpret_cast<const char*>(sqlite3_column_text(s, col)), static_cast<std::size_t>(sqlite3_column_bytes(s, col)));
  return v;
}

StoredValue PageColumnValue(const tutil::PageValue& p) {
  StoredValue v;
  switch (p.kind) {
    case tutil::PageValue::Null: v.type = SQLITE_NULL; break;
    case tutil::PageValue::Integer: v.type = SQLITE_INTEGER; v.i = p.i; break;
    case tutil::PageValue::Real: v.type = SQLITE_FLOAT; break;
    case tutil::PageValue::Text: v.type = SQLITE_TEXT; v.text = std::string_view(reinterpret_cast<const char*>(p.data), p.size); break;
    case tutil::PageValue::Blob: v.type = SQLITE_BLOB; break;
  }
  return v;
}

// Whether a stored value suits the field's kind.
bool ValueFits(const FLDDesc& f, const StoredValue& v) {
  int t = v.type;
  if (t == SQLITE_NULL) return true;
  switch (f.iFldType) {
    case fldINT16: case fldUINT16: case fldINT32: case fldBOOL: {
      if (t == SQLITE_INTEGER) {
        if (f.iFldType == fldINT16) return v.i >= -32768 && v.i <= 32767;
        if (f.iFldType == fldUINT16) return v.i >= 0 && v.i <= 65535;
        if (f.iFldType == fldINT32) return v.i >= -2147483648LL && v.i <= 2147483647LL;
        return true;
      }
      return false;
    }
    case fldFLOAT: case fldBCD: return t == SQLITE_INTEGER || t == SQLITE_FLOAT || (f.iFldType == fldBCD && t == SQLITE_TEXT);
    case fldDATE: case fldTIME: case fldTIMESTAMP: {
      if (t == SQLITE_INTEGER || t == SQLITE_FLOAT) return true;
      if (t != SQLITE_TEXT) return false;
      std::string txt(v.text);
      int a, b, c;
      return std::sscanf(txt.c_str(), "%d%*[-:]%d%*[-:]%d", &a, &b, &c) == 3;
    }
    case fldZSTRING: {
      if (t == SQLITE_BLOB) return false;
      if (t != SQLITE_TEXT) return true;
      return static_cast<int>(Utf8ToAnsi(std::string(v.text)).size()) <= f.iUnits1;
    }
    default: return true;
  }
}

// ---- Verify ---------------------------------------------------------------------------------

struct Finding {
  std::string phase;
  int level;
  std::string object;
  std::string problem;
  Int64 record;
};

const char* PhaseName(int phase) {
  static const char* kNames[] = {"Header", "Primary index", "Data", "Index header", "Index", "Index data", "Integrity", "Table name"};
  return phase >= 0 && phase < 8 ? kNames[phase] : "Rebuild";
}

DBIResult WriteErrorTable(const char* errName, const Where& verified, Integer options, const std::vector<Finding>& findings) {
  Where ew;
  if (DBIResult r = Locate(errName, ew)) return r;
  if (SameTable(ew, verified)) return Fail(DBIERR_INVALIDPARAM, "The error table is the table being verified");
  if (!DirectoryExists(ew.folder)) return Fail(DBIERR_DIRNOACCESS, "Path: " + ew.folder);
  hDBIDb h = nullptr;
  if (DBIResult r = DbiOpenDatabase(ew.folder.c_str(), nullptr, dbiREADWRITE, dbiOPENSHARED, nullptr, &h)) return r;
  sqlite3* db = SqliteOf(h);
  DBIResult r = Exec(db, "BEGIN IMMEDIATE");
  std::string sqlName;
  int root = 0;
  bool exists = !r && FindTable(db, ew.table, &sqlName, &root);
  if (!r && exists && !(options & TU_APPEND_ERRORS)) {
    r = DropIn(db, "main", ew.table);
    exists = false;
  }
  if (!r && !exists) {
    r = CreatePlainIn(db, "main", ew.table,
                      {{"Phase", "VARCHAR(24)"}, {"Severity", "SMALLINT"}, {"Object", "VARCHAR(64)"},
                       {"Problem", "VARCHAR(240)"}, {"RecordNo", "INTEGER"}});
    sqlName = AnsiToUtf8(ew.table);
  }
  if (!r) {
    Stmt ins;
    if (int rc = ins.Prepare(db, "INSERT INTO " + QuoteIdent(sqlName) + " (\"Phase\", \"Severity\", \"Object\", \"Problem\", \"RecordNo\") VALUES (?, ?, ?, ?, ?)");
        rc != SQLITE_OK) {
      r = FailSqlite(db, rc, DBIERR_WRITEERR);
    } else {
      for (const Finding& f : findings) {
        sqlite3_reset(ins);
        std::string o = AnsiToUtf8(f.object.substr(0, 64)), p = AnsiToUtf8(f.problem.substr(0, 240));
        sqlite3_bind_text(ins, 1, f.phase.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(ins, 2, f.level);
        sqlite3_bind_text(ins, 3, o.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(ins, 4, p.c_str(), -1, SQLITE_TRANSIENT);
        if (f.record > 0) sqlite3_bind_int64(ins, 5, f.record);
        else sqlite3_bind_null(ins, 5);
        if (int rc = sqlite3_step(ins); rc != SQLITE_DONE) {
          r = FailSqlite(db, rc, DBIERR_WRITEERR);
          break;
        }
      }
    }
  }
  Exec(db, r ? "ROLLBACK" : "COMMIT");
  DbiCloseDatabase(&h);
  return r;
}

// Sorts integrity-check messages into those about the table, each of its indexes, and the
// file's own structures. The table's own trees are checked on their own (a damaged page of
// another table stops a whole-file check before it reaches them); the whole file is checked
// for its free list and page use, where a message about another table's pages is that
// table's business.
struct Integrity {
  std::vector<std::string> table;
  std::map<std::string, std::vector<std::string>> index;  // by SQLite index name
  std::vector<std::string> file;     // the file's own structures (free pages, page use)
  bool otherDamaged = false;         // another table's pages are damaged
};

std::vector<std::string> IntegrityLines(sqlite3* db, const std::string& sql, int* rcOut) {
  std::vector<std::string> lines;
  Stmt s;
  int rc = s.Prepare(db, sql);
  if (rc == SQLITE_OK) {
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
      // A row may hold several lines (the first carries a "*** in database" heading).
      const unsigned char* t = sqlite3_column_text(s, 0);
      std::string text = t ? reinterpret_cast<const char*>(t) : "";
      if (text == "ok") continue;
      std::size_t start = 0;
      while (start <= text.size()) {
        std::size_t nl = text.find('\n', start);
        if (nl == std::string::npos) nl = text.size();
        if (nl > start && text.compare(start, 3, "***") != 0) lines.push_back(text.substr(start, nl - start));
        start = nl + 1;
      }
    }
  }
  *rcOut = rc;
  return lines;
}

// The page a message is about ("Page N: ...", "Tree R page N ...", "On tree page N ..."),
// 0 when none; *tree gets the tree's root when the message names it.
std::uint32_t MessagePage(const std::string& msg, std::uint32_t* tree) {
  unsigned a = 0, b = 0;
  *tree = 0;
  if (std::sscanf(msg.c_str(), "Tree %u page %u", &a, &b) == 2) {
    *tree = a;
    return b;
  }
  if (std::sscanf(msg.c_str(), "On tree page %u", &a) == 1) return a;
  if (std::sscanf(msg.c_str(), "Page %u", &a) == 1 && msg.find("never used") == std::string::npos &&
      msg.find("reference") == std::string::npos)
    return a;
  return 0;
}

bool IsFileMessage(const std::string& msg) {
  return msg.rfind("Freelist", 0) == 0 || msg.find("never used") != std::string::npos ||
         msg.find("2nd reference") != std::string::npos || msg.find("invalid page number") != std::string::npos;
}

Integrity CheckIntegrity(sqlite3* db, const std::string& table, int tableRoot, const std::vector<IndexRef>& indexes) {
  Integrity out;
  // The whole file first: an intact file costs one check.
  int rc = 0;
  std::vector<std::string> whole = IntegrityLines(db, "PRAGMA main.integrity_check(1000)", &rc);
  bool finished = rc == SQLITE_DONE || rc == SQLITE_OK;
  if (whole.empty() && finished) return out;

  std::map<std::uint32_t, std::string> ours;  // root page -> owner ("" the table)
  ours[static_cast<std::uint32_t>(tableRoot)] = "";
  for (const IndexRef& ix : indexes) ours[static_cast<std::uint32_t>(ix.rootPage)] = ix.sqlName;
  std::vector<std::uint32_t> roots{1};
  {
    Stmt m;
    if (m.Prepare(db, "SELECT rootpage FROM sqlite_master WHERE rootpage > 0") == SQLITE_OK)
      while (sqlite3_step(m) == SQLITE_ROW) roots.push_back(static_cast<std::uint32_t>(sqlite3_column_int64(m, 0)));
  }
  tutil::TablePages pages;
  std::vector<std::uint32_t> owner;
  if (pages.Open(db, nullptr)) owner = pages.PageOwners(roots);
  auto ownerOf = [&](const std::string& msg, bool* known) -> std::uint32_t {
    std::uint32_t tree = 0, page = MessagePage(msg, &tree);
    *known = tree || (page && page < owner.size() && owner[page]);
    if (tree) return tree;
    return page && page < owner.size() ? owner[page] : 0;
  };
  auto indexNamed = [&](const std::string& msg) -> std::string {
    for (const IndexRef& ix : indexes)
      if (msg.find(" index " + ix.sqlName) != std::string::npos || msg.find("index " + ix.sqlName) == 0) return ix.sqlName;
    return "";
  };
  // A message about one of our trees goes to the table or the index; false when it is about
  // another object of the file.
  auto sortOurs = [&](const std::string& msg, bool onlyOurs) {
    bool known = false;
    std::uint32_t root = ownerOf(msg, &known);
    auto it = ours.find(root);
    std::string ix = it != ours.end() ? it->second : indexNamed(msg);
    bool mine = it != ours.end() || !ix.empty() || onlyOurs || msg.find(" in " + table) != std::string::npos;
    if (!mine) return false;
    std::string a = Utf8ToAnsi(msg);
    if (ix.empty()) out.table.push_back(a);
    else out.index[ix].push_back(a);
    return true;
  };

  for (const std::string& msg : whole) {
    if (IsFileMessage(msg)) out.file.push_back(Utf8ToAnsi(msg));
    else if (!sortOurs(msg, false)) out.otherDamaged = true;
  }
  if (finished && !out.otherDamaged) return out;

  // The whole-file check stopped at damage, or met another table's: the table's own trees
  // are checked on their own, so that none of theirs is missed.
  out.table.clear();
  out.index.clear();
  std::string quoted = "'";
  for (char ch : table) quoted += ch == '\'' ? std::string("''") : std::string(1, ch);
  quoted += "'";
  for (const std::string& msg : IntegrityLines(db, "PRAGMA main.integrity_check(" + quoted + ")", &rc))
    if (!IsFileMessage(msg)) sortOurs(msg, true);
  if (rc != SQLITE_ROW && rc != SQLITE_DONE && rc != SQLITE_OK) out.table.push_back(Utf8ToAnsi(sqlite3_errmsg(db)));
  return out;
}

}  // namespace


extern "C" DBIResult TUVerifyTable(Word hSession, const char* pszTableName, const char* pszDriverType,
                                   const char* pszErrTable, const char*, Integer iOptions, Integer* piErrorLevel) {
  if (!SessionOpen(hSession)) return Fail(DBIERR_INVALIDHNDL);
  if (!piErrorLevel) return Fail(DBIERR_INVALIDPARAM);
  if (pszDriverType && *pszDriverType && !SameText(pszDriverType, "PALVRIN")) return Fail(DBIERR_NOTSUPPORTED, std::string("Table type: ") + pszDriverType);
  Where w;
  if (DBIResult r = Locate(pszTableName, w)) return r;
  if (pszErrTable && *pszErrTable) {
    Where ew;
    if (DBIResult r = Locate(pszErrTable, ew)) return r;
    if (SameTable(ew, w)) return Fail(DBIERR_INVALIDPARAM, "The error table is the table being verified");
  }
  // The check reads through a read-only connection, which cannot finish what a killed
  // writer left: that is rolled back first, so the level is the table's own.
  bool notRolledBack = false;
  // A header-only check is the quick look before the full one, which tells the user.
  const std::string rolledBack = RollBackInterruptedChange(w, &notRolledBack, (iOptions & TU_HEADER_ONLY) == 0);
  if (notRolledBack) return Fail(DBIERR_FILENOACCESS, rolledBack);
  Conn c;
  if (DBIResult r = c.Open(w.file, true)) return r;
  if (c.SchemaReadable())
    if (DBIResult r = ProbeTable(w)) return r;
  sqlite3* db = c.get();
  std::vector<Finding> findings;
  bool noWarnings = (iOptions & TU_NO_WARNINGS) != 0;
  auto add = [&](int phase, int level, const std::string& object, const std::string& problem, Int64 record = 0) {
    if (level == 1 && noWarnings) return;
    findings.push_back({PhaseName(phase), level, object, problem, record});
  };
  Reporter rep;
  std::string shown = pszTableName;
  rep.Send(0, shown, tuTableName);
  if (!rolledBack.empty()) {
    rep.Send(-1, rolledBack, tuTableName);
    add(tuHeader, 0, w.table, rolledBack);
  }

  std::string sqlName;
  int root = 0;
  if (!c.SchemaReadable()) {
    add(tuHeader, 5, w.table, "The file's schema cannot be read: " + Utf8ToAnsi(sqlite3_errmsg(db)));
  } else if (!FindTable(db, w.table, &sqlName, &root)) {
    return Fail(DBIERR_NOSUCHTABLE, "Table: " + w.table);
  }
  bool lockHeld = false;
  if (c.SchemaReadable() && !(iOptions & TU_NO_LOCK)) lockHeld = Exec(db, "BEGIN") == DBIERR_NONE;

  std::vector<Column> cols;
  std::vector<IndexRef> indexes;
  bool declOk = false;
  if (c.SchemaReadable()) {
    // Header: the declaration and the metadata.
    rep.Send(0, shown, tuHeader);
    declOk = ReadColumns(db, "main", sqlName, cols);
    if (!declOk) add(tuHeader, 3, w.table, "The declaration of the table cannot be read");
    Stmt t;
    if (t.Prepare(db, "SELECT tabletype FROM __dbe_tables WHERE name=?") != SQLITE_OK) {
      add(tuHeader, 3, w.table, "The engine's table metadata is missing");
    } else {
      sqlite3_bind_text(t, 1, sqlName.c_str(), -1, SQLITE_TRANSIENT);
      if (sqlite3_step(t) != SQLITE_ROW) add(tuHeader, 3, w.table, "The table's metadata row is missing");
      else if (sqlite3_column_type(t, 0) != SQLITE_TEXT ||
               !SameText(reinterpret_cast<const char*>(sqlite3_column_text(t, 0)), "PALVRIN"))
        add(tuHeader, 3, w.table, "The table's metadata row is damaged");
    }
    indexes = ReadIndexes(db, sqlName);
    rep.Send(100, shown, tuHeader);
  }

  if (c.SchemaReadable() && !(iOptions & TU_HEADER_ONLY)) {
    // The whole file's integrity, sorted by object.
    rep.Send(0, shown, tuIndex);
    Integrity integ = CheckIntegrity(db, sqlName, root, indexes);
    for (const IndexRef& ix : indexes)
      if (ix.primary)
        for (const std::string& m : integ.index[ix.sqlName]) add(tuIndex, 2, "Primary", m);
    rep.Send(100, shown, tuIndex);

    // Data: every row read, its values checked against the declaration. The rows are read
    // in one scan; when it meets damage they are read again from the table's pages, which
    // go on past it, so that every readable row is checked and the check always ends.
    Int64 maxId = MaxRowid(db, QuoteIdent(sqlName));
    Int64 rows = 0, bad = 0;
    std::vector<Finding> dataFindings;
    auto check = [&](Int64 id, auto&& valueOf, int n) {
      ++rows;
      if (declOk) {
        n = std::min<int>(static_cast<int>(cols.size()), n);
        for (int i = 0; i < n; ++i)
          if (!ValueFits(cols[i].desc, valueOf(i))) {
            ++bad;
            if (bad <= 1000)
              dataFindings.push_back({PhaseName(tuData), 2, Utf8ToAnsi(cols[i].name), "Value does not fit the field's type", id});
            break;
          }
      }
      if ((rows & 0x3FF) == 0) rep.Step(id, maxId, shown, tuData);
    };
    bool lost = false;
    {
      Stmt scan;
      int rc = scan.Prepare(db, "SELECT rowid, * FROM " + QuoteIdent(sqlName));
      if (rc == SQLITE_OK)
        while ((rc = sqlite3_step(scan)) == SQLITE_ROW)
          check(sqlite3_column_int64(scan, 0), [&](int i) { return ColumnValue(scan, i + 1); }, sqlite3_column_count(scan) - 1);
      lost = rc != SQLITE_DONE;
    }
    if (lost) {
      rows = bad = 0;
      dataFindings.clear();
      tutil::TablePages pages;
      std::string why;
      if (pages.Open(db, &why)) {
        int keyCol = RowidColumn(db, sqlName);
        tutil::PageWalk walk = pages.WalkTable(static_cast<std::uint32_t>(root), [&](std::int64_t id, const std::vector<tutil::PageValue>& v) {
          check(id, [&](int i) {
            if (i == keyCol && (static_cast<std::size_t>(i) >= v.size() || v[i].kind == tutil::PageValue::Null)) {
              StoredValue k;
              k.type = SQLITE_INTEGER;
              k.i = id;
              return k;
            }
            return static_cast<std::size_t>(i) < v.size() ? PageColumnValue(v[i]) : StoredValue{};
          }, static_cast<int>(cols.size()));
          return true;
        });
        lost = walk.Damaged();
        if (lost)
          add(tuData, 4, w.table, "Records are unreachable behind damaged pages: " + IntToStr(walk.damagedLeaves + walk.damagedInterior) +
                                     " damaged pages, " + IntToStr(walk.badRows) + " damaged records; " + IntToStr(rows) + " records can be read");
      } else {
        add(tuData, 4, w.table, "Records are unreachable behind damaged pages: " + why);
      }
    }
    for (Finding& f : dataFindings) findings.push_back(f);
    for (const std::string& m : integ.table) add(tuData, lost ? 4 : 2, w.table, m);
    // The file's own structures. Pages used by no tree (or by two) are what damage to a
    // tree leaves (its lower pages, or a damaged index taken out of the schema while the
    // damage elsewhere kept the file from being packed): they are this table's damage when
    // its own tree is damaged, another table's when that one's is, and damage of the file
    // itself only when no tree is damaged. A damaged free list always is.
    bool ownDamage = lost || !integ.table.empty();
    for (auto& [name, msgs] : integ.index) ownDamage = ownDamage || !msgs.empty();
    for (const std::string& m : integ.file) {
      if (m.rfind("Freelist", 0) == 0) add(tuData, 5, w.table, m);
      else if (ownDamage) add(tuData, lost ? 4 : 2, w.table, m);
      else if (!integ.otherDamaged) add(tuData, 5, w.table, m);
    }
    rep.Send(100, shown, tuData);

    if (!(iOptions & TU_NO_SECONDARY)) {
      std::vector<const IndexRef*> sec;
      for (const IndexRef& ix : indexes)
        if (!ix.primary) sec.push_back(&ix);
      Byte count = static_cast<Byte>(std::min<std::size_t>(sec.size(), 255));
      for (std::size_t i = 0; i < sec.size(); ++i) {
        const IndexRef& ix = *sec[i];
        Byte no = static_cast<Byte>(std::min<std::size_t>(i + 1, 255));
        rep.Send(0, shown, tuSXHeader, no, count);
        if (ix.outOfDate) add(tuSXHeader, 1, ix.engineName, "Index is out of date");
        rep.Send(100, shown, tuSXHeader, no, count);
        rep.Send(0, shown, tuSXIndex, no, count);
        auto& msgs = integ.index[ix.sqlName];
        for (const std::string& m : msgs) add(tuSXIndex, 2, ix.engineName, m);
        rep.Send(100, shown, tuSXIndex, no, count);
        rep.Send(0, shown, tuSXData, no, count);
        if (msgs.empty() && !lost) {
          Stmt n;
          if (n.Prepare(db, "SELECT count(*) FROM " + QuoteIdent(sqlName) + " INDEXED BY " + QuoteIdent(ix.sqlName)) == SQLITE_OK &&
              sqlite3_step(n) == SQLITE_ROW && sqlite3_column_int64(n, 0) != rows)
            add(tuSXData, 2, ix.engineName, "Index entries and records differ in number");
        }
        rep.Send(100, shown, tuSXData, no, count);
        rep.Send(100, shown, tuSXIntegrity, no, count);
      }
    }
  }
  if (lockHeld) Exec(db, "COMMIT");
  rep.Send(100, shown, tuTableName);

  Integer level = 0;
  for (const Finding& f : findings) level = std::max<Integer>(level, f.level);
  *piErrorLevel = level;
  if (pszErrTable && *pszErrTable)
    if (DBIResult r = WriteErrorTable(pszErrTable, w, iOptions, findings)) return r;
  ClearError();
  return DBIERR_NONE;
}
