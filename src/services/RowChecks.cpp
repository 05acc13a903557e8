#include "services/RowChecks.h"

#include "platform/AppError.h"
#include "platform/CodeCase.h"
#include "platform/Database.h"
#include "services/CatalogueRules.h"
#include "store/DBFun.h"

bool AnyRow(Query& query)
{
    query.exec();
    return query.next();
}

void RequireRowTouched(const Query& query)
{
    if (query.numRowsAffected() < 1)
        throw Refusal(QStringLiteral("对象不存在"));
}

void RequireCode(const QString& code)
{
    if (code.trimmed().isEmpty())
        throw Refusal(QStringLiteral("编码不能为空"));
}

void RequireCodeFree(const QString& table, const QString& field, const QString& code)
{
    if (RecordExists(table, field, code))
        throw Refusal(QStringLiteral("编码已存在"));
}

bool IsOtherCode(const QString& oldCode, const QString& newCode) { return !SameCode(oldCode, newCode); }

QString CodeChangeText(const QString& oldCode, const QString& newCode)
{
    return oldCode == newCode ? newCode : oldCode + QStringLiteral(" 改为 ") + newCode;
}

void RequireImportCode(const QString& code, int rowNumber)
{
    if (code.trimmed().isEmpty())
        throw Refusal(QStringLiteral("第%1行无编码").arg(rowNumber));
}

void RequireImportRow(const EntryProblem& problem, int rowNumber)
{
    if (problem)
        throw Refusal(QStringLiteral("第%1行").arg(rowNumber) + problem.text);
}

void RequireStateFlag(int state)
{
    if (state != 0 && state != 1)
        throw AppError(QStringLiteral("状态值无效"));
}

