#pragma once

// Monthly wage sheets: one gzdata row per employee and month, the month's frozen item list
// (gzxm_m), generation, reading, saving, deleting and copying a month.

#include "platform/ResultSet.h"
#include "services/GzCalc.h"
#include "services/GzMonth.h"

#include <QString>
#include <QStringList>

class Query;

// An employee who has left keeps his rows in the months that have them, and is shown, calculated
// and paid there like everyone else; the sheets and the summary mark his name: "张三（离职）".
inline const QString kGzLeaverMark = QStringLiteral("（离职）");
bool IsGzLeaverName(const QString& shownName);
// The shown name of the person table under `alias`, for a select list; the query then needs
// BindGzLeaverMark.
QString GzShownNameSql(const QString& alias);
void BindGzLeaverMark(Query& q);

// Creates what the month lacks, each half only when the month has none of it: the snapshot of
// the current wage items, and one row per employee in service (state 0 or empty) with every item
// at its default. Returns true when it created anything, and then logs "生成工资表 2019年5月".
bool GenerateGzdataMonth(int year, int month);

// The month's sheet: psno, bmname, psname, then one column per item of the month's snapshot in
// snapshot order (xh, then code). Every employee with a row in the month whose department exists,
// leavers marked; ordered by department code, then employee code. With generate set the month is generated first, in the
// same transaction; a month that has its rows and snapshot is only read, without the write lock.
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

// Writes the given sheet rows of the month in one transaction and returns how many were given.
// Only the employees in the rows are touched (a row is updated, or inserted when missing; a row
// stored with exactly the given values is left as it is); rows of employees not given are kept. Of a row's columns only item columns that gzdata has are written;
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

// Everything the wage sheet form loads for a month, read consistently: the sheet (generated when
// missing), its snapshot and the formulas. A month that exists is read without the write lock, so
// another copy of the program writing meanwhile does not stop the reading.
struct GzMonthSheet {
    ResultSet data;
    ResultSet items;
    ResultSet formulas;
    int version = 0;   // the month's change counter when it was read
};
GzMonthSheet LoadGzdataMonth(int year, int month);

// "重新生成": the month's sheet and snapshot are deleted and generated anew (today's items, the
// employees in service) in one transaction, and the new month is returned as LoadGzdataMonth reads
// it. A failure leaves the month as it was. Logs the deletion and the generation.
GzMonthSheet RegenerateGzdataMonth(int year, int month);

// "计算保存", in one transaction: the month totals are rebuilt from the piece-work records as they
// are now, the sheet is calculated in place with them and the given formulas (CalculateGzdata),
// and saved (SaveGzdata). showError is called inside the transaction: collect, do not ask.
// Returns the cells a failing formula left empty; they are saved empty. On a failure nothing is
// saved, and the sheet keeps what was calculated. `version` is the month's change counter the sheet
// was read at: a month saved meanwhile (another workstation, another copy) is refused with
// "工资表已被其他用户修改，请重新调出"; after the save it holds the new counter.
std::vector<GzFailedCell> CalculateAndSaveGzdata(int year, int month, ResultSet& sheet, const ResultSet& formulas,
                                                 const GzMessageFn& showError, int& version);

// The month's change counter: 0 for a month never written.
int GzdataMonthVersion(int year, int month);

// Counts a change of every month that has sheet rows or a snapshot, before a wipe of the wage
// data empties them all: a sheet loaded before must not save into the emptied month. Runs in the
// caller's transaction.
void CountEveryGzdataMonthChange();
