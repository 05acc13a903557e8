#pragma once

#include <QString>

// Restore by refilling: every table of the open database is rebuilt from this program's own
// declaration (never from the source's schema text) and refilled with the rows of the declared
// tables and columns (and the wage item columns) of the database file at source, in one
// transaction that also writes logLine. On any failure nothing is changed. The summaries' totals
// are counted again from the restored records.

// Drop: the old tables are dropped. Unlink: they leave the schema without being read (dropping
// reads every page a table owns, which a damaged table cannot give); a VACUUM afterwards gives
// their pages back.
enum class OldTables { Drop, Unlink };

void RefillTablesFrom(const QString& source, const QString& logLine, OldTables old);
