#include "services/Scans.h"

#include "platform/AppError.h"
#include "platform/Database.h"
#include "platform/DateText.h"
#include "platform/Numbers.h"
#include "platform/Transaction.h"
#include "services/Jjdata.h"
#include "services/QueryHelpers.h"
#include "services/Rights.h"
#include "services/Tickets.h"
#include "store/ChangeHistory.h"
#include "store/ChangeNotifier.h"
#include "store/Session.h"

#include <QDateTime>

namespace {

struct StoredStub {
    QString code;
    int djpid = 0;
    QString djno;
    int bundle = 0;
    QString xno;
    QString gxno;
    double sl = 0;
    int state = kTicketOpen;
    int jjpid = 0;
    QString psno;
    QString psname;
    QString usetime;
};

StoredStub storedStub(const QString& code)
{
    Query q(QStringLiteral("select t.code, t.djpid, t.djno, t.bundle, t.xno, t.gxno, coalesce(t.sl, 0) as sl,"
                           " coalesce(t.state, 0) as state, coalesce(t.jjpid, 0) as jjpid, t.psno, p.psname, t.usetime"
                           " from jjticket t left join person p on p.psno = t.psno where t.code = :code"));
    q.bind(QStringLiteral(":code"), code.trimmed()).exec();
    if (!q.next())
        throw Refusal(QStringLiteral("菲票不存在：") + code.trimmed());
    return {q.text(QStringLiteral("code")),   q.toInt(QStringLiteral("djpid")), q.text(QStringLiteral("djno")),
            q.toInt(QStringLiteral("bundle")), q.text(QStringLiteral("xno")),  q.text(QStringLiteral("gxno")),
            q.toDouble(QStringLiteral("sl")),  q.toInt(QStringLiteral("state")), q.toInt(QStringLiteral("jjpid")),
            q.text(QStringLiteral("psno")),   q.text(QStringLiteral("psname")), q.text(QStringLiteral("usetime"))};
}

[[noreturn]] void refuseUsed(const StoredStub& stub)
{
    throw Refusal(QStringLiteral("菲票已使用：%1（%2 %3，%4）")
                      .arg(stub.code, stub.psno, stub.psname, stub.usetime));
}

// The stub's line as the order holds it now: lines generated again have new codes, and a stub of
// the old ones must not count against the new.
struct StubLine {
    QString orderno;
    QString spno;
    QString gxname;
    double price = 0;
};

StubLine lineOf(const StoredStub& stub)
{
    Query q(QStringLiteral("select d.orderno, d.spno, x.gxname, coalesce(l.price, 0) as price from djdata_gx l"
                           " inner join djdata d on d.pid = l.pid left join jjgx x on x.gxno = l.gxno"
                           " where l.xno = :xno and l.pid = :pid and l.gxno = :gxno"));
    q.bind(QStringLiteral(":xno"), stub.xno).bind(QStringLiteral(":pid"), stub.djpid).bind(QStringLiteral(":gxno"), stub.gxno).exec();
    if (!q.next())
        throw Refusal(QStringLiteral("菲票的工序不是订单现有的工序：") + stub.code);
    return {q.text(QStringLiteral("orderno")), q.text(QStringLiteral("spno")), q.text(QStringLiteral("gxname")),
            q.toDouble(QStringLiteral("price"))};
}

void markUsed(const StoredStub& stub, const TJjdata& rec, const QString& now)
{
    Query q(QStringLiteral("update jjticket set state = 1, jjpid = :jjpid, psno = :psno, use_operno = :operno,"
                           " usetime = :now where code = :code and state = 0"));
    q.bind(QStringLiteral(":jjpid"), rec.pid)
        .bind(QStringLiteral(":psno"), rec.psno)
        .bind(QStringLiteral(":operno"), CurrentOperNo)
        .bind(QStringLiteral(":now"), now)
        .bind(QStringLiteral(":code"), stub.code)
        .exec();
    // Another desk was quicker: its mark stands, this scan stores nothing.
    if (q.numRowsAffected() != 1)
        refuseUsed(storedStub(stub.code));
}

} // namespace

ScanWorker FindScanWorker(const QString& code)
{
    Query q(QStringLiteral("select p.psno, p.psname, p.bmno, d.bmname, coalesce(p.state, 0) as state from person p"
                           " left join depart d on d.bmno = p.bmno where p.psno = :psno"));
    q.bind(QStringLiteral(":psno"), code.trimmed()).exec();
    if (!q.next())
        throw Refusal(QStringLiteral("员工不存在：") + code.trimmed());
    if (q.toInt(QStringLiteral("state")) == 1)
        throw Refusal(QStringLiteral("员工已离职：") + q.text(QStringLiteral("psname")));
    return {q.text(QStringLiteral("psno")), q.text(QStringLiteral("psname")), q.text(QStringLiteral("bmno")),
            q.text(QStringLiteral("bmname"))};
}

ScanResult ScanTicket(const QString& psno, const QString& code, const QString& day)
{
    RequireRight(kMenuScan);
    if (psno.trimmed().isEmpty())
        throw Refusal(QStringLiteral("请先扫描员工工牌"));
    const QDate date = RequireDate(day);
    Transaction tx;
    const ScanWorker worker = FindScanWorker(psno);
    const StoredStub stub = storedStub(code);
    if (stub.state == kTicketVoid)
        throw Refusal(QStringLiteral("菲票已作废：") + stub.code);
    if (stub.state == kTicketUsed)
        refuseUsed(stub);
    const StubLine line = lineOf(stub);

    TJjdata rec;
    rec.jjtype = kJjtypeOrder;
    rec.pstype = kPstypeSingle;
    rec.djdate = DateText(date);
    rec.orderno = line.orderno;
    rec.psno = worker.psno;
    rec.bmno = worker.bmno;
    rec.spno = line.spno;
    rec.gxno = stub.gxno;
    rec.price = line.price;
    rec.sl = stub.sl;
    rec.je = RoundDecimals(line.price * stub.sl, 2);
    rec.dj_djno = stub.djno;
    rec.dj_xno = stub.xno;
    rec.mm = QStringLiteral("菲票 ") + stub.code;
    SaveJjdata(kSaveAdd, rec);
    markUsed(stub, rec, DateTimeText(QDateTime::currentDateTime()));
    History::Write(History::Kind::Ticket, stub.code, QStringLiteral("菲票 ") + stub.code, History::kChange,
                   QStringLiteral("状态"), QStringLiteral("未使用"), QStringLiteral("已使用 ") + rec.djno);
    tx.commit();
    AnnounceChange(RecordKind::Tickets, stub.djpid);
    return {stub.code, stub.bundle, line.gxname, rec};
}

void UndoScan(const QString& code)
{
    RequireRight(kMenuScan);
    Transaction tx;
    const StoredStub stub = storedStub(code);
    if (stub.state != kTicketUsed)
        throw Refusal(QStringLiteral("菲票未使用，无需撤销：") + stub.code);
    Query xver(QStringLiteral("select coalesce(xver, 0) from jjdata where pid = :pid"));
    xver.bind(QStringLiteral(":pid"), stub.jjpid).exec();
    if (xver.next())
        DeleteJjdata(stub.jjpid, xver.value(0).toInt());
    Query reopen(QStringLiteral("update jjticket set state = 0, jjpid = null, psno = null, use_operno = null,"
                                " usetime = null where code = :code and state = 1 and jjpid = :jjpid"));
    reopen.bind(QStringLiteral(":code"), stub.code).bind(QStringLiteral(":jjpid"), stub.jjpid).exec();
    if (reopen.numRowsAffected() != 1)
        throw Refusal(QStringLiteral("菲票已被其他用户修改，请重新扫描"));
    History::Write(History::Kind::Ticket, stub.code, QStringLiteral("菲票 ") + stub.code, History::kChange,
                   QStringLiteral("状态"), QStringLiteral("已使用"), QStringLiteral("未使用"));
    tx.commit();
    AnnounceChange(RecordKind::Tickets, stub.djpid);
}

ScanDayTotal GetScanDayTotal(const QString& psno, const QString& day)
{
    const QDate date = RequireDate(day);
    Query q(QStringLiteral("select count(*), coalesce(sum(je), 0) from jjdata"
                           " where djdate between :sdt and :edt and pstype = :pstype and psno = :psno"));
    q.bind(QStringLiteral(":sdt"), DayStartText(date))
        .bind(QStringLiteral(":edt"), DayEndText(date))
        .bind(QStringLiteral(":pstype"), kPstypeSingle)
        .bind(QStringLiteral(":psno"), psno)
        .exec();
    q.next();
    return {q.value(0).toInt(), RoundDecimals(q.value(1).toDouble(), 2)};
}
