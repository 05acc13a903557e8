#pragma once

#include "platform/Database.h"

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

// Rights rows for an operator other than "001", for tests that log in as him.
void GrantMenu(const QString& operno, int menuid);
void GrantFunc(const QString& operno, int menuid, int funcid);
