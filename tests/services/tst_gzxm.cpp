// Wage items with their sheet columns, and wage formulas.
#include "SqlHelpers.h"
#include "TestDb.h"

#include "platform/AppError.h"
#include "platform/Database.h"
#include "services/Gzxm.h"
#include "store/Session.h"

#include <QSqlRecord>
#include <QtTest>

namespace {

// Declared type of each gzdata column, "" for the key columns' types not asked for.
QString declaredType(const QString& column)
{
    // On a server database the type comes from information_schema and is rewritten into the short
    // form the tests expect: "double precision" becomes "float", and "character varying" becomes
    // "varchar(n)" with its maximum length. Any other server type is returned as the server spells
    // it.
    if (Db::IsServer()) {
        // The server names the types in its own words.
        Query q(QStringLiteral("select data_type, character_maximum_length from information_schema.columns "
                               "where table_schema = current_schema() and table_name = 'gzdata' and column_name = :name"));
        q.bind(QStringLiteral(":name"), column).exec();
        if (!q.next())
            return QStringLiteral("<none>");
        const QString type = q.value(0).toString();
        if (type == QLatin1String("double precision"))
            return QStringLiteral("float");
        // A text item of width 10 reads "varchar(10)" here, the same string the SQLite branch
        // returns, so one expectation serves both backends.
        if (type == QLatin1String("character varying"))
            return QStringLiteral("varchar(%1)").arg(q.value(1).toInt());
        return type;
    }
    Query q(QStringLiteral("select type from pragma_table_info('gzdata') where name = :name"));
    q.bind(QStringLiteral(":name"), column).exec();
    return q.next() ? q.value(0).toString() : QStringLiteral("<none>");
}

// Column names of gzdata in table order, taken from the connection's record. Tests compare it with
// the three key columns alone to show that no item column was left behind.
QStringList gzdataColumns()
{
    const QSqlRecord record = Db::Connection().record(QStringLiteral("gzdata"));
    QStringList out;
    for (int i = 0; i < record.count(); ++i)
        out << record.fieldName(i);
    return out;
}

// Defaults are numeric type 0, width 0 and order 1. xmcode is not set here; badItemsAreRefused
// sets it itself to pass a code of the caller's choosing.
TGzxm item(const QString& name, int ftype = 0, int fsize = 0, int xh = 1)
{
    TGzxm i;
    i.xmname = name;
    i.ftype = ftype;
    i.fsize = fsize;
    i.xh = xh;
    return i;
}

// gsdesc is derived from gs with a suffix, so the listing test can tell that the description was
// stored alongside the formula.
TGzgs formula(const QString& xmcode, const QString& gs, const QString& con = QString())
{
    TGzgs f;
    f.xmcode = xmcode;
    f.gs = gs;
    f.gsdesc = gs + QStringLiteral("说明");
    f.con = con;
    return f;
}

// Makes every following log write fail, so that the last statement of a change fails.
void breakTheLog()
{
    FailWrites(QStringLiteral("no_log"), QStringLiteral("before insert"), QStringLiteral("xlogs"), QString(),
               QStringLiteral("日志写入失败"));
}

} // namespace

class TestGzxm : public QObject {
    Q_OBJECT
private slots:
    // Runs before every test slot, so each test acts as operator 001.
    void init() { CurrentOperNo = QStringLiteral("001"); }
    void itemCodesFollowTheLastSheetColumn();
    void addingAnItemAddsItsColumn();
    void badItemsAreRefused_data();
    void badItemsAreRefused();
    void itemAndColumnAreOneUnit();
    void updatingAnItem();
    void deletingAnItem();
    void formulasAreStoredAndListed();
    void badFormulasAreRefused_data();
    void badFormulasAreRefused();
    void updatingAndDeletingFormulas();
};

// The next code is one past the number in gzdata's last column, not a count of items. Deleting f02
// leaves its column, so the next code is f03. A hand-added f99 makes it f100, and the codes simply
// grow to three digits.
void TestGzxm::itemCodesFollowTheLastSheetColumn()
{
    TestDb db;
    QCOMPARE(NewGzxmCode(), QStringLiteral("f01"));
    QCOMPARE(AddGzxm(item(QStringLiteral("基本工资"))), QStringLiteral("f01"));
    QCOMPARE(AddGzxm(item(QStringLiteral("奖金"))), QStringLiteral("f02"));
    DeleteGzxm(QStringLiteral("f02"));
    QCOMPARE(NewGzxmCode(), QStringLiteral("f03"));   // the deleted item's column keeps its code taken
    QCOMPARE(AddGzxm(item(QStringLiteral("加班费"))), QStringLiteral("f03"));

    // A column added outside the item functions still moves the numbering on.
    Db::Exec(QStringLiteral("alter table gzdata add column f99 float default 0"));
    QCOMPARE(NewGzxmCode(), QStringLiteral("f100"));
    QCOMPARE(AddGzxm(item(QStringLiteral("补贴"))), QStringLiteral("f100"));
    QCOMPARE(NewGzxmCode(), QStringLiteral("f101"));

    // A column that only looks like an item column cannot be counted on.
    Db::Exec(QStringLiteral("alter table gzdata add column flag integer"));
    // "flag" starts with f but has no number after it. NewGzxmCode therefore throws an AppError
    // naming that column instead of guessing a code.
    try {
        NewGzxmCode();
        QFAIL("a non-item last column was counted on");
    } catch (const AppError& e) {
        QCOMPARE(e.text(), QStringLiteral("工资表的最后一列“flag”不是工资项目列"));
    }
}

// The gzdata row inserted before any item exists shows how new columns treat existing rows. The
// numeric column reads its default 0, and the text column is null.
void TestGzxm::addingAnItemAddsItsColumn()
{
    TestDb db;
    Db::Exec(QStringLiteral("insert into gzdata (xyear, xmonth, psno) values (2019, 5, 'P01')"));
    // Order 2 here and 1 for the next item, so the listing, sorted by xh, puts the item added
    // second first.
    QCOMPARE(AddGzxm(item(QStringLiteral("基本工资"), 0, 0, 2)), QStringLiteral("f01"));
    QCOMPARE(AddGzxm(item(QStringLiteral("备注"), 1, 10, 1)), QStringLiteral("f02"));

    QCOMPARE(declaredType(QStringLiteral("f01")), QStringLiteral("float"));
    QCOMPARE(declaredType(QStringLiteral("f02")), QStringLiteral("varchar(10)"));
    Query row(QStringLiteral("select f01, f02 from gzdata where psno = 'P01'"));
    row.exec();
    QVERIFY(row.next());
    QCOMPARE(row.value(0).toDouble(), 0.0);     // existing rows read the default
    QVERIFY(!row.value(0).isNull());
    // The text column is created with no default, so the earlier row holds null.
    QVERIFY(row.value(1).isNull());

    const ResultSet list = GetGzxmList();
    QCOMPARE(list.columns, (QStringList{"xmcode", "xmname", "ftype", "ftypename", "fsize", "xh"}));
    QCOMPARE(list.rowCount(), 2);
    QCOMPARE(list.value(0, QStringLiteral("xmcode")).toString(), QStringLiteral("f02"));   // by xh
    QCOMPARE(list.value(0, QStringLiteral("ftypename")).toString(), QStringLiteral("文本型"));
    QCOMPARE(list.value(0, QStringLiteral("fsize")).toInt(), 10);
    QCOMPARE(list.value(1, QStringLiteral("ftypename")).toString(), QStringLiteral("数值型"));
    // Each add writes one log line carrying the item's code and name.
    QCOMPARE(logs(), (QStringList{"新增工资项目 f01 基本工资", "新增工资项目 f02 备注"}));
}

// Each row breaks one rule. Text items need a width from 1 to 255, while numeric items accept 0 to
// 255. An empty code lets AddGzxm choose one. A caller-supplied "f05" on an empty database is not
// the next free code and is refused with a request to add again.
void TestGzxm::badItemsAreRefused_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("ftype");
    QTest::addColumn<int>("fsize");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("message");

    QTest::newRow("empty name") << "  " << 0 << 0 << "" << "项目名称不能为空";
    QTest::newRow("unknown type") << "奖金" << 2 << 0 << "" << "数据类型无效";
    QTest::newRow("text without width") << "备注" << 1 << 0 << "" << "文本型项目的数据宽度必须是1到255之间的整数";
    QTest::newRow("text too wide") << "备注" << 1 << 256 << "" << "文本型项目的数据宽度必须是1到255之间的整数";
    QTest::newRow("negative width") << "奖金" << 0 << -1 << "" << "数据宽度必须是0到255之间的整数";
    QTest::newRow("stale code") << "奖金" << 0 << 0 << "f05" << "项目编码 f05 已被使用，请重新添加";
}

// After any refusal there is no gzxm row, no new gzdata column and no log line. The checks
// therefore run before anything is written.
void TestGzxm::badItemsAreRefused()
{
    QFETCH(QString, name);
    QFETCH(int, ftype);
    QFETCH(int, fsize);
    QFETCH(QString, code);
    QFETCH(QString, message);

    TestDb db;
    TGzxm bad = item(name, ftype, fsize);
    bad.xmcode = code;
    try {
        AddGzxm(bad);
        QFAIL("the item was accepted");
    } catch (const AppError& e) {
        QCOMPARE(e.text(), message);
    }
    QCOMPARE(count(QStringLiteral("select count(*) from gzxm")), 0);
    QCOMPARE(gzdataColumns(), (QStringList{"xyear", "xmonth", "psno"}));
    QVERIFY(logs().isEmpty());
}

// The log write is the last step of an add, so failing it tests the rollback of the earlier steps.
// The gzxm row and the new column must both be gone. NewGzxmCode still gives f01, which it would
// not if the column had survived.
void TestGzxm::itemAndColumnAreOneUnit()
{
    TestDb db;
    breakTheLog();
    try {
        AddGzxm(item(QStringLiteral("基本工资")));
        QFAIL("the add went through");
    } catch (const AppError& e) {
        QVERIFY(e.text().contains(QStringLiteral("日志写入失败")));
    }
    QCOMPARE(count(QStringLiteral("select count(*) from gzxm")), 0);
    QCOMPARE(gzdataColumns(), (QStringList{"xyear", "xmonth", "psno"}));
    QCOMPARE(NewGzxmCode(), QStringLiteral("f01"));
}

// Name, width and order of an item can all change through UpdateGzxm, and the change is logged
// under the item's code and new name.
void TestGzxm::updatingAnItem()
{
    TestDb db;
    AddGzxm(item(QStringLiteral("备注"), 1, 10, 1));
    TGzxm changed = item(QStringLiteral("说明"), 1, 20, 7);
    changed.xmcode = QStringLiteral("f01");
    UpdateGzxm(changed);
    const ResultSet list = GetGzxmList();
    QCOMPARE(list.value(0, QStringLiteral("xmname")).toString(), QStringLiteral("说明"));
    QCOMPARE(list.value(0, QStringLiteral("fsize")).toInt(), 20);
    QCOMPARE(list.value(0, QStringLiteral("xh")).toInt(), 7);
    QCOMPARE(logs().last(), QStringLiteral("修改工资项目 f01 说明"));

    // The column keeps the type it was made with, so the item's type cannot change.
    changed.ftype = 0;
    changed.fsize = 0;
    try {
        UpdateGzxm(changed);
        QFAIL("the type changed");
    } catch (const AppError& e) {
        QCOMPARE(e.text(), QStringLiteral("工资表中该项目的列已按“文本型”建立，数据类型不能修改"));
    }
    // The refused type change left the stored type at 1, text.
    QCOMPARE(GetGzxmList().value(0, QStringLiteral("ftype")).toInt(), 1);

    // An unknown item code is refused even with otherwise valid fields.
    changed.xmcode = QStringLiteral("f09");
    changed.ftype = 1;
    changed.fsize = 5;
    QVERIFY_THROWS_EXCEPTION(AppError, UpdateGzxm(changed));
    // The two lines are the add and the first update; neither refused update was logged.
    QCOMPARE(logs().size(), 2);
}

// Setup has three items, a stored value of 88 in f02, and a formula for f03 that uses f01, with a
// condition on f02. Every item is thus either computed by or referenced by that formula.
void TestGzxm::deletingAnItem()
{
    TestDb db;
    AddGzxm(item(QStringLiteral("基本工资")));
    AddGzxm(item(QStringLiteral("奖金")));
    AddGzxm(item(QStringLiteral("实发")));
    Db::Exec(QStringLiteral("insert into gzdata (xyear, xmonth, psno, f02) values (2019, 5, 'P01', 88)"));
    AddGzgs(formula(QStringLiteral("f03"), QStringLiteral("f01*2"), QStringLiteral("f02>0")));

    // Returns an empty string when DeleteGzxm throws the expected message, "deleted" when it went
    // through, or else the other message. Each QCOMPARE against an empty string therefore shows
    // which of these happened.
    auto refused = [](const QString& code, const QString& message) {
        try {
            DeleteGzxm(code);
            return QStringLiteral("deleted");
        } catch (const AppError& e) {
            return e.text() == message ? QString() : e.text();
        }
    };
    // A formula computes f03; f03's formula names f01 and, in its condition, f02.
    QCOMPARE(refused(QStringLiteral("f03"), QStringLiteral("该项目已定义计算公式，请先删除公式")), QString());
    QCOMPARE(refused(QStringLiteral("f01"), QStringLiteral("该项目被项目 f03 的计算公式引用，不能删除")), QString());
    QCOMPARE(refused(QStringLiteral("f02"), QStringLiteral("该项目被项目 f03 的计算公式引用，不能删除")), QString());
    // An unknown code gets the generic not-found message.
    QCOMPARE(refused(QStringLiteral("f07"), QStringLiteral("对象不存在")), QString());
    // None of the four attempts removed an item.
    QCOMPARE(count(QStringLiteral("select count(*) from gzxm")), 3);

    // Removing the only formula frees every item it named, so f02 can then be deleted.
    DeleteGzgs(GetGzgsList().value(0, QStringLiteral("xh")).toInt());
    DeleteGzxm(QStringLiteral("f02"));
    QCOMPARE(count(QStringLiteral("select count(*) from gzxm where xmcode = 'f02'")), 0);
    // Its column and the values in it stay.
    QCOMPARE(count(QStringLiteral("select f02 from gzdata where psno = 'P01'")), 88);
    QCOMPARE(logs().last(), QStringLiteral("删除工资项目 f02 奖金"));
}

// AddGzgs returns a key xh that grows with each add. The item code is stored in lower case, so
// "F02" lists as f02. The listing adds the item's name.
void TestGzxm::formulasAreStoredAndListed()
{
    TestDb db;
    AddGzxm(item(QStringLiteral("基本工资")));
    AddGzxm(item(QStringLiteral("实发")));
    const int first = AddGzgs(formula(QStringLiteral("f02"), QStringLiteral("f01+JJe"), QStringLiteral("f01>3000")));
    const int second = AddGzgs(formula(QStringLiteral("F02"), QStringLiteral("Max(f01, SJe)")));
    QVERIFY(first > 0);
    QVERIFY(second > first);

    // The first formula's JJe and the second's SJe are accepted without being item codes.
    const ResultSet list = GetGzgsList();
    QCOMPARE(list.columns, (QStringList{"xh", "xmcode", "xmname", "gs", "gsdesc", "con", "condesc"}));
    QCOMPARE(list.rowCount(), 2);
    QCOMPARE(list.value(0, QStringLiteral("xh")).toInt(), first);
    QCOMPARE(list.value(0, QStringLiteral("xmname")).toString(), QStringLiteral("实发"));
    QCOMPARE(list.value(0, QStringLiteral("gs")).toString(), QStringLiteral("f01+JJe"));
    QCOMPARE(list.value(0, QStringLiteral("gsdesc")).toString(), QStringLiteral("f01+JJe说明"));
    QCOMPARE(list.value(0, QStringLiteral("con")).toString(), QStringLiteral("f01>3000"));
    QCOMPARE(list.value(1, QStringLiteral("xmcode")).toString(), QStringLiteral("f02"));   // the item's own code
    QCOMPARE(list.value(1, QStringLiteral("con")).toString(), QString());
    // A formula stored without a condition lists it as an empty string, not as null.
    QVERIFY(!list.value(1, QStringLiteral("con")).isNull());
    // mid(2) skips the two item-add lines. Both formulas belong to f02, so their log lines are
    // identical.
    QCOMPARE(logs().mid(2), (QStringList{"新增计算公式 f02 实发", "新增计算公式 f02 实发"}));

    // A formula of an item that is gone is not listed.
    Db::Exec(QStringLiteral("delete from gzxm where xmcode = 'f02'"));
    QCOMPARE(GetGzgsList().rowCount(), 0);
}

// Each row breaks one rule. Formula problems carry one prefix and condition problems another.
// Parse errors name a position: in "f01>>1" the 5th character is the second ">", where an operand
// is missing. "Jje" is not recognised, although JJe is accepted in other tests.
void TestGzxm::badFormulasAreRefused_data()
{
    QTest::addColumn<QString>("xmcode");
    QTest::addColumn<QString>("gs");
    QTest::addColumn<QString>("con");
    QTest::addColumn<QString>("message");

    QTest::newRow("no item") << "" << "f01" << "" << "请选择项目";
    QTest::newRow("item gone") << "f09" << "f01" << "" << "工资项目 f09 不存在";
    QTest::newRow("empty formula") << "f02" << " " << "" << "公式不能为空";
    QTest::newRow("unbalanced") << "f02" << "(f01+1" << "" << "公式有误：末尾缺少右括号";
    QTest::newRow("unknown item") << "f02" << "f01+f05" << "" << "公式有误：项目 f05 不存在";
    QTest::newRow("one-argument Max") << "f02" << "Max(f01)" << "" << "公式有误：Max函数参数定义有误";
    QTest::newRow("bad condition") << "f02" << "f01" << "f01>>1" << "条件有误：第5个字符处缺少运算数";
    QTest::newRow("unknown name in condition") << "f02" << "f01" << "Jje>0" << "条件有误：无法识别的名称 Jje";
}

// CheckGzgs and AddGzgs must refuse with the same message. Nothing may be stored or logged.
// UpdateGzgs must also refuse the same fields against a stored formula and leave that formula's gs
// unchanged.
void TestGzxm::badFormulasAreRefused()
{
    QFETCH(QString, xmcode);
    QFETCH(QString, gs);
    QFETCH(QString, con);
    QFETCH(QString, message);

    TestDb db;
    AddGzxm(item(QStringLiteral("基本工资")));
    AddGzxm(item(QStringLiteral("实发")));
    const int logged = int(logs().size());
    const TGzgs bad = formula(xmcode, gs, con);
    try {
        CheckGzgs(bad);
        QFAIL("the check let it pass");
    } catch (const AppError& e) {
        QCOMPARE(e.text(), message);
    }
    try {
        AddGzgs(bad);
        QFAIL("the formula was stored");
    } catch (const AppError& e) {
        QCOMPARE(e.text(), message);
    }
    QCOMPARE(count(QStringLiteral("select count(*) from gzgs")), 0);
    QCOMPARE(int(logs().size()), logged);

    // The same checks guard a change of a stored formula.
    TGzgs stored = formula(QStringLiteral("f02"), QStringLiteral("f01"));
    stored.xh = AddGzgs(stored);
    TGzgs changed = bad;
    changed.xh = stored.xh;
    QVERIFY_THROWS_EXCEPTION(AppError, UpdateGzgs(changed));
    QCOMPARE(GetGzgsList().value(0, QStringLiteral("gs")).toString(), QStringLiteral("f01"));
}

// An update may move a formula to another item and change its formula, condition and condition
// description. The log then names the new item's code and name.
void TestGzxm::updatingAndDeletingFormulas()
{
    TestDb db;
    AddGzxm(item(QStringLiteral("基本工资")));
    AddGzxm(item(QStringLiteral("实发")));
    TGzgs f = formula(QStringLiteral("f02"), QStringLiteral("f01"));
    f.xh = AddGzgs(f);
    f.xmcode = QStringLiteral("f01");
    f.gs = QStringLiteral("JJe*1.1");
    f.con = QStringLiteral("JJe>0");
    f.condesc = QStringLiteral("计件金额>0");
    UpdateGzgs(f);
    const ResultSet list = GetGzgsList();
    QCOMPARE(list.value(0, QStringLiteral("xmcode")).toString(), QStringLiteral("f01"));
    QCOMPARE(list.value(0, QStringLiteral("gs")).toString(), QStringLiteral("JJe*1.1"));
    QCOMPARE(list.value(0, QStringLiteral("condesc")).toString(), QStringLiteral("计件金额>0"));
    QCOMPARE(logs().last(), QStringLiteral("修改计算公式 f01 基本工资"));

    TGzgs missing = f;
    // Adding 100 to the only stored xh gives a key that no formula has.
    missing.xh = f.xh + 100;
    try {
        UpdateGzgs(missing);
        QFAIL("a missing formula was updated");
    } catch (const AppError& e) {
        QCOMPARE(e.text(), QStringLiteral("对象不存在"));
    }
    QVERIFY_THROWS_EXCEPTION(AppError, DeleteGzgs(missing.xh));

    DeleteGzgs(f.xh);
    QCOMPARE(count(QStringLiteral("select count(*) from gzgs")), 0);
    QCOMPARE(logs().last(), QStringLiteral("删除计算公式 f01 基本工资"));
}

QTEST_GUILESS_MAIN(TestGzxm)
#include "tst_gzxm.moc"
