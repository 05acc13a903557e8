/*
 * Reads a JSON slip template into a SlipTemplate, checking every value, and prints ReportData as
 * slips. loadTemplate parses through TemplateReader; preview and writePdf pass print as the draw
 * function to PrintOutput. print packs the columns into bands, works out how many slips fit on a
 * page, and draws each slip as an optional title followed by caption and value rows.
 * ReportDataFromGrid builds the data from a grid's visible columns and rows.
 */
#include "platform/widgets/ReportEngine.h"

#include "platform/AppError.h"
#include "platform/widgets/PrintOutput.h"
#include "platform/widgets/DBGrid.h"
#include "platform/widgets/GridModel.h"
#include "platform/widgets/Messages.h"
#include "platform/widgets/TextFit.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace {

// Column widths come in screen pixels at this density and are scaled to printer dots.
constexpr double kScreenDpi = 96.0;
constexpr double kMmPerInch = 25.4;

// ---- template reading

struct TemplateReader {
    // Used only to name the file in error messages.
    QString fileName;

    [[noreturn]] void fail(const QString& what) const
    {
        throw AppError(QStringLiteral("报表模板 ") + fileName + QStringLiteral(" 有误：") + what);
    }

    // A missing key gives an empty object, so every read from it keeps its default; any other
    // non-object fails.
    QJsonObject object(const QJsonObject& parent, const char* key) const
    {
        const QJsonValue v = parent.value(QLatin1String(key));
        if (v.isUndefined())
            return {};
        if (!v.isObject())
            fail(QString::fromLatin1(key));
        return v.toObject();
    }

    // A length or size: a number above 0 (or 0 and above where zero makes sense).
    void number(const QJsonObject& o, const char* key, double& out, bool zeroAllowed = false) const
    {
        const QJsonValue v = o.value(QLatin1String(key));
        if (v.isUndefined())
            return;
        // A non-number reads as -1 and fails. Values must not exceed 2000, and 0 is accepted only
        // when allowed: a title height of 0 is accepted and leaves the title out.
        const double x = v.toDouble(-1);
        if (!v.isDouble() || !std::isfinite(x) || x < 0 || (!zeroAllowed && x == 0) || x > 2000)
            fail(QString::fromLatin1(key));
        out = x;
    }

    void flag(const QJsonObject& o, const char* key, bool& out) const
    {
        const QJsonValue v = o.value(QLatin1String(key));
        if (v.isUndefined())
            return;
        if (!v.isBool())
            fail(QString::fromLatin1(key));
        out = v.toBool();
    }

    void text(const QJsonObject& o, const char* key, QString& out) const
    {
        const QJsonValue v = o.value(QLatin1String(key));
        if (v.isUndefined())
            return;
        if (!v.isString())
            fail(QString::fromLatin1(key));
        out = v.toString();
    }

    QPageSize pageSize(const QJsonValue& v) const
    {
        // An array of two sizes above 0 and below 2000 gives a custom size in millimetres.
        // Anything else is looked up as a name; a non-string reads as an empty string, is not
        // found, and fails.
        if (v.isArray() && v.toArray().size() == 2) {
            const double w = v.toArray().at(0).toDouble(0), h = v.toArray().at(1).toDouble(0);
            if (w > 0 && h > 0 && w < 2000 && h < 2000)
                return QPageSize(QSizeF(w, h), QPageSize::Millimeter);
        }
        // Names are matched case-sensitively.
        static const QMap<QString, QPageSize::PageSizeId> named = {
            {QStringLiteral("A3"), QPageSize::A3}, {QStringLiteral("A4"), QPageSize::A4},
            {QStringLiteral("A5"), QPageSize::A5}, {QStringLiteral("B5"), QPageSize::B5},
            {QStringLiteral("Letter"), QPageSize::Letter},
        };
        const auto it = named.constFind(v.toString());
        if (it == named.cend())
            fail(QStringLiteral("size"));
        return QPageSize(*it);
    }
};

// ---- layout

struct SlipCell {
    // column indexes ReportData::columns; x and width are printer dots from the left of the
    // printable area.
    int column = 0;
    double x = 0;
    double width = 0;
};
using Band = std::vector<SlipCell>;   // one caption row over one value row

// Columns in order, greedily packed into bands no wider than the paper at their screen widths;
// each band then stretched to the full width.
std::vector<Band> Bands(const std::vector<ReportColumn>& columns, double areaWidth, double pixelsPerScreenPixel)
{
    std::vector<Band> bands;
    Band band;
    double used = 0;
    // Stretches the band to the full width: an area of 1000 dots with 800 used multiplies each
    // width by 1.25. A lone column of 1500 shrinks by 1000/1500.
    auto close = [&] {
        double x = 0;
        for (SlipCell& c : band) {
            c.width *= areaWidth / std::max(1.0, used);
            c.x = x;
            x += c.width;
        }
        bands.push_back(std::move(band));
        band.clear();
        used = 0;
    };
    for (int i = 0; i < int(columns.size()); ++i) {
        // Widths below 1 count as 1. At 1200 dpi each screen pixel is 12.5 dots.
        const double w = std::max(1, columns[size_t(i)].width) * pixelsPerScreenPixel;
        // The check on an empty band lets a column wider than the paper still get a band of its
        // own.
        if (!band.empty() && used + w > areaWidth)
            close();
        band.push_back({i, 0, w});
        used += w;
    }
    if (!band.empty())
        close();
    return bands;
}

QFont SlipFont(const QString& family, double points, bool bold)
{
    QFont f = QApplication::font();
    // A comma-separated list of families, tried in order.
    if (!family.isEmpty())
        f.setFamilies(family.split(QLatin1Char(',')));
    // Sizes below 4 points are raised to 4.
    f.setPointSizeF(std::max(4.0, points));
    f.setBold(bold);
    return f;
}

} // namespace

SlipTemplate ParseSlipTemplate(const QByteArray& json, const QString& fileName)
{
    const TemplateReader r{fileName};
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
    // Both a syntax error and a root that is not an object fail, naming the file.
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        r.fail(error.error != QJsonParseError::NoError ? error.errorString() : QStringLiteral("不是对象"));
    const QJsonObject root = doc.object();

    SlipTemplate t;
    const QJsonObject page = r.object(root, "page");
    if (page.contains(QLatin1String("size")))
        t.pageSize = r.pageSize(page.value(QLatin1String("size")));
    QString orientation;
    r.text(page, "orientation", orientation);
    if (orientation == QLatin1String("landscape"))
        t.orientation = QPageLayout::Landscape;
    else if (!orientation.isEmpty() && orientation != QLatin1String("portrait"))
        r.fail(QStringLiteral("orientation"));
    const QJsonValue margins = page.value(QLatin1String("margins"));
    if (!margins.isUndefined()) {
        // A value that is not an array reads as empty and fails the count check.
        const QJsonArray m = margins.toArray();
        if (m.size() != 4)
            r.fail(QStringLiteral("margins"));
        double v[4];
        for (int i = 0; i < 4; ++i) {
            v[i] = m.at(i).toDouble(-1);
            if (!m.at(i).isDouble() || v[i] < 0 || v[i] > 100)
                r.fail(QStringLiteral("margins"));
        }
        // In the order left, top, right, bottom, in millimetres.
        t.margins = QMarginsF(v[0], v[1], v[2], v[3]);
    }

    const QJsonObject title = r.object(root, "title");
    r.text(title, "text", t.title);
    // The title height may be 0, but head and cell heights must be positive.
    r.number(title, "height", t.titleHeight, true);
    r.number(title, "points", t.titlePoints);
    r.flag(title, "bold", t.titleBold);

    const QJsonObject head = r.object(root, "head");
    r.number(head, "height", t.headHeight);
    r.number(head, "points", t.headPoints);
    r.flag(head, "bold", t.headBold);
    r.text(head, "fill", t.headFill);
    // The fill must be a colour name QColor accepts; empty means the caption row is not filled.
    if (!t.headFill.isEmpty() && !QColor::isValidColorName(t.headFill))
        r.fail(QStringLiteral("fill"));

    const QJsonObject cell = r.object(root, "cell");
    r.number(cell, "height", t.cellHeight);
    r.number(cell, "points", t.cellPoints);

    // A gap of 0 puts the slips edge to edge and suppresses the cut line.
    r.number(root, "gap", t.gap, true);
    r.flag(root, "cutLine", t.cutLine);
    r.text(root, "font", t.fontFamily);
    return t;
}

void ReportEngine::loadTemplate(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw AppError(QStringLiteral("找不到报表模板 ") + path);
    // Only the file name, not the whole path, goes into parse errors.
    template_ = ParseSlipTemplate(file.readAll(), QFileInfo(path).fileName());
}

QString ReportEngine::titleText() const
{
    // Matches "%[", any characters except "]", then "]", capturing the name.
    static const QRegularExpression placeholder(QStringLiteral("%\\[([^\\]]*)\\]"));
    const QString& text = template_.title;
    QString out;
    qsizetype from = 0;
    for (auto it = placeholder.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        out += text.mid(from, m.capturedStart() - from);
        const auto value = variables_.constFind(m.captured(1));
        // With v1 set to "X", the title "A %[v1] %[v2]" becomes "A X %[v2]".
        out += value != variables_.cend() ? value.value() : m.captured(0);
        from = m.capturedEnd();
    }
    // Appends the text after the last placeholder, or the whole title when there is none.
    return out + text.mid(from);
}

QPageLayout ReportEngine::pageLayout() const
{
    return QPageLayout(template_.pageSize, template_.orientation, template_.margins, QPageLayout::Millimeter);
}

void ReportEngine::preview(QWidget* parent)
{
    // print's page count is not used here.
    ShowPrintPreview(pageLayout(), parent, [this](QPrinter* p) { print(p); });
}

void ReportEngine::writePdf(const QString& path)
{
    WritePrintPdf(path, pageLayout(), [this](QPrinter* p) { print(p); });
}

int ReportEngine::print(QPrinter* printer) const
{
    QPainter p;
    // The error names the output file, or the printer when there is none.
    if (!p.begin(printer))
        throw AppError(QStringLiteral("无法打印到 ")
                       + (printer->outputFileName().isEmpty() ? printer->printerName() : printer->outputFileName()));

    const SlipTemplate& t = template_;
    const double dpi = printer->resolution();
    // 7 mm at 1200 dpi is about 331 dots.
    auto mm = [dpi](double millimetres) { return millimetres * dpi / kMmPerInch; };
    // The printable area in dots; because the page is not full page, drawing starts at 0,0 there.
    const QSizeF area = printer->pageLayout().paintRectPixels(int(dpi)).size();
    const std::vector<Band> bands = Bands(data_.columns, area.width(), dpi / kScreenDpi);

    const QString title = titleText();
    // A title that comes out empty after substitution takes no height.
    const double titleHeight = title.isEmpty() ? 0 : mm(t.titleHeight);
    const double headHeight = mm(t.headHeight), cellHeight = mm(t.cellHeight), gap = mm(t.gap);
    const double slipHeight = titleHeight + double(bands.size()) * (headHeight + cellHeight);
    // n slips of height h fit in height H when n·h + (n−1)·gap ≤ H, so n = (H+gap)/(h+gap): H=270,
    // h=28, gap=6 gives 8. There is at least one slip per page even when a slip is taller than the
    // area.
    const int perPage = onePerPage_ ? 1 : std::max(1, int((area.height() + gap) / std::max(1.0, slipHeight + gap)));
    // Without a cell function there is nothing to print.
    const int records = data_.cell ? data_.records : 0;
    // Rounds up, with one page at least: 17 records at 8 per page give 3 pages, and 0 records give
    // one blank page.
    const int pages = std::max(1, (records + perPage - 1) / perPage);

    const QFont titleFont = SlipFont(t.fontFamily, t.titlePoints, t.titleBold);
    const QFont headFont = SlipFont(t.fontFamily, t.headPoints, t.headBold);
    const QFont cellFont = SlipFont(t.fontFamily, t.cellPoints, false);
    const QColor headFill = t.headFill.isEmpty() ? QColor() : QColor(t.headFill);
    const QPen gridPen(QColor(0x40, 0x40, 0x40), std::max(1.0, dpi / 200.0));
    QPen cutPen(QColor(0x80, 0x80, 0x80), std::max(1.0, dpi / 300.0));
    cutPen.setStyle(Qt::DashLine);
    const double padding = std::max(1.0, mm(0.8));

    // The fill goes first, then the border, then the text, so the fill never covers lines or text.
    auto drawRow = [&](const Band& band, double y, double height, const QFont& font, const QColor& fill, bool heads,
                       int record) {
        p.setFont(font);
        for (const SlipCell& c : band) {
            const QRectF rect(c.x, y, c.width, height);
            if (fill.isValid())
                p.fillRect(rect, fill);
            p.setPen(gridPen);
            p.drawRect(rect);
            const ReportColumn& column = data_.columns[size_t(c.column)];
            const QString text = heads ? column.head : data_.cell(record, c.column);
            // The border is drawn before this check, so empty cells are still framed.
            if (text.isEmpty())
                continue;
            p.setPen(Qt::black);
            // Captions are centred; values use the column's alignment, inset by the padding on
            // both sides.
            DrawTextFitted(p, rect.adjusted(padding, 0, -padding, 0), text,
                           heads ? Qt::Alignment(Qt::AlignCenter) : column.alignment);
        }
    };

    for (int page = 0; page < pages; ++page) {
        // A new page is started only between pages, not before the first.
        if (page > 0)
            printer->newPage();
        const int first = page * perPage;
        // The last page may hold fewer slips.
        const int end = std::min(records, first + perPage);
        double y = 0;
        for (int record = first; record < end; ++record) {
            if (record > first) {
                // Only between two slips on the same page. y already includes the gap, so y −
                // gap/2 is its middle.
                if (t.cutLine && gap > 0) {
                    p.setPen(cutPen);
                    p.drawLine(QPointF(0, y - gap / 2), QPointF(area.width(), y - gap / 2));
                }
            }
            if (titleHeight > 0) {
                p.setFont(titleFont);
                p.setPen(Qt::black);
                p.drawText(QRectF(0, y, area.width(), titleHeight), Qt::AlignLeft | Qt::AlignVCenter, title);
                y += titleHeight;
            }
            for (const Band& band : bands) {
                drawRow(band, y, headHeight, headFont, headFill, true, record);
                y += headHeight;
                drawRow(band, y, cellHeight, cellFont, QColor(), false, record);
                y += cellHeight;
            }
            // The gap also follows the last slip; the next page starts again at 0.
            y += gap;
        }
    }
    p.end();
    return pages;
}

ReportData ReportDataFromGrid(const DBGrid& grid)
{
    ReportData data;
    const GridModel* model = grid.gridModel();
    const ClientDataSet* ds = grid.dataSet();
    std::vector<int> gridColumns;
    for (int c : grid.visibleColumns()) {
        const int f = model->fieldOf(c);
        // Columns bound to Extra fields are left out, but only when the grid has a dataset and the
        // column maps to a field.
        if (ds && f >= 0 && ds->fieldKind(f) == FieldKind::Extra)
            continue;
        // Maps report column indexes to grid columns after skipped ones: if grid column 1 is left
        // out, report column 1 reads grid column 2.
        gridColumns.push_back(c);
        data.columns.push_back({grid.columnTitle(c), grid.columnWidth(c), model->alignment(c)});
    }
    // A closed grid gives no records.
    data.records = grid.isOpen() ? model->rowCount() : 0;
    const DBGrid* g = &grid;
    // Values are read from the grid when printed, so the grid must outlive any use of cell.
    data.cell = [g, gridColumns](int record, int column) { return g->displayText(record, gridColumns[size_t(column)]); };
    return data;
}
