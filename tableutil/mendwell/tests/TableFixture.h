// Tables of the engine's type written by outside tools (python's sqlite3 module and the
// sqlite3 program) and damaged by them, for the table utilities' tests.
#pragma once
#include <gtest/gtest.h>

#include <db/DBTables.h>
#include <rtl/Paths.h>
#include <testing/TempRoot.h>

#include <memory>
#include <unistd.h>
#include <string>

namespace mendwell_test {

using testing_support::ReadFile;
using testing_support::RunCommand;
using testing_support::WriteFile;

// Runs a python script (the database file is its first argument); fails the test when the
// script fails.
inline std::string Python(const std::string& script, const std::string& dbFile, const std::string& work) {
  std::string path = work + "/script.py";
  WriteFile(path, "import sqlite3, json, sys\ndb = sys.argv[1]\n" + script);
  int status = 0;
  // The system's python (a version manager's shim would cost seconds per run).
  static const std::string python = access("/usr/bin/python3", X_OK) == 0 ? "/usr/bin/python3" : "python3";
  std::string out = RunCommand(python + " '" + path + "' '" + dbFile + "' 2>&1", &status);
  EXPECT_EQ(status, 0) << "python3 must be installed; the script said: " << out;
  return out;
}

// Runs the sqlite3 program on a database file.
inline std::string Sqlite(const std::string& dbFile, const std::string& sql) {
  int status = 0;
  std::string out = RunCommand("sqlite3 '" + dbFile + "' \"" + sql + "\" 2>&1", &status);
  EXPECT_EQ(status, 0) << "sqlite3 must be installed: " << out;
  return out;
}

// The engine's metadata tables, as the engine makes them.
inline const char* kMetaSql =
    "con.execute('CREATE TABLE IF NOT EXISTS __dbe_tables (name TEXT PRIMARY KEY, tabletype TEXT)')\n"
    "con.execute('CREATE TABLE IF NOT EXISTS __dbe_indexes (name TEXT PRIMARY KEY, tablename TEXT, outofdate INTEGER DEFAULT 0)')\n";

// COUNTRY: the 249 countries of ISO 3166-1 (iso-codes), keyed by code, with an index on
// the name.
inline void MakeCountriesIn(const std::string& dbFile, const std::string& work) {
  Python(std::string("con = sqlite3.connect(db)\n") + kMetaSql +
             "con.execute('CREATE TABLE COUNTRY (Code VARCHAR(2), Name VARCHAR(80), Num INTEGER, PRIMARY KEY (Code))')\n"
             "con.execute('CREATE INDEX \"COUNTRY$ByName\" ON COUNTRY (Name)')\n"
             "con.execute(\"INSERT INTO __dbe_tables VALUES ('COUNTRY', 'PALVRIN')\")\n"
             "con.execute(\"INSERT INTO __dbe_indexes VALUES ('COUNTRY$ByName', 'COUNTRY', 0)\")\n"
             "rows = json.load(open('/usr/share/iso-codes/json/iso_3166-1.json'))['3166-1']\n"
             "con.executemany('INSERT INTO COUNTRY VALUES (?, ?, ?)', [(r['alpha_2'], r['name'], int(r['numeric'])) for r in rows])\n"
             "con.commit()\n",
         dbFile, work);
  ASSERT_EQ(Sqlite(dbFile, "SELECT count(*) FROM COUNTRY"), "249") << "iso-codes must be installed";
}

// ZONE: the rows of zone1970.tab (tzdata), keyed by zone name.
inline void MakeZonesIn(const std::string& dbFile, const std::string& work) {
  Python(std::string("con = sqlite3.connect(db)\n") + kMetaSql +
             "con.execute('CREATE TABLE ZONE (TZ VARCHAR(40), Codes VARCHAR(120), Coords VARCHAR(20), Comments VARCHAR(120), PRIMARY KEY (TZ))')\n"
             "con.execute('CREATE INDEX \"ZONE$ByCoords\" ON ZONE (Coords)')\n"
             "con.execute(\"INSERT INTO __dbe_tables VALUES ('ZONE', 'PALVRIN')\")\n"
             "con.execute(\"INSERT INTO __dbe_indexes VALUES ('ZONE$ByCoords', 'ZONE', 0)\")\n"
             "rows = []\n"
             "for line in open('/usr/share/zoneinfo/zone1970.tab', encoding='utf-8'):\n"
             "    if line.startswith('#'): continue\n"
             "    f = line.rstrip('\\n').split('\\t')\n"
             "    rows.append((f[2], f[0], f[1], f[3] if len(f) > 3 else None))\n"
             "con.executemany('INSERT INTO ZONE VALUES (?, ?, ?, ?)', rows)\n"
             "con.commit()\n",
         dbFile, work);
  ASSERT_GT(std::stoi(Sqlite(dbFile, "SELECT count(*) FROM ZONE")), 300) << "tzdata must be installed";
}

// A table of the engine's layout (argv: the table's name, the number of rows, the scheme,
// the file the rowids are written to) (an integer key that is the rowid, a secondary index) with
// rowids dense (1..n), sparse (runs of 150 with gaps of 5,000) or random 31-bit numbers;
// 'wide' rows are dense with notes of up to 250 characters.
inline const char* kMakeItems =
    "import random\n"
    "t, n, scheme = sys.argv[2], int(sys.argv[3]), sys.argv[4]\n"
    "rnd = random.Random(51)\n"
    "width = 250 if scheme == 'wide' else 60\n"
    "if scheme in ('dense', 'wide'): ids = list(range(1, n + 1))\n"
    "elif scheme == 'sparse': ids = [1 + (i // 150) * 5000 + i % 150 for i in range(n)]\n"
    "else: ids = rnd.sample(range(1, 2**31), n)\n"
    "con = sqlite3.connect(db)\n"
    "con.execute('CREATE TABLE IF NOT EXISTS __dbe_tables (name TEXT PRIMARY KEY, tabletype TEXT)')\n"
    "con.execute('CREATE TABLE IF NOT EXISTS __dbe_indexes (name TEXT PRIMARY KEY, tablename TEXT, outofdate INTEGER DEFAULT 0)')\n"
    "con.execute('CREATE TABLE \"%s\" (Id INTEGER, Name VARCHAR(40), Amount FLOAT, Note VARCHAR(200), PRIMARY KEY (Id))' % t)\n"
    "con.execute('CREATE INDEX \"%s$ByName\" ON \"%s\" (Name)' % (t, t))\n"
    "con.execute(\"INSERT INTO __dbe_tables VALUES (?, 'PALVRIN')\", (t,))\n"
    "con.execute(\"INSERT INTO __dbe_indexes VALUES (?, ?, 0)\", (t + '$ByName', t))\n"
    "con.executemany('INSERT INTO \"%s\" VALUES (?, ?, ?, ?)' % t, ((i, 'item %010d' % i, i / 8.0, 'note ' + 'x' * (i % width)) for i in ids))\n"
    "con.commit()\n"
    "json.dump(ids, open(sys.argv[5], 'w'))\n";

// Damages a table's file as argv says (the table's name, the kind of damage); pages are found through dbstat before the damage.
inline const char* kDamage =
    "import os, random\n"
    "t, kind = sys.argv[2], sys.argv[3]\n"
    "rnd = random.Random(7)\n"
    "con = sqlite3.connect(db)\n"
    "ps = con.execute('PRAGMA page_size').fetchone()[0]\n"
    "def pages(name, kind):\n"
    "    return [r[0] for r in con.execute('SELECT pageno FROM dbstat WHERE name=? AND pagetype=? ORDER BY path', (name, kind))]\n"
    "root = con.execute('SELECT rootpage FROM sqlite_master WHERE name=?', (t,)).fetchone()[0]\n"
    "leaves = pages(t, 'leaf')\n"
    "inner = [p for p in pages(t, 'internal') if p != root]\n"
    "ixleaves = pages(t + '$ByName', 'leaf')\n"
    "size = os.path.getsize(db)\n"
    "con.close()\n"
    "def garble(p):\n"
    "    f = open(db, 'r+b'); f.seek((p - 1) * ps); f.write(bytes(rnd.randrange(256) for _ in range(ps))); f.close()\n"
    "if kind == 'leaf': garble(leaves[len(leaves) // 2])\n"
    "elif kind == 'two-leaves': garble(leaves[len(leaves) // 2]); garble(leaves[len(leaves) // 2 + 1])\n"
    "elif kind == 'interior': garble(inner[len(inner) // 2])\n"
    "elif kind == 'root': garble(root)\n"
    "elif kind == 'cell-pointer':\n"
    "    f = open(db, 'r+b'); f.seek((leaves[0] - 1) * ps + 8 + 2 * 2); f.write(b'\\x00\\x05\\xff\\xf0'); f.close()\n"
    "elif kind == 'index-leaf': garble(ixleaves[len(ixleaves) // 2])\n"
    "elif kind == 'schema':\n"
    "    f = open(db, 'r+b'); f.seek(100); f.write(bytes(rnd.randrange(256) for _ in range(ps - 100))); f.close()\n"
    "elif kind == 'meta-tables':\n"
    "    c = sqlite3.connect(db); c.execute(\"UPDATE __dbe_tables SET tabletype=x'00ff13' WHERE name=?\", (t,)); c.commit()\n"
    "elif kind == 'meta-indexes':\n"
    "    c = sqlite3.connect(db); c.execute(\"UPDATE __dbe_indexes SET outofdate=x'ff00', tablename=x'13' WHERE tablename=?\", (t,)); c.commit()\n"
    "elif kind == 'truncated':\n"
    "    os.truncate(db, (size // ps // 2) * ps)\n"
    "elif kind == 'zeroed-first-page':\n"
    "    f = open(db, 'r+b'); f.write(bytes(ps)); f.close()\n"
    "else: raise SystemExit('unknown damage ' + kind)\n";

inline void MakeItemsIn(const std::string& dbFile, const std::string& work, const std::string& table, int rows,
                        const std::string& scheme, const std::string& idsFile) {
  Python(kMakeItems, dbFile + "' '" + table + "' '" + std::to_string(rows) + "' '" + scheme + "' '" + idsFile, work);
}

inline void DamageIn(const std::string& dbFile, const std::string& work, const std::string& table, const std::string& kind) {
  Python(kDamage, dbFile + "' '" + table + "' '" + kind, work);
}

class TableTest : public ::testing::Test {
protected:
  void SetUp() override {
    root_ = std::make_unique<testing_support::TempRoot>("mendwell");
    data_ = root_->Path("data");
    priv_ = root_->Path("priv");
    RunCommand("mkdir -p '" + data_ + "' '" + priv_ + "'");
    Session->SetPrivateDir(priv_);
    ::setenv("COLLECTION_DRIVE_C", root_->Work().c_str(), 1);
    ResetDriveMap();
  }
  void TearDown() override {
    Session->DropConnections();
    Session->SetPrivateDir("");
    ::unsetenv("COLLECTION_DRIVE_C");
    ResetDriveMap();
    root_.reset();
  }

  std::string DbFile() const { return data_ + "/database.sqlite"; }
  std::string PrivFile() const { return priv_ + "/database.sqlite"; }
  std::string Table(const std::string& name) const { return data_ + "/" + name + ".DB"; }

  void MakeCountries() { MakeCountriesIn(DbFile(), root_->Work()); }
  void MakeZones() { MakeZonesIn(DbFile(), root_->Work()); }

  // Overwrites the header of the second leaf page of a table (found through dbstat), so
  // that the rows on it cannot be reached.
  void DamageLeafPage(const std::string& table) {
    Python("con = sqlite3.connect(db)\n"
           "ps = con.execute('PRAGMA page_size').fetchone()[0]\n"
           "pg = con.execute(\"SELECT pageno FROM dbstat WHERE name=? AND pagetype='leaf' ORDER BY pageno LIMIT 1 OFFSET 1\", ('" +
               table + "',)).fetchone()[0]\n"
               "con.close()\n"
               "f = open(db, 'r+b'); f.seek((pg - 1) * ps); f.write(b'\\xff' * 8); f.close()\n",
           DbFile(), root_->Work());
  }

  // The rows that can still be read one by one (python, by rowid).
  int ReadableRows(const std::string& table, int maxRowid) {
    std::string out = Python("con = sqlite3.connect(db)\nn = 0\nfor i in range(1, " + std::to_string(maxRowid + 1) +
                                 "):\n"
                                 "    try:\n"
                                 "        if con.execute('SELECT * FROM " + table + " WHERE rowid=?', (i,)).fetchone(): n += 1\n"
                                 "    except sqlite3.DatabaseError: pass\n"
                                 "print(n)\n",
                             DbFile(), root_->Work());
    return std::stoi(out);
  }

  std::unique_ptr<testing_support::TempRoot> root_;
  std::string data_, priv_;
};

}  // namespace mendwell_test
