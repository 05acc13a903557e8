#include "services/TextSearch.h"

#include "platform/Database.h"
#include "platform/LikePattern.h"

#include <QStringList>

QString ContainsAnyClause(std::initializer_list<const char*> columns)
{
    QStringList parts;
    int n = 0;
    for (const char* column : columns)
        parts << QStringLiteral("%1 %2 :s%3").arg(QLatin1String(column), CaseFreeLike()).arg(++n) + QLatin1String(kLikeEscape);
    return QLatin1Char('(') + parts.join(QStringLiteral(" or ")) + QLatin1Char(')');
}

void BindContainsAny(Query& query, int count, const QString& text)
{
    const QString pattern = LikeContains(text);
    for (int n = 1; n <= count; ++n)
        query.bind(QStringLiteral(":s%1").arg(n), pattern);
}
