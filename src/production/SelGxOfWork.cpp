/*
 * Two step pickers built on one setup: stepSetup fixes the title, labels and the searched fields
 * (code, name, short code), and each constructor gives its own columns and a loader. TfrmSelGxOfSp
 * lists one product's steps through SearchGoodsGx, TfrmSelGxOfDj one order's lines through
 * SearchDjdataGx, both called with an empty search text. The accessors read fields of the selected
 * row through text and number.
 */
#include "production/SelGxOfWork.h"

#include "services/GxPickers.h"

namespace {

// Field and format are taken as Latin-1 while the title is decoded as UTF-8, since titles are
// Chinese literals; width defaults to 80 and format to an empty string, so col("gxno", "工序编码")
// gives an 80-wide column with no format.
GridColumn col(const char* field, const char* title, int width = 80, const char* format = "")
{
    return {.field = QLatin1String(field), .title = QString::fromUtf8(title), .width = width,
            .format = QLatin1String(format)};
}

PickerSetup stepSetup(std::vector<GridColumn> columns, std::function<ResultSet()> load)
{
    return {
        .title = QStringLiteral("选择工序"),
        .searchLabel = QStringLiteral("输入编码、名称或简码"),
        .listCaption = QStringLiteral("工序列表(F3)"),
        .columns = std::move(columns),
        .loadRows = std::move(load),
        .searchFields = {QStringLiteral("gxno"), QStringLiteral("gxname"), QStringLiteral("hlpcode")},
    };
}

// Text and number go through QVariant's conversions, so a missing or non-numeric field reads as an
// empty string or 0.0.
QString text(const QVariantMap& row, const char* name) { return row.value(QLatin1String(name)).toString(); }
double number(const QVariantMap& row, const char* name) { return row.value(QLatin1String(name)).toDouble(); }

} // namespace

// The loader lambda copies spno, so it stays valid after the caller's string is gone.
TfrmSelGxOfSp::TfrmSelGxOfSp(const QString& spno, QWidget* owner)
    : TfrmPickerBase(stepSetup({col("gxno", "工序编码"), col("gxname", "工序名称", 140), col("hlpcode", "拼音简码"),
                                col("typename", "所属类别", 100), col("unit", "计量单位"),
                                col("price", "工序单价", 80, "0.00000"), col("mm", "备注", 140)},
                               [spno] { return SearchGoodsGx(spno, QString()); }),
                     owner)
{
    setObjectName(QStringLiteral("frmSelGxOfSp"));
    // Both route and step records are watched, since a change to either can alter these rows.
    WatchChanges({RecordKind::GoodsGx, RecordKind::Gx});
}

QString TfrmSelGxOfSp::SelectedGxno() const { return text(SelectedRow(), "gxno"); }
QString TfrmSelGxOfSp::SelectedGxname() const { return text(SelectedRow(), "gxname"); }
QString TfrmSelGxOfSp::SelectedUnit() const { return text(SelectedRow(), "unit"); }
double TfrmSelGxOfSp::SelectedPrice() const { return number(SelectedRow(), "price"); }

// The loader copies djno; these rows add the line's serial code and its quantity, finished and
// remaining columns.
TfrmSelGxOfDj::TfrmSelGxOfDj(const QString& djno, QWidget* owner)
    : TfrmPickerBase(stepSetup({col("gxno", "工序编码"), col("gxname", "工序名称", 140), col("typename", "所属类别", 100),
                                col("unit", "计量单位"), col("price", "工序单价", 80, "0.00000"), col("xno", "流水码"),
                                col("sl", "数量"), col("oksl", "完成数量"), col("notsl", "剩余数量"),
                                col("mm", "备注", 140)},
                               [djno] { return SearchDjdataGx(djno, QString()); }),
                     owner)
{
    setObjectName(QStringLiteral("frmSelGxOfDj"));
    // Keyed by xno, the line's 流水码, and also watching piece-work records, which can change the
    // finished and remaining quantities.
    WatchChanges({RecordKind::Djdata, RecordKind::Jjdata, RecordKind::Gx}, QStringLiteral("xno"));
}

QString TfrmSelGxOfDj::SelectedGxno() const { return text(SelectedRow(), "gxno"); }
QString TfrmSelGxOfDj::SelectedGxname() const { return text(SelectedRow(), "gxname"); }
QString TfrmSelGxOfDj::SelectedUnit() const { return text(SelectedRow(), "unit"); }
double TfrmSelGxOfDj::SelectedPrice() const { return number(SelectedRow(), "price"); }
QString TfrmSelGxOfDj::SelectedXno() const { return text(SelectedRow(), "xno"); }
// The remaining quantity of the line; a row without notsl reads 0.
double TfrmSelGxOfDj::SelectedNotsl() const { return number(SelectedRow(), "notsl"); }
