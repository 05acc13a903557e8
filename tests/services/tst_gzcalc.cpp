// The wage sheet calculation over loaded rows, and the checks a formula passes before it is stored.

#include "services/GzCalc.h"

#include <QtTest>

namespace {

// Sheet rows carry code, department and name first, so item cells start at index 3, which
// compareCells relies on.
const QStringList kSheetColumns = {"psno", "bmname", "psname", "f01", "f02", "f03"};
const QStringList kFormulaColumns = {"xh", "xmcode", "gs", "con"};
// Column order matches the rows that calculation pushes: code, then the JJe and SJe amounts.
const QStringList kTotalColumns = {"psno", "jje", "sje"};

// The rows argument is moved into the result set, so a caller's temporary list becomes its rows
// directly.
ResultSet table(const QStringList& columns, std::vector<QVariantList> rows = {})
{
    ResultSet rs;
    rs.columns = columns;
    rs.rows = std::move(rows);
    return rs;
}

QVariantList sheetRow(const QString& psno, const QVariantList& items)
{
    QVariantList row{psno, QStringLiteral("生产部"), QStringLiteral("张三")};
    row << items;
    return row;
}

// "xh|xmcode|gs|con" per formula.
ResultSet formulaTable(const QStringList& lines)
{
    ResultSet rs = table(kFormulaColumns);
    for (const QString& line : lines) {
        const QStringList fields = line.split(QLatin1Char('|'));
        // Each line needs at least three fields; value(3) gives an empty condition when the fourth
        // is missing, as in "1|f03|f01+f02".
        rs.rows.push_back({fields[0].toInt(), fields[1], fields[2], fields.value(3)});
    }
    return rs;
}

// A default QVariant is invalid, and compareCells reads that as "this cell must be null" rather
// than as a value.
const QVariant kEmpty;   // an empty cell in the expectations

// Only as many item cells as expected holds are checked, and values compare as text, so an
// expected int 1100 matches a double 1100.0 result.
void compareCells(const QVariantList& row, const QVariantList& expected)
{
    for (int i = 0; i < expected.size(); ++i) {
        const QVariant& got = row[3 + i];
        const QString where = QStringLiteral("f0%1").arg(i + 1);
        if (!expected[i].isValid()) {
            QVERIFY2(got.isNull(), qPrintable(where + QStringLiteral(" should be empty, is ") + got.toString()));
        } else {
            QVERIFY2(!got.isNull(), qPrintable(where + QStringLiteral(" is empty")));
            QCOMPARE(got.toString(), expected[i].toString());
        }
    }
}

} // namespace

class TestGzCalc : public QObject {
    Q_OBJECT
private slots:
    void calculation_data();
    void calculation();
    void maxMessageOncePerRow();
    void totalsAreFoundPerEmployee();
    void nothingToCalculate();
    void formulaChecks_data();
    void formulaChecks();
};

void TestGzCalc::calculation_data()
{
    QTest::addColumn<QStringList>("formulas");
    QTest::addColumn<QVariantList>("start");     // f01, f02, f03
    // An invalid value means the totals table stays empty, so JJe has no row for P01.
    QTest::addColumn<QVariant>("jje");           // invalid: no totals row
    QTest::addColumn<QVariantList>("expected");
    QTest::addColumn<QStringList>("messages");

    const QVariant none;
    auto row = [](const char* tag, const QStringList& f, const QVariantList& start, const QVariant& jje,
                  const QVariantList& expected, const QStringList& messages = {}) {
        QTest::newRow(tag) << f << start << jje << expected << messages;
    };

    // 1000 + 234.567 = 1234.567, stored as 1234.57; the 0 already in f03 is overwritten.
    row("sum rounded to cents", {"1|f03|f01+f02"}, {1000, 234.567, 0}, none, {1000, 234.567, 1234.57});
    // With no totals row JJe counts as 0, so 0 * 1.1 = 0 replaces the 5.
    row("JJe without records", {"1|f03|JJe*1.1"}, {0, 0, 5}, none, {0, 0, 0});
    row("JJe with records", {"1|f03|JJe*1.1"}, {0, 0, 5}, 1000.0, {0, 0, 1100});
    row("condition fails keeps the value", {"1|f03|f01*2|f01>3000"}, {2500, 0, 7}, none, {2500, 0, 7});
    row("condition holds", {"1|f03|f01*2|f01>3000"}, {3500, 0, 7}, none, {3500, 0, 7000});
    // 3000 * 1.1 in doubles comes out slightly above 3300, yet the condition is expected not to
    // hold, so comparisons must not trip on that binary error.
    row("condition at the boundary of binary fractions", {"1|f03|1|f01*1.1>3300"}, {3000, 0, 7}, none, {3000, 0, 7});
    // A condition of spaces only counts as no condition, so f03 takes f01 = 4.
    row("blank condition holds", {"1|f03|f01|  "}, {4, 0, 7}, none, {4, 0, 4});
    // A condition result of 2 is not taken as holding, so being non-zero is not enough.
    row("condition giving 2 does not hold", {"1|f03|f01|1+1"}, {4, 0, 7}, none, {4, 0, 7});
    // The unknown name empties the cell even though the false condition would otherwise keep the
    // 7.
    row("unknown item empties even when the condition fails", {"1|f03|f09+1|f01>3000"}, {2500, 0, 7}, none,
        {2500, 0, kEmpty});
    // Max and Min results come out whole: Max(2.6, 2.4) gives 3, Min gives 2, Max(2.5, 1.5) gives
    // 2 by ties to even, and Max(3.5, 0) gives 4, so MAX(...)*10 = 40; function names ignore case.
    row("Max rounds half to even", {"1|f03|Max(f01,f02)"}, {2.6, 2.4, 0}, none, {2.6, 2.4, 3});
    row("Min", {"1|f03|Min(f01,f02)"}, {2.6, 2.4, 0}, none, {2.6, 2.4, 2});
    row("Max of halves", {"1|f03|max(f01,f02)"}, {2.5, 1.5, 0}, none, {2.5, 1.5, 2});
    row("MAX of three and a half", {"1|f03|MAX(f01,f02)*10"}, {3.5, 0, 0}, none, {3.5, 0, 40});
    // A Max with one argument shows its message and counts as empty in the sum, so f03 = 5.
    row("Max with one argument goes on with empty", {"1|f03|Max(f01)+5"}, {9, 0, 0}, none, {9, 0, 5},
        {"Max函数参数定义有误"});
    row("Min with no argument", {"1|f03|Min()"}, {9, 0, 7}, none, {9, 0, 0}, {"Min函数参数定义有误"});
    // Of the formulas for f03 with xh 5, 2 and 9, the one with xh 2 is used, giving 2.
    row("only the first formula of an item", {"5|f03|1", "2|f03|2", "9|f03|3"}, {0, 0, 0}, none, {0, 0, 2});
    // Items are calculated in sheet column order: f02 = old f03 4 * 2 = 8 first, then f03 = f01 =
    // 10.
    row("one pass sees old values after", {"1|f02|f03*2", "2|f03|f01"}, {10, 0, 4}, none, {10, 8, 10});
    // f02 still comes first in column order although its xh is 2: f02 = 10 * 2 = 20, then f03 = 20
    // + 1 = 21.
    row("one pass sees new values before", {"1|f03|f02+1", "2|f02|f01*2"}, {10, 0, 0}, none, {10, 20, 21});
    row("division by zero empties", {"1|f03|f01/f02"}, {5, 0, 7}, none, {5, 0, kEmpty});
    // A condition that cannot be evaluated does not hold, so the 7 is kept instead of being
    // emptied.
    row("failing condition does not hold", {"1|f03|f01|f01/f02>1"}, {5, 0, 7}, none, {5, 0, 7});
    // Text that parses as a number computes as that number, 12.5 * 2 = 25, while the text cell
    // itself stays text.
    row("text that is a number", {"1|f03|f01*2"}, {QStringLiteral("12.5"), 0, 0}, none, {"12.5", 0, 25});
    row("text that is not a number empties", {"1|f03|f01*2"}, {QStringLiteral("abc"), 0, 7}, none,
        {"abc", 0, kEmpty});
    row("empty cell counts 0", {"1|f03|f01+1"}, {kEmpty, 0, 7}, none, {kEmpty, 0, 1});
    row("unknown function empties", {"1|f03|Sum(f01,f02)"}, {1, 2, 7}, none, {1, 2, kEmpty});
    // Names are case-sensitive: JJe and SJe are known, jje is not.
    row("other names are unknown", {"1|f03|jje+1"}, {1, 2, 7}, none, {1, 2, kEmpty});
    // 1e200 squared would be 1e400, beyond the double range, so the cell is emptied.
    row("overflow empties", {"1|f03|f01*f01"}, {1e200, 0, 7}, none, {1e200, 0, kEmpty});
    row("formula that does not parse empties", {"1|f03|(f01+1"}, {1, 0, 7}, none, {1, 0, kEmpty});
    // 0.125 is exact in binary, so -0.125 is a true tie; it rounds away from zero to -0.13.
    row("negative amounts round away from zero", {"1|f03|0-f01"}, {0.125, 0, 0}, none, {0.125, 0, -0.13});
}

// One employee, P01; a totals row is added only when the data row gives a jje, with SJe 0.
void TestGzCalc::calculation()
{
    QFETCH(QStringList, formulas);
    QFETCH(QVariantList, start);
    QFETCH(QVariant, jje);
    QFETCH(QVariantList, expected);
    QFETCH(QStringList, messages);

    ResultSet sheet = table(kSheetColumns, {sheetRow(QStringLiteral("P01"), start)});
    ResultSet totals = table(kTotalColumns);
    if (jje.isValid())
        totals.rows.push_back({QStringLiteral("P01"), jje, 0.0});
    QStringList shown;
    // Every message shown is collected in order, so both its text and how often it appears are
    // checked.
    CalculateGzdata(sheet, formulaTable(formulas), totals, [&](const QString& text) { shown << text; });
    compareCells(sheet.rows[0], expected);
    QCOMPARE(shown, messages);
}

// Each of the three rows shows the Max message once; the failed call leaves f03 at 0 while f01 and
// f02 stay.
void TestGzCalc::maxMessageOncePerRow()
{
    ResultSet sheet = table(kSheetColumns);
    for (const char* psno : {"P01", "P02", "P03"})
        sheet.rows.push_back(sheetRow(QString::fromLatin1(psno), {1, 2, 3}));
    QStringList shown;
    CalculateGzdata(sheet, formulaTable({"1|f03|Max(f01)"}), table(kTotalColumns), [&](const QString& text) { shown << text; });
    QCOMPARE(shown, QStringList(3, QStringLiteral("Max函数参数定义有误")));
    for (const QVariantList& row : sheet.rows)
        compareCells(row, {1, 2, 0});
}

// a02 finds the totals stored under A02, while P03 has none and gets 0 for JJe and SJe.
void TestGzCalc::totalsAreFoundPerEmployee()
{
    ResultSet sheet = table(kSheetColumns, {sheetRow(QStringLiteral("P01"), {0, 0, 0}),
                                            sheetRow(QStringLiteral("a02"), {0, 0, 0}),
                                            sheetRow(QStringLiteral("P03"), {0, 0, 0})});
    // Codes compare without regard to letter case, as everywhere in the database.
    const ResultSet totals = table(kTotalColumns, {{QStringLiteral("A02"), 300.5, 20.0}, {QStringLiteral("P01"), 100.0, 0.0}});
    // f03 adds both totals: 300.5 + 20 = 320.5 for a02.
    CalculateGzdata(sheet, formulaTable({"1|f01|JJe", "2|f02|SJe", "3|f03|JJe+SJe"}), totals, {});
    compareCells(sheet.rows[0], {100, 0, 100});
    compareCells(sheet.rows[1], {300.5, 20, 320.5});
    compareCells(sheet.rows[2], {0, 0, 0});
}

void TestGzCalc::nothingToCalculate()
{
    // A month without rows: nothing happens and nothing is shown.
    ResultSet empty = table(kSheetColumns);
    int shown = 0;
    // With no rows, the formula with the bad Max is never evaluated, so nothing is shown.
    CalculateGzdata(empty, formulaTable({"1|f03|Max(f01)"}), table(kTotalColumns), [&](const QString&) { ++shown; });
    QCOMPARE(empty.rowCount(), 0);
    QCOMPARE(shown, 0);

    // Items without a formula are left alone, whatever they hold.
    ResultSet sheet = table(kSheetColumns, {sheetRow(QStringLiteral("P01"), {QStringLiteral("x"), kEmpty, 3})});
    // A formula for f09, which the sheet lacks, touches no cell: the text "x" and the empty f02
    // stay as they are.
    CalculateGzdata(sheet, formulaTable({"1|f09|1"}), table(kTotalColumns), {});
    compareCells(sheet.rows[0], {"x", kEmpty, 3});
}

void TestGzCalc::formulaChecks_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("problem");

    auto row = [](const char* text, const char* problem) {
        QTest::newRow(text) << QString::fromUtf8(text) << QString::fromUtf8(problem);
    };
    row("f01+f02*2", "");
    row("Max(f01,JJe)-Min(SJe,3)", "");
    row("mAx(f01,f02)", "");
    row("f01>=3000", "");
    row("f01+", "末尾缺少运算数");
    row("f09*2", "项目 f09 不存在");
    // Item codes are case-sensitive, while function names are not, as mAx above shows.
    row("F01*2", "无法识别的名称 F01");
    row("jje", "无法识别的名称 jje");
    row("Max(f01)", "Max函数参数定义有误");
    // Max and Min take exactly two arguments; both one and three are rejected.
    row("min(f01,f02,3)", "Min函数参数定义有误");
    row("Sum(f01,f02)", "无法识别的函数 Sum");
}

void TestGzCalc::formulaChecks()
{
    QFETCH(QString, text);
    QFETCH(QString, problem);
    // Only f01 and f02 exist for the check, which is why f09 is reported as missing.
    QCOMPARE(GzExpressionProblem(text, {"f01", "f02"}), problem);
}

// Runs the tests without a GUI application; the moc include supplies the Q_OBJECT code for a class
// declared in a .cpp file.
QTEST_GUILESS_MAIN(TestGzCalc)
#include "tst_gzcalc.moc"
