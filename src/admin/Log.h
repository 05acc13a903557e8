#pragma once

#include "kit/InBase.h"
#include "store/WorkRecords.h"

class ClientDataSet;
class DBGrid;
class QDateTimeEdit;
class QLineEdit;
class QPushButton;

// "查看日志": the operation log of whole days, of every operator or of one, in time order.
class TfrmLog : public TfrmInBase {
    Q_OBJECT
public:
    explicit TfrmLog(QWidget* owner = nullptr);

    void FormCreate() override;

    void btnQueryClick();
    void edtOperButtonClick();

protected:
    // Enter moves to the next control.
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Enter in the empty operator box opens the picker; Backspace or Delete goes back to all
    // operators. True when the key was used.
    bool edtOperKeyDown(int key);

    QDateTimeEdit* edtSDT = nullptr;
    QDateTimeEdit* edtEDT = nullptr;
    QLineEdit* edtOper = nullptr;
    QPushButton* btnQuery = nullptr;
    ClientDataSet* cds = nullptr;
    DBGrid* grid = nullptr;
    TQryRep rep_;
};
