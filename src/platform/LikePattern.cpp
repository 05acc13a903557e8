#include "platform/LikePattern.h"

#include "platform/Database.h"

QString CaseFreeLike() { return Db::IsServer() ? QStringLiteral("ilike") : QStringLiteral("like"); }

QString EscapeLike(const QString& text)
{
    QString out;
    out.reserve(text.size() + 4);
    for (const QChar c : text) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('%') || c == QLatin1Char('_'))
            out += QLatin1Char('\\');
        out += c;
    }
    return out;
}

QString LikeContains(const QString& text) { return QLatin1Char('%') + EscapeLike(text) + QLatin1Char('%'); }

QString LikePrefix(const QString& text) { return EscapeLike(text) + QLatin1Char('%'); }
