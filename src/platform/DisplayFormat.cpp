#include "platform/DisplayFormat.h"

#include "platform/FieldValues.h"
#include "platform/Numbers.h"

#include <QDate>
#include <QDateTime>

#include <cmath>
#include <optional>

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
// their digits: Qt's parser and writer take microseconds a value, and a long list shows (and
// looks through) many dates.
struct Stamp {
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0, ms = 0;
};

std::optional<Stamp> OwnStamp(const QString& t)
{
    const qsizetype n = t.size();
    if (n != 10 && n != 19 && n != 23)
        return std::nullopt;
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
    Stamp st;
    if (!digits(0, 4, st.y) || t.at(4) != u'-' || !digits(5, 2, st.mo) || t.at(7) != u'-' || !digits(8, 2, st.d))
        return std::nullopt;
    if (n >= 19
        && (t.at(10) != u' ' || !digits(11, 2, st.h) || t.at(13) != u':' || !digits(14, 2, st.mi) || t.at(16) != u':'
            || !digits(17, 2, st.s)))
        return std::nullopt;
    if (n == 23 && (t.at(19) != u'.' || !digits(20, 3, st.ms)))
        return std::nullopt;
    if (!QDate::isValid(st.y, st.mo, st.d) || !QTime::isValid(st.h, st.mi, st.s, st.ms))
        return std::nullopt;
    return st;
}

// The stamp in a format of "yyyy", "MM", "dd", "HH", "mm", "ss", "zzz" and signs between them, as
// QDateTime::toString writes it; empty for any other format ("MMM", "yy", quoted text), which Qt
// writes.
QString WriteStamp(const Stamp& st, const QString& format)
{
    QString out;
    out.reserve(format.size());
    const auto put = [&](int value, int width) {
        QChar field[4];
        for (int p = width - 1; p >= 0; --p, value /= 10)
            field[p] = QChar(u'0' + value % 10);
        out.append(field, width);
    };
    for (qsizetype i = 0; i < format.size();) {
        const QStringView rest = QStringView(format).mid(i);
        if (rest.startsWith(u"yyyy")) {
            put(st.y, 4);
            i += 4;
        } else if (rest.startsWith(u"zzz")) {
            put(st.ms, 3);
            i += 3;
        } else if (rest.startsWith(u"MM") || rest.startsWith(u"dd") || rest.startsWith(u"HH") || rest.startsWith(u"mm")
                   || rest.startsWith(u"ss")) {
            const char16_t c = rest.at(0).unicode();
            put(c == u'M' ? st.mo : c == u'd' ? st.d : c == u'H' ? st.h : c == u'm' ? st.mi : st.s, 2);
            i += 2;
        } else if (rest.at(0).isLetter() || rest.at(0) == u'\'') {
            return {};
        } else {
            out += rest.at(0);
            ++i;
        }
    }
    return out;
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

QString DateFormatSigns(const QString& format)
{
    if (format.isEmpty() || !IsDateFormat(format) || WriteStamp(Stamp{2000, 1, 1}, format).isEmpty())
        return QString();
    QString signs = QStringLiteral("");   // not null: a format of fields alone
    for (const QChar c : format)
        if (!c.isLetter() && !signs.contains(c))
            signs += c;
    return signs;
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
            if (const std::optional<Stamp> own = OwnStamp(t)) {
                const QString written = WriteStamp(*own, format);
                if (!written.isEmpty())
                    return written;
                dt = QDateTime(QDate(own->y, own->mo, own->d), QTime(own->h, own->mi, own->s, own->ms));
            }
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
