/*
 * Entry dialog for adding or changing one employee. The constructor creates the editors and passes
 * them to UseFields, which ties each editor to a database field and a TPerson member. personRules
 * gives the base class TCatalogueEntryOf the code members, the entry check and the add, update and
 * row functions it uses when saving. The job field is free text. Its trailing icon, or Enter while
 * it is empty, opens the job-title item picker and copies the chosen name in.
 */
#include "masterdata/PersonMdy.h"

#include "kit/DateField.h"
#include "kit/FormKit.h"
#include "kit/LookupField.h"
#include "masterdata/SelDepart.h"
#include "masterdata/SelItem.h"
#include "services/PersonPrivate.h"
#include "services/Persons.h"
#include "store/CatalogueRows.h"
#include "store/DBFun.h"

#include <QAction>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>

namespace {

// The state of a new employee's row is worked out by the list from its stored state.
CatalogueRules<TPerson> personRules()
{
    // code is the current psno. oldCode is psno2, the code before editing, which OldPsno returns
    // through OldCode. PersonEntryProblem checks the entry, and AddPerson or UpdatePerson stores
    // it. PersonRows supplies rows for the list.
    return {.kind = CatalogueKind::Person, .code = &TPerson::psno, .oldCode = &TPerson::psno2,
            .codeField = "psno", .problem = PersonEntryProblem, .add = AddPerson, .update = UpdatePerson,
            .rows = PersonRows};
}

} // namespace

TfrmPersonMdy::TfrmPersonMdy(QWidget* owner)
    : TCatalogueEntryOf(owner, QStringLiteral("frmPersonMdy"),
                        {QStringLiteral("员工详情"), QStringLiteral("添加员工信息"), QStringLiteral("修改员工信息")},
                        personRules())
{
    // edtNo, edtName and edtHlpcode are not declared here but are bound in UseFields below. This
    // call comes first so those editors exist when UseFields binds them.
    MakeNameEdits(20, 30, 30);
    auto* edtBm = MakeCategoryField(QStringLiteral("edtBm"), DepartLookup());
    // The price starts at "0", so an employee saved without touching this field gets zero, not an
    // empty value.
    auto* edtPrice = MakeDecimalEdit(QStringLiteral("edtPrice"), this, 5);
    edtPrice->setText(QStringLiteral("0"));
    edtJob = MakeEdit(QStringLiteral("edtJob"), this, 30);
    // The trailing icon is a QAction inside the line edit. It is connected to edtJobPick at the
    // end of the constructor.
    QAction* pickJob = edtJob->addAction(style()->standardIcon(QStyle::SP_FileDialogContentsView),
                                         QLineEdit::TrailingPosition);
    pickJob->setObjectName(QStringLiteral("actPickJob"));
    auto* cboSex = new QComboBox(this);
    cboSex->setObjectName(QStringLiteral("cboSex"));
    // The first entry is empty, so an employee can be saved with no sex recorded.
    cboSex->addItems({QString(), QStringLiteral("男"), QStringLiteral("女")});
    auto* edtAge = MakeWholeNumberEdit(QStringLiteral("edtAge"), this, 3);
    auto* edtBirthday = new DateField(this);
    edtBirthday->setObjectName(QStringLiteral("edtBirthday"));
    auto* edtDegree = MakeEdit(QStringLiteral("edtDegree"), this, 20);
    auto* edtSfz = MakeEdit(QStringLiteral("edtSfz"), this, 18);
    auto* edtPhone = MakeEdit(QStringLiteral("edtPhone"), this, 30);
    auto* edtAddr = MakeEdit(QStringLiteral("edtAddr"), this, 100);
    auto* edtMm = MakeEdit(QStringLiteral("edtMm"), this, 100);
    auto* edtBankName = MakeEdit(QStringLiteral("edtBankName"), this, 50);
    auto* edtBankAcct = MakeEdit(QStringLiteral("edtBankAcct"), this, 30);
    auto* cboState = new QComboBox(this);
    cboState->setObjectName(QStringLiteral("cboState"));
    // The item data 0 and 1 is the stored state, bound below to TPerson::xstate. Badge printing
    // skips state 1.
    cboState->addItem(QStringLiteral("在职"), 0);
    cboState->addItem(QStringLiteral("离职"), 1);

    // Two fields to a row; a sex stored by an import in other words is kept, not lost on the next save.
    UseFields({{QStringLiteral("员工编码"), {"psno", edtNo, &TPerson::psno}},
               {QStringLiteral("员工姓名"), {"psname", edtName, &TPerson::psname}},
               {QStringLiteral("拼音简码"), {"hlpcode", edtHlpcode, &TPerson::hlpcode}},
               {QStringLiteral("所属部门"), {"bmno", edtBm, &TPerson::bmno, &TPerson::bmname}},
               {QStringLiteral("计时单价"), {"tprice", edtPrice, &TPerson::tprice}},
               {QStringLiteral("职务"), {"job", edtJob, &TPerson::job}},
               {QStringLiteral("性  别"), {"sex", cboSex, &TPerson::sex}},
               {QStringLiteral("年龄"), {"age", edtAge, &TPerson::age}},
               {QStringLiteral("出生日期"), {"birthday", edtBirthday, &TPerson::birthday}},
               {QStringLiteral("学历"), {"degree", edtDegree, &TPerson::degree}},
               {QStringLiteral("身份证号"), {"sfz", edtSfz, &TPerson::sfz}},
               {QStringLiteral("电    话"), {"phone", edtPhone, &TPerson::phone}},
               {QStringLiteral("开户银行"), {"bankname", edtBankName, &TPerson::bankname}},
               {QStringLiteral("银行账号"), {"bankacct", edtBankAcct, &TPerson::bankacct}},
               {QStringLiteral("地    址"), {"addr", edtAddr, &TPerson::addr}, true},
               {QStringLiteral("备    注"), {"mm", edtMm, &TPerson::mm}, true},
               {QStringLiteral("状    态"), {"state", cboState, &TPerson::xstate}}},
              // Department and state usually repeat from one employee to the next.
              {.columns = 2, .size = {520, 440}, .kept = {edtBm, cboState}});

    // Without this filter, eventFilter would never see key presses on edtJob, and Enter-to-pick
    // would not work.
    edtJob->installEventFilter(this);
    connect(pickJob, &QAction::triggered, this, &TfrmPersonMdy::edtJobPick);
}

void TfrmPersonMdy::edtJobPick()
{
    TfrmSelItem picker(this);
    // ItemType must be set before exec, because the picker's FormShow loads GetItemList(ItemType).
    picker.ItemType = QString::fromLatin1(kItemTypeJob);
    // Only an accepted pick with a non-empty code changes the field. Cancelling keeps the current
    // text. The field receives the item's name, not its code.
    if (picker.exec() == QDialog::Accepted && !picker.SelectedNo().isEmpty())
        edtJob->setText(picker.SelectedName());
}

bool TfrmPersonMdy::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == edtJob && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Enter opens the picker only when the field is empty, and the key is then consumed. With
        // text already typed, Enter goes on to the base class like any other key.
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && edtJob->text().isEmpty()) {
            edtJobPick();
            return true;
        }
    }
    // All other events and widgets go to the base class filter.
    return TCatalogueEntryOf::eventFilter(watched, event);
}
