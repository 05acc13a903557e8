#pragma once

// Short reads and writes on the session connection for tests that look at the tables directly.

#include "TestDb.h"

#include "platform/Database.h"
#include "platform/ResultSet.h"

#include <QList>
#include <QSqlRecord>
#include <QString>
#include <QStringList>

inline void sql(const QString& statement) { Db::Exec(statement); }

// The first column of the first row as a number; -1 when there is no row.
inline int scalar(const QString& statement)
{
    Query q(statement);
    q.exec();
    return q.next() ? q.value(0).toInt() : -1;
}

// The same read under the names the counting tests use.
inline int count(const QString& statement) { return scalar(statement); }
inline int countRows(const QString& statement) { return scalar(statement); }

// Every row as "a|b|c", NULL shown as "-".
inline QStringList dump(const QString& statement)
{
    Query q(statement);
    q.exec();
    QStringList out;
    while (q.next()) {
        QStringList cells;
        for (int i = 0; i < q.raw().record().count(); ++i)
            cells << (q.value(i).isNull() ? QStringLiteral("-") : q.value(i).toString());
        out << cells.join(QLatin1Char('|'));
    }
    return out;
}

// The texts of the operation log, oldest first.
inline QStringList logTexts()
{
    Query q(QStringLiteral("select mm from xlogs order by ") + RowOrder());
    q.exec();
    QStringList texts;
    while (q.next())
        texts << q.text(QStringLiteral("mm"));
    return texts;
}
inline QStringList logs() { return logTexts(); }

// The "pid" column of every row.
inline QList<int> pids(const ResultSet& rs)
{
    QList<int> out;
    for (int r = 0; r < rs.rowCount(); ++r)
        out << rs.value(r, QStringLiteral("pid")).toInt();
    return out;
}
