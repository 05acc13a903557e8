#pragma once

#include "kit/InBase.h"
#include "services/Scans.h"

class ClientDataSet;
class DBGrid;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class ScanSound;

// "扫描计件": a USB scanner types a code and Enter into the scan box (typing by hand works the
// same). A badge or an employee code chooses the worker; each stub then becomes a by-order record
// for him. Every scan shows at once whether it was taken (green, a high chirp) or refused with why
// (red, a low buzz; "声音" turns the tones off at this desk); refusals do not open a box, so the
// next scan is never blocked. The list holds the scans since the form was opened; "撤销" takes the
// last one back. The employee's count and amount for the day are read when his badge is scanned
// and then added to by each scan, so a scan costs no second look at the day's records.
class TfrmScanJj : public TfrmInBase {
    Q_OBJECT
public:
    explicit TfrmScanJj(QWidget* owner = nullptr);

    void FormShow() override;
    void edtScanEnter();
    void btnUndoClick();
    void chkSoundClick(bool on);

    // The code in the box as if scanned; true when it was taken.
    bool Scan(const QString& text);
    QString Worker() const { return psno_; }

signals:
    void scanned(bool accepted, const QString& message);

private:
    void signal(bool accepted, const QString& message);
    void readDayTotal();
    void showDayTotal();

    QString psno_;
    QString psname_;
    ScanDayTotal day_;
    QString dayOf_;     // the day day_ counts, "yyyy-MM-dd"
    ScanSound* sound_ = nullptr;
    int signalShown_ = -1;   // the banner's colour: 1 accepted, 0 refused, -1 none yet
    QLineEdit* edtScan = nullptr;
    QLabel* lblWorker = nullptr;
    QLabel* lblSignal = nullptr;
    QLabel* lblDay = nullptr;
    QPushButton* btnUndo = nullptr;
    QCheckBox* chkSound = nullptr;
    ClientDataSet* cds = nullptr;
    DBGrid* grid = nullptr;
};
