#include "platform/widgets/GridExport.h"

#include "platform/AppPaths.h"
#include "platform/widgets/DBGrid.h"
#include "platform/widgets/FileDialogs.h"
#include "platform/widgets/GridModel.h"
#include "platform/XlsWriter.h"
#include "platform/XlsxWriter.h"

#include <QApplication>
#include <QCursor>

namespace {

const QString kXlsFilter = QStringLiteral("Excel Files(*.xls)");
const QString kXlsxFilter = QStringLiteral("Excel 2007 文件(*.xlsx)");

struct WaitCursor {
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

} // namespace

SpreadsheetTable GridToSpreadsheetTable(const DBGrid& grid)
{
    SpreadsheetTable table;
    const ClientDataSet* ds = grid.dataSet();
    if (!ds || !ds->isOpen())
        return table;
    const GridModel* model = grid.gridModel();
    std::vector<int> fields;
    for (int c : grid.visibleColumns()) {
        const int f = model->fieldOf(c);
        if (f >= 0 && ds->fieldKind(f) == FieldKind::Extra)
            continue;
        table.titles << grid.columnTitle(c);
        fields.push_back(f);
    }
    table.rows.reserve(size_t(ds->allRowCount()));
    for (int i = 0; i < ds->allRowCount(); ++i) {
        QVariantList row;
        row.reserve(qsizetype(fields.size()));
        for (int f : fields)
            row << (f >= 0 ? ds->allRowValue(i, f) : QVariant());
        table.rows.push_back(std::move(row));
    }
    return table;
}

void ExportGridToXls(DBGrid* grid)
{
    if (!grid || !grid->isOpen())
        return;
    QString filter;
    QString path = AskSaveFileName(QString(), DocumentDir(), kXlsFilter + QStringLiteral(";;") + kXlsxFilter, &filter);
    if (path.isEmpty())
        return;
    const bool xlsx = filter == kXlsxFilter;
    const QString suffix = xlsx ? QStringLiteral(".xlsx") : QStringLiteral(".xls");
    if (!path.endsWith(suffix, Qt::CaseSensitive))
        path += suffix;
    const SpreadsheetTable table = GridToSpreadsheetTable(*grid);
    const WaitCursor wait;
    if (xlsx)
        WriteXlsx(path, table);
    else
        WriteXls(path, table);
}
