#pragma once

#include "platform/ResultSet.h"
#include "store/WorkRecords.h"

#include <QString>

// Orders (djdata, document type "101") and their lines (djdata_gx, one process step each).
// Piece-work records count against a line through its serial code xno (jjdata.dj_xno) and refer to
// the order by its document number (jjdata.dj_djno).
//
// Every change needs the right to the order form (2003), review its function 2. Changing or
// deleting an order reads the stored row inside the write transaction and refuses a reviewed one
// ("已审核，不允许操作") and, unless AllowEditOthers, another operator's ("不允许修改他人数据").
// A reviewed order's lines are refused the same way: adding, changing, deleting, generating.

inline const QString kDjtypeOrder = QStringLiteral("101");

// Quantities of one order line.
struct DjdataGxRemain {
    double sl = 0;      // required by the order
    double oksl = 0;    // done: the piece-work records against the line
    double notsl = 0;   // sl - oksl; negative when more was done than ordered
    bool operator==(const DjdataGxRemain&) const = default;
};

// Orders of the filter's date range (whole end day), order-number text, product and review state,
// by date and pid, with spname, spmodal, opername, check_state_desc, check_opername and gxcount.
ResultSet GetDjdataList(const TQryRep& qry);

// Orders for the order picker: all dates and states; a text matches order number or product code.
ResultSet SearchDjdata(const QString& text);

// Adding (mode 1) numbers the order (pid, monthly xid, document number) and stamps it with the
// current operator; modifying (mode 2) changes date, order number, customer, product, quantity and
// remark only; the order number stays while records refer to the order, product and quantity while
// it has lines. `rec` comes back with the stored pid, xid, djtype, djno and operno; returns the pid.
int SaveDjdata(int mode, TDjdata& rec);

// Removes the order with its lines; refused while piece-work records refer to it.
void DeleteDjdata(int pid);

// state 1 reviews (reviewer and time now), 0 unreviews (reviewer empty, time NULL).
void CheckDjdata(int pid, int state, const QString& operno);

// True when a piece-work record refers to the order's document number.
bool DjdataInUse(const QString& djno);

int GetDjdataGxCount(int pid);

// The order's lines with gxname, unit, typeno, typename, oksl (NULL when nothing was done) and
// notsl, by sort number, line number and step. Lines whose step or step type is gone are not listed.
ResultSet GetDjdataGxList(int pid);

// Appends a line for one step: next line number, a new serial code, quantity 1, the step's price.
void AddDjdataGx(int pid, const QString& gxno);

// Replaces the order's lines by its product's process route, in one transaction: quantities are the
// route's times the order's, amounts rounded to cents, ids continue after the largest of all orders.
// Refused while piece-work records count against the present lines, and for a product without a route.
void GenerateDjdataGx(int pid);

// Sets quantity, price, sort number and the amount rounded to cents.
void UpdateDjdataGx(int pid, int xh, int pxh, double price, double sl);

// Removes one line; the other lines keep their numbers. Refused while records count against it.
void DeleteDjdataGx(int pid, int xh);

// Zeros for a serial code no line has.
DjdataGxRemain GetDjdataGxRemain(const QString& xno);
