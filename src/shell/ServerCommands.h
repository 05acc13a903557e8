#pragma once

#include "platform/Database.h"

#include <QString>

// Command-line work for offices on a PostgreSQL server; no window, a message on stderr and exit
// status 1 on failure.

// `tqsl --create-database --server`: schema and delivered rows in the empty database named in the
// connection settings.
int CreateServerDatabaseCommand();

// `tqsl --copy-database TO`: the local database file into the empty server database TO
// ("postgresql://user@host:port/database" or "host=… port=… dbname=… user=…"), with the row
// counts of both sides.
int CopyDatabaseCommand(const QString& to);

// The server named on the command line; the password comes from ~/.pgpass or PGPASSWORD.
Db::ServerSettings ServerFromText(const QString& text);
