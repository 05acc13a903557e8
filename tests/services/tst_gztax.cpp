// Individual income tax by the cumulative method over a year of wage sheets: the year-to-date
// functions, the tax table parameter, and the cells a failing tax formula leaves empty.
#include "TestDb.h"

#include "platform/AppError.h"
#include "platform/Database.h"
#include "services/GzCalc.h"
#include "services/GzTax.h"
#include "services/GzYearToDate.h"
#include "services/Gzdata.h"
#include "services/Gzxm.h"

#include <QtTest>

#include <array>
#include <cmath>
#include <map>

namespace {

constexpr int kYear = 2026;

// The tax worked out apart from the program: for a positive amount the progressive table equals
// the largest of amount × rate − quick deduction over its steps.
double independentTax(double cumulative)
{
    if (cumulative <= 0)
        return 0;
    const double steps[7][2] = {{0.03, 0},     {0.10, 2520},  {0.20, 16920}, {0.25, 31920},
                                {0.30, 52920}, {0.35, 85920}, {0.45, 181920}};
    double best = 0;
    for (const auto& s : steps)
        best = std::max(best, cumulative * s[0] - s[1]);
    return std::round(best * 100) / 100;
}

struct Worker {
    const char* psno;
    int firstMonth;                    // hired: on the sheets from this month
    std::array<double, 12> income;     // f01 per month
    double social;                     // f02 each month
    double deductions;                 // f03 each month
};

std::array<double, 12> flat(double v)
{
    std::array<double, 12> a;
    a.fill(v);
    return a;
}

TGzxm item(const QString& name, int xh)
{
    TGzxm i;
    i.xmname = name;
    i.xh = xh;
    return i;
}

TGzgs formula(const QString& code, const QString& gs)
{
    TGzgs f;
    f.xmcode = code;
    f.gs = gs;
    return f;
}

// f01 应发工资, f02 代扣社保, f03 专项附加扣除, f04 累计应纳税所得额, f05 个人所得税, f06 实发工资.
void taxItems()
{
    const char* names[] = {"应发工资", "代扣社保", "专项附加扣除", "累计应纳税所得额", "个人所得税", "实发工资"};
    for (int i = 0; i < 6; ++i)
        AddGzxm(item(QString::fromUtf8(names[i]), i + 1));
    AddGzgs(formula(QStringLiteral("f04"), QStringLiteral("Ytd(f01)+f01-5000*YtdMonths()-Ytd(f02)-f02-Ytd(f03)-f03")));
    AddGzgs(formula(QStringLiteral("f05"), QStringLiteral("Tax(f04,Ytd(f05))")));
    AddGzgs(formula(QStringLiteral("f06"), QStringLiteral("f01-f02-f05")));
}

int rowOf(const ResultSet& rs, const QString& psno)
{
    for (int r = 0; r < rs.rowCount(); ++r)
        if (rs.value(r, QStringLiteral("psno")).toString() == psno)
            return r;
    return -1;
}

void set(ResultSet& rs, int row, const char* column, double value)
{
    rs.rows[size_t(row)][rs.columnIndex(QString::fromLatin1(column))] = value;
}

} // namespace

class TestGzTax : public QObject {
    Q_OBJECT
private slots:
    void taxTable_data();
    void taxTable();
    void yearOfMonths();
    void failingTaxCells();
    void tableParameter();
};

void TestGzTax::taxTable_data()
{
    QTest::addColumn<double>("amount");
    QTest::addColumn<double>("tax");
    QTest::newRow("nothing taxable") << -1200.0 << 0.0;
    QTest::newRow("zero") << 0.0 << 0.0;
    QTest::newRow("a cent") << 0.01 << 0.0;
    QTest::newRow("first step") << 12345.67 << 370.37;
    QTest::newRow("top of first step") << 36000.0 << 1080.0;
    QTest::newRow("just over it") << 36000.01 << 1080.0;
    QTest::newRow("second step") << 100000.0 << 7480.0;
    QTest::newRow("top of second step") << 144000.0 << 11880.0;
    QTest::newRow("third step") << 200000.0 << 23080.0;
    QTest::newRow("fourth step") << 400000.0 << 68080.0;
    QTest::newRow("fifth step") << 500000.0 << 97080.0;
    QTest::newRow("sixth step") << 960000.0 << 250080.0;
    QTest::newRow("open step") << 1000000.0 << 268080.0;
}

void TestGzTax::taxTable()
{
    QFETCH(double, amount);
    QFETCH(double, tax);
    QCOMPARE(GzCumulativeTax(amount, DefaultGzTaxTable()), tax);
    QCOMPARE(independentTax(amount), tax);
}

// A year of months saved one after another; each month's tax equals the cumulative method's.
void TestGzTax::yearOfMonths()
{
    TestDb db;
    Db::Exec(QStringLiteral("insert into depart (bmno, bmname, pno, xlevel) values ('01', '生产部', '', 1)"));
    taxItems();
    std::array<double, 12> unpaidMay = flat(12000);
    unpaidMay[4] = 0;
    std::array<double, 12> rising = flat(9000);
    for (int m = 6; m < 12; ++m)
        rising[size_t(m)] = 60000;
    const std::vector<Worker> workers{
        {"P01", 1, flat(6000), 500, 1000},       // never taxable
        {"P02", 1, flat(30000), 2000, 2000},     // crosses 36,000 in April and 144,000 in July
        {"P03", 7, flat(15000), 1000, 0},        // hired in July: his months start there
        {"P04", 1, unpaidMay, 1000, 1500},       // a month on the sheet with nothing paid
        {"P05", 1, rising, 800, 3000},           // a raise in July that overtakes the tax paid
    };

    std::map<std::string, double> cumIncome, cumOther, paid;
    std::map<std::string, int> months;
    for (int month = 1; month <= 12; ++month) {
        for (const Worker& w : workers)
            if (w.firstMonth == month)
                Db::Exec(QStringLiteral("insert into person (psno, psname, bmno, state) values ('%1', '%1', '01', 0)")
                             .arg(QString::fromLatin1(w.psno)));
        GzMonthSheet sheet = LoadGzdataMonth(kYear, month);
        for (const Worker& w : workers) {
            const int row = rowOf(sheet.data, QString::fromLatin1(w.psno));
            QCOMPARE(row >= 0, month >= w.firstMonth);
            if (row < 0)
                continue;
            set(sheet.data, row, "f01", w.income[size_t(month - 1)]);
            set(sheet.data, row, "f02", w.social);
            set(sheet.data, row, "f03", w.deductions);
        }
        const auto failed = CalculateAndSaveGzdata(kYear, month, sheet.data, sheet.formulas, {}, sheet.version);
        QVERIFY(failed.empty());
        const ResultSet stored = GetGzdataList(kYear, month, false);
        for (const Worker& w : workers) {
            if (month < w.firstMonth)
                continue;
            const std::string key = w.psno;
            cumIncome[key] += w.income[size_t(month - 1)];
            cumOther[key] += w.social + w.deductions;
            ++months[key];
            const double owed = independentTax(cumIncome[key] - 5000.0 * months[key] - cumOther[key]);
            const double tax = std::max(0.0, std::round((owed - paid[key]) * 100) / 100);
            paid[key] += tax;
            const int row = rowOf(stored, QString::fromLatin1(w.psno));
            const QString where = QStringLiteral("%1 %2月").arg(QString::fromLatin1(w.psno)).arg(month);
            QVERIFY2(std::fabs(stored.value(row, QStringLiteral("f05")).toDouble() - tax) < 0.001,
                     qPrintable(where + QStringLiteral(": ") + stored.value(row, QStringLiteral("f05")).toString()
                                + QStringLiteral(" ≠ ") + QString::number(tax, 'f', 2)));
            QVERIFY2(std::fabs(stored.value(row, QStringLiteral("f06")).toDouble()
                               - (w.income[size_t(month - 1)] - w.social - tax)) < 0.001,
                     qPrintable(where));
        }
    }
    // The year in figures a payroll clerk would recognise.
    QCOMPARE(paid["P01"], 0.0);
    QCOMPARE(paid["P02"], independentTax(12 * 21000.0));
    QCOMPARE(months["P03"], 6);
    QVERIFY(paid["P03"] > 0);
}

// A tax formula that cannot be worked out empties its cell and names the employee, like any
// failing formula: an earlier month's sheet without the item, or text in a number item.
void TestGzTax::failingTaxCells()
{
    TestDb db;
    Db::Exec(QStringLiteral("insert into depart (bmno, bmname, pno, xlevel) values ('01', '生产部', '', 1)"));
    Db::Exec(QStringLiteral("insert into person (psno, psname, bmno, state) values ('P01', '张三', '01', 0), "
                            "('P02', '李四', '01', 0)"));
    AddGzxm(item(QStringLiteral("应发工资"), 1));
    GzMonthSheet january = LoadGzdataMonth(kYear, 1);   // before the tax item existed
    set(january.data, 0, "f01", 8000);
    set(january.data, 1, "f01", 9000);
    QVERIFY(CalculateAndSaveGzdata(kYear, 1, january.data, january.formulas, {}, january.version).empty());

    AddGzxm(item(QStringLiteral("个人所得税"), 2));
    AddGzxm(item(QStringLiteral("备注"), 3));
    AddGzgs(formula(QStringLiteral("f02"), QStringLiteral("Tax(Ytd(f01)+f01-5000*YtdMonths(),Ytd(f02))")));
    GzMonthSheet february = LoadGzdataMonth(kYear, 2);
    set(february.data, 0, "f01", 8000);
    set(february.data, 1, "f01", 9000);
    ResultSet typed = february.data;
    const auto failed = CalculateAndSaveGzdata(kYear, 2, february.data, february.formulas, {}, february.version);
    QCOMPARE(failed.size(), size_t(2));
    QCOMPARE(failed[0].reason, QStringLiteral("2026年1月的工资表中没有项目 f02"));
    QVERIFY(february.data.value(0, QStringLiteral("f02")).isNull());
    const QString text = GzFailedCellsText(failed, february.data, february.items);
    QVERIFY2(text.contains(QStringLiteral("张三(P01) 个人所得税：2026年1月的工资表中没有项目 f02")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("李四(P02) 个人所得税：")), qPrintable(text));

    // Once January knows nothing of a tax item it cannot be short of, text typed into the income
    // fails that employee alone.
    typed.rows[1][typed.columnIndex(QStringLiteral("f01"))] = QStringLiteral("八千");
    ResultSet onlyIncome;
    onlyIncome.columns = QStringList{"xh", "xmcode", "gs", "con"};
    onlyIncome.rows.push_back({1, QStringLiteral("f02"), QStringLiteral("Tax(Ytd(f01)+f01-5000*YtdMonths())"), QString()});
    const GzYearToDate earlier = LoadGzYearToDate(kYear, 2, {QStringLiteral("f01"), QStringLiteral("f02"), QStringLiteral("f03")});
    const auto typedFailed = CalculateGzdata(typed, onlyIncome, ResultSet(), {}, earlier);
    QCOMPARE(typedFailed.size(), size_t(1));
    QCOMPARE(typedFailed[0].row, 1);
    QCOMPARE(typed.value(0, QStringLiteral("f02")).toDouble(), 180.0);   // (8000+8000-10000) × 3 %

    // The functions are checked before a formula is stored.
    const QStringList codes{QStringLiteral("f01"), QStringLiteral("f02")};
    QCOMPARE(GzExpressionProblem(QStringLiteral("Ytd(f01+1)"), codes), QStringLiteral("Ytd函数的参数必须是一个工资项目，如 Ytd(f01)"));
    QCOMPARE(GzExpressionProblem(QStringLiteral("YtdMonths(1)"), codes), QStringLiteral("YtdMonths函数不带参数"));
    QCOMPARE(GzExpressionProblem(QStringLiteral("Tax()"), codes), QStringLiteral("Tax函数参数定义有误"));
    QCOMPARE(GzExpressionProblem(QStringLiteral("tax(f01, ytd(f02)) + YTDMONTHS()"), codes), QString());
}

// The table is the office's: a changed rate is used by the next calculation, a broken one refused.
void TestGzTax::tableParameter()
{
    TestDb db;
    QCOMPARE(GzTaxTableText(ReadGzTaxTable()), GzTaxTableText(DefaultGzTaxTable()));
    QString problem;
    QCOMPARE(GzTaxTableText(ParseGzTaxTable(GzTaxTableText(DefaultGzTaxTable()), &problem)),
             GzTaxTableText(DefaultGzTaxTable()));
    QVERIFY(problem.isEmpty());

    GzTaxTable changed = DefaultGzTaxTable();
    changed[0].rate = 2;
    SaveGzTaxTable(changed);
    QCOMPARE(GzCumulativeTax(10000, ReadGzTaxTable()), 200.0);

    GzTaxTable broken = changed;
    broken[2].upTo = 100000;   // below the step before
    QVERIFY_THROWS_EXCEPTION(Refusal, SaveGzTaxTable(broken));
    QCOMPARE(GzCumulativeTax(10000, ReadGzTaxTable()), 200.0);
    QVERIFY(ParseGzTaxTable(QStringLiteral("36000:3"), &problem).empty());
    QCOMPARE(problem, QStringLiteral("税率表第1级的格式有误"));
}

QTEST_GUILESS_MAIN(TestGzTax)
#include "tst_gztax.moc"
