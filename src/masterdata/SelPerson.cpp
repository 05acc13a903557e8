/*
 * Employee picker and employee lookup source. personSetup describes the grid, the rows
 * (SearchPerson with empty text), text filtering on psno, psname and hlpcode, and a department
 * tree matched through bmno. TfrmSelPerson reloads on employee or department changes and reads
 * code, name, department and hourly price from the selected row. PersonLookup pairs SearchPerson
 * for typed text with this picker.
 */
#include "masterdata/SelPerson.h"

#include "services/Departs.h"
#include "services/Persons.h"

namespace {

PickerSetup personSetup()
{
    return {
        .title = QStringLiteral("选择员工"),
        .searchLabel = QStringLiteral("输入编码、姓名"),
        .listCaption = QStringLiteral("员工列表(F3)"),
        .columns = {
            {.field = QStringLiteral("psno"), .title = QStringLiteral("员工编码")},
            {.field = QStringLiteral("psname"), .title = QStringLiteral("员工姓名")},
            {.field = QStringLiteral("bmno"), .title = QStringLiteral("部门编码")},
            {.field = QStringLiteral("bmname"), .title = QStringLiteral("部门名称"), .width = 100},
            {.field = QStringLiteral("tprice"), .title = QStringLiteral("计时单价"), .format = QStringLiteral("0.00")},
            {.field = QStringLiteral("sex"), .title = QStringLiteral("性别"), .width = 40},
            {.field = QStringLiteral("age"), .title = QStringLiteral("年龄"), .width = 40},
            {.field = QStringLiteral("birthday"), .title = QStringLiteral("出生日期"), .width = 90},
            {.field = QStringLiteral("degree"), .title = QStringLiteral("学历")},
            {.field = QStringLiteral("sfz"), .title = QStringLiteral("身份证号"), .width = 140},
            {.field = QStringLiteral("phone"), .title = QStringLiteral("电话"), .width = 100},
            {.field = QStringLiteral("addr"), .title = QStringLiteral("地址"), .width = 140},
            {.field = QStringLiteral("mm"), .title = QStringLiteral("备注"), .width = 120},
        },
        // The same rows a typed lookup finds, so the picker it opens shows them all.
        .loadRows = [] { return SearchPerson(QString(), 0); },
        .searchFields = {QStringLiteral("psno"), QStringLiteral("psname"), QStringLiteral("hlpcode")},
        .treeCaption = QStringLiteral("部门(F2)"),
        .rootCaption = QStringLiteral("全部部门"),
        .codeKind = QStringLiteral("DEPART"),
        .loadCategories = [] { return GetDepartList(0); },
        .categoryCodeColumn = QStringLiteral("bmno"),
        .categoryNameColumn = QStringLiteral("bmname"),
        .categoryField = QStringLiteral("bmno"),
    };
}

} // namespace

TfrmSelPerson::TfrmSelPerson(QWidget* owner) : TfrmPickerBase(personSetup(), owner)
{
    setObjectName(QStringLiteral("frmSelPerson"));
    // Departments are watched as well, because the tree and the bmname column come from them.
    WatchChanges({RecordKind::Persons, RecordKind::Departs});
}

QString TfrmSelPerson::SelectedPsno() const { return SelectedRow().value(QStringLiteral("psno")).toString(); }
QString TfrmSelPerson::SelectedPsname() const { return SelectedRow().value(QStringLiteral("psname")).toString(); }
QString TfrmSelPerson::SelectedBmno() const { return SelectedRow().value(QStringLiteral("bmno")).toString(); }
QString TfrmSelPerson::SelectedBmname() const { return SelectedRow().value(QStringLiteral("bmname")).toString(); }
// A missing or non-numeric price becomes 0.
double TfrmSelPerson::SelectedTprice() const { return SelectedRow().value(QStringLiteral("tprice")).toDouble(); }

LookupSource PersonLookup()
{
    return {
        .codeField = QStringLiteral("psno"),
        .nameField = QStringLiteral("psname"),
        .pick = [](QWidget* owner, const QString& text) {
            TfrmSelPerson picker(owner);
            return RunPicker(picker, text);
        },
        .search = [](const QString& text) { return SearchPerson(text, 0); },
    };
}
