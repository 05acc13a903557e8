#pragma once

#include <QMap>
#include <QMarginsF>
#include <QPageLayout>
#include <QString>

#include <functional>

class DBGrid;
class QPainter;
class QPrinter;
class QRectF;
class QWidget;

// Prints a grid as a list: the page header's centre text on every page, a text before the grid
// on the first page, the column titles on every page, the rows as the grid shows them (visible
// rows, on-screen column order, display formats), the footer row after the last row, and
// "第 n 页，共 m 页" under every page. The visible columns keep their on-screen proportions and
// together fill the width between the margins; a grid wider than the page is drawn smaller.
//
//   GridPrinter prt(grid);
//   prt.setPageHeader("工资发放表");
//   prt.setTextBefore("  %[v1]");
//   prt.setVariable("v1", "工资月份：2019年5月");
//   prt.setMargins(QMarginsF(1, 1, 1, 1));
//   prt.preview(this);
class GridPrinter {
public:
    explicit GridPrinter(const DBGrid* grid);

    void setPageHeader(const QString& centreText) { header_ = centreText; }
    // Placeholders "%[name]" are replaced by the values given to setVariable; a placeholder
    // without a value stays as it is, so that a missing value shows on the proof.
    void setTextBefore(const QString& text) { before_ = text; }
    void setVariable(const QString& name, const QString& value) { variables_.insert(name, value); }
    QString textBefore() const;   // with the placeholders replaced
    void setMargins(const QMarginsF& millimetres) { margins_ = millimetres; }
    void setOrientation(QPageLayout::Orientation orientation) { orientation_ = orientation; }
    // One more page after the grid's (a chart of the list): under the page header, counted in the
    // page numbers; `draw` fills the area between header and page number.
    using PageDraw = std::function<void(QPainter& painter, const QRectF& area)>;
    void setLastPage(PageDraw draw) { lastPage_ = std::move(draw); }

    // The print preview, modal; printing goes from there.
    void preview(QWidget* parent = nullptr);
    // The same pages as a PDF file. AppError when the file cannot be written.
    void writePdf(const QString& path);
    // Draws every page on the printer; returns the number of pages. AppError when the printer
    // cannot be drawn on.
    int print(QPrinter* printer) const;

private:
    QPageLayout pageLayout() const;

    const DBGrid* grid_;
    QString header_;
    QString before_;
    QMap<QString, QString> variables_;
    QMarginsF margins_{10, 10, 10, 10};
    QPageLayout::Orientation orientation_ = QPageLayout::Portrait;
    PageDraw lastPage_;
};
