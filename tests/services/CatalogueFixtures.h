#pragma once

// Small helpers shared by the catalogue service tests.

#include "TestDb.h"
#include "platform/AppError.h"
#include "platform/Database.h"
#include "platform/ResultSet.h"

#include <QStringList>

#include <functional>

namespace fixtures {

// The first column of the first row of a statement that needs no values.
inline QVariant scalar(const QString& sql)
{
    Query q(sql);
    q.exec();
    return q.next() ? q.value(0) : QVariant();
}

inline int count(const QString& sql) { return scalar(sql).toInt(); }

// The message an action fails with; empty when it succeeds.
inline QString failure(const std::function<void()>& action)
{
    try {
        action();
    } catch (const AppError& e) {
        return e.text();
    }
    return QString();
}

inline QStringList column(const ResultSet& rs, const QString& name)
{
    QStringList values;
    for (int r = 0; r < rs.rowCount(); ++r)
        values << rs.value(r, name).toString();
    return values;
}

inline int logCount() { return count(QStringLiteral("select count(*) from xlogs")); }

inline QString lastLog()
{
    return scalar(QStringLiteral("select mm from xlogs order by ") + RowOrder() + QStringLiteral(" desc limit 1")).toString();
}

} // namespace fixtures
