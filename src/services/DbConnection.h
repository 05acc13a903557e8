#pragma once

#include "platform/Database.h"
#include "services/Settings.h"

#include <QString>

// The connection kept in config.ini (services/Settings.h), read and written here.
TDbConnSettings LoadDbConnSettings();
// Throws AppError when config.ini cannot be written.
void SaveDbConnSettings(const TDbConnSettings& settings);

// Stores the password in the user's PostgreSQL password file ($PGPASSFILE or ~/.pgpass, mode
// 0600), replacing the line of the same server, database and user. Throws AppError on failure.
void SavePgPassword(const Db::ServerSettings& settings, const QString& password);
QString PgPassFilePath();

// What "测试连接" found: the server answers and holds this program's database (its version), an
// empty database ready for `tqsl --create-database --server`, or it throws with the reason.
struct TServerProbe {
    int version = 0;   // 0: no database of ours there yet
};
TServerProbe ProbeServer(const Db::ServerSettings& settings);

// A password typed for this run only (the settings dialog at start, when none is stored).
void SetSessionPassword(const QString& password);

// The server of the settings, with the password typed for this run when there is one.
Db::ServerSettings SessionServerSettings();
