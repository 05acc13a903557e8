#include "masterdata/InputSl.h"

#include "kit/FormKit.h"
#include "kit/Guard.h"
#include "platform/ClientDataSet.h"
#include "platform/DisplayFormat.h"
#include "platform/Numbers.h"
#include "platform/widgets/Messages.h"
#include "services/CatalogueRules.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfrmInputSl::TfrmInputSl(QWidget* owner) : TfrmModalBase(owner)
{
    setObjectName(QStringLiteral("frmInputSl"));
    setWindowTitle(QStringLiteral("请输入数量"));

    edtSl = MakeDecimalEdit(QStringLiteral("edtSl"), this, 5);
    edtPrice = MakeDecimalEdit(QStringLiteral("edtPrice"), this, 5);
    edtXh = MakeDecimalEdit(QStringLiteral("edtXh"), this, 5);
    auto* fields = new QGridLayout;
    fields->setHorizontalSpacing(10);
    fields->setVerticalSpacing(10);
    fields->addWidget(MakeLabel(QStringLiteral("数  量"), this), 0, 0);
    fields->addWidget(edtSl, 0, 1);
    fields->addWidget(MakeLabel(QStringLiteral("单  价"), this), 1, 0);
    fields->addWidget(edtPrice, 1, 1);
    fields->addWidget(MakeLabel(QStringLiteral("排序号"), this), 2, 0);
    fields->addWidget(edtXh, 2, 1);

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
    setFixedSize(280, 190);

    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmInputSl::SetValues(double sl, double price, double xh)
{
    edtSl->setText(PlainNumberText(sl));
    edtPrice->setText(PlainNumberText(price));
    edtXh->setText(PlainNumberText(xh));
    edtSl->setFocus();
    edtSl->selectAll();
}

bool TfrmInputSl::AskLine(const ClientDataSet& lines, int row)
{
    SetValues(VarToFloatOrZero(lines.value(row, QStringLiteral("sl"))),
              VarToFloatOrZero(lines.value(row, QStringLiteral("price"))),
              VarToFloatOrZero(lines.value(row, QStringLiteral("pxh"))));
    if (exec() != QDialog::Accepted)
        return false;
    EntryProblem problem;
    if (!Guard([&] { problem = RouteLineProblem(Sl(), Price()); }))
        return false;
    if (problem) {
        ShowInfo(problem.text);
        return false;
    }
    return true;
}

// The validators admit plain non-negative decimals only; the line's rules are asked all the same.
double TfrmInputSl::Sl() const { return StrToFloatOrZero(edtSl->text()); }
double TfrmInputSl::Price() const { return StrToFloatOrZero(edtPrice->text()); }
int TfrmInputSl::Xh() const { return RouteSortNumber(StrToFloatOrZero(edtXh->text())); }
