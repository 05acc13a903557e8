#pragma once

#include <QVariant>

struct sqlite3;
struct sqlite3_stmt;

// The session's SQLite connection beneath the driver, for the reads and writes whose per-value
// driver work would cost more than the statement (long lists' keys, a month's rows). One place
// for how they reach it, bind values and report failures, so they behave as the driver does.
namespace SessionFile {

// The session's own connection; none on a server.
sqlite3* Handle();

// The engine's failure as every other statement reports it (a damaged file as damaged).
[[noreturn]] void Fail(sqlite3* db);

// Binds as the driver binds: NULL for no value or a null text, whole numbers, doubles, UTF-8 text.
// Throws on the engine's refusal.
void Bind(sqlite3* db, sqlite3_stmt* st, int index, const QVariant& value);

} // namespace SessionFile
