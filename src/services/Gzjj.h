#pragma once

// Month totals of piece-work and time wage per employee, which the wage formulas read as "JJe"
// and "SJe".

#include "platform/ResultSet.h"

// Rebuilds the month's totals in gzjj from the piece-work records dated in the month, reviewed or
// not (read through their stored day totals, which the saves keep in step), and returns them (columns xyear, xmonth, psno, jje, sje; ordered by psno):
// - jje: single-worker records ("301") other than time wage ("204"), plus the worker's shares
//   (jjdata_ps.je) of multi-worker records ("302") of any kind;
// - sje: single-worker time-wage records.
// The amounts are added, never merged: 100.00 of own records and 100.00 of shares give 200.00.
// Totals are rounded to cents. Employees without records get no row. One transaction: a failure
// leaves the totals as they were.
ResultSet CalcGzjj(int year, int month);
