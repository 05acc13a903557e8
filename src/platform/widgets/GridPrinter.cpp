/*
 * Prints a DBGrid's rows through a QPainter onto a QPrinter, and the preview dialog and the PDF
 * file both use the same drawing. print first measures everything with LayOut, which picks the
 * columns and scales their widths and fonts. It then splits the rows into pages with Paginate, and
 * only after that draws each page: header, the text before (first page only), titles, rows, footer
 * and page number. The optional last page follows the grid's pages and is counted in the total on
 * every page number, so that total is fixed before any page is drawn.
 */
#include "platform/widgets/GridPrinter.h"

#include "platform/AppError.h"
#include "platform/BatchedRows.h"
#include "platform/widgets/PrintOutput.h"
#include "platform/widgets/DBGrid.h"
#include "platform/widgets/GridModel.h"
#include "platform/widgets/Messages.h"
#include "platform/widgets/TextFit.h"

#include <QApplication>
#include <QFileInfo>
#include <QPainter>
#include <QPageSize>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>

namespace {

// Screen widths are pixels at 96 dots per inch.
constexpr double kScreenDpi = 96.0;

// One printed column: the model's logical column, its left edge and width in printer pixels, and
// the alignment its cells take from the model.
struct PrintColumn {
    int column = 0;
    double x = 0;
    double width = 0;
    Qt::Alignment alignment;
};

// The page's rows as the half-open range [firstRow, endRow); footer means the footer row follows
// them. A footer-only page has firstRow == endRow == the row count.
struct Page {
    int firstRow = 0;
    int endRow = 0;
    bool footer = false;
};

QFont ScaledFont(const QFont& base, double points, bool bold)
{
    QFont f = base;
    f.setPointSizeF(std::max(4.0, points));
    f.setBold(bold);
    return f;
}

} // namespace

GridPrinter::GridPrinter(const DBGrid* grid) : grid_(grid) {}

// Copies before_ piece by piece: the text up to each match, then the variable's value, or the
// placeholder itself when the name has no value. The name runs to the first ']', so a name cannot
// contain one.
QString GridPrinter::textBefore() const
{
    static const QRegularExpression placeholder(QStringLiteral("%\\[([^\\]]*)\\]"));
    QString out;
    qsizetype from = 0;
    for (auto it = placeholder.globalMatch(before_); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        out += before_.mid(from, m.capturedStart() - from);
        const auto value = variables_.constFind(m.captured(1));
        out += value != variables_.cend() ? value.value() : m.captured(0);
        from = m.capturedEnd();
    }
    return out + before_.mid(from);
}

// Always A4, with the chosen orientation and margins taken as millimetres.
QPageLayout GridPrinter::pageLayout() const
{
    return QPageLayout(QPageSize(QPageSize::A4), orientation_, margins_, QPageLayout::Millimeter);
}

void GridPrinter::preview(QWidget* parent)
{
    // print is passed as a callback, so the preview and the PDF draw exactly the same pages.
    ShowPrintPreview(pageLayout(), parent, [this](QPrinter* p) { print(p); });
}

void GridPrinter::writePdf(const QString& path)
{
    WritePrintPdf(path, pageLayout(), [this](QPrinter* p) { print(p); });
}

namespace {

// Where everything goes on a page, in printer pixels.
struct PrintLayout {
    std::vector<PrintColumn> columns;
    QSizeF area;   // between the margins
    QFont headerFont, beforeFont, bodyFont, boldFont, pageFont;
    double rowHeight = 0;
    double padding = 0;
    double headerHeight = 0;
    double beforeLineHeight = 0;
    double pageNumberHeight = 0;
};

// The visible columns in on-screen order, the tick column left out, their screen widths scaled
// to fill the width between the margins. Fonts come from the grid's (the application's Chinese
// families) and get smaller when the grid is wider than the page.
PrintLayout LayOut(const DBGrid& grid, QPrinter* printer, bool hasHeader)
{
    PrintLayout l;
    const GridModel* model = grid.gridModel();
    const ClientDataSet* ds = grid.dataSet();
    // The area between the margins in printer pixels; every x, width and height below uses these
    // units.
    l.area = printer->pageLayout().paintRectPixels(printer->resolution()).size();
    double screenWidth = 0;
    for (int c : grid.visibleColumns()) {
        const int f = model->fieldOf(c);
        // Extra fields (the tick column) mark rows rather than hold data, so they are not printed.
        if (ds && f >= 0 && ds->fieldKind(f) == FieldKind::Extra)
            continue;
        // A width of at least 1 keeps a zero-width column from vanishing and screenWidth above
        // zero.
        l.columns.push_back({c, 0, double(std::max(1, grid.columnWidth(c))), model->alignment(c)});
        screenWidth += l.columns.back().width;
    }
    double x = 0;
    for (PrintColumn& pc : l.columns) {
        // Widths keep their proportions and fill the area exactly; e.g. screen widths 100 and 300
        // on a 2000-pixel area become 500 and 1500.
        pc.width *= l.area.width() / std::max(1.0, screenWidth);
        pc.x = x;
        x += pc.width;
    }
    // The grid's width at printer resolution; e.g. 960 screen pixels at 600 dpi is 6000, and on a
    // 4000-pixel area the scale is about 0.67, so body text drops from 9 to 6 points. Grids
    // narrower than the page keep scale 1.
    const double natural = screenWidth * printer->resolution() / kScreenDpi;
    const double scale = natural > 0 ? std::min(1.0, l.area.width() / natural) : 1.0;

    const QFont base = grid.font();
    l.headerFont = ScaledFont(base, 14, true);
    l.beforeFont = ScaledFont(base, 10, false);
    l.bodyFont = ScaledFont(base, 9 * scale, false);
    l.boldFont = ScaledFont(base, 9 * scale, true);
    l.pageFont = ScaledFont(base, 8, false);
    const QFontMetricsF body(l.bodyFont, printer);
    l.rowHeight = std::ceil(body.height() * 1.6);
    l.padding = std::max(1.0, body.averageCharWidth() * 0.5);
    // With no page header the header takes no height, so the rows start at the top edge.
    l.headerHeight = hasHeader ? std::ceil(QFontMetricsF(l.headerFont, printer).height() * 2.0) : 0;
    l.beforeLineHeight = std::ceil(QFontMetricsF(l.beforeFont, printer).height() * 1.5);
    l.pageNumberHeight = std::ceil(QFontMetricsF(l.pageFont, printer).height() * 2.0);
    return l;
}

// As many rows on each page as fit under the titles; the footer row after the last row, on a
// page of its own when the last page is full.
std::vector<Page> Paginate(const PrintLayout& l, int rows, double beforeHeight, bool footer)
{
    std::vector<Page> pages;
    int row = 0;
    for (;;) {
        // Room above the first row: header, the title row, and on the first page only the lines of
        // text before.
        const double top = l.headerHeight + (pages.empty() ? beforeHeight : 0) + l.rowHeight;
        // At least one row per page, so the loop always moves forward even when nothing fits. E.g.
        // height 3000, page number 100, top 250, rows 50: int(2650 / 50) = 53 rows.
        const int fits = std::max(1, int((l.area.height() - l.pageNumberHeight - top) / l.rowHeight));
        Page page{row, std::min(rows, row + fits), false};
        row = page.endRow;
        const bool last = row >= rows;
        // The footer joins the last page only when that page has a free row; 53 rows on a 53-row
        // page push it onto a page of its own. With no rows, the single empty page still gets the
        // footer.
        page.footer = last && footer && page.endRow - page.firstRow < fits;
        pages.push_back(page);
        if (last) {
            if (footer && !page.footer)
                pages.push_back({rows, rows, true});
            return pages;
        }
    }
}

} // namespace

int GridPrinter::print(QPrinter* printer) const
{
    QPainter p;
    // A printer that cannot be drawn on is reported by output file name for PDF output, otherwise
    // by printer name.
    if (!p.begin(printer))
        throw AppError(QStringLiteral("无法打印到 ")
                       + (printer->outputFileName().isEmpty() ? printer->printerName() : printer->outputFileName()));

    const GridModel* model = grid_->gridModel();
    const PrintLayout l = LayOut(*grid_, printer, !header_.isEmpty());
    const QStringList beforeLines = before_.isEmpty() ? QStringList() : textBefore().split(QLatin1Char('\n'));
    // A long list is read a batch at a time as the pages reach it, not held whole.
    std::optional<BatchedRows> batches;
    // With a closed grid rows is 0, so no page asks batches for a row.
    if (grid_->isOpen())
        batches.emplace(*grid_->dataSet());
    const int rows = grid_->isOpen() ? model->rowCount() : 0;
    const std::vector<Page> pages = Paginate(l, rows, beforeLines.size() * l.beforeLineHeight, grid_->hasFooter());

    // The line width follows the resolution, at least one pixel; 600 dpi gives 3.
    const QPen gridPen(QColor(0x40, 0x40, 0x40), std::max(1.0, printer->resolution() / 200.0));
    // One row of cells; `align` overrides the columns' alignment (titles centred, footer right).
    auto drawCells = [&](double y, const std::function<QString(int column)>& text, const QFont& font, const QColor& fill,
                         const QColor& ink, Qt::Alignment align) {
        p.setFont(font);
        for (const PrintColumn& pc : l.columns) {
            const QRectF cell(pc.x, y, pc.width, l.rowHeight);
            // An invalid QColor (body and footer rows) means the cell gets no background.
            if (fill.isValid())
                p.fillRect(cell, fill);
            p.setPen(gridPen);
            p.drawRect(cell);
            const QString t = text(pc.column);
            if (t.isEmpty())
                continue;
            p.setPen(ink);
            // An empty align ({}) falls back to the column's own alignment.
            DrawTextFitted(p, cell.adjusted(l.padding, 0, -l.padding, 0), t, align ? align : pc.alignment);
        }
    };

    const size_t pageCount = pages.size() + (lastPage_ ? 1 : 0);
    // Returns the height used, 0 without a header, and sets a black pen in both cases for the text
    // that follows.
    auto drawHeader = [&] {
        p.setPen(Qt::black);
        if (header_.isEmpty())
            return 0.0;
        p.setFont(l.headerFont);
        p.drawText(QRectF(0, 0, l.area.width(), l.headerHeight), Qt::AlignCenter, header_);
        return double(l.headerHeight);
    };
    auto drawPageNumber = [&](size_t i) {
        p.setFont(l.pageFont);
        p.setPen(Qt::black);
        p.drawText(QRectF(0, l.area.height() - l.pageNumberHeight, l.area.width(), l.pageNumberHeight), Qt::AlignCenter,
                   QStringLiteral("第 %1 页，共 %2 页").arg(i + 1).arg(pageCount));
    };

    for (size_t i = 0; i < pages.size(); ++i) {
        // Each page after the first needs newPage; the first is already open once begin succeeds.
        if (i > 0)
            printer->newPage();
        double y = drawHeader();
        if (i == 0) {
            p.setFont(l.beforeFont);
            for (const QString& line : beforeLines) {
                p.drawText(QRectF(0, y, l.area.width(), l.beforeLineHeight), Qt::AlignLeft | Qt::AlignVCenter, line);
                y += l.beforeLineHeight;
            }
        }
        drawCells(y, [&](int c) { return grid_->columnTitle(c); }, l.boldFont, QColor(0xE8, 0xE8, 0xE8), Qt::black,
                  Qt::AlignCenter);
        y += l.rowHeight;
        for (int r = pages[i].firstRow; r < pages[i].endRow; ++r) {
            // The row's batch must be loaded before its text and its red state are read.
            batches->reach(r);
            const QColor ink = model->isRed(r) ? QColor(Qt::red) : QColor(Qt::black);
            drawCells(y, [&](int c) { return grid_->displayText(r, c); }, l.bodyFont, QColor(), ink, {});
            y += l.rowHeight;
        }
        if (pages[i].footer)
            drawCells(y, [&](int c) { return grid_->footerText(c); }, l.boldFont, QColor(), Qt::black,
                      Qt::AlignRight | Qt::AlignVCenter);
        drawPageNumber(i);
    }
    if (lastPage_) {
        printer->newPage();
        const double top = drawHeader();
        // save/restore keeps the callback's pen, font and transform from reaching the page number.
        p.save();
        lastPage_(p, QRectF(0, top, l.area.width(), l.area.height() - l.pageNumberHeight - top));
        p.restore();
        drawPageNumber(pageCount - 1);
    }
    p.end();
    return int(pageCount);
}
