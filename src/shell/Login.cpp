#include "shell/Login.h"

#include "platform/AppError.h"
#include "platform/Database.h"
#include "platform/widgets/Messages.h"
#include "services/LoginAttempts.h"
#include "services/Operators.h"
#include "services/Settings.h"
#include "shell/DialogArt.h"
#include "kit/ExceptionDisplay.h"
#include "shell/LoginPwd.h"
#include "store/OperationLog.h"
#include "store/Session.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>

namespace {

const QSize kDesignSize(460, 300);
const int kHeaderHeight = 100;   // the title band of the picture; the controls sit below it

const QString kStyle = QStringLiteral(
    "QLabel { color: #1F3A5F; }"
    "QLabel#Label2 { color: #5A7394; }"
    "QLabel#lblWait { color: #B03A2E; }"
    "QLineEdit { border: 1px solid #9DB8D9; border-radius: 3px; padding: 2px 4px; background: white;"
    "            color: #102030; min-height: 20px; }"
    "QLineEdit:focus { border: 1px solid #2C64A8; }"
    "QLineEdit#edtName { background: #E3E7EC; color: #3A4A5E; }"
    "QLineEdit#edtPwd { lineedit-password-character: 42; }"
    "QPushButton { color: white; border: 1px solid #24589A; border-radius: 4px;"
    "              background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #4C8CD6, stop:1 #2B63A6); }"
    "QPushButton:hover { background: #4F93E0; }"
    "QPushButton:pressed { background: #24589A; }"
    "QPushButton:disabled { color: #E6ECF3; border: 1px solid #9AAFC8; background: #A9BCD3; }"
    "QPushButton:focus { border: 1px solid #0B2A55; }"
    "QPushButton#btnCancel { color: #1F4E8C; border: 1px solid #8FB0D8;"
    "              background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #FFFFFF, stop:1 #E2ECF8); }"
    "QPushButton#btnCancel:hover { background: #F2F7FD; }"
    "QPushButton#btnCancel:pressed { background: #D3E2F4; }");

QLabel* makeLabel(const QString& name, const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

QLineEdit* makeEdit(const QString& name, int maxLength, QWidget* parent)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setMaxLength(maxLength);
    edit->setFixedWidth(210);
    return edit;
}

QPushButton* makeButton(const QString& name, const QString& text, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setFixedSize(96, 30);
    return button;
}

} // namespace

TfrmLogin::TfrmLogin(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("frmLogin"));
    setWindowTitle(QStringLiteral("系统登陆"));
    buildLayout();
    setMinimumSize(kDesignSize);
    resize(kDesignSize);
    if (const QScreen* s = screen())
        move(s->availableGeometry().center() - rect().center());
    edtCode->setFocus();

    clock_.start();
    waitTimer_ = new QTimer(this);
    waitTimer_->setInterval(250);
    connect(waitTimer_, &QTimer::timeout, this, &TfrmLogin::updateWait);
    connect(edtCode, &QLineEdit::textChanged, this, &TfrmLogin::updateWait);
}

TfrmLogin::~TfrmLogin()
{
    // The children outlive this part of the object while they are destroyed; none may call back.
    waitTimer_->stop();
    disconnect(edtCode, nullptr, this, nullptr);
    edtCode->removeEventFilter(this);
    edtPwd->removeEventFilter(this);
    Image1->removeEventFilter(this);
}

void TfrmLogin::buildLayout()
{
    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Image1->installEventFilter(this);

    lblCode = makeLabel(QStringLiteral("lblCode"), QStringLiteral("操作员编码"), Image1);
    edtCode = makeEdit(QStringLiteral("edtCode"), 50, Image1);
    lblPwd = makeLabel(QStringLiteral("lblPwd"), QStringLiteral("密  码"), Image1);
    edtPwd = makeEdit(QStringLiteral("edtPwd"), 18, Image1);
    edtPwd->setEchoMode(QLineEdit::Password);
    Label1 = makeLabel(QStringLiteral("Label1"), QStringLiteral("操作员名称"), Image1);
    edtName = makeEdit(QStringLiteral("edtName"), 32767, Image1);
    edtName->setReadOnly(true);
    edtName->setFocusPolicy(Qt::NoFocus);
    Label2 = new QLabel(QStringLiteral("默认编码 001，密码空"), Image1);
    Label2->setObjectName(QStringLiteral("Label2"));
    QFont hintFont = Label2->font();
    hintFont.setPixelSize(12);
    Label2->setFont(hintFont);
    lblWait = new QLabel(Image1);
    lblWait->setObjectName(QStringLiteral("lblWait"));
    lblWait->setFont(hintFont);
    lblWait->hide();
    btnOk = makeButton(QStringLiteral("btnOk"), QStringLiteral("登 录"), Image1);
    btnCancel = makeButton(QStringLiteral("btnCancel"), QStringLiteral("取 消"), Image1);
    // A click on Cancel must not pass through the code box's exit (which can show a box).
    btnCancel->setFocusPolicy(Qt::TabFocus);

    auto* fields = new QGridLayout;
    fields->setHorizontalSpacing(10);
    fields->setVerticalSpacing(8);
    fields->addWidget(lblCode, 0, 0);
    fields->addWidget(edtCode, 0, 1);
    fields->addWidget(lblPwd, 1, 0);
    fields->addWidget(edtPwd, 1, 1);
    fields->addWidget(Label1, 2, 0);
    fields->addWidget(edtName, 2, 1);
    fields->addWidget(Label2, 3, 1);
    fields->addWidget(lblWait, 4, 1);

    auto* centred = new QHBoxLayout;
    centred->addStretch();
    centred->addLayout(fields);
    centred->addStretch();

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOk);
    buttons->addSpacing(28);
    buttons->addWidget(btnCancel);
    buttons->addStretch();

    auto* column = new QVBoxLayout(Image1);
    column->setContentsMargins(0, kHeaderHeight, 0, 22);
    column->setSpacing(0);
    column->addLayout(centred);
    column->addStretch();
    column->addLayout(buttons);

    // Set once the controls exist: the password box takes its "*" only from a style it gets then.
    Image1->setStyleSheet(kStyle);

    setTabOrder(edtCode, edtPwd);
    setTabOrder(edtPwd, btnOk);
    setTabOrder(btnOk, btnCancel);

    edtCode->installEventFilter(this);
    edtPwd->installEventFilter(this);
    connect(btnOk, &QPushButton::clicked, this, &TfrmLogin::btnOkClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmLogin::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!shown_) {
        shown_ = true;
        RunFormShow(this);
    }
}

void TfrmLogin::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    paintBackground();
}

void TfrmLogin::paintBackground()
{
    const QImage picture = DrawLoginBackground(size());
    Image1->setGeometry(rect());
    Image1->setPixmap(QPixmap::fromImage(picture));
    setMask(MaskOfKeyColour(picture));
}

void TfrmLogin::FormShow()
{
    // The hint tells the delivered state; once "001" has a password it would only help a guesser.
    bool superPasswordEmpty = false;
    try {
        superPasswordEmpty = HasEmptyPassword(kSuperOperNo);
    } catch (const std::exception&) {
        // The lookup below reports a failing database.
    }
    Label2->setVisible(superPasswordEmpty);
    edtCode->setText(Workstation::LastOperNo());
    edtCodeExit();
    if (!edtCode->text().isEmpty())
        edtPwd->setFocus();
}

bool TfrmLogin::edtCodeExit()
{
    const QString code = edtCode->text();
    if (code.isEmpty())
        return !foundCode_.isEmpty();

    TOperator op;
    try {
        op = GetOperator(code);
    } catch (const std::exception& e) {
        clearFound();
        HandleEscapedException(ErrorText(e));
        return false;
    }
    if (op.operno.isEmpty()) {
        clearFound();
        edtCode->clear();
        ShowErrorBox(QStringLiteral("编码不存在！"));
        edtCode->setFocus();
        return false;
    }
    // The stored spelling: codes match without regard to letter case, the rest of the run
    // compares them as text.
    foundCode_ = op.operno;
    foundName_ = op.opername;
    edtName->setText(foundName_);
    // A wait brought by wrong passwords here before, on another desk or before a restart.
    try {
        rememberWait(foundCode_, LoginWaitLeftMs(foundCode_));
    } catch (const std::exception& e) {
        HandleEscapedException(ErrorText(e));
    }
    return true;
}

bool TfrmLogin::edtCodeKeyPress(QKeyEvent* key)
{
    if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
        return false;
    // While the code waits, Enter stays put: the next control would be "取 消".
    if (waitLeftMs() == 0 || edtCode->hasFocus())
        focusNextChild();
    return true;
}

void TfrmLogin::btnOkClick()
{
    if (waitLeftMs() > 0) {
        updateWait();
        return;
    }
    if (edtCode->text().isEmpty()) {
        clearFound();
        ShowMessage(QStringLiteral("请输入操作员编码"), QStringLiteral("提示"), MsgIcon::Error);
        edtCode->setFocus();
        return;
    }
    // Only the operator in the code box now, as the database holds him now.
    if (!edtCodeExit())
        return;

    LoginResult result;
    try {
        result = TryLogin(foundCode_, edtPwd->text());
    } catch (const std::exception& e) {
        HandleEscapedException(ErrorText(e));
        return;
    }
    switch (result.outcome) {
    case LoginOutcome::Waiting:
        // Another desk's wrong passwords: the wait shows, the password was not looked at.
        rememberWait(foundCode_, result.waitMs);
        return;
    case LoginOutcome::WrongPassword:
        rememberWait(foundCode_, result.waitMs);
        refuse(QStringLiteral("密码不正确"), QStringLiteral("密码不正确"));
        edtPwd->setFocus();
        edtPwd->selectAll();
        return;
    case LoginOutcome::Disabled:
        refuse(QStringLiteral("操作员已停用，不能登录"), QStringLiteral("操作员已停用"));
        return;
    case LoginOutcome::Accepted:
        break;
    }

    try {
        Workstation::SetLastOperNo(foundCode_);
    } catch (const std::exception& e) {
        // Remembering the code is a convenience: a read-only program folder must not lock anyone out.
        HandleEscapedException(ErrorText(e));
    }
    try {
        CurrentOperNo = foundCode_;
        CurrentOperName = foundName_;
        // A read-only file can be looked at, not written: the login leaves no line there.
        if (!Db::IsReadOnly())
            WriteLog(QStringLiteral("登录系统"));
        LoadSessionSettings();
    } catch (const std::exception& e) {
        CurrentOperNo.clear();
        CurrentOperName.clear();
        HandleEscapedException(ErrorText(e));
        return;
    }
    waitUntil_.remove(foundCode_.toLower());
    if (foundCode_ == kSuperOperNo && edtPwd->text().isEmpty() && !Db::IsReadOnly())
        askForPassword();
    accept();
}

void TfrmLogin::askForPassword()
{
    TfrmLoginPwd dialog(this);
    RunFormCreate(&dialog);
    dialog.exec();
}

void TfrmLogin::rememberWait(const QString& operno, qint64 waitMs)
{
    if (waitMs > 0)
        waitUntil_[operno.toLower()] = clock_.elapsed() + waitMs;
    else
        waitUntil_.remove(operno.toLower());
    updateWait();
}

qint64 TfrmLogin::waitLeftMs() const
{
    const auto it = waitUntil_.constFind(edtCode->text().toLower());
    return it == waitUntil_.cend() ? 0 : std::max<qint64>(0, *it - clock_.elapsed());
}

void TfrmLogin::updateWait()
{
    const qint64 left = waitLeftMs();
    btnOk->setEnabled(left == 0);
    lblWait->setVisible(left > 0);
    if (left > 0) {
        lblWait->setText(QStringLiteral("密码不正确，请等 %1 秒后再登录").arg((left + 999) / 1000));
        waitTimer_->start();
    } else {
        waitTimer_->stop();
    }
}

void TfrmLogin::refuse(const QString& message, const QString& logReason)
{
    // The code as typed goes into the log, the password never; a read-only file takes no line.
    try {
        if (!Db::IsReadOnly())
            WriteLog(QStringLiteral("登录失败：操作员编码 ") + edtCode->text() + QStringLiteral("，") + logReason);
    } catch (const std::exception& e) {
        HandleEscapedException(ErrorText(e));
    }
    ShowMessage(message, QStringLiteral("提示"), MsgIcon::Error);
}

void TfrmLogin::clearFound()
{
    foundCode_.clear();
    foundName_.clear();
    edtName->clear();
}

void TfrmLogin::Image1MouseDown(const QPoint& pos, const QPoint& globalPos)
{
    DragMode mode = DragMode::Move;
    Qt::Edges edges;
    if (pos.x() < 5) {
        mode = DragMode::SizeTopLeft;
        edges = Qt::TopEdge | Qt::LeftEdge;
    } else if (pos.x() > width() - 5) {
        mode = DragMode::SizeTopRight;
        edges = Qt::TopEdge | Qt::RightEdge;
    } else if (pos.y() < 3) {
        mode = DragMode::SizeTop;
        edges = Qt::TopEdge;
    }
    if (QWindow* window = windowHandle()) {
        const bool started = mode == DragMode::Move ? window->startSystemMove() : window->startSystemResize(edges);
        if (started)
            return;
    }
    drag_ = mode;
    dragStart_ = globalPos;
    geometryAtStart_ = geometry();
}

void TfrmLogin::dragTo(const QPoint& globalPos)
{
    const QPoint delta = globalPos - dragStart_;
    QRect r = geometryAtStart_;
    switch (drag_) {
    case DragMode::None:
        return;
    case DragMode::Move:
        move(r.topLeft() + delta);
        return;
    case DragMode::SizeTopLeft:
        r.setTopLeft(r.topLeft() + delta);
        break;
    case DragMode::SizeTopRight:
        r.setTopRight(r.topRight() + delta);
        break;
    case DragMode::SizeTop:
        r.setTop(r.top() + delta.y());
        break;
    }
    // The dragged edges stop where the dialog would become smaller than its controls.
    if (r.width() < minimumWidth()) {
        if (drag_ == DragMode::SizeTopLeft)
            r.setLeft(r.right() - minimumWidth() + 1);
        else
            r.setRight(r.left() + minimumWidth() - 1);
    }
    if (r.height() < minimumHeight())
        r.setTop(r.bottom() - minimumHeight() + 1);
    setGeometry(r);
}

bool TfrmLogin::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == edtCode || watched == edtPwd) {
        if (event->type() == QEvent::KeyPress && edtCodeKeyPress(static_cast<QKeyEvent*>(event)))
            return true;
        if (watched == edtCode && event->type() == QEvent::FocusOut) {
            // Leaving the box for another control; not a switch of window or a context menu.
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
            if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
                edtCodeExit();
        }
    } else if (watched == Image1) {
        switch (event->type()) {
        case QEvent::MouseButtonPress: {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            Image1MouseDown(Image1->mapTo(this, mouse->position().toPoint()), mouse->globalPosition().toPoint());
            return true;
        }
        case QEvent::MouseMove:
            if (drag_ != DragMode::None) {
                dragTo(static_cast<QMouseEvent*>(event)->globalPosition().toPoint());
                return true;
            }
            break;
        case QEvent::MouseButtonRelease:
            if (drag_ != DragMode::None) {
                drag_ = DragMode::None;
                return true;
            }
            break;
        default:
            break;
        }
    }
    return QDialog::eventFilter(watched, event);
}
