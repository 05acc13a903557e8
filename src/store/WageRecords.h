#pragma once

// Wage records: wage items (the columns of the wage sheet) and their formulas.
// Plain values handed between forms and services: copying is assignment, == compares every field.
// Dates are text we format ourselves ("yyyy-MM-dd HH:mm:ss" or "yyyy-MM-dd"); empty means no date.

#include <QString>

struct TGzxm {
    QString xmcode;
    QString xmname;
    int ftype = 0;          // 0 number, 1 text
    QString ftypename;      // display
    int fsize = 0;
    int xh = 0;
    bool operator==(const TGzxm&) const = default;
};

struct TGzgs {
    int xh = 0;             // key, assigned by the database
    QString xmcode;
    QString gs;
    QString gsdesc;
    QString con;            // condition, empty for always
    QString condesc;
    bool operator==(const TGzgs&) const = default;
};
