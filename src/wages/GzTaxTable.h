#pragma once

#include "kit/ModalBase.h"

struct GzTaxBracket;
class QPushButton;
class QTableWidget;

// "个税税率表": the office's table of the cumulative tax, one step per line (upper bound, rate,
// quick deduction); the last line has no upper bound. Opened from the formula list.
class TfrmGzTaxTable : public TfrmModalBase {
    Q_OBJECT
public:
    explicit TfrmGzTaxTable(QWidget* owner = nullptr);

    QTableWidget* grid = nullptr;
    QPushButton* btnAddStep = nullptr;
    QPushButton* btnDelStep = nullptr;
    QPushButton* btnDefault = nullptr;
    QPushButton* btnSave = nullptr;
    QPushButton* btnCancel = nullptr;

private:
    void btnAddStepClick();
    void btnDelStepClick();
    void btnDefaultClick();
    void btnSaveClick();

    void showTable(const GzTaxBracket* steps, size_t count);
};
