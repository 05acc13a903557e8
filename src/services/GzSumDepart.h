#pragma once

// The month's wages summed by department, one level of the department tree at a time, and the
// employees of one department with their values. Both read the query record's xyear, xmonth and
// bmno_pno (the department whose level is shown; empty for the top level).
//
// Columns of both: bmno, bmname, typecount (direct sub-departments), xcount (employees filed
// directly under the department), then one column per item of the month's snapshot, named by its
// code. A month without snapshot has no item columns.

#include "platform/ResultSet.h"
#include "store/WorkRecords.h"

// One row per department whose parent is bmno_pno, ordered by code, also when nobody's wages
// belong to it (its sums are then empty). A department sums the employees filed under it and
// under every department below it, whatever their state; numeric items are summed and rounded
// to the cent, text items stay empty.
ResultSet GetGzSumDepartList(const TQryRep& qry);

// One row per employee filed directly under bmno_pno (every employee when it is empty), whatever
// the state (a leaver's name marked as on the sheet), ordered by code: the month's values, or
// empty values without a row that month.
ResultSet GetGzSumPersonList(const TQryRep& qry);
