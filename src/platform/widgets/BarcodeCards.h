#pragma once

#include <QPageLayout>
#include <QRectF>
#include <QStringList>

#include <vector>

class QPainter;
class QPrinter;

// Small printed cards that carry a few lines of text over a Code 128 symbol and its text: the
// stubs of bundle tickets and the employees' badges. Two papers: A4 sheets of cards to cut apart,
// and an 80 mm label roll, one card a label.
struct BarcodeCard {
    QString title;        // first line, bold
    QStringList lines;    // further lines
    QString code;         // encoded, and printed under the symbol
};

enum class CardPaper { A4Sheet, Label80 };

QPageLayout CardPageLayout(CardPaper paper);

// Cards per A4 sheet: columns × rows.
inline constexpr int kCardColumns = 3;
inline constexpr int kCardRows = 8;

// One card inside `rect`, whose units are millimetres times `unitsPerMm`.
void PaintCard(QPainter& painter, const QRectF& rect, double unitsPerMm, const BarcodeCard& card);

// Every card on the printer, new pages as they fill. Returns the number of pages.
int PrintCards(QPrinter* printer, const std::vector<BarcodeCard>& cards, CardPaper paper);
