#include "shell/RoConn.h"

#include "platform/AppError.h"
#include "platform/widgets/Messages.h"
#include "platform/ConfigFile.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace {
const QString kSection = QStringLiteral("System");
const QString kDefaultUrl = QStringLiteral("127.0.0.1");
const int kDefaultPort = 8098;
} // namespace

TfrmRoConn::TfrmRoConn(QWidget* owner) : TfrmModalBase(owner)
{
    setObjectName(QStringLiteral("frmRoConn"));
    setWindowTitle(QStringLiteral("连接设置"));

    GroupBox1 = new QGroupBox(this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    Label1 = new QLabel(QStringLiteral("地址"), GroupBox1);
    Label2 = new QLabel(QStringLiteral("端口"), GroupBox1);
    edtUrl = new QLineEdit(GroupBox1);
    edtUrl->setObjectName(QStringLiteral("edtUrl"));
    edtPort = new QLineEdit(GroupBox1);
    edtPort->setObjectName(QStringLiteral("edtPort"));
    edtPort->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,5}")), edtPort));
    edtPort->setMaximumWidth(90);

    auto* fields = new QGridLayout(GroupBox1);
    fields->setHorizontalSpacing(10);
    fields->setVerticalSpacing(10);
    fields->addWidget(Label1, 0, 0);
    fields->addWidget(edtUrl, 0, 1);
    fields->addWidget(Label2, 1, 0);
    fields->addWidget(edtPort, 1, 1, Qt::AlignLeft);
    fields->setColumnStretch(1, 1);

    btnOk = new QPushButton(QStringLiteral("确定"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btn5 = new QPushButton(QStringLiteral("取消"), this);
    btn5->setObjectName(QStringLiteral("btn5"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOk);
    buttons->addWidget(btn5);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(14, 12, 14, 12);
    column->setSpacing(12);
    column->addWidget(GroupBox1);
    column->addLayout(buttons);
    setFixedSize(340, 170);

    connect(btnOk, &QPushButton::clicked, this, &TfrmRoConn::btnOkClick);
    // Escape rejects every dialog; the button does the same.
    connect(btn5, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmRoConn::FormShow()
{
    edtUrl->setText(ReadConfigString(kSection, QStringLiteral("URL"), kDefaultUrl));
    edtPort->setText(QString::number(ReadConfigInt(kSection, QStringLiteral("Port"), kDefaultPort)));
}

void TfrmRoConn::btnOkClick()
{
    if (edtUrl->text().isEmpty() || edtPort->text().isEmpty())
        return;
    int port = 0;
    try {
        port = StrToIntOrZero(edtPort->text());
    } catch (const AppError&) {
        ShowInfo(QStringLiteral("端口必须是数字"));
        edtPort->setFocus();
        return;
    }
    try {
        WriteConfigString(kSection, QStringLiteral("URL"), edtUrl->text());
        WriteConfigInt(kSection, QStringLiteral("Port"), port);
    } catch (const std::exception& e) {
        ShowError(e);
        return;
    }
    accept();
}
