// The order picker over 20,000 orders saved through the order service: opening it, and narrowing
// the list key by key as an order number or a product code is typed, each keystroke timed on its
// own (the text set, the events it posts processed).
//   bench_pickers [orders]
#include "BenchSql.h"
#include "BenchTimer.h"

#include "platform/ClientDataSet.h"
#include "platform/Database.h"
#include "platform/DateText.h"
#include "platform/Transaction.h"
#include "production/SelDj.h"
#include "services/Djdata.h"
#include "services/Jjdata.h"
#include "store/Session.h"
#include "SampleWorkshop.h"

#include <QApplication>
#include <QTemporaryDir>

#include <cstdlib>

namespace {

constexpr int kYear = 2023;
constexpr int kRuns = 7;

// Every order goes through SaveDjdata inside one transaction committed at the end. Dates cycle
// through the first 365 days of kYear.
void saveOrders(int count, const QStringList& goods)
{
    Transaction tx;
    for (int i = 0; i < count; ++i) {
        TDjdata d;
        d.djdate = DateText(QDate(kYear, 1, 1).addDays(i % 365));
        d.orderno = QStringLiteral("PO-%1").arg(i + 1, 5, 10, QLatin1Char('0'));
        d.buyername = QStringLiteral("客户%1").arg(1 + i % 80);
        d.spno = goods[i % goods.size()];
        d.spsl = 100 + i % 900;
        SaveDjdata(kSaveAdd, d);
    }
    tx.commit();
}

// Types `text` one key at a time into an open picker; returns each keystroke's time in ms.
std::vector<double> typeKeys(TfrmSelDj& picker, const QString& text, std::vector<int>* shown)
{
    // The ClientDataSet may be absent. In that case no row counts are recorded, but the keystrokes
    // are still timed.
    std::vector<double> times;
    auto* cds = picker.findChild<ClientDataSet*>();
    // Key n sets the first n characters, so typing "PO-X" times four texts: "P", "PO", "PO-" and
    // "PO-X".
    for (qsizetype n = 1; n <= text.size(); ++n) {
        QElapsedTimer clock;
        clock.start();
        picker.setSearchText(text.left(n));
        QApplication::processEvents();
        times.push_back(double(clock.nsecsElapsed()) / 1e6);
        if (shown && cds)
            shown->push_back(cds->rowCount());
    }
    return times;
}

// Takes the vector by value so it can be sorted. An even-sized vector gives the upper middle
// element, and an empty one gives 0.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    // Stdout is line-buffered so each result line appears as soon as it is printed.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int orders = argc > 1 ? std::atoi(argv[1]) : 20000;

    QTemporaryDir dir;
    SampleOptions options;
    options.year = kYear;
    options.month = 1;
    CreateSampleWorkshop(dir.filePath(QStringLiteral("tqsl.db")), options);
    // The session user is set before any order is saved through the service.
    CurrentOperNo = kSuperOperNo;
    CurrentOperName = QStringLiteral("系统管理员");

    const QStringList goods = BenchCodes(QStringLiteral("select spno from goods order by spno"));
    QElapsedTimer seeding;
    seeding.start();
    saveOrders(orders, goods);
    std::printf("saved %d orders in %.1f s\n", orders, double(seeding.elapsed()) / 1000);

    int listed = 0;
    MedianMs("service: SearchDjdata (all orders)", kRuns, [&] { listed = SearchDjdata(QString()).rowCount(); });
    std::printf("%-48s %d orders\n", "", listed);
    MedianMs("service: ListDjdataForPicker", kRuns, [&] { listed = ListDjdataForPicker().rowCount(); });
    // Each of the kRuns runs builds, shows and destroys a fresh picker, so every run pays the full
    // open cost.
    const double open = MedianMs("order picker: open and show", kRuns, [&] {
        TfrmSelDj picker;
        picker.show();
        QApplication::processEvents();
    });

    // An order number typed out, a product code, and a text that empties the list.
    const QStringList typed{QStringLiteral("PO-01234"), goods.value(goods.size() / 2), QStringLiteral("PO-X")};
    std::vector<double> keys;
    for (const QString& text : typed) {
        std::vector<double> forText;
        std::vector<int> shown;
        // Every run types into a new picker. `shown` is cleared each run, so the printed row
        // counts come from the last run.
        for (int run = 0; run < kRuns; ++run) {
            TfrmSelDj picker;
            picker.show();
            QApplication::processEvents();
            shown.clear();
            const std::vector<double> t = typeKeys(picker, text, &shown);
            forText.insert(forText.end(), t.begin(), t.end());
        }
        QStringList counts;
        for (int n : shown)
            counts << QString::number(n);
        std::printf("  typing \"%s\": per key median %.2f ms, slowest %.2f ms (rows shown %s)\n", qPrintable(text),
                    median(forText), *std::max_element(forText.begin(), forText.end()), qPrintable(counts.join(' ')));
        // All keystrokes of all three texts are pooled for the overall median and slowest time.
        keys.insert(keys.end(), forText.begin(), forText.end());
    }
    std::printf("\norder picker over %d orders: open %.1f ms (goal under 150), narrowing per key median %.2f ms, "
                "slowest %.2f ms (goal under 50)\n",
                listed, open, median(keys), *std::max_element(keys.begin(), keys.end()));
    return 0;
}
