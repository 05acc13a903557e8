#pragma once

#include "platform/ResultSet.h"
#include "store/WorkRecords.h"

#include <QString>
#include <QVariant>

#include <utility>
#include <vector>

// Totals of the piece-work records of a date range, reviewed or not, in eight groupings. Each is
// one grouped statement over a date-first index: of the stored totals per date stamp
// (store/JjTotals) where they carry every filter given, else of jjdata itself. The first six read
// the totals unless an employee is given, the last two unless an order, product or step is. The
// range is whole days: djdate (start) and djdate2 (end) are required dates, and a record stamped
// at any time of the end day counts. orderno, spno, gxno, bmno and psno filter when not empty;
// orderno, as in the piece-work lists, matches every order number containing the text, letter
// case aside, quotes and percent signs taken literally.
//
// The first six take each record whole: a multi-worker record counts once with its own quantity
// and amount, and the department and employee filters compare the record's own bmno and psno (a
// multi-worker record's are empty, so such a filter leaves it out). The step filter does not
// apply to the summaries by order and by product. Records without a step are left out of the
// summaries by step, those without a product out of those by product; a step or product deleted
// since keeps its rows with its code and an empty name.
//
// Rows are ordered by their key columns; sl comes rounded to 4 places, je to cents.

ResultSet GetJjdataSumByDate(const TQryRep& qry);      // djdate ("yyyy-MM-dd"), sl, je
ResultSet GetJjdataSumByOrder(const TQryRep& qry);     // orderno, sl, je
ResultSet GetJjdataSumByOrderGx(const TQryRep& qry);   // orderno, gxno, gxname, sl, je
ResultSet GetJjdataSumByGoods(const TQryRep& qry);     // spno, spname, sl, je
ResultSet GetJjdataSumByGoodsGx(const TQryRep& qry);   // spno, spname, gxno, gxname, sl, je
ResultSet GetJjdataSumByGx(const TQryRep& qry);        // gxno, gxname, sl, je

// Amounts per department (bmno, bmname, je, sl = 0) and per department and employee (bmno,
// bmname, psno, psname, je, sl = 0), each the sum of two parts: the single-worker records under
// their own department and employee, and the worker shares of the multi-worker records under the
// share's. Every part row counts, also two identical ones. The employee filter does not apply to
// the summary by department. Codes of departments and employees deleted since are kept with an
// empty name. Without a department or employee filter, what the shares leave of their records'
// amounts comes last as a row of its own, codes empty and named "未分配" (kUndistributed), so
// the rows add up to the summary by date of the same range and filters.
inline const QString kUndistributed = QStringLiteral("未分配");
ResultSet GetJjdataSumByDepart(const TQryRep& qry);
ResultSet GetJjdataSumByPerson(const TQryRep& qry);

// The statement a summary runs, with its bound values, for looking at its query plan; and the
// statement that sums the same straight from the records.
enum class JjSumKind { Date, Order, OrderGx, Goods, GoodsGx, Gx, Depart, Person };
struct JjSumStatement {
    QString sql;
    std::vector<std::pair<QString, QVariant>> values;
};
JjSumStatement JjdataSumStatement(JjSumKind kind, const TQryRep& qry);
JjSumStatement JjdataRecordSumStatement(JjSumKind kind, const TQryRep& qry);
