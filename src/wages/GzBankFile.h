#pragma once

#include "kit/ModalBase.h"
#include "platform/ResultSet.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;

// "银行代发": the bank payment file of a saved month. The office picks the net-pay item, the
// columns in the bank's order, the title row, the format and the remark; the layout is kept for
// this workstation. Before the file is written the count, the total and the employees left out
// are shown for checking against the sheet.
class TfrmGzBankFile : public TfrmModalBase {
    Q_OBJECT
public:
    // items: the month's snapshot (xmcode, xmname).
    TfrmGzBankFile(int year, int month, const ResultSet& items, QWidget* owner = nullptr);

    QComboBox* cboItem = nullptr;
    QListWidget* lstColumns = nullptr;
    QPushButton* btnUp = nullptr;
    QPushButton* btnDown = nullptr;
    QCheckBox* chkHeader = nullptr;
    QComboBox* cboFormat = nullptr;
    QLineEdit* edtRemark = nullptr;
    QPushButton* btnWrite = nullptr;
    QPushButton* btnClose = nullptr;

private:
    void btnUpClick();
    void btnDownClick();
    void btnWriteClick();

    void moveCurrent(int step);

    int year_;
    int month_;
};
