/*
 * Builds the order picker: a fixed column layout and a row loader handed to TfrmPickerBase,
 * accessors that read fields of the picked row, and two LookupSource factories that open the same
 * picker from a lookup field. Rows come from ListDjdataForPicker and are matched on orderno and
 * spno, with listOnlyWhenTyped set. DjLookup also searches typed text through SearchDjdata, while
 * DjTextLookup sets no search function and marks the field as free text.
 */
#include "production/SelDj.h"

#include "services/Djdata.h"

namespace {

PickerSetup djSetup()
{
    return {
        .title = QStringLiteral("选择订单"),
        .searchLabel = QStringLiteral("输入订单号或产品编码"),
        .listCaption = QStringLiteral("订单列表(F3)"),
        .columns = {
            {.field = QStringLiteral("djdate"), .title = QStringLiteral("单据日期"), .width = 90, .format = QStringLiteral("yyyy-MM-dd")},
            {.field = QStringLiteral("djno"), .title = QStringLiteral("单据编号"), .width = 130},
            {.field = QStringLiteral("orderno"), .title = QStringLiteral("订单号"), .width = 100},
            {.field = QStringLiteral("buyername"), .title = QStringLiteral("客户名称"), .width = 120},
            {.field = QStringLiteral("spno"), .title = QStringLiteral("产品编码")},
            {.field = QStringLiteral("spname"), .title = QStringLiteral("产品名称"), .width = 120},
            {.field = QStringLiteral("spsl"), .title = QStringLiteral("数量"), .footer = FooterKind::Sum},
            {.field = QStringLiteral("mm"), .title = QStringLiteral("备注"), .width = 140},
        },
        // Loaded once; typing filters in memory, so a year of orders never makes the keys wait.
        .loadRows = [] { return ListDjdataForPicker(); },
        .searchFields = {QStringLiteral("orderno"), QStringLiteral("spno")},
        .listOnlyWhenTyped = true,
    };
}

// Reads one column of a row as text; a missing key gives an empty QVariant and so an empty string.
QString field(const QVariantMap& row, const char* name) { return row.value(QLatin1String(name)).toString(); }

// The pick callback shared by both lookups: a new picker owned by owner is run through RunPicker
// with the typed text, and whatever RunPicker yields, a row or no value, is returned.
std::optional<QVariantMap> pickOrder(QWidget* owner, const QString& text)
{
    TfrmSelDj picker(owner);
    return RunPicker(picker, text);
}

} // namespace

TfrmSelDj::TfrmSelDj(QWidget* owner) : TfrmPickerBase(djSetup(), owner)
{
    setObjectName(QStringLiteral("frmSelDj"));
    // Watches both order and goods records because the rows show order fields next to product code
    // and name; pid is named as the key.
    WatchChanges({RecordKind::Djdata, RecordKind::Goods}, QStringLiteral("pid"));
}

// Each accessor reads one column of SelectedRow() through field, so a column the row lacks gives
// an empty string.
QString TfrmSelDj::orderno() const { return field(SelectedRow(), "orderno"); }
QString TfrmSelDj::djno() const { return field(SelectedRow(), "djno"); }
QString TfrmSelDj::spno() const { return field(SelectedRow(), "spno"); }
QString TfrmSelDj::spname() const { return field(SelectedRow(), "spname"); }

// The field shows orderno and keeps djno as its name; typed text is looked up through SearchDjdata
// and the button opens the picker.
LookupSource DjLookup()
{
    return {
        .codeField = QStringLiteral("orderno"),
        .nameField = QStringLiteral("djno"),
        .pick = pickOrder,
        .search = [](const QString& text) { return SearchDjdata(text); },
    };
}

// Same fields and picker as DjLookup, but with no search function and freeText set, so what is
// typed stays as typed.
LookupSource DjTextLookup()
{
    return {
        .codeField = QStringLiteral("orderno"),
        .nameField = QStringLiteral("djno"),
        .pick = pickOrder,
        .freeText = true,
    };
}
