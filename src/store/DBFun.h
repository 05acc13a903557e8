#pragma once

#include <QDate>
#include <QString>

// Existence tests, parameters, and the numbers new records are given. The numbering functions run
// on the session connection inside the caller's write transaction, so the number drawn and the row
// written are one unit.

// True when `table` has a row whose `field` equals value (codes compare without regard to case).
// Only the table and field pairs the program uses are accepted; anything else throws.
bool RecordExists(const QString& table, const QString& field, const QString& value);
// The same test for callers inside a transaction of their own (the import row writers).
bool RecordExistsIn(const QString& table, const QString& field, const QString& value);

QString GetParam(const QString& pcode);                        // empty when there is no row
void SetParam(const QString& pcode, const QString& pvalue);    // a missing row is not created

int NewJjdataPid();
int NewDjdataPid();
int NewJjdataXid(const QString& jjtype, const QDate& date);    // restarts every month per kind
int NewDjdataXid(const QString& djtype, const QDate& date);
// The month of a stored date stamp ("yyyy-MM"), as the numbering compares it and the schema
// indexes it; `column` is one of our own column names.
QString MonthKeySql(const QString& column);
QString MonthKey(const QDate& date);
QString MakeDocNo(const QString& djtype, int xid, const QDate& date);

// NewJjdataPid, NewJjdataXid and MakeDocNo for a new record of the kind and date, read at once.
struct JjdataNumbers {
    int pid = 0;
    int xid = 0;
    QString djno;
};
JjdataNumbers NewJjdataNumbers(const QString& jjtype, const QDate& date);
int NewDjdataGxXid();
QString MakeXno(int xid);                                      // xid padded to the width in "FLEN"
int XnoWidth();                                                // "FLEN" as a number; empty gives 0
