#pragma once

#include <QList>

struct TJjdata;

// Stored totals of the piece-work records per date stamp, kept in step with jjdata and jjdata_ps
// inside the transactions that write them. A year of records is millions of rows; its totals are
// a few hundred rows a day, which a summary reads instead.
//
// jjsum_day: per stamp, order number, product, step and the record's own department, the sums
//   of quantity and amount of all records (every kind and worker mode) and how many they are.
// jjsum_ps_day: per stamp, department and employee, the amounts of the single-worker records under
//   their own department and employee plus the shares of the multi-worker records under the
//   share's, and how many rows they are; sje is the part of je that is time wage (single-worker
//   records of kind "204"), which the month's wage totals keep apart.
// jjcount_day: per stamp and worker mode, how many records there are: a list's row count.
//
// Keys are kept as the records hold them, NULL apart from empty text, and in the records' letter
// case rules, so grouping the totals gives the groups that grouping the records gives. A row goes
// when its count reaches 0.
namespace JjTotals {

// Takes the records as stored now, with their shares, out of the totals: call inside the write
// transaction before changing or deleting them, and put them back with Deposit before the next
// Withdraw. Unknown pids are skipped. Totals found out of step with the records (a write that went
// past this) are rebuilt on the spot.
void Withdraw(const QList<int>& pids);

// Puts the records as stored now back in: call after the change, in the same transaction.
void Deposit(const QList<int>& pids);

// Puts in a record just inserted exactly as `rec` holds it, without reading it back. A
// multi-worker record's shares are not in `rec`: add it with Deposit once they are written.
void DepositNew(const TJjdata& rec);

// Every table again from the records, in the caller's transaction or one of its own: after an
// upgrade, a restore or a bulk write that went past Withdraw and Deposit.
void Rebuild();

// The summary tables alone, or jjcount_day alone, again from the records (an upgrade step that
// comes before the other table exists), in the caller's transaction or one of its own.
void RebuildSums();
void RebuildDayCounts();

// Empties them all, with the records wiped.
void Clear();

} // namespace JjTotals
