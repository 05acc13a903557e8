#pragma once

#include "platform/ResultSet.h"
#include "platform/RowSource.h"
#include "store/WorkRecords.h"

#include <QString>

#include <memory>
#include <optional>

// Orders (djdata, document type "101") and their lines (djdata_gx, one process step each).
// Piece-work records count against a line through its serial code xno (jjdata.dj_xno) and refer to
// the order by its document number (jjdata.dj_djno).
//
// Every change needs the right to the order form (2003), review its function 2. Changing or
// deleting an order reads the stored row inside the write transaction and refuses a reviewed one
// ("已审核，不允许操作") and, unless AllowEditOthers, another operator's ("不允许修改他人数据").
// An order's lines belong to it: adding, changing, deleting and generating lines are refused the
// same way (reviewed order, another operator's order).

inline const QString kDjtypeOrder = QStringLiteral("101");

// The first rule an order as typed breaks, in the order of the dialog's fields, with the field to
// correct; the dialog shows it before saving, SaveDjdata refuses it with the same text.
struct OrderEntryFault {
    enum class Field { OrderNo, Product, Quantity };
    QString text;
    Field field = Field::OrderNo;
};
std::optional<OrderEntryFault> FindOrderEntryFault(const TDjdata& rec);

// The same for the figures of an order line (quantity, price), or nothing.
std::optional<QString> FindOrderLineFault(double sl, double price);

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
// The same list for a windowed dataset: keys at once, rows as reached, the sum of spsl with the keys.
std::shared_ptr<RowSource> OpenDjdataList(const TQryRep& qry);

// Orders for the order picker: all dates and states; a text matches order number or product code.
ResultSet SearchDjdata(const QString& text);
// Every order for the order picker in the same order, with the columns it shows and hands back
// only: pid, djdate, djno, orderno, buyername, spno, spname, spsl, mm.
ResultSet ListDjdataForPicker();

// Adding (mode 1) numbers the order (pid, monthly xid, document number) and stamps it with the
// current operator; modifying (mode 2) changes date, order number, customer, product, quantity and
// remark only; the order number stays while records refer to the order, product and quantity while
// it has lines. `rec` comes back with the stored pid, xid, djtype, djno and operno; returns the pid.
int SaveDjdata(int mode, TDjdata& rec);

// Removes the order with its lines; refused while piece-work records refer to it, and when the
// stored change counter is no longer `xver`, the one the caller's list showed.
void DeleteDjdata(int pid, int xver);

// state 1 reviews (reviewer and time now), 0 unreviews (reviewer empty, time NULL).
void CheckDjdata(int pid, int state, const QString& operno);

// True when a piece-work record refers to the order's document number.
bool DjdataInUse(const QString& djno);

int GetDjdataGxCount(int pid);

// The order's lines with gxname, unit, typeno, typename, oksl (NULL when nothing was done) and
// notsl, by sort number, line number and step. Lines whose step or step type is gone are not listed.
ResultSet GetDjdataGxList(int pid);

// Appends a line for one step: next line number, a new serial code, quantity 1, the step's price.
// A step already on the order is refused ("工序已存在").
void AddDjdataGx(int pid, const QString& gxno);

// Replaces the order's lines by its product's process route, in one transaction: quantities are the
// route's times the order's, amounts rounded to cents, ids continue after the largest of all orders.
// Refused while piece-work records count against the present lines, and for a product without a route.
void GenerateDjdataGx(int pid);

// Sets quantity, price, sort number and the amount rounded to cents; figures the line dialog
// refuses are refused with its text.
void UpdateDjdataGx(int pid, int xh, int pxh, double price, double sl);

// Removes one line; the other lines keep their numbers. Refused while records count against it.
void DeleteDjdataGx(int pid, int xh);

// Zeros for a serial code no line has.
DjdataGxRemain GetDjdataGxRemain(const QString& xno);
