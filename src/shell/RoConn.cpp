#include "shell/RoConn.h"

#include "platform/AppError.h"
#include "platform/ConfigFile.h"
#include "platform/widgets/Messages.h"
#include "services/DbConnection.h"
#include "kit/FormKit.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace {

QLineEdit* field(const char* name, QWidget* parent)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    return edit;
}

} // namespace

TfrmRoConn::TfrmRoConn(QWidget* owner) : TfrmModalBase(owner)
{
    setObjectName(QStringLiteral("frmRoConn"));
    setWindowTitle(QStringLiteral("连接设置"));

    rbLocal = new QRadioButton(QStringLiteral("本机数据库"), this);
    rbLocal->setObjectName(QStringLiteral("rbLocal"));
    rbServer = new QRadioButton(QStringLiteral("数据库服务器"), this);
    rbServer->setObjectName(QStringLiteral("rbServer"));
    auto* modes = new QHBoxLayout;
    modes->addWidget(rbLocal);
    modes->addWidget(rbServer);
    modes->addStretch();

    GroupBox1 = new QGroupBox(QStringLiteral("服务器"), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    Label1 = new QLabel(QStringLiteral("地址"), GroupBox1);
    Label2 = new QLabel(QStringLiteral("端口"), GroupBox1);
    edtUrl = field("edtUrl", GroupBox1);
    edtPort = field("edtPort", GroupBox1);
    edtPort->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,5}")), edtPort));
    edtPort->setMaximumWidth(90);
    edtDatabase = field("edtDatabase", GroupBox1);
    edtUser = field("edtUser", GroupBox1);
    edtPassword = field("edtPassword", GroupBox1);
    edtPassword->setEchoMode(QLineEdit::Password);
    edtPassword->setPlaceholderText(QStringLiteral("空：使用本机密码文件"));
    chkSavePassword = new QCheckBox(QStringLiteral("把密码保存到本机密码文件(~/.pgpass)"), GroupBox1);
    chkSavePassword->setObjectName(QStringLiteral("chkSavePassword"));

    auto* fields = new QGridLayout(GroupBox1);
    fields->setHorizontalSpacing(10);
    fields->setVerticalSpacing(8);
    fields->addWidget(Label1, 0, 0);
    fields->addWidget(edtUrl, 0, 1);
    fields->addWidget(Label2, 1, 0);
    fields->addWidget(edtPort, 1, 1, Qt::AlignLeft);
    fields->addWidget(new QLabel(QStringLiteral("数据库"), GroupBox1), 2, 0);
    fields->addWidget(edtDatabase, 2, 1);
    fields->addWidget(new QLabel(QStringLiteral("用户"), GroupBox1), 3, 0);
    fields->addWidget(edtUser, 3, 1);
    fields->addWidget(new QLabel(QStringLiteral("密码"), GroupBox1), 4, 0);
    fields->addWidget(edtPassword, 4, 1);
    fields->addWidget(chkSavePassword, 5, 1);
    fields->setColumnStretch(1, 1);

    btnTest = new QPushButton(QStringLiteral("测试连接"), this);
    btnTest->setObjectName(QStringLiteral("btnTest"));
    btnOk = new QPushButton(QStringLiteral("确定"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btn5 = new QPushButton(QStringLiteral("取消"), this);
    btn5->setObjectName(QStringLiteral("btn5"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnTest);
    buttons->addStretch();
    buttons->addWidget(btnOk);
    buttons->addWidget(btn5);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(14, 12, 14, 12);
    column->setSpacing(10);
    column->addLayout(modes);
    column->addWidget(GroupBox1);
    column->addLayout(buttons);
    setFixedSize(400, 330);

    connect(rbServer, &QRadioButton::toggled, this, &TfrmRoConn::modeChanged);
    connect(btnTest, &QPushButton::clicked, this, &TfrmRoConn::btnTestClick);
    connect(btnOk, &QPushButton::clicked, this, &TfrmRoConn::btnOkClick);
    // Escape rejects every dialog; the button does the same.
    connect(btn5, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmRoConn::FormShow()
{
    const TDbConnSettings s = LoadDbConnSettings();
    rbServer->setChecked(s.server);
    rbLocal->setChecked(!s.server);
    edtUrl->setText(s.serverSettings.host);
    edtPort->setText(QString::number(s.serverSettings.port));
    edtDatabase->setText(s.serverSettings.database);
    edtUser->setText(s.serverSettings.user);
    modeChanged();
}

void TfrmRoConn::modeChanged()
{
    GroupBox1->setEnabled(rbServer->isChecked());
    btnTest->setEnabled(rbServer->isChecked());
}

bool TfrmRoConn::readFields(TDbConnSettings& s)
{
    if (edtUrl->text().isEmpty() || edtPort->text().isEmpty())
        return false;
    try {
        s.serverSettings.port = StrToIntOrZero(edtPort->text());
    } catch (const AppError&) {
        ShowInfo(QStringLiteral("端口必须是数字"));
        edtPort->setFocus();
        return false;
    }
    s.server = rbServer->isChecked();
    s.serverSettings.host = edtUrl->text().trimmed();
    s.serverSettings.database = edtDatabase->text().trimmed();
    s.serverSettings.user = edtUser->text().trimmed();
    s.serverSettings.password = edtPassword->text();
    if (s.server && (s.serverSettings.database.isEmpty() || s.serverSettings.user.isEmpty())) {
        ShowInfo(QStringLiteral("请填写数据库名称和用户"));
        return false;
    }
    return true;
}

void TfrmRoConn::btnTestClick()
{
    TDbConnSettings s;
    if (!readFields(s))
        return;
    WaitCursor wait;
    try {
        const TServerProbe probe = ProbeServer(s.serverSettings);
        if (probe.version == 0)
            ShowInfo(QStringLiteral("连接成功，但服务器上的数据库还没有建立。\n请在服务器上运行 tqsl --create-database --server，"
                                    "或用 tqsl --copy-database 把本机数据复制过去。"));
        else
            ShowInfo(QStringLiteral("连接成功(数据库版本 %1)").arg(probe.version));
    } catch (const std::exception& e) {
        ShowError(e);
    }
}

void TfrmRoConn::btnOkClick()
{
    TDbConnSettings s;
    if (!readFields(s))
        return;
    try {
        SaveDbConnSettings(s);
        if (s.server && !s.serverSettings.password.isEmpty()) {
            if (chkSavePassword->isChecked())
                SavePgPassword(s.serverSettings, s.serverSettings.password);
            else
                SetSessionPassword(s.serverSettings.password);
        }
    } catch (const std::exception& e) {
        ShowError(e);
        return;
    }
    accept();
}
