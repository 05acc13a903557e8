/*
 * Operator management dialog: a read-only grid over a ClientDataSet filled from GetOperatorList,
 * with buttons to refresh, create, delete, clear a password, disable or enable, and show history.
 * cdsAfterScroll runs on each row change and after each reload or local edit. It stores the row's
 * state on the stop button and enables the delete and password buttons from the services' refusal
 * texts. Each changing action checks the refusal first, then the form right through mayChange,
 * then calls the service under Guard. Only after that does it update the local row, so the list
 * reflects a change only once the service has accepted it.
 */
#include "admin/Operator.h"

#include "admin/OperatorAdd.h"
#include "kit/FormKit.h"
#include "kit/Guard.h"
#include "platform/ClientDataSet.h"
#include "platform/widgets/DBGrid.h"
#include "platform/widgets/Messages.h"
#include "services/Operators.h"
#include "services/Rights.h"
#include "kit/FormEvents.h"
#include "store/AdminRows.h"
#include "store/ChangeHistory.h"
#include "store/Session.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace {
// Dynamic property on the stop button holding the current row's state; btnStopClick reads it back
// to choose the new state, so cdsAfterScroll must run after every move or change.
const char* const kStateTag = "tag";   // the shown row's state, as the stop button knows it
}

TfrmOperator::TfrmOperator(QWidget* owner) : TfrmModalBase(owner)
{
    setObjectName(QStringLiteral("frmOperator"));
    setWindowTitle(QStringLiteral("操作员设置"));
    resize(480, 400);

    cds = new ClientDataSet(this);
    cds->setObjectName(QStringLiteral("cds"));
    auto* group = new QGroupBox(QStringLiteral("操作员列表"), this);
    grid = new DBGrid(group);
    grid->setObjectName(QStringLiteral("grid"));
    grid->setDataSet(cds);
    grid->setReadOnly(true);
    grid->setRowSelect(true);
    grid->setColumns({
        {.field = QStringLiteral("operno"), .title = QStringLiteral("编码"), .width = 100},
        {.field = QStringLiteral("opername"), .title = QStringLiteral("名称"), .width = 200},
    });
    // State 1 is what btnStopClick writes from a button showing "停用", so these red rows are the
    // stopped operators.
    grid->setRedRows([](const DataRow& row) { return row.value(QStringLiteral("state")).toInt() == 1; });
    auto* groupLayout = new QVBoxLayout(group);
    groupLayout->addWidget(grid);

    btnRefresh = MakeDialogButton(QStringLiteral("btnRefresh"), QStringLiteral("刷新"), this);
    btnAppend = MakeDialogButton(QStringLiteral("btnAppend"), QStringLiteral("创建"), this);
    btnDel = MakeDialogButton(QStringLiteral("btnDel"), QStringLiteral("删除"), this);
    btnPwd = MakeDialogButton(QStringLiteral("btnPwd"), QStringLiteral("清空密码"), this);
    btnStop = MakeDialogButton(QStringLiteral("btnStop"), QStringLiteral("停用"), this);
    btnHistory = MakeDialogButton(QStringLiteral("btnHistory"), QStringLiteral("变更记录"), this);
    btnClose = MakeDialogButton(QStringLiteral("btnClose"), QStringLiteral("退出"), this);
    // Starts at 0, the state cdsAfterScroll gives when there is no row.
    btnStop->setProperty(kStateTag, 0);

    auto* buttons = new QVBoxLayout;
    for (QPushButton* b : {btnRefresh, btnAppend, btnDel, btnPwd, btnStop, btnHistory, btnClose})
        buttons->addWidget(b);
    buttons->addStretch();
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(group, 1);
    layout->addLayout(buttons);

    connect(btnRefresh, &QPushButton::clicked, this, &TfrmOperator::btnRefreshClick);
    connect(btnAppend, &QPushButton::clicked, this, &TfrmOperator::btnAppendClick);
    connect(btnDel, &QPushButton::clicked, this, &TfrmOperator::btnDelClick);
    connect(btnPwd, &QPushButton::clicked, this, &TfrmOperator::btnPwdClick);
    connect(btnStop, &QPushButton::clicked, this, &TfrmOperator::btnStopClick);
    connect(btnHistory, &QPushButton::clicked, this, &TfrmOperator::btnHistoryClick);
    // The context menu and the history button share historyTarget, so both open the same record.
    AddRecordHistoryMenu(grid->view(), [this] { return historyTarget(); });
    connect(btnClose, &QPushButton::clicked, this, &QDialog::close);
    connect(grid, &DBGrid::currentRowChanged, this, [this] { cdsAfterScroll(); });
}

// The grid announces its last row change while QWidget tears the children down.
TfrmOperator::~TfrmOperator() { disconnect(grid, nullptr, this, nullptr); }

// The list is loaded once when the form is created.
void TfrmOperator::FormCreate() { btnRefreshClick(); }

void TfrmOperator::btnRefreshClick()
{
    // A failed load returns before touching the current row or the buttons, so they stay as they
    // were.
    if (!Guard([this] { cds->load(GetOperatorList()); }))
        return;
    // After a load with rows but no current row, the first row becomes current; an empty list
    // keeps row -1.
    if (cds->rowCount() > 0 && grid->currentRow() < 0)
        grid->setCurrentRow(0);
    cdsAfterScroll();
}

QString TfrmOperator::currentOperNo() const
{
    const int row = grid->currentRow();
    // Empty code when no row is current.
    return row < 0 ? QString() : OperatorRows().fromRow(*cds, row).operno;
}

void TfrmOperator::cdsAfterScroll()
{
    const int row = grid->currentRow();
    // No current row counts as state 0.
    const int state = row < 0 ? 0 : OperatorRows().fromRow(*cds, row).xstate;
    btnStop->setProperty(kStateTag, state);
    // Any non-zero state offers "启用"; e.g. state 1 shows "启用", and a click then writes 0.
    btnStop->setText(state != 0 ? QStringLiteral("启用") : QStringLiteral("停用"));

    // The buttons say what the services would refuse before anyone tries: nobody deletes himself,
    // and "001"'s password is his own. "001"'s row keeps its answer on a click.
    const QString operno = currentOperNo();
    // With no row both refusals are empty, so both buttons stay enabled; their handlers return
    // early on row < 0.
    const QString deleteRefusal = row < 0 ? QString() : OperatorDeleteRefusal(operno);
    const QString pwdRefusal = row < 0 ? QString() : PasswordChangeRefusal(operno);
    btnDel->setEnabled(deleteRefusal.isEmpty() || operno == kSuperOperNo);
    btnDel->setToolTip(deleteRefusal);
    btnPwd->setEnabled(pwdRefusal.isEmpty());
    btnPwd->setToolTip(pwdRefusal);
}

bool TfrmOperator::mayChange()
{
    // If the right check itself fails, only Guard's own failure report is shown, and the action is
    // refused.
    bool held = false;
    if (!Guard([&] { held = HasClassRight(CurrentOperNo, QStringLiteral("TfrmOperator")); }))
        return false;
    if (!held)
        ShowInfo(QStringLiteral("无操作权限"));
    return held;
}

void TfrmOperator::btnAppendClick()
{
    if (!mayChange())
        return;
    {
        // The dialog lives in its own block so it is destroyed before the reload; exec blocks
        // until it closes, and the list reloads whether or not anything was added.
        TfrmOperatorAdd dialog(this);
        RunFormCreate(&dialog);
        dialog.exec();
    }
    btnRefreshClick();
}

void TfrmOperator::btnDelClick()
{
    const int row = grid->currentRow();
    if (row < 0)
        return;
    // Steps in order: refusal, right, in-use check, confirmation, delete; any of them can stop the
    // click.
    const QString operno = currentOperNo();
    if (const QString refusal = OperatorDeleteRefusal(operno); !refusal.isEmpty()) {
        ShowInfo(refusal);
        return;
    }
    if (!mayChange())
        return;
    bool inUse = false;
    if (!Guard([&] { inUse = OperatorInUse(operno); }))
        return;
    if (inUse) {
        ShowInfo(QStringLiteral("正在使用，不允许删除！"));
        return;
    }
    if (!Confirm(QStringLiteral("确认要删除该操作员吗？")))
        return;
    if (!Guard([&] { DeleteOperator(operno); }))
        return;
    // Removes the row locally instead of reloading; cdsAfterScroll then sets the buttons for
    // whichever row is current now.
    cds->deleteRow(row);
    cdsAfterScroll();
}

void TfrmOperator::btnPwdClick()
{
    if (grid->currentRow() < 0)
        return;
    const QString operno = currentOperNo();
    // "001" clears his own; a forgotten one is reset on the machine (tqsl --reset-password 001).
    if (const QString refusal = PasswordChangeRefusal(operno); !refusal.isEmpty()) {
        ShowInfo(refusal);
        return;
    }
    if (!mayChange())
        return;
    // Any answer other than Yes stops here.
    const MsgAnswer answer = Messages::Show(
        {QStringLiteral("确认进行本操作吗？"), QStringLiteral("提示"), MsgIcon::Question, MsgButtons::YesNo, {}});
    if (answer != MsgAnswer::Yes)
        return;
    if (!Guard([&] { ClearOperatorPwd(operno); }))
        return;
    ShowInfo(QStringLiteral("操作成功"));
}

void TfrmOperator::btnHistoryClick()
{
    const HistoryTarget target = historyTarget();
    OpenRecordHistory(target.kind, target.key, target.label);
}

HistoryTarget TfrmOperator::historyTarget() const
{
    const int row = grid->currentRow();
    // With no row the target keeps its kind but has an empty key and label.
    if (row < 0)
        return {History::Kind::Operator, {}, {}};
    const auto op = OperatorRows().fromRow(*cds, row);
    // The label the services write with each line: code and name.
    return {History::Kind::Operator, op.operno, op.operno + QLatin1Char(' ') + op.opername};
}

void TfrmOperator::btnStopClick()
{
    const int row = grid->currentRow();
    const QString operno = currentOperNo();
    // Tested before the row: with no row the code is empty, so it falls through to the row test.
    if (operno == kSuperOperNo) {
        ShowInfo(QStringLiteral("此操作员不能被停用！"));
        return;
    }
    // The right is asked only when there is a row.
    if (row < 0 || !mayChange())
        return;
    // Toggles the state cached on the button: 0 gives 1, any other value gives 0.
    const int newState = btnStop->property(kStateTag).toInt() == 0 ? 1 : 0;
    // Throws when the row is gone: a state written to no row would turn the list red over nothing.
    if (!Guard([&] { UpdateOperatorState(operno, newState); }))
        return;
    // Only the local cell changes; the red-row rule and cdsAfterScroll read the new value without
    // a reload.
    cds->setValue(row, QStringLiteral("state"), newState);
    cdsAfterScroll();
}
