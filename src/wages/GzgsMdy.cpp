/*
 * Runs the dialog in which one formula and its condition are written for a wage item. The item
 * choice and the source list are filled from GetGzxmList, and the source list also offers fixed
 * functions. Operator buttons, "添加项目" and "清除公式" all act on whichever edit the formula/condition
 * option has enabled, always at its end. CheckEntry has the formula checked by CheckGzgs.
 * StoreEntry adds or updates it and keeps the stored record and item name, which UpdateList then
 * writes into the caller's list.
 */
#include "wages/GzgsMdy.h"

#include "platform/ClientDataSet.h"
#include "platform/widgets/Messages.h"
#include "services/Gzxm.h"
#include "store/WageRows.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <array>

namespace {

// Twelve captions laid out six to a row; each is appended exactly as written, with no spaces
// around it.
const std::array<const char*, 12> kOperators = {"+", "-", "*", "/", "(", ")", ">", "<", "=", ">=", "<=", "<>"};

// The entries after the items; the text between the brackets is what "添加项目" inserts.
const QStringList& fixedEntries()
{
    // Offered only in the source list, not in the item choice. For example, "[Max(,)]最大值" inserts
    // "Max(,)", with its arguments still to be written.
    static const QStringList entries{QStringLiteral("[JJe]计件金额"), QStringLiteral("[SJe]计时金额"),
                                     QStringLiteral("[Max(,)]最大值"), QStringLiteral("[Min(,)]最小值"),
                                     QStringLiteral("[Ytd()]本年此前累计"), QStringLiteral("[YtdMonths()]本年累计月数"),
                                     QStringLiteral("[Tax(,)]累计预扣个税")};
    return entries;
}

// "[f01]基本工资" → "f01"; empty when the text has no "]".
QString entryKey(const QString& entry)
{
    const qsizetype close = entry.indexOf(QLatin1Char(']'));
    // close < 1 also rejects a "]" at the very start. For "[Ytd()]本年此前累计", close is 6 and the key
    // is "Ytd()".
    return close < 1 ? QString() : entry.mid(1, close - 1);
}

QString entryName(const QString& entry)
{
    const qsizetype close = entry.indexOf(QLatin1Char(']'));
    // Everything after the first "]", e.g. "基本工资"; used for the xmname shown in the list.
    return close < 0 ? QString() : entry.mid(close + 1);
}

} // namespace

QString GzItemEntryText(const QString& code, const QString& name)
{
    // The reverse of entryKey and entryName: "f01" and "基本工资" give "[f01]基本工资".
    return QLatin1Char('[') + code + QLatin1Char(']') + name;
}

TfrmGzgsMdy::TfrmGzgsMdy(QWidget* owner) : TEntryDialog(owner)
{
    setObjectName(QStringLiteral("frmGzgsMdy"));
    setWindowTitle(QStringLiteral("计算公式"));

    Label1 = new QLabel(QStringLiteral("工资项目"), this);
    cboGzxm = new QComboBox(this);
    cboGzxm->setObjectName(QStringLiteral("cboGzxm"));
    cboGzxm->setMinimumWidth(200);

    rgOption = new QGroupBox(QStringLiteral("编辑选项"), this);
    rgOption->setObjectName(QStringLiteral("rgOption"));
    rbGs = new QRadioButton(QStringLiteral("公式"), rgOption);
    rbGs->setObjectName(QStringLiteral("rbGs"));
    rbCon = new QRadioButton(QStringLiteral("条件"), rgOption);
    rbCon->setObjectName(QStringLiteral("rbCon"));
    optionGroup_ = new QButtonGroup(this);
    // Ids 0 and 1 are the values EditOption and SetEditOption use for formula and condition.
    optionGroup_->addButton(rbGs, 0);
    optionGroup_->addButton(rbCon, 1);
    auto* options = new QHBoxLayout(rgOption);
    options->setContentsMargins(10, 4, 10, 4);
    options->addWidget(rbGs);
    options->addSpacing(20);
    options->addWidget(rbCon);
    options->addStretch();

    lblGs = new QLabel(QStringLiteral("计算公式"), this);
    lblGs->setObjectName(QStringLiteral("lblGs"));
    edtGs = new QLineEdit(this);
    edtGs->setObjectName(QStringLiteral("edtGs"));
    lblCon = new QLabel(QStringLiteral("采用条件"), this);
    lblCon->setObjectName(QStringLiteral("lblCon"));
    edtCon = new QLineEdit(this);
    edtCon->setObjectName(QStringLiteral("edtCon"));

    // Operator buttons never take the focus: the caret stays in the edit being written.
    auto* operatorGrid = new QGridLayout;
    operatorGrid->setSpacing(4);
    for (size_t k = 0; k < kOperators.size(); ++k) {
        const QString caption = QString::fromLatin1(kOperators[k]);
        auto* button = new QPushButton(caption, this);
        button->setObjectName(QStringLiteral("btnOp%1").arg(k + 1));
        button->setFocusPolicy(Qt::NoFocus);
        button->setFixedSize(40, 26);
        // k / 6 and k % 6 put captions 1–6 on row 0 and 7–12 on row 1. For example, ">=" (k = 9)
        // lands at row 1, column 3.
        operatorGrid->addWidget(button, int(k / 6), int(k % 6));
        // The caption is captured by value, so each button appends its own operator.
        connect(button, &QPushButton::clicked, this, [this, caption] { btn1Click(caption); });
    }
    btnClear = new QPushButton(QStringLiteral("清除公式"), this);
    btnClear->setObjectName(QStringLiteral("btnClear"));
    // Belongs to the palette like the operators: Enter after a formula must not land on it and wipe it.
    btnClear->setFocusPolicy(Qt::NoFocus);
    // Spans both operator rows in column 6; the stretch on column 7 keeps the palette packed to
    // the left.
    operatorGrid->addWidget(btnClear, 0, 6, 2, 1, Qt::AlignVCenter);
    operatorGrid->setColumnStretch(7, 1);

    Label4 = new QLabel(QStringLiteral("来源项目"), this);
    lstSrc = new QListWidget(this);
    lstSrc->setObjectName(QStringLiteral("lstSrc"));
    btnAdd = new QPushButton(QStringLiteral("添加项目"), this);
    btnAdd->setObjectName(QStringLiteral("btnAdd"));

    btnYes = new QPushButton(QStringLiteral("确定"), this);
    btnYes->setObjectName(QStringLiteral("btnYes"));
    btnCancel = new QPushButton(QStringLiteral("取消"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));

    auto* fields = new QGridLayout;
    fields->setHorizontalSpacing(10);
    fields->setVerticalSpacing(10);
    fields->addWidget(Label1, 0, 0);
    fields->addWidget(cboGzxm, 0, 1);
    fields->addWidget(rgOption, 1, 0, 1, 2);
    fields->addWidget(lblGs, 2, 0);
    fields->addWidget(edtGs, 2, 1);
    fields->addWidget(lblCon, 3, 0);
    fields->addWidget(edtCon, 3, 1);
    fields->addLayout(operatorGrid, 4, 1);
    fields->setColumnStretch(1, 1);
    fields->setRowStretch(5, 1);

    auto* source = new QVBoxLayout;
    source->setSpacing(6);
    source->addWidget(Label4);
    source->addWidget(lstSrc, 1);
    source->addWidget(btnAdd);

    auto* body = new QHBoxLayout;
    body->setSpacing(16);
    body->addLayout(fields, 1);
    body->addLayout(source);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnYes);
    buttons->addWidget(btnCancel);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 14, 16, 12);
    column->setSpacing(12);
    column->addLayout(body, 1);
    column->addLayout(buttons);
    setFixedSize(640, 330);
    lstSrc->setFixedWidth(170);

    setTabOrder(cboGzxm, rbGs);
    setTabOrder(rbGs, rbCon);
    setTabOrder(rbCon, edtGs);
    setTabOrder(edtGs, edtCon);
    setTabOrder(edtCon, lstSrc);
    setTabOrder(lstSrc, btnAdd);
    setTabOrder(btnAdd, btnYes);
    setTabOrder(btnYes, btnCancel);

    // Only the newly checked button acts, so one click runs SetEditOption once and not also for
    // the button being unchecked.
    connect(optionGroup_, &QButtonGroup::idToggled, this, [this](int id, bool checked) {
        if (checked)
            SetEditOption(id);
    });
    connect(btnAdd, &QPushButton::clicked, this, &TfrmGzgsMdy::btnAddClick);
    connect(btnClear, &QPushButton::clicked, this, &TfrmGzgsMdy::btnClearClick);
    connect(btnYes, &QPushButton::clicked, this, &TfrmGzgsMdy::btnYesClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    // One formula per opening: the list shows it, and the next one starts from a fresh dialog.
    SetContinuousAdd(false);
    // Starts on the formula edit, with the condition edit disabled.
    SetEditOption(0);
    loadItems();
}

void TfrmGzgsMdy::loadItems()
{
    Guard([this] {
        const ResultSet rs = GetGzxmList();
        const int code = rs.columnIndex(QStringLiteral("xmcode"));
        const int name = rs.columnIndex(QStringLiteral("xmname"));
        for (int r = 0; r < rs.rowCount(); ++r) {
            // items_ and cboGzxm receive the same rows in the same order, so combo index k is
            // items_[k]. Change relies on this.
            const GzItemName item{rs.value(r, code).toString(), rs.value(r, name).toString()};
            items_.append(item);
            cboGzxm->addItem(GzItemEntryText(item.code, item.name));
            lstSrc->addItem(GzItemEntryText(item.code, item.name));
        }
    });
    // Added after the items, so the functions sit at the end of the source list.
    lstSrc->addItems(fixedEntries());
    // No item and no name is preselected, so CheckEntry insists on an item and btnAddClick on a
    // selected name.
    cboGzxm->setCurrentIndex(-1);
    lstSrc->setCurrentRow(-1);
}

void TfrmGzgsMdy::AppendTo(ClientDataSet* list)
{
    StartAdd(list, QStringLiteral("添加公式"));
    xh_ = 0;
}

void TfrmGzgsMdy::Change(ClientDataSet* list, const TGzgs& formula)
{
    StartChange(list, QStringLiteral("修改工资项目"));
    xh_ = formula.xh;
    cboGzxm->setCurrentIndex(-1);
    // Picks the item whose code matches; if codes repeat, the last match wins. With no match the
    // choice stays empty and CheckEntry asks for one.
    for (int k = 0; k < items_.size(); ++k) {
        if (items_[k].code == formula.xmcode)
            cboGzxm->setCurrentIndex(k);
    }
    edtGs->setText(formula.gs);
    edtCon->setText(formula.con);
}

void TfrmGzgsMdy::keyPressEvent(QKeyEvent* event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // Enter on either radio button moves focus to the next widget instead of reaching the base
    // dialog's key handling.
    if (enter && qobject_cast<QRadioButton*>(focusWidget())) {
        focusNextChild();
        return;
    }
    TEntryDialog::keyPressEvent(event);
}

int TfrmGzgsMdy::EditOption() const { return rbCon->isChecked() ? 1 : 0; }

void TfrmGzgsMdy::SetEditOption(int option)
{
    const bool formula = option == 0;
    (formula ? rbGs : rbCon)->setChecked(true);
    // Only the worked-on edit is enabled. The other keeps its text, and both are saved.
    lblGs->setEnabled(formula);
    edtGs->setEnabled(formula);
    lblCon->setEnabled(!formula);
    edtCon->setEnabled(!formula);
}

QLineEdit* TfrmGzgsMdy::workedOn() const { return EditOption() == 0 ? edtGs : edtCon; }

void TfrmGzgsMdy::appendToWorkedOn(const QString& text)
{
    QLineEdit* edit = workedOn();
    // Appends at the end wherever the caret is, e.g. "f01" then "+" gives "f01+". It then moves
    // the caret to the end and focuses the edit for further typing.
    edit->setText(edit->text() + text);
    edit->setCursorPosition(int(edit->text().size()));
    edit->setFocus();
}

void TfrmGzgsMdy::btn1Click(const QString& caption) { appendToWorkedOn(caption); }

void TfrmGzgsMdy::btnAddClick()
{
    const QListWidgetItem* current = lstSrc->currentItem();
    // Needs a name that is both current and selected; a current but deselected row is ignored.
    if (!current || !current->isSelected())
        return;
    const QString key = entryKey(current->text());
    // Only the bracketed key is inserted, e.g. "f01" from "[f01]基本工资".
    if (!key.isEmpty())
        appendToWorkedOn(key);
}

void TfrmGzgsMdy::btnClearClick()
{
    // Clears only the edit of the current option.
    workedOn()->clear();
    workedOn()->setFocus();
}

bool TfrmGzgsMdy::CheckEntry()
{
    // The formula is checked first and is required even while the condition is being edited; an
    // empty condition is allowed.
    if (edtGs->text().trimmed().isEmpty()) {
        ShowEntryError(QStringLiteral("公式不能为空"));
        return false;
    }
    if (cboGzxm->currentIndex() < 0) {
        ShowInfo(QStringLiteral("请选择项目"));
        cboGzxm->setFocus();
        return false;
    }
    // Refused here with the reason, before anything is stored.
    return Guard([this] { CheckGzgs(entry()); }, Failure::EntryError);
}

TGzgs TfrmGzgsMdy::entry() const
{
    TGzgs formula;
    // Add mode sends xh 0; AddGzgs assigns the key in StoreEntry.
    formula.xh = IsAddMode() ? 0 : xh_;
    // The item code is parsed back from the choice's "[code]name" text.
    formula.xmcode = entryKey(cboGzxm->currentText());
    formula.gs = edtGs->text().trimmed();
    // Both descriptions are derived from the trimmed texts and items_ each time entry() runs.
    formula.gsdesc = GzgsDescription(formula.gs, items_);
    formula.con = edtCon->text().trimmed();
    formula.condesc = GzgsDescription(formula.con, items_);
    return formula;
}

void TfrmGzgsMdy::StoreEntry()
{
    TGzgs formula = entry();
    // The key from AddGzgs replaces the 0 sent in, so stored_ can later be located by xh.
    if (IsAddMode())
        formula.xh = AddGzgs(formula);
    else
        UpdateGzgs(formula);
    stored_ = formula;
    // Read from the choice now, for the xmname column of the list row.
    storedName_ = entryName(cboGzxm->currentText());
}

void TfrmGzgsMdy::UpdateList()
{
    // Needs the list given to AppendTo or Change.
    ClientDataSet& list = *List();
    const QVariantMap name{{QStringLiteral("xmname"), storedName_}};
    if (IsAddMode()) {
        GzgsRows().appendRow(list, stored_, name);
        return;
    }
    // Finds the row by the stored xh; if the row is no longer in the list, nothing is written.
    const int row = list.locate(QStringLiteral("xh"), stored_.xh);
    if (row >= 0)
        GzgsRows().setRow(list, row, stored_, name);
}
