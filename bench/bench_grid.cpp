// The list grid on a large list: 100,000 rows of the operation log (dt, operno, opername, mm)
// with an amount column, loaded into the dataset and into a grid on screen (offscreen), sorted
// by clicking titles, summed for the footer, filtered and searched.
#include "BenchTimer.h"

#include "platform/ClientDataSet.h"
#include "platform/widgets/DBGrid.h"

#include <QApplication>
#include <QDateTime>
#include <QHeaderView>
#include <QTableView>

namespace {

constexpr int kRows = 100000;

// Operator (i·7)%8 passes through all eight names, because 7 and 8 share no factor. Actions with
// %1 take i%10000 as four digits. Times are 17 s apart, so every dt is distinct and ascending. je
// is (i·7919)%100000/100, from 0.00 to 999.99. For example, i=3 gives operator 5 at 08:00:51.
ResultSet LogRows()
{
    const QStringList names = {"系统管理员", "王小明", "李建国", "张秀英", "刘丽娟", "陈志强", "杨海燕", "黄国平"};
    const QStringList actions = {"登录系统", "退出系统", "添加计件数据 JG2019053%1", "审核计件数据 JG2019053%1",
                                 "修改员工 P%1", "保存工资表 2019-05"};
    ResultSet rs;
    rs.columns = {"dt", "operno", "opername", "mm", "je"};
    rs.types = {QMetaType::fromType<QString>(), QMetaType::fromType<QString>(), QMetaType::fromType<QString>(),
                QMetaType::fromType<QString>(), QMetaType::fromType<double>()};
    rs.rows.reserve(kRows);
    const QDateTime start(QDate(2019, 5, 1), QTime(8, 0));
    for (int i = 0; i < kRows; ++i) {
        const int oper = (i * 7) % names.size();
        QString mm = actions[i % actions.size()];
        if (mm.contains(QLatin1String("%1")))
            mm = mm.arg(i % 10000, 4, 10, QLatin1Char('0'));
        rs.rows.push_back({start.addSecs(i * 17).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")),
                           QStringLiteral("%1").arg(oper + 1, 3, 10, QLatin1Char('0')), names[oper], mm,
                           double((i * 7919) % 100000) / 100.0});
    }
    return rs;
}


} // namespace

int main(int argc, char** argv)
{
    // Runs offscreen unless the environment already names a platform.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const ResultSet rows = LogRows();

    // With no grid attached, this times the load alone.
    ClientDataSet bare;
    MedianMs("ClientDataSet::load 100,000 x 5", 7, [&] { bare.load(rows); });

    ClientDataSet ds;
    DBGrid grid;
    grid.resize(1200, 800);
    grid.setReadOnly(true);
    grid.setRowSelect(true);
    grid.setDataSet(&ds);
    grid.setColumns({
        {.field = "dt", .title = "操作时间", .width = 160, .footer = FooterKind::Text, .footerText = "条数合计："},
        {.field = "operno", .title = "操作员编码", .width = 100, .footer = FooterKind::Count},
        {.field = "opername", .title = "操作员名称", .width = 100},
        {.field = "mm", .title = "操作内容", .width = 400},
        {.field = "je", .title = "金额", .width = 100, .format = "0.00", .footer = FooterKind::Sum},
    });
    grid.show();
    // Lets the grid be shown and laid out before any timing.
    QApplication::processEvents();

    MedianMs("load into a shown grid, painted", 7, [&] {
        ds.load(rows);
        grid.repaint();
        // Reading the je footer puts its sum inside the timed work.
        grid.footerText(4);
    });

    // Clears the sort before each click, so every run sorts from load order.
    auto unsorted = [&] { ds.clearSort(); };
    QHeaderView* header = grid.view()->horizontalHeader();
    MedianMs("sort by title click: opername (text)", 7, unsorted, [&] {
        // Sections follow the setColumns order: 0 is dt, 2 is opername, 3 is mm and 4 is je.
        emit header->sectionClicked(2);
        grid.repaint();
    });
    MedianMs("sort by title click: mm (text, many values)", 7, unsorted, [&] {
        emit header->sectionClicked(3);
        grid.repaint();
    });
    MedianMs("sort by title click: dt (text, all distinct)", 7, unsorted, [&] {
        emit header->sectionClicked(0);
        grid.repaint();
    });
    MedianMs("sort by title click: je (number)", 7, unsorted, [&] {
        emit header->sectionClicked(4);
        grid.repaint();
    });

    // Results are added up and checked at the end, so no timed call goes unused.
    double total = 0;
    MedianMs("sum of je over 100,000 rows", 21, [&] { total += ds.sum("je"); });
    MedianMs("footer after one cell changed", 21, [&] {
        // Writes je in row 0, then reads the Sum footer of column 4.
        ds.setValue(0, "je", total > 0 ? 1.0 : 2.0);
        total += grid.footerValue(4);
    });
    MedianMs("filter operno=003 (text filter)", 7, [&] { ds.clearFilter(); }, [&] { ds.setFilterText("operno=003"); });
    ds.clearFilter();
    // Every dt is distinct, so only the last row matches.
    MedianMs("locate the last row by dt", 7, [&] {
        total += ds.locate("dt", ds.value(ds.rowCount() - 1, "dt"));
    });
    // Resetting to row 0 makes each search run from the top to the last row.
    MedianMs("find bar: text in the last row", 5, [&] { grid.setCurrentRow(0); },
             [&] { grid.findNext(ds.value(ds.rowCount() - 1, "dt").toString()); });
    if (total == 0)
        std::printf("no total\n");
    return 0;
}
