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
#include "platform/widgets/ScanSound.h"
#include "production/ScanJj.h"
#include "production/TicketPrint.h"
#include "services/Scans.h"
#include "services/Settings.h"
#include "services/Tickets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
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

#include <cstring>

using namespace tickets;

namespace {

// A scanner types fast: one key event per character, then Enter, no pause.
void scan(QLineEdit* box, const QString& code)
{
    // Each character goes to the box as its own key press, as the scanner types it. The codes used
    // here are ASCII, so toLatin1 gives the key for every character, and Enter is what makes the
    // form take the code.
    for (const QChar c : code)
        QTest::keyClick(box, c.toLatin1());
    QTest::keyClick(box, Qt::Key_Return);
}

// Writes the image to the file, in the format its .png suffix names, and reads it back with the
// zbarimg decoder. --raw prints only the decoded text and -q drops the status lines, so the
// trimmed output equals the code when the symbol reads and is empty when nothing decodes.
QString decode(const QImage& image, const QString& file)
{
    image.save(file);
    QProcess zbar;
    zbar.start(QStringLiteral("zbarimg"), {QStringLiteral("--raw"), QStringLiteral("-q"), file});
    // Waits at most 30 seconds for the decoder before reading what it printed.
    zbar.waitForFinished(30000);
    return QString::fromUtf8(zbar.readAllStandardOutput()).trimmed();
}

} // namespace

class TestScanForm : public QObject {
    Q_OBJECT
private slots:
    void wedgeScansBadgeThenStubs();
    void dayFigureAgreesWithTheRecords();
    void tonesAreShortAndDistinct_data();
    void tonesAreShortAndDistinct();
    void soundSwitchIsKeptAndASilentDeskNeverWaits();
    void symbolsReadBackAsTheirCodes();
    void stubsAndBadgesPrintToPdf();
    void printDialogCutsVoidsAndWritesThePdf();
};

// Drives the form only through its widgets: keys into the scan box, the undo button, and the
// labels, grid and scanned signal read back. An order of 25 cut into bundles of 10 gives three
// bundles, and P001 is a badge from the seeded workshop.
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
    // Each emission of scanned carries, as its first argument, whether the scan was taken; the
    // checks read the last one.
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
    // Worked figure: bundle 1 at G02 (2.50) and at G01 (10 × 0.5 = 5.00) make 2 records and 7.50
    // for the day. The undo below drops the G01 scan and brings it back to 2.50.
    QCOMPARE(day->text(), QStringLiteral("今日：2 笔，金额 7.50"));
    // The box is emptied after each scan it takes, so the next scanner burst starts from nothing.
    QVERIFY(box->text().isEmpty());

    // The same stub a second time is refused as already used. The row count stays at 2 and no
    // message box is raised; only the signal label shows the refusal.
    scan(box, first);
    QCOMPARE(spy.last().at(0).toBool(), false);
    QVERIFY2(signal->text().startsWith(QStringLiteral("✘ 菲票已使用：") + first), qPrintable(signal->text()));
    QCOMPARE(grid->dataSet()->rowCount(), 2);
    QCOMPARE(boxes.count(), 0);

    // "撤销" takes back the last scan: its record goes and its stub opens again.
    form.findChild<QPushButton*>(QStringLiteral("btnUndo"))->click();
    QCOMPARE(grid->dataSet()->rowCount(), 1);
    QCOMPARE(day->text(), QStringLiteral("今日：1 笔，金额 2.50"));
    // Checked in the tables as well as the grid: one stub back at state 1 and one jjdata record
    // left.
    QCOMPARE(count(QStringLiteral("select count(*) from jjticket where state = 1")), 1);
    QCOMPARE(count(QStringLiteral("select count(*) from jjdata")), 1);
}

// The day's count and amount are read at the badge and then added to by the scans: after every
// step they must be what the records say, including records keyed by hand before the badge; an
// undo reads the day again, so it also shows what another desk changed meanwhile.
void TestScanForm::dayFigureAgreesWithTheRecords()
{
    TestDb db;
    seedWorkshop();
    const int order = addOrder(25);
    CutBundles(order, 10);
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    // Two hand-keyed records for P001 go in before any badge. The one dated today (1.11) must be
    // picked up at the badge, and the one on a fixed other day (9.99) must stay out of the day's
    // figure.
    sql(QStringLiteral("insert into jjdata (pid, xid, jjtype, pstype, djno, djdate, psno, bmno, sl, je)"
                       " values (900, 900, '202', '301', 'X900', '%1 00:00:00', 'P001', '01', 3, 1.11),"
                       " (901, 901, '202', '301', 'X901', '2026-01-01 00:00:00', 'P001', '01', 3, 9.99)").arg(today));
    MessageRecorder boxes;
    TfrmScanJj form;
    auto* day = form.findChild<QLabel*>(QStringLiteral("lblDay"));
    auto* undo = form.findChild<QPushButton*>(QStringLiteral("btnUndo"));
    // Checks the label twice. One check is against GetScanDayTotal for the worker and today,
    // formatted with two decimals as the form formats it; the other is against the literal text,
    // so both the form and the stored records are pinned.
    auto agrees = [&](const QString& psno, const QString& shown) {
        const ScanDayTotal t = GetScanDayTotal(psno, today);
        QCOMPARE(day->text(), QStringLiteral("今日：%1 笔，金额 %2").arg(t.count).arg(t.je, 0, 'f', 2));
        QCOMPARE(day->text(), shown);
    };

    QVERIFY(form.Scan(QStringLiteral("P001")));
    // At the badge the day holds only the hand record: 1 record, 1.11.
    agrees(QStringLiteral("P001"), QStringLiteral("今日：1 笔，金额 1.11"));
    QVERIFY(form.Scan(codeOf(order, 1, QStringLiteral("G02"))));   // 20 × 0.125
    QVERIFY(form.Scan(codeOf(order, 3, QStringLiteral("G01"))));   // 5 × 0.5
    // 1.11 + 2.50 + 2.50 = 6.11 over 3 records.
    agrees(QStringLiteral("P001"), QStringLiteral("今日：3 笔，金额 6.11"));
    QVERIFY(!form.Scan(codeOf(order, 1, QStringLiteral("G02"))));  // refused: nothing changes
    agrees(QStringLiteral("P001"), QStringLiteral("今日：3 笔，金额 6.11"));
    // Another desk changes the first scan's record; the undo of the last shows the day as stored.
    const ClientDataSet* scans = form.findChild<DBGrid*>(QStringLiteral("grid"))->dataSet();
    // Changes the first scan's stored amount from 2.50 to 3.5 without the form knowing; the jjdjno
    // of grid row 0 names that record.
    sql(QStringLiteral("update jjdata set je = 3.5 where djno = '%1'")
            .arg(scans->value(0, QStringLiteral("jjdjno")).toString()));
    undo->click();
    // The undo drops the last scan (2.50) and reads the day again: 1.11 + 3.5 = 4.61 over 2
    // records, rather than 6.11 − 2.50 = 3.61.
    agrees(QStringLiteral("P001"), QStringLiteral("今日：2 笔，金额 4.61"));

    // Another worker: his own day; undoing the first worker's scan leaves it alone.
    QVERIFY(form.Scan(QStringLiteral("P002")));
    agrees(QStringLiteral("P002"), QStringLiteral("今日：0 笔，金额 0.00"));
    // With P002's badge current, the undo removes P001's remaining scan, as the 1.11 shown for
    // P001 at the end proves. P002's figure stays at 0.
    undo->click();
    agrees(QStringLiteral("P002"), QStringLiteral("今日：0 笔，金额 0.00"));
    QVERIFY(form.Scan(codeOf(order, 2, QStringLiteral("G01"))));
    // Bundle 2 at G01 is 10 × 0.5 = 5.00.
    agrees(QStringLiteral("P002"), QStringLiteral("今日：1 笔，金额 5.00"));
    QVERIFY(form.Scan(QStringLiteral("P001")));
    // Back at P001 only the hand record is left, since both of his scans were undone.
    agrees(QStringLiteral("P001"), QStringLiteral("今日：1 笔，金额 1.11"));
}

// Each tone in each sample layout an output may ask for: short, not clipped, starting and ending
// at rest, and told apart by pitch and length.
void TestScanForm::tonesAreShortAndDistinct_data()
{
    // The rows cover all four sample layouts, each at a different rate and channel count.
    QTest::addColumn<int>("rate");
    QTest::addColumn<int>("channels");
    QTest::addColumn<int>("sample");
    QTest::newRow("16-bit mono 22050") << 22050 << 1 << int(ToneSample::Int16);
    QTest::newRow("float stereo 48000") << 48000 << 2 << int(ToneSample::Float);
    QTest::newRow("32-bit stereo 44100") << 44100 << 2 << int(ToneSample::Int32);
    QTest::newRow("8-bit mono 8000") << 8000 << 1 << int(ToneSample::UInt8);
}

void TestScanForm::tonesAreShortAndDistinct()
{
    QFETCH(int, rate);
    QFETCH(int, channels);
    QFETCH(int, sample);
    const ToneFormat format{rate, channels, ToneSample(sample)};
    // UInt8 takes 1 byte, Int16 takes 2, and Int32 and Float take 4. A frame holds one sample per
    // channel, so float stereo is 8 bytes.
    const int bytesPerSample = format.sample == ToneSample::UInt8 ? 1 : format.sample == ToneSample::Int16 ? 2 : 4;
    const int bytesPerFrame = bytesPerSample * channels;
    // A sample of the first channel as -1 … 1.
    auto valueAt = [&](const char* at) -> double {
        // Unsigned 8-bit is centred at 128, and integer samples are divided by their largest
        // positive value. memcpy reads the bytes without needing an aligned pointer, in the
        // machine's byte order.
        switch (format.sample) {
        case ToneSample::UInt8:
            return (double(quint8(*at)) - 128) / 127;
        case ToneSample::Int16: {
            qint16 v;
            std::memcpy(&v, at, sizeof v);
            return v / 32767.0;
        }
        case ToneSample::Int32: {
            qint32 v;
            std::memcpy(&v, at, sizeof v);
            return v / 2147483647.0;
        }
        case ToneSample::Float: {
            float v;
            std::memcpy(&v, at, sizeof v);
            return v;
        }
        }
        // Reached only for a sample kind outside the four cases.
        return 0;
    };
    // What is measured in one tone: its length in milliseconds, its largest magnitude, the largest
    // magnitude of its first and last frame, and its sign changes.
    struct Heard {
        double ms = 0;
        double peak = 0;
        double edge = 0;
        int crossings = 0;
    };
    auto hear = [&](ScanTone tone) {
        const QByteArray bytes = ScanToneSamples(tone, format);
        // QCOMPARE returns from the function it sits in, and hear must return a Heard, so the
        // check goes in a lambda returning void. A failure still marks the test as failed.
        [&] { QCOMPARE(bytes.size() % bytesPerFrame, 0); }();
        const int frames = int(bytes.size() / bytesPerFrame);
        Heard h;
        // Example: 4410 frames at 44100 Hz is 100 ms.
        h.ms = 1000.0 * frames / rate;
        double last = 0;
        for (int i = 0; i < frames; ++i) {
            const double v = valueAt(bytes.constData() + qsizetype(i) * bytesPerFrame);
            h.peak = std::max(h.peak, std::abs(v));
            // Zero samples do not reset last, so a wave that passes through an exact 0 counts one
            // crossing, not none.
            if ((last < 0 && v > 0) || (last > 0 && v < 0))
                ++h.crossings;
            if (v != 0)
                last = v;
            // Only the first and last frame feed edge, so a tone that starts or stops mid-swing
            // gives a click and fails the 0.02 bound.
            if (i == 0 || i == frames - 1)
                h.edge = std::max(h.edge, std::abs(v));
        }
        return h;
    };
    const Heard yes = hear(ScanTone::Accepted);
    const Heard no = hear(ScanTone::Refused);
    // The accepted tone must last 50 to 150 ms and the refusal 200 to 400 ms, so their lengths
    // never overlap.
    QVERIFY2(yes.ms >= 50 && yes.ms <= 150, qPrintable(QString::number(yes.ms)));
    QVERIFY2(no.ms >= 200 && no.ms <= 400, qPrintable(QString::number(no.ms)));
    for (const Heard& h : {yes, no}) {
        QVERIFY2(h.peak > 0.3 && h.peak < 0.9, qPrintable(QString::number(h.peak)));
        QVERIFY2(h.edge < 0.02, qPrintable(QString::number(h.edge)));
    }
    // Two crossings a period: the accepted chirp is high, the refusal low.
    const double yesHz = yes.crossings / 2.0 / (yes.ms / 1000);
    // Only the 240 ms of sound is counted, not the full length with the gap between the buzzes.
    // For example, 150 crossings give 150 / 2 / 0.24 = 312.5 Hz.
    const double noHz = no.crossings / 2.0 / (240.0 / 1000);   // two buzzes of 120 ms
    QVERIFY2(yesHz > 1500 && yesHz < 2000, qPrintable(QString::number(yesHz)));
    QVERIFY2(noHz > 280 && noHz < 380, qPrintable(QString::number(noHz)));

    // A rate of 0, or no channels, yields no samples at all.
    QVERIFY(ScanToneSamples(ScanTone::Accepted, {0, 1, ToneSample::Int16}).isEmpty());
    QVERIFY(ScanToneSamples(ScanTone::Refused, {22050, 0, ToneSample::Int16}).isEmpty());
}

// "声音" is this desk's setting, kept for the next opening; with no sound output (a test run has
// none) scans go on as fast as before, with nothing shown and nothing thrown.
void TestScanForm::soundSwitchIsKeptAndASilentDeskNeverWaits()
{
    TestDb db;
    seedWorkshop();
    // 250 pieces here, so the order has bundles enough for every scan below.
    const int order = addOrder(250);
    CutBundles(order, 10);
    MessageRecorder boxes;
    {
        TfrmScanJj form;
        auto* sound = form.findChild<QCheckBox*>(QStringLiteral("chkSound"));
        // The box starts checked here; the clicks below turn it off and then on again.
        QVERIFY(sound->isChecked());
        QVERIFY(form.Scan(QStringLiteral("P001")));
        QElapsedTimer timer;
        timer.start();
        QVERIFY(form.Scan(codeOf(order, 1, QStringLiteral("G02"))));
        QVERIFY(!form.Scan(codeOf(order, 1, QStringLiteral("G02"))));
        QVERIFY(form.Scan(codeOf(order, 2, QStringLiteral("G02"))));
        // Three scans, one of them refused, must take under 2 seconds in all, so a scan is not
        // held up by its tone.
        QVERIFY2(timer.elapsed() < 2000, qPrintable(QString::number(timer.elapsed())));
        // Where this machine has an output the tones go to it; where not, nothing else happens.
        QCOMPARE(form.findChild<ScanSound*>()->lastPlayed(), ScanSound::OutputPresent());
        sound->click();
        // Unchecking writes the setting at once: Workstation::ScanSounds reads false while the
        // form is still open.
        QVERIFY(!Workstation::ScanSounds());
    }
    // Closing the form at the end of the block raised no message box.
    QCOMPARE(boxes.count(), 0);
    TfrmScanJj again;
    auto* sound = again.findChild<QCheckBox*>(QStringLiteral("chkSound"));
    // A new form reads the stored setting back as unchecked.
    QVERIFY(!sound->isChecked());
    sound->click();
    QVERIFY(Workstation::ScanSounds());
}

void TestScanForm::symbolsReadBackAsTheirCodes()
{
    // Skipped rather than failed where the decoder is not installed.
    if (QStandardPaths::findExecutable(QStringLiteral("zbarimg")).isEmpty())
        QSKIP("zbarimg (zbar-tools) is not installed");
    QTemporaryDir dir;
    // Stub-like, badge-like and mixed-case codes with '-' and '_' are each drawn by Code128Image
    // and read back by zbar.
    for (const QString& code : {QStringLiteral("T000000001"), QStringLiteral("T123456789"), QStringLiteral("P001"),
                                QStringLiteral("a-Z_9")})
        QCOMPARE(decode(Code128Image(code, 3, 90), dir.filePath(code + QStringLiteral(".png"))), code);

    // A stub card as printed on an A4 sheet, at 300 dpi.
    TestDb db;
    seedWorkshop();
    const int order = addOrder(25);
    CutBundles(order, 10);
    const std::vector<BarcodeCard> cards = TicketCards(GetTicketStubs(order));
    // 25 pieces in bundles of 10 make 3 bundles with two cards each, so 6 cards. cards[4] belongs
    // to bundle 3 with its 5 pieces.
    QCOMPARE(int(cards.size()), 6);
    QCOMPARE(cards[4].lines.value(0).left(9), QStringLiteral("第3扎  5件  "));
    // Pixels per millimetre at 300 dpi, about 11.81.
    const double mm = 300 / 25.4;
    for (const BarcodeCard& card : {cards.front(), cards.back()}) {
        // The image is 196 mm divided by kCardColumns wide and 281 mm divided by kCardRows high,
        // converted to pixels.
        QImage image(int(196.0 / kCardColumns * mm), int(281.0 / kCardRows * mm), QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        // The card fills the whole image. mm is passed so that sizes given in millimetres come out
        // right at 300 dpi; both the first and the last card are checked.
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
    // The callback gets a printer that writes this PDF with the chosen page layout, and PrintCards
    // returns the number of pages it made.
    WritePrintPdf(dir.filePath(QStringLiteral("a4.pdf")), CardPageLayout(CardPaper::A4Sheet),
                  [&](QPrinter* p) { pages = PrintCards(p, stubs, CardPaper::A4Sheet); });
    QCOMPARE(pages, 3);
    WritePrintPdf(dir.filePath(QStringLiteral("label.pdf")), CardPageLayout(CardPaper::Label80),
                  [&](QPrinter* p) { pages = PrintCards(p, stubs, CardPaper::Label80); });
    // One stub per label page gives 50 pages.
    QCOMPARE(pages, 50);
    QProcess text;
    // Given "-" as its output, pdftotext writes the extracted text to its standard output.
    text.start(QStringLiteral("pdftotext"), {dir.filePath(QStringLiteral("label.pdf")), QStringLiteral("-")});
    text.waitForFinished(30000);
    const QString all = QString::fromUtf8(text.readAllStandardOutput());
    QVERIFY(all.contains(stubs.back().code));
    QVERIFY(all.contains(QStringLiteral("第25扎")));
    // On failure, the first 200 characters of the text are printed to show what came out.
    QVERIFY2(all.contains(QStringLiteral("上领 数量 10")), qPrintable(all.left(200)));

    // Badges: employed staff only.
    ClientDataSet persons;
    persons.load(GetPersonList(QString(), -1));
    const std::vector<BarcodeCard> badges = BadgeCards(persons);
    QCOMPARE(int(badges.size()), 2);
    // The first badge carries the person's number as its code and the name as its title.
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
    // The file-dialog handler is replaced so the export gets the temporary path without a real
    // dialog. SetHandler returns the previous handler, which is put back at the end.
    auto previous = FileDialogs::SetHandler([&](const FileDialogRequest&) { return FileDialogAnswer{pdf, {}}; });
    TfrmTicketPrint dialog(order, QStringLiteral("A1/衬衫"));
    auto* grid = dialog.findChild<DBGrid*>(QStringLiteral("grid"));
    dialog.findChild<QLineEdit*>(QStringLiteral("edtBundle"))->setText(QStringLiteral("10"));
    dialog.findChild<QPushButton*>(QStringLiteral("btnCut"))->click();
    // 25 pieces in bundles of 10 give 3 bundles, listed in the grid.
    QCOMPARE(boxes.last().text, QStringLiteral("已分3扎"));
    QCOMPARE(grid->dataSet()->rowCount(), 3);
    // A second cut finds nothing of the order left and adds no rows.
    dialog.findChild<QPushButton*>(QStringLiteral("btnCut"))->click();
    QCOMPARE(boxes.last().text, QStringLiteral("订单数量已全部分扎"));

    grid->setCurrentRow(2);
    dialog.findChild<QPushButton*>(QStringLiteral("btnVoid"))->click();   // the recorder answers Yes
    // Voiding bundle 3 voids both of its stubs, so voidcount is 2.
    QCOMPARE(grid->dataSet()->value(2, QStringLiteral("voidcount")).toInt(), 2);
    // The current bundle alone: bundle 3 is void, nothing to print.
    dialog.findChild<QComboBox*>(QStringLiteral("cboWhich"))->setCurrentIndex(1);
    dialog.findChild<QPushButton*>(QStringLiteral("btnPdf"))->click();
    QCOMPARE(boxes.last().text, QStringLiteral("没有可打印的菲票"));
    dialog.findChild<QComboBox*>(QStringLiteral("cboWhich"))->setCurrentIndex(0);
    // With the first choice the export goes ahead and writes a non-empty file.
    dialog.findChild<QPushButton*>(QStringLiteral("btnPdf"))->click();
    QCOMPARE(boxes.last().text, QStringLiteral("导出完成"));
    QVERIFY(QFileInfo(pdf).size() > 0);
    FileDialogs::SetHandler(std::move(previous));
}

QTEST_MAIN(TestScanForm)
#include "tst_scanform.moc"
