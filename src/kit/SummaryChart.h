#pragma once

// The chart beside a summary grid: the amount per row as bars (the largest first, the rest as one
// "其他" bar) or, for a summary by day, a line over the days. It is redrawn from the rows the grid
// shows, drawn onto a print page and saved as a picture.

#include <QChartView>
#include <QDate>
#include <QString>

#include <vector>

class QPainter;
class QRectF;

struct ChartValue {
    QString label;
    double value = 0;
    bool operator==(const ChartValue&) const = default;
};

// The `limit` largest values, largest first (equal values keep their order), and the sum of the
// rest as one "其他" value after them when anything is left over.
std::vector<ChartValue> LargestWithRest(std::vector<ChartValue> values, int limit = 20);

// A bar's name of at most `most` characters: a longer one keeps its start and its end (where codes
// and numbers tell names apart) around "…".
QString ShortBarLabel(const QString& label, int most = 12);

// One value per day from `from` to `to`, zero for a day without a value; labels are "yyyy-MM-dd"
// and values whose label is no day in the range are dropped. A range longer than a year runs only
// from the first to the last day that has a value.
std::vector<ChartValue> DailyValues(const std::vector<ChartValue>& values, const QDate& from, const QDate& to);

class GridPrinter;

class TSummaryChart : public QChartView {
    Q_OBJECT
public:
    explicit TSummaryChart(QWidget* parent = nullptr);

    // Bars of LargestWithRest(values, BarsThatFit()), the largest at the top; the count follows
    // the chart's height when it is resized.
    void ShowBars(const QString& title, const std::vector<ChartValue>& values);
    // How many bars (besides "其他") leave each bar's name readable at the present height: at
    // least 5, at most 20.
    int BarsThatFit() const;
    // A line over the days of DailyValues(values, from, to).
    void ShowLine(const QString& title, const std::vector<ChartValue>& values, const QDate& from, const QDate& to);
    void Clear();

    // What the chart shows now, in the order of ShowBars' or ShowLine's values.
    const std::vector<ChartValue>& Shown() const { return shown_; }
    bool IsLine() const { return line_; }
    bool IsEmpty() const { return shown_.empty(); }

    // The chart as on screen, scaled into the target (a print page).
    void RenderTo(QPainter& painter, const QRectF& target);
    // A picture of the given size; AppError when the file cannot be written.
    void SavePng(const QString& path, const QSize& size = QSize(1200, 800));

    // "保存图表": asks where (through the file-dialog seam) and saves a PNG; failures are shown.
    void AskAndSavePng();
    // The chart as the last page of a grid's print, when it shows anything.
    void PrintAsLastPage(GridPrinter& printer);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void replaceChart(const QString& title);
    void drawBars();

    QString barTitle_;
    std::vector<ChartValue> barValues_;   // every value given to ShowBars
    std::vector<ChartValue> shown_;
    bool line_ = false;
};
