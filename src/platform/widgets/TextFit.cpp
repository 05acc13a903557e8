/*
 * Draws one text in a cell with the painter's font, shrinking a copy of that font when the text is
 * wider than the cell, eliding whatever still overflows, then restoring the painter's own font.
 */
#include "platform/widgets/TextFit.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>

void DrawTextFitted(QPainter& painter, const QRectF& rect, const QString& text, Qt::Alignment alignment)
{
    const QFont font = painter.font();
    const double width = QFontMetricsF(font, painter.device()).horizontalAdvance(text);
    if (width > rect.width() && width > 0) {
        // The scale leaves a 2% margin and never goes below half: text 200 wide in a 100-wide cell
        // gives 100/200*0.98 = 0.49, which is lifted to 0.5.
        const double scale = std::max(0.5, rect.width() / width * 0.98);
        QFont smaller = font;
        if (font.pointSizeF() > 0)
            smaller.setPointSizeF(font.pointSizeF() * scale);
        else   // the application's font is set in pixels
            smaller.setPixelSize(std::max(1, int(font.pixelSize() * scale)));
        painter.setFont(smaller);
    }
    const QFontMetricsF metrics(painter.font(), painter.device());
    const Qt::TextElideMode elide = alignment & Qt::AlignRight ? Qt::ElideLeft : Qt::ElideRight;
    painter.drawText(rect, int(alignment), metrics.elidedText(text, elide, rect.width()));
    painter.setFont(font);
}
