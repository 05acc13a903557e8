/*
 * Implements the catalogue entry rules as functions that return the first broken rule as an
 * EntryProblem, a text plus a field, or an empty one when all rules hold. The checks run in a
 * fixed order, so the first failure decides the message. PersonProblem and GxProblem check the
 * required fields and then hand the numbers to their Value variants, which imports call on their
 * own. CodeProblem and DeleteRefusal read the database through a per-kind CodeTable that names the
 * table, the code column, the messages and the in-use test.
 */
#include "services/CatalogueRules.h"

#include "platform/AppError.h"
#include "platform/CodeCase.h"
#include "services/CatalogueUse.h"
#include "store/DBFun.h"

#include <algorithm>
#include <cmath>

namespace {

// The message text is decoded as UTF-8 because it is Chinese; field names are ASCII.
EntryProblem problem(const char* text, const char* field)
{
    return {QString::fromUtf8(text), QString::fromLatin1(field)};
}

// NaN counts as below zero: it is no amount either.
bool negative(double value) { return !(value >= 0); }

struct CodeTable {
    const char* table;
    const char* column;
    const char* taken;
    const char* inUseOnDelete;
    // Called with a code; it returns whether any other record refers to that code.
    bool (*inUse)(const QString&);
};

const CodeTable& tableOf(CatalogueKind kind)
{
    // Function-local statics are built once, so the references handed out stay valid for the whole
    // program.
    static const CodeTable person{"person", "psno", "员工编码已存在，不能重复", "员工正在使用，不能删除", PersonInUse};
    static const CodeTable goods{"goods", "spno", "产品编码已存在，不能重复", "产品正在使用，不能删除", GoodsInUse};
    static const CodeTable gx{"jjgx", "gxno", "工序编码已存在，不能重复", "工序正在使用，不能删除", GxInUse};
    switch (kind) {
    case CatalogueKind::Person:
        return person;
    case CatalogueKind::Goods:
        return goods;
    case CatalogueKind::Gx:
        break;
    }
    // Gx is also what any value outside the three kinds gets.
    return gx;
}

} // namespace

void RequireNoProblem(const EntryProblem& problem)
{
    if (problem)
        throw Refusal(problem.text);
}

void TrimPerson(TPerson& p)
{
    for (QString* text : {&p.psno, &p.psname, &p.hlpcode, &p.bmno, &p.job, &p.sex, &p.birthday, &p.degree,
                          &p.sfz, &p.addr, &p.phone, &p.mm, &p.bankname, &p.bankacct})
        *text = text->trimmed();
    // Trimming comes first, then upper-casing turns a typed x into X, so the check character
    // compares.
    p.sfz = p.sfz.toUpper();   // the check character X is written either way
}

void TrimGoods(TGood& g)
{
    for (QString* text : {&g.spno, &g.spname, &g.spmodal, &g.hlpcode, &g.typeno, &g.mm})
        *text = text->trimmed();
}

void TrimGx(TGx& gx)
{
    for (QString* text : {&gx.gxno, &gx.gxname, &gx.hlpcode, &gx.typeno, &gx.xunit, &gx.mm, &gx.psno})
        *text = text->trimmed();
}

void TrimItem(TItem& item)
{
    for (QString* text : {&item.itemno, &item.itemname})
        *text = text->trimmed();
}

EntryProblem PersonProblem(const TPerson& p)
{
    // The fields are trimmed again here, so a record that never went through TrimPerson is still
    // refused for blanks alone.
    if (p.psno.trimmed().isEmpty())
        return problem("编码不能为空", "psno");
    if (p.psname.trimmed().isEmpty())
        return problem("姓名不能为空", "psname");
    if (p.bmno.trimmed().isEmpty())
        return problem("部门不能为空", "bmno");
    return PersonValueProblem(p);
}

EntryProblem PersonValueProblem(const TPerson& p)
{
    if (negative(p.tprice))
        return problem("计时单价不能为负数", "tprice");
    if (p.age < 0)
        return problem("年龄不能为负数", "age");
    if (const EntryProblem id = IdCardProblem(p.sfz))
        return id;
    // Only ASCII digits pass, after trimming. An empty account passes.
    for (const QChar c : p.bankacct.trimmed())
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return problem("银行账号只能由数字组成", "bankacct");
    return {};
}

QChar IdCardCheckChar(const QString& first17)
{
    static const int weights[17] = {7, 9, 10, 5, 8, 4, 2, 1, 6, 3, 7, 9, 10, 5, 8, 4, 2};
    static const char checks[] = "10X98765432";
    int sum = 0;
    // The size guard stops a shorter string from being read past its end.
    for (int i = 0; i < 17 && i < first17.size(); ++i)
        sum += (first17[i].unicode() - u'0') * weights[i];
    // The remainder picks a character from checks: a remainder of 0 gives 1, and 2 gives X.
    return QLatin1Char(checks[sum % 11]);
}

EntryProblem IdCardProblem(const QString& sfz)
{
    // An empty number is allowed. Upper-casing lets a lowercase x check character pass.
    const QString id = sfz.trimmed().toUpper();
    if (id.isEmpty())
        return {};
    if (id.size() != 18)
        return problem("身份证号应为18位", "sfz");
    for (int i = 0; i < 17; ++i)
        if (id[i] < QLatin1Char('0') || id[i] > QLatin1Char('9'))
            return problem("身份证号前17位应为数字", "sfz");
    // This is reached only once all of the first 17 characters are digits.
    if (id[17] != IdCardCheckChar(id.left(17)))
        return problem("身份证号校验位不正确", "sfz");
    return {};
}

EntryProblem GoodsProblem(const TGood& g)
{
    if (g.spno.trimmed().isEmpty())
        return problem("编码不能为空", "spno");
    if (g.spname.trimmed().isEmpty())
        return problem("名称不能为空", "spname");
    if (g.typeno.trimmed().isEmpty())
        return problem("类别不能为空", "typeno");
    return {};
}

EntryProblem GxProblem(const TGx& gx)
{
    if (gx.gxno.trimmed().isEmpty())
        return problem("编码不能为空", "gxno");
    if (gx.gxname.trimmed().isEmpty())
        return problem("名称不能为空", "gxname");
    if (gx.typeno.trimmed().isEmpty())
        return problem("所属类别不能为空", "typeno");
    return GxValueProblem(gx);
}

EntryProblem GxValueProblem(const TGx& gx)
{
    if (negative(gx.price))
        return problem("工序单价不能为负数", "price");
    return {};
}

EntryProblem CategoryProblem(const QString& code, const QString& name)
{
    if (code.trimmed().isEmpty())
        return problem("编码不能为空", "code");
    if (name.trimmed().isEmpty())
        return problem("名称不能为空", "name");
    return {};
}

EntryProblem ItemProblem(const TItem& item)
{
    if (item.itemno.trimmed().isEmpty())
        return problem("编码不能为空", "itemno");
    if (item.itemname.trimmed().isEmpty())
        return problem("名称不能为空", "itemname");
    return {};
}

EntryProblem RouteLineProblem(double sl, double price)
{
    // Zero is tested before the sign so it gets its own message. NaN falls to the negative check.
    if (sl == 0)
        return problem("数量不能为0", "sl");
    if (negative(sl))
        return problem("数量不能为负数", "sl");
    if (negative(price))
        return problem("单价不能为负数", "price");
    return {};
}

EntryProblem ImportedRouteLineProblem(double sl)
{
    // Unlike RouteLineProblem, a quantity of 0 passes here and the price is not checked.
    if (negative(sl))
        return problem("数量不能为负数", "sl");
    return {};
}

EntryProblem RouteCopyProblem(const QString& spnoSrc, const QString& spnoDest)
{
    if (spnoSrc.trimmed().isEmpty())
        return problem("产品不能为空", "src");
    if (spnoDest.trimmed().isEmpty())
        return problem("产品不能为空", "dest");
    // SameCode ignores letter case, so A01 and a01 are refused as the same product.
    if (SameCode(spnoSrc.trimmed(), spnoDest.trimmed()))
        return problem("产品不能相同", "dest");
    return {};
}

EntryProblem StepWorkerProblem(double xs, double xje)
{
    // A share or a fixed price below zero would take wage from the other workers of the step.
    if (negative(xs))
        return problem("分配系数不能为负数", "xs");
    if (negative(xje))
        return problem("固定单价不能为负数", "xje");
    return {};
}

int RouteSortNumber(double pxh)
{
    // NaN and the infinities give 0.
    if (!std::isfinite(pxh))
        return 0;
    const double rounded = std::round(pxh);
    // Clamped before converting, because a double outside int's range cannot be converted to int:
    // 1e12 becomes 2147483647.
    return int(std::clamp(rounded, -2147483647.0, 2147483647.0));
}

EntryProblem CodeProblem(CatalogueKind kind, const QString& code, const QString& oldCode, bool adding)
{
    const CodeTable& t = tableOf(kind);
    const QString table = QString::fromLatin1(t.table);
    const QString column = QString::fromLatin1(t.column);
    // Codes compare without letter case in the database: a change of case alone takes no other code.
    if ((adding || !SameCode(oldCode, code)) && RecordExists(table, column, code))
        return problem(t.taken, t.column);
    // The exact compare means that even a change of letter case alone is refused for a record in
    // use.
    if (!adding && code != oldCode && t.inUse(oldCode))
        return problem(kCodeInUseText, t.column);
    return {};
}

QString DeleteRefusal(CatalogueKind kind, const QString& code)
{
    const CodeTable& t = tableOf(kind);
    // An empty text means the record is not in use and may be deleted.
    return t.inUse(code) ? QString::fromUtf8(t.inUseOnDelete) : QString();
}
