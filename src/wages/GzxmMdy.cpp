#include "wages/GzxmMdy.h"

#include "platform/AppError.h"
#include "platform/ClientDataSet.h"
#include "platform/widgets/Messages.h"
#include "services/Gzxm.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace {

QString typeName(int ftype) { return ftype == 1 ? QStringLiteral("文本型") : QStringLiteral("数值型"); }

QLineEdit* wholeNumberEdit(QWidget* parent, const QString& name, int maxDigits)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[0-9]{0,%1}").arg(maxDigits)), edit));
    return edit;
}

} // namespace

TfrmGzxmMdy::TfrmGzxmMdy(QWidget* owner) : TfrmModalBase(owner)
{
    setObjectName(QStringLiteral("frmGzxmMdy"));
    setWindowTitle(QStringLiteral("工资项目"));

    Label1 = new QLabel(QStringLiteral("项目名称"), this);
    Label2 = new QLabel(QStringLiteral("数据类型"), this);
    Label3 = new QLabel(QStringLiteral("数据宽度"), this);
    Label4 = new QLabel(QStringLiteral("序    号"), this);
    edtName = new QLineEdit(this);
    edtName->setObjectName(QStringLiteral("edtName"));
    edtName->setMaxLength(50);
    cboType = new QComboBox(this);
    cboType->setObjectName(QStringLiteral("cboType"));
    cboType->addItem(QStringLiteral("数值型"), 0);
    cboType->addItem(QStringLiteral("文本型"), 1);
    cboType->setCurrentIndex(0);
    edtSize = wholeNumberEdit(this, QStringLiteral("edtSize"), 3);
    edtXh = wholeNumberEdit(this, QStringLiteral("edtXh"), 6);
    edtXh->setText(QStringLiteral("1"));

    auto* fields = new QGridLayout;
    fields->setHorizontalSpacing(10);
    fields->setVerticalSpacing(10);
    fields->addWidget(Label1, 0, 0);
    fields->addWidget(edtName, 0, 1);
    fields->addWidget(Label2, 1, 0);
    fields->addWidget(cboType, 1, 1);
    fields->addWidget(Label3, 2, 0);
    fields->addWidget(edtSize, 2, 1);
    fields->addWidget(Label4, 3, 0);
    fields->addWidget(edtXh, 3, 1);
    fields->setColumnStretch(1, 1);

    btnSave = new QPushButton(QStringLiteral("保存(&S)"), this);
    btnSave->setObjectName(QStringLiteral("btnSave"));
    btnClose = new QPushButton(QStringLiteral("关闭(&E)"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnSave);
    buttons->addWidget(btnClose);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 18, 20, 14);
    column->setSpacing(16);
    column->addLayout(fields);
    column->addLayout(buttons);
    setFixedSize(320, 230);

    setTabOrder(edtName, cboType);
    setTabOrder(cboType, edtSize);
    setTabOrder(edtSize, edtXh);
    setTabOrder(edtXh, btnSave);
    setTabOrder(btnSave, btnClose);

    connect(btnSave, &QPushButton::clicked, this, &TfrmGzxmMdy::btnSaveClick);
    connect(btnClose, &QPushButton::clicked, this, &TfrmGzxmMdy::btnCloseClick);
}

void TfrmGzxmMdy::AppendTo(ClientDataSet* list)
{
    addMode_ = true;
    xmcode_.clear();
    list_ = list;
    setWindowTitle(QStringLiteral("添加工资项目"));
    cboType->setEnabled(true);
    edtName->setFocus();
}

void TfrmGzxmMdy::Change(ClientDataSet* list, const TGzxm& item)
{
    addMode_ = false;
    xmcode_ = item.xmcode;
    list_ = list;
    setWindowTitle(QStringLiteral("修改工资项目"));
    edtName->setText(item.xmname);
    cboType->setCurrentIndex(item.ftype == 1 ? 1 : 0);
    cboType->setEnabled(false);
    edtSize->setText(QString::number(item.fsize));
    edtXh->setText(QString::number(item.xh));
    edtName->setFocus();
}

void TfrmGzxmMdy::btnSaveClick()
{
    if (edtName->text().trimmed().isEmpty()) {
        ShowInfo(QStringLiteral("项目名称不能为空"));
        edtName->setFocus();
        return;
    }
    TGzxm item;
    item.xmcode = xmcode_;
    item.xmname = edtName->text().trimmed();
    item.ftype = cboType->currentData().toInt();
    item.ftypename = typeName(item.ftype);
    // The validators admit digits only; empty counts as 0.
    item.fsize = edtSize->text().toInt();
    item.xh = edtXh->text().toInt();
    try {
        if (addMode_)
            item.xmcode = AddGzxm(item);
        else
            UpdateGzxm(item);
    } catch (const std::exception& e) {
        ShowError(e);
        return;
    }
    mirrorInList(item);
    if (addMode_) {
        edtName->clear();
        edtName->setFocus();
    } else {
        accept();
    }
}

void TfrmGzxmMdy::btnCloseClick() { reject(); }

void TfrmGzxmMdy::mirrorInList(const TGzxm& item)
{
    if (!list_ || !list_->isOpen())
        return;
    const QVariantMap values{
        {QStringLiteral("xmcode"), item.xmcode},   {QStringLiteral("xmname"), item.xmname},
        {QStringLiteral("ftype"), item.ftype},     {QStringLiteral("ftypename"), item.ftypename},
        {QStringLiteral("fsize"), item.fsize},     {QStringLiteral("xh"), item.xh},
    };
    // The dataset converts every value before it stores one, so a failure leaves the row as it was.
    try {
        if (addMode_) {
            list_->appendRow(values);
        } else {
            const int row = list_->locate(QStringLiteral("xmcode"), item.xmcode);
            if (row >= 0)
                list_->editRow(row, values);
        }
    } catch (const std::exception& e) {
        ShowMessage(QStringLiteral("保存错误(") + ErrorText(e) + QStringLiteral(")"), QStringLiteral("错误"), MsgIcon::Error);
    }
}
