/*
 * Pickers for process steps and the step lookup source. One gxSetup describes both dialogs, and
 * its flag turns on row ticks together with a message for when none are ticked. TfrmSelGx reads
 * code, name, unit and price from the selected row. TfrmSelGxMulti collects the gxno of every
 * ticked row. Both reload on step or step-category changes. GxLookup pairs SearchGx for typed text
 * with the single-choice picker.
 */
#include "masterdata/SelGx.h"

#include "services/GxPickers.h"
#include "services/GxTypes.h"

namespace {

PickerSetup gxSetup(bool multiSelect)
{
    return {
        .title = QStringLiteral("选择工序"),
        .searchLabel = QStringLiteral("输入编码、名称或简码"),
        .listCaption = QStringLiteral("工序列表(F3)"),
        .columns = {
            {.field = QStringLiteral("gxno"), .title = QStringLiteral("工序编码")},
            {.field = QStringLiteral("gxname"), .title = QStringLiteral("工序名称"), .width = 140},
            {.field = QStringLiteral("hlpcode"), .title = QStringLiteral("拼音简码")},
            {.field = QStringLiteral("typename"), .title = QStringLiteral("所属类别"), .width = 100},
            {.field = QStringLiteral("unit"), .title = QStringLiteral("计量单位")},
            {.field = QStringLiteral("price"), .title = QStringLiteral("工序单价"), .format = QStringLiteral("0.00000")},
            {.field = QStringLiteral("mm"), .title = QStringLiteral("备注"), .width = 140},
        },
        // The same rows a typed lookup finds, so the picker it opens shows them all.
        .loadRows = [] { return SearchGx(QString()); },
        .searchFields = {QStringLiteral("gxno"), QStringLiteral("gxname"), QStringLiteral("hlpcode")},
        .treeCaption = QStringLiteral("类别(F2)"),
        .rootCaption = QStringLiteral("全部类别"),
        .codeKind = QStringLiteral("GXTYPE"),
        .loadCategories = [] { return GetGxTypeList(0); },
        .categoryCodeColumn = QStringLiteral("typeno"),
        .categoryNameColumn = QStringLiteral("typename"),
        .categoryField = QStringLiteral("typeno"),
        .multiSelect = multiSelect,
        .noTickMessage = multiSelect ? QStringLiteral("请选择工序") : QString(),
    };
}

} // namespace

TfrmSelGx::TfrmSelGx(QWidget* owner) : TfrmPickerBase(gxSetup(false), owner)
{
    setObjectName(QStringLiteral("frmSelGx"));
    WatchChanges({RecordKind::Gx, RecordKind::GxTypes});
}

QString TfrmSelGx::SelectedGxno() const { return SelectedRow().value(QStringLiteral("gxno")).toString(); }
QString TfrmSelGx::SelectedGxname() const { return SelectedRow().value(QStringLiteral("gxname")).toString(); }
QString TfrmSelGx::SelectedUnit() const { return SelectedRow().value(QStringLiteral("unit")).toString(); }
double TfrmSelGx::SelectedPrice() const { return SelectedRow().value(QStringLiteral("price")).toDouble(); }

TfrmSelGxMulti::TfrmSelGxMulti(QWidget* owner) : TfrmPickerBase(gxSetup(true), owner)
{
    setObjectName(QStringLiteral("frmSelGxMulti"));
    WatchChanges({RecordKind::Gx, RecordKind::GxTypes});
}

QStringList TfrmSelGxMulti::SelectedGxnos() const
{
    QStringList codes;
    // The codes follow the order of SelectedRows. With nothing ticked the list is empty.
    for (const QVariantMap& row : SelectedRows())
        codes << row.value(QStringLiteral("gxno")).toString();
    return codes;
}

LookupSource GxLookup()
{
    return {
        .codeField = QStringLiteral("gxno"),
        .nameField = QStringLiteral("gxname"),
        .pick = [](QWidget* owner, const QString& text) {
            TfrmSelGx picker(owner);
            return RunPicker(picker, text);
        },
        .search = [](const QString& text) { return SearchGx(text); },
    };
}
