#pragma once

#include "platform/ChangeSet.h"
#include "platform/ResultSet.h"
#include "platform/RowSource.h"
#include "store/WorkRecords.h"

#include <QList>
#include <QString>

#include <memory>

// Piece-work and time-wage records (jjdata) and the worker shares of multi-worker records
// (jjdata_ps). Every change needs the right to the list form of the record's worker mode (2005
// single-worker, 2006 multi-worker), review its function 2. Changing or deleting a record reads the
// stored row inside the write transaction and refuses a reviewed one ("已审核，不允许操作") and,
// unless AllowEditOthers, another operator's ("不允许修改他人数据"). Review is not refused by
// either: reviewing a reviewed record renews reviewer and time.

inline constexpr int kSaveAdd = 1;
inline constexpr int kSaveModify = 2;

// Saves a record and, when given, the changes of its worker shares, in one transaction.
// Adding (mode 1) numbers the record (pid, monthly xid of its kind, document number) and stamps
// it with the current operator. Modifying (mode 2) changes only the content columns: pid, xid,
// jjtype, pstype, djno and operno stay as first assigned, even when the date moves to another
// month. In both modes `rec` comes back with the stored pid, xid, jjtype, pstype, djno and
// operno; the pid is returned.
// The record must meet the entry rules of services/JjRules, checked here again against the stored
// data (services/JjEntryChecks): the employee, product, step and order line it names exist and
// agree, the amount is round(price × quantity, 2) (a different one is refused, not corrected), and
// with "PRICE" "0" the price is the catalogue's (a changed record whose price source is unchanged
// may keep its own). A multi-worker record keeps no employee of its own; after the change set its
// shares must follow the share rule and not exceed the amount; time wage is single-worker only.
// A by-order record (jjtype 201) names an order line (dj_xno) that must exist; unless parameter
// "OVERGO" is not 0, the line's records, this one included, may not exceed the line's quantity
// (refused: "计件数量或变更数量超出剩余数量").
int SaveJjdata(int mode, TJjdata& rec, const ChangeSet& shares = {});

// Applies a change set to jjdata_ps in its order. Only real columns of jjdata_ps are written
// (display fields such as psname are dropped). With pid > 0 every written row belongs to that
// record; rows addressing another record are refused. A modified or deleted row that no longer
// exists fails the whole set. Every record a row comes from or moves to must be open to change
// (review, owner), and afterwards its shares must hold (see SaveJjdata). Joins the caller's
// transaction.
void SaveJjdataPs(const ChangeSet& changes, int pid);

// The records of the filter's date range (whole end day) and filters, ordered by date and pid,
// with the names of employee, current department of the employee, product, step, unit, creator,
// reviewer and the review text check_state_desc.
ResultSet GetJjdataList(const TQryRep& qry);
// The same list for a windowed dataset: its keys at once, rows as the grid reaches them, the
// sums of sl and je read with the keys.
std::shared_ptr<RowSource> OpenJjdataList(const TQryRep& qry);
// The same columns for the listed records, whatever the filter: a list puts them back in place
// after a review.
ResultSet GetJjdataRows(const QList<int>& pids);

// state 1 reviews (reviewer and time now), 0 unreviews (reviewer empty, time NULL).
void CheckJjdata(int pid, int state, const QString& operno);
// The same for every listed record, all or nothing, whatever their present state.
void CheckJjdataBatch(const QList<int>& pids, int state, const QString& operno);

// Removes the record with its worker shares. xver is the change counter of the row the list
// showed: a record changed since is refused ("计件单已被其他用户修改，请重新调出").
void DeleteJjdata(int pid, int xver);

// The worker shares of a record with psname and bmname, by psno. pid 0 gives no rows but the
// full column layout, with which an editor starts an empty worker list.
ResultSet GetJjdataPsList(int pid);
