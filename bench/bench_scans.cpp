// Scanning at shop-floor speed: stubs scanned into the scan form (badge, then stubs, each one
// stored as a by-order record and shown) over a month already holding 300,000 records, beside
// ScanTicket and SaveJjdata alone and the day-total read the form once made after every scan; and
// 5,000 stubs printed to a PDF, with its time and size.
//   bench_scans [records in the month] [scans]
#include "BenchSql.h"
#include "BenchTimer.h"

#include "platform/Database.h"
#include "platform/DateText.h"
#include "platform/Numbers.h"
#include "platform/widgets/BarcodeCards.h"
#include "platform/widgets/PrintOutput.h"
#include "platform/widgets/ScanSound.h"
#include "production/ScanJj.h"
#include "production/TicketPrint.h"
#include "services/Djdata.h"
#include "services/Jjdata.h"
#include "services/Scans.h"
#include "services/Tickets.h"
#include "store/DBFun.h"
#include "store/Session.h"
#include "SampleWorkshop.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QPrinter>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr int kYear = 2023;

// A new order of the product with the longest route, cut into bundles of ten, with at least
// `stubs` stubs; its pid.
int orderWithStubs(const QString& spno, int lines, int stubs)
{
    TDjdata d;
    d.djdate = DateText(QDate(kYear, 1, 10));
    d.orderno = QStringLiteral("BENCH");
    d.spno = spno;
    d.spsl = 10.0 * ((stubs + lines - 1) / lines + 1);   // one stub per line in each bundle of ten
    const int pid = SaveDjdata(kSaveAdd, d);
    GenerateDjdataGx(pid);
    CutBundles(pid, 10);
    return pid;
}

// The offscreen platform says so each time a label's new text changes the window's size hints.
QtMessageHandler standardHandler = nullptr;

void quietSizeHints(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (text.contains(QLatin1String("propagateSizeHints")))
        return;
    if (standardHandler)
        standardHandler(type, context, text);
    else
        std::fprintf(stderr, "%s\n", qPrintable(text));
}

} // namespace

int main(int argc, char** argv)
{
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    standardHandler = qInstallMessageHandler(quietSizeHints);
    const int records = argc > 1 ? std::atoi(argv[1]) : 300000;
    const int scans = argc > 2 ? std::atoi(argv[2]) : 10000;

    QTemporaryDir dir;
    SampleOptions options;
    options.records = records;
    options.employees = 600;
    options.year = kYear;
    options.month = 1;
    QElapsedTimer seeding;
    seeding.start();
    const SampleSummary made = CreateSampleWorkshop(dir.filePath(QStringLiteral("tqsl.db")), options);
    std::printf("generated %d records in %.1f s\n", made.records, double(seeding.elapsed()) / 1000);
    CurrentOperNo = kSuperOperNo;
    CurrentOperName = QStringLiteral("系统管理员");
    // The sample's orders may already be worked past their lines; the bench's own are not.
    SetParam(QStringLiteral("OVERGO"), QStringLiteral("0"));

    Query route(QStringLiteral("select spno, count(*) as n from goods_gx group by spno order by count(*) desc, spno"));
    route.exec();
    route.next();
    const QString spno = route.value(0).toString();
    const int lines = route.value(1).toInt();
    const QStringList persons = BenchCodes(QStringLiteral("select psno from person where coalesce(state, 0) = 0 order by psno"));
    const QString day = DateText(QDate::currentDate());

    // Three orders cut into stubs: one scanned through the form, one through the scan service, and
    // one whose lines the save alone keys without stubs.
    QElapsedTimer cutting;
    cutting.start();
    const int formOrder = orderWithStubs(spno, lines, scans);
    std::printf("cut an order of %d lines into stubs in %.1f ms\n", lines, double(cutting.nsecsElapsed()) / 1e6);
    const int serviceOrder = orderWithStubs(spno, lines, scans);
    const int savedOrder = orderWithStubs(spno, lines, scans);
    const QString stubsOf = QStringLiteral("select code from jjticket where djpid = %1 order by tid");
    const QStringList formStubs = BenchCodes(stubsOf.arg(formOrder));
    const QStringList serviceStubs = BenchCodes(stubsOf.arg(serviceOrder));
    if (formStubs.size() < scans || serviceStubs.size() < scans) {
        std::printf("only %lld stubs\n", static_cast<long long>(formStubs.size()));
        return 1;
    }
    Query line(QStringLiteral("select l.xno, l.gxno, coalesce(l.price, 0), d.djno, d.orderno from djdata_gx l"
                              " inner join djdata d on d.pid = l.pid where l.pid = :pid order by l.xh"));
    line.bind(QStringLiteral(":pid"), savedOrder).exec();
    std::vector<TJjdata> kinds;
    while (line.next()) {
        TJjdata r;
        r.jjtype = kJjtypeOrder;
        r.pstype = kPstypeSingle;
        r.djdate = day;
        r.spno = spno;
        r.dj_xno = line.value(0).toString();
        r.gxno = line.value(1).toString();
        r.price = line.value(2).toDouble();
        r.dj_djno = line.value(3).toString();
        r.orderno = line.value(4).toString();
        r.sl = 10;
        r.je = RoundDecimals(r.price * 10, 2);
        kinds.push_back(r);
    }
    Query bm(QStringLiteral("select bmno from person where psno = :psno"));

    // Taken in turns, scan by scan, so that all four see the same load and the same disk: the
    // machine is shared and a commit waits for the disk.
    TfrmScanJj form;
    form.show();
    std::vector<double> shown;
    std::vector<double> service;
    std::vector<double> saving;
    std::vector<double> dayReads;
    int refused = 0;
    for (int i = 0; i < scans; ++i) {
        const QString psno = persons[(i / 50) % persons.size()];
        if (i % 50 == 0)
            form.Scan(psno);

        // The form: a stub scanned, stored and shown.
        QElapsedTimer one;
        one.start();
        if (!form.Scan(formStubs[i]))
            ++refused;
        QApplication::processEvents();
        shown.push_back(double(one.nsecsElapsed()) / 1e3);

        // The scan service alone.
        one.start();
        ScanTicket(psno, serviceStubs[i], day);
        service.push_back(double(one.nsecsElapsed()) / 1e3);

        // The save alone, the same kind of by-order record keyed without a stub.
        TJjdata r = kinds[size_t(i) % kinds.size()];
        r.psno = psno;
        bm.bind(QStringLiteral(":psno"), r.psno).exec();
        r.bmno = bm.next() ? bm.value(0).toString() : QString();
        one.start();
        SaveJjdata(kSaveAdd, r);
        saving.push_back(double(one.nsecsElapsed()) / 1e3);

        // The employee's day read from the records, as the form once did after every scan.
        one.start();
        GetScanDayTotal(psno, day);
        dayReads.push_back(double(one.nsecsElapsed()) / 1e3);
    }
    if (refused) {
        std::printf("form: %d scans refused\n", refused);
        return 1;
    }
    PrintLatencies("form: stub scanned, stored and shown", LatenciesOf(shown));
    PrintLatencies("ScanTicket alone", LatenciesOf(service));
    PrintLatencies("SaveJjdata alone (same records)", LatenciesOf(saving));
    PrintLatencies("GetScanDayTotal (the read each scan saves)", LatenciesOf(dayReads));

    // ---- a tone started, after silence and over a tone still sounding: on a desk with an output
    if (ScanSound::OutputPresent()) {
        ScanSound sound;
        for (const int gapMs : {400, 20}) {
            std::vector<double> tones;
            for (int i = 0; i < 40; ++i) {
                QElapsedTimer one;
                one.start();
                sound.play(i % 3 == 0 ? ScanTone::Refused : ScanTone::Accepted);
                tones.push_back(double(one.nsecsElapsed()) / 1e3);
                QElapsedTimer gap;
                gap.start();
                while (gap.elapsed() < gapMs)
                    QApplication::processEvents();
            }
            PrintLatencies(gapMs > 300 ? "ScanSound::play after silence" : "ScanSound::play over a tone", LatenciesOf(tones));
        }
    } else {
        std::printf("no sound output: tones not measured\n");
    }

    // ---- 5,000 stubs to a PDF
    const std::vector<TicketStub> all = GetTicketStubs(formOrder);
    const std::vector<TicketStub> five(all.begin(), all.begin() + std::min<size_t>(5000, all.size()));
    const std::vector<BarcodeCard> cards = TicketCards(five);
    for (const CardPaper paper : {CardPaper::A4Sheet, CardPaper::Label80}) {
        const QString pdf = dir.filePath(QStringLiteral("stubs.pdf"));
        QElapsedTimer printing;
        printing.start();
        int pages = 0;
        WritePrintPdf(pdf, CardPageLayout(paper), [&](QPrinter* p) { pages = PrintCards(p, cards, paper); });
        std::printf("%zu stubs to PDF (%s): %.1f s, %d pages, %.1f MB\n", cards.size(),
                    paper == CardPaper::A4Sheet ? "A4 sheets" : "80 mm labels", double(printing.elapsed()) / 1000,
                    pages, double(QFileInfo(pdf).size()) / 1e6);
    }
    return 0;
}
