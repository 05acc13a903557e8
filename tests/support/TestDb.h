#pragma once

#include "platform/Database.h"

#include <QSqlDatabase>
#include <QString>
#include <QTemporaryDir>

// A fresh database built by the program's own schema code, in a temporary folder that also
// stands in for the executable's folder (config.ini, data/). Open as the session connection, with
// "001" logged in and AllowEditOthers off; the destructor logs out.
class TestDb {
public:
    TestDb();
    ~TestDb();

    QString dir() const { return dir_.path(); }
    QString dbPath() const;

private:
    QTemporaryDir dir_;
};

// The store and service tests run a second time against a PostgreSQL server when TQSL_TEST_PG
// holds its connection ("host=… port=… dbname=… user=…"); each TestDb then builds the schema in a
// schema of its own, named after the process.
bool TestOnServer();
// The server and schema of this process's tests.
Db::ServerSettings TestServer();
#define SKIP_ON_SERVER(why) \
    do { \
        if (TestOnServer()) \
            QSKIP(why); \
    } while (false)

// An empty schema of this process's own on the test server (dropped first when it exists), and its
// removal; for tests that fill a server database themselves.
void ResetServerSchema();
void DropServerSchema();

// The first row of `sql` as one text, its cells joined by `separator`: numbers as a person writes
// them (80, 0.125; the engines spell a stored 80.0 differently), NULL as nothing.
QString RowText(const QString& sql, const QString& separator);

// The column that orders a table's rows as they were inserted (for tables without a key of order).
QString RowOrder();

// Makes the database refuse a write with `message` ("before insert" or "before update" on `table`,
// only rows where `condition` holds, written with new.<column>; empty for every row), the way a
// full disk or a broken file would refuse it half-way through a save.
void FailWrites(const QString& name, const QString& timing, const QString& table, const QString& condition,
                const QString& message);

void DropFailWrites(const QString& name, const QString& table);

// A second connection to the test database, as another workstation or copy of the program would
// hold; not opened when the open fails (see lastError()).
QSqlDatabase OpenOtherCopy(const TestDb& db, const QString& connectionName);
// Starts a write unit on it, as a save would: holds the write lock until rollback or commit.
bool BeginWriteOn(QSqlDatabase& other);

// Rights rows for an operator other than "001", for tests that log in as him.
void GrantMenu(const QString& operno, int menuid);
void GrantFunc(const QString& operno, int menuid, int funcid);
