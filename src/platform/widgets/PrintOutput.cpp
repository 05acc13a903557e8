#include "platform/widgets/PrintOutput.h"

#include "platform/AppError.h"
#include "platform/widgets/Messages.h"

#include <QApplication>
#include <QFileInfo>
#include <QPrintPreviewDialog>
#include <QPrinter>

namespace {
void apply(QPrinter* printer, const QPageLayout& layout)
{
    printer->setPageLayout(layout);
    printer->setFullPage(false);
}
} // namespace

void ShowPrintPreview(const QPageLayout& layout, QWidget* parent, const PrintDraw& draw)
{
    QPrinter printer(QPrinter::HighResolution);
    apply(&printer, layout);
    QPrintPreviewDialog dialog(&printer, parent);
    dialog.setWindowState(dialog.windowState() | Qt::WindowMaximized);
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
    if (!QFileInfo(path).isFile())
        throw AppError(QStringLiteral("无法写入文件 ") + path);
}
