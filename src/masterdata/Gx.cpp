#include "masterdata/Gx.h"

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

#include <QLabel>
#include <QPushButton>

namespace {

const QString kNoStepShown = QStringLiteral("当前工序：--");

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
    // A double click or Space shows the step's workers; "修改" opens the step.
    ShowDetailOnRequest([this] { btnRef2Click(); });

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
    btnAddPs = AddDetailButton(QStringLiteral("btnAddPs"), QStringLiteral("添加"), [this] { btnAddPsClick(); });
    btnDelPs = AddDetailButton(QStringLiteral("btnDelPs"), QStringLiteral("删除"), [this] { btnDelPsClick(); });
    btnMdyPs = AddDetailButton(QStringLiteral("btnMdyPs"), QStringLiteral("修改"), [this] { btnMdyPsClick(); });
    btnRef2 = AddDetailButton(QStringLiteral("btnRef2"), QStringLiteral("刷新"), [this] { btnRef2Click(); });
    connect(gridDetail, &DBGrid::rowDoubleClicked, this, [this] { Guard([this] { btnMdyPsClick(); }); });

    SetDeleteQuestion(QStringLiteral("确定要删除吗？"));
    WatchChanges({RecordKind::Gx, RecordKind::GxTypes, RecordKind::GxPs, RecordKind::Persons}, QStringLiteral("gxno"));
    UseRecordHistory(History::Kind::Gx, QStringLiteral("gxno"), QStringLiteral("gxname"));
    closeWorkers();
}

ResultSet TfrmGx::LoadRows() { return GetGxList(SelectedCategory(), -1); }

// ---- steps

void TfrmGx::CurrentRowChanged(int row)
{
    // The workers follow the step the clerk is on.
    if (row >= 0 && btnRef2)
        btnRef2Click();
    else
        closeWorkers();
}

// ---- workers

ResultSet TfrmGx::LoadDetailRows(int row) { return GetGxPsList(cds->value(row, QStringLiteral("gxno")).toString()); }

void TfrmGx::closeWorkers()
{
    if (!btnRef2)
        return;   // still being built: the grid announces its first row before the worker list exists
    CloseDetail();
    shownGxno_.clear();
    lblDetail->setText(kNoStepShown);
    for (QPushButton* b : {btnAddPs, btnDelPs, btnMdyPs})
        b->setEnabled(false);
}

void TfrmGx::btnRef2Click()
{
    const int row = grid->currentRow();
    if (row < 0)
        return;
    ShowDetail();
    if (!cdsDetail->isOpen()) {
        closeWorkers();
        return;
    }
    shownGxno_ = cds->value(row, QStringLiteral("gxno")).toString();
    lblDetail->setText(QStringLiteral("当前工序：")
                       + CodeCaption(shownGxno_, cds->value(row, QStringLiteral("gxname")).toString()));
    for (QPushButton* b : {btnAddPs, btnDelPs, btnMdyPs})
        b->setEnabled(true);
}

void TfrmGx::reloadWorkers(const QString& psno)
{
    btnRef2Click();
    const int row = psno.isEmpty() || !cdsDetail->isOpen() ? -1 : cdsDetail->locate(QStringLiteral("psno"), psno);
    if (row >= 0)
        gridDetail->setCurrentRow(row);
}

void TfrmGx::btnAddPsClick()
{
    if (shownGxno_.isEmpty())
        return;
    TfrmSelPerson picker(this);
    if (!RunPicker(picker))
        return;
    const QString psno = picker.SelectedPsno();
    if (cdsDetail->locate(QStringLiteral("psno"), psno, {.caseInsensitive = true}) >= 0) {
        ShowInfo(QStringLiteral("员工已存在"));
        return;
    }
    Guard([&] { AddGxPs(shownGxno_, psno); });
    reloadWorkers(psno);
}

void TfrmGx::btnDelPsClick()
{
    const int row = gridDetail->currentRow();
    if (shownGxno_.isEmpty() || row < 0)
        return;
    if (!Confirm(QStringLiteral("确认操作吗？")))
        return;
    const QString psno = cdsDetail->value(row, QStringLiteral("psno")).toString();
    Guard([&] { DeleteGxPs(shownGxno_, psno); });
    reloadWorkers();
}

void TfrmGx::btnMdyPsClick()
{
    const int row = gridDetail->currentRow();
    if (shownGxno_.isEmpty() || row < 0)
        return;
    const QString psno = cdsDetail->value(row, QStringLiteral("psno")).toString();
    TfrmInputXs dialog(this);
    dialog.SetValues(cdsDetail->value(row, QStringLiteral("xs")).toDouble(),
                     cdsDetail->value(row, QStringLiteral("xje")).toDouble());
    if (dialog.exec() != QDialog::Accepted)
        return;
    Guard([&] { UpdateGxPs(shownGxno_, psno, dialog.Xje(), dialog.Xs()); });
    reloadWorkers(psno);
}
