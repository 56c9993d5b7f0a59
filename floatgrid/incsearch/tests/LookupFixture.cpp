/*
 * Gives each lookup test a fresh SQLite database of countries and a few customers. SetUp has
 * Python write an SQL script from the system's ISO 3166-1 list and feeds it to the sqlite3 tool;
 * the tests then open tables and queries on the file through the data components, while Sql
 * reaches it from outside them.
 */
#include "LookupFixture.h"

#include <rtl/StringList.h>

namespace {
// The q helper doubles single quotes, so a name like O'Neil becomes 'O''Neil' in the SQL. Indexes
// are named table, dollar sign, index, and tests open them by the last part, as in ByName.
const char* kWriteCountries =
    "import json,sys\n"
    "d=json.load(open('/usr/share/iso-codes/json/iso_3166-1.json',encoding='utf-8'))['3166-1']\n"
    "q=lambda s: \"'\"+s.replace(\"'\",\"''\")+\"'\"\n"
    "out=['BEGIN;','CREATE TABLE COUNTRY(CODE VARCHAR(2) PRIMARY KEY, NAME VARCHAR(60), NUM INTEGER);',\n"
    "'CREATE INDEX \"COUNTRY$ByName\" ON COUNTRY(NAME);','CREATE INDEX \"COUNTRY$ByNum\" ON COUNTRY(NUM);',\n"
    "'CREATE TABLE CUSTOMER(ID INTEGER PRIMARY KEY, NAME VARCHAR(30), COUNTRY VARCHAR(2));']\n"
    "out+=['INSERT INTO COUNTRY VALUES(%s,%s,%d);'%(q(c['alpha_2']),q(c['name']),int(c['numeric'])) for c in d]\n"
    "cs=[('Anna Berg','SE'),('Bruno Kehl','DE'),('Chloe Martin','FR'),('Dara Quinn','IE'),('Emil Novak','CZ'),('Fatma Demir','TR')]\n"
    "out+=['INSERT INTO CUSTOMER VALUES(%d,%s,%s);'%(i+1,q(n),q(c)) for i,(n,c) in enumerate(cs)]\n"
    "out+=['COMMIT;']\n"
    "open(sys.argv[1],'w',encoding='utf-8').write('\\n'.join(out))\n";
}  // namespace

void LookupTest::SetUp() {
  ComboTest::SetUp();
  dir_ = root_->Work();
  file_ = dir_ + "/database.sqlite";
  testing_support::WriteFile(dir_ + "/make.py", kWriteCountries);
  int status = 0;
  std::string out = testing_support::RunCommand("python3 '" + dir_ + "/make.py' '" + dir_ + "/make.sql' 2>&1", &status);
  ASSERT_EQ(status, 0) << "python3 and the iso-codes package must be installed: " << out;
  out = testing_support::RunCommand("sqlite3 -batch '" + file_ + "' < '" + dir_ + "/make.sql' 2>&1", &status);
  ASSERT_EQ(status, 0) << "the sqlite3 tool must be installed: " << out;
  // Catches a script that ran but loaded a different number of countries; a failure here keeps the
  // test body from running.
  ASSERT_EQ(Sql("SELECT COUNT(*) FROM COUNTRY"), "249");
}

void LookupTest::TearDown() {
  while (Screen->GetCustomFormCount() > 0) Screen->GetCustomForms(0)->Free();
  // The owner's datasets are destroyed before the session drops the connections they use.
  owner_.reset();
  Session->DropConnections();
  ComboTest::TearDown();
}

// The query travels inside double quotes on a shell command line, so the characters the shell
// still interprets there get a backslash; otherwise COUNTRY$ByName would lose everything from the
// dollar sign on. Error text comes back in the result as well.
std::string LookupTest::Sql(const std::string& query) {
  std::string quoted;
  for (char ch : query) {
    if (ch == '"' || ch == '$' || ch == '`' || ch == '\\') quoted += '\\';
    quoted += ch;
  }
  return testing_support::RunCommand("sqlite3 -batch '" + file_ + "' \"" + quoted + "\" 2>&1");
}

TTable* LookupTest::OpenTable(const std::string& name, const std::string& indexName) {
  auto* t = new TTable(owner_.get());
  t->SetDatabaseName(dir_);
  t->SetTableName(name);
  if (!indexName.empty()) t->SetIndexName(indexName);
  t->Open();
  return t;
}

TQuery* LookupTest::OpenQuery(const std::string& sql) {
  auto* q = new TQuery(owner_.get());
  q->SetDatabaseName(dir_);
  q->GetSQL()->SetText(sql);
  q->Open();
  return q;
}
