#pragma once

#include "kit/NodePicker.h"
#include "services/Items.h"

// The item type of job titles; employees keep the chosen item's name as their job.

// "请选择项目": one dictionary item of the type set before showing.
class TfrmSelItem : public TNodePicker {
    Q_OBJECT
public:
    explicit TfrmSelItem(QWidget* owner = nullptr);

    void FormShow() override;
    // Nothing without a selected node; else takes its code and name and closes with OK.
    void btnOkClick() override;

    QString ItemType;   // input, set by the caller

    QString SelectedNo() const { return selectedNo_; }
    QString SelectedName() const { return selectedName_; }

private:
    QString selectedNo_;
    QString selectedName_;
};
