#pragma once

#include "kit/ModalBase.h"
#include "services/Settings.h"

class QCheckBox;
class QLineEdit;
class QPushButton;
class QTabWidget;

// "参数设置": the organisation name and the switches of the piece-work entry.
class TfrmParams : public TfrmModalBase {
    Q_OBJECT
public:
    explicit TfrmParams(QWidget* owner = nullptr);

    void FormCreate() override;
    void btnSaveClick();

private:
    // Each switch with the setting it shows and edits.
    QList<std::pair<QCheckBox*, bool OfficeSettings::*>> switches() const;

    QTabWidget* pages = nullptr;
    QLineEdit* edtDw = nullptr;
    QCheckBox* chkOther = nullptr;
    QCheckBox* chkPrice = nullptr;
    QCheckBox* chkPs = nullptr;
    QCheckBox* chkDj = nullptr;
    QCheckBox* chkSp = nullptr;
    QCheckBox* chkGx = nullptr;
    QCheckBox* chkTm = nullptr;
    QCheckBox* chkOver = nullptr;
    QPushButton* btnSave = nullptr;
    QPushButton* btnClose = nullptr;
};
