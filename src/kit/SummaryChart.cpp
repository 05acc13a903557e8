#include "kit/SummaryChart.h"

#include "kit/Guard.h"
#include "platform/AppError.h"
#include "platform/AppPaths.h"
#include "platform/widgets/FileDialogs.h"
#include "platform/widgets/GridPrinter.h"
#include "platform/widgets/Messages.h"

#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChart>
#include <QDateTimeAxis>
#include <QDir>
#include <QGraphicsLayout>
#include <QGraphicsScene>
#include <QHash>
#include <QHorizontalBarSeries>
#include <QImage>
#include <QLineSeries>
#include <QPainter>
#include <QRegularExpression>
#include <QValueAxis>

#include <algorithm>
#include <cmath>

namespace {

const QString kRest = QStringLiteral("其他");
const QString kAmount = QStringLiteral("金额");

// The value axis from zero (or below it, for negative amounts) to a little above the largest.
QValueAxis* amountAxis(const std::vector<ChartValue>& values)
{
    double low = 0;
    double high = 0;
    for (const ChartValue& v : values) {
        low = std::min(low, v.value);
        high = std::max(high, v.value);
    }
    auto* axis = new QValueAxis;
    // Room beyond the largest bar for its value label.
    axis->setRange(low, high > low ? high * 1.2 : low + 1);
    axis->setLabelFormat(QStringLiteral("%.0f"));
    axis->applyNiceNumbers();
    return axis;
}

// Ticks that fall on days: the most, up to twelve, that divide the days evenly; where only a few
// would, twelve between days read better than two.
int dayTicks(int days)
{
    const int most = std::clamp(days, 2, 12);
    for (int ticks = most; ticks >= 5; --ticks)
        if ((days - 1) % (ticks - 1) == 0)
            return ticks;
    return most;
}

} // namespace

std::vector<ChartValue> LargestWithRest(std::vector<ChartValue> values, int limit)
{
    std::stable_sort(values.begin(), values.end(),
                     [](const ChartValue& a, const ChartValue& b) { return a.value > b.value; });
    if (limit < 0 || values.size() <= size_t(limit))
        return values;
    double rest = 0;
    for (size_t i = size_t(limit); i < values.size(); ++i)
        rest += values[i].value;
    values.resize(size_t(limit));
    // Cents, as the grid shows them, not the binary remainder of many additions.
    values.push_back({kRest, std::round(rest * 100) / 100});
    return values;
}

QString ShortBarLabel(const QString& label, int most)
{
    if (label.size() <= most || most < 3)
        return label;
    const int tail = (most - 1) / 2;
    return label.left(most - 1 - tail) + QChar(0x2026) + label.right(tail);
}

std::vector<ChartValue> DailyValues(const std::vector<ChartValue>& values, const QDate& from, const QDate& to)
{
    QHash<QDate, double> byDay;
    QDate first;
    QDate last;
    for (const ChartValue& v : values) {
        const QDate day = QDate::fromString(v.label.left(10), QStringLiteral("yyyy-MM-dd"));
        if (!day.isValid() || day < from || day > to)
            continue;
        byDay[day] += v.value;
        first = first.isValid() ? std::min(first, day) : day;
        last = last.isValid() ? std::max(last, day) : day;
    }
    std::vector<ChartValue> days;
    if (!first.isValid())
        return days;
    const bool longRange = from.daysTo(to) > 366;
    for (QDate d = longRange ? first : from; d <= (longRange ? last : to); d = d.addDays(1))
        days.push_back({d.toString(QStringLiteral("yyyy-MM-dd")), byDay.value(d)});
    return days;
}

TSummaryChart::TSummaryChart(QWidget* parent) : QChartView(parent)
{
    setObjectName(QStringLiteral("chart"));
    setRenderHint(QPainter::Antialiasing);
    setMinimumWidth(280);
    replaceChart(QString());
}

void TSummaryChart::replaceChart(const QString& title)
{
    auto* chart = new QChart;
    chart->setTitle(title);
    QFont titleFont = font();
    titleFont.setBold(true);
    if (titleFont.pointSizeF() > 0)
        titleFont.setPointSizeF(titleFont.pointSizeF() * 1.2);
    else
        titleFont.setPixelSize(titleFont.pixelSize() * 6 / 5);
    chart->setTitleFont(titleFont);
    chart->legend()->hide();
    chart->setAnimationOptions(QChart::NoAnimation);
    chart->setMargins(QMargins(4, 4, 12, 4));
    QChart* old = this->chart();
    setChart(chart);   // the view takes the new chart; the old one is ours to delete
    delete old;
}

void TSummaryChart::ShowBars(const QString& title, const std::vector<ChartValue>& values)
{
    barTitle_ = title;
    barValues_ = values;
    line_ = false;
    drawBars();
}

int TSummaryChart::BarsThatFit() const
{
    // Title, value axis and margins take about this much; each name needs its line and a gap,
    // or the chart shows "…" for all of them.
    const int plot = height() - 110;
    const int perBar = fontMetrics().height() * 3 / 2;
    return std::clamp(plot / std::max(1, perBar) - 1, 5, 20);
}

void TSummaryChart::resizeEvent(QResizeEvent* event)
{
    QChartView::resizeEvent(event);
    if (!line_ && !barValues_.empty() && LargestWithRest(barValues_, BarsThatFit()).size() != shown_.size())
        drawBars();
}

void TSummaryChart::drawBars()
{
    shown_ = LargestWithRest(barValues_, BarsThatFit());
    replaceChart(barTitle_);
    if (shown_.empty())
        return;
    auto* set = new QBarSet(kAmount);
    set->setColor(QColor(0x3A, 0x7B, 0xC8));
    set->setLabelColor(Qt::black);
    QStringList categories;
    // Horizontal bars are drawn from the bottom up: the largest goes last to stand at the top.
    // Two long names that shorten alike stay two bars.
    for (auto it = shown_.rbegin(); it != shown_.rend(); ++it) {
        *set << it->value;
        QString name = ShortBarLabel(it->label);
        while (categories.contains(name))
            name += QLatin1Char(' ');
        categories << name;
    }
    auto* series = new QHorizontalBarSeries;
    series->append(set);
    series->setBarWidth(0.7);
    series->setLabelsVisible(true);
    series->setLabelsPosition(QAbstractBarSeries::LabelsOutsideEnd);
    series->setLabelsPrecision(12);
    chart()->addSeries(series);
    auto* axisY = new QBarCategoryAxis;
    axisY->append(categories);
    chart()->addAxis(axisY, Qt::AlignLeft);
    series->attachAxis(axisY);
    QValueAxis* axisX = amountAxis(shown_);
    chart()->addAxis(axisX, Qt::AlignBottom);
    series->attachAxis(axisX);
}

void TSummaryChart::ShowLine(const QString& title, const std::vector<ChartValue>& values, const QDate& from,
                             const QDate& to)
{
    shown_ = DailyValues(values, from, to);
    barValues_.clear();
    line_ = true;
    replaceChart(title);
    if (shown_.empty())
        return;
    auto* series = new QLineSeries;
    series->setName(kAmount);
    series->setPointsVisible(shown_.size() <= 62);
    series->setColor(QColor(0x3A, 0x7B, 0xC8));
    for (const ChartValue& v : shown_) {
        const QDateTime day(QDate::fromString(v.label, QStringLiteral("yyyy-MM-dd")), QTime(0, 0));
        series->append(double(day.toMSecsSinceEpoch()), v.value);
    }
    chart()->addSeries(series);
    auto* axisX = new QDateTimeAxis;
    axisX->setFormat(shown_.size() > 400 ? QStringLiteral("yyyy-MM") : QStringLiteral("MM-dd"));
    axisX->setTickCount(dayTicks(int(shown_.size())));
    axisX->setLabelsAngle(-45);
    chart()->addAxis(axisX, Qt::AlignBottom);
    series->attachAxis(axisX);
    QValueAxis* axisY = amountAxis(shown_);
    chart()->addAxis(axisY, Qt::AlignLeft);
    series->attachAxis(axisY);
}

void TSummaryChart::Clear()
{
    barValues_.clear();
    shown_.clear();
    line_ = false;
    replaceChart(QString());
}

void TSummaryChart::RenderTo(QPainter& painter, const QRectF& target)
{
    // Laid out afresh at a size of the target's shape, so the page gets a whole chart rather than
    // a stretched copy of the screen; the screen's size comes back afterwards.
    // At most as tall as wide, at the top of the target: a few bars do not fill a whole page.
    const QSizeF screenSize = chart()->size();
    const double width = 700;
    const double shape = std::min(1.0, target.height() / std::max(1.0, target.width()));
    const QSizeF size(width, width * shape);
    chart()->resize(size);
    if (chart()->layout())
        chart()->layout()->activate();
    chart()->scene()->render(&painter, QRectF(target.topLeft(), QSizeF(target.width(), target.width() * shape)),
                             QRectF(chart()->pos(), size), Qt::KeepAspectRatio);
    chart()->resize(screenSize);
    if (chart()->layout())
        chart()->layout()->activate();
}

void TSummaryChart::SavePng(const QString& path, const QSize& size)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        RenderTo(painter, QRectF(QPointF(0, 0), QSizeF(size)));
    }
    if (!image.save(path, "PNG"))
        throw AppError(QStringLiteral("无法写入文件 ") + path);
}

void TSummaryChart::AskAndSavePng()
{
    if (IsEmpty())
        return;
    QString name = chart()->title();
    name.replace(QRegularExpression(QStringLiteral("[/\\\\:*?\"<>|]")), QStringLiteral("_"));
    QString path = AskSaveFileName(QStringLiteral("保存图表"), DocumentDir(), QStringLiteral("PNG 图片(*.png)"), nullptr,
                                   name.isEmpty() ? QString() : name + QStringLiteral(".png"));
    if (path.isEmpty())
        return;
    if (!path.endsWith(QStringLiteral(".png"), Qt::CaseInsensitive))
        path += QStringLiteral(".png");
    if (Guard([&] { SavePng(path); }))
        ShowInfo(QStringLiteral("已保存到 ") + QDir::toNativeSeparators(path));
}

void TSummaryChart::PrintAsLastPage(GridPrinter& printer)
{
    if (!IsEmpty())
        printer.setLastPage([this](QPainter& painter, const QRectF& area) { RenderTo(painter, area); });
}
