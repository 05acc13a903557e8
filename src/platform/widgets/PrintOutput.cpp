/*
 * Both outputs build a high-resolution QPrinter with the same page layout and hand it to the
 * caller's draw function. The preview calls draw whenever it needs pages and shows its errors as
 * boxes. The PDF path calls draw once and then checks that the file exists.
 */
#include "platform/widgets/PrintOutput.h"

#include "platform/AppError.h"
#include "platform/widgets/Messages.h"

#include <QApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QScreen>
#include <QPrinter>

namespace {
void apply(QPrinter* printer, const QPageLayout& layout)
{
    printer->setPageLayout(layout);
    // Not full page: the painter's origin is the top-left of the area inside the margins.
    printer->setFullPage(false);
}
} // namespace

void ShowPrintPreview(const QPageLayout& layout, QWidget* parent, const PrintDraw& draw)
{
    QPrinter printer(QPrinter::HighResolution);
    apply(&printer, layout);
    QPrintPreviewDialog dialog(&printer, parent);
    // Opens large and reads at a glance: most of the screen even where the window manager ignores
    // the maximised state, and the page fitted to the width rather than whole.
    if (const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        // Nine tenths of the available area, centred, as the size used where maximising is
        // ignored.
        dialog.resize(area.width() * 9 / 10, area.height() * 9 / 10);
        dialog.move(area.center() - dialog.rect().center());
    }
    dialog.setWindowState(dialog.windowState() | Qt::WindowMaximized);
    if (auto* preview = dialog.findChild<QPrintPreviewWidget*>())
        preview->fitToWidth();
    // paintRequested can fire more than once while the preview is open. Exceptions are caught here
    // so they become an error box and do not leave the slot.
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog, [&draw](QPrinter* p) {
        try {
            draw(p);
        } catch (const std::exception& e) {
            ShowError(e);
        }
    });
    dialog.exec();
}

void WritePrintPdf(const QString& path, const QPageLayout& layout, const PrintDraw& draw)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    printer.setCreator(QApplication::applicationName());
    apply(&printer, layout);
    draw(&printer);
    // The printer reports no failure to open its file, so a missing file after drawing is taken as
    // the failure.
    if (!QFileInfo(path).isFile())
        throw AppError(QStringLiteral("无法写入文件 ") + path);
}
