#pragma once

#include "platform/Database.h"

#include <QString>
#include <QStringList>
#include <vector>

// The database is declared here once; the setup, the program's own check and every test build or
// read it from this declaration.
namespace Schema {

// Kept in PRAGMA user_version (a one-row table on a server); a later version migrates an older file in place.
inline constexpr int kVersion = 12;

enum class ColumnKind { Text, Code, Long, Double, DateTime, AutoNumber };

struct Column {
    QString name;
    ColumnKind kind;
    QString defaultValue = {};   // SQL literal, empty for none
};

struct Table {
    QString name;
    std::vector<Column> columns;
    QStringList key;                       // primary key
    std::vector<QStringList> uniques = {}; // further unique keys
    std::vector<QStringList> indexes = {}; // lookups the lists need to stay fast
};

const std::vector<Table>& Tables();
const Table* FindTable(const QString& name);
QStringList CreateStatements();

// Builds every table with its keys and the delivered rows on the open session connection, in one
// transaction, and stamps the version.
void CreateAll();

// Writes a new database file with everything the program needs and leaves it open as the
// session connection. Refuses to overwrite an existing file.
void CreateDatabaseFile(const QString& path);

// Builds everything in an empty PostgreSQL database and leaves it open as the session connection.
// Refuses a database that already holds tables.
void CreateServerDatabase(const Db::ServerSettings& settings);

// Checks that the open connection holds this program's database at a version it can use.
void CheckVersion();

// Brings a file of an older version up to kVersion in one transaction (after CheckVersion and the
// session settings); does nothing for a file that is current.
void Upgrade();

} // namespace Schema
