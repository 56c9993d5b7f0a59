// The engine's databases, errors, collation, configuration and schema reading.
#include "EngineInternal.h"
#include "InterruptedChange.h"
#include "EngineConfig.h"

#include <rtl/CodePage.h>
#include <rtl/Currency.h>
#include <rtl/DateTime.h>
#include <rtl/Files.h>
#include <rtl/Paths.h>
#include <rtl/Strings.h>

#include <sqlite3.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace db::detail {

namespace {
// Error state is kept per thread, so a failure on one thread cannot replace the message another
// thread is about to read. Fail, FailSqlite and ClearError write the pair together, which keeps
// the text and the native code describing the same failure.
thread_local std::string g_lastMessage;
thread_local Integer g_lastNative = 0;

// One registered callback: the function, the client value handed back to it, and the caller's
// buffer with its length. The buffer is held as a bare pointer, so the caller keeps ownership and
// must keep it alive while the entry is registered.
struct CallBackEntry {
  std::uintptr_t clientData;
  Word len;
  void* buf;
  pfDBICallBack fn;
};
// Guards g_callbacks. It is not recursive, so it must not be held while a callback runs.
std::mutex g_cbMutex;
// Keyed by callback type and shared by the whole process, so a second registration of the same
// type replaces the first.
std::map<int, CallBackEntry> g_callbacks;
}  // namespace

// Gives the fixed text for a code. DBIERR_NONE yields an empty string, and a code without its own
// case falls to the general SQL text, so the result for a failure is never blank.
std::string ErrorText(DBIResult code) {
  switch (code) {
    case DBIERR_NONE: return "";
    case DBIERR_BOF: return "At beginning of table.";
    case DBIERR_EOF: return "At end of table.";
    case DBIERR_KEYORRECDELETED: return "Record/Key deleted.";
    case DBIERR_NOCURRREC: return "No current record.";
    case DBIERR_RECNOTFOUND: return "Record/Key not found.";
    case DBIERR_ENDOFBLOB: return "End of BLOB.";
    case DBIERR_OBJNOTFOUND: return "Could not find object.";
    case DBIERR_CORRUPTFILE: return "Corrupt file - other than header.";
    case DBIERR_READERR: return "Read failure.";
    case DBIERR_WRITEERR: return "Write failure.";
    case DBIERR_DIRNOACCESS: return "Directory is not accessible.";
    case DBIERR_FILENOACCESS: return "Cannot open file.";
    case DBIERR_NOMEMORY: return "Insufficient memory for this operation.";
    case DBIERR_KEYVIOL: return "Key violation.";
    case DBIERR_REQDERR: return "Field value required.";
    case DBIERR_OUTOFRANGE: return "Number is out of range.";
    case DBIERR_INVALIDPARAM: return "Invalid parameter.";
    case DBIERR_INVALIDHNDL: return "Invalid handle to the function.";
    case DBIERR_INVALIDFIELDNAME: return "Invalid field name.";
    case DBIERR_NOSUCHINDEX: return "Index does not exist.";
    case DBIERR_INVALIDBLOBOFFSET: return "Invalid offset into the BLOB.";
    case DBIERR_INVALIDBLOBHANDLE: return "Invalid BLOB handle in record buffer.";
    case DBIERR_NOTABLOB: return "Field is not a BLOB.";
    case DBIERR_INVALIDFILTER: return "Invalid filter.";
    case DBIERR_NOSUCHFILTER: return "Filter handle is invalid.";
    case DBIERR_INVALIDXLATION: return "Translate Error. Value out of bounds.";
    case DBIERR_NOSUCHTABLE: return "Table does not exist.";
    case DBIERR_INVALIDFIELDTYPE: return "Invalid field type.";
    case DBIERR_LOCKED: return "Record locked by another user.";
    case DBIERR_INVALIDPASSWORD: return "Not a valid password.";
    case DBIERR_FILELOCKED: return "Table is busy.";
    case DBIERR_TABLEREADONLY: return "Table is read only.";
    case DBIERR_NOTINDEXED: return "Table is not indexed.";
    case DBIERR_TABLEEXISTS: return "Table already exists.";
    case DBIERR_QRYSYNTAX: return "SQL error.";
    case DBIERR_QRYEMPTY: return "Query string is empty.";
    case DBIERR_NOTSUPPORTED: return "Capability not supported.";
    case DBIERR_UNKNOWNALIAS: return "Unknown database alias.";
    default: return "General SQL error.";
  }
}

// Records a failure for the current thread and hands the code back, so that callers can write
// "return Fail(...)". The detail goes on a second line: DBIERR_NOSUCHTABLE with "Table: X" becomes
// "Table does not exist.", a line break, then "Table: X". The native code is reset because the
// failure did not come from SQLite.
DBIResult Fail(DBIResult code, const std::string& detail) {
  g_lastNative = 0;
  g_lastMessage = ErrorText(code);
  if (!detail.empty()) g_lastMessage += "\n" + detail;
  return code;
}

// Translates an SQLite result into an engine code and records it through Fail. The fallback is
// what the caller wants reported when the result has no closer match. A null db is allowed; the
// text then comes from rc alone.
DBIResult FailSqlite(sqlite3* db, int rc, DBIResult fallback) {
  // Both the extended code and the message belong to the connection and change with its next call,
  // so they are taken before anything else happens.
  int ext = db ? sqlite3_extended_errcode(db) : rc;
  std::string msg = db ? Utf8ToAnsi(sqlite3_errmsg(db)) : Utf8ToAnsi(sqlite3_errstr(rc));
  DBIResult code = fallback;
  // The low byte is the primary result code. Connections opened here return extended codes, so a
  // unique violation may arrive as 2067, and 2067 & 0xFF is 19, SQLITE_CONSTRAINT.
  switch (rc & 0xFF) {
    case SQLITE_CONSTRAINT:
      // The extended code tells the constraints apart: a missing required value and a duplicate
      // key have their own engine codes, while others, such as a CHECK, keep the fallback.
      code = (ext == SQLITE_CONSTRAINT_NOTNULL) ? DBIERR_REQDERR
           : (ext == SQLITE_CONSTRAINT_UNIQUE || ext == SQLITE_CONSTRAINT_PRIMARYKEY) ? DBIERR_KEYVIOL
           : fallback;
      break;
    case SQLITE_BUSY:
    case SQLITE_LOCKED: code = DBIERR_FILELOCKED; break;
    case SQLITE_READONLY: code = DBIERR_TABLEREADONLY; break;
    case SQLITE_CANTOPEN: code = DBIERR_FILENOACCESS; break;
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT: code = DBIERR_CORRUPTFILE; break;
    case SQLITE_NOMEM: code = DBIERR_NOMEMORY; break;
    case SQLITE_FULL:
    case SQLITE_IOERR: code = DBIERR_WRITEERR; break;
    default: break;
  }
  Fail(code, msg);
  // Must follow Fail, which sets the native code to zero.
  g_lastNative = ext;
  return code;
}

// Empties this thread's error state. DbiOpenDatabase calls it on success, so a message from an
// earlier failure does not linger after a good open.
void ClearError() {
  g_lastMessage.clear();
  g_lastNative = 0;
}

// The object owns its statement, so leaving a scope finalizes it on early returns too. An
// unfinalized statement would keep its connection from closing.
Stmt::~Stmt() {
  if (s_) sqlite3_finalize(s_);
}

// Can be called again on the same object: the earlier statement is finalized first, and the
// pointer is cleared so that the destructor cannot finalize it twice. The SQL must hold a single
// statement, since the tail pointer is null and text after the first statement is ignored. Returns
// the raw SQLite code, leaving the caller to decide whether it is an error.
int Stmt::Prepare(sqlite3* db, const std::string& sql) {
  if (s_) sqlite3_finalize(s_);
  s_ = nullptr;
  return sqlite3_prepare_v2(db, sql.c_str(), static_cast<int>(sql.size()), &s_, nullptr);
}

// Makes a name usable as an SQL identifier by doubling the quotes inside it: a"b becomes "a""b".
// Without the doubling, a quote in the name would end the identifier early.
std::string QuoteIdent(const std::string& name) {
  std::string r = "\"";
  for (char ch : name) {
    if (ch == '"') r += '"';
    r += ch;
  }
  return r + "\"";
}

// Matches the whole text against a pattern where * stands for any run of characters, including
// none, and ? for exactly one. Letters are compared without regard to case. For "A*C" and "abcc",
// A takes a, then C is tried at "bcc", "cc" and "c"; the last try uses up both strings and
// succeeds.
bool WildMatch(const char* p, const char* t) {
  while (*p) {
    if (*p == '*') {
      while (*p == '*') ++p;
      // A star at the end accepts whatever text is left, so no tails need trying.
      if (!*p) return true;
      // The star takes one more character on each round, and the rest of the pattern is tried
      // against the remaining text by recursion. Many separate stars can therefore make a long
      // text costly.
      for (; *t; ++t)
        if (WildMatch(p, t)) return true;
      // The text is used up here and the pattern goes on with something other than a star, so this
      // call gives false.
      return WildMatch(p, t);
    }
    if (!*t) return false;
    if (*p != '?' && AnsiCompareText(std::string_view(p, 1), std::string_view(t, 1)) != 0) return false;
    ++p;
    ++t;
  }
  // The pattern has ended; text left over means no match.
  return *t == 0;
}

// Derives the table type from the file extension, ignoring case, and returns the name without it:
// "orders.db" gives "orders" and PALVRIN. The tableType pointer may be null when the caller wants
// just the name.
std::string StripTableExt(const std::string& name, std::string* tableType) {
  std::string ext = AnsiUpperCase(ExtractFileExt(name));
  std::string type = "STANDARD";
  std::string base = name;
  if (ext == ".DB") type = "PALVRIN";
  else if (ext == ".DBF") type = "KESTROW";
  else if (ext == ".TXT") type = "ASCIIDRV";
  // An unrecognized extension counts as part of the name, so "a.old" stays whole with the type
  // STANDARD.
  if (type != "STANDARD") base = name.substr(0, name.size() - ext.size());
  if (tableType) *tableType = type;
  return base;
}

// ---- The collation ----------------------------------------------------------------------

namespace {
// Tells whether n bytes are all below 0x80. It tests eight bytes at a time, because the mask picks
// out the top bit of each byte in the word, then finishes the remainder singly. An empty range
// counts as ASCII.
bool IsAscii(const void* p, int n) {
  const unsigned char* s = static_cast<const unsigned char*>(p);
  int i = 0;
  for (; i + 8 <= n; i += 8) {
    std::uint64_t w;
    // Copied rather than read through a cast pointer, since the text may start at any address.
    std::memcpy(&w, s + i, 8);
    if (w & 0x8080808080808080ull) return false;
  }
  for (; i < n; ++i)
    if (s[i] >= 0x80) return false;
  return true;
}
// SQLite calls this to order two UTF-8 values, which come with lengths and need not end in a zero
// byte. ASCII bytes are the same in UTF-8 and in the ANSI code page, so such pairs are compared in
// place without building strings; if either side has other characters, both are converted.
int CollateAnsiText(void*, int n1, const void* p1, int n2, const void* p2) {
  if (IsAscii(p1, n1) && IsAscii(p2, n2))
    return AnsiCompareText(std::string_view(static_cast<const char*>(p1), n1),
                           std::string_view(static_cast<const char*>(p2), n2));
  return AnsiCompareText(Utf8ToAnsi(std::string(static_cast<const char*>(p1), n1)),
                         Utf8ToAnsi(std::string(static_cast<const char*>(p2), n2)));
}
}  // namespace

bool IsAsciiText(const void* p, int n) { return IsAscii(p, n); }

// A collation belongs to one connection, so it has to be registered again on each one opened. SQL
// that uses ANSITEXT, directly or through an index, fails on a connection without it. It must also
// agree with CompareField, which orders text with the same AnsiCompareText.
void RegisterCollation(sqlite3* db) {
  sqlite3_create_collation_v2(db, "ANSITEXT", SQLITE_UTF8, nullptr, &CollateAnsiText, nullptr);
}

// Reports progress to the registered callback and does nothing when there is none. The entry is
// copied under the lock and called after the lock is released, so the callback may itself register
// or remove callbacks without deadlock.
void Progress(int percent, const std::string& message) {
  CallBackEntry e;
  {
    std::lock_guard<std::mutex> lock(g_cbMutex);
    auto it = g_callbacks.find(cbGENPROGRESS);
    if (it == g_callbacks.end()) return;
    e = it->second;
  }
  CBPROGRESSDesc desc{};
  desc.iPercentDone = static_cast<SmallInt>(percent);
  std::strncpy(desc.szMsg, message.c_str(), DBIMAXMSGLEN);
  // A caller's buffer is cleared and filled with as much of the descriptor as fits. Without a
  // buffer the callback gets the local descriptor, which is valid just for the duration of the
  // call.
  if (e.buf && e.len > 0) {
    std::memset(e.buf, 0, e.len);
    std::memcpy(e.buf, &desc, std::min<std::size_t>(e.len, sizeof desc));
    e.fn(cbGENPROGRESS, e.clientData, e.buf);
  } else {
    e.fn(cbGENPROGRESS, e.clientData, &desc);
  }
}

// ---- Schema -----------------------------------------------------------------------------

namespace {
// Reads the number after the opening parenthesis: VARCHAR(40) gives 40. A missing, non-numeric,
// zero or negative size gives the default.
int SizeIn(const std::string& decl, int def) {
  auto open = decl.find('(');
  if (open == std::string::npos) return def;
  int v = std::atoi(decl.c_str() + open + 1);
  return v > 0 ? v : def;
}
// Reads the number after the comma, as in DECIMAL(10,2), which gives 2. Unlike SizeIn it lets zero
// through, because a scale of zero is meaningful.
int SecondSizeIn(const std::string& decl, int def) {
  auto comma = decl.find(',');
  if (comma == std::string::npos) return def;
  return std::atoi(decl.c_str() + comma + 1);
}
bool StartsWith(const std::string& s, const char* p) { return s.rfind(p, 0) == 0; }
}  // namespace

// Maps a declared column type to the engine's field type, subtype and sizes. The first match wins,
// so order matters: TIMESTAMP and DATETIME must be tested before TIME and DATE, which are their
// prefixes, and SMALLINT before the general search for INT. A declaration nothing recognizes
// becomes text of 255.
void TypeFromDecl(const std::string& declIn, FLDDesc& f) {
  std::string d = UpperCase(Trim(declIn));
  f.iSubType = fldstNONE;
  f.iUnits1 = 0;
  f.iUnits2 = 0;
  // Byte sizes are capped at 8192, which also keeps them within the SmallInt that holds them.
  if (StartsWith(d, "VARBYTES")) { f.iFldType = fldVARBYTES; f.iUnits1 = static_cast<SmallInt>(std::min(SizeIn(d, 255), 8192)); }
  else if (StartsWith(d, "BYTES")) { f.iFldType = fldBYTES; f.iUnits1 = static_cast<SmallInt>(std::min(SizeIn(d, 16), 8192)); }
  else if (StartsWith(d, "CLOB") || StartsWith(d, "MEMO")) { f.iFldType = fldBLOB; f.iSubType = fldstMEMO; }
  else if (StartsWith(d, "GRAPHIC")) { f.iFldType = fldBLOB; f.iSubType = fldstGRAPHIC; }
  else if (StartsWith(d, "BLOB") || d.empty()) { f.iFldType = fldBLOB; f.iSubType = fldstBINARY; }
  else if (StartsWith(d, "AUTOINC")) { f.iFldType = fldINT32; f.iSubType = fldstAUTOINC; }
  else if (StartsWith(d, "SMALLINT")) f.iFldType = fldINT16;
  else if (StartsWith(d, "WORD")) f.iFldType = fldUINT16;
  else if (StartsWith(d, "BOOL")) f.iFldType = fldBOOL;
  else if (StartsWith(d, "MONEY") || StartsWith(d, "CURRENCY")) { f.iFldType = fldFLOAT; f.iSubType = fldstMONEY; }
  else if (StartsWith(d, "BCD") || StartsWith(d, "DECIMAL") || StartsWith(d, "NUMERIC")) {
    // Precision and scale: DECIMAL(10,2) gives 10 and 2, DECIMAL(10) gives 10 and 4, and a bare
    // DECIMAL gives 18 and 4.
    f.iFldType = fldBCD; f.iUnits1 = static_cast<SmallInt>(SizeIn(d, 18)); f.iUnits2 = static_cast<SmallInt>(SecondSizeIn(d, 4));
  }
  else if (StartsWith(d, "TIMESTAMP") || StartsWith(d, "DATETIME")) f.iFldType = fldTIMESTAMP;
  else if (StartsWith(d, "DATE")) f.iFldType = fldDATE;
  else if (StartsWith(d, "TIME")) f.iFldType = fldTIME;
  else if (d.find("INT") != std::string::npos) f.iFldType = fldINT32;
  else if (d.find("CHAR") != std::string::npos || d.find("TEXT") != std::string::npos) {
    // VARCHAR(20) gives 20 and a plain TEXT gives 255. Longer declarations are held to 8192, so
    // the record keeps no more than that much of the value.
    f.iFldType = fldZSTRING; f.iUnits1 = static_cast<SmallInt>(std::clamp(SizeIn(d, 255), 1, 8192));
  }
  else if (d.find("REAL") != std::string::npos || d.find("FLOA") != std::string::npos || d.find("DOUB") != std::string::npos)
    f.iFldType = fldFLOAT;
  else { f.iFldType = fldZSTRING; f.iUnits1 = 255; }
}

// Size of a field's value inside the record, without its null flag. Text has one byte more for the
// terminator, and VARBYTES two more for the length in front. These sizes must match what ReadValue
// writes and CompareField reads.
Word NativeLen(const FLDDesc& f) {
  switch (f.iFldType) {
    case fldZSTRING: return static_cast<Word>(f.iUnits1 + 1);
    case fldINT16: case fldUINT16: case fldBOOL: return 2;
    case fldINT32: case fldDATE: case fldTIME: case fldBLOB: return 4;
    case fldFLOAT: case fldBCD: case fldTIMESTAMP: return 8;
    case fldBYTES: return static_cast<Word>(f.iUnits1);
    case fldVARBYTES: return static_cast<Word>(f.iUnits1 + 2);
    default: return 0;
  }
}

// Packs the fields one after another, each as a flag byte followed by its value. A SMALLINT
// followed by a VARCHAR(10) gives flag 0, value 1, length 2, then flag 3, value 4, length 11, and
// a recSize of 15. There is no alignment padding, which is why values are moved with memcpy. Must
// run again whenever the field list changes.
void LayoutFields(DbiCursorObj* c) {
  Word off = 0;
  for (std::size_t i = 0; i < c->fields.size(); ++i) {
    FLDDesc& f = c->fields[i];
    f.iFldNum = static_cast<Word>(i + 1);
    f.iLen = NativeLen(f);
    f.iNullOffset = off;
    f.iOffset = static_cast<Word>(off + 1);
    off = static_cast<Word>(off + 1 + f.iLen);
  }
  c->recSize = off;
  // The buffer is eight bytes longer than the fields themselves, so code that allocates record
  // buffers needs recBufSize and not recSize.
  c->recBufSize = static_cast<Word>(off + 8);
}

// Fills the cursor's table name, type, fields and indexes from the database. The steps depend on
// each other: the stored table name is used for the later queries, and the field list must be
// complete before index columns can be checked against it. On failure the cursor may be partly
// filled and should not be used.
DBIResult LoadSchema(DbiCursorObj* c, const std::string& tableIn) {
  sqlite3* db = c->db->db;
  Stmt s;
  if (int rc = s.Prepare(db, "SELECT name FROM sqlite_master WHERE type='table' AND name=? COLLATE NOCASE");
      rc != SQLITE_OK)
    return FailSqlite(db, rc, DBIERR_NOSUCHTABLE);
  std::string utf = AnsiToUtf8(tableIn);
  sqlite3_bind_text(s, 1, utf.c_str(), -1, SQLITE_TRANSIENT);
  if (sqlite3_step(s) != SQLITE_ROW) return Fail(DBIERR_NOSUCHTABLE, "Table: " + tableIn);
  // Takes the spelling stored in the database, because the lookup ignored case while the metadata
  // queries below compare names exactly.
  c->table = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));  // UTF-8, as SQLite names it
  c->tableType = "STANDARD";
  {
    Stmt t;
    // The metadata table is optional. If it does not exist, the prepare fails and the type stays
    // STANDARD, with no error reported.
    if (t.Prepare(db, "SELECT tabletype FROM __dbe_tables WHERE name=?") == SQLITE_OK) {
      sqlite3_bind_text(t, 1, c->table.c_str(), -1, SQLITE_TRANSIENT);
      // A NULL entry (damaged metadata) leaves the default type.
      if (sqlite3_step(t) == SQLITE_ROW && sqlite3_column_text(t, 0))
        c->tableType = reinterpret_cast<const char*>(sqlite3_column_text(t, 0));
    }
  }
  Stmt cols;
  if (int rc = cols.Prepare(db, "SELECT name, type, \"notnull\", pk FROM pragma_table_info(?)"); rc != SQLITE_OK)
    return FailSqlite(db, rc, DBIERR_NOSUCHTABLE);
  sqlite3_bind_text(cols, 1, c->table.c_str(), -1, SQLITE_TRANSIENT);
  c->fields.clear();
  c->columns.clear();
  // Pairs of position within the primary key and field index, gathered in column order and sorted
  // later if needed.
  std::vector<std::pair<int, int>> pk;
  while (sqlite3_step(cols) == SQLITE_ROW) {
    FLDDesc f{};
    std::string col = reinterpret_cast<const char*>(sqlite3_column_text(cols, 0));
    std::string name = Utf8ToAnsi(col);
    std::strncpy(f.szName, name.c_str(), DBIMAXNAMELEN);
    const unsigned char* decl = sqlite3_column_text(cols, 1);
    // A column declared without a type arrives here as an empty string and becomes a binary BLOB.
    TypeFromDecl(decl ? reinterpret_cast<const char*>(decl) : "", f);
    f.bRequired = sqlite3_column_int(cols, 2) != 0;
    int pkSeq = sqlite3_column_int(cols, 3);
    if (pkSeq > 0) pk.push_back({pkSeq, static_cast<int>(c->fields.size())});
    // fields and columns run in parallel: the same index gives the descriptor with its ANSI name
    // and the column's full UTF-8 name.
    c->fields.push_back(f);
    c->columns.push_back(col);
  }
  if (c->fields.empty()) return Fail(DBIERR_NOSUCHTABLE, "Table: " + tableIn);
  LayoutFields(c);
  // Indexes: the primary key first, then the others by name.
  c->indexes.clear();
  Stmt il;
  if (int rc = il.Prepare(db, "SELECT name, \"unique\", origin FROM pragma_index_list(?) ORDER BY name"); rc != SQLITE_OK)
    return FailSqlite(db, rc, DBIERR_NOSUCHTABLE);
  sqlite3_bind_text(il, 1, c->table.c_str(), -1, SQLITE_TRANSIENT);
  std::vector<IndexInfo> others;
  bool havePrimary = false;
  while (sqlite3_step(il) == SQLITE_ROW) {
    IndexInfo ix;
    ix.sqlName = reinterpret_cast<const char*>(sqlite3_column_text(il, 0));
    ix.unique = sqlite3_column_int(il, 1) != 0;
    std::string origin = reinterpret_cast<const char*>(sqlite3_column_text(il, 2));
    ix.primary = origin == "pk";
    // A new statement for each index, finalized at the end of the round, while the outer one keeps
    // its place in the list.
    Stmt ii;
    if (ii.Prepare(db, "SELECT cid FROM pragma_index_info(?) ORDER BY seqno") != SQLITE_OK) continue;
    sqlite3_bind_text(ii, 1, ix.sqlName.c_str(), -1, SQLITE_TRANSIENT);
    bool ok = true;
    while (sqlite3_step(ii) == SQLITE_ROW) {
      int cid = sqlite3_column_int(ii, 0);
      // SQLite gives a negative column number for the rowid or an expression. Such an index cannot
      // be described by field numbers, so it is left out entirely.
      if (cid < 0 || cid >= static_cast<int>(c->fields.size())) ok = false;
      else ix.fields.push_back(cid);
    }
    if (!ok || ix.fields.empty()) continue;
    // An index named after its table loses that prefix: "Orders$ByDate" on Orders is shown as
    // "ByDate". The primary index has an empty name, and sqlName keeps the full one.
    std::string prefix = c->table + "$";
    if (ix.primary) ix.name.clear();
    else if (ix.sqlName.rfind(prefix, 0) == 0) ix.name = Utf8ToAnsi(ix.sqlName.substr(prefix.size()));
    else ix.name = Utf8ToAnsi(ix.sqlName);
    Stmt od;
    // Like the table metadata, this table may be absent; the index then keeps its initial
    // outOfDate value.
    if (od.Prepare(db, "SELECT outofdate FROM __dbe_indexes WHERE name=?") == SQLITE_OK) {
      sqlite3_bind_text(od, 1, ix.sqlName.c_str(), -1, SQLITE_TRANSIENT);
      if (sqlite3_step(od) == SQLITE_ROW) ix.outOfDate = sqlite3_column_int(od, 0) != 0;
    }
    if (ix.primary) {
      havePrimary = true;
      c->indexes.insert(c->indexes.begin(), ix);
    } else {
      others.push_back(ix);
    }
  }
  if (!havePrimary && !pk.empty()) {
    // An INTEGER PRIMARY KEY is the rowid itself: SQLite lists no index for it.
    std::sort(pk.begin(), pk.end());
    // Builds the missing entry from the key columns. Sorting put them in key order: for columns a,
    // b with PRIMARY KEY (b, a) the pairs (2,0), (1,1) become (1,1), (2,0), so the fields are 1,
    // 0.
    IndexInfo ix;
    ix.primary = true;
    ix.unique = true;
    for (auto& p : pk) ix.fields.push_back(p.second);
    c->indexes.insert(c->indexes.begin(), ix);
  }
  // These were held back so that the primary key stays at the front; they keep the name order of
  // the query.
  for (auto& o : others) c->indexes.push_back(o);
  return DBIERR_NONE;
}

// ---- Values -----------------------------------------------------------------------------

namespace {
// The dates a value can hold, as TDateTime days: 1 January of year 1 to 31 December 9999.
constexpr double kFirstDate = -693593;
// An exclusive bound, so that times during the last day, such as 2958465.75, are still accepted.
constexpr double kDayAfterLastDate = 2958466;

// Parses date and time text into the field at p, where p[0] is the flag and the value starts at p
// + 1. The flag is set last, so an early return on bad text leaves the field null. With
// "2024-03-01 14:30:15.250" the time part comes to ((14 * 60 + 30) * 60 + 15) * 1000 + 250 =
// 52215250 milliseconds.
void PutDate(Byte* p, const char* text, bool withDate, bool withTime, Word type) {
  int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0, ms = 0;
  const char* t = text;
  if (withDate) {
    // All three date parts are required. The loop that follows moves past the first space or T to
    // the time.
    if (std::sscanf(t, "%d-%d-%d", &y, &mo, &d) != 3) return;
    while (*t && *t != ' ' && *t != 'T') ++t;
    if (*t) ++t;
  }
  if (withTime && *t) {
    double sec = 0;
    // Seconds may be left out: "14:30" matches two items and sec stays 0.
    if (std::sscanf(t, "%d:%d:%lf", &h, &mi, &sec) >= 2) {
      // Written as a negated range so that a NaN fails it as well. Seconds up to 60.999 pass,
      // which admits a leap second.
      if (!(sec >= 0 && sec < 61) || h < 0 || h > 23 || mi < 0 || mi > 59) return;
      s = static_cast<int>(sec);
      // Rounds to the nearest millisecond. A fraction of .9996 gives 1000, which carries into the
      // next second when the parts are summed below.
      ms = static_cast<int>((sec - s) * 1000 + 0.5);
    }
  }
  TDateTime date = 0;
  if (withDate && !TryEncodeDate(static_cast<Word>(y), static_cast<Word>(mo), static_cast<Word>(d), date)) return;
  Int64 days = static_cast<Int64>(date) + DateDelta;
  Int64 msecs = ((static_cast<Int64>(h) * 60 + mi) * 60 + s) * 1000 + ms;
  // A date is stored as a 4-byte day number, a time as 4-byte milliseconds within the day, and a
  // timestamp as a double counting milliseconds over both. CompareField relies on these forms to
  // order values numerically.
  if (type == fldDATE) {
    Integer v = static_cast<Integer>(days);
    std::memcpy(p + 1, &v, 4);
  } else if (type == fldTIME) {
    Integer v = static_cast<Integer>(msecs);
    std::memcpy(p + 1, &v, 4);
  } else {
    double v = static_cast<double>(days) * MSecsPerDay + static_cast<double>(msecs);
    std::memcpy(p + 1, &v, 8);
  }
  p[0] = 1;
}
}  // namespace

namespace {
// Copies one result column into its field of the record. The first switch handles text and plain
// numbers and returns from there; the second takes the types that need to know how SQLite stored
// the value.
inline void ReadValue(const FLDDesc& f, sqlite3_stmt* s, int col, Byte* rec) {
  // The record is zeroed when its row is made, so a NULL leaves it as it is. The column's
  // type is asked only where the value cannot tell NULL apart: text reads NULL as a null
  // pointer, numbers read it as zero (so only a zero is checked).
  Byte* p = rec + f.iNullOffset;
  switch (f.iFldType) {
    case fldZSTRING: {
      const char* t = reinterpret_cast<const char*>(sqlite3_column_text(s, col));
      if (!t) return;
      // ASCII (the common case) is copied as it is checked, up to the terminator or the
      // field's size (what follows does not change the field); other text is converted.
      auto* out = reinterpret_cast<char*>(p + 1);
      // No terminator is written: the record starts zeroed and NativeLen reserved a byte beyond
      // iUnits1.
      std::size_t units = static_cast<std::size_t>(f.iUnits1), i = 0;
      while (i < units && t[i] && static_cast<unsigned char>(t[i]) < 0x80) {
        out[i] = t[i];
        ++i;
      }
      // The copy stopped at a non-ASCII byte, so the whole text is converted and written again
      // from the start. The limit applies to the converted bytes: in a single-byte code page
      // "café" takes 4 of them, though it is 5 in UTF-8.
      if (i < units && t[i]) {
        int n = sqlite3_column_bytes(s, col);
        std::string a = Utf8ToAnsi(std::string(t, static_cast<std::size_t>(n)));
        std::memcpy(out, a.data(), std::min(a.size(), units));
      }
      p[0] = 1;
      return;
    }
    case fldINT16: case fldUINT16: case fldBOOL: {
      int v = sqlite3_column_int(s, col);
      if (v == 0 && sqlite3_column_type(s, col) == SQLITE_NULL) return;
      if (f.iFldType == fldINT16) { SmallInt w = static_cast<SmallInt>(v); std::memcpy(p + 1, &w, 2); }
      else if (f.iFldType == fldUINT16) { Word w = static_cast<Word>(v); std::memcpy(p + 1, &w, 2); }
      else { SmallInt w = v != 0 ? 1 : 0; std::memcpy(p + 1, &w, 2); }
      p[0] = 1;
      return;
    }
    case fldINT32: {
      Int64 v = sqlite3_column_int64(s, col);
      if (v == 0 && sqlite3_column_type(s, col) == SQLITE_NULL) return;
      Integer w = static_cast<Integer>(v);
      std::memcpy(p + 1, &w, 4);
      p[0] = 1;
      return;
    }
    case fldFLOAT: {
      double v = sqlite3_column_double(s, col);
      if (v == 0 && sqlite3_column_type(s, col) == SQLITE_NULL) return;
      std::memcpy(p + 1, &v, 8);
      p[0] = 1;
      return;
    }
    default: break;
  }
  // Asked before the value is fetched, because fetching it in another form can convert it and make
  // the reported type unreliable.
  int type = sqlite3_column_type(s, col);
  if (type == SQLITE_NULL) return;
  switch (f.iFldType) {
    // Text is parsed straight to Currency, so its decimal digits do not pass through a double. The
    // scaled 8-byte integer is what gets stored and compared.
    case fldBCD: {
      Currency cur;
      if (type == SQLITE_TEXT) TryStrToCurr(reinterpret_cast<const char*>(sqlite3_column_text(s, col)), cur);
      else cur = Currency(sqlite3_column_double(s, col));
      Int64 v = cur.Scaled();
      std::memcpy(p + 1, &v, 8);
      break;
    }
    case fldDATE: case fldTIME: case fldTIMESTAMP: {
      if (type == SQLITE_TEXT) {
        // PutDate sets the flag itself when the text is good, so this case returns instead of
        // reaching the common flag at the end.
        PutDate(p, reinterpret_cast<const char*>(sqlite3_column_text(s, col)), f.iFldType != fldTIME,
                f.iFldType != fldDATE, f.iFldType);
      } else {
        double dt = sqlite3_column_double(s, col);  // a TDateTime written as a number
        // A number outside the dates the engine can hold (years 1 to 9999) is a bad value,
        // read as no value, as a text that is no date is.
        if (!(dt >= kFirstDate && dt < kDayAfterLastDate)) return;
        // The whole part is the day and the fraction, taken without its sign, is the time. For
        // -1.25 the cast gives day -1 and the fraction .25 gives 06:00, or 21600000 milliseconds.
        double days = static_cast<double>(static_cast<Int64>(dt)) + DateDelta;
        double msecs = std::abs(dt - static_cast<Int64>(dt)) * MSecsPerDay;
        if (f.iFldType == fldDATE) { Integer v = static_cast<Integer>(days); std::memcpy(p + 1, &v, 4); }
        else if (f.iFldType == fldTIME) { Integer v = static_cast<Integer>(msecs + 0.5); std::memcpy(p + 1, &v, 4); }
        else { double v = days * MSecsPerDay + msecs; std::memcpy(p + 1, &v, 8); }
        p[0] = 1;
      }
      return;
    }
    case fldBYTES: case fldVARBYTES: {
      const void* b = sqlite3_column_blob(s, col);
      int n = sqlite3_column_bytes(s, col);
      // Longer values are cut to the declared size. VARBYTES stores this length in two bytes
      // before the data; BYTES stores none, and a short value is followed by the record's zeros.
      Word len = static_cast<Word>(std::min<int>(n, f.iUnits1));
      if (f.iFldType == fldVARBYTES) {
        std::memcpy(p + 1, &len, 2);
        // SQLite returns a null pointer for an empty blob, so the copy is skipped when there is
        // nothing to copy.
        if (len) std::memcpy(p + 3, b, len);
      } else if (len) {
        std::memcpy(p + 1, b, len);
      }
      break;
    }
    case fldBLOB:
      // Loaded rows select "column IS NOT NULL" for blobs: only presence is kept.
      if (sqlite3_column_int(s, col) == 0 && type == SQLITE_INTEGER) return;
      break;
    default: return;
  }
  p[0] = 1;
}
}  // namespace

// Reads a single field, given by its zero-based index, from any column of the result.
void ReadColumn(DbiCursorObj* c, sqlite3_stmt* s, int col, int field, Byte* rec) {
  ReadValue(c->fields[static_cast<std::size_t>(field)], s, col, rec);
}

// Expects the query to return the fields in their record order, without gaps, starting at
// firstCol.
void ReadColumns(DbiCursorObj* c, sqlite3_stmt* s, int firstCol, Byte* rec) {
  int col = firstCol;
  for (const FLDDesc& f : c->fields) ReadValue(f, s, col++, rec);
}

namespace {
// Compares one field of two records and returns a negative, zero or positive result. Both records
// must use the layout of f.
int CompareField(const FLDDesc& f, const Byte* a, const Byte* b) {
  const Byte* pa = a + f.iNullOffset;
  const Byte* pb = b + f.iNullOffset;
  // Null sorts before any value, and two nulls are equal: null against a value gives 0 - 1 = -1.
  if (!pa[0] || !pb[0]) return (pa[0] ? 1 : 0) - (pb[0] ? 1 : 0);
  ++pa;
  ++pb;
  auto cmp = [](auto x, auto y) { return x < y ? -1 : (y < x ? 1 : 0); };
  switch (f.iFldType) {
    case fldZSTRING: {
      const char* sa = reinterpret_cast<const char*>(pa);
      const char* sb = reinterpret_cast<const char*>(pb);
      // The length is bounded by the field size, so the comparison stays inside the field even if
      // no terminator is found.
      return AnsiCompareText(std::string_view(sa, strnlen(sa, f.iUnits1)), std::string_view(sb, strnlen(sb, f.iUnits1)));
    }
    case fldINT16: case fldBOOL: { SmallInt x, y; std::memcpy(&x, pa, 2); std::memcpy(&y, pb, 2); return cmp(x, y); }
    case fldUINT16: { Word x, y; std::memcpy(&x, pa, 2); std::memcpy(&y, pb, 2); return cmp(x, y); }
    case fldINT32: case fldDATE: case fldTIME: { Integer x, y; std::memcpy(&x, pa, 4); std::memcpy(&y, pb, 4); return cmp(x, y); }
    case fldFLOAT: case fldTIMESTAMP: { double x, y; std::memcpy(&x, pa, 8); std::memcpy(&y, pb, 8); return cmp(x, y); }
    case fldBCD: { Int64 x, y; std::memcpy(&x, pa, 8); std::memcpy(&y, pb, 8); return cmp(x, y); }
    case fldBYTES: return std::memcmp(pa, pb, f.iLen);
    case fldVARBYTES: {
      Word la, lb;
      std::memcpy(&la, pa, 2);
      std::memcpy(&lb, pb, 2);
      // The common part decides first; if it is equal, the shorter value sorts first, so bytes 1 2
      // come before 1 2 3.
      int r = std::memcmp(pa + 2, pb + 2, std::min(la, lb));
      return r ? r : cmp(la, lb);
    }
    // Types without an order here, BLOBs among them, compare as equal.
    default: return 0;
  }
}
}  // namespace

// Compares two records by the leading key fields, stopping at the first difference. Asking for
// fewer fields than the key has gives a partial-key comparison; asking for more is cut to the
// key's length, and with zero fields any two records are equal.
int CompareKeys(const DbiCursorObj* c, const Byte* a, const Byte* b, int fields) {
  int n = std::min<int>(fields, static_cast<int>(c->keyFields.size()));
  for (int i = 0; i < n; ++i) {
    int r = CompareField(c->fields[c->keyFields[i]], a, b);
    if (r) return r;
  }
  return 0;
}

}  // namespace db::detail

// ---- Databases ----------------------------------------------------------------------------

using namespace db::detail;

// Finds the file behind a database name and copies its path out. A null name is treated as an
// empty one, and pszFile is written just on success.
DBIResult DbiGetDatabaseFile(const char* dbName, char* pszFile, int bufLen) {
  std::string file;
  DBIResult r = ResolveDatabaseFile(dbName ? dbName : "", &file, nullptr);
  if (r) return r;
  // The comparison leaves room for the terminator: a path of 10 characters needs a bufLen of at
  // least 11.
  if (static_cast<int>(file.size()) >= bufLen) return Fail(DBIERR_INVALIDPARAM);
  std::strcpy(pszFile, file.c_str());
  return DBIERR_NONE;
}

// Describes an alias from its stored parameters; a name that is not an alias is an error here.
DBIResult DbiGetDatabaseDesc(const char* dbName, DBDesc* pdbDesc) {
  if (!dbName || !pdbDesc) return Fail(DBIERR_INVALIDPARAM);
  std::map<std::string, std::string> params;
  if (!FindAlias(dbName, &params)) return Fail(DBIERR_OBJNOTFOUND, std::string("Alias: ") + dbName);
  std::memset(pdbDesc, 0, sizeof *pdbDesc);
  std::strncpy(pdbDesc->szName, dbName, DBIMAXNAMELEN);
  // Indexing the local map adds an empty string for a missing parameter, so an absent description
  // or path comes out empty.
  std::strncpy(pdbDesc->szText, params["DESCRIPTION"].c_str(), DBIMAXMSGLEN);
  std::strncpy(pdbDesc->szPhyName, params["PATH"].c_str(), DBIMAXPATHLEN);
  std::string type = params["TYPE"].empty() ? "STANDARD" : params["TYPE"];
  std::strncpy(pdbDesc->szDbType, type.c_str(), DBIMAXNAMELEN);
  return DBIERR_NONE;
}

// Opens a connection and returns it as a new handle. Access is settled from the file system first,
// then the file is opened and read once to prove it is a database. On failure *phDb stays null and
// the reason is in this thread's error state.
DBIResult DbiOpenDatabase(const char* dbName, const char* dbType, DBIOpenMode eOpenMode,
                          DBIShareMode eShareMode, const char* password, hDBIDb* phDb) {
  if (!phDb) return Fail(DBIERR_INVALIDPARAM);
  *phDb = nullptr;
  PublishEngineLocation();
  std::string file;
  bool mustExist = false;
  if (DBIResult r = ResolveDatabaseFile(dbName ? dbName : "", &file, &mustExist)) return r;
  std::string sys = ToSystemPath(file);
  bool readOnly = eOpenMode == dbiREADONLY;
  struct stat st;
  if (::stat(sys.c_str(), &st) == 0) {
    // A file without write permission is opened read-only even by a user the system lets
    // write anyway, so that such a file is never changed.
    if (::access(sys.c_str(), W_OK) != 0 || (st.st_mode & 0222) == 0) readOnly = true;
    // SQLite writes a journal beside the file: a folder we cannot write makes it read-only.
    std::string dir = sys.substr(0, sys.find_last_of('/') == std::string::npos ? 0 : sys.find_last_of('/'));
    if (!dir.empty() && ::access(dir.c_str(), W_OK) != 0) readOnly = true;
  } else {
    // The file does not exist yet. A writable open would create it, which needs an existing
    // folder; a read-only open has nothing to read and fails.
    std::string dir = sys.substr(0, sys.find_last_of('/') == std::string::npos ? 0 : sys.find_last_of('/'));
    if (!dir.empty() && !DirectoryExists(FromSystemPath(dir)))
      return Fail(DBIERR_DIRNOACCESS, "Path: " + FromSystemPath(dir));
    if (readOnly) return Fail(DBIERR_FILENOACCESS, "File: " + file);
  }
  // A connection that may write rolls back what a killed writer left by itself; a read-only
  // one cannot, and could not read the file at all.
  if (readOnly) RollBackInterruptedChange(sys);
  sqlite3* db = nullptr;
  // NOMUTEX leaves out SQLite's lock on the connection, so a handle and its statements must not be
  // used by two threads at the same time.
  int flags = (readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE) | SQLITE_OPEN_NOMUTEX;
  int rc = sqlite3_open_v2(sys.c_str(), &db, flags, nullptr);
  if (rc != SQLITE_OK) {
    // The error is recorded before closing, since the message is read from the connection. SQLite
    // usually returns a connection even when opening fails, and it still has to be closed.
    DBIResult r = FailSqlite(db, rc, DBIERR_FILENOACCESS);
    sqlite3_close(db);
    return r;
  }
  // Lets later calls return extended codes, which FailSqlite uses to separate a duplicate key from
  // a missing value.
  sqlite3_extended_result_codes(db, 1);
  // A locked database is retried for up to two seconds before SQLite reports it busy, which
  // FailSqlite turns into DBIERR_FILELOCKED.
  sqlite3_busy_timeout(db, 2000);
  RegisterCollation(db);
  // A file that is no database shows itself on the first read.
  {
    Stmt s;
    rc = s.Prepare(db, "SELECT count(*) FROM sqlite_master");
    // A count always yields one row, so any other outcome of the step is an error.
    if (rc == SQLITE_OK) rc = sqlite3_step(s) == SQLITE_ROW ? SQLITE_OK : sqlite3_errcode(db);
    if (rc != SQLITE_OK) {
      DBIResult r = FailSqlite(db, rc, DBIERR_CORRUPTFILE);
      sqlite3_close_v2(db);  // closes once the statement is finalized
      return r;
    }
  }
  // From here the handle owns the connection, and DbiCloseDatabase releases both.
  auto* h = new DbiDatabaseObj;
  h->db = db;
  h->name = dbName ? dbName : "";
  h->file = file;
  h->readOnly = readOnly;
  *phDb = h;
  ClearError();
  return DBIERR_NONE;
}

// Closes the connection, frees the handle and clears the caller's variable, so closing through
// that variable again reports an invalid handle. Other copies of the handle, including those held
// by cursors, are dangling afterwards.
DBIResult DbiCloseDatabase(hDBIDb* phDb) {
  if (!phDb || !*phDb) return Fail(DBIERR_INVALIDHNDL);
  // With statements still open, this form defers the real close until the last one is finalized,
  // where sqlite3_close would refuse.
  sqlite3_close_v2((*phDb)->db);
  delete *phDb;
  *phDb = nullptr;
  return DBIERR_NONE;
}

// Registers, replaces or, with a null function, removes the callback for a type. The cursor
// argument is ignored, so a registration applies to the whole process.
DBIResult DbiRegisterCallBack(hDBICur, CBType ecbType, std::uintptr_t iClientData, Word iCbBufLen,
                              void* pCbBuf, pfDBICallBack pfCb) {
  std::lock_guard<std::mutex> lock(g_cbMutex);
  if (!pfCb) g_callbacks.erase(ecbType);
  else g_callbacks[ecbType] = {iClientData, iCbBufLen, pCbBuf, pfCb};
  return DBIERR_NONE;
}

// Returns the current registration, which lets a caller save it and put it back later. Any output
// pointer may be null if that part is not wanted.
DBIResult DbiGetCallBack(hDBICur, CBType ecbType, std::uintptr_t* piClientData, Word* piCbBufLen, void** ppCbBuf,
                         pfDBICallBack* ppfCb) {
  std::lock_guard<std::mutex> lock(g_cbMutex);
  auto it = g_callbacks.find(ecbType);
  if (it == g_callbacks.end()) return Fail(DBIERR_OBJNOTFOUND);
  if (piClientData) *piClientData = it->second.clientData;
  if (piCbBufLen) *piCbBufLen = it->second.len;
  if (ppCbBuf) *ppCbBuf = it->second.buf;
  if (ppfCb) *ppfCb = it->second.fn;
  return DBIERR_NONE;
}

// Copies the general text for a code, without the detail Fail may have added. The buffer must hold
// DBIMAXMSGLEN + 1 bytes even for a short text, because strncpy fills the rest with zeros.
DBIResult DbiGetErrorString(DBIResult rslt, char* pszError) {
  if (!pszError) return Fail(DBIERR_INVALIDPARAM);
  std::string t = ErrorText(rslt);
  std::strncpy(pszError, t.c_str(), DBIMAXMSGLEN);
  pszError[DBIMAXMSGLEN] = 0;
  return DBIERR_NONE;
}

// The pointer refers to this thread's own string and is good until the next recorded or cleared
// error on the thread; copy the text to keep it.
const char* DbiLastErrorMessage() { return g_lastMessage.c_str(); }
// Holds SQLite's extended code after a failure recorded by FailSqlite, and zero after one recorded
// by Fail alone.
Integer DbiLastNativeError() { return g_lastNative; }
