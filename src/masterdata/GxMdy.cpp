#include "masterdata/GxMdy.h"

#include "kit/FormKit.h"
#include "kit/LookupField.h"
#include "masterdata/SelGxType.h"
#include "masterdata/SelPerson.h"
#include "services/Gx.h"
#include "store/CatalogueRows.h"

#include <QLineEdit>

namespace {

// The category is chosen from the tree of categories in use, never typed.
LookupSource gxTypeLookup()
{
    return {
        .codeField = QStringLiteral("typeno"),
        .nameField = QStringLiteral("typename"),
        .pick = [](QWidget* owner, const QString&) {
            TfrmSelGxType picker(owner);
            return PickCategory(picker, owner, QStringLiteral("typeno"), QStringLiteral("typename"));
        },
    };
}

// The default worker is chosen from the employee picker, never typed.
LookupSource workerLookup()
{
    return {
        .codeField = QStringLiteral("psno"),
        .nameField = QStringLiteral("psname"),
        .pick = [](QWidget* owner, const QString&) {
            TfrmSelPerson picker(owner);
            return RunPicker(picker);
        },
    };
}

// The row of a new step shows the stored worker, also when there is none.
CatalogueRules<TGx> gxRules()
{
    return {.kind = CatalogueKind::Gx, .code = &TGx::gxno, .oldCode = &TGx::gxno2, .codeField = "gxno",
            .problem = GxProblem, .add = AddGx, .update = UpdateGx, .rows = GxRows,
            .newRow = {{QStringLiteral("state"), 0}, {QStringLiteral("state_desc"), QStringLiteral("正常")}}};
}

} // namespace

TfrmGxMdy::TfrmGxMdy(QWidget* owner)
    : TCatalogueEntryOf(owner, QStringLiteral("frmGxMdy"),
                        {QStringLiteral("工序详情"), QStringLiteral("添加工序信息"), QStringLiteral("修改工序信息")},
                        gxRules())
{
    MakeNameEdits(20, 50, 50);
    auto* edtType = MakeCategoryField(QStringLiteral("edtType"), gxTypeLookup());
    edtType->setClearKeys({});
    auto* edtUnit = MakeEdit(QStringLiteral("edtUnit"), this, 10);
    auto* edtPrice = MakeDecimalEdit(QStringLiteral("edtPrice"), this, 5);
    edtPrice->setText(QStringLiteral("0"));
    // Backspace or Delete takes the default worker off again.
    auto* edtPs = MakeChosenField(QStringLiteral("edtPs"), workerLookup());
    auto* edtMm = MakeEdit(QStringLiteral("edtMm"), this, 100);

    UseFields({{QStringLiteral("工序编码"), {"gxno", edtNo, &TGx::gxno}},
               {QStringLiteral("工序名称"), {"gxname", edtName, &TGx::gxname}},
               {QStringLiteral("拼音简码"), {"hlpcode", edtHlpcode, &TGx::hlpcode}},
               {QStringLiteral("所属类别"), {"typeno", edtType, &TGx::typeno, &TGx::typename_}},
               {QStringLiteral("计量单位"), {"unit", edtUnit, &TGx::xunit}},
               {QStringLiteral("工序单价"), {"price", edtPrice, &TGx::price}},
               {QStringLiteral("默认员工"), {"psno", edtPs, &TGx::psno, &TGx::psname}},
               {QStringLiteral("备    注"), {"mm", edtMm, &TGx::mm}}},
              // The category usually repeats from one step to the next.
              {.size = {380, 360}, .kept = {edtType}});
}
