// The scan form driven as a keyboard-wedge scanner drives it, and the printed symbols read back.
#include "../services/TicketFixtures.h"
#include "MessageRecorder.h"
#include "TestDb.h"

#include "masterdata/PersonBadges.h"
#include "platform/ClientDataSet.h"
#include "platform/widgets/Barcode.h"
#include "platform/widgets/FileDialogs.h"
#include "platform/widgets/PrintOutput.h"
#include "services/Persons.h"
#include "platform/widgets/BarcodeCards.h"
#include "platform/widgets/DBGrid.h"
#include "production/ScanJj.h"
#include "production/TicketPrint.h"
#include "services/Tickets.h"

#include <QComboBox>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using namespace tickets;

namespace {

// A scanner types fast: one key event per character, then Enter, no pause.
void scan(QLineEdit* box, const QString& code)
{
    for (const QChar c : code)
        QTest::keyClick(box, c.toLatin1());
    QTest::keyClick(box, Qt::Key_Return);
}

QString decode(const QImage& image, const QString& file)
{
    image.save(file);
    QProcess zbar;
    zbar.start(QStringLiteral("zbarimg"), {QStringLiteral("--raw"), QStringLiteral("-q"), file});
    zbar.waitForFinished(30000);
    return QString::fromUtf8(zbar.readAllStandardOutput()).trimmed();
}

} // namespace

class TestScanForm : public QObject {
    Q_OBJECT
private slots:
    void wedgeScansBadgeThenStubs();
    void symbolsReadBackAsTheirCodes();
    void stubsAndBadgesPrintToPdf();
    void printDialogCutsVoidsAndWritesThePdf();
};

void TestScanForm::wedgeScansBadgeThenStubs()
{
    TestDb db;
    seedWorkshop();
    const int order = addOrder(25);
    CutBundles(order, 10);
    MessageRecorder boxes;
    TfrmScanJj form;
    form.resize(1000, 600);
    form.show();
    auto* box = form.findChild<QLineEdit*>(QStringLiteral("edtScan"));
    auto* signal = form.findChild<QLabel*>(QStringLiteral("lblSignal"));
    auto* day = form.findChild<QLabel*>(QStringLiteral("lblDay"));
    auto* grid = form.findChild<DBGrid*>(QStringLiteral("grid"));
    QSignalSpy spy(&form, &TfrmScanJj::scanned);

    // A stub before any badge is refused, without a box in the way of the next scan.
    const QString first = codeOf(order, 1, QStringLiteral("G02"));
    scan(box, first);
    QCOMPARE(spy.last().at(0).toBool(), false);
    QCOMPARE(signal->text(), QStringLiteral("✘ 请先扫描员工工牌"));

    scan(box, QStringLiteral("P001"));
    QCOMPARE(form.Worker(), QStringLiteral("P001"));
    scan(box, first);
    scan(box, codeOf(order, 1, QStringLiteral("G01")).toLower());   // typed by hand, any case
    QCOMPARE(spy.last().at(0).toBool(), true);
    QCOMPARE(grid->dataSet()->rowCount(), 2);
    QCOMPARE(day->text(), QStringLiteral("今日：2 笔，金额 7.50"));
    QVERIFY(box->text().isEmpty());

    scan(box, first);
    QCOMPARE(spy.last().at(0).toBool(), false);
    QVERIFY2(signal->text().startsWith(QStringLiteral("✘ 菲票已使用：") + first), qPrintable(signal->text()));
    QCOMPARE(grid->dataSet()->rowCount(), 2);
    QCOMPARE(boxes.count(), 0);

    // "撤销" takes back the last scan: its record goes and its stub opens again.
    form.findChild<QPushButton*>(QStringLiteral("btnUndo"))->click();
    QCOMPARE(grid->dataSet()->rowCount(), 1);
    QCOMPARE(day->text(), QStringLiteral("今日：1 笔，金额 2.50"));
    QCOMPARE(count(QStringLiteral("select count(*) from jjticket where state = 1")), 1);
    QCOMPARE(count(QStringLiteral("select count(*) from jjdata")), 1);
}

void TestScanForm::symbolsReadBackAsTheirCodes()
{
    if (QStandardPaths::findExecutable(QStringLiteral("zbarimg")).isEmpty())
        QSKIP("zbarimg (zbar-tools) is not installed");
    QTemporaryDir dir;
    for (const QString& code : {QStringLiteral("T000000001"), QStringLiteral("T123456789"), QStringLiteral("P001"),
                                QStringLiteral("a-Z_9")})
        QCOMPARE(decode(Code128Image(code, 3, 90), dir.filePath(code + QStringLiteral(".png"))), code);

    // A stub card as printed on an A4 sheet, at 300 dpi.
    TestDb db;
    seedWorkshop();
    const int order = addOrder(25);
    CutBundles(order, 10);
    const std::vector<BarcodeCard> cards = TicketCards(GetTicketStubs(order));
    QCOMPARE(int(cards.size()), 6);
    QCOMPARE(cards[4].lines.value(0).left(9), QStringLiteral("第3扎  5件  "));
    const double mm = 300 / 25.4;
    for (const BarcodeCard& card : {cards.front(), cards.back()}) {
        QImage image(int(196.0 / kCardColumns * mm), int(281.0 / kCardRows * mm), QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        PaintCard(painter, QRectF(0, 0, image.width(), image.height()), mm, card);
        painter.end();
        QCOMPARE(decode(image, dir.filePath(card.code + QStringLiteral("-card.png"))), card.code);
    }
}

void TestScanForm::stubsAndBadgesPrintToPdf()
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        QSKIP("pdftotext (poppler-utils) is not installed");
    TestDb db;
    seedWorkshop();
    const int order = addOrder(250);
    CutBundles(order, 10);   // 25 bundles, 50 stubs: three A4 sheets of 24
    QTemporaryDir dir;
    const std::vector<BarcodeCard> stubs = TicketCards(GetTicketStubs(order));
    int pages = 0;
    WritePrintPdf(dir.filePath(QStringLiteral("a4.pdf")), CardPageLayout(CardPaper::A4Sheet),
                  [&](QPrinter* p) { pages = PrintCards(p, stubs, CardPaper::A4Sheet); });
    QCOMPARE(pages, 3);
    WritePrintPdf(dir.filePath(QStringLiteral("label.pdf")), CardPageLayout(CardPaper::Label80),
                  [&](QPrinter* p) { pages = PrintCards(p, stubs, CardPaper::Label80); });
    QCOMPARE(pages, 50);
    QProcess text;
    text.start(QStringLiteral("pdftotext"), {dir.filePath(QStringLiteral("label.pdf")), QStringLiteral("-")});
    text.waitForFinished(30000);
    const QString all = QString::fromUtf8(text.readAllStandardOutput());
    QVERIFY(all.contains(stubs.back().code));
    QVERIFY(all.contains(QStringLiteral("第25扎")));
    QVERIFY2(all.contains(QStringLiteral("上领 数量 10")), qPrintable(all.left(200)));

    // Badges: employed staff only.
    ClientDataSet persons;
    persons.load(GetPersonList(QString(), -1));
    const std::vector<BarcodeCard> badges = BadgeCards(persons);
    QCOMPARE(int(badges.size()), 2);
    QCOMPARE(badges[0].code, QStringLiteral("P001"));
    QCOMPARE(badges[0].title, QStringLiteral("张三"));
}

void TestScanForm::printDialogCutsVoidsAndWritesThePdf()
{
    TestDb db;
    seedWorkshop();
    const int order = addOrder(25);
    MessageRecorder boxes;
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("stubs.pdf"));
    auto previous = FileDialogs::SetHandler([&](const FileDialogRequest&) { return FileDialogAnswer{pdf, {}}; });
    TfrmTicketPrint dialog(order, QStringLiteral("A1/衬衫"));
    auto* grid = dialog.findChild<DBGrid*>(QStringLiteral("grid"));
    dialog.findChild<QLineEdit*>(QStringLiteral("edtBundle"))->setText(QStringLiteral("10"));
    dialog.findChild<QPushButton*>(QStringLiteral("btnCut"))->click();
    QCOMPARE(boxes.last().text, QStringLiteral("已分3扎"));
    QCOMPARE(grid->dataSet()->rowCount(), 3);
    dialog.findChild<QPushButton*>(QStringLiteral("btnCut"))->click();
    QCOMPARE(boxes.last().text, QStringLiteral("订单数量已全部分扎"));

    grid->setCurrentRow(2);
    dialog.findChild<QPushButton*>(QStringLiteral("btnVoid"))->click();   // the recorder answers Yes
    QCOMPARE(grid->dataSet()->value(2, QStringLiteral("voidcount")).toInt(), 2);
    // The current bundle alone: bundle 3 is void, nothing to print.
    dialog.findChild<QComboBox*>(QStringLiteral("cboWhich"))->setCurrentIndex(1);
    dialog.findChild<QPushButton*>(QStringLiteral("btnPdf"))->click();
    QCOMPARE(boxes.last().text, QStringLiteral("没有可打印的菲票"));
    dialog.findChild<QComboBox*>(QStringLiteral("cboWhich"))->setCurrentIndex(0);
    dialog.findChild<QPushButton*>(QStringLiteral("btnPdf"))->click();
    QCOMPARE(boxes.last().text, QStringLiteral("导出完成"));
    QVERIFY(QFileInfo(pdf).size() > 0);
    FileDialogs::SetHandler(std::move(previous));
}

QTEST_MAIN(TestScanForm)
#include "tst_scanform.moc"
