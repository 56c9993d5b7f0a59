// The table-utility library: sessions, table properties and descriptors (the verify is in
// TableVerify.cpp, the rebuild in TableRebuild.cpp, what they share in TableAccess.cpp).
// It works on the engine's SQLite files directly (sqlite3) and uses the engine for its
// schema conventions (declared types, the metadata tables, table creation).
#include <tutil/TUtil.h>

#include "TableAccess.h"

#include <db/TableFiles.h>
#include <rtl/CodePage.h>
#include <rtl/Files.h>
#include <rtl/Paths.h>
#include <rtl/Strings.h>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <vector>

using namespace db::detail;

namespace tutil::detail {

// ---- Sessions ------------------------------------------------------------------------------

std::mutex g_mutex;
// Holds the handles that TUInit gave out and TUExit has not yet taken back. It and g_nextSession
// are read and changed only under g_mutex, so any new code that touches them must take that lock
// too.
std::set<Word> g_sessions;
Word g_nextSession = 1;

// The lock covers the lookup alone, so a long table call does not hold up other sessions; the
// answer is true for the moment of asking.
bool SessionOpen(Word h) {
  std::lock_guard<std::mutex> lock(g_mutex);
  return g_sessions.count(h) != 0;
}

}  // namespace tutil::detail

using namespace tutil::detail;

namespace {


// Gates the type text read from the metadata in TUFillCURProps: only these four names are passed
// on to the caller, in any letter case.
bool KnownType(const std::string& t) {
  return SameText(t, "PALVRIN") || SameText(t, "KESTROW") || SameText(t, "ASCIIDRV") || SameText(t, "STANDARD");
}

// ---- Passwords ------------------------------------------------------------------------------
// (their hashes are read and written in TableAccess.cpp)


bool FromHex(const std::string& hex, std::vector<unsigned char>& out) {
  // Two digits make one byte, so an odd length is refused at once. "1f" gives 1 * 16 + 15 = 31. An
  // empty string succeeds with no bytes, which is why PasswordMatches checks the sizes itself.
  if (hex.size() % 2) return false;
  out.clear();
  for (std::size_t i = 0; i < hex.size(); i += 2) {
    int v = 0;
    for (int k = 0; k < 2; ++k) {
      char c = hex[i + k];
      int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
      if (d < 0) return false;
      v = v * 16 + d;
    }
    out.push_back(static_cast<unsigned char>(v));
  }
  return true;
}

// Whether a password matches a stored hash; a malformed hash matches nothing.
bool PasswordMatches(const std::string& stored, const char* password) {
  if (!password) return false;
  std::vector<std::string> parts;
  std::size_t start = 0;
  // The bound is <= so that the text after the last $ counts even when it is empty: a hash with a
  // stray $ at its end yields seven parts and is refused below, rather than passing as six.
  while (start <= stored.size()) {
    std::size_t d = stored.find('$', start);
    if (d == std::string::npos) d = stored.size();
    parts.push_back(stored.substr(start, d - start));
    start = d + 1;
  }
  // The stored form is scrypt$n$r$p$salt$hash, the three costs in decimal and the last two parts
  // in hex.
  if (parts.size() != 6 || parts[0] != "scrypt") return false;
  Int64 n = 0, r = 0, p = 0;
  if (!TryStrToInt64(parts[1], n) || !TryStrToInt64(parts[2], r) || !TryStrToInt64(parts[3], p)) return false;
  // Bounds keep a damaged or hostile entry from asking for unbounded work or memory.
  if (n < 2 || n > (1 << 20) || (n & (n - 1)) || r < 1 || r > 32 || p < 1 || p > 16) return false;
  std::vector<unsigned char> salt, hash;
  // The stored hash sets how many bytes are derived, so its length is held to 16..64 before the
  // buffer is sized from it.
  if (!FromHex(parts[4], salt) || !FromHex(parts[5], hash) || salt.empty() || hash.size() < 16 || hash.size() > 64)
    return false;
  std::vector<unsigned char> got(hash.size());
  // The last limit is 1 GiB of memory. It also stops costs that pass the bounds one by one: n =
  // 2^20 with r = 32 needs about 128 * n * r = 4 GiB, so the derivation fails and counts as no
  // match.
  if (EVP_PBE_scrypt(password, std::strlen(password), salt.data(), salt.size(), static_cast<uint64_t>(n),
                     static_cast<uint64_t>(r), static_cast<uint64_t>(p), 1ull << 30, got.data(), got.size()) != 1)
    return false;
  // CRYPTO_memcmp takes the same time wherever the bytes differ, so the duration does not tell how
  // much of the hash agreed. An ordinary memcmp would lose that.
  bool same = CRYPTO_memcmp(got.data(), hash.data(), hash.size()) == 0;
  OPENSSL_cleanse(got.data(), got.size());
  return same;
}

// The start of a call that reads one table: the session checked, the table located and
// opened read-only, its name as the schema spells it.
DBIResult OpenForReading(Word hSession, const char* name, Where& w, Conn& c, std::string& sqlName) {
  if (!SessionOpen(hSession)) return Fail(DBIERR_INVALIDHNDL);
  if (DBIResult r = Locate(name, w)) return r;
  if (DBIResult r = c.Open(w.file, true)) return r;
  int root = 0;
  // FindTable only says yes or no. ProbeTable opens the file again to turn a no into a specific
  // result: no such table, damaged or locked.
  if (!c.SchemaReadable() || !FindTable(c.get(), w.table, &sqlName, &root)) return ProbeTable(w);
  return DBIERR_NONE;
}

}  // namespace

// ---- Entry points -----------------------------------------------------------------------------

extern "C" DBIResult TUInit(Word* phSession) {
  if (!phSession) return Fail(DBIERR_INVALIDPARAM);
  std::lock_guard<std::mutex> lock(g_mutex);
  Word h = g_nextSession++;
  // When the counter wraps to 0 it starts again at 1, so 0 is never given out as a handle.
  if (g_nextSession == 0) g_nextSession = 1;
  g_sessions.insert(h);
  *phSession = h;
  return DBIERR_NONE;
}

extern "C" DBIResult TUExit(Word hSession) {
  std::lock_guard<std::mutex> lock(g_mutex);
  // erase returns how many entries it removed, so an unknown handle, or one closed before, is
  // reported as invalid.
  if (!g_sessions.erase(hSession)) return Fail(DBIERR_INVALIDHNDL);
  return DBIERR_NONE;
}

extern "C" DBIResult TUFillCURProps(Word hSession, const char* pszTableName, CURProps* p) {
  if (!p) return Fail(DBIERR_INVALIDPARAM);
  Where w;
  Conn c;
  std::string sqlName;
  if (DBIResult r = OpenForReading(hSession, pszTableName, w, c, sqlName)) return r;
  sqlite3* db = c.get();
  // Must come before everything below: iKeySize and iValChecks are added to in place, and strncpy
  // writes no terminator when a name fills its whole length.
  std::memset(p, 0, sizeof *p);
  std::string name = Utf8ToAnsi(sqlName);
  std::strncpy(p->szName, name.c_str(), DBIMAXTBLNAMELEN);
  p->iFNameSize = static_cast<Word>(name.size());
  // The type kept in the metadata; a garbled or missing entry reads as the library's own type.
  std::string type = "PALVRIN";
  {
    Stmt t;
    if (t.Prepare(db, "SELECT tabletype FROM __dbe_tables WHERE name=?") == SQLITE_OK) {
      sqlite3_bind_text(t, 1, sqlName.c_str(), -1, SQLITE_TRANSIENT);
      if (sqlite3_step(t) == SQLITE_ROW && sqlite3_column_type(t, 0) == SQLITE_TEXT) {
        std::string k = reinterpret_cast<const char*>(sqlite3_column_text(t, 0));
        if (KnownType(k)) type = AnsiUpperCase(k);
      }
    }
  }
  std::strncpy(p->szTableType, type.c_str(), DBIMAXNAMELEN);
  DbiCursorObj probe;
  DbiDatabaseObj dbo;
  // LoadSchema expects an engine cursor, so a temporary one borrows this connection. The pointer
  // is cleared again after use because the connection belongs to c, not to dbo.
  dbo.db = db;
  probe.db = &dbo;
  if (LoadSchema(&probe, name) == DBIERR_NONE) {
    p->iFields = static_cast<Word>(probe.fields.size());
    p->iRecSize = probe.recSize;
    p->iRecBufSize = probe.recBufSize;
    p->iIndexes = static_cast<Word>(probe.indexes.size());
    // The key size is the sum of the primary key's field lengths, so fields of 10 and 4 bytes give
    // 14. Without a primary index in first place it stays 0.
    if (!probe.indexes.empty() && probe.indexes[0].primary) {
      for (int f : probe.indexes[0].fields) p->iKeySize = static_cast<Word>(p->iKeySize + probe.fields[f].iLen);
    }
    for (const FLDDesc& f : probe.fields)
      if (f.bRequired) ++p->iValChecks;
  }
  dbo.db = nullptr;
  p->iBookMarkSize = 8;
  p->bBookMarkStable = true;
  p->bIndexed = p->iIndexes > 0;
  p->iSeqNums = 1;
  // SQLite raises schema_version with each schema change. Only the low 16 bits are kept, so 65537
  // reads as 1.
  Stmt v;
  if (v.Prepare(db, "PRAGMA schema_version") == SQLITE_OK && sqlite3_step(v) == SQLITE_ROW)
    p->iRestrVersion = static_cast<Word>(sqlite3_column_int(v, 0) & 0xFFFF);
  // The block size is in KiB: a page of 4096 bytes gives 4, and one of 512 bytes, which would
  // divide to 0, is raised to 1.
  Stmt ps;
  if (ps.Prepare(db, "PRAGMA page_size") == SQLITE_OK && sqlite3_step(ps) == SQLITE_ROW)
    p->iBlockSize = static_cast<Word>(std::max(1, sqlite3_column_int(ps, 0) / 1024));
  std::strncpy(p->szLangDriver, "ANSI1252", DBIMAXNAMELEN);
  Security sec = ReadSecurity(db, "main", sqlName);
  p->bProtected = !sec.master.empty();
  p->iPasswords = static_cast<Word>(sec.aux.size());
  ClearError();
  return DBIERR_NONE;
}

// Gives the sizes a caller needs to allocate a CRTblDesc before TUFillCRTblDesc. Each output
// pointer may be null when its count is not wanted.
extern "C" DBIResult TUGetCRTblDescCount(Word hSession, const char* pszTableName, Word* piFields, Word* piIndexes,
                                         Word* piSecRecs, Word* piValChecks, Word* piRints, Word* piOptParams,
                                         Word* piOptDataLen) {
  if (!SessionOpen(hSession)) return Fail(DBIERR_INVALIDHNDL);
  CURProps props;
  if (DBIResult r = TUFillCURProps(hSession, pszTableName, &props)) return r;
  // A table has at least one column, so no fields means that LoadSchema failed inside
  // TUFillCURProps, which itself returned success.
  if (props.iFields == 0) return Fail(DBIERR_CORRUPTFILE, "The declaration of the table cannot be read");
  if (piFields) *piFields = props.iFields;
  if (piIndexes) *piIndexes = props.iIndexes;
  if (piSecRecs) *piSecRecs = props.iPasswords;
  if (piValChecks) *piValChecks = 0;
  if (piRints) *piRints = 0;
  if (piOptParams) *piOptParams = 0;
  if (piOptDataLen) *piOptDataLen = 0;
  return DBIERR_NONE;
}

// The counts in the descriptor work both ways: they come in as the room in the caller's arrays and
// go out as the number of entries filled. The caller owns the arrays; nothing is allocated here.
extern "C" DBIResult TUFillCRTblDesc(Word hSession, CRTblDesc* d, const char* pszTableName, const char* pszPassword) {
  if (!d) return Fail(DBIERR_INVALIDPARAM);
  Where w;
  Conn c;
  std::string sqlName;
  if (DBIResult r = OpenForReading(hSession, pszTableName, w, c, sqlName)) return r;
  DbiCursorObj probe;
  DbiDatabaseObj dbo;
  dbo.db = c.get();
  probe.db = &dbo;
  DBIResult r = LoadSchema(&probe, Utf8ToAnsi(sqlName));
  dbo.db = nullptr;
  if (r) return r;
  // Checked before any copying, since the loops below write as many entries as the table has, not
  // as many as the descriptor allows.
  if (probe.fields.size() > d->iFldCount || probe.indexes.size() > d->iIdxCount)
    return Fail(DBIERR_INVALIDPARAM, "The descriptor holds fewer fields or indexes than the table");
  if (d->iFldCount && !d->pfldDesc) return Fail(DBIERR_INVALIDPARAM);
  if (d->iIdxCount && !d->pidxDesc) return Fail(DBIERR_INVALIDPARAM);
  for (std::size_t i = 0; i < probe.fields.size(); ++i) d->pfldDesc[i] = probe.fields[i];
  d->iFldCount = static_cast<Word>(probe.fields.size());
  if (!probe.indexes.empty()) DbiGetIndexDescs(&probe, d->pidxDesc);
  d->iIdxCount = static_cast<Word>(probe.indexes.size());
  // A protected table is described only to the holder of its master password; the
  // descriptor carries the hashes, so that the rebuilt table keeps its protection.
  Security sec = ReadSecurity(c.get(), "main", sqlName);
  // The field is cleared whole and strncpy copies at most TU_HASHLEN characters, so the last byte
  // stays as the terminator.
  std::memset(d->szPasswordHash, 0, sizeof d->szPasswordHash);
  d->bProtected = !sec.master.empty();
  if (d->bProtected) {
    if (!PasswordMatches(sec.master, pszPassword)) return Fail(DBIERR_INVALIDPASSWORD, "Table: " + w.table);
    std::strncpy(d->szPasswordHash, sec.master.c_str(), TU_HASHLEN);
  }
  Word n = 0;
  // Entries are numbered from 1 in the order ReadSecurity returns them. The loop stops when the
  // caller's room is used up or no array was given, and eprvTable stays 0 from the memset.
  for (const std::string& a : sec.aux) {
    if (n >= d->iSecRecCount || !d->psecDesc) break;
    SECDesc& e = d->psecDesc[n];
    std::memset(&e, 0, sizeof e);
    e.iSecNum = static_cast<Word>(n + 1);
    std::strncpy(e.szPasswordHash, a.c_str(), TU_HASHLEN);
    ++n;
  }
  d->iSecRecCount = n;
  ClearError();
  return DBIERR_NONE;
}
