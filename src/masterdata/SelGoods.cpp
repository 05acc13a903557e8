/*
 * Product picker and product lookup source. goodsSetup describes the dialog for TfrmPickerBase:
 * the grid columns, the rows (SearchGoods with empty text), text filtering on spno, spname and
 * hlpcode, and a category tree from GetGoodTypeList(0). TfrmSelGoods reloads on product or
 * category changes and reads codes and names from the selected row. GoodsLookup gives a field both
 * a search over typed text and this picker.
 */
#include "masterdata/SelGoods.h"

#include "services/Goods.h"
#include "services/GoodsTypes.h"

namespace {

PickerSetup goodsSetup()
{
    return {
        .title = QStringLiteral("选择产品"),
        .searchLabel = QStringLiteral("输入编码、名称或简码"),
        .listCaption = QStringLiteral("产品列表(F3)"),
        .columns = {
            {.field = QStringLiteral("spno"), .title = QStringLiteral("产品编码"), .width = 100},
            {.field = QStringLiteral("spname"), .title = QStringLiteral("产品名称"), .width = 160},
            {.field = QStringLiteral("hlpcode"), .title = QStringLiteral("拼音简码")},
            {.field = QStringLiteral("typename"), .title = QStringLiteral("所属类别"), .width = 100},
            {.field = QStringLiteral("mm"), .title = QStringLiteral("备注"), .width = 140},
        },
        // The same rows a typed lookup finds, so the picker it opens shows them all.
        .loadRows = [] { return SearchGoods(QString(), 0); },
        .searchFields = {QStringLiteral("spno"), QStringLiteral("spname"), QStringLiteral("hlpcode")},
        .treeCaption = QStringLiteral("类别(F2)"),
        .rootCaption = QStringLiteral("全部类别"),
        .codeKind = QStringLiteral("GOODSTYPE"),
        .loadCategories = [] { return GetGoodTypeList(0); },
        .categoryCodeColumn = QStringLiteral("typeno"),
        .categoryNameColumn = QStringLiteral("typename"),
        .categoryField = QStringLiteral("typeno"),
    };
}

} // namespace

TfrmSelGoods::TfrmSelGoods(QWidget* owner) : TfrmPickerBase(goodsSetup(), owner)
{
    setObjectName(QStringLiteral("frmSelGoods"));
    // Both kinds are watched, because the grid shows product rows and the tree shows categories.
    WatchChanges({RecordKind::Goods, RecordKind::GoodsTypes});
}

// Both getters read one column from whatever row the picker reports as selected.
QString TfrmSelGoods::SelectedSpno() const { return SelectedRow().value(QStringLiteral("spno")).toString(); }
QString TfrmSelGoods::SelectedSpname() const { return SelectedRow().value(QStringLiteral("spname")).toString(); }

LookupSource GoodsLookup()
{
    return {
        .codeField = QStringLiteral("spno"),
        .nameField = QStringLiteral("spname"),
        .pick = [](QWidget* owner, const QString& text) {
            TfrmSelGoods picker(owner);
            // The text typed into the field is passed on to RunPicker along with the dialog.
            return RunPicker(picker, text);
        },
        .search = [](const QString& text) { return SearchGoods(text, 0); },
    };
}
