#pragma once

// "多人分配": the workers of a multi-worker record, each with a share factor (xs), a fixed price
// (xje) and his amount (je). Its pending changes are the change set saved with the record.
//
// Choosing a step adds only the step's workers who are not listed yet, so a worker is never
// listed twice and factors entered by hand stay; without "MDYPS" the list can only be the step's,
// so choosing a step replaces it. When workers are added to a list the user may change and the
// factors then do not add up to 1 (or a newcomer has none), equal factors adding up to 1 are
// proposed, the last worker taking what rounding leaves; fixed-price workers keep their price.
// The shares are recomputed after every change, and the footer shows the factor total and what
// the shares leave of the amount ("未分配").

#include "platform/ChangeSet.h"

#include <QGroupBox>

class ClientDataSet;
class DBGrid;
class QPushButton;

class TJjWorkers : public QGroupBox {
    Q_OBJECT
public:
    explicit TJjWorkers(QWidget* parent);

    // The stored shares of the record; pid 0 starts an empty list. Guarded: false on failure.
    bool Load(int pid);
    // The record's amount and quantity as they stand in the form, for the shares.
    void SetFigures(double amount, double quantity);
    // Appends the step's assigned workers who are not listed yet; guarded.
    void AppendStepWorkers(const QString& gxno);
    void Recompute();

    // "MDYPS": whether the worker buttons may change the list.
    void SetEditable(bool on);

    bool isEmpty() const;
    long long TotalCents() const;
    // The sum of the share factors, as the footer shows it.
    double FactorTotal() const;
    // The amount less the shares, in cents.
    long long UndistributedCents() const;
    // The first share with a negative figure, as the rule words it; empty when none.
    QString ShareFault() const;
    bool hasChanges() const;
    ChangeSet changes() const;
    ClientDataSet* list() const { return cdsPs; }

    void btnAddPsClick();
    void btnDelPsClick();
    void btnMdyPsClick();

private:
    bool listed(const QString& psno) const;
    void appendWorker(const QVariantMap& values);
    void proposeEqualFactors();
    void showUndistributed();

    int pid_ = 0;
    double amount_ = 0;
    double quantity_ = 0;
    bool editable_ = true;
    ClientDataSet* cdsPs = nullptr;
    DBGrid* gridGx = nullptr;
    QPushButton* btnAddPs = nullptr;
    QPushButton* btnDelPs = nullptr;
    QPushButton* btnMdyPs = nullptr;
};
