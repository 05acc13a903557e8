#pragma once

#include "kit/ModalBase.h"

class QPushButton;
class QTreeWidget;

// The item type of job titles; employees keep the chosen item's name as their job.
inline constexpr const char* kItemTypeJob = "job";

// "请选择项目": one dictionary item of the type set before showing.
class TfrmSelItem : public TfrmModalBase {
    Q_OBJECT
public:
    explicit TfrmSelItem(QWidget* owner = nullptr);

    void FormShow() override;
    // Nothing without a selected node; else takes its code and name and closes with OK.
    void btnOkClick();

    QString ItemType;   // input, set by the caller

    QString SelectedNo() const { return selectedNo_; }
    QString SelectedName() const { return selectedName_; }

protected:
    // Enter chooses unless the cancel button has the focus.
    void keyPressEvent(QKeyEvent* event) override;

private:
    QString selectedNo_;
    QString selectedName_;

    QTreeWidget* tv = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnCancel = nullptr;
};
