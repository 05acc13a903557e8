// Hierarchical codes: levels, parents, validity, captions and the code kinds' rows.
#include "TestDb.h"

#include "platform/Database.h"
#include "services/CodeScheme.h"
#include "services/Codes.h"

#include <QtTest>

// Checks the hierarchical-code helpers against step tables. One data table drives CodeLevel,
// IsValidCode and ParentCode together, so each row states level, validity and parent for one
// scheme and code. CodeStepLabel is checked on fixed schemes, and caption splitting is checked
// both ways as a round trip. The last slot reads code kinds from a TestDb through GetCode. QtTest
// runs each _data slot before the slot of the same name and feeds its rows through QFETCH, which
// is why CodeSteps is registered as a metatype here.
Q_DECLARE_METATYPE(CodeSteps)

namespace {

// The first entry is the level count and the next six are level widths. Here there are 3 levels of
// 2 bytes each, so valid lengths are 2, 4 and 6: a 3-byte code falls between levels and reads as
// level 0.
const CodeSteps k222{3, 2, 2, 2, 0, 0, 0};
// There are two levels, of widths 1 and 3, so the valid lengths are 1 and 4. The 2-byte code "10"
// matches neither.
const CodeSteps k13{2, 1, 3, 0, 0, 0, 0};

} // namespace

class TestCodeScheme : public QObject {
    Q_OBJECT
private slots:
    void levelsParentsAndValidity_data();
    void levelsParentsAndValidity();
    void stepLabel();
    void captions_data();
    void captions();
    void getCodeReadsTheKindsRow();
};

void TestCodeScheme::levelsParentsAndValidity_data()
{
    QTest::addColumn<CodeSteps>("steps");
    QTest::addColumn<QString>("code");
    QTest::addColumn<int>("level");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QString>("parent");

    QTest::newRow("3x2 level 1") << k222 << "01" << 1 << true << "";
    QTest::newRow("3x2 level 2") << k222 << "0102" << 2 << true << "01";
    QTest::newRow("3x2 level 3") << k222 << "010203" << 3 << true << "0102";
    // Every row expecting level 0 also expects an invalid code and an empty parent, the same
    // parent a level-1 code gets.
    QTest::newRow("3x2 odd length") << k222 << "010" << 0 << false << "";
    QTest::newRow("3x2 too short") << k222 << "0" << 0 << false << "";
    QTest::newRow("3x2 too long") << k222 << "01020304" << 0 << false << "";
    QTest::newRow("3x2 empty") << k222 << "" << 0 << false << "";
    QTest::newRow("1,3 level 1") << k13 << "1" << 1 << true << "";
    QTest::newRow("1,3 level 2") << k13 << "1001" << 2 << true << "1";
    QTest::newRow("1,3 between levels") << k13 << "10" << 0 << false << "";
    // Lengths are GBK bytes: a Chinese character counts 2.
    QTest::newRow("chinese level 1") << k222 << "部" << 1 << true << "";
    QTest::newRow("chinese level 2") << k222 << "部门" << 2 << true << "部";
    // Counted in bytes this code is 1+2+2 = 5, which is neither 1 nor 4, so it is invalid.
    QTest::newRow("chinese after digit") << k13 << "0部门" << 0 << false << "";
    // Widths 1 and 2 give lengths 1 and 3. This code is 1+2 = 3 bytes, so it is level 2 and its
    // parent is the first byte.
    QTest::newRow("chinese 1,2 digit first") << CodeSteps{2, 1, 2, 0, 0, 0, 0} << "0部" << 2 << true << "0";
    // A cut through a double-byte character keeps it: the parent is never a shorter real code.
    QTest::newRow("chinese 1,2 cut inside") << CodeSteps{2, 1, 2, 0, 0, 0, 0} << "部0" << 2 << true << "部";
    // A default CodeSteps has no levels, so even a code of a usual width is invalid.
    QTest::newRow("no scheme") << CodeSteps{} << "01" << 0 << false << "";
    // Only six widths exist: a larger level count reads as six.
    QTest::newRow("maxstep 7 six levels") << CodeSteps{7, 1, 1, 1, 1, 1, 1} << "123456" << 6 << true << "12345";
    QTest::newRow("maxstep 7 seventh level") << CodeSteps{7, 1, 1, 1, 1, 1, 1} << "1234567" << 0 << false << "";
    // A negative level count rejects the code even though its length matches the first width.
    QTest::newRow("negative maxstep") << CodeSteps{-1, 2, 2, 0, 0, 0, 0} << "01" << 0 << false << "";
}

void TestCodeScheme::levelsParentsAndValidity()
{
    QFETCH(CodeSteps, steps);
    QFETCH(QString, code);
    QFETCH(int, level);
    QFETCH(bool, valid);
    QFETCH(QString, parent);
    QCOMPARE(CodeLevel(code, steps), level);
    QCOMPARE(IsValidCode(code, steps), valid);
    QCOMPARE(ParentCode(code, steps), parent);
}

void TestCodeScheme::stepLabel()
{
    // Each level prints one star per byte of its width followed by a space, so widths 2,2,2 give
    // three groups of two.
    QCOMPARE(CodeStepLabel(k222), QStringLiteral("** ** ** "));
    QCOMPARE(CodeStepLabel(k13), QStringLiteral("* *** "));
    QCOMPARE(CodeStepLabel(CodeSteps{}), QString());
    // A level count of 9 is capped at six groups, as the maxstep 7 rows cap it at six levels.
    QCOMPARE(CodeStepLabel(CodeSteps{9, 1, 1, 1, 1, 1, 1}), QStringLiteral("* * * * * * "));
}

void TestCodeScheme::captions_data()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("name");
    QTest::newRow("plain") << "[0102]Cutting" << "0102" << "Cutting";
    // The code ends at the first closing bracket, so later brackets stay in the name.
    QTest::newRow("bracket in name") << "[01]a]b" << "01" << "a]b";
    QTest::newRow("chinese") << "[部门]裁剪车间" << "部门" << "裁剪车间";
    QTest::newRow("empty name") << "[01]" << "01" << "";
    QTest::newRow("no brackets") << "Cutting" << "" << "";
    QTest::newRow("no closing bracket") << "[01Cutting" << "" << "";
    // Without a leading opening bracket there is no code, yet the name is still taken after the
    // first closing bracket.
    QTest::newRow("closing bracket first") << "]a[b" << "" << "a[b";
    QTest::newRow("empty") << "" << "" << "";
}

void TestCodeScheme::captions()
{
    QFETCH(QString, caption);
    QFETCH(QString, code);
    QFETCH(QString, name);
    QCOMPARE(CodeOfCaption(caption), code);
    QCOMPARE(NameOfCaption(caption), name);
    // The round trip only applies when a code was found. Rows such as "closing bracket first"
    // would not rebuild the same caption.
    if (!code.isEmpty())
        QCOMPARE(CodeCaption(code, name), caption);
}

void TestCodeScheme::getCodeReadsTheKindsRow()
{
    TestDb db;
    // The test database's DEPART kind has three levels whose widths add up to 6 bytes.
    const TCode depart = GetCode(QStringLiteral("DEPART"));
    QCOMPARE(depart.maxstep, 3);
    QCOMPARE(depart.len1 + depart.len2 + depart.len3, 6);
    QCOMPARE(GetCode(QStringLiteral("NOSUCH")), TCode{});
    // A kind holding a quote and an always-true tail must come back as an empty TCode, just like
    // an unknown kind.
    QCOMPARE(GetCode(QStringLiteral("DEPART' or '1'='1")), TCode{});

    // A null width is stored on purpose: it must read back as 0.
    Db::Exec(QStringLiteral("update codes set maxstep = 2, len1 = 1, len2 = null, len3 = 5 where codeno = 'GXTYPE'"));
    const TCode gx = GetCode(QStringLiteral("gxtype"));   // kinds compare without case like every code
    QCOMPARE(gx.maxstep, 2);
    QCOMPARE(gx.len1, 1);
    QCOMPARE(gx.len2, 0);
    QCOMPARE(gx.len3, 5);
    QVERIFY(gx.codeno.isEmpty());   // only the numbers are filled
}

QTEST_MAIN(TestCodeScheme)
#include "tst_codescheme.moc"
