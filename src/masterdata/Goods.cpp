/*
 * Product catalogue page built on TCatalogueList. goodsRules supplies the product dialog and the
 * delete, import and state calls. The constructor adds the route tool buttons, a category tree, a
 * keyword filter, the product grid and a route grid driven by the TDetailLines route_. LoadRows
 * picks between the selected category and the keyword search through source_, which
 * CategorySelected, the refresh button and edtChange set before each reload. Route edits call the
 * GoodsGx services inside Guard and then reload route_, and a move to another product row closes
 * the route.
 */
#include "masterdata/Goods.h"

#include "kit/DetailLines.h"
#include "kit/FormKit.h"
#include "masterdata/GoodsGxCopy.h"
#include "masterdata/GoodsMdy.h"
#include "masterdata/InputSl.h"
#include "masterdata/SelGx.h"
#include "platform/ClientDataSet.h"
#include "platform/Numbers.h"
#include "platform/widgets/DBGrid.h"
#include "platform/widgets/Messages.h"
#include "services/CodeScheme.h"
#include "services/Goods.h"
#include "services/GoodsGx.h"
#include "services/GoodsTypes.h"
#include "services/Rights.h"
#include "shell/PageHost.h"
#include "store/ChangeHistory.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QToolButton>

namespace {

// Serves as the route group's first caption and as route_'s closedCaption.
const QString kNoProduct = QStringLiteral("当前产品：--");

CatalogueListRules goodsRules()
{
    // Only the product-specific hooks are given here. The dialog factory builds a fresh
    // TfrmGoodsMdy on each call, and import opens TfrmGoodsImport as a page under the
    // kMenuGoodsImport menu constant.
    return {.kind = CatalogueKind::Goods, .codeField = QStringLiteral("spno"),
            .noCategoryText = QStringLiteral("请选择类别"),
            .dialog = [](QWidget* owner) { return std::make_unique<TfrmGoodsMdy>(owner); },
            .remove = DeleteGoods,
            .openImport = [] { OpenFormInPage(QStringLiteral("TfrmGoodsImport"), QStringLiteral("产品导入"),
                                              kMenuGoodsImport); },
            .setState = SetGoodsState, .importCaption = QStringLiteral("导入产品"),
            .exportCaption = QStringLiteral("导出产品")};
}

} // namespace

TfrmGoods::TfrmGoods(QWidget* owner)
    : TCatalogueList(owner, QStringLiteral("frmGoods"), QStringLiteral("产品信息"), QStringLiteral("请选择产品"),
                     goodsRules())
{
    btnImportGx = AddToolButton(QStringLiteral("btnImportGx"), QStringLiteral("导入工序"),
                                QStyle::SP_DialogOpenButton, [this] { btnImportGxClick(); });
    btnExportGx = AddToolButton(QStringLiteral("btnExportGx"), QStringLiteral("导出工序"),
                                QStyle::SP_DialogSaveButton, [this] { btnExportGxClick(); });
    btnCopy = AddToolButton(QStringLiteral("btnCopy"), QStringLiteral("复制工序"), QStyle::SP_FileDialogStart,
                            [this] { btnCopyClick(); });
    // "刷新" goes back to the selected category, also after a keyword search.
    disconnect(btnRefresh, nullptr, this, nullptr);
    // The earlier connections from btnRefresh to this form are removed, so a click runs only this
    // slot, which goes back to the tree before reloading.
    connect(btnRefresh, &QToolButton::clicked, this, &TfrmGoods::btnRefreshClick);

    // The list's categories come from GetGoodTypeList(0) under the GOODSTYPE code kind, shown by
    // typeno and typename.
    UseCategoryTree(QStringLiteral("类别"), QStringLiteral("GOODSTYPE"), QStringLiteral("全部类别"),
                    [] { return GetGoodTypeList(0); }, QStringLiteral("typeno"), QStringLiteral("typename"));
    SetListGroup(QStringLiteral("商品列表(双击按空格键显示对应工序)"));
    edt = MakeEdit(QStringLiteral("edt"), this, 50);
    edt->setPlaceholderText(QStringLiteral("输入编码、名称、简码或型号"));
    // Wide enough for the whole hint, with room for the frame and the text margins.
    const QFontMetrics metrics = edt->fontMetrics();
    // For example, a 200-pixel hint with 7-pixel average characters gives a minimum width of 200 +
    // 4 × 7 = 228 pixels.
    edt->setMinimumWidth(metrics.horizontalAdvance(edt->placeholderText()) + 4 * metrics.averageCharWidth());
    auto* filter = new QHBoxLayout;
    filter->setContentsMargins(2, 2, 2, 4);
    filter->addWidget(MakeLabel(QStringLiteral("关键字过滤"), this, QStringLiteral("lblEdt")));
    filter->addWidget(edt);
    filter->addStretch(1);
    AddAboveList(filter);

    cds->setObjectName(QStringLiteral("cdsGoods"));
    grid->setColumns({
        {.field = QStringLiteral("spno"), .title = QStringLiteral("产品编码"), .width = 100},
        {.field = QStringLiteral("spname"), .title = QStringLiteral("产品名称"), .width = 160},
        {.field = QStringLiteral("hlpcode"), .title = QStringLiteral("拼音简码")},
        {.field = QStringLiteral("spmodal"), .title = QStringLiteral("商品型号"), .width = 100},
        {.field = QStringLiteral("typename"), .title = QStringLiteral("所属类别"), .width = 100},
        {.field = QStringLiteral("gxsl"), .title = QStringLiteral("工序数"), .width = 60},
        {.field = QStringLiteral("state_desc"), .title = QStringLiteral("状态"), .width = 50},
        {.field = QStringLiteral("mm"), .title = QStringLiteral("备注"), .width = 140},
    });
    SetDeleteQuestion(QStringLiteral("产品包含工序将一并删除，确认吗？"));
    // Route and step records are watched along with products and categories, since the list shows
    // each product's 工序数 and the route shows step data. spno is given as the key field.
    WatchChanges({RecordKind::Goods, RecordKind::GoodsTypes, RecordKind::GoodsGx, RecordKind::Gx}, QStringLiteral("spno"));
    UseRecordHistory(History::Kind::Goods, QStringLiteral("spno"), QStringLiteral("spname"));

    UseDetailGrid(kNoProduct,
                  {
                      {.field = QStringLiteral("gxno"), .title = QStringLiteral("工序编码"), .width = 90},
                      {.field = QStringLiteral("gxname"), .title = QStringLiteral("工序名称"), .width = 140,
                       .footer = FooterKind::Text, .footerText = QStringLiteral("合计：")},
                      {.field = QStringLiteral("typename"), .title = QStringLiteral("所属类别"), .width = 100},
                      {.field = QStringLiteral("unit"), .title = QStringLiteral("计量单位"), .width = 70},
                      {.field = QStringLiteral("sl"), .title = QStringLiteral("单位数量"), .footer = FooterKind::Sum},
                      {.field = QStringLiteral("price"), .title = QStringLiteral("单价"), .format = QStringLiteral("0.00000")},
                      {.field = QStringLiteral("je"), .title = QStringLiteral("金额"), .format = QStringLiteral("0.00"),
                       .footer = FooterKind::Sum, .footerFormat = QStringLiteral("0.00")},
                      {.field = QStringLiteral("pxh"), .title = QStringLiteral("排序号"), .width = 60},
                  },
                  false, QStringLiteral("对应工序"));
    cdsDetail->setObjectName(QStringLiteral("cdsGx"));
    gridDetail->setObjectName(QStringLiteral("gridGx"));
    // route_ loads the lines of the product in the given list row through GetGoodsGxList, keyed by
    // spno, with gxno as the key of each line and gxsl named as the count field. Its add, remove
    // and change buttons and the extra 更新单价 button call the handlers below.
    route_ = UseDetailLines({.keyField = QStringLiteral("spno"), .countField = QStringLiteral("gxsl"),
                             .lineKeyField = QStringLiteral("gxno"), .closedCaption = kNoProduct,
                             .load = [this](int row) { return GetGoodsGxList(cds->value(row, QStringLiteral("spno")).toString()); },
                             .caption = [this](int row) {
                                 return QStringLiteral("当前产品：")
                                        + CodeCaption(cds->value(row, QStringLiteral("spno")).toString(),
                                                      cds->value(row, QStringLiteral("spname")).toString());
                             },
                             .add = [this] { btnAddGxClick(); },
                             .remove = [this] { btnDelGxClick(); },
                             .change = [this] { btnMdyGxClick(); },
                             .extra = {QStringLiteral("btnAutoPrice"), QStringLiteral("更新单价"), [this] { btnAutoPriceClick(); }}});
    // Every keystroke reruns the search, or empties the list once the text is blank.
    connect(edt, &QLineEdit::textChanged, this, &TfrmGoods::edtChange);
}

// ---- product list

ResultSet TfrmGoods::LoadRows()
{
    // A search ignores the selected category, and the tree selection is not read again until
    // source_ is back to Tree.
    if (source_ == Source::Search)
        return SearchGoods(edt->text(), -1);
    return GetGoodsList(SelectedCategory(), -1);
}

void TfrmGoods::CategorySelected()
{
    // source_ is reset first so that a tree click wins over any keyword still in edt, whose text
    // is left as it is.
    source_ = Source::Tree;
    TListForm::btnRefreshClick();
}

void TfrmGoods::btnRefreshClick() { CategorySelected(); }

void TfrmGoods::edtChange(const QString& text)
{
    // Blank or whitespace-only text does not reload the category. The dataset is closed, leaving
    // the list empty, and CurrentRowChanged(-1) closes any open route. Typing two spaces therefore
    // empties the list until the tree or 刷新 is used.
    if (text.trimmed().isEmpty()) {
        source_ = Source::Tree;
        cds->close();
        CurrentRowChanged(-1);
        return;
    }
    source_ = Source::Search;
    // Nonblank text goes through the base refresh with source_ already set to Search, so LoadRows
    // runs the keyword search.
    TListForm::btnRefreshClick();
}

void TfrmGoods::CurrentRowChanged(int)
{
    if (!route_)   // a move announced while the form is still being built
        return;
    // Any row change, -1 included, closes the route, and it reopens only through ShowRoute. The
    // steps page differs: there a current row opens its workers.
    route_->Close();
}

QString TfrmGoods::currentSpno() const
{
    const int row = grid->currentRow();
    // A grid with no current row (-1) gives an empty code without reading the dataset.
    return row >= 0 ? cds->value(row, QStringLiteral("spno")).toString() : QString();
}

// ---- product actions

void TfrmGoods::btnImportGxClick()
{
    OpenFormInPage(QStringLiteral("TfrmGoodsGxImport"), QStringLiteral("产品工序导入"), kMenuGoodsGxImport);
}

void TfrmGoods::btnExportGxClick()
{
    OpenFormInPage(QStringLiteral("TfrmGoodsGxExport"), QStringLiteral("商品工序导出"), kMenuGoodsGxExport);
}

void TfrmGoods::btnCopyClick()
{
    TfrmGoodsGxCopy dialog(this);
    dialog.exec();
    // The copied route may be that of the product shown.
    if (RouteShown())
        route_->Reload();
}

// ---- route

void TfrmGoods::ShowRoute() { route_->Show(); }

bool TfrmGoods::RouteShown() const { return route_->IsOpen(); }

QString TfrmGoods::routeSpno() const { return route_->Key().toString(); }

void TfrmGoods::btnAddGxClick()
{
    // Nothing happens unless a route is open, since the new steps are added to routeSpno().
    if (!RouteShown())
        return;
    TfrmSelGxMulti picker(this);
    if (picker.exec() != QDialog::Accepted)
        return;
    // All the steps picked go in one AddGoodsGx call. The route is reloaded afterwards whether or
    // not Guard reported a failure.
    Guard([&] { AddGoodsGx(routeSpno(), picker.SelectedGxnos()); });
    route_->Reload();
}

void TfrmGoods::btnMdyGxClick()
{
    // EditCurrentLine gives the lambda the current route line, and the lambda returns whatever
    // ChangeLine reports.
    route_->EditCurrentLine([this](int line) {
        // The step code is read before the dialog opens. The store callback uses it together with
        // the xh, price and sl that the dialog supplies.
        const QString gxno = cdsDetail->value(line, QStringLiteral("gxno")).toString();
        return TfrmInputSl::ChangeLine(this, *cdsDetail, line, [&](int xh, double price, double sl) {
            UpdateGoodsGx(routeSpno(), gxno, xh, price, sl);
        });
    });
}

void TfrmGoods::btnDelGxClick()
{
    route_->EditCurrentLine([this](int line) {
        // Declining returns false without calling the service. Otherwise the step is deleted under
        // Guard, and true is returned whatever Guard reports.
        if (!Confirm(QStringLiteral("确认操作吗？")))
            return false;
        Guard([&] { DeleteGoodsGx(routeSpno(), cdsDetail->value(line, QStringLiteral("gxno")).toString()); });
        return true;
    });
}

void TfrmGoods::btnAutoPriceClick()
{
    // Repricing needs both an open route and a confirmation. routeSpno() is handed to
    // RepriceGoodsGx, and the route is then reloaded.
    if (!RouteShown() || !Confirm(QStringLiteral("确认操作吗？")))
        return;
    Guard([&] { RepriceGoodsGx(routeSpno()); });
    route_->Reload();
}
