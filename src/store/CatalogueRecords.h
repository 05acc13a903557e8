#pragma once

// Catalogue records: departments, employees, dictionary items, goods and process steps.
// Plain values handed between forms and services: copying is assignment, == compares every field.
// Dates are text we format ourselves ("yyyy-MM-dd HH:mm:ss" or "yyyy-MM-dd"); empty means no date.
// typename_ carries a trailing underscore: the plain name is a C++ keyword.

#include <QString>

struct TDepart {
    QString bmno;
    QString bmname;
    QString pno;            // parent code, empty at the top level
    int xlevel = 0;
    int tstate = 0;         // 0 in use, 1 stopped
    bool operator==(const TDepart&) const = default;
};

struct TPerson {
    QString psno;
    QString psno2;          // code before editing; an update locates the row by it
    QString psname;
    QString hlpcode;
    QString bmno;
    QString bmname;         // display
    double tprice = 0;
    QString job;
    QString sex;
    int age = 0;
    QString birthday;       // date, empty for none (stored as NULL)
    QString degree;
    QString sfz;            // ID card number
    QString addr;
    QString phone;
    QString mm;
    int xstate = 0;         // column state: 0 employed, 1 left
    QString bankname;       // the bank that pays the wages
    QString bankacct;       // the account number there
    bool operator==(const TPerson&) const = default;
};

struct TItem {
    QString itemtype;
    QString itemno;
    QString itemno2;        // code before editing
    QString itemname;
    bool operator==(const TItem&) const = default;
};

struct TGoodType {
    QString typeno;
    QString typename_;
    QString pno;
    int xlevel = 0;
    int tstate = 0;
    bool operator==(const TGoodType&) const = default;
};

struct TGood {
    QString spno;
    QString spno2;          // code before editing
    QString spname;
    QString spmodal;
    QString hlpcode;
    QString typeno;
    QString typename_;      // display
    QString mm;
    bool operator==(const TGood&) const = default;
};

struct TGxType {
    QString typeno;
    QString typename_;
    QString pno;
    int xlevel = 0;
    int tstate = 0;
    bool operator==(const TGxType&) const = default;
};

struct TGx {
    QString gxno;
    QString gxno2;          // code before editing
    QString gxname;
    QString hlpcode;
    QString typeno;
    QString typename_;      // display
    QString xunit;          // column unit
    double price = 0;
    QString mm;
    QString psno;           // default worker
    QString psname;         // display
    bool operator==(const TGx&) const = default;
};
