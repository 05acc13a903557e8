#pragma once

// Work records: piece-work and orders, and the filter of their lists and reports.
// Plain values handed between forms and services: copying is assignment, == compares every field.
// Dates are text we format ourselves ("yyyy-MM-dd HH:mm:ss" or "yyyy-MM-dd"); empty means no date.

#include <QString>

// A record's kind (jjtype) and worker mode (pstype).
inline const QString kJjtypeOrder = QStringLiteral("201");     // 按订单
inline const QString kJjtypeProduct = QStringLiteral("202");   // 按产品
inline const QString kJjtypeStep = QStringLiteral("203");      // 按工序
inline const QString kJjtypeTime = QStringLiteral("204");      // 计时工资
inline const QString kPstypeSingle = QStringLiteral("301");
inline const QString kPstypeShared = QStringLiteral("302");

struct TJjdata {
    int pid = 0;
    int xid = 0;
    QString jjtype;
    QString pstype;
    QString djdate;
    QString djno;
    QString orderno;
    QString spno;
    QString spname;         // display
    QString gxno;
    QString gxname;         // display
    QString psno;
    QString psname;         // display
    QString bmno;
    QString bmname;         // display
    double price = 0;
    double sl = 0;
    double je = 0;
    QString operno;
    QString opername;       // display
    int check_state = 0;
    QString check_state_desc;   // display
    QString check_operno;
    QString check_opername;     // display
    QString check_time;
    QString dj_djno;
    QString dj_xno;
    QString mm;
    int xver = 0;           // change counter as loaded: a save over a newer one is refused
    bool operator==(const TJjdata&) const = default;
};

struct TDjdata {
    int pid = 0;
    int xid = 0;
    QString djdate;
    QString djtype;
    QString djno;
    QString orderno;
    QString buyername;
    QString spno;
    QString spname;         // display
    double spsl = 0;
    QString operno;
    QString opername;       // display
    int check_state = 0;
    QString check_state_desc;   // display
    QString check_operno;
    QString check_opername;     // display
    QString check_time;
    QString mm;
    int xver = 0;           // change counter as loaded: a save over a newer one is refused
    bool operator==(const TDjdata&) const = default;
};

// Filter of the record lists and reports. A fresh filter filters nothing: empty strings,
// jjtype "all" and a negative check_state mean no filter; year and month 0 mean none chosen.
struct TQryRep {
    QString djtype;
    QString jjtype = QStringLiteral("all");
    QString pstype;
    QString djdate;         // first day of the period
    QString djdate2;        // last day of the period
    QString orderno;
    QString psno;
    QString bmno;
    QString bmno_pno;
    QString spno;
    QString gxno;
    QString operno;
    int check_state = -1;
    QString goodstypeno;
    QString goodstypeno_pno;
    int xyear = 0;
    int xmonth = 0;
    bool operator==(const TQryRep&) const = default;
};
