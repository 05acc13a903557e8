#pragma once

#include "platform/RowSource.h"

#include <memory>

#include "platform/ResultSet.h"

#include <QList>
#include <QString>

#include <vector>

// Bundle tickets (jjticket). An order is cut into bundles of a number of pieces; each bundle gets
// one stub per order line, and each stub a code of its own that a scanner reads back. A stub is
// open until a scan turns it into a piece-work record (used), or until its bundle is voided (void).
// The stubs of a line, void ones aside, never hold more than the line's quantity.
//
// Cutting and reading the stubs for printing need function 3 of the ticket entry (2010), voiding
// function 4. The lists need nothing.

inline constexpr int kTicketOpen = 0;
inline constexpr int kTicketUsed = 1;
inline constexpr int kTicketVoid = 2;

// "T" and nine digits: never taken for an employee's badge.
bool LooksLikeTicketCode(const QString& text);

// Cuts the part of the order not yet in live bundles (spsl minus the pieces of bundles that still
// have a stub not void) into bundles of `bundleSize` pieces, the last taking the remainder. Each
// new bundle gets a stub for every line: the line's share of the bundle (line quantity / order
// quantity per piece), the last new bundle whatever the line has left. Returns the new bundle
// numbers, which continue after the order's largest. Refused: no order, no lines, a size not
// above 0 (to four decimals), more than 5,000 bundles at once, nothing left to cut.
QList<int> CutBundles(int djpid, double bundleSize);

// One stub as the printout shows it.
struct TicketStub {
    QString code;
    QString djno;
    QString orderno;
    QString spno;
    QString spname;
    int bundle = 0;
    double bsl = 0;     // pieces in the bundle
    QString xno;
    QString gxno;
    QString gxname;
    double sl = 0;      // quantity the stub stands for
    int state = kTicketOpen;
};

// The order's stubs that are not void, by bundle and then in the order of the lines; `bundles`
// limits them to those bundles (empty: all). Reprinting therefore prints the same codes. They are
// read for printing only, so the printing right is asked here too.
std::vector<TicketStub> GetTicketStubs(int djpid, const QList<int>& bundles = {});

// The order's bundles: bundle, bsl, stubs, opencount, usedcount, voidcount.
ResultSet GetTicketBundles(int djpid);

// The order a stub was cut from; 0 for an unknown code.
int TicketOrderPid(const QString& code);

// Voids the bundle's open stubs; used ones stay as they are. Refused when the bundle has none open.
void VoidBundle(int djpid, int bundle);

struct TicketFilter {
    QString djdate;     // stubs cut from this day (empty: any)
    QString djdate2;    // up to and including this day (empty: any)
    QString orderno;    // part of the order number
    int state = -1;     // -1 any
};

// Stubs with order number, product, step, state text, the employee who used them and when.
ResultSet GetTicketList(const TicketFilter& filter);
// The same list for a windowed dataset, keyed by "tid".
std::shared_ptr<RowSource> OpenTicketList(const TicketFilter& filter);
