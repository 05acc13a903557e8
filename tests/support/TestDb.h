#pragma once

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

// Rights rows for an operator other than "001", for tests that log in as him.
void GrantMenu(const QString& operno, int menuid);
void GrantFunc(const QString& operno, int menuid, int funcid);
