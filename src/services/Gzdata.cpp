#include "services/Gzdata.h"

#include "platform/AppError.h"
#include "platform/Database.h"
#include "platform/Numbers.h"
#include "platform/Transaction.h"
#include "services/GzColumns.h"
#include "services/GzdataSave.h"
#include "services/Gzjj.h"
#include "services/Gzxm.h"
#include "services/GzYearToDate.h"
#include "services/Rights.h"
#include "store/ChangeHistory.h"
#include "store/ChangeNotifier.h"
#include "store/OperationLog.h"

#include <QDate>

#include <algorithm>
#include <cmath>

namespace {

Query& bindMonth(Query& q, int year, int month)
{
    return q.bind(QStringLiteral(":xyear"), year).bind(QStringLiteral(":xmonth"), month);
}

// Several reads that must agree, without the write lock: a deferred transaction reads one
// snapshot. Inside a write unit the reads are consistent already and join it.
class ReadUnit {
public:
    ReadUnit() : own_(!Transaction::active())
    {
        if (own_)
            Db::Exec(Db::BeginReadStatement());
    }
    ~ReadUnit()
    {
        if (!own_)
            return;
        try {
            Db::Exec(QStringLiteral("rollback"));   // nothing was written
        } catch (const std::exception&) {
            // A failed end of a read must not hide the failure that may be passing.
        }
    }
    ReadUnit(const ReadUnit&) = delete;
    ReadUnit& operator=(const ReadUnit&) = delete;

private:
    bool own_;
};

bool monthHasRows(const char* table, int year, int month)
{
    Query q(QStringLiteral("select 1 from %1 where xyear = :xyear and xmonth = :xmonth limit 1").arg(QLatin1String(table)));
    bindMonth(q, year, month).exec();
    return q.next();
}

// Every write of a month's sheet counts; a save from a sheet read before it is refused.
void countMonthChange(int year, int month)
{
    Query q(QStringLiteral("insert into gzdata_ver (xyear, xmonth, xver) values (:xyear, :xmonth, 1) "
                           "on conflict (xyear, xmonth) do update set xver = gzdata_ver.xver + 1"));
    bindMonth(q, year, month).exec();
    AnnounceChange(RecordKind::Gzdata, QStringLiteral("%1-%2").arg(year).arg(month));
}

int deleteMonth(const char* table, int year, int month)
{
    Query q(QStringLiteral("delete from %1 where xyear = :xyear and xmonth = :xmonth").arg(QLatin1String(table)));
    bindMonth(q, year, month).exec();
    return q.numRowsAffected();
}

// What goes into a numeric item column: a number or NULL, never text.
QVariant numericCell(const QVariant& v, const QString& psno, const QString& code)
{
    // The sheet's own cells are doubles: a month has hundreds of thousands of them.
    if (v.typeId() == QMetaType::Double && !v.isNull() && std::isfinite(*static_cast<const double*>(v.constData())))
        return v;
    const QVariant empty(QMetaType::fromType<double>());
    if (!v.isValid() || v.isNull())
        return empty;
    if (v.typeId() == QMetaType::QString && v.toString().trimmed().isEmpty())
        return empty;
    auto where = [&] { return QStringLiteral("员工 ") + psno + QStringLiteral(" 的项目 ") + code + QStringLiteral("："); };
    double d = 0;
    try {
        d = VarToFloatOrZero(v);
    } catch (const AppError& e) {
        throw AppError(where() + e.text());
    }
    if (!std::isfinite(d))
        throw AppError(where() + QStringLiteral("数值超出范围"));
    return d;
}

QVariant textCell(const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return QVariant(QMetaType::fromType<QString>());
    return v.toString();
}

void writeMonthHistory(int year, int month, const QString& action, const QString& field, const QString& oldValue,
                       const QString& newValue)
{
    History::Write(History::Kind::Gzdata, GzHistoryMonthKey(year, month), GzMonthText(year, month), action, field, oldValue, newValue);
}

} // namespace

bool IsGzLeaverName(const QString& shownName) { return shownName.endsWith(kGzLeaverMark); }

QString GzShownNameSql(const QString& alias)
{
    return QStringLiteral("case when coalesce(%1.state, 0) = 0 then %1.psname else %1.psname || :leaver end").arg(alias);
}

void BindGzLeaverMark(Query& q) { q.bind(QStringLiteral(":leaver"), kGzLeaverMark); }

bool GenerateGzdataMonth(int year, int month)
{
    RequireGzMonth(year, month);
    Transaction tx;
    const bool itemsMissing = !monthHasRows("gzxm_m", year, month);
    const bool rowsMissing = !monthHasRows("gzdata", year, month);
    // Reading a month that exists needs no right; creating one is a change of the wage sheet.
    if (itemsMissing || rowsMissing)
        RequireRight(kMenuGzdata);
    int created = 0;
    if (itemsMissing) {
        Query q(QStringLiteral("insert into gzxm_m (xyear, xmonth, xmcode, xmname, ftype, fsize, xh) "
                               "select :xyear, :xmonth, xmcode, xmname, ftype, fsize, xh from gzxm"));
        bindMonth(q, year, month).exec();
        created += q.numRowsAffected();
    }
    if (rowsMissing) {
        Query q(QStringLiteral("insert into gzdata (xyear, xmonth, psno) "
                               "select :xyear, :xmonth, psno from person where coalesce(state, 0) = 0"));
        bindMonth(q, year, month).exec();
        created += q.numRowsAffected();
    }
    if (created > 0) {
        countMonthChange(year, month);
        writeMonthHistory(year, month, History::kRegenerate, QStringLiteral("工资表"), QString(), QStringLiteral("%1 行").arg(created));
        WriteLog(QStringLiteral("生成工资表 ") + GzMonthText(year, month));
    }
    tx.commit();
    return created > 0;
}

QStringList GetGzdataItemCodes(int year, int month)
{
    RequireGzMonth(year, month);
    Query q(QStringLiteral("select xmcode from gzxm_m where xyear = :xyear and xmonth = :xmonth order by xh, xmcode"));
    bindMonth(q, year, month).exec();
    QStringList codes;
    while (q.next())
        codes << q.value(0).toString();
    RequireGzdataColumns(codes);
    return codes;
}

QString GetGzdataColumns(int year, int month)
{
    QString columns;
    for (const QString& code : GetGzdataItemCodes(year, month))
        columns += QLatin1Char(',') + QuotedGzColumn(code);
    return columns;
}

QString GetGzdataSumColumns(int year, int month)
{
    QString columns;
    const std::vector<GzdataColumn> real = GzdataItemColumns();
    for (const QString& code : GetGzdataItemCodes(year, month)) {
        const QString quoted = QuotedGzColumn(code);
        // A server refuses to sum text (the file's engine makes it 0): a text item has no total there.
        const bool text = std::any_of(real.begin(), real.end(),
                                      [&](const GzdataColumn& c) { return c.name == code && !c.numeric; });
        if (text && Db::IsServer())
            columns += QStringLiteral(",null as ") + quoted;
        else
            columns += QStringLiteral(",sum(") + quoted + QStringLiteral(") as ") + quoted;
    }
    return columns;
}

namespace {

// Both halves present: nothing to generate.
bool monthComplete(int year, int month)
{
    return monthHasRows("gzdata", year, month) && monthHasRows("gzxm_m", year, month);
}

// Leavers are on it too: the month pays them, and the summary sums their rows.
ResultSet readSheet(int year, int month)
{
    QString items;
    for (const QString& code : GetGzdataItemCodes(year, month)) {
        const QString quoted = QuotedGzColumn(code);
        items += QStringLiteral(", g.") + quoted + QStringLiteral(" as ") + quoted;
    }
    Query q(QStringLiteral("select p.psno, dp.bmname, ") + GzShownNameSql(QStringLiteral("p")) + QStringLiteral(" as psname")
            + items
            + QStringLiteral(" from gzdata g inner join person p on g.psno = p.psno "
                             "inner join depart dp on p.bmno = dp.bmno "
                             "where g.xyear = :xyear and g.xmonth = :xmonth "
                             "order by p.bmno, p.psno"));
    bindMonth(q, year, month);
    BindGzLeaverMark(q);
    return FetchAll(q);
}

} // namespace

ResultSet GetGzdataList(int year, int month, bool generate)
{
    RequireGzMonth(year, month);
    {
        ReadUnit read;
        if (!generate || monthComplete(year, month))
            return readSheet(year, month);
    }
    Transaction tx;
    GenerateGzdataMonth(year, month);
    ResultSet rows = readSheet(year, month);
    tx.commit();
    return rows;
}

ResultSet GetGzxmMonthList(int year, int month)
{
    RequireGzMonth(year, month);
    Query q(QStringLiteral("select xyear, xmonth, xmcode, xmname, ftype, fsize, xh, shown from gzxm_m "
                           "where xyear = :xyear and xmonth = :xmonth order by xh, xmcode"));
    bindMonth(q, year, month);
    return FetchAll(q);
}

int SaveGzdata(int year, int month, const ResultSet& rows)
{
    RequireRight(kMenuGzdata);
    RequireGzMonth(year, month);
    if (rows.rowCount() == 0)
        return 0;
    const int psnoColumn = rows.columnIndex(QStringLiteral("psno"));
    if (psnoColumn < 0)
        throw AppError(QStringLiteral("工资数据缺少员工编码列"));

    Transaction tx;
    const std::vector<GzSaveColumn> columns = GzSaveColumns(rows);
    GzStoredSheet stored(year, month, columns);
    GzRowWriter writer(year, month, columns);
    QVariantList cells;
    for (int r = 0; r < rows.rowCount(); ++r) {
        const QString psno = rows.value(r, psnoColumn).toString();
        if (psno.trimmed().isEmpty())
            throw AppError(QStringLiteral("第%1行没有员工编码").arg(r + 1));
        cells.clear();
        stored.beginRow(psno);
        for (size_t i = 0; i < columns.size(); ++i) {
            const GzSaveColumn& c = columns[i];
            const QVariant& v = rows.value(r, c.source);
            cells << (c.target.numeric ? numericCell(v, psno, c.target.name) : textCell(v));
            stored.compare(i, cells.back());
        }
        // A row stored with exactly these values is left as it is.
        if (!stored.rowUnchanged())
            writer.add(psno, cells, stored.rowStored());
    }
    writer.finish();
    stored.finish();
    countMonthChange(year, month);
    WriteLog(QStringLiteral("保存工资表 ") + GzMonthText(year, month));
    tx.commit();
    return rows.rowCount();
}

void DeleteGzdataMonth(int year, int month)
{
    RequireRight({kMenuGzdata, kMenuJzNext});
    RequireGzMonth(year, month);
    Transaction tx;
    const int removed = deleteMonth("gzdata", year, month) + deleteMonth("gzxm_m", year, month);
    if (removed > 0) {
        countMonthChange(year, month);
        writeMonthHistory(year, month, History::kDelete, QStringLiteral("工资表"), QStringLiteral("%1 行").arg(removed), QString());
        WriteLog(QStringLiteral("删除工资表 ") + GzMonthText(year, month));
    }
    tx.commit();
}

bool GzdataMonthExists(int year, int month)
{
    RequireGzMonth(year, month);
    return monthHasRows("gzdata", year, month);
}

GzMonth GetLastGzdataMonth()
{
    Query q(QStringLiteral("select xyear, xmonth from gzdata order by xyear desc, xmonth desc limit 1"));
    q.exec();
    if (q.next())
        return {q.toInt(QStringLiteral("xyear")), q.toInt(QStringLiteral("xmonth"))};
    const QDate today = QDate::currentDate();
    return {today.year(), today.month()};
}

namespace {

void requireTwoMonths(int sourceYear, int sourceMonth, int targetYear, int targetMonth)
{
    RequireGzMonth(sourceYear, sourceMonth);
    RequireGzMonth(targetYear, targetMonth);
    if (sourceYear == targetYear && sourceMonth == targetMonth)
        throw AppError(QStringLiteral("目标月份与源月份相同"));
}

// The target's snapshot becomes the source's, then the source rows go in; the target must hold no
// sheet rows. Runs inside the caller's transaction.
int copyMonth(int sourceYear, int sourceMonth, int targetYear, int targetMonth, bool inServiceOnly)
{
    deleteMonth("gzxm_m", targetYear, targetMonth);
    Query items(QStringLiteral("insert into gzxm_m (xyear, xmonth, xmcode, xmname, ftype, fsize, xh, shown) "
                               "select :ty, :tm, xmcode, xmname, ftype, fsize, xh, shown from gzxm_m "
                               "where xyear = :xyear and xmonth = :xmonth"));
    items.bind(QStringLiteral(":ty"), targetYear).bind(QStringLiteral(":tm"), targetMonth);
    bindMonth(items, sourceYear, sourceMonth).exec();

    QString cols;
    for (const QString& code : GetGzdataItemCodes(sourceYear, sourceMonth))
        cols += QStringLiteral(", g.") + QuotedGzColumn(code);
    const QString names = QString(cols).replace(QStringLiteral(", g."), QStringLiteral(", "));
    const QString inService = inServiceOnly ? QStringLiteral(" and g.psno in (select psno from person where coalesce(state, 0) = 0)")
                                            : QString();
    Query rows(QStringLiteral("insert into gzdata (xyear, xmonth, psno") + names
               + QStringLiteral(") select :ty, :tm, g.psno") + cols
               + QStringLiteral(" from gzdata g where g.xyear = :xyear and g.xmonth = :xmonth") + inService);
    rows.bind(QStringLiteral(":ty"), targetYear).bind(QStringLiteral(":tm"), targetMonth);
    bindMonth(rows, sourceYear, sourceMonth).exec();
    return rows.numRowsAffected();
}

QString copyLogLine(const char* verb, int sourceYear, int sourceMonth, int targetYear, int targetMonth)
{
    return QString::fromUtf8(verb) + QLatin1Char(' ') + GzMonthText(sourceYear, sourceMonth) + QStringLiteral(" 到 ")
           + GzMonthText(targetYear, targetMonth);
}

} // namespace

int CopyGzdataMonth(int sourceYear, int sourceMonth, int targetYear, int targetMonth)
{
    RequireRight(kMenuJzNext);
    requireTwoMonths(sourceYear, sourceMonth, targetYear, targetMonth);
    Transaction tx;
    if (monthHasRows("gzdata", targetYear, targetMonth))
        throw AppError(GzMonthText(targetYear, targetMonth) + QStringLiteral("已有工资数据，请先删除"));
    const int copied = copyMonth(sourceYear, sourceMonth, targetYear, targetMonth, false);
    countMonthChange(targetYear, targetMonth);
    writeMonthHistory(targetYear, targetMonth, History::kAdd, QStringLiteral("复制自 ") + GzMonthText(sourceYear, sourceMonth),
                      QString(), QStringLiteral("%1 行").arg(copied));
    WriteLog(copyLogLine("复制工资表", sourceYear, sourceMonth, targetYear, targetMonth));
    tx.commit();
    return copied;
}

int CarryOverGzdataMonth(int sourceYear, int sourceMonth, int targetYear, int targetMonth)
{
    RequireRight(kMenuJzNext);
    requireTwoMonths(sourceYear, sourceMonth, targetYear, targetMonth);
    Transaction tx;
    if (!monthHasRows("gzdata", sourceYear, sourceMonth))
        throw Refusal(QStringLiteral("转出月份没有工资数据"));
    // Rows of employees who have left stay behind: the sheet never shows them, and carried on they
    // would be summed into every later month.
    deleteMonth("gzdata", targetYear, targetMonth);
    const int copied = copyMonth(sourceYear, sourceMonth, targetYear, targetMonth, true);
    countMonthChange(targetYear, targetMonth);
    writeMonthHistory(targetYear, targetMonth, History::kCarryOver, QStringLiteral("结转自 ") + GzMonthText(sourceYear, sourceMonth),
                      QString(), QStringLiteral("%1 行").arg(copied));
    WriteLog(copyLogLine("结转工资表", sourceYear, sourceMonth, targetYear, targetMonth));
    tx.commit();
    return copied;
}

namespace {

GzMonthSheet readMonth(int year, int month)
{
    GzMonthSheet sheet;
    sheet.data = readSheet(year, month);
    sheet.items = GetGzxmMonthList(year, month);
    sheet.formulas = GetGzgsList();
    sheet.version = GzdataMonthVersion(year, month);
    return sheet;
}

} // namespace

GzMonthSheet LoadGzdataMonth(int year, int month)
{
    RequireGzMonth(year, month);
    {
        ReadUnit read;
        if (monthComplete(year, month))
            return readMonth(year, month);
    }
    Transaction tx;
    GenerateGzdataMonth(year, month);
    GzMonthSheet sheet = readMonth(year, month);
    tx.commit();
    return sheet;
}

GzMonthSheet RegenerateGzdataMonth(int year, int month)
{
    RequireRight(kMenuGzdata);
    RequireGzMonth(year, month);
    Transaction tx;
    DeleteGzdataMonth(year, month);
    GenerateGzdataMonth(year, month);
    GzMonthSheet sheet = readMonth(year, month);
    tx.commit();
    return sheet;
}

void CountEveryGzdataMonthChange()
{
    // "where true": without it the file's engine reads "on conflict" as part of the select.
    Db::Exec(QStringLiteral("insert into gzdata_ver (xyear, xmonth, xver) "
                            "select m.xyear, m.xmonth, 1 from "
                            "(select xyear, xmonth from gzdata union select xyear, xmonth from gzxm_m) m where true "
                            "on conflict (xyear, xmonth) do update set xver = gzdata_ver.xver + 1"));
}

int GzdataMonthVersion(int year, int month)
{
    Query q(QStringLiteral("select xver from gzdata_ver where xyear = :xyear and xmonth = :xmonth"));
    bindMonth(q, year, month).exec();
    return q.next() ? q.value(0).toInt() : 0;
}

std::vector<GzFailedCell> CalculateAndSaveGzdata(int year, int month, ResultSet& sheet, const ResultSet& formulas,
                                                 const GzMessageFn& showError, int& version)
{
    RequireRight(kMenuGzdata);
    RequireGzMonth(year, month);
    Transaction tx;
    if (GzdataMonthVersion(year, month) != version)
        throw Refusal(QStringLiteral("工资表已被其他用户修改，请重新调出"));
    // Records entered since the sheet was loaded are paid: the totals are those of this moment,
    // and no record can come in between them and the save.
    const ResultSet totals = CalcGzjj(year, month);
    const GzYearInputs earlier = LoadGzYearInputs(year, month, sheet, formulas);
    std::vector<GzFailedCell> failed
        = CalculateGzdata(sheet, formulas, totals, showError, earlier.yearToDate, earlier.taxTable);
    SaveGzdata(year, month, sheet);
    const int saved = GzdataMonthVersion(year, month);
    tx.commit();
    version = saved;
    return failed;
}
