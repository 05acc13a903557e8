#include "platform/widgets/BarcodeCards.h"

#include "platform/widgets/Barcode.h"

#include <QFont>
#include <QPageSize>
#include <QPainter>
#include <QPen>
#include <QPrinter>

namespace {

constexpr double kLabelWidthMm = 80;
constexpr double kLabelHeightMm = 50;

QFont cardFont(double pointSize, bool bold)
{
    QFont font;
    font.setFamilies({QStringLiteral("SimSun"), QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("Noto Sans CJK SC")});
    font.setPointSizeF(pointSize);
    font.setBold(bold);
    return font;
}

} // namespace

QPageLayout CardPageLayout(CardPaper paper)
{
    if (paper == CardPaper::Label80)
        return QPageLayout(QPageSize(QSizeF(kLabelWidthMm, kLabelHeightMm), QPageSize::Millimeter), QPageLayout::Portrait,
                           QMarginsF(2, 2, 2, 2), QPageLayout::Millimeter);
    return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(7, 8, 7, 8), QPageLayout::Millimeter);
}

void PaintCard(QPainter& painter, const QRectF& rect, double unitsPerMm, const BarcodeCard& card)
{
    painter.save();
    const double mm = unitsPerMm;
    const QRectF inner = rect.adjusted(2 * mm, 1.5 * mm, -2 * mm, -1.5 * mm);
    // Text sizes in points follow the device, the card in millimetres follows `mm`.
    const double lineHeight = std::min(4.2, inner.height() / (card.lines.size() + 6)) * mm;
    double y = inner.top();
    painter.setPen(Qt::black);
    painter.setFont(cardFont(std::max(5.0, lineHeight / mm * 2.4), true));
    painter.drawText(QRectF(inner.left(), y, inner.width(), lineHeight), Qt::AlignLeft | Qt::AlignVCenter, card.title);
    y += lineHeight;
    painter.setFont(cardFont(std::max(5.0, lineHeight / mm * 2.0), false));
    for (const QString& line : card.lines) {
        painter.drawText(QRectF(inner.left(), y, inner.width(), lineHeight), Qt::AlignLeft | Qt::AlignVCenter, line);
        y += lineHeight;
    }
    // The symbol keeps quiet zones of 3 mm either side; its text goes under it.
    const double textHeight = lineHeight;
    const double barHeight = std::max(4 * mm, inner.bottom() - y - textHeight - 0.5 * mm);
    const QRectF bars(inner.left() + 3 * mm, y + 0.5 * mm, inner.width() - 6 * mm, barHeight);
    DrawCode128(painter, bars, card.code);
    painter.drawText(QRectF(inner.left(), bars.bottom(), inner.width(), textHeight), Qt::AlignHCenter | Qt::AlignVCenter,
                     card.code);
    painter.restore();
}

int PrintCards(QPrinter* printer, const std::vector<BarcodeCard>& cards, CardPaper paper)
{
    QPainter painter(printer);
    const QRectF page = printer->pageLayout().paintRectPixels(printer->resolution());
    const double mm = printer->resolution() / 25.4;
    const int perPage = paper == CardPaper::Label80 ? 1 : kCardColumns * kCardRows;
    const double cardWidth = paper == CardPaper::Label80 ? page.width() : page.width() / kCardColumns;
    const double cardHeight = paper == CardPaper::Label80 ? page.height() : page.height() / kCardRows;
    int pages = cards.empty() ? 0 : 1;
    for (size_t i = 0; i < cards.size(); ++i) {
        const int slot = int(i % size_t(perPage));
        if (i > 0 && slot == 0) {
            printer->newPage();
            ++pages;
        }
        const QRectF rect(slot % kCardColumns * cardWidth, slot / kCardColumns * cardHeight, cardWidth, cardHeight);
        if (paper == CardPaper::A4Sheet) {
            // Dashed lines to cut along.
            painter.save();
            painter.setPen(QPen(Qt::gray, 0, Qt::DashLine));
            painter.drawRect(rect);
            painter.restore();
        }
        PaintCard(painter, paper == CardPaper::Label80 ? QRectF(0, 0, page.width(), page.height()) : rect, mm, cards[i]);
    }
    return pages;
}
