#pragma once

#include "kit/InBase.h"

class ClientDataSet;
class DBGrid;
class QLabel;
class QLineEdit;
class QPushButton;

// "扫描计件": a USB scanner types a code and Enter into the scan box (typing by hand works the
// same). A badge or an employee code chooses the worker; each stub then becomes a by-order record
// for him. Every scan shows at once whether it was taken (green) or refused with why (red, and a
// beep); refusals do not open a box, so the next scan is never blocked. The list holds the scans
// since the form was opened; "撤销" takes the last one back.
class TfrmScanJj : public TfrmInBase {
    Q_OBJECT
public:
    explicit TfrmScanJj(QWidget* owner = nullptr);

    void FormShow() override;
    void edtScanEnter();
    void btnUndoClick();

    // The code in the box as if scanned; true when it was taken.
    bool Scan(const QString& text);
    QString Worker() const { return psno_; }

signals:
    void scanned(bool accepted, const QString& message);

private:
    void signal(bool accepted, const QString& message);
    void showDayTotal();

    QString psno_;
    QString psname_;
    QLineEdit* edtScan = nullptr;
    QLabel* lblWorker = nullptr;
    QLabel* lblSignal = nullptr;
    QLabel* lblDay = nullptr;
    QPushButton* btnUndo = nullptr;
    ClientDataSet* cds = nullptr;
    DBGrid* grid = nullptr;
};
