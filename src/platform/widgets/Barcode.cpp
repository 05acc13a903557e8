#include "platform/widgets/Barcode.h"

#include "platform/AppError.h"

#include <QPainter>

#include <memory>

#include <zint.h>

namespace {

struct SymbolDeleter {
    void operator()(zint_symbol* s) const { ZBarcode_Delete(s); }
};

} // namespace

Code128 EncodeCode128(const QString& text)
{
    std::unique_ptr<zint_symbol, SymbolDeleter> symbol(ZBarcode_Create());
    if (!symbol)
        throw AppError(QStringLiteral("条码库无法启动"));
    symbol->symbology = BARCODE_CODE128;
    symbol->show_hrt = 0;
    symbol->whitespace_width = 0;
    const QByteArray data = text.toUtf8();
    const int rc = ZBarcode_Encode_and_Buffer_Vector(symbol.get(), reinterpret_cast<const unsigned char*>(data.constData()),
                                                     int(data.size()), 0);
    if (rc >= ZINT_ERROR || !symbol->vector)
        throw AppError(QStringLiteral("无法生成条码（%1）：%2").arg(text, QString::fromLatin1(symbol->errtxt)));
    Code128 out;
    out.modules = symbol->width;
    const double scaleX = symbol->vector->width > 0 ? symbol->width / double(symbol->vector->width) : 1;
    const double height = symbol->vector->height > 0 ? symbol->vector->height : 1;
    for (const zint_vector_rect* r = symbol->vector->rectangles; r; r = r->next)
        out.bars.emplace_back(r->x * scaleX, r->y / height, r->width * scaleX, r->height / height);
    return out;
}

void DrawCode128(QPainter& painter, const QRectF& target, const QString& text)
{
    const Code128 symbol = EncodeCode128(text);
    if (symbol.modules <= 0)
        return;
    const double module = target.width() / symbol.modules;
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    for (const QRectF& bar : symbol.bars)
        painter.drawRect(QRectF(target.left() + bar.x() * module, target.top() + bar.y() * target.height(),
                                bar.width() * module, bar.height() * target.height()));
    painter.restore();
}

QImage Code128Image(const QString& text, int moduleWidth, int height)
{
    const Code128 symbol = EncodeCode128(text);
    const int quiet = 10 * moduleWidth;
    QImage image(symbol.modules * moduleWidth + 2 * quiet, height + 2 * quiet, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    DrawCode128(painter, QRectF(quiet, quiet, symbol.modules * moduleWidth, height), text);
    return image;
}
