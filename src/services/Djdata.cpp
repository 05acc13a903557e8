/*
 * Manages orders (djdata) and their process-step lines (djdata_gx). Every changing call follows
 * the same order: check the menu right, open a Transaction, reread the stored order through
 * changeableOrder, which refuses reviewed orders and other operators' orders, watch the affected
 * rows for history, write, log, commit, and only then announce the change. Piece-work records in
 * jjdata refer to an order by djno and to a line by xno, which is why several operations refuse
 * once such references exist. The xver column is a version counter: saving and deleting compare it
 * with the caller's copy, and every save or review raises it.
 */
#include "services/Djdata.h"
#include "services/ListSource.h"

#include "platform/AppError.h"
#include "platform/Database.h"
#include "platform/DateText.h"
#include "platform/LikePattern.h"
#include "platform/Numbers.h"
#include "platform/Transaction.h"
#include "services/Jjdata.h"
#include "services/QueryHelpers.h"
#include "services/Rights.h"
#include "services/RowChecks.h"
#include "store/ChangeHistory.h"
#include "store/ChangeNotifier.h"
#include "store/DBFun.h"
#include "store/OperationLog.h"
#include "store/Session.h"

#include <QDateTime>

namespace {

const QString kOrderNotFound = QStringLiteral("订单不存在");
const QString kLineNotFound = QStringLiteral("订单工序不存在");

// The stored values the change rules compare against; check_state and xver are read as 0 where
// NULL.
struct StoredOrder {
    int xid = 0;
    QString djno;
    QString operno;
    QString orderno;
    QString spno;
    double spsl = 0;
    int check_state = 0;
    int xver = 0;
};

// Throws kOrderNotFound when pid has no row. Called inside a transaction, it sees the state
// current to that transaction rather than a list's copy.
StoredOrder storedOrder(int pid)
{
    Query q(QStringLiteral("select xid, djno, operno, orderno, spno, spsl, coalesce(check_state, 0) as check_state,"
                           " coalesce(xver, 0) as xver from djdata where pid = :pid"));
    q.bind(QStringLiteral(":pid"), pid).exec();
    if (!q.next())
        throw AppError(kOrderNotFound);
    return {q.toInt(QStringLiteral("xid")), q.text(QStringLiteral("djno")), q.text(QStringLiteral("operno")),
            q.text(QStringLiteral("orderno")), q.text(QStringLiteral("spno")), q.toDouble(QStringLiteral("spsl")),
            q.toInt(QStringLiteral("check_state")), q.toInt(QStringLiteral("xver"))};
}

// Piece-work records carry the order number and count against the lines made from product and
// quantity, so those stay as they are once records or lines exist.
void requireKeptReferences(const StoredOrder& stored, const TDjdata& rec, int pid)
{
    // The order number is compared exactly and is locked only once jjdata refers to the order's
    // djno. Product and quantity are locked once any line exists, whether or not it is used. The
    // product code is compared ignoring letter case, so retyping the same code in another case
    // passes.
    if (rec.orderno != stored.orderno && DjdataInUse(stored.djno))
        throw Refusal(QStringLiteral("订单引用后不允许修改订单号"));
    const bool productChanged = rec.spno.compare(stored.spno, Qt::CaseInsensitive) != 0 || rec.spsl != stored.spsl;
    if (productChanged && GetDjdataGxCount(pid) > 0)
        throw Refusal(QStringLiteral("分解工序后不允许再修改商品和数量"));
}

// The stored order decides, read inside the caller's transaction: a list's copy may be stale.
// Its lines are part of it: the same rules hold for them.
StoredOrder changeableOrder(int pid)
{
    const StoredOrder stored = storedOrder(pid);
    // check_state 1 means reviewed.
    if (stored.check_state == 1)
        throw Refusal(QStringLiteral("已审核，不允许操作"));
    // Without AllowEditOthers, an order is refused when IsOtherCode holds for its creator and the
    // current operator.
    if (!AllowEditOthers && IsOtherCode(stored.operno, CurrentOperNo))
        throw Refusal(QStringLiteral("不允许修改他人数据"));
    return stored;
}

struct StoredLine {
    QString xno;
    QString djno;
};

StoredLine storedLine(int pid, int xh)
{
    // djno is taken from the order row through a left join; the line alone decides whether a row
    // is found.
    Query q(QStringLiteral("select d.xno, m.djno from djdata_gx d left join djdata m on d.pid = m.pid"
                           " where d.pid = :pid and d.xh = :xh"));
    q.bind(QStringLiteral(":pid"), pid).bind(QStringLiteral(":xh"), xh).exec();
    if (!q.next())
        throw AppError(kLineNotFound);
    return {q.text(QStringLiteral("xno")), q.text(QStringLiteral("djno"))};
}

bool lineInUse(const QString& xno)
{
    // A line without an xno is never reported as referenced, because an empty code would match
    // records not entered against any line.
    if (xno.isEmpty())
        return false;
    Query q(QStringLiteral("select 1 from jjdata where dj_xno = :xno limit 1"));
    q.bind(QStringLiteral(":xno"), xno).exec();
    return q.next();
}

bool anyLineInUse(int pid)
{
    // One query checks all of the order's lines and stops at the first referenced one.
    Query q(QStringLiteral("select 1 from djdata_gx d where d.pid = :pid and d.xno <> ''"
                           " and exists (select 1 from jjdata j where j.dj_xno = d.xno) limit 1"));
    q.bind(QStringLiteral(":pid"), pid).exec();
    return q.next();
}

void requireOrderEntry(const TDjdata& rec)
{
    // The entry rules are checked first, then the product must exist in goods under exactly this
    // spno.
    if (const auto fault = FindOrderEntryFault(rec))
        throw Refusal(fault->text);
    Query q(QStringLiteral("select 1 from goods where spno = :spno"));
    q.bind(QStringLiteral(":spno"), rec.spno);
    if (!AnyRow(q))
        throw Refusal(QStringLiteral("产品不存在"));
}

// The editable fields, shared by insert and update.
void bindContent(Query& q, const TDjdata& rec)
{
    q.bind(QStringLiteral(":djdate"), rec.djdate)
        .bind(QStringLiteral(":orderno"), rec.orderno)
        .bind(QStringLiteral(":buyername"), rec.buyername)
        .bind(QStringLiteral(":spno"), rec.spno)
        .bind(QStringLiteral(":spsl"), rec.spsl)
        .bind(QStringLiteral(":mm"), rec.mm);
}

void insertOrder(const TDjdata& rec)
{
    // pid, xid, djtype, djno and operno are written only here; updateOrder never changes them.
    Query q(QStringLiteral("insert into djdata (pid, xid, djtype, djno, operno, djdate, orderno, buyername, spno, spsl, mm)"
                           " values (:pid, :xid, :djtype, :djno, :operno, :djdate, :orderno, :buyername, :spno, :spsl, :mm)"));
    q.bind(QStringLiteral(":pid"), rec.pid)
        .bind(QStringLiteral(":xid"), rec.xid)
        .bind(QStringLiteral(":djtype"), rec.djtype)
        .bind(QStringLiteral(":djno"), rec.djno)
        .bind(QStringLiteral(":operno"), rec.operno);
    bindContent(q, rec);
    q.exec();
}

void updateOrder(const TDjdata& rec)
{
    // The check fields are left alone. xver is written from rec, which SaveDjdata has already
    // raised by one.
    Query q(QStringLiteral("update djdata set djdate = :djdate, orderno = :orderno, buyername = :buyername,"
                           " spno = :spno, spsl = :spsl, mm = :mm, xver = :xver where pid = :pid"));
    q.bind(QStringLiteral(":pid"), rec.pid).bind(QStringLiteral(":xver"), rec.xver);
    bindContent(q, rec);
    q.exec();
}

struct RouteStep {
    QString gxno;
    double sl = 0;
    double price = 0;
    int pxh = 0;
};

// The product's route, ordered by pxh and then gxno; empty when the product has no steps.
std::vector<RouteStep> routeOf(const QString& spno)
{
    std::vector<RouteStep> steps;
    Query q(QStringLiteral("select gxno, sl, price, pxh from goods_gx where spno = :spno order by pxh, gxno"));
    q.bind(QStringLiteral(":spno"), spno).exec();
    while (q.next())
        steps.push_back({q.text(QStringLiteral("gxno")), q.toDouble(QStringLiteral("sl")),
                         q.toDouble(QStringLiteral("price")), q.toInt(QStringLiteral("pxh"))});
    return steps;
}

// je is sl times price rounded to two decimals; for example, sl 2 at price 1.5 stores je 3.
void insertLine(int pid, int xh, int xid, const QString& xno, const QString& gxno, double sl, double price, int pxh)
{
    Query q(QStringLiteral("insert into djdata_gx (pid, xh, xid, xno, gxno, sl, price, je, pxh)"
                           " values (:pid, :xh, :xid, :xno, :gxno, :sl, :price, :je, :pxh)"));
    q.bind(QStringLiteral(":pid"), pid)
        .bind(QStringLiteral(":xh"), xh)
        .bind(QStringLiteral(":xid"), xid)
        .bind(QStringLiteral(":xno"), xno)
        .bind(QStringLiteral(":gxno"), gxno)
        .bind(QStringLiteral(":sl"), sl)
        .bind(QStringLiteral(":price"), price)
        .bind(QStringLiteral(":je"), RoundDecimals(sl * price, 2))
        .bind(QStringLiteral(":pxh"), pxh)
        .exec();
}

} // namespace

// Checks run in a fixed order and only the first fault is returned. Text fields are trimmed only
// for the test; rec itself is not changed.
std::optional<OrderEntryFault> FindOrderEntryFault(const TDjdata& rec)
{
    using Field = OrderEntryFault::Field;
    if (rec.orderno.trimmed().isEmpty())
        return OrderEntryFault{QStringLiteral("订单号不能为空"), Field::OrderNo};
    if (rec.spno.trimmed().isEmpty())
        return OrderEntryFault{QStringLiteral("产品不能为空"), Field::Product};
    if (rec.spsl == 0)
        return OrderEntryFault{QStringLiteral("数量不能为0"), Field::Quantity};
    if (rec.spsl < 0)
        return OrderEntryFault{QStringLiteral("数量不能为负数"), Field::Quantity};
    return std::nullopt;
}

// A zero price is allowed; only a negative one is refused.
std::optional<QString> FindOrderLineFault(double sl, double price)
{
    if (sl == 0)
        return QStringLiteral("数量不能为0");
    if (sl < 0)
        return QStringLiteral("数量不能为负数");
    if (price < 0)
        return QStringLiteral("单价不能为负数");
    return std::nullopt;
}

namespace {
// The order list: each order with its product, creator, reviewer, review text and number of lines.
ListStatement orderListStatement(const TQryRep& qry)
{
    ListStatement st;
    // gxcount is the number of the order's lines, counted per order by a subquery.
    st.columns = QualifiedColumns(QStringLiteral("djdata"), QStringLiteral("m"))
        + QStringLiteral(", g.spname, g.spmodal, o.opername,"
                         " case when m.check_state = 1 then '已审核' else '未审核' end as check_state_desc,"
                         " o2.opername as check_opername,"
                         " (select count(gx.xid) from djdata_gx gx where gx.pid = m.pid) as gxcount");
    st.from = QStringLiteral(" from djdata m"
                             " left join goods g on m.spno = g.spno"
                             " left join operator o on m.operno = o.operno"
                             " left join operator o2 on m.check_operno = o2.operno");
    st.order = QStringLiteral("m.djdate, m.pid");
    st.orderHead = QStringLiteral("m.djdate");
    st.key = QStringLiteral("m.pid");
    st.keyField = QStringLiteral("pid");
    st.footer = {{QStringLiteral("spsl"), QStringLiteral("m.spsl")}};
    st.keyFrom = QStringLiteral(" from djdata m");
    Conditions& where = st.where;
    where.add(QStringLiteral("m.djtype = :djtype"), QStringLiteral(":djtype"),
              qry.djtype.isEmpty() ? kDjtypeOrder : qry.djtype);
    if (!qry.djdate.isEmpty())
        where.add(QStringLiteral("m.djdate >= :sdt"), QStringLiteral(":sdt"), DayStartText(RequireDate(qry.djdate)));
    if (!qry.djdate2.isEmpty())
        where.add(QStringLiteral("m.djdate <= :edt"), QStringLiteral(":edt"), DayEndText(RequireDate(qry.djdate2)));
    if (!qry.orderno.isEmpty())
        where.add(QStringLiteral("m.orderno %1 :orderno").arg(CaseFreeLike()) + QLatin1String(kLikeEscape), QStringLiteral(":orderno"),
                  LikeContains(qry.orderno));
    if (!qry.spno.isEmpty())
        where.add(QStringLiteral("m.spno = :spno"), QStringLiteral(":spno"), qry.spno);
    // Any negative check_state lists all orders; NULL counts as 0, that is, unreviewed.
    if (qry.check_state >= 0)
        where.add(QStringLiteral("coalesce(m.check_state, 0) = :check_state"), QStringLiteral(":check_state"),
                  qry.check_state);
    return st;
}
} // namespace

// Reads the same statement that OpenDjdataList serves row by row, so the two can never list
// different orders.
ResultSet GetDjdataList(const TQryRep& qry) { return ReadListWhole(orderListStatement(qry)); }

std::shared_ptr<RowSource> OpenDjdataList(const TQryRep& qry) { return OpenListSource(orderListStatement(qry)); }

ResultSet SearchDjdata(const QString& text)
{
    QString sql = QStringLiteral("select ") + QualifiedColumns(QStringLiteral("djdata"), QStringLiteral("m"))
                  + QStringLiteral(", g.spname, g.spmodal, o.opername from djdata m"
                                   " left join goods g on m.spno = g.spno"
                                   " left join operator o on m.operno = o.operno"
                                   " where m.djtype = :djtype");
    if (!text.isEmpty())
        sql += QStringLiteral(" and (m.orderno %2 :p1%1 or m.spno like :p2%1)").arg(QLatin1String(kLikeEscape), CaseFreeLike());
    sql += QStringLiteral(" order by m.djdate, m.pid");
    Query q(sql);
    q.bind(QStringLiteral(":djtype"), kDjtypeOrder);
    if (!text.isEmpty())
        q.bind(QStringLiteral(":p1"), LikeContains(text)).bind(QStringLiteral(":p2"), LikeContains(text));
    return FetchAll(q);
}

ResultSet ListDjdataForPicker()
{
    // Only what the picker shows and hands back: a year of orders opens without the wait of
    // reading every column.
    Query q(QStringLiteral("select m.pid, m.djdate, m.djno, m.orderno, m.buyername, m.spno, g.spname, m.spsl, m.mm"
                           " from djdata m left join goods g on m.spno = g.spno"
                           " where m.djtype = :djtype order by m.djdate, m.pid"));
    q.bind(QStringLiteral(":djtype"), kDjtypeOrder);
    return FetchAll(q);
}

int SaveDjdata(int mode, TDjdata& rec)
{
    // An invalid mode throws before anything is read or opened.
    if (mode != kSaveAdd && mode != kSaveModify)
        throw AppError(QStringLiteral("保存方式无效"));
    const QDate day = RequireDate(rec.djdate);
    // The caller's record changes only once everything is stored.
    TDjdata saved = rec;
    // The stored date is normalised to the start of its day, whatever time was given.
    saved.djdate = DayStartText(day);
    saved.djtype = kDjtypeOrder;

    saved.orderno = saved.orderno.trimmed();
    saved.buyername = saved.buyername.trimmed();
    saved.mm = saved.mm.trimmed();

    RequireRight(kMenuDjdata);
    Transaction tx;
    // On add there is no row yet, so the watch keys on pid -1; record below passes the real pid
    // once it is known.
    History::RowWatch history(History::Kind::Djdata, QStringLiteral("djdata"), {{QStringLiteral("pid"), mode == kSaveModify ? saved.pid : -1}});
    requireOrderEntry(saved);
    if (mode == kSaveAdd) {
        // A new order gets a new pid, an xid counted within its type and day, a document number
        // built from both, and the current operator as its creator.
        saved.pid = NewDjdataPid();
        saved.xid = NewDjdataXid(saved.djtype, day);
        saved.djno = MakeDocNo(saved.djtype, saved.xid, day);
        saved.operno = CurrentOperNo;
        insertOrder(saved);
    } else {
        const StoredOrder first = changeableOrder(saved.pid);
        // The order as this desk loaded it, or a refusal: another desk's change is never overwritten.
        if (first.xver != saved.xver)
            throw Refusal(QStringLiteral("订单已被其他用户修改，请重新调出"));
        // The stored version plus one, so any other desk's copy holding the old xver is refused at
        // its own save.
        saved.xver = first.xver + 1;
        requireKeptReferences(first, saved, saved.pid);
        // Number, document number and creator always come from the stored row, never from the
        // caller.
        saved.xid = first.xid;
        saved.djno = first.djno;
        saved.operno = first.operno;
        updateOrder(saved);
    }
    history.record(QString::number(saved.pid), saved.djno, {{QStringLiteral("pid"), saved.pid}});
    WriteLog((mode == kSaveAdd ? QStringLiteral("新增订单 ") : QStringLiteral("修改订单 ")) + saved.djno);
    tx.commit();
    // Announced after commit, so listeners reading the order see the stored data.
    AnnounceChange(RecordKind::Djdata, saved.pid);

    // rec is overwritten only after commit; any exception leaves the caller's record untouched.
    rec = saved;
    return rec.pid;
}

void DeleteDjdata(int pid, int xver)
{
    RequireRight(kMenuDjdata);
    Transaction tx;
    const StoredOrder stored = changeableOrder(pid);
    // The order the list showed, or a refusal: another desk's change is not deleted unseen.
    if (stored.xver != xver)
        throw Refusal(QStringLiteral("订单已被其他用户修改，请重新调出"));
    const QString djno = stored.djno;
    // Checked on the stored djno, so a reference recorded after the list was loaded still blocks
    // the delete.
    if (DjdataInUse(djno))
        throw Refusal(QStringLiteral("订单已引用，不允许删除"));
    History::RowWatch history(History::Kind::Djdata, QStringLiteral("djdata"), {{QStringLiteral("pid"), pid}});
    History::RowWatch lineHistory(History::Kind::Djdata, QStringLiteral("djdata_gx"), {{QStringLiteral("pid"), pid}}, {QStringLiteral("gxno")});
    // Lines are deleted before the order row, inside the same transaction, so a failure leaves
    // both in place.
    for (const char* table : {"djdata_gx", "djdata"}) {
        Query q(QStringLiteral("delete from %1 where pid = :pid").arg(QLatin1String(table)));
        q.bind(QStringLiteral(":pid"), pid).exec();
    }
    lineHistory.record(QString::number(pid), djno);
    history.record(QString::number(pid), djno);
    WriteLog(QStringLiteral("删除订单 ") + djno);
    tx.commit();
    AnnounceChange(RecordKind::Djdata, pid);
}

void CheckDjdata(int pid, int state, const QString& operno)
{
    // Uses storedOrder rather than changeableOrder, so a reviewed order can be unreviewed and
    // reviewing ignores the creator. Unreviewing stores an empty reviewer and a NULL check_time.
    // Raising xver makes any editing copy opened before the review be refused at save.
    RequireCheckState(state);
    RequireRight(kMenuDjdata, kFuncCheck);
    Transaction tx;
    const QString djno = storedOrder(pid).djno;
    Query q(QStringLiteral("update djdata set check_operno = :check_operno, check_state = :check_state,"
                           " check_time = :check_time, xver = coalesce(xver, 0) + 1 where pid = :pid"));
    q.bind(QStringLiteral(":check_operno"), state == 1 ? operno : QVariant(QStringLiteral("")))
        .bind(QStringLiteral(":check_state"), state)
        .bind(QStringLiteral(":check_time"),
              state == 1 ? QVariant(DateTimeText(QDateTime::currentDateTime())) : QVariant())
        .bind(QStringLiteral(":pid"), pid)
        .exec();
    History::Write(History::Kind::Djdata, QString::number(pid), djno, state == 1 ? History::kReview : History::kUnreview);
    WriteLog((state == 1 ? QStringLiteral("审核订单 ") : QStringLiteral("弃审订单 ")) + djno);
    tx.commit();
    AnnounceChange(RecordKind::Djdata, pid);
}

bool DjdataInUse(const QString& djno)
{
    // Records of other kinds carry an empty order number; they refer to no order.
    if (djno.isEmpty())
        return false;
    Query q(QStringLiteral("select 1 from jjdata where dj_djno = :djno limit 1"));
    q.bind(QStringLiteral(":djno"), djno).exec();
    return q.next();
}

int GetDjdataGxCount(int pid)
{
    Query q(QStringLiteral("select count(*) from djdata_gx where pid = :pid"));
    q.bind(QStringLiteral(":pid"), pid).exec();
    // 0 when the query returns no row.
    return q.next() ? q.value(0).toInt() : 0;
}

ResultSet GetDjdataGxList(int pid)
{
    // notsl is sl minus the recorded quantity, with NULL read as 0. The inner joins leave out
    // lines whose step or step type is missing from jjgx or jjgxtype. Tickets are counted per xno:
    // state other than 2 counts as printed, 1 as used and 0 as open. Lines are ordered by pxh
    // (NULL as 0), then xh, then gxno.
    Query q(QStringLiteral("select aa.*, coalesce(aa.sl, 0) - coalesce(aa.oksl, 0) as notsl from (select ")
            + QualifiedColumns(QStringLiteral("djdata_gx"), QStringLiteral("d"))
            + QStringLiteral(", j.gxname, j.unit, j.typeno, t.typename,"
                             " (select sum(jd.sl) from jjdata jd where jd.dj_xno = d.xno) as oksl,"
                             " (select count(*) from jjticket t where t.xno = d.xno and t.state <> 2) as tkprinted,"
                             " (select count(*) from jjticket t where t.xno = d.xno and t.state = 1) as tkused,"
                             " (select count(*) from jjticket t where t.xno = d.xno and t.state = 0) as tkopen"
                             " from djdata_gx d"
                             " inner join jjgx j on d.gxno = j.gxno"
                             " inner join jjgxtype t on j.typeno = t.typeno"
                             " where d.pid = :pid) aa"
                             " order by coalesce(aa.pxh, 0), aa.xh, aa.gxno"));
    q.bind(QStringLiteral(":pid"), pid);
    return FetchAll(q);
}

void AddDjdataGx(int pid, const QString& gxno)
{
    RequireRight(kMenuDjdata);
    Transaction tx;
    const QString djno = changeableOrder(pid).djno;
    Query step(QStringLiteral("select gxno, price from jjgx where gxno = :gxno"));
    step.bind(QStringLiteral(":gxno"), gxno).exec();
    if (!step.next())
        throw AppError(QStringLiteral("工序不存在"));
    // The step's code as the catalogue spells it, whatever letter case was typed.
    const QString code = step.text(QStringLiteral("gxno"));
    const double price = step.toDouble(QStringLiteral("price"));
    // Duplicates are checked with the catalogue's spelling of the code, so the same step typed in
    // another case is still refused.
    Query listed(QStringLiteral("select 1 from djdata_gx where pid = :pid and gxno = :gxno"));
    listed.bind(QStringLiteral(":pid"), pid).bind(QStringLiteral(":gxno"), code);
    if (AnyRow(listed))
        throw Refusal(QStringLiteral("工序已存在"));

    // The line's xno is made from a freshly taken xid.
    const int xid = NewDjdataGxXid();
    const QString xno = MakeXno(xid);
    Query last(QStringLiteral("select max(xh) from djdata_gx where pid = :pid"));
    last.bind(QStringLiteral(":pid"), pid).exec();
    const int xh = (last.next() ? last.value(0).toInt() : 0) + 1;

    History::RowWatch lineHistory(History::Kind::Djdata, QStringLiteral("djdata_gx"), {{QStringLiteral("pid"), pid}}, {QStringLiteral("gxno")});
    // A single step starts as one piece at the step's price.
    insertLine(pid, xh, xid, xno, code, 1, price, 0);
    lineHistory.record(QString::number(pid), djno);
    WriteLog(QStringLiteral("添加订单工序 ") + djno + QLatin1Char(' ') + xno);
    tx.commit();
    AnnounceChange(RecordKind::Djdata, pid);
}

void GenerateDjdataGx(int pid)
{
    RequireRight(kMenuDjdata);
    Transaction tx;
    // The number of digits each generated xno is zero-padded to.
    const int width = XnoWidth();
    const StoredOrder order = changeableOrder(pid);
    // All lines are about to be deleted, so any referenced line refuses the whole regeneration.
    if (anyLineInUse(pid))
        throw Refusal(QStringLiteral("工序已引用，不允许操作"));
    const std::vector<RouteStep> route = routeOf(order.spno);
    // Generating from nothing would only throw the present lines away.
    if (route.empty())
        throw Refusal(QStringLiteral("产品没有设置工序，不能生成"));
    // Taken before the old lines go, so the new lines never reuse their ids.
    const int firstXid = NewDjdataGxXid();

    History::RowWatch lineHistory(History::Kind::Djdata, QStringLiteral("djdata_gx"), {{QStringLiteral("pid"), pid}}, {QStringLiteral("gxno")});
    Query clear(QStringLiteral("delete from djdata_gx where pid = :pid"));
    clear.bind(QStringLiteral(":pid"), pid).exec();

    int n = 0;
    for (const RouteStep& step : route) {
        // Ids count up from firstXid. Example: firstXid 120 with three steps gives xid 120, 121
        // and 122, xh 1, 2 and 3, and, with width 6, xno "000120" and onward. The line quantity is
        // the step's per-piece quantity times the order quantity: 2 per piece on an order of 50
        // gives 100.
        const int xid = firstXid + n;
        ++n;
        insertLine(pid, n, xid, ZeroPadInt(xid, width), step.gxno, step.sl * order.spsl, step.price, step.pxh);
    }
    // The regeneration entry is written before the line changes are recorded.
    History::Write(History::Kind::Djdata, QString::number(pid), order.djno, History::kRegenerate, QStringLiteral("订单工序"));
    lineHistory.record(QString::number(pid), order.djno);
    WriteLog(QStringLiteral("生成订单工序 ") + order.djno);
    tx.commit();
    AnnounceChange(RecordKind::Djdata, pid);
}

void UpdateDjdataGx(int pid, int xh, int pxh, double price, double sl)
{
    RequireRight(kMenuDjdata);
    Transaction tx;
    // The returned order is not needed; the call is made only for its refusals.
    changeableOrder(pid);
    const StoredLine line = storedLine(pid, xh);
    // Checked after the line is found, so an unknown line reports kLineNotFound before any value
    // fault.
    if (const auto fault = FindOrderLineFault(sl, price))
        throw Refusal(*fault);
    History::RowWatch lineHistory(History::Kind::Djdata, QStringLiteral("djdata_gx"), {{QStringLiteral("pid"), pid}}, {QStringLiteral("gxno")});
    // gxno and xno stay as they were; only quantity, price, amount and pxh change.
    Query q(QStringLiteral("update djdata_gx set sl = :sl, price = :price, je = :je, pxh = :pxh"
                           " where pid = :pid and xh = :xh"));
    q.bind(QStringLiteral(":sl"), sl)
        .bind(QStringLiteral(":price"), price)
        .bind(QStringLiteral(":je"), RoundDecimals(sl * price, 2))
        .bind(QStringLiteral(":pxh"), pxh)
        .bind(QStringLiteral(":pid"), pid)
        .bind(QStringLiteral(":xh"), xh)
        .exec();
    lineHistory.record(QString::number(pid), line.djno);
    WriteLog(QStringLiteral("修改订单工序 ") + line.djno + QLatin1Char(' ') + line.xno);
    tx.commit();
    AnnounceChange(RecordKind::Djdata, pid);
}

void DeleteDjdataGx(int pid, int xh)
{
    RequireRight(kMenuDjdata);
    Transaction tx;
    changeableOrder(pid);
    const StoredLine line = storedLine(pid, xh);
    // Only this line's own references matter; other lines of the order may be referenced.
    if (lineInUse(line.xno))
        throw Refusal(QStringLiteral("工序已引用，不能操作"));
    History::RowWatch lineHistory(History::Kind::Djdata, QStringLiteral("djdata_gx"), {{QStringLiteral("pid"), pid}}, {QStringLiteral("gxno")});
    Query q(QStringLiteral("delete from djdata_gx where pid = :pid and xh = :xh"));
    q.bind(QStringLiteral(":pid"), pid).bind(QStringLiteral(":xh"), xh).exec();
    lineHistory.record(QString::number(pid), line.djno);
    WriteLog(QStringLiteral("删除订单工序 ") + line.djno + QLatin1Char(' ') + line.xno);
    tx.commit();
    AnnounceChange(RecordKind::Djdata, pid);
}

DjdataGxRemain GetDjdataGxRemain(const QString& xno)
{
    DjdataGxRemain r;
    // An empty code would match every record not entered against an order.
    if (xno.isEmpty())
        return r;
    // With no such line, sl stays 0.
    Query line(QStringLiteral("select sl from djdata_gx where xno = :xno"));
    line.bind(QStringLiteral(":xno"), xno).exec();
    if (line.next())
        r.sl = line.toDouble(QStringLiteral("sl"));
    Query done(QStringLiteral("select sum(sl) from jjdata where dj_xno = :xno"));
    done.bind(QStringLiteral(":xno"), xno).exec();
    // sum returns NULL when no record refers to the line, which leaves oksl at 0. Example: sl 100
    // with records of 30 and 25 gives notsl 45; more recorded than ordered gives a negative
    // remainder.
    if (done.next() && !done.value(0).isNull())
        r.oksl = done.value(0).toDouble();
    r.notsl = r.sl - r.oksl;
    return r;
}
