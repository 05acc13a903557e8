/*
 * Dialog that writes the bank payment file for one wage month. The constructor fills the net-pay
 * item list from the month's items and seeds the columns, title row, format and remark from the
 * layout saved for this workstation. On 生成文件 the controls are read back into a BankFileLayout, and
 * the payment for the chosen item is fetched. The count, the total and the employees left out are
 * then shown for confirmation. Only after the file is written is the layout stored again for the
 * next time.
 */
#include "wages/GzBankFile.h"

#include "kit/FormKit.h"
#include "kit/Guard.h"
#include "platform/widgets/FileDialogs.h"
#include "platform/widgets/Messages.h"
#include "services/BankFile.h"
#include "services/Settings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The message names at most this many employees. For 25 left out, the heading says 25, the first
// 20 are listed with their reasons, and a closing line "……等25人" repeats the full count.
constexpr int kNamedLeftOut = 20;   // enough to act on; the rest is a count

// Every column the dialog offers. The columns missing from the saved layout are appended unticked
// after the saved ones.
const BankColumn kAllColumns[] = {BankColumn::Account, BankColumn::Name, BankColumn::Amount, BankColumn::IdCard,
                                  BankColumn::Remark};

// Returns an empty string when nobody is left out, so callers can append the result without
// checking.
QString leftOutText(const BankPayment& pay)
{
    QString text;
    if (!pay.leftOut.empty()) {
        text += QStringLiteral("\n以下 %1 人未写入文件：").arg(pay.leftOut.size());
        // Both bounds are needed: the list may hold fewer than kNamedLeftOut entries.
        for (size_t i = 0; i < pay.leftOut.size() && i < size_t(kNamedLeftOut); ++i)
            text += QStringLiteral("\n%1(%2) %3").arg(pay.leftOut[i].psname, pay.leftOut[i].psno, pay.leftOut[i].reason);
        if (pay.leftOut.size() > size_t(kNamedLeftOut))
            text += QStringLiteral("\n……等%1人").arg(pay.leftOut.size());
    }
    return text;
}

// The total is printed with two decimals, so 1234.5 shows as 1234.50. The left-out list goes
// between the summary and the question.
QString checkText(const BankPayment& pay, int year, int month)
{
    return QStringLiteral("%1年%2月 代发 %3 人，合计金额 %4 元。").arg(year).arg(month).arg(pay.lines.size()).arg(pay.total, 0, 'f', 2)
        + leftOutText(pay) + QStringLiteral("\n\n请与工资表核对后保存文件。继续吗？");
}

} // namespace

TfrmGzBankFile::TfrmGzBankFile(int year, int month, const ResultSet& items, QWidget* owner)
    : TfrmModalBase(owner), year_(year), month_(month)
{
    setObjectName(QStringLiteral("frmGzBankFile"));
    setWindowTitle(QStringLiteral("银行代发 %1年%2月").arg(year).arg(month));
    // The saved layout text is parsed once here, and it seeds the column list, the title-row box,
    // the format and the remark.
    const BankFileLayout layout = ParseBankFileLayout(Workstation::BankFileLayout());

    cboItem = new QComboBox(this);
    cboItem->setObjectName(QStringLiteral("cboItem"));
    // Without an xmcode column the loop never runs and the combo stays empty. btnWriteClick then
    // refuses with "请选择实发项目".
    const int code = items.columnIndex(QStringLiteral("xmcode"));
    const int name = items.columnIndex(QStringLiteral("xmname"));
    for (int r = 0; code >= 0 && r < items.rowCount(); ++r) {
        const QString xmname = name >= 0 ? items.value(r, name).toString() : QString();
        // The shown text is "[code]name", and the item data is the code alone. btnWriteClick
        // passes that code to GetBankPayment.
        cboItem->addItem(QLatin1Char('[') + items.value(r, code).toString() + QLatin1Char(']') + xmname,
                         items.value(r, code));
        // The last item whose name contains 实发 becomes current. If no name matches, the combo
        // keeps its first item.
        if (xmname.contains(QStringLiteral("实发")))
            cboItem->setCurrentIndex(cboItem->count() - 1);
    }

    // Ticked columns in the bank's order, then the unticked ones.
    lstColumns = new QListWidget(this);
    lstColumns->setObjectName(QStringLiteral("lstColumns"));
    // Each row carries its BankColumn as an int under Qt::UserRole. The list's row order and tick
    // states are therefore the layout that btnWriteClick reads back.
    auto addColumn = [this](BankColumn c, bool on) {
        auto* item = new QListWidgetItem(BankColumnTitle(c), lstColumns);
        item->setData(Qt::UserRole, int(c));
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    };
    // Saved columns come first, ticked and in the saved order. Then come the others from
    // kAllColumns, so each column appears once.
    for (const BankColumn c : layout.columns)
        addColumn(c, true);
    for (const BankColumn c : kAllColumns)
        if (std::find(layout.columns.begin(), layout.columns.end(), c) == layout.columns.end())
            addColumn(c, false);
    // A current row from the start gives 上移 and 下移 something to move.
    lstColumns->setCurrentRow(0);
    btnUp = MakeButton(QStringLiteral("btnUp"), QStringLiteral("上移"), this);
    btnDown = MakeButton(QStringLiteral("btnDown"), QStringLiteral("下移"), this);

    chkHeader = new QCheckBox(QStringLiteral("第一行写列标题"), this);
    chkHeader->setObjectName(QStringLiteral("chkHeader"));
    chkHeader->setChecked(layout.headerRow);
    cboFormat = new QComboBox(this);
    cboFormat->setObjectName(QStringLiteral("cboFormat"));
    cboFormat->addItems({QStringLiteral("Excel 2007 文件(.xlsx)"), QStringLiteral("Excel 97 文件(.xls)"),
                         QStringLiteral("CSV 文本 UTF-8(.csv)"), QStringLiteral("CSV 文本 GBK(.csv)")});
    // The combo index is the BankFileFormat value in both directions (btnWriteClick casts it
    // back). The four entries must therefore stay in the enum's order.
    cboFormat->setCurrentIndex(int(layout.format));
    edtRemark = MakeEdit(QStringLiteral("edtRemark"), this, 50);
    edtRemark->setText(layout.remark);

    btnWrite = MakeDialogButton(QStringLiteral("btnWrite"), QStringLiteral("生成文件"), this);
    btnClose = MakeDialogButton(QStringLiteral("btnClose"), QStringLiteral("关闭"), this);

    auto* order = new QVBoxLayout;
    order->addWidget(btnUp);
    order->addWidget(btnDown);
    order->addStretch();
    auto* columns = new QHBoxLayout;
    columns->addWidget(lstColumns, 1);
    columns->addLayout(order);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("实发项目"), cboItem);
    form->addRow(QStringLiteral("文件列（勾选并排序）"), columns);
    form->addRow(QString(), chkHeader);
    form->addRow(QStringLiteral("文件格式"), cboFormat);
    form->addRow(QStringLiteral("备注列内容"), edtRemark);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnWrite);
    buttons->addWidget(btnClose);
    auto* layoutBox = new QVBoxLayout(this);
    layoutBox->addLayout(form);
    layoutBox->addLayout(buttons);
    resize(460, 380);

    connect(btnUp, &QPushButton::clicked, this, &TfrmGzBankFile::btnUpClick);
    connect(btnDown, &QPushButton::clicked, this, &TfrmGzBankFile::btnDownClick);
    connect(btnWrite, &QPushButton::clicked, this, &TfrmGzBankFile::btnWriteClick);
    // Closing writes nothing and keeps the saved layout unchanged.
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmGzBankFile::btnUpClick() { moveCurrent(-1); }
void TfrmGzBankFile::btnDownClick() { moveCurrent(1); }

void TfrmGzBankFile::btnWriteClick()
{
    BankFileLayout layout;
    // Whatever a default layout holds is dropped, so only the ticked rows, in list order, make up
    // the columns.
    layout.columns.clear();
    for (int i = 0; i < lstColumns->count(); ++i)
        if (lstColumns->item(i)->checkState() == Qt::Checked)
            layout.columns.push_back(BankColumn(lstColumns->item(i)->data(Qt::UserRole).toInt()));
    // Both checks run before the payment is fetched, so a bad entry costs no query.
    if (cboItem->currentIndex() < 0) {
        ShowEntryError(QStringLiteral("请选择实发项目"));
        return;
    }
    if (layout.columns.empty()) {
        ShowEntryError(QStringLiteral("请至少勾选一列"));
        return;
    }
    layout.headerRow = chkHeader->isChecked();
    layout.format = BankFileFormat(cboFormat->currentIndex());
    layout.remark = edtRemark->text().trimmed();

    BankPayment pay;
    // The payment is computed from the saved month data for the chosen item code. A failure inside
    // Guard ends the click here.
    if (!Guard([&] { pay = GetBankPayment(year_, month_, cboItem->currentData().toString()); }))
        return;
    // With no one to pay, no file is offered. The message still lists who was left out and why.
    if (pay.lines.empty()) {
        ShowInfo(QStringLiteral("没有可代发的员工。") + leftOutText(pay));
        return;
    }
    if (!Confirm(checkText(pay, year_, month_)))
        return;
    const QString suffix = BankFileSuffix(layout.format);
    const QString path = AskSaveFileName(QStringLiteral("保存银行代发文件"), QString(),
                                         QStringLiteral("代发文件(*%1)").arg(suffix), nullptr,
                                         QStringLiteral("银行代发%1年%2月%3").arg(year_).arg(month_).arg(suffix));
    if (path.isEmpty())
        return;
    // The file write and the layout save share one Guard, and the save comes second. A failed
    // write therefore leaves the previously stored layout in place.
    if (Guard([&] {
            WaitCursor wait;
            WriteBankFile(path, pay, layout);
            Workstation::SetBankFileLayout(BankFileLayoutText(layout));
        }))
        ShowInfo(QStringLiteral("已生成银行代发文件：%1 人，合计 %2 元").arg(pay.lines.size()).arg(pay.total, 0, 'f', 2));
}

// Moves the current column one place up (-1) or down (+1) and keeps it current. Moves past either
// end are ignored: from row 0 with step -1, the target is -1 and nothing happens.
void TfrmGzBankFile::moveCurrent(int step)
{
    const int row = lstColumns->currentRow();
    const int to = row + step;
    if (row < 0 || to < 0 || to >= lstColumns->count())
        return;
    // The item is taken out and inserted again at the new row, which keeps its tick state and its
    // UserRole column.
    QListWidgetItem* item = lstColumns->takeItem(row);
    lstColumns->insertItem(to, item);
    lstColumns->setCurrentRow(to);
}
