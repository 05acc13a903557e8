/*
 * Writes wage slips to PDF through the same report setup as the printed slips. SetUpGzWageSlips
 * fills a ReportEngine from the grid, and a view over the grid's report data picks out only the
 * chosen rows. In one-file mode the whole selection goes into one PDF with a page per record.
 * Otherwise each row becomes its own PDF in an existing folder, named from its code and name.
 */
#include "wages/GzSlipFiles.h"

#include "platform/AppError.h"
#include "platform/ClientDataSet.h"
#include "platform/widgets/DBGrid.h"
#include "platform/widgets/ReportEngine.h"
#include "services/Gzdata.h"
#include "wages/GzSheet.h"

#include <QDir>
#include <QRegularExpression>

#include <numeric>

QString GzSlipFileName(const QString& psno, const QString& psname)
{
    // Matches backslash, slash, colon, asterisk, question mark, double quote, angle brackets, bar
    // and control characters. Each match becomes one underscore, e.g. " P01 " and "A/B" give
    // "P01_A_B.pdf".
    static const QRegularExpression bad(QStringLiteral("[\\\\/:*?\"<>|\\x00-\\x1f]"));
    QString name = psno.trimmed() + QLatin1Char('_') + psname.trimmed();
    name.replace(bad, QStringLiteral("_"));
    return name + QStringLiteral(".pdf");
}

int WriteGzSlipPdfs(const DBGrid& grid, int year, int month, std::vector<int> rows, GzSlipFiles mode,
                    const QString& target, const std::function<void(int done, int total)>& progress)
{
    ReportEngine rep;
    // Runs first, so an unreadable template fails before any rows are counted or files written.
    SetUpGzWageSlips(rep, grid, year, month);
    const ReportData all = ReportDataFromGrid(grid);
    if (rows.empty()) {
        rows.resize(size_t(all.records));
        std::iota(rows.begin(), rows.end(), 0);
    }
    const int total = int(rows.size());
    if (total == 0)
        throw Refusal(QStringLiteral("没有要输出的工资条"));
    // Report record r reads grid record records[r]. The cell reader is copied into the view and
    // the index list moved into it, so the view keeps working after the argument is gone.
    auto subset = [&all](std::vector<int> records) {
        ReportData d;
        d.columns = all.columns;
        d.records = int(records.size());
        d.cell = [cell = all.cell, records = std::move(records)](int r, int c) { return cell(records[size_t(r)], c); };
        return d;
    };
    if (mode == GzSlipFiles::OneFile) {
        rep.setOnePerPage(true);
        rep.setData(subset(rows));
        rep.writePdf(target);
        if (progress)
            progress(total, total);
        return total;
    }
    const ClientDataSet* ds = grid.dataSet();
    const QDir folder(target);
    if (!folder.exists())
        throw AppError(QStringLiteral("文件夹不存在：") + target);
    int done = 0;
    for (const int row : rows) {
        const QString psno = ds->value(row, QStringLiteral("psno")).toString();
        // The same index addresses the dataset row for the file name. The leaver mark is stripped
        // so it never reaches the file name.
        const QString psname = ds->value(row, QStringLiteral("psname")).toString().remove(kGzLeaverMark);
        rep.setData(subset({row}));
        rep.writePdf(folder.filePath(GzSlipFileName(psno, psname)));
        ++done;
        if (progress)
            progress(done, total);
    }
    return done;
}
