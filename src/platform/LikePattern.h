#pragma once

#include <QString>

// Patterns for `like :p escape '\'`: the typed text is escaped so that '%', '_' and '\' match
// themselves and a quote is just a character.
QString EscapeLike(const QString& text);
QString LikeContains(const QString& text);   // "%" + text + "%"
QString LikePrefix(const QString& text);     // text + "%" (code-prefix filters)

// LIKE that ignores letter case in text columns on either engine: SQLite's does (for ASCII), a
// server's needs ILIKE. Code columns ignore case by their type on both.
QString CaseFreeLike();   // "like" or "ilike"

// The clause to append after a column: " like :p escape '\'".
inline constexpr const char* kLikeEscape = " escape '\\'";
