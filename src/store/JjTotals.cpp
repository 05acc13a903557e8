#include "store/JjTotals.h"

#include "platform/AppError.h"
#include "platform/Database.h"
#include "platform/Transaction.h"
#include "store/WorkRecords.h"

#include <QStringList>
#include <QVariant>

#include <algorithm>
#include <vector>

namespace JjTotals {

namespace {

// The worker modes as the records store them; the summaries by department and employee take the
// first by the record and the second by its shares, and records of any other mode not at all.
const QString kSingle = QStringLiteral("301");
const QString kShared = QStringLiteral("302");

struct Shape {
    QString table;
    QStringList keys;
    QStringList sums;
};

const Shape& recordShape()
{
    static const Shape s{QStringLiteral("jjsum_day"),
                         {QStringLiteral("djdate"), QStringLiteral("orderno"), QStringLiteral("spno"),
                          QStringLiteral("gxno"), QStringLiteral("bmno")},
                         {QStringLiteral("sl"), QStringLiteral("je")}};
    return s;
}

const Shape& workerShape()
{
    static const Shape s{QStringLiteral("jjsum_ps_day"),
                         {QStringLiteral("djdate"), QStringLiteral("bmno"), QStringLiteral("psno")},
                         {QStringLiteral("je"), QStringLiteral("sje")}};
    return s;
}

// Records per stamp and worker mode: no sums, only how many.
const Shape& countShape()
{
    static const Shape s{QStringLiteral("jjcount_day"), {QStringLiteral("djdate"), QStringLiteral("pstype")}, {}};
    return s;
}

// What one stored row (a record, or a share of one) adds to one totals row: a value for each of
// the shape's sums.
struct Part {
    const Shape* shape;
    QVariantList key;
    std::vector<double> sums;
};

// The parts of a record as stored now, by the same rules as Rebuild() below. Amounts are read as
// the database's arithmetic reads them, as sum() does; a NULL one adds nothing.
std::vector<Part> partsOf(int pid)
{
    std::vector<Part> parts;
    Query rec(QStringLiteral("select djdate, orderno, spno, gxno, bmno, psno, pstype, sl + 0.0, je + 0.0, jjtype"
                             " from jjdata where pid = :pid"));
    rec.bind(QStringLiteral(":pid"), pid).exec();
    if (!rec.next())
        return parts;
    const QVariant djdate = rec.value(0);
    const double je = rec.value(8).toDouble();
    parts.push_back({&recordShape(), {djdate, rec.value(1), rec.value(2), rec.value(3), rec.value(4)},
                     {rec.value(7).toDouble(), je}});
    parts.push_back({&countShape(), {djdate, rec.value(6)}, {}});
    const QString pstype = rec.value(6).toString();
    if (pstype == kSingle) {
        const bool timeWage = rec.value(9).toString() == kJjtypeTime;
        parts.push_back({&workerShape(), {djdate, rec.value(4), rec.value(5)}, {je, timeWage ? je : 0.0}});
    } else if (pstype == kShared) {
        Query shares(QStringLiteral("select bmno, psno, je + 0.0 from jjdata_ps where pid = :pid"));
        shares.bind(QStringLiteral(":pid"), pid).exec();
        while (shares.next())
            parts.push_back({&workerShape(), {djdate, shares.value(0), shares.value(1)}, {shares.value(2).toDouble(), 0.0}});
    }
    return parts;
}

// The parts of a record about to be stored as `rec` holds it (its codes as bound: never NULL).
std::vector<Part> partsOf(const TJjdata& rec)
{
    auto code = [](const QString& value) { return QVariant(value.isNull() ? QStringLiteral("") : value); };
    const QVariant djdate = code(rec.djdate);
    std::vector<Part> parts;
    parts.push_back({&recordShape(), {djdate, code(rec.orderno), code(rec.spno), code(rec.gxno), code(rec.bmno)},
                     {rec.sl, rec.je}});
    parts.push_back({&countShape(), {djdate, code(rec.pstype)}, {}});
    if (rec.pstype == kSingle)
        parts.push_back({&workerShape(), {djdate, code(rec.bmno), code(rec.psno)},
                         {rec.je, rec.jjtype == kJjtypeTime ? rec.je : 0.0}});
    return parts;
}

bool hasNullKey(const Part& part)
{
    return std::any_of(part.key.begin(), part.key.end(), [](const QVariant& v) { return v.isNull(); });
}

// Adds a part whose keys are all given in one statement: a new totals row, or the sums added to
// the row that is there.
void addByUpsert(const Part& part)
{
    const Shape& shape = *part.shape;
    QStringList values;
    for (qsizetype i = 0; i < part.key.size(); ++i)
        values << QStringLiteral(":v%1").arg(i);
    QStringList columns = shape.keys;
    QStringList sets;
    for (qsizetype i = 0; i < shape.sums.size(); ++i) {
        values << QStringLiteral(":s%1").arg(i);
        columns << shape.sums[i];
        sets << QStringLiteral("%1 = %2.%1 + excluded.%1").arg(shape.sums[i], shape.table);
    }
    sets << QStringLiteral("cnt = %1.cnt + 1").arg(shape.table);
    Query upsert(QStringLiteral("insert into %1 (%2, cnt) values (%3, 1) on conflict (%4) do update set %5")
                     .arg(shape.table, columns.join(QStringLiteral(", ")), values.join(QStringLiteral(", ")),
                          shape.keys.join(QStringLiteral(", ")), sets.join(QStringLiteral(", "))));
    for (qsizetype i = 0; i < part.key.size(); ++i)
        upsert.bind(QStringLiteral(":v%1").arg(i), part.key[i]);
    for (qsizetype i = 0; i < shape.sums.size(); ++i)
        upsert.bind(QStringLiteral(":s%1").arg(i), part.sums[size_t(i)]);
    upsert.exec();
}

// "a = :k0 and b is null and …": NULL keys are matched as NULL, never as empty text.
QString keyMatch(const Part& part)
{
    QStringList terms;
    for (qsizetype i = 0; i < part.key.size(); ++i)
        terms << (part.key[i].isNull() ? part.shape->keys[i] + QStringLiteral(" is null")
                                       : QStringLiteral("%1 = :k%2").arg(part.shape->keys[i]).arg(i));
    return terms.join(QStringLiteral(" and "));
}

void bindKey(Query& q, const Part& part)
{
    for (qsizetype i = 0; i < part.key.size(); ++i)
        if (!part.key[i].isNull())
            q.bind(QStringLiteral(":k%1").arg(i), part.key[i]);
}

// Adds (sign 1) or takes away (sign -1) one part. False when the row to take from is missing.
bool apply(const Part& part, int sign)
{
    const Shape& shape = *part.shape;
    // NULL keys are no conflict for a unique index: those rows are found by the statements below.
    if (sign > 0 && !hasNullKey(part)) {
        addByUpsert(part);
        return true;
    }
    const QString where = QStringLiteral(" where ") + keyMatch(part);
    QStringList sets;
    for (qsizetype i = 0; i < shape.sums.size(); ++i)
        sets << QStringLiteral("%1 = %1 + :s%2").arg(shape.sums[i]).arg(i);
    sets << QStringLiteral("cnt = cnt + :n");
    Query update(QStringLiteral("update ") + shape.table + QStringLiteral(" set ") + sets.join(QStringLiteral(", ")) + where);
    for (qsizetype i = 0; i < shape.sums.size(); ++i)
        update.bind(QStringLiteral(":s%1").arg(i), sign * part.sums[size_t(i)]);
    update.bind(QStringLiteral(":n"), sign);
    bindKey(update, part);
    update.exec();
    if (update.numRowsAffected() == 0) {
        if (sign < 0)
            return false;
        QStringList columns = shape.keys;
        QStringList values;
        for (qsizetype i = 0; i < part.key.size(); ++i)
            values << QStringLiteral(":v%1").arg(i);
        for (qsizetype i = 0; i < shape.sums.size(); ++i)
            values << QStringLiteral(":s%1").arg(i);
        columns << shape.sums << QStringLiteral("cnt");
        values << QStringLiteral(":n");
        Query insert(QStringLiteral("insert into %1 (%2) values (%3)")
                         .arg(shape.table, columns.join(QStringLiteral(", ")), values.join(QStringLiteral(", "))));
        for (qsizetype i = 0; i < part.key.size(); ++i)
            insert.bind(QStringLiteral(":v%1").arg(i), part.key[i]);
        for (qsizetype i = 0; i < shape.sums.size(); ++i)
            insert.bind(QStringLiteral(":s%1").arg(i), part.sums[size_t(i)]);
        insert.bind(QStringLiteral(":n"), 1).exec();
        return true;
    }
    if (sign < 0) {
        // The last record of the row is gone: so is the row, as grouping the records has none.
        Query gone(QStringLiteral("delete from ") + shape.table + where + QStringLiteral(" and cnt <= 0"));
        bindKey(gone, part);
        gone.exec();
    }
    return true;
}

bool applyAll(const std::vector<Part>& parts, int sign)
{
    for (const Part& part : parts)
        if (!apply(part, sign))
            return false;
    return true;
}

void exec(const QString& sql, std::initializer_list<std::pair<const char*, QString>> values = {})
{
    Query q(sql);
    for (const auto& [name, value] : values)
        q.bind(QLatin1String(name), value);
    q.exec();
}

} // namespace

void Withdraw(const QList<int>& pids)
{
    std::vector<Part> parts;
    for (const int pid : pids)
        for (Part& part : partsOf(pid))
            parts.push_back(std::move(part));
    if (applyAll(parts, -1))
        return;
    // A record was never counted: the totals missed a write. Counted again from the records (these
    // still as they were), every part is found; what was taken before the miss is counted again too.
    Rebuild();
    if (!applyAll(parts, -1))
        throw AppError(QStringLiteral("计件汇总无法与计件数据对应"));
}

void Deposit(const QList<int>& pids)
{
    for (const int pid : pids)
        applyAll(partsOf(pid), 1);
}

void DepositNew(const TJjdata& rec) { applyAll(partsOf(rec), 1); }

void Rebuild()
{
    Transaction tx;
    RebuildSums();
    RebuildDayCounts();
    tx.commit();
}

void RebuildSums()
{
    Transaction tx;
    exec(QStringLiteral("delete from jjsum_day"));
    exec(QStringLiteral("delete from jjsum_ps_day"));
    exec(QStringLiteral("insert into jjsum_day (djdate, orderno, spno, gxno, bmno, sl, je, cnt)"
                        " select djdate, orderno, spno, gxno, bmno, coalesce(sum(sl), 0), coalesce(sum(je), 0), count(*)"
                        " from jjdata group by djdate, orderno, spno, gxno, bmno"));
    exec(QStringLiteral("insert into jjsum_ps_day (djdate, bmno, psno, je, sje, cnt)"
                        " select djdate, bmno, psno, coalesce(sum(je), 0), coalesce(sum(sje), 0), count(*) from ("
                        "select j.djdate as djdate, j.bmno as bmno, j.psno as psno, j.je as je,"
                        " case when j.jjtype = :time then j.je else 0 end as sje from jjdata j"
                        " where j.pstype = :single"
                        " union all "
                        "select j.djdate, d.bmno, d.psno, d.je, 0 from jjdata j inner join jjdata_ps d on d.pid = j.pid"
                        " where j.pstype = :shared) a"
                        " group by djdate, bmno, psno"),
         {{":single", kSingle}, {":shared", kShared}, {":time", kJjtypeTime}});
    tx.commit();
}

void RebuildDayCounts()
{
    Transaction tx;
    exec(QStringLiteral("delete from jjcount_day"));
    exec(QStringLiteral("insert into jjcount_day (djdate, pstype, cnt) select djdate, pstype, count(*) from jjdata"
                        " group by djdate, pstype"));
    tx.commit();
}

void Clear()
{
    exec(QStringLiteral("delete from jjsum_day"));
    exec(QStringLiteral("delete from jjsum_ps_day"));
    exec(QStringLiteral("delete from jjcount_day"));
}

} // namespace JjTotals
