#include "services/Jjdata.h"

#include "services/ListSource.h"

#include "platform/AppError.h"
#include "platform/CodeCase.h"
#include "platform/Database.h"
#include "platform/DateText.h"
#include "platform/LikePattern.h"
#include "platform/Numbers.h"
#include "platform/Transaction.h"
#include "services/JjEntryChecks.h"
#include "services/JjShares.h"
#include "services/QueryHelpers.h"
#include "services/Rights.h"
#include "services/Settings.h"
#include "services/RowChecks.h"
#include "store/ChangeHistory.h"
#include "store/ChangeNotifier.h"
#include "store/DBFun.h"
#include "store/JjTotals.h"
#include "store/OperationLog.h"
#include "store/Session.h"

#include <QDateTime>
#include <QSet>

#include <algorithm>
#include <optional>

#include <utility>
#include <vector>

namespace {

const QString kNotFound = QStringLiteral("计件数据不存在");
const QString kChangedElsewhere = QStringLiteral("计件单已被其他用户修改，请重新调出");

// The columns a record keeps from its first save, and its content as stored.
struct Identity {
    int xid = 0;
    QString jjtype;
    QString pstype;
    QString djno;
    QString operno;
    int check_state = 0;
    int xver = 0;
    TJjdata content;
};

Identity storedIdentity(int pid)
{
    Query q(QStringLiteral("select xid, jjtype, pstype, djno, operno, coalesce(check_state, 0) as check_state,"
                           " coalesce(xver, 0) as xver, djdate, orderno, psno, bmno, spno, gxno, coalesce(price, 0) as price,"
                           " coalesce(sl, 0) as sl, coalesce(je, 0) as je, dj_djno, dj_xno, mm from jjdata where pid = :pid"));
    q.bind(QStringLiteral(":pid"), pid).exec();
    if (!q.next())
        throw AppError(kNotFound);
    Identity id{q.toInt(QStringLiteral("xid")), q.text(QStringLiteral("jjtype")), q.text(QStringLiteral("pstype")),
                q.text(QStringLiteral("djno")), q.text(QStringLiteral("operno")), q.toInt(QStringLiteral("check_state")),
                q.toInt(QStringLiteral("xver")), {}};
    TJjdata& c = id.content;
    c.pid = pid;
    c.jjtype = id.jjtype;
    c.pstype = id.pstype;
    c.djdate = q.text(QStringLiteral("djdate"));
    c.orderno = q.text(QStringLiteral("orderno"));
    c.psno = q.text(QStringLiteral("psno"));
    c.bmno = q.text(QStringLiteral("bmno"));
    c.spno = q.text(QStringLiteral("spno"));
    c.gxno = q.text(QStringLiteral("gxno"));
    c.price = q.toDouble(QStringLiteral("price"));
    c.sl = q.toDouble(QStringLiteral("sl"));
    c.je = q.toDouble(QStringLiteral("je"));
    c.dj_djno = q.text(QStringLiteral("dj_djno"));
    c.dj_xno = q.text(QStringLiteral("dj_xno"));
    c.mm = q.text(QStringLiteral("mm"));
    return id;
}

// Single-worker records belong to one list form, multi-worker records to the other.
int menuOf(const QString& pstype) { return pstype == kPstypeShared ? kMenuJjdata2 : kMenuJjdata; }

// The stored row decides, read inside the caller's transaction: a list's copy may be stale.
Identity changeableRecord(int pid)
{
    const Identity stored = storedIdentity(pid);
    RequireRight(menuOf(stored.pstype));
    if (stored.check_state == 1)
        throw Refusal(QStringLiteral("已审核，不允许操作"));
    if (!AllowEditOthers && IsOtherCode(stored.operno, CurrentOperNo))
        throw Refusal(QStringLiteral("不允许修改他人数据"));
    return stored;
}

QString reviewableDjno(int pid)
{
    const Identity stored = storedIdentity(pid);
    RequireRight(menuOf(stored.pstype), kFuncCheck);
    return stored.djno;
}

void requireKinds(const TJjdata& rec)
{
    static const QStringList jjtypes{kJjtypeOrder, kJjtypeProduct, kJjtypeStep, kJjtypeTime};
    if (!jjtypes.contains(rec.jjtype))
        throw AppError(QStringLiteral("计件类型无效"));
    if (rec.pstype != kPstypeSingle && rec.pstype != kPstypeShared)
        throw AppError(QStringLiteral("人员类型无效"));
    if (rec.jjtype == kJjtypeTime && rec.pstype == kPstypeShared)
        throw AppError(QStringLiteral("计时工资只能单人录入"));
}

// The columns a save writes from the record's content, as they are bound.
QVariantMap contentValues(const TJjdata& rec)
{
    return {{QStringLiteral("djdate"), rec.djdate}, {QStringLiteral("orderno"), rec.orderno},
            {QStringLiteral("psno"), rec.psno},     {QStringLiteral("bmno"), rec.bmno},
            {QStringLiteral("spno"), rec.spno},     {QStringLiteral("gxno"), rec.gxno},
            {QStringLiteral("price"), rec.price},   {QStringLiteral("sl"), rec.sl},
            {QStringLiteral("je"), rec.je},         {QStringLiteral("dj_djno"), rec.dj_djno},
            {QStringLiteral("dj_xno"), rec.dj_xno}, {QStringLiteral("mm"), rec.mm}};
}

// The columns of contentValues in the table's order, the order of their history lines.
const QStringList kContentColumns{QStringLiteral("djdate"),  QStringLiteral("orderno"), QStringLiteral("psno"),
                                  QStringLiteral("bmno"),    QStringLiteral("spno"),    QStringLiteral("gxno"),
                                  QStringLiteral("price"),   QStringLiteral("sl"),      QStringLiteral("je"),
                                  QStringLiteral("dj_djno"), QStringLiteral("dj_xno"),  QStringLiteral("mm")};

// A change of the record's content alone: the stored record, as read for the checks, against what
// the update wrote. Reading the row again would cost a small save more than its history line.
void recordContentChange(const TJjdata& stored, const TJjdata& written)
{
    History::Writer out;
    History::CompareRows(out, {History::Kind::Jjdata, QString::number(written.pid), written.djno, {}, {}, {}, {}},
                         contentValues(stored), contentValues(written), {}, kContentColumns);
    out.finish();
}

void bindContent(Query& q, const TJjdata& rec)
{
    const QVariantMap values = contentValues(rec);
    for (auto it = values.begin(); it != values.end(); ++it)
        q.bind(QLatin1Char(':') + it.key(), it.value());
}

void insertRecord(const TJjdata& rec)
{
    Query q(QStringLiteral(
        "insert into jjdata (pid, xid, jjtype, pstype, djno, operno, djdate, orderno, psno, bmno, spno, gxno,"
        " price, sl, je, dj_djno, dj_xno, mm)"
        " values (:pid, :xid, :jjtype, :pstype, :djno, :operno, :djdate, :orderno, :psno, :bmno, :spno, :gxno,"
        " :price, :sl, :je, :dj_djno, :dj_xno, :mm)"));
    q.bind(QStringLiteral(":pid"), rec.pid)
        .bind(QStringLiteral(":xid"), rec.xid)
        .bind(QStringLiteral(":jjtype"), rec.jjtype)
        .bind(QStringLiteral(":pstype"), rec.pstype)
        .bind(QStringLiteral(":djno"), rec.djno)
        .bind(QStringLiteral(":operno"), rec.operno);
    bindContent(q, rec);
    q.exec();
}

void updateRecord(const TJjdata& rec)
{
    Query q(QStringLiteral(
        "update jjdata set djdate = :djdate, orderno = :orderno, psno = :psno, bmno = :bmno, spno = :spno,"
        " gxno = :gxno, price = :price, sl = :sl, je = :je, dj_djno = :dj_djno, dj_xno = :dj_xno, mm = :mm,"
        " xver = :xver where pid = :pid"));
    q.bind(QStringLiteral(":pid"), rec.pid).bind(QStringLiteral(":xver"), rec.xver);
    bindContent(q, rec);
    q.exec();
}

// Review values: reviewer and time now, or empty reviewer and no time.
const QString kReviewSql = QStringLiteral("update jjdata set check_state = :check_state, check_operno = :check_operno,"
                                         " check_time = :check_time, xver = coalesce(xver, 0) + 1 where pid = :pid");

void setReview(int pid, int state, const QString& operno, const QString& now)
{
    Query q(kReviewSql);
    q.bind(QStringLiteral(":check_state"), state)
        .bind(QStringLiteral(":check_operno"), state == 1 ? operno : QVariant(QStringLiteral("")))
        .bind(QStringLiteral(":check_time"), state == 1 ? QVariant(now) : QVariant())
        .bind(QStringLiteral(":pid"), pid)
        .exec();
}

// A record against an order line may not take the line past its quantity unless the office allows
// it. Checked after the write, inside the transaction, so the stored records decide: the line's
// total then holds this record's new quantity and no longer its old one.
void requireWithinOrderLine(const TJjdata& rec)
{
    if (rec.jjtype != kJjtypeOrder || rec.dj_xno.isEmpty())
        return;
    Query line(QStringLiteral("select coalesce(sl, 0) from djdata_gx where xno = :xno"));
    line.bind(QStringLiteral(":xno"), rec.dj_xno).exec();
    if (!line.next())
        throw Refusal(QStringLiteral("订单工序不存在，可能已被删除"));
    if (ReadOfficeSettings().overOrderGoesOn)
        return;
    Query done(QStringLiteral("select coalesce(sum(sl), 0) from jjdata where dj_xno = :xno"));
    done.bind(QStringLiteral(":xno"), rec.dj_xno).exec();
    done.next();
    // Quantities carry four decimals; the difference is compared on them, not on binary noise.
    if (RoundDecimals(done.value(0).toDouble() - line.value(0).toDouble(), 4) > 0)
        throw Refusal(QStringLiteral("计件数量或变更数量超出剩余数量"));
}

// ---- worker shares ----

QVariant fieldOf(const QVariantMap& map, const QString& name)
{
    for (auto it = map.constBegin(); it != map.constEnd(); ++it)
        if (it.key().compare(name, Qt::CaseInsensitive) == 0)
            return it.value();
    return {};
}

bool hasValue(const QVariant& v) { return v.isValid() && !v.isNull(); }

// The fields of a change row that are columns of the table, under the table's own column names.
// Field names never reach the statement text; only the schema's names do.
std::vector<std::pair<QString, QVariant>> writableFields(const QVariantMap& values, const QStringList& columns,
                                                         bool skipEmpty)
{
    std::vector<std::pair<QString, QVariant>> out;
    for (const QString& column : columns) {
        for (auto it = values.constBegin(); it != values.constEnd(); ++it) {
            if (it.key().compare(column, Qt::CaseInsensitive) != 0)
                continue;
            if (!skipEmpty || hasValue(it.value()))
                out.emplace_back(column, it.value());
            break;
        }
    }
    return out;
}

void setField(std::vector<std::pair<QString, QVariant>>& fields, const QString& column, const QVariant& value)
{
    for (auto& [name, v] : fields) {
        if (name == column) {
            v = value;
            return;
        }
    }
    fields.emplace_back(column, value);
}

QVariant fieldValue(const std::vector<std::pair<QString, QVariant>>& fields, const QString& column)
{
    for (const auto& [name, v] : fields)
        if (name == column)
            return v;
    return {};
}

struct ShareKey {
    int pid = 0;
    QString psno;
};

ShareKey oldKeyOf(const ChangeRow& row, int pid)
{
    const ShareKey key{fieldOf(row.oldKey, QStringLiteral("pid")).toInt(),
                       fieldOf(row.oldKey, QStringLiteral("psno")).toString()};
    if (pid > 0 && key.pid != pid)
        throw AppError(QStringLiteral("员工分配记录不属于本计件数据"));
    return key;
}

[[noreturn]] void throwVanished(const QString& psno)
{
    throw AppError(QStringLiteral("员工 %1 的分配记录已不存在，可能已被修改或删除").arg(psno));
}

bool shareExists(int pid, const QString& psno)
{
    Query q(QStringLiteral("select 1 from jjdata_ps where pid = :pid and psno = :psno"));
    q.bind(QStringLiteral(":pid"), pid).bind(QStringLiteral(":psno"), psno).exec();
    return q.next();
}

void deleteShare(const ChangeRow& row, int pid, JjShareTouches& touches)
{
    const ShareKey key = oldKeyOf(row, pid);
    touches[key.pid].removed.insert(key.psno.toUpper());
    Query q(QStringLiteral("delete from jjdata_ps where pid = :pid and psno = :psno"));
    q.bind(QStringLiteral(":pid"), key.pid).bind(QStringLiteral(":psno"), key.psno).exec();
    if (q.numRowsAffected() == 0)
        throwVanished(key.psno);
}

void modifyShare(const ChangeRow& row, int pid, const QStringList& columns, JjShareTouches& touches)
{
    const ShareKey key = oldKeyOf(row, pid);
    auto fields = writableFields(row.values, columns, false);
    const QVariant changedPid = fieldValue(fields, QStringLiteral("pid"));
    if (pid > 0 && changedPid.isValid())
        setField(fields, QStringLiteral("pid"), pid);
    if (!shareExists(key.pid, key.psno))
        throwVanished(key.psno);
    if (fields.empty())
        return;
    // Another worker in the row: he must be named and not listed already.
    const QVariant newPsno = fieldValue(fields, QStringLiteral("psno"));
    if (newPsno.isValid() && !SameCode(newPsno.toString(), key.psno)) {
        if (newPsno.toString().isEmpty())
            throw AppError(QStringLiteral("员工不能为空"));
        const int newPid = changedPid.isValid() ? fieldValue(fields, QStringLiteral("pid")).toInt() : key.pid;
        if (shareExists(newPid, newPsno.toString()))
            throw AppError(QStringLiteral("员工已存在：") + newPsno.toString());
    }
    // A new worker, factor, price or record is a share written anew; an amount alone is not.
    const QVariant finalPsno = newPsno.isValid() ? newPsno : QVariant(key.psno);
    const int finalPid = changedPid.isValid() ? fieldValue(fields, QStringLiteral("pid")).toInt() : key.pid;
    touches[key.pid];
    const bool rewritten = newPsno.isValid() || changedPid.isValid() || fieldValue(fields, QStringLiteral("xs")).isValid()
                           || fieldValue(fields, QStringLiteral("xje")).isValid();
    if (rewritten) {
        if (finalPid != key.pid || !SameCode(finalPsno.toString(), key.psno))
            touches[key.pid].removed.insert(key.psno.toUpper());
        touches[finalPid].written.insert(finalPsno.toString().toUpper());
    } else {
        touches[finalPid];
    }
    QStringList sets;
    for (size_t i = 0; i < fields.size(); ++i)
        sets << QStringLiteral("%1 = :v%2").arg(fields[i].first).arg(i);
    Query q(QStringLiteral("update jjdata_ps set ") + sets.join(QStringLiteral(", "))
            + QStringLiteral(" where pid = :old_pid and psno = :old_psno"));
    for (size_t i = 0; i < fields.size(); ++i)
        q.bind(QStringLiteral(":v%1").arg(i), fields[i].second);
    q.bind(QStringLiteral(":old_pid"), key.pid).bind(QStringLiteral(":old_psno"), key.psno).exec();
    if (q.numRowsAffected() == 0)
        throwVanished(key.psno);
}

void insertShare(const ChangeRow& row, int pid, const QStringList& columns, JjShareTouches& touches)
{
    auto fields = writableFields(row.values, columns, true);
    if (pid > 0)
        setField(fields, QStringLiteral("pid"), pid);
    const int rowPid = fieldValue(fields, QStringLiteral("pid")).toInt();
    const QString psno = fieldValue(fields, QStringLiteral("psno")).toString();
    if (rowPid <= 0)
        throw AppError(QStringLiteral("员工分配记录缺少计件数据"));
    if (psno.isEmpty())
        throw AppError(QStringLiteral("员工不能为空"));
    if (shareExists(rowPid, psno))
        throw AppError(QStringLiteral("员工已存在：") + psno);
    touches[rowPid].written.insert(psno.toUpper());
    QStringList names;
    QStringList placeholders;
    for (size_t i = 0; i < fields.size(); ++i) {
        names << fields[i].first;
        placeholders << QStringLiteral(":v%1").arg(i);
    }
    Query q(QStringLiteral("insert into jjdata_ps (%1) values (%2)")
                .arg(names.join(QStringLiteral(", ")), placeholders.join(QStringLiteral(", "))));
    for (size_t i = 0; i < fields.size(); ++i)
        q.bind(placeholders[int(i)], fields[i].second);
    q.exec();
}

// The records a change set touches: those its rows come from and those they go to.
QList<int> touchedRecords(const ChangeSet& changes, int pid)
{
    QSet<int> records;
    if (pid > 0)
        records.insert(pid);
    else
        for (const ChangeRow& row : changes.rows) {
            if (row.kind != ChangeRow::Kind::Inserted)
                records.insert(fieldOf(row.oldKey, QStringLiteral("pid")).toInt());
            if (row.kind != ChangeRow::Kind::Deleted && fieldOf(row.values, QStringLiteral("pid")).isValid())
                records.insert(fieldOf(row.values, QStringLiteral("pid")).toInt());
        }
    records.remove(0);
    QList<int> pids = records.values();
    std::sort(pids.begin(), pids.end());
    return pids;
}

// A change set inside the caller's transaction: every record it touches must be open to change,
// and once all rows are in, each one's shares must hold; their totals follow. A record added in
// this transaction (`added`) is not in the totals yet: it goes in with its shares.
void applyShares(const ChangeSet& changes, int pid, bool added = false)
{
    const QStringList columns = ColumnsOf(QStringLiteral("jjdata_ps"));
    const QList<int> records = touchedRecords(changes, pid);
    for (const int record : records)
        changeableRecord(record);
    QList<int> counted = records;
    if (added)
        counted.removeAll(pid);
    JjTotals::Withdraw(counted);
    JjShareTouches touches;
    for (const ChangeRow& row : changes.rows) {
        switch (row.kind) {
        case ChangeRow::Kind::Deleted: deleteShare(row, pid, touches); break;
        case ChangeRow::Kind::Modified: modifyShare(row, pid, columns, touches); break;
        case ChangeRow::Kind::Inserted: insertShare(row, pid, columns, touches); break;
        }
    }
    for (const int record : records)
        RequireJjShares(record, touches[record]);
    JjTotals::Deposit(records);
}

// The figures the shares are computed from.
bool sameFigures(const TJjdata& a, const TJjdata& b)
{
    return Cents(a.je) == Cents(b.je) && RoundDecimals(a.sl - b.sl, 4) == 0;
}

// The document number of a record, as the history labels it.
QString jjdataLabel(int pid)
{
    Query q(QStringLiteral("select djno from jjdata where pid = :pid"));
    q.bind(QStringLiteral(":pid"), pid).exec();
    return q.next() ? q.text(QStringLiteral("djno")) : QString();
}

} // namespace

int SaveJjdata(int mode, TJjdata& rec, const ChangeSet& shares)
{
    if (mode != kSaveAdd && mode != kSaveModify)
        throw AppError(QStringLiteral("保存方式无效"));
    const QDate day = RequireDate(rec.djdate);
    // The caller's record changes only once everything is stored.
    TJjdata saved = rec;
    saved.djdate = DayStartText(day);

    Transaction tx;
    // A change without shares is compared with the stored record read for the checks.
    std::optional<History::RowWatch> history;
    if (mode != kSaveModify || !shares.isEmpty())
        history.emplace(History::Kind::Jjdata, QStringLiteral("jjdata"), QVariantMap{{QStringLiteral("pid"), mode == kSaveModify ? rec.pid : -1}});
    std::optional<TJjdata> storedContent;
    // Share lines change only through a change set.
    std::optional<History::RowWatch> shareHistory;
    if (!shares.isEmpty())
        shareHistory.emplace(History::Kind::Jjdata, QStringLiteral("jjdata_ps"), QVariantMap{{QStringLiteral("pid"), mode == kSaveModify ? rec.pid : -1}},
                             QStringList{QStringLiteral("psno")});
    bool figuresChanged = true;
    if (mode == kSaveAdd) {
        requireKinds(saved);
        RequireRight(menuOf(saved.pstype));
        if (saved.pstype == kPstypeShared) {
            saved.psno.clear();
            saved.bmno.clear();
        }
        RequireJjEntry(saved, std::nullopt);
        const JjdataNumbers numbers = NewJjdataNumbers(saved.jjtype, day);
        saved.pid = numbers.pid;
        saved.xid = numbers.xid;
        saved.djno = numbers.djno;
        saved.operno = CurrentOperNo;
        insertRecord(saved);
        // With shares to write, the record goes into the totals with them.
        if (shares.isEmpty())
            JjTotals::DepositNew(saved);
    } else {
        const Identity first = changeableRecord(saved.pid);
        // The record as this desk loaded it, or a refusal: another desk's change is never overwritten.
        if (first.xver != saved.xver)
            throw Refusal(kChangedElsewhere);
        saved.xver = first.xver + 1;
        saved.xid = first.xid;
        saved.jjtype = first.jjtype;
        saved.pstype = first.pstype;
        saved.djno = first.djno;
        saved.operno = first.operno;
        if (saved.pstype == kPstypeShared) {
            saved.psno.clear();
            saved.bmno.clear();
        }
        RequireJjEntry(saved, first.content);
        figuresChanged = !sameFigures(saved, first.content);
        if (!history)
            storedContent = first.content;
        JjTotals::Withdraw({saved.pid});
        updateRecord(saved);
        JjTotals::Deposit({saved.pid});
    }
    requireWithinOrderLine(saved);
    if (!shares.isEmpty())
        applyShares(shares, saved.pid, mode == kSaveAdd);
    else if (figuresChanged)
        RequireJjShares(saved.pid, {});
    // A change of the record alone is compared with what the update wrote; with shares it is read back.
    if (storedContent)
        recordContentChange(*storedContent, saved);
    else
        history->record(QString::number(saved.pid), saved.djno, {{QStringLiteral("pid"), saved.pid}});
    if (shareHistory)
        shareHistory->record(QString::number(saved.pid), saved.djno, {{QStringLiteral("pid"), saved.pid}});
    WriteLog((mode == kSaveAdd ? QStringLiteral("新增计件单 ") : QStringLiteral("修改计件单 ")) + saved.djno);
    tx.commit();
    AnnounceChange(RecordKind::Jjdata, saved.pid);

    rec = saved;
    return rec.pid;
}

void SaveJjdataPs(const ChangeSet& changes, int pid)
{
    Transaction tx;
    History::RowWatch shareHistory(History::Kind::Jjdata, QStringLiteral("jjdata_ps"), {{QStringLiteral("pid"), pid}}, {QStringLiteral("psno")});
    applyShares(changes, pid);
    shareHistory.record(QString::number(pid), jjdataLabel(pid));
    tx.commit();
    AnnounceChange(RecordKind::Jjdata, pid);
}

namespace {
// The entry mode's name; time wage has none in a multi-worker record, which cannot hold it.
// A column of the statement, so that sorting by it reads one column, not every row.
QString modeNameColumn()
{
    return QStringLiteral("case j.jjtype when '%1' then '按订单' when '%2' then '按产品' when '%3' then '按工序'"
                          " when '%4' then case when j.pstype = '%5' then null else '计时工资' end end as jjtype_desc")
        .arg(kJjtypeOrder, kJjtypeProduct, kJjtypeStep, kJjtypeTime, kPstypeShared);
}

// The list's columns: the record with the names of its employee, his present department,
// product, step, unit, creator and reviewer, the review text and the entry mode's name;
// conditions follow.
ListStatement listStatement()
{
    ListStatement st;
    st.columns = QStringLiteral("p.psname, dp.bmname, g.spname, gx.gxname, gx.unit, o.opername,"
                                " case when j.check_state = 1 then '已审核' else '未审核' end as check_state_desc,"
                                " o2.opername as check_opername, ")
        + modeNameColumn() + QStringLiteral(", ") + QualifiedColumns(QStringLiteral("jjdata"), QStringLiteral("j"));
    st.from = QStringLiteral(" from jjdata j"
                             " left join person p on j.psno = p.psno"
                             " left join depart dp on p.bmno = dp.bmno"
                             " left join goods g on j.spno = g.spno"
                             " left join jjgx gx on j.gxno = gx.gxno"
                             " left join operator o on j.operno = o.operno"
                             " left join operator o2 on j.check_operno = o2.operno");
    st.order = QStringLiteral("j.djdate, j.pid");
    st.orderHead = QStringLiteral("j.djdate");
    st.key = QStringLiteral("j.pid");
    st.keyField = QStringLiteral("pid");
    st.footer = {{QStringLiteral("sl"), QStringLiteral("j.sl")}, {QStringLiteral("je"), QStringLiteral("j.je")}};
    return st;
}

ListStatement listStatement(const TQryRep& qry)
{
    ListStatement st = listStatement();
    Conditions& where = st.where;
    // Dates and worker mode alone are what the stored counts per stamp and mode answer.
    QString counted = QStringLiteral("select coalesce(sum(c.cnt), 0) from jjcount_day c where 1 = 1");
    if (!qry.djdate.isEmpty()) {
        where.add(QStringLiteral("j.djdate >= :sdt"), QStringLiteral(":sdt"), DayStartText(RequireDate(qry.djdate)));
        counted += QStringLiteral(" and c.djdate >= :sdt");
    }
    if (!qry.djdate2.isEmpty()) {
        where.add(QStringLiteral("j.djdate <= :edt"), QStringLiteral(":edt"), DayEndText(RequireDate(qry.djdate2)));
        counted += QStringLiteral(" and c.djdate <= :edt");
    }
    if (!qry.pstype.isEmpty()) {
        where.add(QStringLiteral("j.pstype = :pstype"), QStringLiteral(":pstype"), qry.pstype);
        counted += QStringLiteral(" and c.pstype = :pstype");
    }
    const size_t countedTerms = where.values.size();
    if (!qry.jjtype.isEmpty() && qry.jjtype != QLatin1String("all"))
        where.add(QStringLiteral("j.jjtype = :jjtype"), QStringLiteral(":jjtype"), qry.jjtype);
    if (!qry.orderno.isEmpty())
        where.add(QStringLiteral("j.orderno %1 :orderno").arg(CaseFreeLike()) + QLatin1String(kLikeEscape), QStringLiteral(":orderno"),
                  LikeContains(qry.orderno));
    if (!qry.spno.isEmpty())
        where.add(QStringLiteral("j.spno = :spno"), QStringLiteral(":spno"), qry.spno);
    if (!qry.gxno.isEmpty())
        where.add(QStringLiteral("j.gxno = :gxno"), QStringLiteral(":gxno"), qry.gxno);
    // The employee's present department, not the one stored with the record.
    if (!qry.bmno.isEmpty())
        where.add(QStringLiteral("p.bmno = :bmno"), QStringLiteral(":bmno"), qry.bmno);
    // The keys and sums join only what the conditions name.
    st.keyFrom = QStringLiteral(" from jjdata j")
        + (qry.bmno.isEmpty() ? QString() : QStringLiteral(" left join person p on j.psno = p.psno"));
    if (!qry.psno.isEmpty())
        where.add(QStringLiteral("j.psno = :psno"), QStringLiteral(":psno"), qry.psno);
    if (qry.check_state >= 0)
        where.add(QStringLiteral("coalesce(j.check_state, 0) = :check_state"), QStringLiteral(":check_state"),
                  qry.check_state);
    if (where.values.size() == countedTerms)
        st.countSql = counted;
    return st;
}
} // namespace

ResultSet GetJjdataList(const TQryRep& qry) { return ReadListWhole(listStatement(qry)); }

std::shared_ptr<RowSource> OpenJjdataList(const TQryRep& qry) { return OpenListSource(listStatement(qry)); }

ResultSet GetJjdataRows(const QList<int>& pids)
{
    std::vector<std::int64_t> keys(pids.begin(), pids.end());
    std::sort(keys.begin(), keys.end());
    const ListStatement st = listStatement();
    ResultSet rs = OpenListSource(st)->rows(keys);
    // In the list's order, as before.
    const int date = rs.columnIndex(QStringLiteral("djdate"));
    const int pid = rs.columnIndex(QStringLiteral("pid"));
    std::stable_sort(rs.rows.begin(), rs.rows.end(), [&](const QVariantList& a, const QVariantList& b) {
        const QString da = a.at(date).toString(), db = b.at(date).toString();
        return da != db ? da < db : a.at(pid).toLongLong() < b.at(pid).toLongLong();
    });
    return rs;
}

void CheckJjdata(int pid, int state, const QString& operno)
{
    RequireCheckState(state);
    Transaction tx;
    const QString djno = reviewableDjno(pid);
    setReview(pid, state, operno, DateTimeText(QDateTime::currentDateTime()));
    History::Write(History::Kind::Jjdata, QString::number(pid), djno, state == 1 ? History::kReview : History::kUnreview);
    WriteLog((state == 1 ? QStringLiteral("审核计件单 ") : QStringLiteral("弃审计件单 ")) + djno);
    tx.commit();
    AnnounceChange(RecordKind::Jjdata, pid);
}

void CheckJjdataBatch(const QList<int>& pids, int state, const QString& operno)
{
    RequireCheckState(state);
    if (pids.isEmpty())
        throw AppError(QStringLiteral("请选择数据"));
    const QString now = DateTimeText(QDateTime::currentDateTime());
    Transaction tx;
    // A month can be thousands of records: each statement is prepared once and each list
    // form's right checked once, while every stored row is still read inside the transaction.
    Query read(QStringLiteral("select pstype, djno from jjdata where pid = :pid"));
    History::Writer history;
    Query write(kReviewSql);
    write.bind(QStringLiteral(":check_state"), state)
        .bind(QStringLiteral(":check_operno"), state == 1 ? operno : QVariant(QStringLiteral("")))
        .bind(QStringLiteral(":check_time"), state == 1 ? QVariant(now) : QVariant());
    QSet<int> granted;
    for (const int pid : pids) {
        read.bind(QStringLiteral(":pid"), pid).exec();
        if (!read.next())
            throw AppError(kNotFound);
        const int menu = menuOf(read.text(QStringLiteral("pstype")));
        if (!granted.contains(menu)) {
            RequireRight(menu, kFuncCheck);
            granted.insert(menu);
        }
        write.bind(QStringLiteral(":pid"), pid).exec();
        history.add({History::Kind::Jjdata, QString::number(pid), read.text(QStringLiteral("djno")),
                     state == 1 ? History::kReview : History::kUnreview, {}, {}, {}});
    }
    history.finish();
    WriteLog(QStringLiteral("%1 %2 条").arg(state == 1 ? QStringLiteral("批审计件单") : QStringLiteral("批弃计件单"))
                 .arg(pids.size()));
    tx.commit();
    AnnounceChange(RecordKind::Jjdata, QVariantList(pids.begin(), pids.end()));
}

void DeleteJjdata(int pid, int xver)
{
    Transaction tx;
    const Identity stored = changeableRecord(pid);
    // The row the list showed, or a refusal: a change made on another desk is not deleted unseen.
    if (stored.xver != xver)
        throw Refusal(kChangedElsewhere);
    const QString djno = stored.djno;
    History::RowWatch history(History::Kind::Jjdata, QStringLiteral("jjdata"), {{QStringLiteral("pid"), pid}});
    History::RowWatch shareHistory(History::Kind::Jjdata, QStringLiteral("jjdata_ps"), {{QStringLiteral("pid"), pid}}, {QStringLiteral("psno")});
    JjTotals::Withdraw({pid});
    for (const char* table : {"jjdata_ps", "jjdata"}) {
        Query q(QStringLiteral("delete from %1 where pid = :pid").arg(QLatin1String(table)));
        q.bind(QStringLiteral(":pid"), pid).exec();
    }
    shareHistory.record(QString::number(pid), djno);
    history.record(QString::number(pid), djno);
    WriteLog(QStringLiteral("删除计件单 ") + djno);
    tx.commit();
    AnnounceChange(RecordKind::Jjdata, pid);
}

ResultSet GetJjdataPsList(int pid)
{
    Query q(QStringLiteral("select ") + QualifiedColumns(QStringLiteral("jjdata_ps"), QStringLiteral("d"))
            + QStringLiteral(", p.psname, dp.bmname from jjdata_ps d"
                             " left join person p on d.psno = p.psno"
                             " left join depart dp on d.bmno = dp.bmno"
                             " where d.pid = :pid order by d.psno"));
    q.bind(QStringLiteral(":pid"), pid);
    return FetchAll(q);
}
