#pragma once

#include <QMap>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QString>
#include <Qt>

#include <functional>
#include <vector>

class DBGrid;
class QPrinter;
class QWidget;

// One column of a slip: the caption printed in the "head" row and the width the column has on
// screen (pixels at 96 dots per inch), which sets its share of the paper.
struct ReportColumn {
    QString head;
    int width = 80;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
};

// What a slip report prints: one slip per record, one head cell and one value cell per column.
struct ReportData {
    std::vector<ReportColumn> columns;
    int records = 0;
    std::function<QString(int record, int column)> cell;
};

// The grid's visible columns in their on-screen order and widths (the tick column left out),
// and its visible rows as records with the values as the cells show them.
ReportData ReportDataFromGrid(const DBGrid& grid);

// The layout of a slip report, read from a template file (JSON, millimetres and points):
//
//   {
//     "page":  { "size": "A4", "orientation": "portrait", "margins": [10, 10, 10, 10] },
//     "title": { "text": "工资条  %[v1]", "height": 7, "points": 10, "bold": true },
//     "head":  { "height": 7, "points": 9, "bold": true, "fill": "#E8E8E8" },
//     "cell":  { "height": 7, "points": 9 },
//     "gap": 6, "cutLine": true, "font": ""
//   }
//
// "size" is A3, A4, A5, B5 or Letter, or [width, height] in millimetres. Every key may be left out
// and keeps the default shown. "font" empty: the application's font families.
struct SlipTemplate {
    QPageSize pageSize{QPageSize::A4};
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    QMarginsF margins{10, 10, 10, 10};
    QString title;
    double titleHeight = 7;
    double titlePoints = 10;
    bool titleBold = true;
    double headHeight = 7;
    double headPoints = 9;
    bool headBold = true;
    QString headFill = QStringLiteral("#E8E8E8");
    double cellHeight = 7;
    double cellPoints = 9;
    double gap = 6;            // between two slips
    bool cutLine = true;       // a dashed line in the middle of the gap
    QString fontFamily;
};

// Parses a template's text; AppError naming the file for anything it cannot use.
SlipTemplate ParseSlipTemplate(const QByteArray& json, const QString& fileName);

// Prints slips: for each record a title line, then the columns as pairs of a caption row over a
// value row. Columns keep their screen proportions and fill the width between the margins; when
// they do not fit the paper at their screen width they continue in a further pair of rows under
// the first, so that no caption shrinks into illegibility. A slip is never split across pages.
//
//   ReportEngine rep;
//   rep.loadTemplate(AppFile("rep/gzbar.json"));
//   rep.setVariable("v1", "工资月份：2019年5月");
//   rep.setData(ReportDataFromGrid(*grid));
//   rep.preview(this);
class ReportEngine {
public:
    // AppError when the file is missing or not a usable template.
    void loadTemplate(const QString& path);
    void setTemplate(const SlipTemplate& t) { template_ = t; }
    const SlipTemplate& slipTemplate() const { return template_; }

    // Placeholders "%[name]" in the title are replaced; one without a value stays as it is.
    void setVariable(const QString& name, const QString& value) { variables_.insert(name, value); }
    QString titleText() const;

    void setData(ReportData data) { data_ = std::move(data); }
    // One record to a page instead of as many as fit (a slip per page of a PDF file).
    void setOnePerPage(bool on) { onePerPage_ = on; }

    // The print preview, modal; printing goes from there.
    void preview(QWidget* parent = nullptr);
    // The same pages as a PDF file. AppError when the file cannot be written.
    void writePdf(const QString& path);
    // Draws every page; returns the number of pages. AppError when the printer cannot be drawn on.
    int print(QPrinter* printer) const;

private:
    QPageLayout pageLayout() const;

    SlipTemplate template_;
    QMap<QString, QString> variables_;
    ReportData data_;
    bool onePerPage_ = false;
};
