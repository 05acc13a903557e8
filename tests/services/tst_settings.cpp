// The typed settings: the office's parameters as stored, with the defaults of missing, blank or
// odd values, saved and read again; and this workstation's own settings with their defaults.
#include "TestDb.h"

#include "platform/Database.h"
#include "services/Settings.h"
#include "store/Session.h"

#include <QtTest>

class TestSettings : public QObject {
    Q_OBJECT
private slots:
    void storedValuesReadTyped_data();
    void storedValuesReadTyped();
    void saveStoresEverySwitchAndTheRunFollows();
    void workstationDefaultsAndRoundTrip();
};

namespace {

// This only updates the row, so a parameter removed by drop stays missing.
void store(const QString& pcode, const QString& pvalue)
{
    Query(QStringLiteral("update params set pvalue = :v where pcode = :c"))
        .bind(QStringLiteral(":v"), pvalue)
        .bind(QStringLiteral(":c"), pcode)
        .exec();
}

// With the row removed, ReadOfficeSettings sees the parameter as missing and has to fall back on
// its default.
void drop(const QString& pcode)
{
    Query(QStringLiteral("delete from params where pcode = :c")).bind(QStringLiteral(":c"), pcode).exec();
}

// The switches as one line, in the order of the parameter form.
QString switches(const OfficeSettings& s)
{
    QString line;
    // The eight flags are written as one "0"/"1" string, so each expected value in the data table
    // is an eight-character pattern.
    for (const bool on : {s.allowEditOthers, s.priceEditable, s.workersEditable, s.entryByOrder, s.entryByProduct,
                          s.entryByStep, s.timeWageEntry, s.overOrderGoesOn})
        line += on ? QLatin1Char('1') : QLatin1Char('0');
    return line;
}

} // namespace

void TestSettings::storedValuesReadTyped_data()
{
    // A null value stands for a missing row. Expected: the switches in the form's order
    // OTHER PRICE MDYPS JJTYPE_DD JJTYPE_SP JJTYPE_GX JJTYPE_TM OVERGO.
    QTest::addColumn<QString>("pcode");
    QTest::addColumn<QString>("pvalue");
    QTest::addColumn<QString>("expected");
    // An empty pcode stores nothing more, so only the baseline of zeros is read.
    QTest::newRow("all off") << QString() << QString() << "00000000";
    QTest::newRow("OTHER 1") << "OTHER" << "1" << "10000000";
    QTest::newRow("OTHER with blanks") << "OTHER" << " 1 " << "10000000";
    QTest::newRow("OTHER yes is off") << "OTHER" << "yes" << "00000000";
    // PRICE works the other way round from the other switches: the baseline 0 locks the price,
    // while blank, missing and "1" all leave it editable.
    QTest::newRow("PRICE blank stays editable") << "PRICE" << "" << "01000000";
    QTest::newRow("PRICE missing stays editable") << "PRICE" << QString() << "01000000";
    QTest::newRow("PRICE 1") << "PRICE" << "1" << "01000000";
    QTest::newRow("MDYPS 2 is off") << "MDYPS" << "2" << "00000000";
    QTest::newRow("MDYPS 1") << "MDYPS" << "1" << "00100000";
    QTest::newRow("JJTYPE_DD with blanks") << "JJTYPE_DD" << " 1" << "00010000";
    QTest::newRow("JJTYPE_SP 2 is off") << "JJTYPE_SP" << "2" << "00000000";
    QTest::newRow("JJTYPE_GX 1") << "JJTYPE_GX" << "1" << "00000100";
    QTest::newRow("JJTYPE_TM 1") << "JJTYPE_TM" << "1" << "00000010";
    // OVERGO counts 2 as on, while MDYPS and JJTYPE_SP count 2 as off.
    QTest::newRow("OVERGO 2 goes on") << "OVERGO" << "2" << "00000001";
    QTest::newRow("OVERGO not a number is off") << "OVERGO" << "x" << "00000000";
    QTest::newRow("OVERGO missing is off") << "OVERGO" << QString() << "00000000";
}

void TestSettings::storedValuesReadTyped()
{
    QFETCH(QString, pcode);
    QFETCH(QString, pvalue);
    QFETCH(QString, expected);
    TestDb db;
    // Every switch off, the price locked, then the one value of the row.
    for (const char* code : {"OTHER", "MDYPS", "JJTYPE_DD", "JJTYPE_SP", "JJTYPE_GX", "JJTYPE_TM", "OVERGO", "PRICE"})
        store(QLatin1String(code), QStringLiteral("0"));
    if (!pcode.isEmpty()) {
        if (pvalue.isNull())
            drop(pcode);
        else
            store(pcode, pvalue);
    }
    const OfficeSettings s = ReadOfficeSettings();
    QCOMPARE(switches(s), expected);
    // Entry type 201 follows the by-order switch and 204 the time-wage switch, and an unknown type
    // such as 999 is never offered.
    QCOMPARE(s.entryOffered(QStringLiteral("201")), s.entryByOrder);
    QCOMPARE(s.entryOffered(QStringLiteral("204")), s.timeWageEntry);
    QVERIFY(!s.entryOffered(QStringLiteral("999")));
}

void TestSettings::saveStoresEverySwitchAndTheRunFollows()
{
    TestDb db;
    // With the OVERGO row gone, the save has to add it again; this is checked further down, where
    // it must read "1".
    drop(QStringLiteral("OVERGO"));
    // A code stored in other letters is the same parameter.
    Query(QStringLiteral("update params set pcode = 'dw', pvalue = '旧名称' where pcode = 'DW'")).exec();
    QCOMPARE(ReadOfficeSettings().unitName, QStringLiteral("旧名称"));

    OfficeSettings edited;
    // A quote and Chinese text in the name check that it is stored and read back as plain text.
    edited.unitName = QStringLiteral("澄溪 O'Brien 车间");
    edited.allowEditOthers = true;
    edited.priceEditable = false;
    edited.entryByStep = true;
    edited.overOrderGoesOn = true;
    SaveOfficeSettings(edited);

    const OfficeSettings again = ReadOfficeSettings();
    QCOMPARE(again.unitName, edited.unitName);
    // The flags in form order are other 1, price 0, workers 0, order 0, product 0, step 1, time
    // wage 0, over-order 1, which is "10000101"; the fields left unset in edited come out off.
    QCOMPARE(switches(again), QStringLiteral("10000101"));
    QVERIFY(AllowEditOthers);
    QCOMPARE(RowText(QStringLiteral("select pvalue from params where pcode = 'OVERGO'"), QString()), QStringLiteral("1"));
    QCOMPARE(RowText(QStringLiteral("select pvalue from params where pcode = 'PRICE'"), QString()), QStringLiteral("0"));

    edited.allowEditOthers = false;
    SaveOfficeSettings(edited);
    QVERIFY(!AllowEditOthers);
}

void TestSettings::workstationDefaultsAndRoundTrip()
{
    TestDb db;
    // On a fresh workstation the defaults are blank text, navigation group 1 and 7 days between
    // data checks, and the connection defaults to a local file rather than a server.
    QCOMPARE(Workstation::LastOperNo(), QString());
    QCOMPARE(Workstation::NavigationGroup(), 1);
    QCOMPARE(Workstation::BackupFolder(), QString());
    QCOMPARE(Workstation::DataCheckDays(), 7);
    QCOMPARE(Workstation::CleanCheckFile(), QString());
    const TDbConnSettings local = Workstation::DatabaseConnection();
    QVERIFY(!local.server);
    QCOMPARE(local.serverSettings.host, QStringLiteral("127.0.0.1"));
    QCOMPARE(local.serverSettings.port, 5432);
    QCOMPARE(local.serverSettings.database, QStringLiteral("tqsl"));
    QCOMPARE(local.serverSettings.user, QStringLiteral("tqsl"));

    Workstation::SetLastOperNo(QStringLiteral("002"));
    Workstation::SetNavigationGroup(3);
    Workstation::SetBackupFolder(QStringLiteral(" /srv/备份 "));
    Workstation::SetCleanCheck(QStringLiteral("/data/tqsl.db"), QStringLiteral("2026-05-01 08:00:00"));
    TDbConnSettings server = local;
    server.server = true;
    server.serverSettings.host = QStringLiteral("db.workshop");
    server.serverSettings.port = 6543;
    Workstation::SetDatabaseConnection(server);

    QCOMPARE(Workstation::LastOperNo(), QStringLiteral("002"));
    QCOMPARE(Workstation::NavigationGroup(), 3);
    // The blanks around the folder are dropped, so the stored or read value is trimmed.
    QCOMPARE(Workstation::BackupFolder(), QStringLiteral("/srv/备份"));
    QCOMPARE(Workstation::CleanCheckFile(), QStringLiteral("/data/tqsl.db"));
    QCOMPARE(Workstation::CleanCheckTime(), QStringLiteral("2026-05-01 08:00:00"));
    QVERIFY(Workstation::DatabaseConnection().server);
    QCOMPARE(Workstation::DatabaseConnection().serverSettings.host, QStringLiteral("db.workshop"));
    QCOMPARE(Workstation::DatabaseConnection().serverSettings.port, 6543);
}

QTEST_GUILESS_MAIN(TestSettings)
#include "tst_settings.moc"
