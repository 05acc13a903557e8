#pragma once

#include "platform/Database.h"

#include <QString>
#include <functional>
#include <vector>

// Moving an office from its local file to a PostgreSQL server: every table, the wage item columns
// and the log, in one transaction on the server.
struct TTableCount {
    QString table;
    qint64 source = 0;
    qint64 target = 0;
};

// Copies the database file `file` into the empty server database `target` and leaves the server
// open as the session connection. Refuses a server database that already holds tables, and a file
// of another version. `progress` hears the table being copied. Throws AppError; on failure the
// server database is left as empty as it was.
std::vector<TTableCount> CopyDatabaseToServer(const QString& file, const Db::ServerSettings& target,
                                              const std::function<void(const QString&)>& progress = {});
