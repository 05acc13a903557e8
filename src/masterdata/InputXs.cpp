#include "masterdata/InputXs.h"

#include "kit/FormKit.h"
#include "kit/Guard.h"
#include "platform/DisplayFormat.h"
#include "platform/Numbers.h"
#include "platform/widgets/Messages.h"
#include "services/CatalogueRules.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfrmInputXs::TfrmInputXs(QWidget* owner) : TfrmModalBase(owner)
{
    setObjectName(QStringLiteral("frmInputXs"));
    setWindowTitle(QStringLiteral("请输入数量"));

    // No sign can be typed: a share or a price below zero means nothing.
    edtXs = MakeDecimalEdit(QStringLiteral("edtXs"), this, 5);
    edtXje = MakeDecimalEdit(QStringLiteral("edtXje"), this, 5);
    auto* fields = new QGridLayout;
    fields->setHorizontalSpacing(10);
    fields->setVerticalSpacing(8);
    fields->addWidget(MakeLabel(QStringLiteral("分配系数"), this), 0, 0);
    fields->addWidget(edtXs, 0, 1);
    fields->addWidget(MakeLabel(QStringLiteral("固定单价"), this), 1, 0);
    fields->addWidget(edtXje, 1, 1);

    btnOk = MakeDialogButton(QStringLiteral("btnOk"), QStringLiteral("确定"), this);
    btnCancel = MakeDialogButton(QStringLiteral("btnCancel"), QStringLiteral("取消"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 18, 20, 14);
    column->setSpacing(16);
    column->addLayout(fields);
    column->addLayout(buttons);
    setFixedSize(280, 150);

    connect(btnOk, &QPushButton::clicked, this, &TfrmInputXs::btnOkClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmInputXs::SetValues(double xs, double xje)
{
    edtXs->setText(PlainNumberText(xs));
    edtXje->setText(PlainNumberText(xje));
    edtXs->setFocus();
    edtXs->selectAll();
}

void TfrmInputXs::btnOkClick()
{
    EntryProblem problem;
    if (!Guard([&] { problem = StepWorkerProblem(Xs(), Xje()); }))
        return;
    if (problem) {
        ShowInfo(problem.text);
        (problem.field == QLatin1String("xs") ? edtXs : edtXje)->setFocus();
        return;
    }
    accept();
}

void TfrmInputXs::keyPressEvent(QKeyEvent* event)
{
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && focusWidget() == edtXje) {
        btnOkClick();
        return;
    }
    TfrmModalBase::keyPressEvent(event);
}

double TfrmInputXs::Xs() const { return StrToFloatOrZero(edtXs->text()); }
double TfrmInputXs::Xje() const { return StrToFloatOrZero(edtXje->text()); }
