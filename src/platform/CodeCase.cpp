#include "platform/CodeCase.h"

QString CodeKey(const QString& code)
{
    QString key = code;
    for (QChar& ch : key)
        if (ch >= QLatin1Char('A') && ch <= QLatin1Char('Z'))
            ch = QChar(ch.unicode() + ('a' - 'A'));
    return key;
}

bool SameCode(const QString& a, const QString& b) { return a.size() == b.size() && CodeKey(a) == CodeKey(b); }
