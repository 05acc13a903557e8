#include "services/GzCalc.h"

#include "platform/AppError.h"
#include "platform/ExParser.h"
#include "platform/Numbers.h"
#include "services/GzColumns.h"

#include <QHash>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

const QString kJJe = QStringLiteral("JJe");
const QString kSJe = QStringLiteral("SJe");
const QString kMax = QStringLiteral("Max");
const QString kMin = QStringLiteral("Min");

bool isMax(const QString& name) { return name.compare(kMax, Qt::CaseInsensitive) == 0; }
bool isMin(const QString& name) { return name.compare(kMin, Qt::CaseInsensitive) == 0; }

QString arityMessage(bool max) { return (max ? kMax : kMin) + QStringLiteral("函数参数定义有误"); }

// Whole number nearest to x, halves to the even neighbour: 2.5 gives 2, 3.5 gives 4.
double roundHalfEven(double x)
{
    const double r = std::round(x);
    if (std::fabs(x - std::trunc(x)) == 0.5)
        return 2.0 * std::round(x / 2.0);
    return r;
}

struct Amounts {
    double jje = 0;
    double sje = 0;
};

// What the calculation is looking at while one row is evaluated.
struct RowContext {
    const QVariantList* row = nullptr;
    Amounts amounts;
};

enum class Source { Column, JJe, SJe, MissingColumn, Unknown };

struct Binding {
    Source source = Source::Unknown;
    int column = -1;
    QString name;
};

ExValue cellValue(const QVariant& v)
{
    try {
        return ExValue::number(VarToFloatOrZero(v));
    } catch (const AppError& e) {
        return ExValue::error(e.text());
    }
}

// A parsed formula or condition with its names bound to the sheet once, not per row.
struct Expression {
    Expression() = default;
    Expression(const Expression&) = delete;   // the name handler points into this object
    Expression& operator=(const Expression&) = delete;

    bool present = false;
    ExParser parser;
    std::vector<Binding> bindings;
    ExParser::NameHandler names;

    void prepare(const QString& text, const QStringList& columns, const RowContext* ctx)
    {
        present = !text.trimmed().isEmpty();
        if (!present)
            return;
        parser.parse(text);
        for (const QString& name : parser.names()) {
            Binding b;
            b.name = name;
            if (name.startsWith(QLatin1Char('f'))) {
                b.column = int(columns.indexOf(name));
                b.source = b.column >= 0 ? Source::Column : Source::MissingColumn;
            } else if (name == kJJe) {
                b.source = Source::JJe;
            } else if (name == kSJe) {
                b.source = Source::SJe;
            }
            bindings.push_back(b);
        }
        names = [this, ctx](int index) -> std::optional<ExValue> {
            const Binding& b = bindings[size_t(index)];
            switch (b.source) {
            case Source::Column: return cellValue((*ctx->row)[b.column]);
            case Source::JJe: return ExValue::number(ctx->amounts.jje);
            case Source::SJe: return ExValue::number(ctx->amounts.sje);
            case Source::MissingColumn: return ExValue::error(QStringLiteral("工资表中没有项目 ") + b.name);
            case Source::Unknown: break;
            }
            return std::nullopt;
        };
    }
};

struct ItemRule {
    int column = -1;
    Expression condition;
    Expression formula;
};

int requireColumn(const ResultSet& rs, const char* name, const QString& what)
{
    const int index = rs.columnIndex(QString::fromLatin1(name));
    if (index < 0)
        throw AppError(what + QStringLiteral("缺少列 ") + QString::fromLatin1(name));
    return index;
}

QString codeKey(const QString& code) { return code.toLower(); }

// The formula row with the lowest xh for each item code.
QHash<QString, int> firstFormulas(const ResultSet& formulas)
{
    const int xmcode = requireColumn(formulas, "xmcode", QStringLiteral("计算公式"));
    const int xh = formulas.columnIndex(QStringLiteral("xh"));
    QHash<QString, int> first;
    for (int r = 0; r < formulas.rowCount(); ++r) {
        const QString key = codeKey(formulas.value(r, xmcode).toString());
        const auto it = first.find(key);
        if (it == first.end())
            first.insert(key, r);
        else if (xh >= 0 && formulas.value(r, xh).toLongLong() < formulas.value(*it, xh).toLongLong())
            *it = r;
    }
    return first;
}

QHash<QString, Amounts> amountsByPerson(const ResultSet& totals)
{
    QHash<QString, Amounts> byPerson;
    if (totals.rowCount() == 0)
        return byPerson;
    const int psno = requireColumn(totals, "psno", QStringLiteral("月度计件汇总"));
    const int jje = requireColumn(totals, "jje", QStringLiteral("月度计件汇总"));
    const int sje = requireColumn(totals, "sje", QStringLiteral("月度计件汇总"));
    for (int r = 0; r < totals.rowCount(); ++r) {
        Amounts& a = byPerson[codeKey(totals.value(r, psno).toString())];
        a.jje += VarToFloatOrZero(totals.value(r, jje));
        a.sje += VarToFloatOrZero(totals.value(r, sje));
    }
    return byPerson;
}

} // namespace

std::vector<GzFailedCell> CalculateGzdata(ResultSet& sheet, const ResultSet& formulas, const ResultSet& totals,
                                          const GzMessageFn& showError)
{
    std::vector<GzFailedCell> failed;
    if (sheet.rowCount() == 0 || formulas.rowCount() == 0)
        return failed;
    const int psno = requireColumn(sheet, "psno", QStringLiteral("工资表"));
    const QHash<QString, int> first = firstFormulas(formulas);
    const QHash<QString, Amounts> amounts = amountsByPerson(totals);
    const int gsColumn = requireColumn(formulas, "gs", QStringLiteral("计算公式"));
    const int conColumn = requireColumn(formulas, "con", QStringLiteral("计算公式"));

    RowContext ctx;
    // Expressions hold handlers that point into themselves: they must not move once prepared.
    std::vector<std::unique_ptr<ItemRule>> rules;
    for (int c = 0; c < sheet.columnCount(); ++c) {
        if (!IsGzItemCode(sheet.columns[c]))
            continue;
        const auto it = first.find(codeKey(sheet.columns[c]));
        if (it == first.end())
            continue;
        auto rule = std::make_unique<ItemRule>();
        rule->column = c;
        rule->condition.prepare(formulas.value(*it, conColumn).toString(), sheet.columns, &ctx);
        rule->formula.prepare(formulas.value(*it, gsColumn).toString(), sheet.columns, &ctx);
        rules.push_back(std::move(rule));
    }
    if (rules.empty())
        return failed;

    const ExParser::FunctionHandler functions = [&showError](const QString& name, const std::vector<ExValue>& args)
        -> std::optional<ExValue> {
        const bool max = isMax(name);
        if (!max && !isMin(name))
            return std::nullopt;
        if (args.size() < 2) {
            if (showError)
                showError(arityMessage(max));
            return ExValue::empty();
        }
        const double a = roundHalfEven(args[0].number());
        const double b = roundHalfEven(args[1].number());
        return ExValue::number(max ? std::max(a, b) : std::min(a, b));
    };

    const QVariant emptyCell(QMetaType::fromType<double>());
    for (size_t r = 0; r < sheet.rows.size(); ++r) {
        QVariantList& row = sheet.rows[r];
        ctx.row = &row;
        const auto found = amounts.constFind(codeKey(row[psno].toString()));
        ctx.amounts = found == amounts.constEnd() ? Amounts{} : *found;
        for (const auto& rule : rules) {
            bool holds = true;
            if (rule->condition.present) {
                const ExValue c = rule->condition.parser.evaluate(rule->condition.names, functions);
                holds = c.isNumber() && c.number() == 1;
            }
            if (!rule->formula.present)
                continue;
            const ExValue v = rule->formula.parser.evaluate(rule->formula.names, functions);
            if (v.isError()) {
                row[rule->column] = emptyCell;
                failed.push_back({int(r), sheet.columns[rule->column], v.errorText()});
            } else if (holds) {
                row[rule->column] = RoundDecimals(v.number(), 2);
            }
        }
    }
    return failed;
}

QString GzFailedCellsText(const std::vector<GzFailedCell>& failed, const ResultSet& sheet, const ResultSet& items)
{
    if (failed.empty())
        return {};
    constexpr size_t kNamed = 5;   // enough to find the formula at fault; the rest is a count
    const int psno = sheet.columnIndex(QStringLiteral("psno"));
    const int psname = sheet.columnIndex(QStringLiteral("psname"));
    const int xmcode = items.columnIndex(QStringLiteral("xmcode"));
    const int xmname = items.columnIndex(QStringLiteral("xmname"));
    QHash<QString, QString> itemNames;
    for (int r = 0; xmcode >= 0 && xmname >= 0 && r < items.rowCount(); ++r)
        itemNames.insert(codeKey(items.value(r, xmcode).toString()), items.value(r, xmname).toString());

    QString text = QStringLiteral("已保存，但有%1个单元格的公式计算失败，已置为空：").arg(failed.size());
    for (size_t i = 0; i < std::min(failed.size(), kNamed); ++i) {
        const GzFailedCell& f = failed[i];
        const QString code = f.row >= 0 && psno >= 0 ? sheet.value(f.row, psno).toString() : QString();
        const QString name = f.row >= 0 && psname >= 0 ? sheet.value(f.row, psname).toString() : QString();
        const QString item = itemNames.value(codeKey(f.item));
        text += QLatin1Char('\n') + (name.isEmpty() ? code : name + QLatin1Char('(') + code + QLatin1Char(')'))
                + QLatin1Char(' ') + (item.isEmpty() ? f.item : item) + QStringLiteral("：") + f.reason;
    }
    if (failed.size() > kNamed)
        text += QStringLiteral("\n……等%1处").arg(failed.size());
    return text;
}

QString GzExpressionProblem(const QString& text, const QStringList& itemCodes)
{
    const ExParser p(text);
    if (!p.ok())
        return p.error().message;
    for (const QString& name : p.names()) {
        if (name.startsWith(QLatin1Char('f'))) {
            if (!itemCodes.contains(name))
                return QStringLiteral("项目 ") + name + QStringLiteral(" 不存在");
        } else if (name != kJJe && name != kSJe) {
            return QStringLiteral("无法识别的名称 ") + name;
        }
    }
    for (const ExCall& call : p.calls()) {
        const bool max = isMax(call.name);
        if (!max && !isMin(call.name))
            return QStringLiteral("无法识别的函数 ") + call.name;
        if (call.argCount != 2)
            return arityMessage(max);
    }
    return {};
}
