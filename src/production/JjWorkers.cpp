/*
 * Keeps the workers of one shared record and their share of its amount in cdsPs, shown read-only
 * in gridGx. Load sets the record's pid and its stored workers. SetFigures gives the record's
 * amount and quantity, and Recompute turns factors and fixed prices into amounts through
 * ShareAmounts. The footer under the worker's name shows what remains unshared. Load must come
 * before any append, since appended rows take pid_. The owner reads TotalCents, FactorTotal,
 * ShareFault and changes() to check and save the split.
 */
#include "production/JjWorkers.h"

#include "kit/FormKit.h"
#include "kit/Guard.h"
#include "masterdata/InputXs.h"
#include "masterdata/SelPerson.h"
#include "platform/ClientDataSet.h"
#include "platform/Numbers.h"
#include "platform/widgets/DBGrid.h"
#include "platform/widgets/Messages.h"
#include "services/GxPs.h"
#include "services/JjRules.h"
#include "services/JjShares.h"
#include "services/Jjdata.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// Field names used both for reading the rows and for writing them.
const QString kPid = QStringLiteral("pid");
const QString kPsno = QStringLiteral("psno");
const QString kXs = QStringLiteral("xs");
const QString kXje = QStringLiteral("xje");
const QString kJe = QStringLiteral("je");
} // namespace

TJjWorkers::TJjWorkers(QWidget* parent) : QGroupBox(QStringLiteral("多人分配"), parent)
{
    setObjectName(QStringLiteral("grpWorkers"));
    cdsPs = new ClientDataSet(this);
    // An empty list reports no column types; the figures are numbers from the start.
    for (const QString& field : {kXs, kXje, kJe})
        cdsPs->setFieldType(field, QMetaType(QMetaType::Double));
    cdsPs->setKeyFields({kPid, kPsno});

    btnAddPs = MakeButton(QStringLiteral("btnAddPs"), QStringLiteral("添加"), this);
    btnDelPs = MakeButton(QStringLiteral("btnDelPs"), QStringLiteral("删除"), this);
    btnMdyPs = MakeButton(QStringLiteral("btnMdyPs"), QStringLiteral("修改"), this);
    gridGx = new DBGrid(this);
    gridGx->setObjectName(QStringLiteral("gridGx"));
    gridGx->setDataSet(cdsPs);
    // The grid cannot be edited; every change goes through the three buttons.
    gridGx->setReadOnly(true);
    gridGx->setRowSelect(true);
    // Sorting is off because btnDelPsClick and btnMdyPsClick use the grid's current row as the
    // data set's row.
    gridGx->setSortable(false);
    // The psno footer is a fixed caption. The psname footer text is a placeholder that
    // showUndistributed overwrites with the unshared amount.
    gridGx->setColumns({
        {.field = kPsno, .title = QStringLiteral("员工编码"), .footer = FooterKind::Text,
         .footerText = QStringLiteral("未分配")},
        {.field = QStringLiteral("psname"), .title = QStringLiteral("员工姓名"), .footer = FooterKind::Text,
         .footerText = QStringLiteral("0.00")},
        {.field = kXs, .title = QStringLiteral("分配系数"), .width = 70, .footer = FooterKind::Sum,
         .footerFormat = QStringLiteral("0.#####")},
        {.field = kXje, .title = QStringLiteral("固定单价"), .width = 70, .format = QStringLiteral("0.00"),
         .footer = FooterKind::Sum, .footerFormat = QStringLiteral("0.00")},
        {.field = kJe, .title = QStringLiteral("金额"), .width = 80, .format = QStringLiteral("0.00"),
         .footer = FooterKind::Sum, .footerFormat = QStringLiteral("0.00")},
    });

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnAddPs);
    buttons->addWidget(btnDelPs);
    buttons->addWidget(btnMdyPs);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(gridGx, 1);

    connect(btnAddPs, &QPushButton::clicked, this, &TJjWorkers::btnAddPsClick);
    connect(btnDelPs, &QPushButton::clicked, this, &TJjWorkers::btnDelPsClick);
    connect(btnMdyPs, &QPushButton::clicked, this, &TJjWorkers::btnMdyPsClick);
}

bool TJjWorkers::Load(int pid)
{
    // pid_ is set even if loading fails, and the footer is refreshed either way. The return value
    // is Guard's result.
    pid_ = pid;
    const bool loaded = Guard([&] { cdsPs->load(GetJjdataPsList(pid)); });
    showUndistributed();
    return loaded;
}

void TJjWorkers::SetFigures(double amount, double quantity)
{
    // Only the footer is refreshed; the stored amounts stay as they are until Recompute runs.
    amount_ = amount;
    quantity_ = quantity;
    showUndistributed();
}

void TJjWorkers::SetEditable(bool on)
{
    // editable_ also decides whether AppendStepWorkers empties the list first and whether
    // proposeEqualFactors acts at all.
    editable_ = on;
    for (QPushButton* button : {btnAddPs, btnDelPs, btnMdyPs})
        button->setEnabled(on);
}

// Under the worker's name: the part of the amount no share takes.
void TJjWorkers::showUndistributed()
{
    const int column = gridGx->columnOf(QStringLiteral("psname"));
    GridColumn definition = gridGx->column(column);
    // Cents become currency text with two decimals; for example 1234 shows as 12.34.
    definition.footerText = QString::number(double(UndistributedCents()) / 100.0, 'f', 2);
    gridGx->setColumn(column, definition);
}

bool TJjWorkers::isEmpty() const { return !cdsPs->isOpen() || cdsPs->rowCount() == 0; }

long long TJjWorkers::TotalCents() const
{
    long long total = 0;
    // Each row's amount is converted to cents before it is added, and a null amount counts as 0.
    for (int row = 0; cdsPs->isOpen() && row < cdsPs->rowCount(); ++row)
        total += Cents(VarToFloatOrZero(cdsPs->value(row, kJe)));
    return total;
}

double TJjWorkers::FactorTotal() const
{
    double total = 0;
    for (int row = 0; cdsPs->isOpen() && row < cdsPs->rowCount(); ++row)
        total += VarToFloatOrZero(cdsPs->value(row, kXs));
    // The sum is rounded to five decimals; for example 0.3333 + 0.3333 + 0.3334 gives exactly 1.
    return RoundDecimals(total, 5);
}

long long TJjWorkers::UndistributedCents() const { return JjUndistributedCents(amount_, TotalCents()); }

QString TJjWorkers::ShareFault() const
{
    for (int row = 0; cdsPs->isOpen() && row < cdsPs->rowCount(); ++row) {
        // Returns the first fault in row order. It is empty when every row passes or the list is
        // not open.
        const QString fault = JjShareFault(VarToFloatOrZero(cdsPs->value(row, kXs)), VarToFloatOrZero(cdsPs->value(row, kXje)),
                                           VarToFloatOrZero(cdsPs->value(row, kJe)));
        if (!fault.isEmpty())
            return fault;
    }
    return {};
}

// False while the list is not open. changes() below does not check for that.
bool TJjWorkers::hasChanges() const { return cdsPs->isOpen() && cdsPs->hasChanges(); }
ChangeSet TJjWorkers::changes() const { return cdsPs->changes(); }

bool TJjWorkers::listed(const QString& psno) const
{
    // A code that differs only in letter case counts as already listed.
    return cdsPs->locate(kPsno, psno, {.caseInsensitive = true}) >= 0;
}

void TJjWorkers::appendWorker(const QVariantMap& values)
{
    QVariantMap row = values;
    // Each new row takes the pid of the last Load.
    row.insert(kPid, pid_);
    cdsPs->appendRow(row);
}

void TJjWorkers::AppendStepWorkers(const QString& gxno)
{
    // Nothing happens before a list is loaded or when there is no step.
    if (!cdsPs->isOpen() || gxno.isEmpty())
        return;
    Guard([&] {
        const ResultSet assigned = GetGxPsList(gxno);
        // Workers the user may not choose are the step's, and only the step's.
        if (!editable_)
            while (cdsPs->rowCount() > 0)
                cdsPs->deleteRow(0);
        bool added = false;
        for (int r = 0; r < assigned.rowCount(); ++r) {
            const QString psno = assigned.value(r, kPsno).toString();
            // Workers already in the list are skipped. A list that is not editable was emptied
            // just before, so every worker assigned to the step is added there.
            if (listed(psno))
                continue;
            appendWorker({{kPsno, psno},
                          {QStringLiteral("psname"), assigned.value(r, QStringLiteral("psname"))},
                          {QStringLiteral("bmno"), assigned.value(r, QStringLiteral("bmno"))},
                          {QStringLiteral("bmname"), assigned.value(r, QStringLiteral("bmname"))},
                          {kXs, assigned.value(r, kXs)},
                          {kXje, assigned.value(r, kXje)}});
            added = true;
        }
        // Factors are proposed only when someone was added. In a list that is not editable,
        // proposeEqualFactors does nothing, so the step's factors stand.
        if (added)
            proposeEqualFactors();
    });
    // Runs outside the Guard, so the amounts are recomputed even when the step lookup failed.
    Recompute();
}

void TJjWorkers::Recompute()
{
    if (!cdsPs->isOpen())
        return;
    std::vector<ShareBasis> basis;
    // Each basis entry also carries the row's current amount, which ShareAmounts receives along
    // with the factor and fixed price.
    for (int row = 0; row < cdsPs->rowCount(); ++row)
        basis.push_back({VarToFloatOrZero(cdsPs->value(row, kXs)), VarToFloatOrZero(cdsPs->value(row, kXje)),
                         cdsPs->value(row, kJe), cdsPs->value(row, kPsno).toString()});
    const std::vector<QVariant> shares = ShareAmounts(amount_, quantity_, basis);
    // Only as many rows as ShareAmounts returned are written.
    for (int row = 0; row < int(shares.size()); ++row) {
        const QVariant now = cdsPs->value(row, kJe);
        // Unchanged amounts stay out of the change set.
        if (now.isNull() != shares[size_t(row)].isNull() || Cents(VarToFloatOrZero(now)) != Cents(VarToFloatOrZero(shares[size_t(row)])))
            cdsPs->setValue(row, kJe, shares[size_t(row)]);
    }
    // The footer follows the new amounts.
    showUndistributed();
}

void TJjWorkers::btnAddPsClick()
{
    if (!cdsPs->isOpen())
        return;
    TfrmSelPerson picker(this);
    // A cancelled picker returns no value and nothing is added.
    const std::optional<QVariantMap> chosen = RunPicker(picker);
    if (!chosen)
        return;
    const QString psno = chosen->value(kPsno).toString();
    // Choosing a worker who is already listed adds nothing and shows 员工已存在.
    if (listed(psno)) {
        ShowInfo(QStringLiteral("员工已存在"));
        return;
    }
    appendWorker({{kPsno, psno},
                  {QStringLiteral("psname"), chosen->value(QStringLiteral("psname"))},
                  {QStringLiteral("bmno"), chosen->value(QStringLiteral("bmno"))},
                  {QStringLiteral("bmname"), chosen->value(QStringLiteral("bmname"))}});
    // The new worker has no factor yet, so in an editable list an equal split is proposed across
    // every sharing row.
    Guard([this] { proposeEqualFactors(); });
    Recompute();
}

// Factors of 1 each would give every worker the whole amount; an equal split is what a group
// usually agrees on, and "修改" changes it. Without "MDYPS" the step's factors are binding.
void TJjWorkers::proposeEqualFactors()
{
    if (!editable_)
        return;
    // The sharing rows are those paid by factor, plus those with neither factor nor fixed price.
    std::vector<int> sharing;   // workers paid by factor, or not paid yet
    double total = 0;
    bool unpaid = false;
    for (int row = 0; row < cdsPs->rowCount(); ++row) {
        const double xs = VarToFloatOrZero(cdsPs->value(row, kXs));
        const double xje = VarToFloatOrZero(cdsPs->value(row, kXje));
        // A row paid only by its fixed price keeps its zero factor and takes no part in the split.
        if (xs <= 0 && xje > 0)
            continue;
        sharing.push_back(row);
        total += xs;
        unpaid = unpaid || xs <= 0;
    }
    // Nothing changes when every sharing row already has a factor and the factors sum to 1.
    if (sharing.empty() || (!unpaid && RoundDecimals(total, 5) == 1.0))
        return;
    // In ten-thousandths, so that the factors add up to exactly 1.
    const int n = int(sharing.size());
    // With three sharing rows, each is 3333 and the last takes 10000 - 6666 = 3334, giving 0.3333,
    // 0.3333 and 0.3334.
    const int each = 10000 / n;
    // Every sharing row is overwritten, including factors set earlier through 修改.
    for (int i = 0; i < n; ++i) {
        const int part = i == n - 1 ? 10000 - each * (n - 1) : each;
        cdsPs->setValue(sharing[size_t(i)], kXs, part / 10000.0);
    }
}

void TJjWorkers::btnDelPsClick()
{
    const int row = gridGx->currentRow();
    // The grid's current row is used as the data set's row, which holds because sorting is off.
    if (!cdsPs->isOpen() || row < 0 || row >= cdsPs->rowCount())
        return;
    if (!Confirm(QStringLiteral("确认操作吗？")))
        return;
    cdsPs->deleteRow(row);
    // The remaining workers are re-shared and the footer is updated.
    Recompute();
}

void TJjWorkers::btnMdyPsClick()
{
    const int row = gridGx->currentRow();
    if (!cdsPs->isOpen() || row < 0 || row >= cdsPs->rowCount())
        return;
    // The dialog opens with the row's current factor and fixed price.
    TfrmInputXs dialog(this);
    dialog.SetValues(VarToFloatOrZero(cdsPs->value(row, kXs)), VarToFloatOrZero(cdsPs->value(row, kXje)));
    // A cancelled dialog leaves the row unchanged.
    if (dialog.exec() != QDialog::Accepted)
        return;
    Guard([&] {
        // The new factor and fixed price are written first, then the amounts are recomputed from
        // them.
        cdsPs->editRow(row, {{kXs, dialog.Xs()}, {kXje, dialog.Xje()}});
        Recompute();
    });
}
