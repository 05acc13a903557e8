// The delivered database: every table and column, the keys, the version and the delivered rows.
#include "SqlHelpers.h"
#include "TestDb.h"

#include "platform/AppError.h"
#include "platform/Database.h"
#include "platform/PasswordHash.h"
#include "store/DeliveredRows.h"
#include "store/Schema.h"

#include <QSet>
#include <QSqlRecord>
#include <QtTest>

namespace {

QStringList columnsOf(const QString& table)
{
    QStringList names;
    const QSqlRecord record = Db::Connection().record(table);
    for (int i = 0; i < record.count(); ++i)
        names << record.fieldName(i);
    return names;
}

int tableCount()
{
    if (Db::IsServer()) {
        // The version is a table of its own there.
        Query q(QStringLiteral("select count(*) from information_schema.tables where table_schema = current_schema() "
                               "and table_name <> 'tqsl_version'"));
        q.exec();
        return q.next() ? q.value(0).toInt() : -1;
    }
    Query q(QStringLiteral("select count(*) from sqlite_master where type='table' and name not like 'sqlite%'"));
    q.exec();
    return q.next() ? q.value(0).toInt() : -1;
}

} // namespace

class TestSchema : public QObject {
    Q_OBJECT
private slots:
    void tablesAndColumns_data();
    void tablesAndColumns();
    void keysRefuseDuplicates_data();
    void keysRefuseDuplicates();
    void versionIsStamped();
    void upgradeAddsTheChangeHistory();
    void upgradeAddsTheLoginCountKeepingOperators_data();
    void upgradeAddsTheLoginCountKeepingOperators();
    void upgradeAddsMissingNavigationKeepingTheOffices();
    void upgradeAddsTheBankColumnsAndTheTaxTable();
    void upgradeAddsTheTicketTable();
    void upgradeAddsTheListIndex();
    void deliveredCodesParamsAndNumbering();
    void administratorHasHashOfEmptyPassword();
    void navigationCatalogue();
    void createRefusesExistingFile();
};

void TestSchema::tablesAndColumns_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("columns");
    QTest::newRow("codes") << "codes" << "codeid codeno codename maxstep len1 len2 len3 len4 len5 len6";
    QTest::newRow("params") << "params" << "pcode pvalue";
    QTest::newRow("djparams") << "djparams" << "djtype prefix xlen";
    QTest::newRow("operator") << "operator" << "operno opername pwd state failcount failtime";
    QTest::newRow("rolelist") << "rolelist" << "operno menuid";
    QTest::newRow("rolelist2") << "rolelist2" << "operno menuid funcid";
    QTest::newRow("modules") << "modules" << "moduleid modulename imageindex";
    QTest::newRow("menus") << "menus" << "menuid menuname moduleid classname showtype menutype imageindex flag";
    QTest::newRow("menus2") << "menus2" << "funcid funcname menuid flag";
    QTest::newRow("item") << "item" << "itemtype itemno itemname";
    QTest::newRow("depart") << "depart" << "bmno bmname pno xlevel tstate";
    QTest::newRow("person") << "person"
                            << "psno psname hlpcode bmno tprice job sex age birthday degree sfz addr phone mm state bankname bankacct";
    QTest::newRow("goodstype") << "goodstype" << "typeno typename pno xlevel tstate";
    QTest::newRow("goods") << "goods" << "spno spname spmodal hlpcode typeno mm state";
    QTest::newRow("goods_gx") << "goods_gx" << "spno gxno sl price je pxh";
    QTest::newRow("jjgxtype") << "jjgxtype" << "typeno typename pno xlevel tstate";
    QTest::newRow("jjgx") << "jjgx" << "gxno gxname hlpcode typeno price unit mm psno state";
    QTest::newRow("jjgx_ps") << "jjgx_ps" << "gxno psno xs xje";
    QTest::newRow("djdata") << "djdata"
                            << "pid xid djtype djno operno djdate orderno buyername spno spsl mm check_state "
                               "check_operno check_time sitename xver";
    QTest::newRow("djdata_gx") << "djdata_gx" << "pid xh xid xno gxno sl price je pxh";
    QTest::newRow("jjdata") << "jjdata"
                            << "pid xid jjtype pstype djno operno djdate orderno psno bmno spno gxno price sl je "
                               "dj_djno dj_xno mm check_state check_operno check_time sitename xver";
    QTest::newRow("jjdata_ps") << "jjdata_ps" << "pid psno bmno xs xje je";
    QTest::newRow("jjsum_day") << "jjsum_day" << "djdate orderno spno gxno bmno sl je cnt";
    QTest::newRow("jjsum_ps_day") << "jjsum_ps_day" << "djdate bmno psno je cnt sje";
    QTest::newRow("jjcount_day") << "jjcount_day" << "djdate pstype cnt";
    QTest::newRow("gzxm") << "gzxm" << "xmcode xmname ftype fsize xh";
    QTest::newRow("gzgs") << "gzgs" << "xh xmcode gs gsdesc con condesc";
    // Month copies insert by position, so this order matters.
    QTest::newRow("gzxm_m") << "gzxm_m" << "xyear xmonth xmcode xmname ftype fsize xh shown";
    QTest::newRow("gzdata") << "gzdata" << "xyear xmonth psno";
    QTest::newRow("gzjj") << "gzjj" << "xyear xmonth psno jje sje";
    QTest::newRow("xlogs") << "xlogs" << "lid dt operno opername mm";
    QTest::newRow("jjticket") << "jjticket"
                              << "code tid djpid djno bundle bsl xno gxno sl state jjpid psno use_operno usetime operno "
                                 "maketime void_operno voidtime";
    QTest::newRow("gzdata_ver") << "gzdata_ver" << "xyear xmonth xver";
    QTest::newRow("xhistory") << "xhistory" << "hid dt operno opername sitename kind xkey label action field oldval newval";
}

void TestSchema::tablesAndColumns()
{
    QFETCH(QString, table);
    QFETCH(QString, columns);
    TestDb db;
    QCOMPARE(columnsOf(table).join(QLatin1Char(' ')), columns);
    // Nothing beyond what is listed here.
    QCOMPARE(tableCount(), 34);
}

void TestSchema::keysRefuseDuplicates_data()
{
    QTest::addColumn<QString>("insert");
    QTest::addColumn<QString>("duplicate");
    // The second statement repeats the key of the first, in other letter case where it is a code.
    QTest::newRow("params") << "insert into params values ('abc','1')" << "insert into params values ('ABC','2')";
    QTest::newRow("operator") << "insert into operator (operno, opername) values ('a1','x')"
                              << "insert into operator (operno, opername) values ('A1','y')";
    QTest::newRow("rolelist") << "insert into rolelist values ('002',2003)" << "insert into rolelist values ('002',2003)";
    QTest::newRow("rolelist2") << "insert into rolelist2 values ('002',2003,2)"
                               << "insert into rolelist2 values ('002',2003,2)";
    QTest::newRow("menus2") << "insert into menus2 values (9,'x',2003,0)" << "insert into menus2 values (9,'y',2003,0)";
    QTest::newRow("item") << "insert into item values ('job','01','a')" << "insert into item values ('JOB','01','b')";
    QTest::newRow("depart") << "insert into depart values ('01','a','',1,0)" << "insert into depart values ('01','b','',1,0)";
    QTest::newRow("person") << "insert into person (psno) values ('p1')" << "insert into person (psno) values ('P1')";
    QTest::newRow("goods") << "insert into goods (spno) values ('s1')" << "insert into goods (spno) values ('S1')";
    QTest::newRow("goods_gx") << "insert into goods_gx (spno,gxno) values ('s','g')"
                              << "insert into goods_gx (spno,gxno) values ('S','G')";
    QTest::newRow("jjgx") << "insert into jjgx (gxno) values ('g1')" << "insert into jjgx (gxno) values ('G1')";
    QTest::newRow("jjgx_ps") << "insert into jjgx_ps (gxno,psno) values ('g','p')"
                             << "insert into jjgx_ps (gxno,psno) values ('g','P')";
    QTest::newRow("djdata") << "insert into djdata (pid) values (1)" << "insert into djdata (pid) values (1)";
    QTest::newRow("djdata_gx key") << "insert into djdata_gx (pid,xh,xid,xno) values (1,1,1,'1')"
                                   << "insert into djdata_gx (pid,xh,xid,xno) values (1,1,2,'2')";
    QTest::newRow("djdata_gx xid") << "insert into djdata_gx (pid,xh,xid,xno) values (1,1,1,'1')"
                                   << "insert into djdata_gx (pid,xh,xid,xno) values (1,2,1,'2')";
    QTest::newRow("djdata_gx xno") << "insert into djdata_gx (pid,xh,xid,xno) values (1,1,1,'x1')"
                                   << "insert into djdata_gx (pid,xh,xid,xno) values (1,2,2,'X1')";
    QTest::newRow("jjdata") << "insert into jjdata (pid) values (1)" << "insert into jjdata (pid) values (1)";
    QTest::newRow("jjdata_ps") << "insert into jjdata_ps (pid,psno) values (1,'p')"
                               << "insert into jjdata_ps (pid,psno) values (1,'P')";
    QTest::newRow("gzxm") << "insert into gzxm (xmcode) values ('f01')" << "insert into gzxm (xmcode) values ('F01')";
    QTest::newRow("gzxm_m") << "insert into gzxm_m (xyear,xmonth,xmcode) values (2019,5,'f01')"
                            << "insert into gzxm_m (xyear,xmonth,xmcode) values (2019,5,'f01')";
    QTest::newRow("gzdata") << "insert into gzdata values (2019,5,'p')" << "insert into gzdata values (2019,5,'P')";
    QTest::newRow("gzjj") << "insert into gzjj (xyear,xmonth,psno) values (2019,5,'p')"
                          << "insert into gzjj (xyear,xmonth,psno) values (2019,5,'p')";
    QTest::newRow("codes") << "insert into codes (codeid,codeno) values (9,'X')"
                           << "insert into codes (codeid,codeno) values (10,'x')";
}

void TestSchema::keysRefuseDuplicates()
{
    QFETCH(QString, insert);
    QFETCH(QString, duplicate);
    TestDb db;
    Db::Exec(insert);
    QVERIFY_THROWS_EXCEPTION(AppError, Db::Exec(duplicate));
}

void TestSchema::versionIsStamped()
{
    TestDb db;
    QCOMPARE(Db::UserVersion(), Schema::kVersion);
    // The formula key is assigned by the database and never reused.
    Db::Exec(QStringLiteral("insert into gzgs (xmcode, gs) values ('f01', '1')"));
    Db::Exec(QStringLiteral("insert into gzgs (xmcode, gs) values ('f01', '2')"));
    Db::Exec(QStringLiteral("delete from gzgs where xh = 2"));
    Db::Exec(QStringLiteral("insert into gzgs (xmcode, gs) values ('f01', '3')"));
    QCOMPARE(count(QStringLiteral("select max(xh) from gzgs")), 3);
}

// An office's employees keep everything; the tax table an office already set stays its own.
void TestSchema::upgradeAddsTheBankColumnsAndTheTaxTable()
{
    for (const bool officeTable : {false, true}) {
        TestDb db;
        Db::Exec(QStringLiteral("insert into person (psno, psname, bmno, sfz, state) values ('P1', '张三', '01', '123', 0)"));
        Db::Exec(QStringLiteral("alter table person drop column bankname"));
        Db::Exec(QStringLiteral("alter table person drop column bankacct"));
        Db::Exec(officeTable ? QStringLiteral("update params set pvalue = ':20:0' where pcode = 'TAXTABLE'")
                             : QStringLiteral("delete from params where pcode = 'TAXTABLE'"));
        Db::SetUserVersion(5);
        Schema::CheckVersion();
        Schema::Upgrade();
        QCOMPARE(Db::UserVersion(), Schema::kVersion);
        QVERIFY(columnsOf(QStringLiteral("person")).join(QLatin1Char(' ')).endsWith(QStringLiteral("state bankname bankacct")));
        QCOMPARE(RowText(QStringLiteral("select psno, psname, sfz, bankname, bankacct from person"), QStringLiteral("|")),
                 QStringLiteral("P1|张三|123||"));
        QCOMPARE(RowText(QStringLiteral("select pvalue from params where pcode = 'TAXTABLE'"), QStringLiteral("|")),
                 officeTable ? QStringLiteral(":20:0") : QString::fromLatin1(kDeliveredTaxTable));
    }
}

void TestSchema::upgradeAddsTheLoginCountKeepingOperators_data()
{
    QTest::addColumn<bool>("columnsThere");
    QTest::newRow("version 4") << false;
    // Stamped older while the columns are already there: they are kept, not added twice.
    QTest::newRow("columns already there") << true;
}

void TestSchema::upgradeAddsTheLoginCountKeepingOperators()
{
    QFETCH(bool, columnsThere);
    TestDb db;
    Db::Exec(QStringLiteral("insert into operator (operno, opername, pwd, state) values ('002', '张三', 'h', 1)"));
    if (!columnsThere) {
        Db::Exec(QStringLiteral("alter table operator drop column failcount"));
        Db::Exec(QStringLiteral("alter table operator drop column failtime"));
    }
    Db::SetUserVersion(4);
    Schema::CheckVersion();
    Schema::Upgrade();
    QCOMPARE(Db::UserVersion(), Schema::kVersion);
    QCOMPARE(columnsOf(QStringLiteral("operator")).join(QLatin1Char(' ')),
             QStringLiteral("operno opername pwd state failcount failtime"));
    QCOMPARE(RowText(QStringLiteral("select operno, opername, pwd, state, failcount, failtime from operator "
                                    "where operno = '002'"),
                     QStringLiteral("|")),
             QStringLiteral("002|张三|h|1||"));
}

void TestSchema::upgradeAddsMissingNavigationKeepingTheOffices()
{
    TestDb db;
    // An older database: one entry and one function not delivered yet, another entry renamed.
    Db::Exec(QStringLiteral("delete from menus where menuid = 5020"));
    Db::Exec(QStringLiteral("delete from menus2 where menuid = 2006"));
    Db::Exec(QStringLiteral("update menus set menuname = '员工档案' where menuid = 1010"));
    Db::SetUserVersion(Schema::kVersion - 1);
    Schema::Upgrade();
    QCOMPARE(RowText(QStringLiteral("select menuname, classname from menus where menuid = 5020"), QStringLiteral("|")),
             QStringLiteral("查看日志|TfrmLog"));
    QCOMPARE(RowText(QStringLiteral("select funcname from menus2 where menuid = 2006 and funcid = 2"), QStringLiteral("|")),
             QStringLiteral("审核"));
    QCOMPARE(RowText(QStringLiteral("select menuname from menus where menuid = 1010"), QStringLiteral("|")),
             QStringLiteral("员工档案"));
    QCOMPARE(count(QStringLiteral("select count(*) from menus")), int(DeliveredMenus().size()));
    QCOMPARE(count(QStringLiteral("select count(*) from menus2")), int(DeliveredFunctions().size()));
}

void TestSchema::upgradeAddsTheTicketTable()
{
    TestDb db;
    Db::Exec(QStringLiteral("drop table jjticket"));
    Db::Exec(QStringLiteral("delete from menus where menuid in (2010, 2015)"));
    Db::SetUserVersion(5);
    Schema::Upgrade();
    QCOMPARE(columnsOf(QStringLiteral("jjticket")).size(), 18);
    QCOMPARE(count(QStringLiteral("select count(*) from menus where menuid in (2010, 2015)")), 2);
    // The stub code is the key: a code is never printed twice.
    Db::Exec(QStringLiteral("insert into jjticket (code, tid) values ('T000000001', 1)"));
    QVERIFY_THROWS_EXCEPTION(AppError, Db::Exec(QStringLiteral("insert into jjticket (code, tid) values ('t000000001', 2)")));
}

// The piece-work list reads its keys and footer sums from this index alone, and log lines have a
// key, on installed databases too.
void TestSchema::upgradeAddsTheListIndex()
{
    TestDb db;
    const QString name = QStringLiteral("ix_jjdata_pstype_djdate_pid_sl_je");
    const QString exists = Db::IsServer() ? QStringLiteral("select count(*) from pg_indexes where indexname = '%1' and schemaname = current_schema()").arg(name)
                                          : QStringLiteral("select count(*) from sqlite_master where name = '%1'").arg(name);
    QCOMPARE(count(exists), 1);
    Db::Exec(QStringLiteral("drop index ") + name);
    // A log written before its lines had a key: they get one in the order they were written.
    Db::Exec(QStringLiteral("drop table xlogs"));
    Db::Exec(QStringLiteral("create table xlogs (dt text, operno text, opername text, mm text)"));
    for (const char* mm : {"c", "a", "b"})
        Db::Exec(QStringLiteral("insert into xlogs (dt, operno, opername, mm) values ('2024-03-05 10:00:00', '001', '', '%1')")
                     .arg(QLatin1String(mm)));
    Db::SetUserVersion(10);
    Schema::Upgrade();
    QCOMPARE(count(exists), 1);
    QCOMPARE(Db::UserVersion(), Schema::kVersion);
    Db::Exec(QStringLiteral("insert into xlogs (dt, operno, opername, mm) values ('2024-03-05 09:00:00', '001', '', 'd')"));
    Query q(QStringLiteral("select mm from xlogs order by lid"));
    q.exec();
    QString written;
    while (q.next())
        written += q.value(0).toString();
    QCOMPARE(written, QStringLiteral("cabd"));
}

void TestSchema::upgradeAddsTheChangeHistory()
{
    TestDb db;
    Db::Exec(QStringLiteral("drop table xhistory"));
    Db::SetUserVersion(5);
    Schema::Upgrade();
    QCOMPARE(columnsOf(QStringLiteral("xhistory")).join(QLatin1Char(' ')),
             QStringLiteral("hid dt operno opername sitename kind xkey label action field oldval newval"));
    Db::Exec(QStringLiteral("insert into xhistory (dt, kind, xkey) values ('2026-01-01 00:00:00.000', 'person', 'P1')"));
    QCOMPARE(count(QStringLiteral("select hid from xhistory where xkey = 'P1'")), 1);
}

void TestSchema::deliveredCodesParamsAndNumbering()
{
    TestDb db;
    Query codes(QStringLiteral("select codeno, maxstep, len1, len2, len3 from codes order by codeno"));
    codes.exec();
    QStringList kinds;
    while (codes.next()) {
        kinds << codes.text(QStringLiteral("codeno"));
        QVERIFY(codes.toInt(QStringLiteral("maxstep")) >= 1 && codes.toInt(QStringLiteral("maxstep")) <= 6);
        QVERIFY(codes.toInt(QStringLiteral("len1")) > 0);
    }
    QCOMPARE(kinds, (QStringList{"DEPART", "GOODSTYPE", "GXTYPE"}));

    Query params(QStringLiteral("select pcode, pvalue from params"));
    params.exec();
    QSet<QString> names;
    while (params.next()) {
        names << params.text(QStringLiteral("pcode"));
        if (params.text(QStringLiteral("pcode")).startsWith(QLatin1String("JJTYPE_")))
            QCOMPARE(params.text(QStringLiteral("pvalue")), QStringLiteral("1"));
        if (params.text(QStringLiteral("pcode")) == QLatin1String("FLEN"))
            QVERIFY(params.text(QStringLiteral("pvalue")).toInt() > 0);
    }
    QCOMPARE(names, (QSet<QString>{"DW", "OTHER", "PRICE", "MDYPS", "JJTYPE_DD", "JJTYPE_SP", "JJTYPE_GX", "JJTYPE_TM",
                                   "OVERGO", "FLEN", "TAXTABLE"}));

    Query rules(QStringLiteral("select djtype, prefix, xlen from djparams order by djtype"));
    rules.exec();
    QStringList types;
    QSet<QString> prefixes;
    while (rules.next()) {
        types << rules.text(QStringLiteral("djtype"));
        prefixes << rules.text(QStringLiteral("prefix"));
        QCOMPARE(rules.toInt(QStringLiteral("xlen")), 4);
    }
    QCOMPARE(types, (QStringList{"101", "201", "202", "203", "204"}));
    QCOMPARE(prefixes.size(), 5);   // document numbers of different kinds never collide
}

void TestSchema::administratorHasHashOfEmptyPassword()
{
    TestDb db;
    Query q(QStringLiteral("select operno, opername, pwd, state from operator"));
    q.exec();
    QVERIFY(q.next());
    QCOMPARE(q.text(QStringLiteral("operno")), QStringLiteral("001"));
    QVERIFY(!q.text(QStringLiteral("opername")).isEmpty());
    const QString pwd = q.text(QStringLiteral("pwd"));
    QVERIFY(pwd.startsWith(QLatin1String("$argon2id$")));
    QVERIFY(VerifyPassword(pwd, QString()));
    QVERIFY(!VerifyPassword(pwd, QStringLiteral("001")));
    QCOMPARE(q.toInt(QStringLiteral("state")), 0);
    QVERIFY(!q.next());
}

void TestSchema::navigationCatalogue()
{
    TestDb db;
    // Home-page shortcuts stand for these entries.
    const QList<QPair<int, QString>> home = {{2003, "TfrmDjData"},    {2005, "TfrmJjData"},
                                             {2006, "TfrmJjData2"},   {3015, "TfrmQryJjData"},
                                             {3020, "TfrmQryJjData2"}, {3030, "TfrmQryJjDataSum"},
                                             {4005, "TfrmGzData"}};
    for (const auto& [menuid, cls] : home) {
        Query q(QStringLiteral("select classname, showtype, flag from menus where menuid = :id"));
        q.bind(QStringLiteral(":id"), menuid).exec();
        QVERIFY2(q.next(), qPrintable(QString::number(menuid)));
        QCOMPARE(q.text(QStringLiteral("classname")), cls);
        QCOMPARE(q.text(QStringLiteral("showtype")), QStringLiteral("IN"));
        QCOMPARE(q.toInt(QStringLiteral("flag")), 0);
    }

    // Every work form is reachable from exactly one entry; dialogs open modally.
    const QStringList pages = {"TfrmDepart", "TfrmDjData", "TfrmGoods", "TfrmGoodsGxExport", "TfrmGoodsGxImport",
                               "TfrmGoodsImport", "TfrmGoodsType", "TfrmGx", "TfrmGxImport", "TfrmGxType",
                               "TfrmGzData", "TfrmGzgs", "TfrmGzxm", "TfrmHistory", "TfrmJjData", "TfrmJjData2", "TfrmLog",
                               "TfrmPerson", "TfrmPersonImport", "TfrmQryDjData", "TfrmQryGzData",
                               "TfrmQryGzSumDepart", "TfrmQryJjData", "TfrmQryJjData2", "TfrmQryJjDataSum",
                               "TfrmRoleList", "TfrmTicket", "TfrmScanJj"};
    const QStringList dialogs = {"TfrmBackup", "TfrmInit", "TfrmItem", "TfrmJzNext", "TfrmOperator",
                                 "TfrmOperatorPwd", "TfrmParams", "TfrmRoConn"};
    for (const QString& cls : pages + dialogs) {
        Query q(QStringLiteral("select showtype from menus where classname = :c"));
        q.bind(QStringLiteral(":c"), cls).exec();
        QVERIFY2(q.next(), qPrintable(cls));
        QCOMPARE(q.text(QStringLiteral("showtype")), dialogs.contains(cls) ? QStringLiteral("MD") : QStringLiteral("IN"));
        QVERIFY2(!q.next(), qPrintable(cls + " appears twice"));
    }
    QCOMPARE(count(QStringLiteral("select count(*) from menus")), int(pages.size() + dialogs.size()));
    // Every entry belongs to a module that exists.
    QCOMPARE(count(QStringLiteral("select count(*) from menus where moduleid not in (select moduleid from modules)")), 0);

    Query review(QStringLiteral("select menuid, funcname from menus2 where funcid = 2 order by menuid"));
    review.exec();
    QList<int> reviewed;
    while (review.next()) {
        reviewed << review.toInt(QStringLiteral("menuid"));
        QCOMPARE(review.text(QStringLiteral("funcname")), QStringLiteral("审核"));
    }
    QCOMPARE(reviewed, (QList<int>{2003, 2005, 2006}));

    Query last(QStringLiteral("select modulename from modules order by moduleid desc limit 1"));
    last.exec();
    QVERIFY(last.next());
    QCOMPARE(last.text(QStringLiteral("modulename")), QStringLiteral("系统帮助"));
    QCOMPARE(count(QStringLiteral("select count(*) from modules m where (select count(*) from menus e where e.moduleid = "
                                  "m.moduleid) = 0")),
             1);   // only the help group has no entries of its own
}

void TestSchema::createRefusesExistingFile()
{
    TestDb db;
    Db::Exec(QStringLiteral("insert into params values ('KEEP','1')"));
    Db::Close();
    if (TestOnServer()) {
        QVERIFY_THROWS_EXCEPTION(AppError, Schema::CreateServerDatabase(TestServer()));
        Db::OpenServer(TestServer());
        Db::ApplySessionSettings();
    } else {
        QVERIFY_THROWS_EXCEPTION(AppError, Schema::CreateDatabaseFile(db.dbPath()));
        Db::Open(db.dbPath());
    }
    QCOMPARE(count(QStringLiteral("select count(*) from params where pcode = 'KEEP'")), 1);
}

QTEST_GUILESS_MAIN(TestSchema)
#include "tst_schema.moc"
