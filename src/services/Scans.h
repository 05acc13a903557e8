#pragma once

#include "store/WorkRecords.h"

#include <QString>

// Piece-work by scanning: a badge names the employee, each stub of a bundle ticket then becomes a
// by-order record for him through SaveJjdata, with all of its rules, and the stub is marked used in
// the same transaction. A stub is used once only, also when two desks scan it at the same moment:
// the mark is a conditional update that must change exactly one open row.
//
// Scanning and undoing need the scan entry (2015) and, through the record services, the right to
// the single-worker records (2005).

struct ScanWorker {
    QString psno;
    QString psname;
    QString bmno;
    QString bmname;
};

// The employee a badge or a typed code names; refused when there is none or he has left.
ScanWorker FindScanWorker(const QString& code);

struct ScanResult {
    QString code;
    int bundle = 0;
    QString gxname;
    TJjdata record;     // as stored: pid, djno, price, sl, je
};

// Turns the stub `code` into a record for employee `psno` on `day` ("yyyy-MM-dd"). Refused:
// unknown code, a void stub, a used one (with who and when), a stub whose order line is gone or no
// longer its own, and whatever SaveJjdata refuses (remaining quantity, price setting, rights).
ScanResult ScanTicket(const QString& psno, const QString& code, const QString& day);

// Takes a scan back: deletes the record under the rules of deleting a record (a reviewed one or
// another operator's is refused) and opens the stub again.
void UndoScan(const QString& code);

struct ScanDayTotal {
    int count = 0;
    double je = 0;
    bool operator==(const ScanDayTotal&) const = default;
};

// The employee's single-worker records of the day: how many and their amount.
ScanDayTotal GetScanDayTotal(const QString& psno, const QString& day);
