// Data initialisation: which tables each group empties, what always survives, all or nothing.
#include "TestDb.h"

#include "platform/AppError.h"
#include "platform/Database.h"
#include "services/Gzdata.h"
#include "services/InitData.h"
#include "services/Rights.h"
#include "store/Schema.h"
#include "store/Session.h"

#include <QtTest>

namespace {

// Returns -1 if the count query yields no row.
int count(const QString& table)
{
    Query q(QStringLiteral("select count(*) from ") + table);
    q.exec();
    return q.next() ? q.value(0).toInt() : -1;
}

// One value per column kind for the extra row. Text and code share "ZZ9". AutoNumber gets null,
// but fillEveryTable skips those columns and lets the database number them.
QVariant sampleValue(Schema::ColumnKind kind)
{
    switch (kind) {
    case Schema::ColumnKind::Text:
    case Schema::ColumnKind::Code: return QStringLiteral("ZZ9");
    case Schema::ColumnKind::Long: return 99999;
    case Schema::ColumnKind::Double: return 1.5;
    case Schema::ColumnKind::DateTime: return QStringLiteral("2024-05-01 08:00:00");
    case Schema::ColumnKind::AutoNumber: break;
    }
    return {};
}

// One more row in every table, beside the delivered ones.
void fillEveryTable()
{
    // Builds one insert per schema table, with a named placeholder for each column that is not
    // auto-numbered, and binds the kind's sample value. Every table then has a known row beyond
    // the delivered ones, so emptied and kept tables can be told apart.
    for (const Schema::Table& table : Schema::Tables()) {
        QStringList columns, marks;
        for (const Schema::Column& c : table.columns)
            if (c.kind != Schema::ColumnKind::AutoNumber) {
                columns << c.name;
                marks << QLatin1Char(':') + c.name;
            }
        Query q(QStringLiteral("insert into %1 (%2) values (%3)").arg(table.name, columns.join(u','), marks.join(u',')));
        for (const Schema::Column& c : table.columns)
            if (c.kind != Schema::ColumnKind::AutoNumber)
                q.bind(QLatin1Char(':') + c.name, sampleValue(c.kind));
        q.exec();
    }
}

// Row counts keyed by table name, taken before and after an initialisation and compared.
QMap<QString, int> countsOfEveryTable()
{
    QMap<QString, int> counts;
    for (const Schema::Table& table : Schema::Tables())
        counts[table.name] = count(table.name);
    return counts;
}

// Ticks djdata, jjdata and gzdata. Every selection in these tests starts from this baseline.
TInitItem always()
{
    TInitItem s;
    s.djdata = s.jjdata = s.gzdata = true;
    return s;
}

// Tables emptied by the baseline selection alone; each group's row below adds its own tables to
// these.
const QStringList kAlwaysEmptied{"djdata_gx", "djdata", "jjdata_ps", "jjdata", "jjsum_day", "jjsum_ps_day",
                                 "jjcount_day", "gzdata", "gzxm_m", "gzjj"};

} // namespace

class TestInitData : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void groupsEmptyTheirTablesOnly_data();
    void groupsEmptyTheirTablesOnly();
    void operatorsKeep001AndTheOneAtTheKeyboard();
    void aFailingStatementRollsEverythingBack();
    void needsTheRight();
    void aSheetLoadedBeforeTheWipeCannotSaveIntoIt();

private:
    std::unique_ptr<TestDb> db_;
};

// Runs before every test: a fresh database, plus one extra row in every table. cleanup drops the
// database afterwards.
void TestInitData::init()
{
    db_ = std::make_unique<TestDb>();
    fillEveryTable();
}

void TestInitData::cleanup() { db_.reset(); }

// Each row pairs a selection with the tables it must empty. Employees take jjgx_ps with them but
// not depart. Goods take goods_gx but leave goodstype.
void TestInitData::groupsEmptyTheirTablesOnly_data()
{
    QTest::addColumn<TInitItem>("selection");
    QTest::addColumn<QStringList>("emptied");
    TInitItem s = always();
    QTest::newRow("only the always-ticked data") << s << kAlwaysEmptied;
    s = always();
    s.person = true;
    QTest::newRow("employees, not departments; their step workers go too")
        << s << kAlwaysEmptied + QStringList{"person", "jjgx_ps"};
    s = always();
    s.goods = true;
    QTest::newRow("goods without their categories") << s << kAlwaysEmptied + QStringList{"goods", "goods_gx"};
    s = always();
    s.gx = true;
    QTest::newRow("steps with their workers") << s << kAlwaysEmptied + QStringList{"jjgx", "jjgx_ps"};
    s = always();
    s.depart = s.person = s.gxtype = s.gx = s.goodstype = s.goods = s.gzxm = s.item = true;
    QTest::newRow("every catalogue")
        << s << kAlwaysEmptied + QStringList{"depart", "person", "jjgx_ps", "jjgx", "jjgxtype", "goods", "goods_gx",
                                             "goodstype", "gzxm", "gzgs", "item"};
    s = always();
    s.item = true;
    QTest::newRow("system codes empty the dictionary") << s << kAlwaysEmptied + QStringList{"item"};
}

void TestInitData::groupsEmptyTheirTablesOnly()
{
    QFETCH(TInitItem, selection);
    QFETCH(QStringList, emptied);
    const QMap<QString, int> before = countsOfEveryTable();
    InitData(selection);
    for (auto it = before.cbegin(); it != before.cend(); ++it) {
        // An emptied table must read 0. xlogs keeps its rows plus the one new line. Every other
        // table keeps its count.
        const int expected = emptied.contains(it.key()) ? 0 : it.key() == QLatin1String("xlogs") ? it.value() + 1 : it.value();
        // The history is kept and tells what was emptied.
        if (it.key() == QLatin1String("xhistory"))
            QVERIFY(count(it.key()) > it.value());
        else
            QVERIFY2(count(it.key()) == expected, qPrintable(it.key()));
    }
}

// Operators 002 and 003 each get menu and function rights, and 002 is the operator at the
// keyboard. The selection also empties operators and the log.
void TestInitData::operatorsKeep001AndTheOneAtTheKeyboard()
{
    Query(QStringLiteral("insert into operator (operno, opername, pwd) values ('002', '张三', ''), ('003', '李四', '')")).exec();
    Query(QStringLiteral("update operator set pwd = 'hash-of-001' where operno = '001'")).exec();
    GrantMenu(QStringLiteral("002"), kMenuInit);
    GrantFunc(QStringLiteral("002"), kMenuJjdata, kFuncCheck);
    GrantMenu(QStringLiteral("003"), kMenuGx);
    GrantFunc(QStringLiteral("003"), kMenuJjdata, kFuncCheck);
    CurrentOperNo = QStringLiteral("002");
    CurrentOperName = QStringLiteral("张三");

    TInitItem s = always();
    s.operator_ = true;
    s.log = true;
    InitData(s);

    Query ops(QStringLiteral("select operno, pwd from operator order by operno"));
    ops.exec();
    QStringList left;
    while (ops.next())
        left << ops.text(QStringLiteral("operno")) + QLatin1Char('=') + ops.text(QStringLiteral("pwd"));
    // 003 is gone. 001 keeps its stored password, and 002, the current operator, stays as it was.
    QCOMPARE(left, QStringList({"001=hash-of-001", "002="}));
    // In both rights tables only the current operator's rights remain; 003's are removed.
    for (const char* table : {"rolelist", "rolelist2"}) {
        Query rights(QStringLiteral("select distinct operno from %1").arg(QLatin1String(table)));
        rights.exec();
        QStringList holders;
        while (rights.next())
            holders << rights.value(0).toString();
        QCOMPARE(holders, QStringList{QStringLiteral("002")});
    }
    // The emptied log keeps the one line that says who emptied it.
    Query log(QStringLiteral("select operno, mm from xlogs"));
    log.exec();
    QVERIFY(log.next());
    QCOMPARE(log.text(QStringLiteral("operno")), QStringLiteral("002"));
    QCOMPARE(log.text(QStringLiteral("mm")), QStringLiteral("数据初始化"));
    QVERIFY(!log.next());
}

// Renaming goodstype away makes emptying the categories fail after the goods are already emptied.
// The whole initialisation must roll back. The table is renamed back before comparing, so every
// count can be read.
void TestInitData::aFailingStatementRollsEverythingBack()
{
    // Categories are emptied after the goods: a missing category table fails after goods are gone.
    const QMap<QString, int> before = countsOfEveryTable();
    Db::Exec(QStringLiteral("alter table goodstype rename to goodstype_away"));
    TInitItem s = always();
    s.goods = s.goodstype = s.person = true;
    QVERIFY_THROWS_EXCEPTION(AppError, InitData(s));
    Db::Exec(QStringLiteral("alter table goodstype_away rename to goodstype"));
    QCOMPARE(countsOfEveryTable(), before);
}

// Operator 002 has no initialisation right, so InitData refuses and no table changes.
void TestInitData::needsTheRight()
{
    Query(QStringLiteral("insert into operator (operno, opername, pwd) values ('002', '张三', '')")).exec();
    CurrentOperNo = QStringLiteral("002");
    const QMap<QString, int> before = countsOfEveryTable();
    QVERIFY_THROWS_EXCEPTION(Refusal, InitData(always()));
    QCOMPARE(countsOfEveryTable(), before);
}

void TestInitData::aSheetLoadedBeforeTheWipeCannotSaveIntoIt()
{
    // Acts as kSuperOperNo, under which InitData goes through in this test.
    CurrentOperNo = kSuperOperNo;
    Db::Exec(QStringLiteral("delete from gzxm"));
    Db::Exec(QStringLiteral("insert into depart (bmno, bmname) values ('01', '生产部')"));
    Db::Exec(QStringLiteral("insert into person (psno, psname, bmno, state) values ('P01', '张三', '01', 0)"));
    GzMonthSheet may = LoadGzdataMonth(2019, 5);
    // June's rows come from an older database and have never been counted.
    Db::Exec(QStringLiteral("insert into gzdata (xyear, xmonth, psno) values (2019, 6, 'P01')"));
    Db::Exec(QStringLiteral("insert into gzxm_m (xyear, xmonth, xmcode) select 2019, 6, xmcode from gzxm_m where xmonth = 5"));
    GzMonthSheet june = LoadGzdataMonth(2019, 6);
    QCOMPARE(may.data.rowCount(), 1);
    QCOMPARE(june.data.rowCount(), 1);

    InitData(always());
    // Both sheets were loaded before the wipe. The month is derived from which sheet is being
    // tried.
    for (GzMonthSheet* sheet : {&may, &june}) {
        const int month = sheet == &may ? 5 : 6;
        try {
            CalculateAndSaveGzdata(2019, month, sheet->data, sheet->formulas, {}, sheet->version);
            QFAIL(qPrintable(QStringLiteral("the sheet of month %1 was saved into the wiped month").arg(month)));
        } catch (const Refusal& e) {
            // Each save is refused as if another user had changed the sheet.
            QCOMPARE(e.text(), QStringLiteral("工资表已被其他用户修改，请重新调出"));
        }
    }
    // Neither refused save wrote a row into the wiped months.
    QCOMPARE(count(QStringLiteral("gzdata")), 0);
    // Loaded afresh, the month is made again and saves.
    may = LoadGzdataMonth(2019, 5);
    CalculateAndSaveGzdata(2019, 5, may.data, may.formulas, {}, may.version);
    QCOMPARE(count(QStringLiteral("gzdata")), 1);
}

QTEST_GUILESS_MAIN(TestInitData)
#include "tst_initdata.moc"
