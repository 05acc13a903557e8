#pragma once

// What the benchmarks read from the sample and the bare statements their floors are made of.
#include "platform/Database.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

#include <stdexcept>

// The first column of every row of sql (codes to save records against).
inline QStringList BenchCodes(const QString& sql)
{
    Query q(sql);
    q.exec();
    QStringList out;
    while (q.next())
        out << q.value(0).toString();
    return out;
}

// A statement on the session connection, prepared once, with nothing of ours around it.
inline QSqlQuery BarePrepared(const QString& sql)
{
    QSqlQuery q(Db::Connection());
    q.setForwardOnly(true);
    if (!q.prepare(sql))
        throw std::runtime_error(q.lastError().text().toStdString());
    return q;
}

inline void BareRun(QSqlQuery& q)
{
    if (!q.exec())
        throw std::runtime_error(q.lastError().text().toStdString());
}
