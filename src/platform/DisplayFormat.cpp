#include "platform/DisplayFormat.h"

#include "platform/FieldValues.h"
#include "platform/Numbers.h"

#include <QDate>
#include <QDateTime>

#include <cmath>

namespace {

bool IsNumberVariant(const QVariant& v)
{
    return FieldValues::IsNumberType(v.metaType().id());
}

bool IsDigitPlaceholder(QChar c) { return c == QLatin1Char('0') || c == QLatin1Char('#'); }

bool IsDateFormat(const QString& format)
{
    return format.contains(QLatin1String("yy")) || format.contains(QLatin1String("MM")) || format.contains(QLatin1String("dd"));
}

QString GroupThousands(const QString& digits)
{
    QString out;
    const qsizetype n = digits.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0)
            out += QLatin1Char(',');
        out += digits.at(i);
    }
    return out;
}

// The stamps we write ourselves, "yyyy-MM-dd", "yyyy-MM-dd HH:mm:ss" or with ".zzz", read by
// their digits: Qt's parser takes microseconds a value, and a long list shows many dates.
// Anything else is left to Qt's parser (an invalid result).
QDateTime OwnStamp(const QString& t)
{
    const qsizetype n = t.size();
    if (n != 10 && n != 19 && n != 23)
        return {};
    const auto digits = [&](qsizetype from, int count, int& out) {
        out = 0;
        for (qsizetype i = from; i < from + count; ++i) {
            const char16_t c = t.at(i).unicode();
            if (c < u'0' || c > u'9')
                return false;
            out = out * 10 + (c - u'0');
        }
        return true;
    };
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0, ms = 0;
    if (!digits(0, 4, y) || t.at(4) != u'-' || !digits(5, 2, mo) || t.at(7) != u'-' || !digits(8, 2, d))
        return {};
    if (n >= 19
        && (t.at(10) != u' ' || !digits(11, 2, h) || t.at(13) != u':' || !digits(14, 2, mi) || t.at(16) != u':'
            || !digits(17, 2, s)))
        return {};
    if (n == 23 && (t.at(19) != u'.' || !digits(20, 3, ms)))
        return {};
    const QDate date(y, mo, d);
    const QTime time(h, mi, s, ms);
    if (!date.isValid() || !time.isValid())
        return {};
    return QDateTime(date, time);
}

} // namespace

bool IsNumberFormat(const QString& format)
{
    if (format.isEmpty() || IsDateFormat(format))
        return false;
    for (QChar c : format) {
        if (IsDigitPlaceholder(c))
            return true;
    }
    return false;
}

QString PlainNumberText(double value)
{
    if (!std::isfinite(value))
        return {};
    if (value == std::floor(value) && std::fabs(value) < 1e15)
        return QString::number(qlonglong(value));
    QString text = QString::number(value, 'g', 15);
    if (text.contains(QLatin1Char('e'))) {
        text = QString::number(value, 'f', 15);
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(QLatin1Char('.')))
            text.chop(1);
    }
    return text;
}

QString FormatNumber(double value, const QString& format)
{
    if (!std::isfinite(value))
        return {};
    qsizetype first = -1, last = -1;
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar c = format.at(i);
        if (IsDigitPlaceholder(c) || c == QLatin1Char(',') || c == QLatin1Char('.')) {
            if (first < 0)
                first = i;
            last = i;
        }
    }
    if (first < 0)
        return PlainNumberText(value);
    const QString prefix = format.left(first);
    const QString suffix = format.mid(last + 1);
    const QString body = format.mid(first, last - first + 1);
    const qsizetype point = body.indexOf(QLatin1Char('.'));
    const QString intPart = point < 0 ? body : body.left(point);
    const QString decPart = point < 0 ? QString() : body.mid(point + 1);
    const bool grouped = intPart.contains(QLatin1Char(','));
    const int minInt = int(intPart.count(QLatin1Char('0')));
    const int minDec = int(decPart.count(QLatin1Char('0')));
    const int maxDec = minDec + int(decPart.count(QLatin1Char('#')));

    const double rounded = RoundDecimals(value, maxDec);
    QString text = QString::number(std::fabs(rounded), 'f', maxDec);
    if (maxDec > minDec) {
        const qsizetype dot = text.indexOf(QLatin1Char('.'));
        qsizetype keep = text.size();
        while (keep > dot + 1 + minDec && text.at(keep - 1) == QLatin1Char('0'))
            --keep;
        text.truncate(keep);
        if (text.endsWith(QLatin1Char('.')))
            text.chop(1);
    }
    const qsizetype dot = text.indexOf(QLatin1Char('.'));
    QString digits = dot < 0 ? text : text.left(dot);
    const QString decimals = dot < 0 ? QString() : text.mid(dot);
    if (digits == QLatin1String("0") && minInt == 0 && !decimals.isEmpty())
        digits.clear();
    while (digits.size() < minInt)
        digits.prepend(QLatin1Char('0'));
    if (grouped)
        digits = GroupThousands(digits);
    const bool negative = rounded < 0;
    return (negative ? QStringLiteral("-") : QString()) + prefix + digits + decimals + suffix;
}

QString DisplayText(const QVariant& value, const QString& format)
{
    if (!value.isValid() || value.isNull())
        return {};
    if (value.metaType().id() == QMetaType::Bool)
        return {};
    if (IsNumberFormat(format)) {
        if (IsNumberVariant(value))
            return FormatNumber(value.toDouble(), format);
        bool ok = false;
        const double d = value.toString().trimmed().toDouble(&ok);
        return ok ? FormatNumber(d, format) : value.toString();
    }
    if (!format.isEmpty() && IsDateFormat(format)) {
        QDateTime dt;
        if (value.metaType().id() == QMetaType::QDateTime) {
            dt = value.toDateTime();
        } else if (value.metaType().id() == QMetaType::QDate) {
            dt = value.toDate().startOfDay();
        } else {
            const QString t = value.toString().trimmed();
            dt = OwnStamp(t);
            for (const char* f : {"yyyy-MM-dd HH:mm:ss.zzz", "yyyy-MM-dd HH:mm:ss", "yyyy-MM-dd"}) {
                if (dt.isValid())
                    break;
                dt = QDateTime::fromString(t, QString::fromLatin1(f));
                if (dt.isValid())
                    break;
            }
        }
        return dt.isValid() ? dt.toString(format) : value.toString();
    }
    if (IsNumberVariant(value))
        return PlainNumberText(value.toDouble());
    return value.toString();
}
