#pragma once

#include "platform/ResultSet.h"

#include <QString>

// Reading the change history: by time, operator, kind of record and text, or one record's lines.

struct THistoryFilter {
    QString from;     // "yyyy-MM-dd HH:mm:ss", inclusive; empty: from the first line
    QString to;       // inclusive to the whole second; empty: to the last line
    QString operno;   // empty: every operator
    QString kind;     // a kind code (store/ChangeHistory.h); empty: every kind
    QString text;     // contained in the record's key or label, letter case aside; empty: any
    QString key;      // one record: its exact key (with kind); empty: any
};

// hid, dt, operno, opername, sitename, kind, kindname, xkey, label, action, field, oldval, newval,
// in the order the lines were written. A line holding a save's packed cells (store/HistoryCells.h)
// reads as one row per cell, with the cell's key and label: a record's key "<month>/<employee>"
// finds that employee's cells in the month's lines, and text is looked for in each cell's key and
// label as in any line's.
ResultSet GetHistoryList(const THistoryFilter& filter);
