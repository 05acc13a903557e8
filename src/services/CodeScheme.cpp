#include "services/CodeScheme.h"

#include "platform/AppError.h"
#include "services/Codes.h"

#include <QHash>
#include <QStringEncoder>

#include <algorithm>

namespace {

int levelCount(const CodeSteps& steps) { return std::clamp(steps[0], 0, 6); }

int segmentWidth(const CodeSteps& steps, int level) { return std::max(0, steps[size_t(level)]); }

// Cumulative length of levels 1..level.
int levelLength(const CodeSteps& steps, int level)
{
    int total = 0;
    for (int k = 1; k <= level; ++k)
        total += segmentWidth(steps, k);
    return total;
}

int gbkSize(QStringView text)
{
    // Codes are meant to be digits: skip the converter when every character is one byte anyway.
    if (std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; }))
        return int(text.size());
    QStringEncoder toGbk("GBK");
    if (!toGbk.isValid())
        return int(text.size());
    const QByteArray bytes = toGbk.encode(text);
    return int(bytes.size());
}

// The leading characters that cover the first `bytes` GBK bytes. A cut through a double-byte
// character keeps that character, so the result is never a shorter code that might exist.
QString gbkLeft(const QString& text, int bytes)
{
    int used = 0;
    qsizetype i = 0;
    while (i < text.size() && used < bytes) {
        const qsizetype n = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        used += gbkSize(QStringView(text).mid(i, n));
        i += n;
    }
    return text.left(i);
}

} // namespace

CodeSteps ReadCodeSteps(const QString& codeno)
{
    const TCode code = GetCode(codeno);
    return {code.maxstep, code.len1, code.len2, code.len3, code.len4, code.len5, code.len6};
}

QString CodeStepLabel(const CodeSteps& steps)
{
    QString label;
    for (int k = 1; k <= levelCount(steps); ++k)
        label += QString(segmentWidth(steps, k), QLatin1Char('*')) + QLatin1Char(' ');
    return label;
}

int CodeByteLength(const QString& code) { return gbkSize(code); }

int CodeLevel(const QString& code, const CodeSteps& steps)
{
    if (code.isEmpty())
        return 0;
    const int length = CodeByteLength(code);
    int total = 0;
    for (int k = 1; k <= levelCount(steps); ++k) {
        total += segmentWidth(steps, k);
        if (length == total)
            return k;
    }
    return 0;
}

bool IsValidCode(const QString& code, const CodeSteps& steps)
{
    if (code.isEmpty())
        return false;
    int rest = CodeByteLength(code);
    for (int k = 1; k <= levelCount(steps); ++k) {
        rest -= segmentWidth(steps, k);
        if (rest < 1)
            break;
    }
    return rest == 0;
}

QString ParentCode(const QString& code, const CodeSteps& steps)
{
    if (code.isEmpty() || CodeByteLength(code) <= segmentWidth(steps, 1))
        return QString();
    const int level = CodeLevel(code, steps);
    if (level <= 1)
        return QString();
    return gbkLeft(code, levelLength(steps, level - 1));
}

QString CodeCaption(const QString& code, const QString& name)
{
    return QLatin1Char('[') + code + QLatin1Char(']') + name;
}

QString CodeOfCaption(const QString& text)
{
    const qsizetype close = text.indexOf(QLatin1Char(']'));
    if (!text.contains(QLatin1Char('[')) || close < 1)
        return QString();
    return text.mid(1, close - 1);
}

QString NameOfCaption(const QString& text)
{
    const qsizetype close = text.indexOf(QLatin1Char(']'));
    return close < 0 ? QString() : text.mid(close + 1);
}
