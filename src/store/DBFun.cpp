/*
 * Answers existence tests against a fixed list of table and column pairs, reads and writes
 * parameters, and draws the numbers for new records by taking a column's maximum plus one, so an
 * empty table or month yields 1. A document number joins a per-kind prefix from djparams, the date
 * as yyyyMMdd, and the sequence zero-padded to the kind's width. NewJjdataNumbers gets in one
 * statement what NewJjdataPid, NewJjdataXid and MakeDocNo get in three. The monthly piece-work
 * counter compares the first seven characters of the stamp (MonthKeySql) with MonthKey's yyyy-MM
 * text, so the two must keep the same form.
 */
#include "store/DBFun.h"

#include "platform/AppError.h"
#include "platform/Database.h"
#include "platform/DateText.h"
#include "platform/Numbers.h"

#include <array>

namespace {

// One table and column pair a lookup may name; raw literals keep the list constexpr.
struct TableField {
    const char* table;
    const char* field;
};

// Table and column names cannot be bound, so they come only from this list.
constexpr std::array kLookups{
    TableField{"depart", "bmno"},     TableField{"depart", "pno"},      TableField{"goodstype", "typeno"},
    TableField{"goodstype", "pno"},   TableField{"jjgxtype", "typeno"}, TableField{"jjgxtype", "pno"},
    TableField{"person", "psno"},     TableField{"person", "bmno"},     TableField{"goods", "spno"},
    TableField{"goods", "typeno"},    TableField{"jjgx", "gxno"},       TableField{"jjgx", "typeno"},
    TableField{"goods_gx", "spno"},   TableField{"goods_gx", "gxno"},   TableField{"jjgx_ps", "gxno"},
    TableField{"jjgx_ps", "psno"},    TableField{"item", "itemno"},     TableField{"operator", "operno"},
    TableField{"operator", "opername"},
};

// Both names must match the same entry, so depart.psno is refused even though depart and psno each
// appear elsewhere in the list.
bool knownLookup(const QString& table, const QString& field)
{
    for (const TableField& f : kLookups)
        if (table == QLatin1String(f.table) && field == QLatin1String(f.field))
            return true;
    return false;
}

// Runs the prepared max query and adds one; with no row the base is 0, so the first number drawn
// is 1.
int maxPlusOne(Query& q)
{
    q.exec();
    return (q.next() ? q.value(0).toInt() : 0) + 1;
}

} // namespace

bool RecordExists(const QString& table, const QString& field, const QString& value)
{
    // The names are spliced into the SQL text, so they are checked before any query is built; an
    // unknown pair throws an AppError that names it.
    if (!knownLookup(table, field))
        throw AppError(QStringLiteral("不支持的查询：") + table + QLatin1Char('.') + field);
    // Only the value is bound; limit 1 stops at the first match.
    Query q(QStringLiteral("select 1 from %1 where %2 = :no limit 1").arg(table, field));
    q.bind(QStringLiteral(":no"), value).exec();
    return q.next();
}

bool RecordExistsIn(const QString& table, const QString& field, const QString& value)
{
    // Forwards unchanged, so the same list of pairs applies.
    return RecordExists(table, field, value);
}

QString GetParam(const QString& pcode)
{
    Query q(QStringLiteral("select pvalue from params where pcode = :pcode"));
    q.bind(QStringLiteral(":pcode"), pcode).exec();
    // A missing row and a stored empty value both come back as an empty string.
    return q.next() ? q.text(QStringLiteral("pvalue")) : QString();
}

void SetParam(const QString& pcode, const QString& pvalue)
{
    // An update only: a pcode without a row changes nothing and raises no error.
    Query q(QStringLiteral("update params set pvalue = :pvalue where pcode = :pcode"));
    q.bind(QStringLiteral(":pvalue"), pvalue).bind(QStringLiteral(":pcode"), pcode).exec();
}

int NewJjdataPid()
{
    // pid runs over the whole table, across every kind and month, unlike xid.
    Query q(QStringLiteral("select max(pid) from jjdata"));
    return maxPlusOne(q);
}

int NewDjdataPid()
{
    Query q(QStringLiteral("select max(pid) from djdata"));
    return maxPlusOne(q);
}

int NewJjdataXid(const QString& jjtype, const QDate& date)
{
    // The month as the stamp's first seven characters: the schema indexes exactly this expression,
    // so the largest number is one index step however many records the month holds, where a date
    // range would walk every entry of the month.
    Query q(QStringLiteral("select max(xid) from jjdata where jjtype = :jjtype and ") + MonthKeySql(QStringLiteral("djdate"))
            + QStringLiteral(" = :month"));
    // MonthKey(date) gives yyyy-MM, the same seven characters substr takes from a stored stamp, so
    // only stamps of that month match.
    q.bind(QStringLiteral(":jjtype"), jjtype).bind(QStringLiteral(":month"), MonthKey(date));
    return maxPlusOne(q);
}

int NewDjdataXid(const QString& djtype, const QDate& date)
{
    // Order numbers select the month as a range, from inclusive and to exclusive, so a stamp equal
    // to to counts in the next month.
    const MonthRange month = MonthOf(date);
    Query q(QStringLiteral("select max(xid) from djdata where djtype = :djtype and djdate >= :d1 and djdate < :d2"));
    q.bind(QStringLiteral(":djtype"), djtype).bind(QStringLiteral(":d1"), month.from).bind(QStringLiteral(":d2"), month.to);
    return maxPlusOne(q);
}

// The column is interpolated, not bound, so only the program's own column names may be passed.
QString MonthKeySql(const QString& column) { return QStringLiteral("substr(%1, 1, 7)").arg(column); }

// The month is always two digits, so the key has exactly the seven characters the substr compares.
QString MonthKey(const QDate& date) { return date.toString(QStringLiteral("yyyy-MM")); }

namespace {
QString docNo(const QString& prefix, int xlen, int xid, const QDate& date)
{
    // For example, prefix "DD", width 4 and xid 7 give DD, the eight date digits, then 0007.
    return prefix + date.toString(QStringLiteral("yyyyMMdd")) + ZeroPadInt(xid, xlen);
}
} // namespace

QString MakeDocNo(const QString& djtype, int xid, const QDate& date)
{
    Query q(QStringLiteral("select prefix, xlen from djparams where djtype = :djtype"));
    q.bind(QStringLiteral(":djtype"), djtype).exec();
    // With no numbering rule for the kind there is no prefix and the width is 0.
    if (!q.next())
        return docNo(QString(), 0, xid, date);
    return docNo(q.text(QStringLiteral("prefix")), q.toInt(QStringLiteral("xlen")), xid, date);
}

JjdataNumbers NewJjdataNumbers(const QString& jjtype, const QDate& date)
{
    // One statement for the three: on a server every statement is a round trip.
    Query q(QStringLiteral("select (select max(pid) from jjdata),"
                           " (select max(xid) from jjdata where jjtype = :jjtype and ")
            + MonthKeySql(QStringLiteral("djdate"))
            + QStringLiteral(" = :month),"
                             " (select prefix from djparams where djtype = :djtype1),"
                             " (select xlen from djparams where djtype = :djtype2)"));
    // The kind is also looked up as the djtype of the numbering rule; it is bound under three
    // names, one for each place it is used.
    q.bind(QStringLiteral(":jjtype"), jjtype)
        .bind(QStringLiteral(":month"), MonthKey(date))
        .bind(QStringLiteral(":djtype1"), jjtype)
        .bind(QStringLiteral(":djtype2"), jjtype)
        .exec();
    // The outer select has no from clause, so it yields one row; a subquery with nothing to return
    // gives NULL there.
    q.next();
    JjdataNumbers n;
    // NULL maxima count as 0, as in maxPlusOne, and a missing rule leaves an empty prefix and
    // width 0, as in MakeDocNo.
    n.pid = q.value(0).toInt() + 1;
    n.xid = q.value(1).toInt() + 1;
    n.djno = docNo(q.value(2).toString(), q.value(3).toInt(), n.xid, date);
    return n;
}

int NewDjdataGxXid()
{
    // One counter serves the whole djdata_gx table, not one per order or month.
    Query q(QStringLiteral("select max(xid) from djdata_gx"));
    return maxPlusOne(q);
}

int XnoWidth()
{
    try {
        return StrToIntOrZero(GetParam(QStringLiteral("FLEN")));
    } catch (const AppError& e) {
        // The conversion error is rethrown with a message naming FLEN, followed by the original
        // text.
        throw AppError(QStringLiteral("流水码位数参数(FLEN)设置有误：") + e.text());
    }
}

// FLEN is read again on every call, so a changed parameter takes effect for the next number.
QString MakeXno(int xid) { return ZeroPadInt(xid, XnoWidth()); }
