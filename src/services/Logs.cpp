#include "services/Logs.h"
#include "services/ListSource.h"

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

namespace {

// Log rows stamped from `from` to `to`, in time order. Stamps are text, written with milliseconds
// by the program and possibly without them by older rows. The start without milliseconds sorts
// before both forms of its second; the end with ".000" sorts after "…59" and "…59.000" but before
// "…59.500". Rows of the same stamp keep the order they were written in (their key), on the
// server as on the file.
ListStatement logStatement(const QDateTime& from, const QDateTime& to, const QString& operno)
{
    ListStatement st;
    st.columns = QStringLiteral("lid, dt, operno, opername, mm");
    st.from = QStringLiteral(" from xlogs");
    st.where.add(QStringLiteral("dt >= :sdt"), QStringLiteral(":sdt"), DateTimeText(wholeSecond(from)));
    st.where.add(QStringLiteral("dt <= :edt"), QStringLiteral(":edt"), DateTimeMsText(wholeSecond(to)));
    if (!operno.isEmpty())
        st.where.add(QStringLiteral("operno = :operno"), QStringLiteral(":operno"), operno);
    st.order = QStringLiteral("dt, lid");
    st.orderHead = QStringLiteral("dt");
    st.key = QStringLiteral("lid");
    st.keyField = QStringLiteral("lid");
    return st;
}

} // namespace

ResultSet GetLogList(const QDateTime& from, const QDateTime& to, const QString& operno)
{
    ListStatement st = logStatement(from, to, operno);
    st.columns = QStringLiteral("dt, operno, opername, mm");
    return ReadListWhole(st);
}

ResultSet GetLogList(const TQryRep& rep)
{
    return GetLogList(parsedStamp(rep.djdate), parsedStamp(rep.djdate2), rep.operno);
}

std::shared_ptr<RowSource> OpenLogList(const TQryRep& rep)
{
    return OpenListSource(logStatement(parsedStamp(rep.djdate), parsedStamp(rep.djdate2), rep.operno));
}
