#pragma once

// An order of shirts with its lines generated from the route: G02 (2 per piece at 0.125, sorted
// first) and G01 (1 per piece at 0.5); two employees, one of them left.
#include "SqlHelpers.h"

#include "platform/Database.h"
#include "services/Djdata.h"
#include "services/Jjdata.h"
#include "store/WorkRecords.h"

namespace tickets {

inline void seedWorkshop()
{
    sql(QStringLiteral("insert into depart (bmno, bmname, pno, xlevel) values ('01', '缝制车间', '', 1)"));
    sql(QStringLiteral("insert into person (psno, psname, bmno, state) values ('P001', '张三', '01', 0),"
                       " ('P002', '李四', '01', 0), ('P009', '王五', '01', 1)"));
    sql(QStringLiteral("insert into goods (spno, spname) values ('SP01', '衬衫')"));
    sql(QStringLiteral("insert into jjgxtype (typeno, typename, pno, xlevel) values ('01', '缝制', '', 1)"));
    sql(QStringLiteral("insert into jjgx (gxno, gxname, typeno, price, unit) values ('G01', '上领', '01', 0.5, '件'),"
                       " ('G02', '锁边', '01', 0.125, '件')"));
    sql(QStringLiteral("insert into goods_gx (spno, gxno, sl, price, je, pxh) values ('SP01', 'G02', 2, 0.125, 0.25, 1),"
                       " ('SP01', 'G01', 1, 0.5, 0.5, 2)"));
}

// A new order of `pieces` shirts with its generated lines; its pid.
inline int addOrder(double pieces, const QString& orderno = QStringLiteral("A1"))
{
    TDjdata d;
    d.djdate = QStringLiteral("2026-11-02");
    d.orderno = orderno;
    d.spno = QStringLiteral("SP01");
    d.spsl = pieces;
    const int pid = SaveDjdata(kSaveAdd, d);
    GenerateDjdataGx(pid);
    return pid;
}

// "bundle:gxno:sl" of the order's stubs that are not void, in print order.
inline QStringList stubs(int djpid)
{
    return dump(QStringLiteral("select t.bundle, t.gxno, t.sl from jjticket t inner join djdata_gx l on l.xno = t.xno"
                               " where t.djpid = %1 and t.state <> 2 order by t.bundle, l.pxh").arg(djpid));
}

inline QString codeOf(int djpid, int bundle, const QString& gxno)
{
    Query q(QStringLiteral("select code from jjticket where djpid = :pid and bundle = :b and gxno = :g and state <> 2"));
    q.bind(QStringLiteral(":pid"), djpid).bind(QStringLiteral(":b"), bundle).bind(QStringLiteral(":g"), gxno).exec();
    return q.next() ? q.value(0).toString() : QString();
}

} // namespace tickets
