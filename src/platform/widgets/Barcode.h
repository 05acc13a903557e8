#pragma once

#include <QImage>
#include <QRectF>
#include <QString>

#include <vector>

class QPainter;

// Code 128 symbols, encoded by libzint; the rest of the program sees only these calls.
struct Code128 {
    int modules = 0;              // width of the symbol in narrowest bars
    std::vector<QRectF> bars;     // in modules, from the symbol's top left, height 1
};

// AppError when the text cannot be encoded.
Code128 EncodeCode128(const QString& text);

// The symbol stretched over target (the caller leaves the quiet zones around it).
void DrawCode128(QPainter& painter, const QRectF& target, const QString& text);

// The symbol alone, black on white, `moduleWidth` pixels a module, with a quiet zone of ten
// modules either side.
QImage Code128Image(const QString& text, int moduleWidth, int height);
