/*
 * Turns a DBGrid's dataset into a SpreadsheetTable and writes it as .xls or .xlsx.
 * GridToSpreadsheetTable builds the whole table in memory, while WriteGridTo lets the writer pull
 * rows one at a time through a callback. Both use exportedFields, which picks the visible
 * non-extra columns and fills in the titles, and exportedRow, which reads a row by its index over
 * all rows through allRowValue. ExportGridToXls adds the interactive steps: propose a cleaned file
 * name, ask through AskSaveFileName, settle the suffix from the chosen filter, write under a wait
 * cursor, then remember the folder in the settings file.
 */
#include "platform/widgets/GridExport.h"

#include "platform/AppError.h"
#include "platform/AppPaths.h"
#include "platform/BatchedRows.h"
#include "platform/ConfigFile.h"
#include "platform/widgets/DBGrid.h"
#include "platform/widgets/FileDialogs.h"
#include "platform/widgets/GridModel.h"
#include "platform/widgets/Messages.h"
#include "platform/XlsWriter.h"
#include "platform/XlsxWriter.h"

#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QFileInfo>

namespace {

const QString kXlsFilter = QStringLiteral("Excel Files(*.xls)");
const QString kXlsxFilter = QStringLiteral("Excel 2007 文件(*.xlsx)");

const QString kSection = QStringLiteral("System");
const QString kExportDirKey = QStringLiteral("ExportDir");

// The destructor restores the cursor, so it comes back even when the write throws AppError.
struct WaitCursor {
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

// The folder of the last export while it still exists: a clerk exports to the same place month
// after month.
QString exportFolder()
{
    const QString remembered = ReadConfigString(kSection, kExportDirKey, QString()).trimmed();
    // A remembered path that is empty after trimming, or is no longer a folder, falls back to
    // DocumentDir.
    if (!remembered.isEmpty() && QFileInfo(remembered).isDir())
        return QDir(remembered).absolutePath() + QLatin1Char('/');
    return DocumentDir();
}

// Only a convenience: a settings file that cannot be written must not turn a written export
// into a failure.
void rememberExportFolder(const QString& path)
{
    try {
        // The folder of the written file is stored, not the file itself.
        WriteConfigString(kSection, kExportDirKey, QFileInfo(path).absolutePath());
    } catch (const AppError&) {
    }
}

// The title of the form the grid sits on: hosted forms and dialogs carry one.
QString titleAround(const QWidget* grid)
{
    // Walks up the parents, stopping after the window itself, so an untitled widget inside a
    // titled form takes the form's title; with no title anywhere, the fixed default is used.
    for (const QWidget* w = grid; w; w = w->isWindow() ? nullptr : w->parentWidget())
        if (!w->windowTitle().isEmpty())
            return w->windowTitle();
    return QStringLiteral("导出");
}

// Titles and department names may hold characters no file name can.
QString fileNameOf(QString name)
{
    static const QString forbidden = QStringLiteral("/\\:*?\"<>|");
    // Each forbidden character and each control character below 0x20 becomes '_', e.g. "a/b:c"
    // becomes "a_b_c"; the trim comes afterwards, so surrounding spaces go as well.
    for (QChar& c : name)
        if (forbidden.contains(c) || c.unicode() < 0x20)
            c = QLatin1Char('_');
    return name.trimmed();
}

} // namespace

QString ExportNameOfMonth(const QString& title, int year, int month)
{
    // An out-of-range month or year, e.g. month 13 or year 0, leaves the title unchanged.
    if (year <= 0 || month < 1 || month > 12)
        return title;
    return title + QStringLiteral("%1年%2月").arg(year).arg(month);
}

QString ExportNameOfRange(const QString& title, const QString& from, const QString& to)
{
    if (from.isEmpty() && to.isEmpty())
        return title;
    // Equal bounds append a single value; when only one bound is empty, the joining text is still
    // added with an empty side.
    if (from == to)
        return title + from;
    return title + from + QStringLiteral("至") + to;
}

namespace {

// The exported columns: the grid's visible ones without the tick column, their titles in the
// table; -1 for a column without a field.
std::vector<int> exportedFields(const DBGrid& grid, const ClientDataSet& ds, SpreadsheetTable& table)
{
    const GridModel* model = grid.gridModel();
    std::vector<int> fields;
    for (int c : grid.visibleColumns()) {
        const int f = model->fieldOf(c);
        // Extra fields are left out; a column with no dataset field (f is -1) stays in and exports
        // empty cells.
        if (f >= 0 && ds.fieldKind(f) == FieldKind::Extra)
            continue;
        table.titles << grid.columnTitle(c);
        fields.push_back(f);
    }
    return fields;
}

QVariantList exportedRow(const ClientDataSet& ds, const std::vector<int>& fields, int index)
{
    QVariantList row;
    row.reserve(qsizetype(fields.size()));
    for (int f : fields)
        row << (f >= 0 ? ds.allRowValue(index, f) : QVariant());
    return row;
}

} // namespace

SpreadsheetTable GridToSpreadsheetTable(const DBGrid& grid)
{
    SpreadsheetTable table;
    const ClientDataSet* ds = grid.dataSet();
    if (!ds || !ds->isOpen())
        return table;
    const std::vector<int> fields = exportedFields(grid, *ds, table);
    table.rows.reserve(size_t(ds->allRowCount()));
    for (int i = 0; i < ds->allRowCount(); ++i)
        table.rows.push_back(exportedRow(*ds, fields, i));
    return table;
}

void WriteGridTo(const DBGrid& grid, const QString& path, bool xlsx)
{
    SpreadsheetTable table;
    const ClientDataSet* ds = grid.dataSet();
    if (ds && ds->isOpen()) {
        // The stream is shared into the callback, which the table keeps until WriteXls or
        // WriteXlsx is done; each row is first reached through it and then read.
        auto stream = std::make_shared<BatchedRows>(*ds);
        const std::vector<int> fields = exportedFields(grid, *ds, table);
        // The writer gets the row and column counts up front and pulls each row through
        // streamedRow.
        table.streamedRows = size_t(ds->allRowCount());
        table.streamedColumns = qsizetype(fields.size());
        // ds and fields are captured by value, so the callback keeps working after this function
        // returns.
        table.streamedRow = [ds, fields, stream](size_t row) {
            stream->reach(int(row));
            return exportedRow(*ds, fields, int(row));
        };
    }
    // Without an open dataset the table stays empty and the chosen writer is still called.
    if (xlsx)
        WriteXlsx(path, table);
    else
        WriteXls(path, table);
}

void ExportGridToXls(DBGrid* grid, const QString& name)
{
    if (!grid || !grid->isOpen())
        return;
    // An explicit name takes priority over the form's title; cleaning can leave nothing, hence the
    // fallback.
    QString proposed = fileNameOf(name.isEmpty() ? titleAround(grid) : name);
    if (proposed.isEmpty())
        proposed = QStringLiteral("导出");
    QString filter;
    QString path = AskSaveFileName(QString(), exportFolder(), kXlsFilter + QStringLiteral(";;") + kXlsxFilter, &filter,
                                   proposed + QStringLiteral(".xls"));
    if (path.isEmpty())
        return;
    // The file type follows the chosen filter, not the suffix the user typed.
    const bool xlsx = filter == kXlsxFilter;
    // E.g. "x.xls" with the xlsx filter becomes "x.xlsx", and "x" becomes "x.xlsx"; the check is
    // case-sensitive, so "x.XLS" with the xls filter becomes "x.XLS.xls".
    if (xlsx && path.endsWith(QStringLiteral(".xls"), Qt::CaseSensitive))
        path += QLatin1Char('x');   // the offered name kept, the other type chosen
    const QString suffix = xlsx ? QStringLiteral(".xlsx") : QStringLiteral(".xls");
    if (!path.endsWith(suffix, Qt::CaseSensitive))
        path += suffix;
    // Counted over all rows, the same rows the write covers, so the message matches the file.
    const int rows = grid->dataSet()->allRowCount();
    {
        // The block ends the wait cursor before the message box opens.
        const WaitCursor wait;
        WriteGridTo(*grid, path, xlsx);
    }
    // Reached only after a successful write, since an AppError from WriteGridTo leaves the
    // function first.
    rememberExportFolder(path);
    const QString where = QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
    ShowInfo(QStringLiteral("已导出到 %1\n共 %2 行").arg(where).arg(rows));
}
