#pragma once

#include <QPageLayout>
#include <QString>
#include <functional>

class QPrinter;
class QWidget;

// The two ways a printed document leaves the program, shared by every printout: a modal print
// preview (printing goes from there) and a PDF file. `draw` paints all pages on the printer.
using PrintDraw = std::function<void(QPrinter* printer)>;

void ShowPrintPreview(const QPageLayout& layout, QWidget* parent, const PrintDraw& draw);
// AppError when the file cannot be written.
void WritePrintPdf(const QString& path, const QPageLayout& layout, const PrintDraw& draw);
