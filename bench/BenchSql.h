#pragma once

// What the benchmarks read from the sample and the bare statements their floors are made of.
#include "platform/Database.h"
#include "platform/ResultSet.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

#include <stdexcept>
#include <vector>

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

// A write unit as the engine takes it: BEGIN IMMEDIATE on the file, the write lock on a server.
inline void BareBeginWrite()
{
    // Unprepared: a server does not prepare transaction control.
    for (const QString& statement : Db::BeginWriteStatements())
        Db::Exec(statement);
}

// The floor of a wage month save: the sheet's item columns (codes) written by one prepared update
// a row, in one transaction.
inline void BareSheetUpdate(const ResultSet& sheet, const QStringList& codes, int year, int month)
{
    QStringList sets;
    std::vector<int> source;
    for (const QString& code : codes) {
        sets << QStringLiteral("\"%1\" = ?").arg(code);
        source.push_back(sheet.columnIndex(code));
    }
    BareBeginWrite();
    QSqlQuery q = BarePrepared(QStringLiteral("update gzdata set ") + sets.join(QStringLiteral(", "))
                               + QStringLiteral(" where xyear = ? and xmonth = ? and psno = ?"));
    const int psno = sheet.columnIndex(QStringLiteral("psno"));
    for (int r = 0; r < sheet.rowCount(); ++r) {
        int i = 0;
        for (int c : source)
            q.bindValue(i++, sheet.value(r, c));
        q.bindValue(i++, year);
        q.bindValue(i++, month);
        q.bindValue(i, sheet.value(r, psno));
        BareRun(q);
    }
    Db::Exec(QStringLiteral("commit"));
}
