#pragma once

// Monthly wage sheets: one gzdata row per employee and month, the month's frozen item list
// (gzxm_m), generation, reading, saving, deleting and copying a month.

#include "platform/ResultSet.h"
#include "services/GzMonth.h"

#include <QString>
#include <QStringList>

// Creates what the month lacks, each half only when the month has none of it: the snapshot of
// the current wage items, and one row per employee in service (state 0 or empty) with every item
// at its default. Returns true when it created anything, and then logs "生成工资表 2019年5月".
bool GenerateGzdataMonth(int year, int month);

// The month's sheet: psno, bmname, psname, then one column per item of the month's snapshot in
// snapshot order (xh, then code). Only employees in service whose department exists; ordered by
// department code, then employee code. With generate set the month is generated first, in the
// same transaction.
ResultSet GetGzdataList(int year, int month, bool generate);

// The month's snapshot: xyear, xmonth, xmcode, xmname, ftype, fsize, xh, shown; ordered by xh.
ResultSet GetGzxmMonthList(int year, int month);

// The item codes of the month's snapshot in snapshot order, each checked to be a gzdata column.
QStringList GetGzdataItemCodes(int year, int month);
// The same codes for splicing into a column list: each preceded by a comma and double-quoted
// (,"f01","f02"); empty for a month without snapshot.
QString GetGzdataColumns(int year, int month);
// For each code: ,sum("f01") as "f01".
QString GetGzdataSumColumns(int year, int month);

// Writes the given sheet rows of the month in one transaction and returns how many it wrote.
// Only the employees in the rows are touched (a row is updated, or inserted when missing); rows of
// employees not given are kept. Of a row's columns only item columns that gzdata has are written;
// an empty value is stored empty. A value of a numeric item must be a number. Logs
// "保存工资表 2019年5月".
int SaveGzdata(int year, int month, const ResultSet& rows);

// Removes the month's sheet and snapshot together; logs "删除工资表 2019年5月".
void DeleteGzdataMonth(int year, int month);

bool GzdataMonthExists(int year, int month);

// The latest month that has sheet rows; this month when there is none.
GzMonth GetLastGzdataMonth();

// Copies the source month's snapshot and rows (every row, with the values of the snapshot's
// items) to the target month in one transaction, and returns the number of rows copied. Refused
// when the target already has sheet rows: delete it first.
int CopyGzdataMonth(int sourceYear, int sourceMonth, int targetYear, int targetMonth);

// The month carry-over, as one transaction: the target month's sheet and snapshot are replaced by
// the source's snapshot and the source rows of the employees in service now (state 0 or empty),
// with all their values. Either all of it happens or the target month stays as it was. Refused
// for the same month twice and for a source month without sheet rows ("转出月份没有工资数据").
// Returns the number of rows copied; logs "结转工资表 2019年4月 到 2019年5月".
int CarryOverGzdataMonth(int sourceYear, int sourceMonth, int targetYear, int targetMonth);

// Everything the wage sheet form loads for a month, read in one transaction: the sheet (generated
// when missing), its snapshot, the formulas and the rebuilt month totals.
struct GzMonthSheet {
    ResultSet data;
    ResultSet items;
    ResultSet formulas;
    ResultSet totals;
};
GzMonthSheet LoadGzdataMonth(int year, int month);
