/*
 * A two-field dialog for a worker's share factor and fixed price. Both the OK button and Enter in
 * the price field go to btnOkClick, which checks the pair with StepWorkerProblem. The dialog then
 * closes when the pair is allowed, or reports the problem and moves focus to the field it names.
 */
#include "masterdata/InputXs.h"

#include "kit/FieldsDialog.h"
#include "kit/FormKit.h"
#include "kit/Guard.h"
#include "platform/DisplayFormat.h"
#include "platform/Numbers.h"
#include "platform/widgets/Messages.h"
#include "services/CatalogueRules.h"

#include <QKeyEvent>
#include <QLineEdit>

TfrmInputXs::TfrmInputXs(QWidget* owner) : TfrmModalBase(owner)
{
    // No sign can be typed: a share or a price below zero means nothing.
    edtXs = MakeDecimalEdit(QStringLiteral("edtXs"), this, 5);
    edtXje = MakeDecimalEdit(QStringLiteral("edtXje"), this, 5);
    LayOutFieldsDialog(this, {.name = QStringLiteral("frmInputXs"),
                              .title = QStringLiteral("请输入数量"),
                              .rows = {{QStringLiteral("分配系数"), edtXs}, {QStringLiteral("固定单价"), edtXje}},
                              .onOk = [this] { btnOkClick(); },
                              .fixedSize = QSize(280, 150),
                              .rowSpacing = 8});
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
    // A failing check keeps the dialog open without a further message here.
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
    // Only Enter in the price field is taken here; in the factor field the base class handles the
    // key.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && focusWidget() == edtXje) {
        btnOkClick();
        return;
    }
    TfrmModalBase::keyPressEvent(event);
}

double TfrmInputXs::Xs() const { return StrToFloatOrZero(edtXs->text()); }
double TfrmInputXs::Xje() const { return StrToFloatOrZero(edtXje->text()); }
