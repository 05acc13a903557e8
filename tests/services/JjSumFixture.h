#pragma once

// A March of piece-work for the summaries, amounts to the cent:
//
//   pid date              kind order  worker/dept  product step  sl  je
//   1   03-01 00:00:00    301  A1     P1 / 01      SP1     G1    10  12.34
//   2   03-15             301  O'1    P2 / 02      SP1     G2     5  50.00
//   3   03-31 16:20:00    301  5%     P1 / 01      SP2     G1     3   0.01   (end day, with a time)
//   4   03-15             302  A1     shares: P1/01 50.00, P2/02 50.00  SP1 G1 20 100.00
//   5   03-20             301  (none) P1 / 01      (time wage: no product, no step)  8  50.00
//   6   03-10             301  A%     P9 / 09 (both deleted since) SP2 G2  1   7.77
//   7   02-29 23:59:59    301  A1     P1 / 01      SP1     G1   100 1000.00  (before the range)
//   8   04-01 00:00:00    301  A1     P1 / 01      SP1     G1   200 2000.00  (after the range)
//
// Department 02 and employee P2 get 50.00 from a single-worker record and 50.00 from a share:
// identical part rows that only UNION ALL keeps apart.

#include "platform/Database.h"
#include "services/JjSummary.h"
#include "store/JjTotals.h"
#include "store/WorkRecords.h"

namespace jjsum {

inline void seed()
{
    auto sql = [](const char* statement) { Db::Exec(QString::fromUtf8(statement)); };
    sql("insert into depart (bmno, bmname, pno, xlevel) values ('01', '裁剪车间', '', 1), ('02', '缝制车间', '', 1)");
    sql("insert into person (psno, psname, bmno) values ('P1', '张三', '01'), ('P2', '李四', '02')");
    sql("insert into goods (spno, spname) values ('SP1', '衬衫'), ('SP2', '裤子')");
    sql("insert into jjgx (gxno, gxname, price, unit) values ('G1', '上领', 0.5, '件'), ('G2', '锁边', 0.2, '件')");
    sql("insert into jjdata (pid, jjtype, pstype, djdate, orderno, psno, bmno, spno, gxno, sl, je) values"
        " (1, '201', '301', '2024-03-01 00:00:00', 'A1', 'P1', '01', 'SP1', 'G1', 10, 12.34),"
        " (2, '201', '301', '2024-03-15 00:00:00', 'O''1', 'P2', '02', 'SP1', 'G2', 5, 50),"
        " (3, '201', '301', '2024-03-31 16:20:00', '5%', 'P1', '01', 'SP2', 'G1', 3, 0.01),"
        " (4, '201', '302', '2024-03-15 00:00:00', 'A1', '', '', 'SP1', 'G1', 20, 100),"
        " (5, '204', '301', '2024-03-20 00:00:00', '', 'P1', '01', '', '', 8, 50),"
        " (6, '201', '301', '2024-03-10 00:00:00', 'A%', 'P9', '09', 'SP2', 'G2', 1, 7.77),"
        " (7, '201', '301', '2024-02-29 23:59:59', 'A1', 'P1', '01', 'SP1', 'G1', 100, 1000),"
        " (8, '201', '301', '2024-04-01 00:00:00', 'A1', 'P1', '01', 'SP1', 'G1', 200, 2000)");
    sql("insert into jjdata_ps (pid, psno, bmno, je) values (4, 'P1', '01', 50), (4, 'P2', '02', 50)");
    // Written past the save service: counted into the summaries' stored totals here.
    JjTotals::Rebuild();
}

inline TQryRep march()
{
    TQryRep qry;
    qry.djdate = QStringLiteral("2024-03-01");
    qry.djdate2 = QStringLiteral("2024-03-31");
    return qry;
}

// One summary service by its kind.
inline ResultSet run(JjSumKind kind, const TQryRep& qry)
{
    switch (kind) {
    case JjSumKind::Date: return GetJjdataSumByDate(qry);
    case JjSumKind::Order: return GetJjdataSumByOrder(qry);
    case JjSumKind::OrderGx: return GetJjdataSumByOrderGx(qry);
    case JjSumKind::Goods: return GetJjdataSumByGoods(qry);
    case JjSumKind::GoodsGx: return GetJjdataSumByGoodsGx(qry);
    case JjSumKind::Gx: return GetJjdataSumByGx(qry);
    case JjSumKind::Depart: return GetJjdataSumByDepart(qry);
    case JjSumKind::Person: return GetJjdataSumByPerson(qry);
    }
    return {};
}

} // namespace jjsum
