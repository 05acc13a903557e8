#pragma once

#include "kit/CatalogueList.h"

class QPushButton;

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
    QString ShownGxno() const { return shownGxno_; }

protected:
    ResultSet LoadRows() override;
    ResultSet LoadDetailRows(int row) override;
    void CurrentRowChanged(int row) override;

private:
    void closeWorkers();
    // Shows the workers again after a change and returns to the worker of psno.
    void reloadWorkers(const QString& psno = QString());

    QString shownGxno_;

    QPushButton* btnAddPs = nullptr;
    QPushButton* btnDelPs = nullptr;
    QPushButton* btnMdyPs = nullptr;
    QPushButton* btnRef2 = nullptr;
};
