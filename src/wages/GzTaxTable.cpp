/*
 * Edits the bracket table of the cumulative withholding tax in a three-column grid. The
 * constructor shows the stored table, and the buttons add, remove or reset rows in the grid only.
 * Nothing reaches storage until Save parses every cell and hands the whole table to
 * SaveGzTaxTable. The grid is the only state: rows are read and written in order, and the last row
 * stands for the open-ended top step, whose upper bound is shown blank.
 */
#include "wages/GzTaxTable.h"

#include "kit/FormKit.h"
#include "kit/Guard.h"
#include "platform/widgets/Messages.h"
#include "services/GzTax.h"
#include "services/GzYearToDate.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Two decimals, e.g. 36000 gives "36000.00". Used for the bounds and the deductions.
QString number(double v) { return QString::number(v, 'f', 2); }

QTableWidgetItem* numberCell(const QString& text)
{
    auto* item = new QTableWidgetItem(text);
    item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return item;
}

} // namespace

TfrmGzTaxTable::TfrmGzTaxTable(QWidget* owner) : TfrmModalBase(owner)
{
    setObjectName(QStringLiteral("frmGzTaxTable"));
    setWindowTitle(QStringLiteral("个税税率表"));

    auto* note = MakeLabel(QStringLiteral("累计预扣预缴应纳税所得额按级计税：税额 = 所得额 × 税率 − 速算扣除数。"
                                          "最后一级不设上限。"),
                           this);
    note->setWordWrap(true);
    grid = new QTableWidget(0, 3, this);
    grid->setObjectName(QStringLiteral("grid"));
    grid->setHorizontalHeaderLabels({QStringLiteral("上限(元)"), QStringLiteral("税率(%)"), QStringLiteral("速算扣除数(元)")});
    grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    btnAddStep = MakeDialogButton(QStringLiteral("btnAddStep"), QStringLiteral("增加一级"), this);
    btnDelStep = MakeDialogButton(QStringLiteral("btnDelStep"), QStringLiteral("删除一级"), this);
    btnDefault = MakeDialogButton(QStringLiteral("btnDefault"), QStringLiteral("恢复默认"), this);
    btnSave = MakeDialogButton(QStringLiteral("btnSave"), QStringLiteral("保存"), this);
    btnCancel = MakeDialogButton(QStringLiteral("btnCancel"), QStringLiteral("关闭"), this);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnAddStep);
    buttons->addWidget(btnDelStep);
    buttons->addWidget(btnDefault);
    buttons->addStretch();
    buttons->addWidget(btnSave);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(note);
    layout->addWidget(grid);
    layout->addLayout(buttons);
    resize(520, 360);

    connect(btnAddStep, &QPushButton::clicked, this, &TfrmGzTaxTable::btnAddStepClick);
    connect(btnDelStep, &QPushButton::clicked, this, &TfrmGzTaxTable::btnDelStepClick);
    connect(btnDefault, &QPushButton::clicked, this, &TfrmGzTaxTable::btnDefaultClick);
    connect(btnSave, &QPushButton::clicked, this, &TfrmGzTaxTable::btnSaveClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    Guard([this] {
        const GzTaxTable table = ReadGzTaxTable();
        showTable(table.data(), table.size());
    });
}

void TfrmGzTaxTable::btnAddStepClick()
{
    // Inserts below the selected row, or appends when none is selected. For example, with row 2
    // current the new row becomes row 3. All three cells start at "0.00".
    const int row = grid->currentRow() < 0 ? grid->rowCount() : grid->currentRow() + 1;
    grid->insertRow(row);
    for (int c = 0; c < 3; ++c)
        grid->setItem(row, c, numberCell(QStringLiteral("0.00")));
}

void TfrmGzTaxTable::btnDelStepClick()
{
    // Without a current row the click does nothing.
    if (grid->currentRow() >= 0)
        grid->removeRow(grid->currentRow());
}

void TfrmGzTaxTable::btnDefaultClick()
{
    // Only the grid is reset; the stored table changes only when Save is pressed.
    const GzTaxTable& table = DefaultGzTaxTable();
    showTable(table.data(), table.size());
}

void TfrmGzTaxTable::btnSaveClick()
{
    GzTaxTable table;
    for (int r = 0; r < grid->rowCount(); ++r) {
        GzTaxBracket b;
        // Column c of the grid fills fields[c], so this order must match the headers set in the
        // constructor.
        double* fields[3] = {&b.upTo, &b.rate, &b.deduction};
        for (int c = 0; c < 3; ++c) {
            // A cell that was never set gives empty text, which then fails the number check below.
            const QString text = grid->item(r, c) ? grid->item(r, c)->text().trimmed() : QString();
            // Only the last row's upper bound may be blank. A blank bound on any other row, or any
            // blank rate or deduction, is refused.
            if (c == 0 && r + 1 == grid->rowCount() && text.isEmpty())
                continue;   // the open last step
            bool ok = false;
            *fields[c] = text.toDouble(&ok);
            // Stops at the first bad cell with nothing saved, naming its step counted from 1 and
            // its column header, e.g. "第3级的“税率(%)”不是数字".
            if (!ok) {
                ShowEntryError(QStringLiteral("第%1级的“%2”不是数字").arg(r + 1).arg(grid->horizontalHeaderItem(c)->text()));
                return;
            }
        }
        table.push_back(b);
    }
    // SaveGzTaxTable runs under Guard with SaveFailed. The dialog closes through accept only when
    // Guard returns true, so a failed save keeps the edits on screen.
    if (Guard([&] { SaveGzTaxTable(table); }, Failure::SaveFailed)) {
        ShowInfo(QStringLiteral("保存成功"));
        accept();
    }
}

void TfrmGzTaxTable::showTable(const GzTaxBracket* steps, size_t count)
{
    // Resizing drops surplus rows and adds missing ones before every cell is replaced.
    grid->setRowCount(int(count));
    for (size_t i = 0; i < count; ++i) {
        const int r = int(i);
        // The last step's bound is left blank, which Save reads back as the open step.
        grid->setItem(r, 0, numberCell(i + 1 == count ? QString() : number(steps[i].upTo)));
        // The rate is shown as stored, with no scaling for the percent column, and with up to ten
        // significant digits: 3 shows as "3" and 2.5 as "2.5". Save reads it back unchanged.
        grid->setItem(r, 1, numberCell(QString::number(steps[i].rate, 'g', 10)));
        grid->setItem(r, 2, numberCell(number(steps[i].deduction)));
    }
}
