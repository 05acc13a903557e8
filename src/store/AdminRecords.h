#pragma once

// Administration records: operators, code schemes, menu and function rights, initialisation.
// Plain values handed between forms and services: copying is assignment, == compares every field.
// Dates are text we format ourselves ("yyyy-MM-dd HH:mm:ss" or "yyyy-MM-dd"); empty means no date.
// typename_ and operator_ carry a trailing underscore: the plain names are C++ keywords.

#include <QString>

#include <vector>

struct TOperator {
    QString operno;
    QString operno2;        // code before editing
    QString opername;
    QString pwd;
    int xstate = 0;         // column state
    bool operator==(const TOperator&) const = default;
};

struct TCode {
    int codeid = 0;
    QString codeno;
    QString codename;
    int maxstep = 0;
    int len1 = 0;
    int len2 = 0;
    int len3 = 0;
    int len4 = 0;
    int len5 = 0;
    int len6 = 0;
    bool operator==(const TCode&) const = default;
};

struct TMenu {
    int menuid = 0;
    QString menuname;
    int moduleid = 0;
    QString modulename;
    QString classname2;     // column menus.classname
    bool check = false;     // right held when loaded
    bool checknew = false;  // right held after editing
    bool operator==(const TMenu&) const = default;
};

struct TMenu2 {
    int funcid = 0;
    QString funcname;
    int menuid = 0;
    QString menuname;
    int moduleid = 0;
    QString modulename;
    bool check = false;
    bool checknew = false;
    bool operator==(const TMenu2&) const = default;
};

// What data initialisation empties.
struct TInitItem {
    bool depart = false;
    bool person = false;
    bool goodstype = false;
    bool goods = false;
    bool gxtype = false;
    bool gx = false;
    bool operator_ = false;
    bool gzxm = false;
    bool djdata = false;
    bool jjdata = false;
    bool gzdata = false;
    bool item = false;
    bool log = false;
    bool history = false;   // the change history is kept unless asked for
    bool operator==(const TInitItem&) const = default;
};
