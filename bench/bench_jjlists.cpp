// The piece-work list, review and summaries on the sample workshop's month of 300,000 records and
// a year of such months: each figure beside its floor, the same statement read by a bare query
// into memory in the same run.
//   bench_jjlists [records per month] [months]
#include "BenchTimer.h"

#include "platform/Database.h"
#include "platform/DateText.h"
#include "production/JjData.h"
#include "services/JjSummary.h"
#include "services/QueryHelpers.h"
#include "shell/FormRegistry.h"
#include "store/Session.h"
#include "SampleWorkshop.h"

#include <QApplication>
#include <QDateTimeEdit>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QToolButton>

#include <cstdlib>
#include <tuple>

namespace {

constexpr int kYear = 2023;

// Every value of every row into memory, as the floor every figure is compared against.
qsizetype readAll(const QString& sql, const std::vector<std::pair<QString, QVariant>>& values)
{
    QSqlQuery q(Db::Connection());
    q.setForwardOnly(true);
    q.prepare(sql);
    for (const auto& [name, value] : values)
        q.bindValue(name, value);
    if (!q.exec())
        std::abort();
    std::vector<QVariant> cells;
    const int columns = q.record().count();
    while (q.next())
        for (int c = 0; c < columns; ++c)
            cells.push_back(q.value(c));
    return qsizetype(cells.size()) / std::max(columns, 1);
}

// The list's statement with its names, as the single-worker list runs it over a month.
QString listSql()
{
    QStringList columns;
    for (const QString& c : ColumnsOf(QStringLiteral("jjdata")))
        columns << QStringLiteral("j.") + c;
    return QStringLiteral("select p.psname, dp.bmname, g.spname, gx.gxname, gx.unit, o.opername,"
                          " case when j.check_state = 1 then '已审核' else '未审核' end as check_state_desc,"
                          " o2.opername as check_opername, ")
        + columns.join(QStringLiteral(", "))
        + QStringLiteral(" from jjdata j"
                         " left join person p on j.psno = p.psno"
                         " left join depart dp on p.bmno = dp.bmno"
                         " left join goods g on j.spno = g.spno"
                         " left join jjgx gx on j.gxno = gx.gxno"
                         " left join operator o on j.operno = o.operno"
                         " left join operator o2 on j.check_operno = o2.operno"
                         " where 1 = 1 and j.djdate >= :sdt and j.djdate <= :edt and j.pstype = :pstype"
                         " order by j.djdate, j.pid");
}

// Months 2.. as copies of the generated first month, shifted by whole months: the generator fills
// one month per database.
void copyMonths(int months)
{
    Query max(QStringLiteral("select max(pid) from jjdata"));
    max.exec();
    max.next();
    const qlonglong step = max.value(0).toLongLong();
    QStringList plain = ColumnsOf(QStringLiteral("jjdata"));
    QStringList shifted;
    for (const QString& c : plain) {
        if (c == QLatin1String("pid"))
            shifted << QStringLiteral("pid + :shift");
        else if (c == QLatin1String("djdate"))
            shifted << QStringLiteral("datetime(djdate, :months)");
        else
            shifted << c;
    }
    QStringList psColumns = ColumnsOf(QStringLiteral("jjdata_ps"));
    QStringList psShifted = psColumns;
    psShifted.replaceInStrings(QRegularExpression(QStringLiteral("^pid$")), QStringLiteral("pid + :shift"));
    Db::Exec(QStringLiteral("begin"));
    for (int k = 1; k < months; ++k) {
        Query rec(QStringLiteral("insert into jjdata (%1) select %2 from jjdata where pid <= :top")
                      .arg(plain.join(QStringLiteral(", ")), shifted.join(QStringLiteral(", "))));
        rec.bind(QStringLiteral(":shift"), step * k)
            .bind(QStringLiteral(":months"), QStringLiteral("+%1 months").arg(k))
            .bind(QStringLiteral(":top"), step)
            .exec();
        Query ps(QStringLiteral("insert into jjdata_ps (%1) select %2 from jjdata_ps where pid <= :top")
                     .arg(psColumns.join(QStringLiteral(", ")), psShifted.join(QStringLiteral(", "))));
        ps.bind(QStringLiteral(":shift"), step * k).bind(QStringLiteral(":top"), step).exec();
    }
    Db::Exec(QStringLiteral("commit"));
    Db::Exec(QStringLiteral("analyze"));
}

void line(const char* label, double ms, double floorMs, qsizetype rows)
{
    std::printf("%-48s %9.1f ms  floor %9.1f ms  x%.2f  %lld rows\n", label, ms, floorMs, ms / floorMs,
                static_cast<long long>(rows));
}

TQryRep range(int fromMonth, int toMonth)
{
    TQryRep q;
    q.djdate = DateText(QDate(kYear, fromMonth, 1));
    q.djdate2 = DateText(QDate(kYear, toMonth, 1).addMonths(1).addDays(-1));
    return q;
}

} // namespace

int main(int argc, char** argv)
{
    std::setvbuf(stdout, nullptr, _IOLBF, 0);   // progress shows while a long run goes on
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int records = argc > 1 ? std::atoi(argv[1]) : 300000;
    const int months = argc > 2 ? std::atoi(argv[2]) : 12;

    QTemporaryDir dir;
    SampleOptions options;
    options.records = records;
    options.employees = 600;
    options.year = kYear;
    options.month = 1;
    QElapsedTimer seeding;
    seeding.start();
    const SampleSummary made = CreateSampleWorkshop(dir.filePath(QStringLiteral("tqsl.db")), options);
    std::printf("generated %d records (%d shared) in %.1f s\n", made.records, made.sharedRecords,
                double(seeding.elapsed()) / 1000);
    seeding.restart();
    copyMonths(months);
    std::printf("copied to %d months in %.1f s\n", months, double(seeding.elapsed()) / 1000);
    CurrentOperNo = kSuperOperNo;
    CurrentOperName = QStringLiteral("系统管理员");

    // ---- the single-worker list of one month, into the grid with its footers
    const TQryRep month = range(1, 1);
    const std::vector<std::pair<QString, QVariant>> listValues{
        {QStringLiteral(":sdt"), DayStartText(QDate(kYear, 1, 1))},
        {QStringLiteral(":edt"), DayEndText(QDate(kYear, 1, 31))},
        {QStringLiteral(":pstype"), QStringLiteral("301")}};
    qsizetype rows = 0;
    const double listFloor = MedianMs("  floor: list statement, bare query", 5, [&] { rows = readAll(listSql(), listValues); });
    TfrmJjData form;
    SetFormTag(&form, 2005);
    form.resize(1200, 700);
    form.show();
    form.findChild<QDateTimeEdit*>(QStringLiteral("edtSDT"))->setDate(QDate(kYear, 1, 1));
    form.findChild<QDateTimeEdit*>(QStringLiteral("edtEDT"))->setDate(QDate(kYear, 1, 31));
    auto* refresh = form.findChild<QToolButton*>(QStringLiteral("btnRefresh"));
    const double listMs = MedianMs("  list form refresh", 5, [&] {
        refresh->click();
        app.processEvents();
    });
    line("single-worker list, one month", listMs, listFloor, rows);

    // ---- a single review with the list reloaded and the record found again
    int flip = 0;
    const double reviewMs = MedianMs("  review one record, list refreshed", 5, [&] {
        if (flip++ % 2 == 0)
            form.btnCheckClick();
        else
            form.btnUnCheckClick();
        app.processEvents();
    });
    line("single review with the list refreshed", reviewMs, listFloor, rows);

    // ---- the eight summaries over one month and over the year
    struct Summary {
        const char* name;
        JjSumKind kind;
        ResultSet (*run)(const TQryRep&);
    };
    const Summary summaries[] = {
        {"by date", JjSumKind::Date, GetJjdataSumByDate},
        {"by order", JjSumKind::Order, GetJjdataSumByOrder},
        {"by order and step", JjSumKind::OrderGx, GetJjdataSumByOrderGx},
        {"by product", JjSumKind::Goods, GetJjdataSumByGoods},
        {"by product and step", JjSumKind::GoodsGx, GetJjdataSumByGoodsGx},
        {"by step", JjSumKind::Gx, GetJjdataSumByGx},
        {"by department", JjSumKind::Depart, GetJjdataSumByDepart},
        {"by employee", JjSumKind::Person, GetJjdataSumByPerson},
    };
    const TQryRep year = range(1, months);
    for (const auto& [label, rep, runs] : {std::tuple{"month", month, 5}, std::tuple{"year", year, 3}}) {
        for (const Summary& s : summaries) {
            const JjSumStatement st = JjdataSumStatement(s.kind, rep);
            qsizetype sumRows = 0;
            const double floorMs = MedianMs("  floor", runs, [&] { sumRows = readAll(st.sql, st.values); });
            const double ms = MedianMs("  service", runs, [&] { sumRows = s.run(rep).rowCount(); });
            line(qPrintable(QStringLiteral("summary %1, %2").arg(QLatin1String(s.name), QLatin1String(label))), ms,
                 floorMs, sumRows);
        }
    }
    return 0;
}
