/*
 * Process-step catalogue page built on TCatalogueList. gxRules supplies the step dialog and the
 * delete, import and state calls. The constructor adds a step-category tree, the step grid and a
 * worker grid driven by the TDetailLines workers_. LoadRows lists the steps of the selected
 * category. Unlike the product page, workers_ opens whenever a step row becomes current and closes
 * when there is none. Worker adds, deletes and changes call the GxPs services inside Guard for
 * ShownGxno().
 */
#include "masterdata/Gx.h"

#include "kit/DetailLines.h"
#include "masterdata/GxMdy.h"
#include "masterdata/InputXs.h"
#include "masterdata/SelPerson.h"
#include "platform/ClientDataSet.h"
#include "platform/widgets/DBGrid.h"
#include "platform/widgets/Messages.h"
#include "services/CodeScheme.h"
#include "services/Gx.h"
#include "services/GxPs.h"
#include "services/GxTypes.h"
#include "services/Rights.h"
#include "shell/PageHost.h"
#include "store/ChangeHistory.h"


namespace {

const QString kNoStepShown = QStringLiteral("当前工序：--");

// Unlike the product rules, no import or export captions are set here. The dialog factory builds a
// fresh TfrmGxMdy on each call.
CatalogueListRules gxRules()
{
    return {.kind = CatalogueKind::Gx, .codeField = QStringLiteral("gxno"), .noCategoryText = QStringLiteral("请选择类别"),
            .dialog = [](QWidget* owner) { return std::make_unique<TfrmGxMdy>(owner); },
            .remove = DeleteGx,
            .openImport = [] { OpenFormInPage(QStringLiteral("TfrmGxImport"), QStringLiteral("工序导入"), kMenuGxImport); },
            .setState = SetGxState};
}

} // namespace

TfrmGx::TfrmGx(QWidget* owner)
    : TCatalogueList(owner, QStringLiteral("frmGx"), QStringLiteral("工序信息"), QStringLiteral("请选择工序"), gxRules())
{
    // Categories come from GetGxTypeList(0) under the GXTYPE code kind, shown by typeno and
    // typename.
    UseCategoryTree(QStringLiteral("类别"), QStringLiteral("GXTYPE"), QStringLiteral("全部类别"),
                    [] { return GetGxTypeList(0); }, QStringLiteral("typeno"), QStringLiteral("typename"));
    SetListGroup(QStringLiteral("工序列表(双击按空格键显示对应工序)"));

    cds->setObjectName(QStringLiteral("cdsGx"));
    grid->setColumns({
        {.field = QStringLiteral("gxno"), .title = QStringLiteral("工序编码")},
        {.field = QStringLiteral("gxname"), .title = QStringLiteral("工序名称"), .width = 120},
        {.field = QStringLiteral("hlpcode"), .title = QStringLiteral("拼音简码")},
        {.field = QStringLiteral("typeno"), .title = QStringLiteral("类别编码")},
        {.field = QStringLiteral("typename"), .title = QStringLiteral("类别名称"), .width = 100},
        {.field = QStringLiteral("unit"), .title = QStringLiteral("计量单位"), .width = 60},
        {.field = QStringLiteral("price"), .title = QStringLiteral("工序单价"), .format = QStringLiteral("0.00000")},
        {.field = QStringLiteral("psname"), .title = QStringLiteral("默认员工")},
        {.field = QStringLiteral("state_desc"), .title = QStringLiteral("状态"), .width = 50},
        {.field = QStringLiteral("mm"), .title = QStringLiteral("备注"), .width = 120},
    });
    // The footers sum the listed workers' coefficients and fixed prices, with the price total
    // shown to two decimals.
    UseDetailGrid(kNoStepShown,
                  {
                      {.field = QStringLiteral("psno"), .title = QStringLiteral("员工编码")},
                      {.field = QStringLiteral("psname"), .title = QStringLiteral("员工姓名")},
                      {.field = QStringLiteral("bmname"), .title = QStringLiteral("所属部门"), .width = 100},
                      {.field = QStringLiteral("job"), .title = QStringLiteral("职务")},
                      {.field = QStringLiteral("xs"), .title = QStringLiteral("分配系数"), .footer = FooterKind::Sum},
                      {.field = QStringLiteral("xje"), .title = QStringLiteral("固定单价"), .format = QStringLiteral("0.00"),
                       .footer = FooterKind::Sum, .footerFormat = QStringLiteral("0.00")},
                  },
                  false, QStringLiteral("多人分配"));
    cdsDetail->setObjectName(QStringLiteral("cdsGxPs"));
    gridDetail->setObjectName(QStringLiteral("gridGx"));
    // A double click or Space on a step shows its workers; "修改" opens the step.
    workers_ = UseDetailLines({.keyField = QStringLiteral("gxno"), .lineKeyField = QStringLiteral("psno"),
                               .closedCaption = kNoStepShown,
                               .load = [this](int row) { return GetGxPsList(cds->value(row, QStringLiteral("gxno")).toString()); },
                               .caption = [this](int row) {
                                   return QStringLiteral("当前工序：")
                                          + CodeCaption(cds->value(row, QStringLiteral("gxno")).toString(),
                                                        cds->value(row, QStringLiteral("gxname")).toString());
                               },
                               .add = [this] { btnAddPsClick(); },
                               .remove = [this] { btnDelPsClick(); },
                               .change = [this] { btnMdyPsClick(); },
                               .buttonSuffix = QStringLiteral("Ps")});

    SetDeleteQuestion(QStringLiteral("确定要删除吗？"));
    WatchChanges({RecordKind::Gx, RecordKind::GxTypes, RecordKind::GxPs, RecordKind::Persons}, QStringLiteral("gxno"));
    UseRecordHistory(History::Kind::Gx, QStringLiteral("gxno"), QStringLiteral("gxname"));
}

// Always filtered by the tree selection, since this page has no keyword search.
ResultSet TfrmGx::LoadRows() { return GetGxList(SelectedCategory(), -1); }

// ---- steps

void TfrmGx::CurrentRowChanged(int row)
{
    if (!workers_)   // still being built: the grid announces its first row before the worker list exists
        return;
    // The workers follow the step the clerk is on.
    if (row >= 0)
        workers_->Show();
    else
        workers_->Close();
}

// ---- workers

void TfrmGx::btnRef2Click() { workers_->Show(); }

// Read from workers_ rather than from the grid's current row, so it names the step whose worker
// list is open.
QString TfrmGx::ShownGxno() const { return workers_->Key().toString(); }

void TfrmGx::btnAddPsClick()
{
    const QString gxno = ShownGxno();
    // With no worker list open there is no step to add to, and nothing happens.
    if (gxno.isEmpty())
        return;
    TfrmSelPerson picker(this);
    if (!RunPicker(picker))
        return;
    const QString psno = picker.SelectedPsno();
    // A psno that is already among the loaded lines, compared case-insensitively, is refused with
    // 员工已存在 before any service call.
    if (cdsDetail->locate(QStringLiteral("psno"), psno, {.caseInsensitive = true}) >= 0) {
        ShowInfo(QStringLiteral("员工已存在"));
        return;
    }
    Guard([&] { AddGxPs(gxno, psno); });
    // The reload is given the new psno, and it runs even when Guard reported a failed add.
    workers_->Reload(psno);
}

void TfrmGx::btnDelPsClick()
{
    workers_->EditCurrentLine([this](int line) {
        if (!Confirm(QStringLiteral("确认操作吗？")))
            return false;
        // The step comes from ShownGxno() and the worker from the chosen line's psno. true is
        // returned after the attempt, whatever Guard reports.
        Guard([&] { DeleteGxPs(ShownGxno(), cdsDetail->value(line, QStringLiteral("psno")).toString()); });
        return true;
    });
}

void TfrmGx::btnMdyPsClick()
{
    workers_->EditCurrentLine([this](int line) {
        TfrmInputXs dialog(this);
        // The dialog starts from the line's coefficient and fixed price. On cancel, false is
        // returned and nothing is stored.
        dialog.SetValues(cdsDetail->value(line, QStringLiteral("xs")).toDouble(),
                         cdsDetail->value(line, QStringLiteral("xje")).toDouble());
        if (dialog.exec() != QDialog::Accepted)
            return false;
        // UpdateGxPs takes the fixed price before the coefficient, the reverse of the SetValues
        // order above.
        Guard([&] { UpdateGxPs(ShownGxno(), cdsDetail->value(line, QStringLiteral("psno")).toString(), dialog.Xje(), dialog.Xs()); });
        return true;
    });
}
