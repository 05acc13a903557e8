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
// in the order the lines were written.
ResultSet GetHistoryList(const THistoryFilter& filter);
