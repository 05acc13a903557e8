// What an employee carries for payment and tax: the ID card number checked by its check digit in
// the dialog's rule, the service and the import alike, and the numbers masked for operators
// without the right to see them, without a masked number ever overwriting a stored one.
#include "TestDb.h"

#include "platform/AppError.h"
#include "platform/Database.h"
#include "platform/WorkbookReader.h"
#include "services/CatalogueRules.h"
#include "services/Imports.h"
#include "services/PersonPrivate.h"
#include "services/Persons.h"
#include "store/MenuIds.h"
#include "store/Session.h"

#include <QtTest>

namespace {

// Builds an employee in department "01" with a fixed name and bank, so each check differs only in
// the employee number, ID card number and, optionally, the bank account, which defaults to empty.
TPerson person(const QString& psno, const QString& sfz, const QString& acct = QString())
{
    TPerson p;
    p.psno = psno;
    p.psname = QStringLiteral("张三");
    p.bmno = QStringLiteral("01");
    p.sfz = sfz;
    p.bankname = QStringLiteral("农业银行");
    p.bankacct = acct;
    return p;
}

// Returns the text of an AppError thrown by the call, or an empty string when it returns normally,
// so an empty result here means the call was accepted; other exception types are not caught.
QString failure(const std::function<void()>& run)
{
    try {
        run();
    } catch (const AppError& e) {
        return e.text();
    }
    return {};
}

QString stored(const QString& psno)
{
    // Reads the stored ID card number and bank account joined by "|"; with an empty account the
    // text ends in "|", and with both empty it is just "|".
    return RowText(QStringLiteral("select sfz, bankacct from person where psno = '%1'").arg(psno), QStringLiteral("|"));
}

} // namespace

class TestPersonPay : public QObject {
    Q_OBJECT
private slots:
    void idCard_data();
    void idCard();
    void importRefusesAlike();
    void maskedForOperatorsWithoutTheRight();
};

// Each row pairs an ID card number with the message every check must give, empty meaning accepted:
// an empty number is allowed, a trailing X passes in either case, and a wrong length is reported
// before anything else, as with the 15-digit form.
void TestPersonPay::idCard_data()
{
    QTest::addColumn<QString>("sfz");
    QTest::addColumn<QString>("problem");
    QTest::newRow("none") << "" << "";
    QTest::newRow("valid") << "440304199001011233" << "";
    QTest::newRow("check X") << "11010519491231002X" << "";
    QTest::newRow("check x in lower case") << "11010519491231002x" << "";
    QTest::newRow("wrong check digit") << "440304199001011234" << "身份证号校验位不正确";
    QTest::newRow("X where a digit belongs") << "44030419900101123X" << "身份证号校验位不正确";
    // Swapping "0101" to "1001" keeps the length and all digits but no longer matches the last
    // character, so only the check digit catches it.
    QTest::newRow("two digits swapped") << "440304199010011233" << "身份证号校验位不正确";
    QTest::newRow("old 15 digits") << "440304900101123" << "身份证号应为18位";
    QTest::newRow("19 characters") << "4403041990010112330" << "身份证号应为18位";
    // The capital O keeps the length at 18, so this row reaches the digit check rather than the
    // length check.
    QTest::newRow("letter inside") << "4403041990O1011233" << "身份证号前17位应为数字";
}

void TestPersonPay::idCard()
{
    QFETCH(QString, sfz);
    QFETCH(QString, problem);
    TestDb db;
    // The employee from the helper belongs to department "01", so it is inserted before any person
    // is checked or added.
    Db::Exec(QStringLiteral("insert into depart (bmno, bmname, pno, xlevel) values ('01', '生产部', '', 1)"));
    TPerson p = person(QStringLiteral("P1"), sfz);
    TrimPerson(p);
    // The rule, the entry check and AddPerson must all give the same text; AddPerson is given an
    // untrimmed copy, so it cannot rely on TrimPerson having been called.
    QCOMPARE(PersonProblem(p).text, problem);
    QCOMPARE(PersonEntryProblem(p).text, problem);
    QCOMPARE(failure([&] { AddPerson(person(QStringLiteral("P1"), sfz)); }), problem);
    // A refused number writes no row and an accepted one writes exactly one.
    QCOMPARE(RowText(QStringLiteral("select count(*) from person"), QString()), problem.isEmpty() ? "1" : "0");
    if (problem.isEmpty())
        QCOMPARE(stored(QStringLiteral("P1")), sfz.toUpper() + QStringLiteral("|"));
    // The space in "6228 48" makes the account invalid even though the ID card number is empty and
    // thus allowed.
    QCOMPARE(PersonProblem(person(QStringLiteral("P2"), QString(), QStringLiteral("6228 48"))).text,
             QStringLiteral("银行账号只能由数字组成"));
}

void TestPersonPay::importRefusesAlike()
{
    TestDb db;
    Db::Exec(QStringLiteral("insert into depart (bmno, bmname, pno, xlevel) values ('01', '生产部', '', 1)"));
    WorkbookSheet sheet;
    // The header row comes first; each later row is one employee, with the ID card number in the
    // ninth column.
    sheet.rows.push_back({"员工编码", "员工姓名", "拼音简码", "部门编码", "部门名称", "性别", "年龄", "职务", "身份证号",
                          "开户银行", "银行账号"});
    sheet.rows.push_back({"P1", "张三", "", "01", "", "", "", "", "11010519491231002X", "农业银行", "6228480012345678"});
    ImportList good(ImportKind::Persons);
    good.appendSheet(sheet, QStringLiteral("a.xls"));
    QCOMPARE(good.firstProblem(), QString());
    // The valid row passes the check, save reports one written row, and the ID card number, bank
    // and account are stored as given.
    QCOMPARE(good.save().written, 1);
    QCOMPARE(RowText(QStringLiteral("select sfz, bankname, bankacct from person where psno = 'P1'"), QStringLiteral("|")),
             QStringLiteral("11010519491231002X|农业银行|6228480012345678"));

    // The replacement row differs from the valid number only in its last character, "1" instead of
    // "X", so only the check digit is wrong.
    sheet.rows[1] = {"P2", "李四", "", "01", "", "", "", "", "110105194912310021", "", ""};
    ImportList bad(ImportKind::Persons);
    // The message names the file and both positions: data row 1 is sheet row 2 because the header
    // occupies sheet row 1.
    QCOMPARE(failure([&] { bad.appendSheet(sheet, QStringLiteral("b.xls")); }),
             QStringLiteral("b.xls：第1行（工作表第2行）身份证号校验位不正确"));
    // A refused sheet adds none of its rows to the list.
    QCOMPARE(bad.rowCount(), 0);
}

void TestPersonPay::maskedForOperatorsWithoutTheRight()
{
    TestDb db;
    Db::Exec(QStringLiteral("insert into depart (bmno, bmname, pno, xlevel) values ('01', '生产部', '', 1)"));
    AddPerson(person(QStringLiteral("P1"), QStringLiteral("440304199001011233"), QStringLiteral("6228480012345678")));
    // Before the operator is switched, the full ID card number is listed.
    QCOMPARE(GetPersonList(QString(), -1).value(0, QStringLiteral("sfz")).toString(), QStringLiteral("440304199001011233"));

    Db::Exec(QStringLiteral("insert into operator (operno, opername) values ('002', '李会计')"));
    CurrentOperNo = QStringLiteral("002");
    // Operator 002 holds the employee menu but not the private-data function, so the numbers come
    // back masked.
    GrantMenu(CurrentOperNo, kMenuPerson);
    const ResultSet masked = GetPersonList(QString(), -1);
    // The ID card number keeps its first six and last four characters around eight stars; the
    // 16-digit account keeps its last four behind twelve stars.
    QCOMPARE(masked.value(0, QStringLiteral("sfz")).toString(), QStringLiteral("440304********1233"));
    QCOMPARE(masked.value(0, QStringLiteral("bankacct")).toString(), QStringLiteral("************5678"));
    // The single-employee search masks the account the same way the list does.
    QCOMPARE(SearchPerson(QStringLiteral("P1"), -1).value(0, QStringLiteral("bankacct")).toString(),
             QStringLiteral("************5678"));

    // Saving the masked record back keeps the stored numbers; a new number typed in is stored.
    TPerson back = person(QStringLiteral("P1"), masked.value(0, QStringLiteral("sfz")).toString(),
                          masked.value(0, QStringLiteral("bankacct")).toString());
    // The name change gives the update something real to write while both numbers are still the
    // masked ones read back.
    back.psname = QStringLiteral("张叁");
    QCOMPARE(PersonEntryProblem(back).text, QString());
    UpdatePerson(back);
    // Saving the masks left both stored numbers unchanged.
    QCOMPARE(stored(QStringLiteral("P1")), QStringLiteral("440304199001011233|6228480012345678"));
    back.bankacct = QStringLiteral("6222020000001111");
    UpdatePerson(back);
    QCOMPARE(stored(QStringLiteral("P1")), QStringLiteral("440304199001011233|6222020000001111"));

    // A masked number that is not the stored one's mask, or on a new employee, is refused.
    back.sfz = QStringLiteral("110105********002X");
    // This is a masked form of a different number, not the mask of the stored one, so the update
    // is refused.
    QCOMPARE(failure([&] { UpdatePerson(back); }), QStringLiteral("身份证号不完整，请重新输入"));
    QCOMPARE(failure([&] { AddPerson(person(QStringLiteral("P2"), QString(), QStringLiteral("****1111"))); }),
             QStringLiteral("银行账号不完整，请重新输入"));
    // Neither refused call touched the stored numbers.
    QCOMPARE(stored(QStringLiteral("P1")), QStringLiteral("440304199001011233|6222020000001111"));

    // Adding the private-data function under the employee menu shows the full number again.
    GrantFunc(CurrentOperNo, kMenuPerson, kFuncPersonPrivate);
    QCOMPARE(GetPersonList(QString(), -1).value(0, QStringLiteral("sfz")).toString(), QStringLiteral("440304199001011233"));
    // CurrentOperNo is shared session state, so it is set back to "001" rather than left as "002".
    CurrentOperNo = QStringLiteral("001");
}

QTEST_GUILESS_MAIN(TestPersonPay)
#include "tst_personpay.moc"
