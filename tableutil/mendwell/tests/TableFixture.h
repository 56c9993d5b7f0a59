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
