/*
 * Query helpers for the administration tests. scalar reads the first column of the first row,
 * returning an invalid QVariant when there is no row, and count turns that into an int, so no row
 * counts as 0. The grant helpers insert role rows directly. logInAs sets only the session's
 * operator globals, and lastLog reads the newest xlogs entry ordered by RowOrder.
 */
#pragma once

#include "TestDb.h"
#include "platform/Database.h"
#include "services/Operators.h"
#include "store/Session.h"

#include <QString>
#include <QVariant>

// Small helpers shared by the administration form tests.
namespace admin_test {

inline QVariant scalar(const QString& sql)
{
    Query q(sql);
    q.exec();
    return q.next() ? q.value(0) : QVariant();
}

inline int count(const QString& sql) { return scalar(sql).toInt(); }

inline void addOperator(const QString& operno, const QString& name, const QString& pwd = QString())
{
    TOperator op;
    op.operno = operno;
    op.opername = name;
    op.pwd = pwd;
    AddOperator(op);
}

inline void grantMenu(const QString& operno, int menuid)
{
    Query q(QStringLiteral("insert into rolelist (operno, menuid) values (:o, :m)"));
    q.bind(QStringLiteral(":o"), operno).bind(QStringLiteral(":m"), menuid).exec();
}

inline void grantFunc(const QString& operno, int menuid, int funcid)
{
    Query q(QStringLiteral("insert into rolelist2 (operno, menuid, funcid) values (:o, :m, :f)"));
    q.bind(QStringLiteral(":o"), operno).bind(QStringLiteral(":m"), menuid).bind(QStringLiteral(":f"), funcid).exec();
}

inline void logInAs(const QString& operno, const QString& name)
{
    CurrentOperNo = operno;
    CurrentOperName = name;
}

inline QString lastLog() { return scalar(QStringLiteral("select mm from xlogs order by ") + RowOrder() + QStringLiteral(" desc limit 1")).toString(); }

} // namespace admin_test
