// The log form on a large log: 100,000 rows of xlogs in a real database file, read by the log
// query of one range, loaded into the form's grid (shown offscreen), counted in the footer and
// sorted by clicking titles.
#include "BenchTimer.h"

#include "admin/Log.h"
#include "platform/AppPaths.h"
#include "platform/ClientDataSet.h"
#include "platform/widgets/DBGrid.h"
#include "platform/Database.h"
#include "platform/Transaction.h"
#include "services/Logs.h"
#include "kit/FormEvents.h"
#include "store/Schema.h"

#include <QApplication>
#include <QDateTimeEdit>
#include <QHeaderView>
#include <QTableView>
#include <QTemporaryDir>

namespace {

constexpr int kRows = 100000;

// Stamps every 25 seconds from 2026-03-01 08:00: about 29 days of a busy office.
void fillLog()
{
    const QStringList names = {"系统管理员", "王小明", "李建国", "张秀英", "刘丽娟", "陈志强", "杨海燕", "黄国平"};
    const QStringList actions = {"登录系统", "新增产品 P%1", "删除工序 G%1", "停用操作员 %1", "保存菜单权限 %1",
                                 "导入工序 %1 条"};
    const QDateTime start(QDate(2026, 3, 1), QTime(8, 0));
    Transaction tx;
    Query q(QStringLiteral("insert into xlogs (dt, operno, opername, mm) values (:dt, :o, :n, :mm)"));
    for (int i = 0; i < kRows; ++i) {
        const int oper = (i * 7) % names.size();
        QString mm = actions[i % actions.size()];
        if (mm.contains(QLatin1String("%1")))
            mm = mm.arg(i % 10000, 4, 10, QLatin1Char('0'));
        q.bind(QStringLiteral(":dt"), start.addMSecs(qint64(i) * 25000 + i % 1000).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")))
            .bind(QStringLiteral(":o"), QStringLiteral("%1").arg(oper + 1, 3, 10, QLatin1Char('0')))
            .bind(QStringLiteral(":n"), names[oper])
            .bind(QStringLiteral(":mm"), mm)
            .exec();
    }
    tx.commit();
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    SetAppDirOverride(dir.path());
    Schema::CreateDatabaseFile(dir.path() + QStringLiteral("/data/tqsl.db"));
    fillLog();

    const QDateTime from(QDate(2026, 3, 1), QTime(0, 0, 0));
    const QDateTime to(QDate(2026, 3, 31), QTime(23, 59, 59));
    int rows = 0;
    MedianMs("GetLogList, whole month, 100,000 rows", 7, [&] { rows = GetLogList(from, to, QString()).rowCount(); });
    MedianMs("GetLogList, one operator (12,500 rows)", 7,
             [&] { GetLogList(from, to, QStringLiteral("002")).rowCount(); });

    TfrmLog form;
    RunFormCreate(&form);
    form.resize(1200, 800);
    form.findChild<QDateTimeEdit*>(QStringLiteral("edtSDT"))->setDate(from.date());
    form.findChild<QDateTimeEdit*>(QStringLiteral("edtEDT"))->setDate(to.date());
    form.show();
    QApplication::processEvents();
    DBGrid* grid = form.findChild<DBGrid*>(QStringLiteral("grid"));

    QString footer;
    MedianMs("查询: query, load into the grid, count, paint", 7, [&] {
        form.btnQueryClick();
        footer = grid->footerText(1);
        grid->repaint();
    });
    QHeaderView* header = grid->view()->horizontalHeader();
    MedianMs("sort by title click: mm, painted", 7, [&] {
        grid->dataSet()->clearSort();
        emit header->sectionClicked(3);
        grid->repaint();
    });
    int counted = 0;
    MedianMs("count of the shown rows for the footer", 21, [&] { counted = int(grid->footerValue(1)); });

    std::printf("rows listed %d, footer \"%s%s\", counted %d\n", rows, qPrintable(grid->footerText(0)),
                qPrintable(footer), counted);
    Db::Close();
    SetAppDirOverride(QString());
    return rows == kRows && counted == kRows ? 0 : 1;
}
