#pragma once

#include "ModalDriver.h"

#include <QDialog>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QString>

// Opens the next print preview and prints it to a PDF through the preview's own printer.
inline void PreviewToPdf(const QString& pdf)
{
    OnNextModal([pdf](QWidget* dialog) {
        auto* preview = dialog->findChild<QPrintPreviewWidget*>();
        auto* d = qobject_cast<QPrintPreviewDialog*>(dialog);
        if (preview && d) {
            d->printer()->setOutputFormat(QPrinter::PdfFormat);
            d->printer()->setOutputFileName(pdf);
            preview->print();
        }
        qobject_cast<QDialog*>(dialog)->reject();
    });
}
