#include "services/Logs.h"

#include "platform/AppError.h"
#include "platform/Database.h"
#include "platform/DateText.h"

namespace {

QDateTime wholeSecond(const QDateTime& t)
{
    QDateTime s = t;
    s.setTime(QTime(t.time().hour(), t.time().minute(), t.time().second()));
    return s;
}

QDateTime parsedStamp(const QString& text)
{
    const QDateTime t = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!t.isValid())
        throw AppError(QStringLiteral("日期时间格式不正确：") + text);
    return t;
}

} // namespace

ResultSet GetLogList(const QDateTime& from, const QDateTime& to, const QString& operno)
{
    // Stamps are text, written with milliseconds by the program and possibly without them by
    // older rows. The start without milliseconds sorts before both forms of its second; the end
    // with ".000" sorts after "…59" and "…59.000" but before "…59.500".
    const QString sdt = DateTimeText(wholeSecond(from));
    const QString edt = DateTimeMsText(wholeSecond(to));
    QString sql = QStringLiteral("select dt, operno, opername, mm from xlogs where dt >= :sdt and dt <= :edt");
    if (!operno.isEmpty())
        sql += QStringLiteral(" and operno = :operno");
    sql += QStringLiteral(" order by dt");
    Query q(sql);
    q.bind(QStringLiteral(":sdt"), sdt).bind(QStringLiteral(":edt"), edt);
    if (!operno.isEmpty())
        q.bind(QStringLiteral(":operno"), operno);
    return FetchAll(q);
}

ResultSet GetLogList(const TQryRep& rep)
{
    return GetLogList(parsedStamp(rep.djdate), parsedStamp(rep.djdate2), rep.operno);
}
