// Piece-work entry at month scale: 2,000 records keyed into the by-step single-worker editor
// (lookups, the editor's checks, the service, the list's dataset) over a month already holding
// 300,000 records and listed in full, beside SaveJjdata alone; and the order picker over 20,000
// orders.
//   bench_jjentry [records in the month] [orders]
#include "BenchSql.h"
#include "BenchTimer.h"

#include "platform/ClientDataSet.h"
#include "platform/Database.h"
#include "platform/DateText.h"
#include "platform/Numbers.h"
#include "platform/Transaction.h"
#include "platform/widgets/Messages.h"
#include "production/JjData.h"
#include "production/JjdataMdy.h"
#include "production/SelDj.h"
#include "services/Djdata.h"
#include "services/Jjdata.h"
#include "kit/FormRegistry.h"
#include "store/Session.h"
#include "SampleWorkshop.h"

#include <QApplication>
#include <QDateEdit>
#include <QDateTimeEdit>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QToolButton>

#include <cstdlib>
#include <stdexcept>

namespace {

// Every date in the run falls in January of this year: the sample month, the list's range and the
// three days the measured saves go to.
constexpr int kYear = 2023;
// The number of records saved in each measured phase: the editor, the service alone and the bare
// floor each save this many.
constexpr int kSaves = 2000;

// A missing field ends the run with exit code 1 rather than timing a form that lacks it.
template <typename T>
T* child(QWidget& form, const char* name)
{
    T* w = form.findChild<T*>(QLatin1String(name));
    if (!w) {
        std::fprintf(stderr, "no field %s\n", name);
        std::exit(1);
    }
    return w;
}

// A code typed into a lookup and Enter pressed, as the clerk does.
void lookUp(QWidget& form, const char* name, const QString& text)
{
    auto* edit = child<QLineEdit>(form, name);
    // Focus comes first, so the field is the active one when Enter arrives.
    edit->setFocus();
    edit->setText(text);
    // sendEvent delivers each event synchronously, so whatever the lookup does on Enter has
    // finished before the caller keys the next field.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(edit, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(edit, &release);
}

// The floor of a save: the same rows a save writes (the record, its two day totals, the log
// line) by statements prepared once, each save one write transaction, numbers known beforehand.
std::vector<double> bareSaves(const QStringList& persons, const QStringList& steps, const QDate& day)
{
    // Only the ids, number, date, worker, step, quantity and amount vary; the entry mode, worker
    // mode and price of 0.25 are fixed in the statement.
    QSqlQuery record = BarePrepared(QStringLiteral(
        "insert into jjdata (pid, xid, jjtype, pstype, djno, operno, djdate, orderno, psno, bmno, spno, gxno,"
        " price, sl, je, dj_djno, dj_xno, mm) values (?, ?, '203', '301', ?, '001', ?, '', ?, '', '', ?, 0.25, ?, ?, '', '', '')"));
    // Update first, then insert if nothing matched: a day total row is created by the first save
    // for its day and step, and later saves add to it.
    QSqlQuery dayTotal = BarePrepared(QStringLiteral(
        "update jjsum_day set sl = sl + ?, je = je + ?, cnt = cnt + 1 where djdate = ? and orderno = '' and spno = ''"
        " and gxno = ? and bmno = ''"));
    QSqlQuery newDayTotal = BarePrepared(QStringLiteral(
        "insert into jjsum_day (djdate, orderno, spno, gxno, bmno, sl, je, cnt) values (?, '', '', ?, '', ?, ?, 1)"));
    QSqlQuery personTotal = BarePrepared(QStringLiteral(
        "update jjsum_ps_day set je = je + ?, cnt = cnt + 1 where djdate = ? and bmno = '' and psno = ?"));
    QSqlQuery newPersonTotal = BarePrepared(QStringLiteral(
        "insert into jjsum_ps_day (djdate, bmno, psno, je, cnt) values (?, '', ?, ?, 1)"));
    QSqlQuery log = BarePrepared(QStringLiteral("insert into xlogs (dt, operno, opername, mm) values (?, '001', '系统管理员', ?)"));
    // The bare records continue from the stored maxima, so their pid and xid never collide with
    // the seeded month: with a top pid of 300000, the first bare record gets 300001.
    Query top(QStringLiteral("select max(pid), max(xid) from jjdata"));
    top.exec();
    top.next();
    int pid = top.value(0).toInt();
    int xid = top.value(1).toInt();
    const QString stamp = DayStartText(day);
    std::vector<double> us;
    for (int i = 0; i < kSaves; ++i) {
        // The quantity cycles from 10 to 59; for i = 7, sl is 17 and je is 0.25 × 17 = 4.25.
        const double sl = 10 + i % 50;
        const double je = RoundDecimals(0.25 * sl, 2);
        // The number takes the freshly incremented xid, so each bare record's number is distinct
        // within the run.
        const QString djno = QStringLiteral("BARE%1").arg(++xid);
        QElapsedTimer one;
        // The clock starts before the transaction opens and stops after commit, so each sample
        // covers one whole write transaction.
        one.start();
        for (const QString& statement : Db::BeginWriteStatements())
            Db::Exec(statement);
        record.bindValue(0, ++pid);
        record.bindValue(1, xid);
        record.bindValue(2, djno);
        record.bindValue(3, stamp);
        record.bindValue(4, persons[i % persons.size()]);
        record.bindValue(5, steps[i % steps.size()]);
        record.bindValue(6, sl);
        record.bindValue(7, je);
        BareRun(record);
        dayTotal.bindValue(0, sl);
        dayTotal.bindValue(1, je);
        dayTotal.bindValue(2, stamp);
        dayTotal.bindValue(3, steps[i % steps.size()]);
        BareRun(dayTotal);
        // No row affected means this day has no total for the step yet; the insert starts it with
        // a count of 1.
        if (dayTotal.numRowsAffected() == 0) {
            newDayTotal.bindValue(0, stamp);
            newDayTotal.bindValue(1, steps[i % steps.size()]);
            newDayTotal.bindValue(2, sl);
            newDayTotal.bindValue(3, je);
            BareRun(newDayTotal);
        }
        personTotal.bindValue(0, je);
        personTotal.bindValue(1, stamp);
        personTotal.bindValue(2, persons[i % persons.size()]);
        BareRun(personTotal);
        // The same update-or-insert step for the worker's day total, keyed by date and worker.
        if (personTotal.numRowsAffected() == 0) {
            newPersonTotal.bindValue(0, stamp);
            newPersonTotal.bindValue(1, persons[i % persons.size()]);
            newPersonTotal.bindValue(2, je);
            BareRun(newPersonTotal);
        }
        log.bindValue(0, DateTimeMsText(QDateTime::currentDateTime()));
        log.bindValue(1, QStringLiteral("新增计件单 ") + djno);
        BareRun(log);
        Db::Exec(QStringLiteral("commit"));
        // Samples are kept in microseconds, the same unit as the editor and service samples.
        us.push_back(double(one.nsecsElapsed()) / 1e3);
    }
    return us;
}

} // namespace

int main(int argc, char** argv)
{
    std::setvbuf(stdout, nullptr, _IOLBF, 0);   // progress shows while a long run goes on
    // The offscreen platform lets the forms be shown and painted without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Arguments go through atoi, so a non-numeric argument gives 0.
    const int records = argc > 1 ? std::atoi(argv[1]) : 300000;
    const int orders = argc > 2 ? std::atoi(argv[2]) : 20000;

    QTemporaryDir dir;
    SampleOptions options;
    options.records = records;
    options.employees = 600;
    options.year = kYear;
    options.month = 1;
    QElapsedTimer seeding;
    seeding.start();
    // The database lives in a temporary directory that is removed when the directory object goes
    // out of scope at the end of main.
    const SampleSummary made = CreateSampleWorkshop(dir.filePath(QStringLiteral("tqsl.db")), options);
    std::printf("generated %d records in %.1f s\n", made.records, double(seeding.elapsed()) / 1000);
    // The session runs as the super operator for the editor, services and log lines that follow.
    CurrentOperNo = kSuperOperNo;
    CurrentOperName = QStringLiteral("系统管理员");

    // Any box the editor raises is counted: a benchmark that was refused measures nothing.
    int boxes = 0;
    QString lastBox;
    // Each box is answered Yes so that none blocks the loop; the count and last text are checked
    // after the editor phase.
    Messages::SetHandler([&](const MessageRequest& r) {
        ++boxes;
        lastBox = r.text;
        return MsgAnswer::Yes;
    });

    const QStringList persons = BenchCodes(QStringLiteral("select psno from person order by psno"));
    // Only steps with a positive price are keyed; codes are taken in turn by i modulo the list's
    // size.
    const QStringList steps = BenchCodes(QStringLiteral("select gxno from jjgx where coalesce(price, 0) > 0 order by gxno"));

    // ---- the editor over the open list of the month
    TfrmJjData list;
    SetFormTag(&list, 2005);
    list.show();
    // The whole of January is selected before Refresh, so the editor works over the full month's
    // dataset.
    child<QDateTimeEdit>(list, "edtSDT")->setDate(QDate(kYear, 1, 1));
    child<QDateTimeEdit>(list, "edtEDT")->setDate(QDate(kYear, 1, 31));
    QElapsedTimer opening;
    opening.start();
    child<QToolButton>(list, "btnRefresh")->click();
    auto* cds = child<ClientDataSet>(list, "cds");
    std::printf("list of the month open: %d rows in %.1f ms\n", cds->rowCount(), double(opening.nsecsElapsed()) / 1e6);

    TfrmJjdataMdyGx editor;
    // The editor starts in add mode on the list's dataset; each successful save should add one row
    // to cds, which is checked afterwards.
    editor.Start(cds, TEntryDialog::EditMode::Add);
    editor.show();
    // The editor saves on the 20th, the service on the 21st and the bare floor on the 22nd, which
    // keeps each phase's records on a day of its own.
    child<QDateEdit>(editor, "edtDt")->setDate(QDate(kYear, 1, 20));
    auto* save = child<QPushButton>(editor, "btnSave");
    const int rowsBefore = cds->rowCount();
    std::vector<double> keyed;
    std::vector<double> saving;
    for (int i = 0; i < kSaves; ++i) {
        QElapsedTimer whole;
        whole.start();
        // The whole-record time includes both lookups; the save time, taken separately, covers
        // only the click.
        lookUp(editor, "edtPsNo", persons[i % persons.size()]);
        lookUp(editor, "edtGxNo", steps[i % steps.size()]);
        child<QLineEdit>(editor, "edtSl")->setText(QString::number(10 + i % 50));
        QElapsedTimer one;
        one.start();
        save->click();
        saving.push_back(double(one.nsecsElapsed()) / 1e3);
        keyed.push_back(double(whole.nsecsElapsed()) / 1e3);
    }
    // The phase is accepted only with no message raised and exactly kSaves rows added; otherwise
    // the last message is printed and the run exits with 1.
    if (boxes != 0 || cds->rowCount() != rowsBefore + kSaves) {
        std::printf("editor: %d messages (last \"%s\"), %d rows added\n", boxes, qPrintable(lastBox),
                    cds->rowCount() - rowsBefore);
        return 1;
    }
    const Latencies editorStats = LatenciesOf(saving);
    PrintLatencies("editor: save click (checks, service, list)", editorStats);
    PrintLatencies("editor: whole record (two lookups, save)", LatenciesOf(keyed));

    std::vector<double> service;
    for (int i = 0; i < kSaves; ++i) {
        TJjdata r;
        r.jjtype = kJjtypeStep;
        r.pstype = kPstypeSingle;
        r.djdate = DateText(QDate(kYear, 1, 21));
        r.psno = persons[i % persons.size()];
        r.gxno = steps[i % steps.size()];
        r.price = 0.25;
        r.sl = 10 + i % 50;
        r.je = RoundDecimals(r.price * r.sl, 2);
        QElapsedTimer one;
        one.start();
        // The service is called directly with the same values the editor keys, leaving out the
        // form's lookups, checks and list update.
        SaveJjdata(kSaveAdd, r);
        service.push_back(double(one.nsecsElapsed()) / 1e3);
    }
    const Latencies serviceStats = LatenciesOf(service);
    PrintLatencies("service only: SaveJjdata", serviceStats);
    const Latencies floor = LatenciesOf(bareSaves(persons, steps, QDate(kYear, 1, 22)));
    PrintLatencies("floor: the same rows, bare, one commit each", floor);
    // Ratios of medians: a service median of 400 µs over a floor of 200 µs prints 2.00.
    std::printf("%-48s median %.2f x floor, editor %.2f x floor\n", "", serviceStats.median / floor.median,
                editorStats.median / floor.median);

    // ---- the order picker over 20,000 orders, saved through the order service
    const QStringList goods = BenchCodes(QStringLiteral("select spno from goods order by spno"));
    seeding.restart();
    {
        // All orders go in under one transaction committed once, so seeding cost is not counted as
        // a per-order commit.
        Transaction tx;
        for (int i = 0; i < orders; ++i) {
            TDjdata d;
            // Dates cycle through the year by i modulo 365, and numbers are padded to five digits:
            // i = 0 gives PO-00001.
            d.djdate = DateText(QDate(kYear, 1, 1).addDays(i % 365));
            d.orderno = QStringLiteral("PO-%1").arg(i + 1, 5, 10, QLatin1Char('0'));
            d.buyername = QStringLiteral("客户%1").arg(1 + i % 80);
            d.spno = goods[i % goods.size()];
            d.spsl = 100 + i % 900;
            SaveDjdata(kSaveAdd, d);
        }
        tx.commit();
    }
    std::printf("saved %d orders in %.1f s\n", orders, double(seeding.elapsed()) / 1000);
    int listed = 0;
    // Each figure is the median of 7 runs; listed keeps the row count from the last run.
    MedianMs("  service only: SearchDjdata (all orders)", 7, [&] { listed = SearchDjdata(QString()).rowCount(); });
    MedianMs("order picker: open and show", 7, [&] {
        // The picker is built and destroyed inside each run, so its opening and first display are
        // both timed; processEvents lets queued work finish within the run.
        TfrmSelDj picker;
        picker.show();
        app.processEvents();
    });
    MedianMs("order picker: open, type \"PO-1\"", 7, [&] {
        TfrmSelDj picker;
        picker.show();
        // The search text is set after show, so both the opening and the filtering fall inside the
        // timed run.
        picker.setSearchText(QStringLiteral("PO-1"));
        app.processEvents();
    });
    std::printf("%-48s %d orders\n", "", listed);
    return 0;
}
