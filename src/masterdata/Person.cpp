/*
 * An employee list built on TCatalogueList. personRules supplies the code field, the edit dialog,
 * deletion and how to open the import page. The constructor adds a department tree, the grid
 * columns, a computed status column, red rows for staff who have left, a badge-printing button,
 * change watching and record history. LoadRows returns the rows for the department selected in the
 * tree.
 */
#include "masterdata/Person.h"

#include "kit/FormKit.h"
#include "masterdata/PersonBadges.h"
#include "masterdata/PersonMdy.h"
#include "platform/ClientDataSet.h"
#include "platform/widgets/DBGrid.h"
#include "services/Departs.h"
#include "services/Persons.h"
#include "services/Rights.h"
#include "shell/PageHost.h"
#include "store/ChangeHistory.h"

#include <QVBoxLayout>

namespace {

// A state of 1 means left; any other value, and a missing one, reads as employed. The status text
// and the red rows both use this test, so they always agree.
bool isLeft(const DataRow& row) { return row.value(QStringLiteral("state")).toInt() == 1; }

CatalogueListRules personRules()
{
    return {.kind = CatalogueKind::Person, .codeField = QStringLiteral("psno"),
            .noCategoryText = QStringLiteral("请选择部门"),
            .dialog = [](QWidget* owner) { return std::make_unique<TfrmPersonMdy>(owner); },
            .remove = DeletePerson,
            .openImport = [] { OpenFormInPage(QStringLiteral("TfrmPersonImport"), QStringLiteral("员工导入"),
                                              kMenuPersonImport); }};
}

} // namespace

TfrmPerson::TfrmPerson(QWidget* owner)
    : TCatalogueList(owner, QStringLiteral("frmPerson"), QStringLiteral("员工信息"), QStringLiteral("请选择员工"),
                     personRules())
{
    // The static_cast relies on the base layout being a QVBoxLayout; position 1 puts the title
    // panel right after the first widget.
    static_cast<QVBoxLayout*>(layout())->insertWidget(1, MakeTitlePanel(windowTitle(), this));
    UseCategoryTree(QStringLiteral("部门"), QStringLiteral("DEPART"), QStringLiteral("全部部门"),
                    [] { return GetDepartList(-1); }, QStringLiteral("bmno"), QStringLiteral("bmname"));
    SetListGroup(QStringLiteral("职员列表"));

    cds->setObjectName(QStringLiteral("cdsPerson"));
    // The status column is computed from each row's state and is not read from the database.
    cds->addCalcField(QStringLiteral("state_desc"), QMetaType::fromType<QString>(), [](const DataRow& row) {
        return QVariant(isLeft(row) ? QStringLiteral("离职") : QStringLiteral("在职"));
    });
    grid->setColumns({
        {.field = QStringLiteral("psno"), .title = QStringLiteral("员工编码")},
        {.field = QStringLiteral("psname"), .title = QStringLiteral("员工姓名")},
        {.field = QStringLiteral("hlpcode"), .title = QStringLiteral("拼音简码")},
        {.field = QStringLiteral("bmname"), .title = QStringLiteral("所属部门"), .width = 100},
        {.field = QStringLiteral("tprice"), .title = QStringLiteral("计时单价")},
        {.field = QStringLiteral("job"), .title = QStringLiteral("职务")},
        {.field = QStringLiteral("sex"), .title = QStringLiteral("性别"), .width = 40},
        {.field = QStringLiteral("age"), .title = QStringLiteral("年龄"), .width = 40},
        {.field = QStringLiteral("birthday"), .title = QStringLiteral("出生日期"), .width = 90},
        {.field = QStringLiteral("degree"), .title = QStringLiteral("学历")},
        {.field = QStringLiteral("sfz"), .title = QStringLiteral("身份证号"), .width = 140},
        {.field = QStringLiteral("bankname"), .title = QStringLiteral("开户银行"), .width = 110},
        {.field = QStringLiteral("bankacct"), .title = QStringLiteral("银行账号"), .width = 150},
        {.field = QStringLiteral("phone"), .title = QStringLiteral("电话"), .width = 100},
        {.field = QStringLiteral("addr"), .title = QStringLiteral("地址"), .width = 140},
        {.field = QStringLiteral("state_desc"), .title = QStringLiteral("状态"), .width = 50},
        {.field = QStringLiteral("mm"), .title = QStringLiteral("备注"), .width = 120},
    });
    grid->setRedRows(isLeft);
    AddToolButton(QStringLiteral("btnBadge"), QStringLiteral("打印工牌"), QStyle::SP_FileDialogContentsView, [this] {
        // The cards are built from the data set as it is currently loaded.
        TfrmBadgePrint dialog(BadgeCards(*cds), this);
        dialog.exec();
    });
    SetDeleteQuestion(QStringLiteral("确定要删除吗？"));
    // Departs changes are watched too, since each row shows its department's name in bmname; rows
    // are matched by psno.
    WatchChanges({RecordKind::Persons, RecordKind::Departs}, QStringLiteral("psno"));
    UseRecordHistory(History::Kind::Person, QStringLiteral("psno"), QStringLiteral("psname"));
}

// The people shown are those of the department selected in the tree.
ResultSet TfrmPerson::LoadRows() { return GetPersonList(SelectedCategory(), -1); }
