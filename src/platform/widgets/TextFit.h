#pragma once

#include <QRectF>
#include <QString>
#include <Qt>

class QPainter;

// Draws a text in a cell; a text too wide for it is drawn smaller, down to half the painter's
// font size, before anything is cut off, so that a total or a title keeps all its characters.
// What still does not fit is elided on the side away from the alignment.
void DrawTextFitted(QPainter& painter, const QRectF& rect, const QString& text, Qt::Alignment alignment);
