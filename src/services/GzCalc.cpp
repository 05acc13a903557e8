/*
 * Fills a wage sheet in place from per-item formulas. Each item column with a formula gets its
 * condition and formula compiled once against the sheet's column names. Names bind to slots of one
 * shared RowValues; Max, Min, Ytd, YtdMonths and Tax bind to closures that read the same RowValues
 * and the year data. Rows are then processed one by one: load the row, evaluate the rules in
 * column order, write rounded results back and refresh their slots. Cells whose formula fails are
 * blanked and returned; GzFailedCellsText summarises them. GzExpressionProblem checks formula text
 * before it is saved.
 */
#include "services/GzCalc.h"

#include "platform/AppError.h"
#include "platform/CodeCase.h"
#include "platform/ExParser.h"
#include "platform/Numbers.h"
#include "services/GzColumns.h"

#include <QHash>

#include <algorithm>
#include <bit>
#include <cmath>
#include <span>

namespace {

const QString kJJe = QStringLiteral("JJe");
const QString kSJe = QStringLiteral("SJe");
const QString kMax = QStringLiteral("Max");
const QString kMin = QStringLiteral("Min");
const QString kYtd = QStringLiteral("Ytd");
const QString kYtdMonths = QStringLiteral("YtdMonths");
const QString kTax = QStringLiteral("Tax");

// Function names match case-insensitively, so max(...) and MAX(...) both count.
bool isNamed(const QString& name, const QString& function) { return name.compare(function, Qt::CaseInsensitive) == 0; }

bool isMax(const QString& name) { return name.compare(kMax, Qt::CaseInsensitive) == 0; }
bool isMin(const QString& name) { return name.compare(kMin, Qt::CaseInsensitive) == 0; }

QString arityMessage(bool max) { return (max ? kMax : kMin) + QStringLiteral("函数参数定义有误"); }

// Whole number nearest to x, halves to the even neighbour: 2.5 gives 2, 3.5 gives 4.
double roundHalfEven(double x)
{
    const double r = std::round(x);
    // Exact halves only: -3.5 gives 2 * round(-1.75) = -4. Other values use plain rounding.
    if (std::fabs(x - std::trunc(x)) == 0.5)
        return 2.0 * std::round(x / 2.0);
    return r;
}

struct Amounts {
    double jje = 0;
    double sje = 0;
};

// A cell that cannot be read as a number becomes an error value. Only the formulas that read it
// fail, not the whole calculation.
ExValue cellValue(const QVariant& v)
{
    try {
        return ExValue::number(VarToFloatOrZero(v));
    } catch (const AppError& e) {
        return ExValue::error(e.text());
    }
}

// The values the compiled formulas read while one row is calculated: JJe, SJe, then each sheet
// column some formula names. A column is converted once per row, and again when the calculation
// writes it, so that the columns after it see the new value.
class RowValues {
public:
    static constexpr int kJJeSlot = 0;
    static constexpr int kSJeSlot = 1;

    // values_ starts with two entries, the JJe and SJe slots. Column slots are numbered from 2.
    explicit RowValues(int columnCount) : slotOfColumn_(size_t(columnCount), -1), values_(2) {}

    // The employee's earlier months of the year, for Ytd and YtdMonths; null without any.
    const GzPersonYear* person = nullptr;

    // Slots are handed out while formulas compile, in order of first mention. A formula naming f03
    // and then f01 gives f03 slot 2 and f01 slot 3.
    int slotOf(int column)
    {
        int& slot = slotOfColumn_[size_t(column)];
        if (slot < 0) {
            slot = int(values_.size());
            values_.emplace_back();
            columnOfSlot_.push_back(column);
        }
        return slot;
    }

    void load(const QVariantList& row, const Amounts& amounts)
    {
        values_[kJJeSlot] = ExValue::number(amounts.jje);
        values_[kSJeSlot] = ExValue::number(amounts.sje);
        // The slot of columnOfSlot_[i] is i + 2, after JJe and SJe.
        for (size_t i = 0; i < columnOfSlot_.size(); ++i)
            values_[i + 2] = cellValue(row[columnOfSlot_[i]]);
    }

    void written(const QVariantList& row, int column)
    {
        const int slot = slotOfColumn_[size_t(column)];
        // A column that no formula names has no slot, so writing it needs no refresh.
        if (slot >= 0)
            values_[size_t(slot)] = cellValue(row[column]);
    }

    std::span<const ExValue> values() const { return values_; }

private:
    std::vector<int> slotOfColumn_;   // -1 when no formula names the column
    std::vector<int> columnOfSlot_;   // of the slots after JJe and SJe
    std::vector<ExValue> values_;
};

struct CalcContext {
    RowValues& row;
    const GzYearToDate& ytd;
    const GzTaxTable& taxTable;
    const GzMessageFn& showError;
};

ExFunction failing(const QString& message)
{
    return [message](std::span<const ExArgument>) { return ExValue::error(message); };
}

QString monthText(int year, int month) { return QStringLiteral("%1年%2月").arg(year).arg(month); }

// Ytd(f05): the item's sum over the employee's earlier months of the year. A month in which he has
// a row but whose sheet lacks the item, or holds text in it, fails the call: a sum without it
// would be silently wrong.
ExFunction ytdFunction(const ExCall& call, const CalcContext& cx)
{
    const QString item = call.argNames.value(0);
    if (call.argCount != 1 || !IsGzItemCode(item))
        return failing(QStringLiteral("Ytd函数的参数必须是一个工资项目，如 Ytd(f01)"));
    // index is -1 when the item has no year-to-date data; the call then yields 0.
    const int index = int(cx.ytd.items.indexOf(item));
    const unsigned lacking = cx.ytd.lacking.value(CodeKey(item));
    const int year = cx.ytd.year;
    const RowValues& row = cx.row;
    // The closure keeps a reference to the RowValues and reads person only when evaluated. That
    // lets one compiled formula serve every row, but the RowValues must outlive the program.
    return [&row, index, lacking, year, item](std::span<const ExArgument>) {
        const GzPersonYear* p = row.person;
        if (!p || index < 0)
            return ExValue::number(0);
        // Bit n-1 of each mask stands for month n. missing holds the months where the employee has
        // a row but that month's sheet lacks the item; bad holds the months where the item is not
        // a number.
        const unsigned missing = p->monthMask & lacking;
        const unsigned bad = p->unusable[size_t(index)];
        if (missing | bad) {
            // x & ~(x - 1) keeps the lowest set bit. For 0b10100 that is 0b100, so month 3 is
            // reported.
            const unsigned first = (missing | bad) & ~((missing | bad) - 1);
            const int month = std::countr_zero(first) + 1;
            return ExValue::error(monthText(year, month)
                                  + ((missing & first) ? QStringLiteral("的工资表中没有项目 ") + item
                                                       : QStringLiteral("的项目 ") + item + QStringLiteral(" 不是数字")));
        }
        return ExValue::number(p->sums[size_t(index)]);
    };
}

ExFunction yearFunction(const ExCall& call, const CalcContext& cx)
{
    if (isNamed(call.name, kYtd))
        return ytdFunction(call, cx);
    if (isNamed(call.name, kYtdMonths)) {
        if (call.argCount != 0)
            return failing(QStringLiteral("YtdMonths函数不带参数"));
        const RowValues& row = cx.row;
        // This month counts: the employee is on the sheet being calculated.
        return [&row](std::span<const ExArgument>) { return ExValue::number((row.person ? row.person->months : 0) + 1); };
    }
    // Only Tax reaches here, because isYearFunction let in just Ytd, YtdMonths and Tax.
    if (call.argCount < 1 || call.argCount > 2)
        return failing(QStringLiteral("Tax函数参数定义有误"));
    const GzTaxTable& table = cx.taxTable;
    return [&table](std::span<const ExArgument> args) {
        const double tax = GzCumulativeTax(args[0].number, table);
        if (args.size() < 2)
            return ExValue::number(tax);
        // Tax(taxable, paid): what is still owed, never a refund through the wage sheet.
        return ExValue::number(std::max(0.0, RoundDecimals(tax - args[1].number, 2)));
    };
}

bool isYearFunction(const QString& name)
{
    return isNamed(name, kYtd) || isNamed(name, kYtdMonths) || isNamed(name, kTax);
}

// Max, Min and the year's functions, bound once to each call of a formula.
ExFunction wageFunction(const ExCall& call, const CalcContext& cx)
{
    if (isYearFunction(call.name))
        return yearFunction(call, cx);
    const GzMessageFn& showError = cx.showError;
    const bool max = isMax(call.name);
    if (!max && !isMin(call.name))
        return {};
    if (call.argCount < 2) {
        // With fewer than two arguments the message is shown each time the call is evaluated. The
        // result is an empty value, not an error, so the cell is not listed as failed.
        return [max, &showError](std::span<const ExArgument>) {
            if (showError)
                showError(arityMessage(max));
            return ExValue::empty();
        };
    }
    return [max](std::span<const ExArgument> args) {
        // Both arguments are rounded to whole numbers before comparing: Max(2.5, 1.2) gives 2.
        // Arguments past the second are ignored here.
        const double a = roundHalfEven(args[0].number);
        const double b = roundHalfEven(args[1].number);
        return ExValue::number(max ? std::max(a, b) : std::min(a, b));
    };
}

// A formula or condition compiled against the sheet once per calculation; absent when blank.
struct Expression {
    bool present = false;
    ExProgram program;
};

Expression compile(const QString& text, const QStringList& columns, const CalcContext& cx)
{
    RowValues& row = cx.row;
    Expression e;
    // Blank or whitespace-only text compiles to nothing. A blank condition always holds; a blank
    // formula leaves the column untouched.
    e.present = !text.trimmed().isEmpty();
    if (!e.present)
        return e;
    // Names beginning with 'f' resolve to sheet columns. A missing column becomes a fixed error,
    // so only formulas that read it fail. JJe and SJe match exactly; anything else is unknown.
    const auto names = [&](const QString& name) {
        if (name.startsWith(QLatin1Char('f'))) {
            const int column = int(columns.indexOf(name));
            if (column < 0)
                return ExBinding::fixed(ExValue::error(QStringLiteral("工资表中没有项目 ") + name));
            return ExBinding::slot(row.slotOf(column));
        }
        if (name == kJJe)
            return ExBinding::slot(RowValues::kJJeSlot);
        if (name == kSJe)
            return ExBinding::slot(RowValues::kSJeSlot);
        return ExBinding::unknown();
    };
    // The callback keeps a reference to cx. cx lives in CalculateGzdata for the whole calculation.
    e.program = ExProgram(ExParser(text), names, [&](const ExCall& call) { return wageFunction(call, cx); });
    return e;
}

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

// The formula row with the lowest xh for each item code.
QHash<QString, int> firstFormulas(const ResultSet& formulas)
{
    const int xmcode = requireColumn(formulas, "xmcode", QStringLiteral("计算公式"));
    const int xh = formulas.columnIndex(QStringLiteral("xh"));
    QHash<QString, int> first;
    for (int r = 0; r < formulas.rowCount(); ++r) {
        const QString key = CodeKey(formulas.value(r, xmcode).toString());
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
    // Empty totals return before any column is required, so everyone gets zero amounts.
    if (totals.rowCount() == 0)
        return byPerson;
    const int psno = requireColumn(totals, "psno", QStringLiteral("月度计件汇总"));
    const int jje = requireColumn(totals, "jje", QStringLiteral("月度计件汇总"));
    const int sje = requireColumn(totals, "sje", QStringLiteral("月度计件汇总"));
    for (int r = 0; r < totals.rowCount(); ++r) {
        // Rows for the same employee add up: jje 100 and 50 give 150.
        Amounts& a = byPerson[CodeKey(totals.value(r, psno).toString())];
        a.jje += VarToFloatOrZero(totals.value(r, jje));
        a.sje += VarToFloatOrZero(totals.value(r, sje));
    }
    return byPerson;
}

} // namespace

std::vector<GzFailedCell> CalculateGzdata(ResultSet& sheet, const ResultSet& formulas, const ResultSet& totals,
                                          const GzMessageFn& showError, const GzYearToDate& yearToDate,
                                          const GzTaxTable& taxTable)
{
    std::vector<GzFailedCell> failed;
    // An empty sheet or empty formula set returns before any column is required.
    if (sheet.rowCount() == 0 || formulas.rowCount() == 0)
        return failed;
    const int psno = requireColumn(sheet, "psno", QStringLiteral("工资表"));
    const QHash<QString, int> first = firstFormulas(formulas);
    const QHash<QString, Amounts> amounts = amountsByPerson(totals);
    const int gsColumn = requireColumn(formulas, "gs", QStringLiteral("计算公式"));
    const int conColumn = requireColumn(formulas, "con", QStringLiteral("计算公式"));

    // Each formula is compiled once for the whole sheet and evaluated row by row.
    RowValues values(sheet.columnCount());
    const CalcContext cx{values, yearToDate, taxTable, showError};
    std::vector<ItemRule> rules;
    // Rules keep sheet column order, which is the order they run in per row. A formula reading a
    // later column sees that column's loaded value, not its new one.
    for (int c = 0; c < sheet.columnCount(); ++c) {
        if (!IsGzItemCode(sheet.columns[c]))
            continue;
        const auto it = first.find(CodeKey(sheet.columns[c]));
        if (it == first.end())
            continue;
        ItemRule rule;
        rule.column = c;
        rule.condition = compile(formulas.value(*it, conColumn).toString(), sheet.columns, cx);
        rule.formula = compile(formulas.value(*it, gsColumn).toString(), sheet.columns, cx);
        rules.push_back(std::move(rule));
    }
    if (rules.empty())
        return failed;

    // A null QVariant of type double; it is written into a cell whose formula failed.
    const QVariant emptyCell(QMetaType::fromType<double>());
    for (size_t r = 0; r < sheet.rows.size(); ++r) {
        QVariantList& row = sheet.rows[r];
        const auto found = amounts.constFind(CodeKey(row[psno].toString()));
        values.load(row, found == amounts.constEnd() ? Amounts{} : *found);
        // Without year data person stays null, so Ytd gives 0 and YtdMonths gives 1.
        if (!yearToDate.byPerson.isEmpty()) {
            const auto year = yearToDate.byPerson.constFind(CodeKey(row[psno].toString()));
            values.person = year == yearToDate.byPerson.constEnd() ? nullptr : &*year;
        }
        for (const ItemRule& rule : rules) {
            bool holds = true;
            if (rule.condition.present) {
                const ExValue c = rule.condition.program.evaluate(values.values());
                // The condition holds only when it is exactly the number 1. A value of 2, text or
                // an error all count as false.
                holds = c.isNumber() && c.number() == 1;
            }
            if (!rule.formula.present)
                continue;
            // The formula is evaluated even when the condition does not hold. An error therefore
            // blanks the cell and is reported either way.
            const ExValue v = rule.formula.program.evaluate(values.values());
            if (v.isError()) {
                row[rule.column] = emptyCell;
                failed.push_back({int(r), sheet.columns[rule.column], v.errorText()});
                values.written(row, rule.column);
            } else if (holds) {
                // Results are rounded to two decimals. When the condition fails the cell keeps its
                // loaded value.
                row[rule.column] = RoundDecimals(v.number(), 2);
                values.written(row, rule.column);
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
    // Item names are looked up only when items has both xmcode and xmname; otherwise the codes are
    // shown.
    for (int r = 0; xmcode >= 0 && xmname >= 0 && r < items.rowCount(); ++r)
        itemNames.insert(CodeKey(items.value(r, xmcode).toString()), items.value(r, xmname).toString());

    QString text = QStringLiteral("已保存，但有%1个单元格的公式计算失败，已置为空：").arg(failed.size());
    for (size_t i = 0; i < std::min(failed.size(), kNamed); ++i) {
        const GzFailedCell& f = failed[i];
        const QString code = f.row >= 0 && psno >= 0 ? sheet.value(f.row, psno).toString() : QString();
        const QString name = f.row >= 0 && psname >= 0 ? sheet.value(f.row, psname).toString() : QString();
        const QString item = itemNames.value(CodeKey(f.item));
        // Each line reads "name(code) item：reason". The code stands alone when the name is empty,
        // and the item code is used when its name is unknown.
        text += QLatin1Char('\n') + (name.isEmpty() ? code : name + QLatin1Char('(') + code + QLatin1Char(')'))
                + QLatin1Char(' ') + (item.isEmpty() ? f.item : item) + QStringLiteral("：") + f.reason;
    }
    if (failed.size() > kNamed)
        text += QStringLiteral("\n……等%1处").arg(failed.size());
    return text;
}

QString GzExpressionProblem(const QString& text, const QStringList& itemCodes)
{
    // Returns the first problem found, or empty text when there is none. It is stricter than
    // compile(): Max and Min need exactly two arguments, and 'f' names must appear in itemCodes,
    // compared case-sensitively.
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
        if (isNamed(call.name, kYtd)) {
            if (call.argCount != 1 || !IsGzItemCode(call.argNames.value(0)))
                return QStringLiteral("Ytd函数的参数必须是一个工资项目，如 Ytd(f01)");
            continue;
        }
        if (isNamed(call.name, kYtdMonths)) {
            if (call.argCount != 0)
                return QStringLiteral("YtdMonths函数不带参数");
            continue;
        }
        if (isNamed(call.name, kTax)) {
            if (call.argCount < 1 || call.argCount > 2)
                return QStringLiteral("Tax函数参数定义有误");
            continue;
        }
        const bool max = isMax(call.name);
        if (!max && !isMin(call.name))
            return QStringLiteral("无法识别的函数 ") + call.name;
        if (call.argCount != 2)
            return arityMessage(max);
    }
    return {};
}
