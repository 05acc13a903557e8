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
// "…59.500". Rows of the same stamp keep the order they were written in.
ListStatement logStatement(const QDateTime& from, const QDateTime& to, const QString& operno)
{
    ListStatement st;
    st.columns = QStringLiteral("rowid as log_key, dt, operno, opername, mm");
    st.from = QStringLiteral(" from xlogs");
    st.where.add(QStringLiteral("dt >= :sdt"), QStringLiteral(":sdt"), DateTimeText(wholeSecond(from)));
    st.where.add(QStringLiteral("dt <= :edt"), QStringLiteral(":edt"), DateTimeMsText(wholeSecond(to)));
    if (!operno.isEmpty())
        st.where.add(QStringLiteral("operno = :operno"), QStringLiteral(":operno"), operno);
    st.order = QStringLiteral("dt, rowid");
    st.orderHead = QStringLiteral("dt");
    st.key = QStringLiteral("rowid");
    st.keyField = QStringLiteral("log_key");
    return st;
}

} // namespace

ResultSet GetLogList(const QDateTime& from, const QDateTime& to, const QString& operno)
{
    QString sql = QStringLiteral("select dt, operno, opername, mm from xlogs where dt >= :sdt and dt <= :edt");
    if (!operno.isEmpty())
        sql += QStringLiteral(" and operno = :operno");
    // The file keeps rows of one stamp in the order written; the server is asked to.
    sql += Db::IsServer() ? QStringLiteral(" order by dt") : QStringLiteral(" order by dt, rowid");
    Query q(sql);
    q.bind(QStringLiteral(":sdt"), DateTimeText(wholeSecond(from))).bind(QStringLiteral(":edt"), DateTimeMsText(wholeSecond(to)));
    if (!operno.isEmpty())
        q.bind(QStringLiteral(":operno"), operno);
    return FetchAll(q);
}

ResultSet GetLogList(const TQryRep& rep)
{
    return GetLogList(parsedStamp(rep.djdate), parsedStamp(rep.djdate2), rep.operno);
}

std::shared_ptr<RowSource> OpenLogList(const TQryRep& rep)
{
    // Log rows have no key column; the file's row id serves as one. On the server the log is
    // read whole.
    if (Db::IsServer())
        return nullptr;
    return OpenListSource(logStatement(parsedStamp(rep.djdate), parsedStamp(rep.djdate2), rep.operno));
}
