// The long lists besides piece-work, on both engines: the operation log form over 100,000 log
// lines and the order list form over 20,000 orders of a year, each to its first screen painted,
// its footer, a far place and a sort by a title; beside the same statement read bare in the same
// run (whole, and its first 100 rows).
//   bench_log [--server "host=… port=… dbname=… user=…"] [--orders n] [--lines n]
// The file always; with --server the server beside it, in a schema of its own, the two columns
// side by side. Also the find bar over each list, and printing the orders to a PDF.
#include "BenchDatabase.h"
#include "BenchTimer.h"

#include "admin/Log.h"
#include "kit/FormEvents.h"
#include "platform/ClientDataSet.h"
#include "platform/Database.h"
#include "platform/DateText.h"
#include "platform/RowStream.h"
#include "platform/Transaction.h"
#include "platform/widgets/DBGrid.h"
#include "platform/widgets/GridPrinter.h"
#include "production/DjData.h"

#include <QApplication>
#include <QDateTimeEdit>
#include <QHeaderView>
#include <QTemporaryDir>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTableView>
#include <QToolButton>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// All five dates fall inside 2023. The order list is bound from 1 January to 31 December of this
// year, so every seeded order is in range.
constexpr int kYear = 2023;
// Each timed step runs this many times. With 5 runs, the median is the element at index 5 / 2 = 2
// of the sorted times.
constexpr int kRuns = 5;

using BindList = std::vector<std::pair<QString, QVariant>>;

// Returns the integer after the first argument equal to `name`. A flag given as the last argument,
// with no value after it, is ignored and yields `fallback`. A non-numeric value gives 0 through
// atoi.
int IntOption(int argc, char** argv, const char* name, int fallback)
{
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], name) == 0)
            return std::atoi(argv[i + 1]);
    return fallback;
}

// Stamps every 25 seconds from 2026-03-01 08:00: about 29 days of a busy office.
void fillLog(int lines)
{
    // There are eight operators. Operator numbers cycle through (i * 7) % 8, so consecutive lines
    // go to different people.
    const QStringList names = {"系统管理员", "王小明", "李建国", "张秀英", "刘丽娟", "陈志强", "杨海燕", "黄国平"};
    // Six actions cycle by i % 6. Each one except the first takes a four-digit number i % 10000.
    // For example, i = 9995 gives 9995 % 6 = 5 and the text "导入工序 9995 条", which is the far text
    // the log find looks for.
    const QStringList actions = {"登录系统", "新增产品 P%1", "删除工序 G%1", "停用操作员 %1", "保存菜单权限 %1",
                                 "导入工序 %1 条"};
    const QDateTime start(QDate(2026, 3, 1), QTime(8, 0));
    // The whole insert runs in one transaction that commits only after finish(), so the load is a
    // single commit rather than one per line.
    Transaction tx;
    RowInserter insert(QStringLiteral("xlogs"), {QStringLiteral("dt"), QStringLiteral("operno"), QStringLiteral("opername"),
                                                 QStringLiteral("mm")});
    for (int i = 0; i < lines; ++i) {
        const int oper = (i * 7) % names.size();
        QString mm = actions[i % actions.size()];
        if (mm.contains(QLatin1String("%1")))
            mm = mm.arg(i % 10000, 4, 10, QLatin1Char('0'));
        insert.add({start.addMSecs(qint64(i) * 25000 + i % 1000).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")),
                    QStringLiteral("%1").arg(oper + 1, 3, 10, QLatin1Char('0')), names[oper], mm});
    }
    insert.finish();
    tx.commit();
}

// Orders over the year, about 55 a day, every third with a line, a third reviewed.
void fillOrders(int orders)
{
    // New keys continue after whatever the database already holds in djdata and djdata_gx, so the
    // inserted pids and xids don't collide with existing rows.
    Query max(QStringLiteral("select coalesce(max(pid), 0) from djdata"));
    max.exec();
    max.next();
    const qlonglong first = max.value(0).toLongLong() + 1;
    Query maxLine(QStringLiteral("select coalesce(max(xid), 0) from djdata_gx"));
    maxLine.exec();
    maxLine.next();
    const qlonglong firstLine = maxLine.value(0).toLongLong() + 1;
    Transaction tx;
    RowInserter insert(QStringLiteral("djdata"),
                       {"pid", "xid", "djtype", "djno", "operno", "djdate", "orderno", "buyername", "spno", "spsl",
                        "check_state"},
                       {"int8", "int8", "text", "text", "text", "text", "text", "text", "text", "float8", "int8"});
    RowInserter lines(QStringLiteral("djdata_gx"), {"pid", "xh", "xid", "xno", "gxno", "sl", "price", "je"},
                      {"int8", "int8", "int8", "text", "text", "float8", "float8", "float8"});
    for (int i = 0; i < orders; ++i) {
        const qlonglong pid = first + i;
        // Orders spread evenly over the year by integer division. With 20,000 orders, order 19,999
        // gets 19999 * 365 / 20000 = 364 days after 1 January, which is 31 December.
        const QString date = DateTimeText(QDateTime(QDate(kYear, 1, 1).addDays(i * 365 / orders), QTime(8, 0)));
        // Every third order (i % 3 == 0) gets check_state 1. The rest get 0, which the list
        // statement shows as its other check-state text.
        insert.add({pid, pid, QStringLiteral("101"), QStringLiteral("BL%1").arg(pid, 7, 10, QLatin1Char('0')),
                    QStringLiteral("001"), date, QStringLiteral("PO-%1").arg(i + 1, 5, 10, QLatin1Char('0')),
                    QStringLiteral("客户%1").arg(1 + i % 80), QStringLiteral("SP%1").arg(1 + i % 40, 3, 10, QLatin1Char('0')),
                    double(100 + i % 900), i % 3 == 0 ? QVariant(qlonglong(1)) : QVariant(qlonglong(0))});
        // Orders with i % 3 == 1 get exactly one line. The line's xid is offset by i from the
        // first free xid, so xids stay unique.
        if (i % 3 == 1)
            lines.add({pid, qlonglong(1), firstLine + i, QStringLiteral("X%1").arg(pid), QStringLiteral("G001"), 10.0, 0.5, 5.0});
    }
    insert.finish();
    lines.finish();
    tx.commit();
}

// Every value of every row into memory through the driver: the floor on either engine.
qsizetype readAll(const QString& sql, const BindList& binds)
{
    QSqlQuery q(Db::Connection());
    // A forward-only query lets the driver stream rows without keeping them for scrolling back.
    q.setForwardOnly(true);
    q.prepare(sql);
    for (const auto& [name, value] : binds)
        q.bindValue(name, value);
    if (!q.exec())
        std::abort();
    qsizetype rows = 0;
    const int columns = q.record().count();
    // At least one slot is kept so the vector is never empty. Each value is copied into it so the
    // driver has to materialize every column of every row.
    std::vector<QVariant> row(size_t(std::max(columns, 1)));
    while (q.next()) {
        ++rows;
        for (int c = 0; c < columns; ++c)
            row[size_t(c)] = q.value(c);
    }
    return rows;
}

// The log statement is bound to :sdt and :edt and sorted by stamp, then by lid, for a stable order
// among equal stamps.
const char* kLogSql = "select lid, dt, operno, opername, mm from xlogs where 1 = 1 and dt >= :sdt and dt <= :edt"
                      " order by dt, lid";

// The order statement joins goods and operator twice and counts each order's lines with a
// correlated subquery. It is bound to :djtype, :sdt and :edt.
const char* kOrderSql =
    "select m.*, g.spname, g.spmodal, o.opername,"
    " case when m.check_state = 1 then '已审核' else '未审核' end as check_state_desc,"
    " o2.opername as check_opername,"
    " (select count(gx.xid) from djdata_gx gx where gx.pid = m.pid) as gxcount"
    " from djdata m left join goods g on m.spno = g.spno left join operator o on m.operno = o.operno"
    " left join operator o2 on m.check_operno = o2.operno"
    " where 1 = 1 and m.djtype = :djtype and m.djdate >= :sdt and m.djdate <= :edt order by m.djdate, m.pid";

// Holds one list's timings in milliseconds and its row counts. The rows and the two floors are
// copied in from the bare reads in runOn; the print fields stay 0 for the log list.
struct ListFigures {
    qsizetype rows = 0;
    double floorAll = 0;
    double floor100 = 0;
    double screen = 0;
    double footer = 0;
    double far = 0;
    double farWorst = 0;
    double sort = 0;
    double findFar = 0;       // "查找下一个" from the top to a text first shown far down
    double findNowhere = 0;   // to a text found nowhere
    double walkEvery = 0;     // the same looked for in every row as shown (how the find went before)
    int rowsReadAfterFind = 0;
    double printMs = 0;       // the whole list to a PDF
    int rowsReadAfterPrint = 0;
    double printHeldMs = 0;   // the same pages with every row held
};

// A list form's grid: refresh to the first screen painted, then what the queued footer adds; far
// places; a sort by clicking a title.
ListFigures timeList(QApplication& app, DBGrid* grid, const std::function<void()>& refresh, int sortColumn)
{
    // The paint lambda processes pending events, so that queued work such as the footer runs, and
    // then forces a synchronous repaint of the viewport.
    ListFigures f;
    const auto paint = [&] {
        app.processEvents();
        grid->view()->viewport()->repaint();
    };
    std::vector<double> screens, footers;
    for (int run = 0; run < kRuns; ++run) {
        QElapsedTimer t;
        t.start();
        // The screen time covers only the refresh and one forced viewport repaint, with no events
        // processed. Whatever the refresh queues is left to the footer time.
        refresh();
        grid->view()->viewport()->repaint();
        screens.push_back(double(t.nsecsElapsed()) / 1e6);
        t.restart();
        paint();
        grid->repaint();
        footers.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    // Each series is sorted and its middle entry taken as the median of the kRuns runs.
    std::sort(screens.begin(), screens.end());
    std::sort(footers.begin(), footers.end());
    f.screen = screens[kRuns / 2];
    f.footer = footers[kRuns / 2];
    // Each jump sets the current row and paints it. The median figure is the middle entry
    // FarJumpsMs returns and the worst figure is its last.
    const std::vector<double> jumps = FarJumpsMs(grid->dataSet()->rowCount(), [&](int row) {
        grid->setCurrentRow(row);
        paint();
    });
    f.far = jumps[jumps.size() / 2];
    f.farWorst = jumps.back();
    QHeaderView* header = grid->view()->horizontalHeader();
    f.sort = MedianMs("  sort by a title click, painted", 3, [&] {
        // The sort is cleared before every click, so each of the three timed clicks starts from
        // the unsorted list. It is cleared again afterwards so the find and print timings see the
        // list as opened.
        grid->dataSet()->clearSort();
        emit header->sectionClicked(sortColumn);
        paint();
    });
    grid->dataSet()->clearSort();
    return f;
}

// The find bar from the top: a text the list first shows far down, and one it shows nowhere;
// each on the list as opened, beside looking through every row as shown.
void timeFind(QApplication& app, DBGrid* grid, const std::function<void()>& refresh, const QString& far, ListFigures& f)
{
    // fromTop reloads the list and clears the current index, so each find starts above the first
    // row. It is handed to MedianMs beside the timed body.
    const auto fromTop = [&] {
        refresh();
        app.processEvents();
        grid->view()->setCurrentIndex({});
    };
    f.findFar = MedianMs("  find a text far down, from the top", 3, fromTop, [&] {
        // The run aborts if the far text is not found or if the absent text is found, so the
        // timings only count finds that reached the intended outcome.
        if (!grid->findNext(far))
            std::abort();
    });
    f.findNowhere = MedianMs("  find a text nowhere", 3, fromTop, [&] {
        if (grid->findNext(QStringLiteral("无此内容")))
            std::abort();
    });
    // Read after the not-found search, this count shows how many rows the data set had fetched to
    // answer it.
    f.rowsReadAfterFind = grid->dataSet()->fetchedRowCount();
    const std::vector<int> columns = grid->visibleColumns();
    // The baseline runs once: it formats every visible cell of every row through displayText and
    // searches it case-insensitively.
    f.walkEvery = MedianMs("  every row looked at as shown", 1, fromTop, [&] {
        for (int r = 0; r < grid->dataSet()->rowCount(); ++r)
            for (const int c : columns)
                if (grid->displayText(r, c).contains(QStringLiteral("无此内容"), Qt::CaseInsensitive))
                    std::abort();
    });
}

// The whole list to a PDF as printing draws it, and what it holds afterwards.
void timePrint(QApplication& app, DBGrid* grid, const std::function<void()>& refresh, ListFigures& f)
{
    refresh();
    app.processEvents();
    QTemporaryDir dir;
    GridPrinter prt(grid);
    prt.setPageHeader(QStringLiteral("订单录入"));
    f.printMs = MedianMs("  print the whole list to a PDF", 1, [&] { prt.writePdf(dir.filePath(QStringLiteral("list.pdf"))); });
    // Fetched rows are read just after the PDF is written, to show what printing left held.
    f.rowsReadAfterPrint = grid->dataSet()->fetchedRowCount();
    // The floor: the same pages with every row already held, drawing alone.
    const std::vector<int> columns = grid->visibleColumns();
    // Reading one display text per row in the first visible column loads every row before the
    // second print. This assumes at least one visible column.
    for (int r = 0; r < grid->dataSet()->rowCount(); ++r)
        (void)grid->displayText(r, columns.front());
    f.printHeldMs = MedianMs("  floor: the same with every row held", 1, [&] { prt.writePdf(dir.filePath(QStringLiteral("held.pdf"))); });
}

struct EngineFigures {
    ListFigures log;
    ListFigures orders;
};

EngineFigures runOn(QApplication& app, const QString& serverInfo, int lines, int orders)
{
    SampleOptions options;
    options.employees = 40;
    // The database lives for the whole of runOn, so both forms and all timings use it. An empty
    // serverInfo selects the file engine.
    const BenchDatabase database(serverInfo, options);
    QElapsedTimer seeding;
    seeding.start();
    fillLog(lines);
    fillOrders(orders);
    // A server's planner works from statistics its autovacuum gathers soon after a bulk load.
    if (Db::IsServer())
        Db::Exec(QStringLiteral("analyze"));
    std::printf("%d log lines and %d orders in %.1f s\n", lines, orders, double(seeding.elapsed()) / 1000);
    EngineFigures e;

    // ---- the log of the month
    const BindList logBinds{{QStringLiteral(":sdt"), QStringLiteral("2026-03-01 00:00:00")},
                         {QStringLiteral(":edt"), QStringLiteral("2026-03-31 23:59:59.000")}};
    const QString logSql = QString::fromUtf8(kLogSql);
    ListFigures logFloors;
    // Bare reads of the whole month and of the first 100 rows give the two ratios printList shows
    // next to the first-screen time.
    logFloors.floorAll = MedianMs("  floor: log statement, bare", kRuns, [&] { logFloors.rows = readAll(logSql, logBinds); });
    logFloors.floor100 = MedianMs("  floor: its first 100 rows, bare", kRuns,
                                  [&] { readAll(logSql + QStringLiteral(" limit 100"), logBinds); });
    {
        TfrmLog form;
        RunFormCreate(&form);
        form.resize(1366, 768);
        form.findChild<QDateTimeEdit*>(QStringLiteral("edtSDT"))->setDate(QDate(2026, 3, 1));
        form.findChild<QDateTimeEdit*>(QStringLiteral("edtEDT"))->setDate(QDate(2026, 3, 31));
        form.show();
        app.processEvents();
        auto* grid = form.findChild<DBGrid*>(QStringLiteral("grid"));
        // Column 3 is the one the log list sorts by.
        e.log = timeList(app, grid, [&] { form.btnQueryClick(); }, 3);
        e.log.rows = logFloors.rows;
        e.log.floorAll = logFloors.floorAll;
        e.log.floor100 = logFloors.floor100;
        timeFind(app, grid, [&] { form.btnQueryClick(); }, QStringLiteral("导入工序 9995"), e.log);
        // The grid must hold every seeded line, and footer column 1 must total the same count, or
        // the run aborts.
        if (grid->dataSet()->rowCount() != lines || int(grid->footerValue(1)) != lines)
            std::abort();
    }

    // ---- the orders of the year
    const BindList orderBinds{{QStringLiteral(":djtype"), QStringLiteral("101")},
                           {QStringLiteral(":sdt"), DayStartText(QDate(kYear, 1, 1))},
                           {QStringLiteral(":edt"), DayEndText(QDate(kYear, 12, 31))}};
    const QString orderSql = QString::fromUtf8(kOrderSql);
    ListFigures orderFloors;
    orderFloors.floorAll = MedianMs("  floor: order statement, bare", kRuns, [&] { orderFloors.rows = readAll(orderSql, orderBinds); });
    orderFloors.floor100 = MedianMs("  floor: its first 100 rows, bare", kRuns,
                                    [&] { readAll(orderSql + QStringLiteral(" limit 100"), orderBinds); });
    {
        TfrmDjData form(nullptr);
        form.resize(1366, 768);
        form.findChild<QDateTimeEdit*>(QStringLiteral("edtSDT"))->setDate(QDate(kYear, 1, 1));
        form.findChild<QDateTimeEdit*>(QStringLiteral("edtEDT"))->setDate(QDate(kYear, 12, 31));
        form.show();
        app.processEvents();
        auto* grid = form.findChild<DBGrid*>(QStringLiteral("grid"));
        auto* refresh = form.findChild<QToolButton*>(QStringLiteral("btnRefresh"));
        // The orders sort by the buyername column, which is found by name, so its position doesn't
        // matter.
        e.orders = timeList(app, grid, [&] { refresh->click(); }, grid->columnOf(QStringLiteral("buyername")));
        e.orders.rows = orderFloors.rows;
        e.orders.floorAll = orderFloors.floorAll;
        e.orders.floor100 = orderFloors.floor100;
        // The find target is the order number orders - 3, in lower case. With 20,000 orders it is
        // "po-19997", near the end of the year.
        timeFind(app, grid, [&] { refresh->click(); }, QStringLiteral("po-%1").arg(orders - 3, 5, 10, QLatin1Char('0')), e.orders);
        timePrint(app, grid, [&] { refresh->click(); }, e.orders);
        // The grid row count must match the bare statement's row count.
        if (grid->dataSet()->rowCount() != orderFloors.rows)
            std::abort();
    }
    return e;
}

// The `list` pointer-to-member picks the log or the order figures from each engine, so one routine
// prints either table. Row counts come from the first engine.
void printList(const char* title, const std::vector<EngineFigures>& engines, ListFigures EngineFigures::*list)
{
    std::printf("\n%s (%lld rows)\n", title, static_cast<long long>((engines[0].*list).rows));
    const auto line = [&](const char* label, const std::function<QString(const ListFigures&)>& cell) {
        std::printf("  %-44s", label);
        for (const EngineFigures& e : engines)
            std::printf(" %28s", qUtf8Printable(cell(e.*list)));
        std::printf("\n");
    };
    const auto ms = [](double v) { return QStringLiteral("%1 ms").arg(v, 0, 'f', 1); };
    line("first screen painted (x first 100 bare)",
         [&](const ListFigures& f) { return ms(f.screen) + QStringLiteral(" (x%1)").arg(f.screen / f.floor100, 0, 'f', 1); });
    line("  whole statement bare (first screen x it)",
         [&](const ListFigures& f) { return ms(f.floorAll) + QStringLiteral(" (x%1)").arg(f.screen / f.floorAll, 0, 'f', 3); });
    line("  first 100 rows bare", [&](const ListFigures& f) { return ms(f.floor100); });
    line("then the footer", [&](const ListFigures& f) { return ms(f.footer); });
    line("far place painted, median / worst",
         [&](const ListFigures& f) { return ms(f.far) + QStringLiteral(" / ") + ms(f.farWorst); });
    line("sort by a title", [&](const ListFigures& f) { return ms(f.sort); });
    line("find far down, from the top", [&](const ListFigures& f) { return ms(f.findFar); });
    line("find nowhere (x every row looked at)", [&](const ListFigures& f) {
        return ms(f.findNowhere) + QStringLiteral(" (x%1)").arg(f.findNowhere / f.walkEvery, 0, 'f', 3);
    });
    line("  every row looked at as shown (before)", [&](const ListFigures& f) { return ms(f.walkEvery); });
    line("  rows held after the finds", [&](const ListFigures& f) { return QString::number(f.rowsReadAfterFind); });
    // Only the order list is printed. The log's printMs stays 0, so its table leaves out the print
    // rows.
    if ((engines[0].*list).printMs > 0) {
        line("print the whole list to a PDF (x every row held)", [&](const ListFigures& f) {
            return ms(f.printMs) + QStringLiteral(" (x%1)").arg(f.printMs / f.printHeldMs, 0, 'f', 2);
        });
        line("  rows held after printing", [&](const ListFigures& f) { return QString::number(f.rowsReadAfterPrint); });
    }
}

} // namespace

int main(int argc, char** argv)
{
    // The offscreen platform is used unless the environment already names one.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int lines = IntOption(argc, argv, "--lines", 100000);
    const int orders = IntOption(argc, argv, "--orders", 20000);
    // The file engine always runs first. The server, if given, runs second, which matches the
    // column headings printed below.
    std::vector<EngineFigures> engines{runOn(app, QString(), lines, orders)};
    const QString server = BenchDatabase::ServerOption(argc, argv);
    if (!server.isEmpty())
        engines.push_back(runOn(app, server, lines, orders));

    std::printf("\n%-46s %28s%s\n", "", "file", server.isEmpty() ? "" : "                       server");
    printList("operation log, one month", engines, &EngineFigures::log);
    printList("order list, one year", engines, &EngineFigures::orders);
    // Every engine must keep both first screens under 300 ms and both median far places under 100
    // ms. The program exits 0 either way.
    bool met = true;
    for (const EngineFigures& e : engines)
        met = met && e.log.screen < 300 && e.orders.screen < 300 && e.log.far < 100 && e.orders.far < 100;
    std::printf("\nfirst screens under 0.3 s and far places under 0.1 s on every engine: %s\n", met ? "yes" : "NO");
    return 0;
}
