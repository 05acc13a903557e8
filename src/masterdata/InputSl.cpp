/*
 * A dialog for the quantity, price and sort number of one route line. AskLine fills the fields
 * from a data-set row, runs the dialog modally, then checks the values with RouteLineProblem.
 * ChangeLine wraps this in a dialog of its own and hands the accepted values to the caller's store
 * function; the dialog itself stores nothing.
 */
#include "masterdata/InputSl.h"

#include "kit/FieldsDialog.h"
#include "kit/FormKit.h"
#include "kit/Guard.h"
#include "platform/ClientDataSet.h"
#include "platform/DisplayFormat.h"
#include "platform/Numbers.h"
#include "platform/widgets/Messages.h"
#include "services/CatalogueRules.h"

#include <QLineEdit>

TfrmInputSl::TfrmInputSl(QWidget* owner) : TfrmModalBase(owner)
{
    edtSl = MakeDecimalEdit(QStringLiteral("edtSl"), this, 5);
    edtPrice = MakeDecimalEdit(QStringLiteral("edtPrice"), this, 5);
    edtXh = MakeDecimalEdit(QStringLiteral("edtXh"), this, 5);
    LayOutFieldsDialog(this, {.name = QStringLiteral("frmInputSl"),
                              .title = QStringLiteral("请输入数量"),
                              .rows = {{QStringLiteral("数  量"), edtSl},
                                       {QStringLiteral("单  价"), edtPrice},
                                       {QStringLiteral("排序号"), edtXh}},
                              .fixedSize = QSize(280, 190)});
}

void TfrmInputSl::SetValues(double sl, double price, double xh)
{
    edtSl->setText(PlainNumberText(sl));
    edtPrice->setText(PlainNumberText(price));
    edtXh->setText(PlainNumberText(xh));
    // Focus and selection on the quantity let typing replace the shown value at once.
    edtSl->setFocus();
    edtSl->selectAll();
}

bool TfrmInputSl::AskLine(const ClientDataSet& lines, int row)
{
    // A missing or non-numeric field in the row shows as 0.
    SetValues(VarToFloatOrZero(lines.value(row, QStringLiteral("sl"))),
              VarToFloatOrZero(lines.value(row, QStringLiteral("price"))),
              VarToFloatOrZero(lines.value(row, QStringLiteral("pxh"))));
    if (exec() != QDialog::Accepted)
        return false;
    EntryProblem problem;
    // A failing rule check counts as "do not store", the same as a refused value.
    if (!Guard([&] { problem = RouteLineProblem(Sl(), Price()); }))
        return false;
    if (problem) {
        ShowInfo(problem.text);
        return false;
    }
    return true;
}

bool TfrmInputSl::ChangeLine(QWidget* owner, const ClientDataSet& lines, int row,
                             const std::function<void(int xh, double price, double sl)>& store)
{
    TfrmInputSl input(owner);
    if (!input.AskLine(lines, row))
        return false;
    // A failure in store is caught here, and true is still returned because the values were
    // accepted.
    Guard([&] { store(input.Xh(), input.Price(), input.Sl()); });
    return true;
}

// The validators admit plain non-negative decimals only; the line's rules are asked all the same.
double TfrmInputSl::Sl() const { return StrToFloatOrZero(edtSl->text()); }
double TfrmInputSl::Price() const { return StrToFloatOrZero(edtPrice->text()); }
// The text is read as a number, with empty read as 0, and RouteSortNumber makes it whole; for
// example, 2.5 gives 3.
int TfrmInputSl::Xh() const { return RouteSortNumber(StrToFloatOrZero(edtXh->text())); }
