#pragma once

#include "kit/CatalogueList.h"

class TDetailLines;

// "工序信息": the piece-work steps by step category, with the workers who share each step's work
// below the list ("多人分配"). The worker list belongs to one step: it is shown on request (double
// click or Space on the step, or its "刷新") and closes when another step becomes current.
class TfrmGx : public TCatalogueList {
    Q_OBJECT
public:
    explicit TfrmGx(QWidget* owner = nullptr);

    void btnAddClick() { btnAppendClick(); }

    // The workers of the current step.
    void btnRef2Click();
    void btnAddPsClick();
    void btnDelPsClick();
    void btnMdyPsClick();

    // The step whose workers are shown; empty while none are.
    QString ShownGxno() const;

protected:
    ResultSet LoadRows() override;
    void CurrentRowChanged(int row) override;

private:
    TDetailLines* workers_ = nullptr;
};
