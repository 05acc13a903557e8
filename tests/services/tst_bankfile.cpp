// The bank payment file of a saved month: who is paid and who is left out, the count and the
// total against the sheet, and each format read back by the program's own readers.
#include "TestDb.h"

#include "platform/AppError.h"
#include "platform/Database.h"
#include "platform/WorkbookReader.h"
#include "services/BankFile.h"
#include "services/Gzdata.h"
#include "services/Gzxm.h"
#include "store/MenuIds.h"
#include "store/Session.h"

#include <QFile>
#include <QStringDecoder>
#include <QtTest>

namespace {

// Runs the callable and returns the text of the AppError it throws, or an empty string when it
// returns normally; any other exception is not caught here and still fails the test.
QString failure(const std::function<void()>& run)
{
    try {
        run();
    } catch (const AppError& e) {
        return e.text();
    }
    return {};
}

// Five employees of May: P04 has left but was paid in May, P03 has no account, P05 earned nothing.
void month()
{
    // Every employee is in department 01 and has state 0 while the sheet is built. The loop below
    // fills five sheet rows from these five people.
    Db::Exec(QStringLiteral("insert into depart (bmno, bmname, pno, xlevel) values ('01', '生产部', '', 1)"));
    Db::Exec(QStringLiteral(
        "insert into person (psno, psname, bmno, state, sfz, bankacct) values "
        "('P01', '张三', '01', 0, '440304199001011233', '6228480012345678'), "
        "('P02', '李四, 小李', '01', 0, '', '6222020000001111'), ('P03', '王五', '01', 0, '', ''), "
        "('P04', '赵六', '01', 0, '', '6217000000002222'), ('P05', '孙七', '01', 0, '', '6217000000003333')"));
    // This is the one wage item added here. The rest of the file reads and writes it as the
    // sheet's f01 column.
    TGzxm net;
    net.xmname = QStringLiteral("实发工资");
    AddGzxm(net);
    GzMonthSheet sheet = LoadGzdataMonth(2026, 5);
    // The amounts are taken in row order P01 to P05. P02's 3000.004 has to come out as 3000.0,
    // P03's 2800 is dropped for the missing account, and P05's 0 is dropped for its amount. That
    // leaves 4321.5 + 3000 + 1999.99 = 9321.49.
    const double amounts[] = {4321.5, 3000.004, 2800, 1999.99, 0};
    for (int r = 0; r < 5; ++r)
        sheet.data.rows[size_t(r)][sheet.data.columnIndex(QStringLiteral("f01"))] = amounts[r];
    SaveGzdata(2026, 5, sheet.data);
    // P04 is marked as left only after the save, so the saved month still holds P04's amount.
    Db::Exec(QStringLiteral("update person set state = 1 where psno = 'P04'"));
}

} // namespace

class TestBankFile : public QObject {
    Q_OBJECT
private slots:
    void paymentOfTheMonth();
    void filesReadBack_data();
    void filesReadBack();
    void layoutRemembered();
};

void TestBankFile::paymentOfTheMonth()
{
    TestDb db;
    month();
    const BankPayment pay = GetBankPayment(2026, 5, QStringLiteral("f01"));
    // P01, P02 and P04 are paid, in that order.
    QCOMPARE(pay.lines.size(), size_t(3));
    QCOMPARE(pay.lines[2].psno, QStringLiteral("P04"));   // a leaver paid in the month is paid
    QCOMPARE(pay.lines[1].amount, 3000.0);
    QCOMPARE(pay.total, 9321.49);
    QCOMPARE(pay.leftOut.size(), size_t(2));
    QCOMPARE(pay.leftOut[0].psno + pay.leftOut[0].reason, QStringLiteral("P03没有银行账号"));
    QCOMPARE(pay.leftOut[1].psno + pay.leftOut[1].reason, QStringLiteral("P05金额为0"));

    QCOMPARE(failure([] { GetBankPayment(2026, 5, QStringLiteral("f09")); }), QStringLiteral("2026年5月的工资表中没有项目 f09"));
    // June has no saved sheet. That gives the same message as an item missing from a saved month.
    QCOMPARE(failure([] { GetBankPayment(2026, 6, QStringLiteral("f01")); }), QStringLiteral("2026年6月的工资表中没有项目 f01"));

    // The numbers in full need the right to see them.
    Db::Exec(QStringLiteral("insert into operator (operno, opername) values ('002', '李会计')"));
    // The permission check follows the global CurrentOperNo. Operator 002 with only the wage-sheet
    // menu is refused, and is let through once the private function of the person menu is granted
    // too.
    CurrentOperNo = QStringLiteral("002");
    GrantMenu(CurrentOperNo, kMenuGzdata);
    QCOMPARE(failure([] { GetBankPayment(2026, 5, QStringLiteral("f01")); }), QStringLiteral("无操作权限"));
    GrantFunc(CurrentOperNo, kMenuPerson, kFuncPersonPrivate);
    QCOMPARE(GetBankPayment(2026, 5, QStringLiteral("f01")).lines.size(), size_t(3));
    // Put back to 001 so that the shared global does not carry 002 into the next test function.
    CurrentOperNo = QStringLiteral("001");
}

void TestBankFile::filesReadBack_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<bool>("header");
    // One row per format. Each file type is checked once with a title row and once without.
    QTest::newRow("xlsx") << int(BankFileFormat::Xlsx) << true;
    QTest::newRow("xls without titles") << int(BankFileFormat::Xls) << false;
    QTest::newRow("csv utf-8") << int(BankFileFormat::CsvUtf8) << true;
    QTest::newRow("csv gbk without titles") << int(BankFileFormat::CsvGbk) << false;
}

void TestBankFile::filesReadBack()
{
    QFETCH(int, format);
    QFETCH(bool, header);
    TestDb db;
    month();
    BankFileLayout layout;
    layout.format = BankFileFormat(format);
    layout.headerRow = header;
    // The readers below take cells 1 to 5 in this same column order.
    layout.columns = {BankColumn::Name, BankColumn::Account, BankColumn::Amount, BankColumn::IdCard, BankColumn::Remark};
    layout.remark = QStringLiteral("5月工资");
    const BankPayment pay = GetBankPayment(2026, 5, QStringLiteral("f01"));
    const QString path = db.dir() + QStringLiteral("/bank") + BankFileSuffix(layout.format);
    WriteBankFile(path, pay, layout);

    std::vector<QStringList> rows;
    if (layout.format == BankFileFormat::Xlsx || layout.format == BankFileFormat::Xls) {
        const WorkbookSheet sheet = ReadWorkbook(path);
        // Workbook rows and columns are counted from 1. A title row, when written, is row 1.
        for (int r = 1; r <= sheet.rowCount(); ++r) {
            QStringList cells;
            for (int c = 1; c <= 5; ++c)
                cells << sheet.cell(r, c);
            rows.push_back(cells);
        }
    } else {
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QByteArray bytes = file.readAll();
        const bool utf8 = layout.format == BankFileFormat::CsvUtf8;
        // A UTF-8 file has to start with the three-byte byte-order mark, which is cut off before
        // decoding. A GBK file must not have it.
        QCOMPARE(bytes.startsWith("\xEF\xBB\xBF"), utf8);
        QStringDecoder decoder(utf8 ? "UTF-8" : "GBK");
        const QString text = decoder.decode(utf8 ? bytes.mid(3) : bytes);
        // Every line ends in CRLF, the last one included. SkipEmptyParts drops the empty piece
        // after the final break.
        QVERIFY(text.endsWith(QStringLiteral("\r\n")));
        for (const QString& line : text.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)) {
            // The one name with a comma is quoted; split the rest plainly.
            QString rest = line;
            QStringList cells;
            if (rest.startsWith(QLatin1Char('"'))) {
                // Only the first cell is read as quoted. Its closing quote is followed by a comma,
                // so end points at that quote, the name lies between the quotes, and the rest
                // starts two characters after end.
                const qsizetype end = rest.indexOf(QStringLiteral("\","));
                cells << rest.mid(1, end - 1);
                rest = rest.mid(end + 2);
            } else {
                cells << rest.section(QLatin1Char(','), 0, 0);
                rest = rest.section(QLatin1Char(','), 1);
            }
            cells << rest.split(QLatin1Char(','));
            rows.push_back(cells);
        }
    }
    // One row per paid line, plus the title row when the layout asks for one.
    QCOMPARE(rows.size(), pay.lines.size() + (header ? 1 : 0));
    if (header)
        QCOMPARE(rows[0], (QStringList{"户名", "银行账号", "金额", "身份证号", "备注"}));
    double total = 0;
    for (size_t i = 0; i < pay.lines.size(); ++i) {
        const QStringList& cells = rows[i + (header ? 1 : 0)];
        QCOMPARE(cells[0], pay.lines[i].psname);
        QCOMPARE(cells[1], pay.lines[i].account);   // every digit, as text
        total += cells[2].toDouble();
        QCOMPARE(cells[3], pay.lines[i].sfz);
        QCOMPARE(cells[4], QStringLiteral("5月工资"));
    }
    QCOMPARE(rows[header ? 1 : 0][0], QStringLiteral("张三"));
    QCOMPARE(rows[header ? 2 : 1][0], QStringLiteral("李四, 小李"));
    // The sum of the amounts read back as text is rounded to cents before it is compared. Adding
    // parsed values such as 4321.5 + 3000 + 1999.99 can carry binary rounding error.
    QCOMPARE(std::round(total * 100) / 100, 9321.49);
}

void TestBankFile::layoutRemembered()
{
    BankFileLayout layout;
    // Every field is moved away from its default and the remark holds a semicolon. Comparing the
    // texts then shows that each field survives BankFileLayoutText followed by
    // ParseBankFileLayout.
    layout.columns = {BankColumn::Amount, BankColumn::Account};
    layout.headerRow = false;
    layout.format = BankFileFormat::CsvGbk;
    layout.remark = QStringLiteral("工资;奖金");
    const BankFileLayout back = ParseBankFileLayout(BankFileLayoutText(layout));
    QCOMPARE(BankFileLayoutText(back), BankFileLayoutText(layout));
    QCOMPARE(back.columns.size(), size_t(2));
    // Text that does not parse yields the default layout.
    QCOMPARE(BankFileLayoutText(ParseBankFileLayout(QStringLiteral("nonsense"))), BankFileLayoutText(BankFileLayout()));
}

QTEST_GUILESS_MAIN(TestBankFile)
#include "tst_bankfile.moc"
