// The find bar of a long piece-work list held by keys finds, cell after cell, what looking through
// every row as the grid shows it finds: names and codes in any letter case, "%" and "_" as
// themselves, full-width letters, amounts and dates as shown, the mode's name computed per row;
// and it looks in the database rather than reading the rows.
#include "JjFixtures.h"
#include "MessageRecorder.h"
#include "TestDb.h"

#include "kit/FormRegistry.h"
#include "platform/widgets/DBGrid.h"
#include "production/JjData.h"

#include <QDateTimeEdit>
#include <QTableView>
#include <QToolButton>

using namespace jj;

class TestListFind : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void findsWhatEveryRowShows_data();
    void findsWhatEveryRowShows();
    void textNowhereReadsNoRows();

private:
    std::unique_ptr<TestDb> db_;
    std::unique_ptr<TfrmJjData> form_;
};

namespace {

constexpr int kRecords = 2600;   // past the first and last screens read at opening

// A month of March: names in Chinese, codes in two letter cases, remarks with "%", "_" and
// full-width letters, amounts and dates as the list shows them.
void seedMonth()
{
    sql(QStringLiteral("insert into depart (bmno, bmname, pno, xlevel) values ('01', '裁剪车间', '', 1)"));
    sql(QStringLiteral("insert into person (psno, psname, bmno) values ('P1', '张三', '01'), ('p2', '李四', '01'),"
                       " ('P3', 'Alice', '01')"));
    sql(QStringLiteral("insert into jjgx (gxno, gxname, price, unit) values ('G1', '上领', 0.5, '件'),"
                       " ('G2', '锁边', 0.125, '件')"));
    const QStringList persons{QStringLiteral("P1"), QStringLiteral("p2"), QStringLiteral("P3")};
    const QStringList remarks{QString(), QStringLiteral("返工10%"), QStringLiteral("A_1"), QStringLiteral("ＡＢ款"),
                              QStringLiteral("a1"), QStringLiteral("加急")};
    sql(QStringLiteral("begin"));
    Query q(QStringLiteral("insert into jjdata (pid, xid, jjtype, pstype, djno, operno, djdate, orderno, psno, gxno,"
                           " price, sl, je, check_state, mm)"
                           " values (:pid, :pid, :jjtype, '301', :djno, '001', :djdate, :orderno, :psno, :gxno,"
                           " :price, :sl, :je, :check, :mm)"));
    for (int pid = 1; pid <= kRecords; ++pid) {
        const double sl = 1 + pid % 40;
        const double price = pid % 2 ? 0.5 : 0.125;
        q.bind(QStringLiteral(":pid"), pid)
            .bind(QStringLiteral(":jjtype"), QStringLiteral("20%1").arg(1 + pid % 3))
            .bind(QStringLiteral(":djno"), QStringLiteral("JJ%1").arg(pid, 5, 10, QLatin1Char('0')))
            .bind(QStringLiteral(":djdate"), QStringLiteral("2024-03-%1 0%2:00:00").arg(1 + pid % 28, 2, 10, QLatin1Char('0')).arg(pid % 9))
            .bind(QStringLiteral(":orderno"), QStringLiteral("A%1").arg(pid % 50))
            .bind(QStringLiteral(":psno"), persons[pid % 3])
            .bind(QStringLiteral(":gxno"), pid % 2 ? QStringLiteral("G1") : QStringLiteral("G2"))
            .bind(QStringLiteral(":price"), price)
            .bind(QStringLiteral(":sl"), sl)
            .bind(QStringLiteral(":je"), sl * price)
            .bind(QStringLiteral(":check"), pid % 4 == 0 ? QVariant(1) : QVariant())
            .bind(QStringLiteral(":mm"), remarks[pid % remarks.size()])
            .exec();
    }
    sql(QStringLiteral("commit"));
}

struct Cell {
    int row;
    int column;
    bool operator==(const Cell&) const = default;
};

// The cells the find bar visits from the top, one "查找下一个" after another, until it comes back.
QList<Cell> visits(DBGrid& grid, const QString& text)
{
    QList<Cell> cells;
    grid.view()->setCurrentIndex({});
    while (grid.findNext(text)) {
        const QModelIndex at = grid.view()->currentIndex();
        const Cell cell{at.row(), at.column()};
        if (!cells.isEmpty() && cell == cells.first())
            break;
        cells << cell;
        if (cells.size() > 10 * kRecords)
            break;
    }
    return cells;
}

// The same by looking at every cell of every row as the grid shows it.
QList<Cell> everyCell(DBGrid& grid, const QString& text)
{
    QList<Cell> cells;
    const std::vector<int> columns = grid.visibleColumns();
    for (int r = 0; r < grid.dataSet()->rowCount(); ++r)
        for (const int c : columns)
            if (grid.displayText(r, c).contains(text, Qt::CaseInsensitive))
                cells << Cell{r, c};
    return cells;
}

} // namespace

void TestListFind::initTestCase()
{
    db_ = std::make_unique<TestDb>();
    seedMonth();
    form_ = std::make_unique<TfrmJjData>();
    SetFormTag(form_.get(), 2005);
    form_->resize(1200, 700);
    form_->show();
    field<QDateTimeEdit>(*form_, "edtSDT")->setDate({2024, 3, 1});
    field<QDateTimeEdit>(*form_, "edtEDT")->setDate({2024, 3, 31});
    field<QToolButton>(*form_, "btnRefresh")->click();
    QVERIFY(field<DBGrid>(*form_, "grid")->dataSet()->isWindowed());
}

void TestListFind::cleanupTestCase()
{
    form_.reset();
    db_.reset();
}

void TestListFind::findsWhatEveryRowShows_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("sortedBy");
    QTest::newRow("a name") << QStringLiteral("李四") << QString();
    QTest::newRow("a code in the other letter case") << QStringLiteral("p1") << QString();
    QTest::newRow("a percent sign as itself") << QStringLiteral("0%") << QString();
    QTest::newRow("an underscore as itself") << QStringLiteral("_") << QString();
    QTest::newRow("full-width letters in the other case") << QStringLiteral("ａｂ") << QString();
    QTest::newRow("an amount as shown") << QStringLiteral("2.50") << QString();
    QTest::newRow("a price as shown") << QStringLiteral("0.12500") << QString();
    QTest::newRow("a day as shown") << QStringLiteral("03-07") << QString();
    QTest::newRow("a time the date column does not show") << QStringLiteral("03:00") << QString();
    QTest::newRow("the mode's computed name") << QStringLiteral("按工序") << QString();
    QTest::newRow("the review text") << QStringLiteral("已审核") << QString();
    QTest::newRow("a name, sorted by the amount") << QStringLiteral("alice") << QStringLiteral("je");
    QTest::newRow("a remark, sorted by the employee") << QStringLiteral("a1") << QStringLiteral("psname");
}

void TestListFind::findsWhatEveryRowShows()
{
    QFETCH(QString, text);
    QFETCH(QString, sortedBy);
    DBGrid& grid = *field<DBGrid>(*form_, "grid");
    grid.dataSet()->clearSort();
    field<QToolButton>(*form_, "btnRefresh")->click();   // the rows read by the case before let go
    if (!sortedBy.isEmpty())
        grid.dataSet()->sortBy(sortedBy, Qt::DescendingOrder);
    const QList<Cell> found = visits(grid, text);
    const QList<Cell> expected = everyCell(grid, text);
    QCOMPARE(found.size(), expected.size());
    QVERIFY(found == expected);
}

void TestListFind::textNowhereReadsNoRows()
{
    DBGrid& grid = *field<DBGrid>(*form_, "grid");
    grid.dataSet()->clearSort();
    field<QToolButton>(*form_, "btnRefresh")->click();
    ClientDataSet& ds = *grid.dataSet();
    const int read = ds.fetchedRowCount();
    QVERIFY(read < 600);
    // "%" and "_" stand for themselves: as patterns they would match every row.
    for (const char* text : {"无此内容", "%%", "__"})
        QVERIFY(!grid.findNext(QString::fromUtf8(text)));
    QCOMPARE(ds.fetchedRowCount(), read);
    // One match far from the rows read: the rows around it are read, not the month.
    sql(QStringLiteral("update jjdata set mm = '唯一' where pid = 1300"));
    field<QToolButton>(*form_, "btnRefresh")->click();
    QVERIFY(grid.findNext(QStringLiteral("唯一")));
    QCOMPARE(ds.value(grid.currentRow(), QStringLiteral("pid")).toInt(), 1300);
    QVERIFY(ds.fetchedRowCount() < read + 400);
}

QTEST_MAIN(TestListFind)
#include "tst_listfind.moc"
