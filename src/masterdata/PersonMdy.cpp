#include "masterdata/PersonMdy.h"

#include "kit/DateField.h"
#include "kit/FormKit.h"
#include "kit/LookupField.h"
#include "masterdata/SelDepart.h"
#include "masterdata/SelItem.h"
#include "platform/ClientDataSet.h"
#include "platform/DisplayFormat.h"
#include "platform/Numbers.h"
#include "platform/Pinyin.h"
#include "platform/widgets/GridColumn.h"
#include "platform/widgets/Messages.h"
#include "services/CodeScheme.h"
#include "services/Persons.h"
#include "store/CatalogueRows.h"
#include "store/DBFun.h"

#include <QAction>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfrmPersonMdy::TfrmPersonMdy(QWidget* owner) : TEntryDialog(owner)
{
    setObjectName(QStringLiteral("frmPersonMdy"));
    setWindowTitle(QStringLiteral("员工详情"));

    edtNo = MakeEdit(QStringLiteral("edtNo"), this, 20);
    edtName = MakeEdit(QStringLiteral("edtName"), this, 30);
    edtHlpcode = MakeEdit(QStringLiteral("edtHlpcode"), this, 30);
    edtBm = new LookupField(DepartLookup(), this);
    edtBm->setObjectName(QStringLiteral("edtBm"));
    // The department is chosen, never typed: the field says so by its colour.
    edtBm->setStyleSheet(QStringLiteral("QLineEdit { background: %1; }").arg(InfoColour().name()));
    edtPrice = MakeDecimalEdit(QStringLiteral("edtPrice"), this, 5);
    edtPrice->setText(QStringLiteral("0"));
    edtJob = MakeEdit(QStringLiteral("edtJob"), this, 30);
    QAction* pickJob = edtJob->addAction(style()->standardIcon(QStyle::SP_FileDialogContentsView),
                                         QLineEdit::TrailingPosition);
    pickJob->setObjectName(QStringLiteral("actPickJob"));
    cboSex = new QComboBox(this);
    cboSex->setObjectName(QStringLiteral("cboSex"));
    cboSex->addItems({QString(), QStringLiteral("男"), QStringLiteral("女")});
    edtAge = MakeWholeNumberEdit(QStringLiteral("edtAge"), this, 3);
    edtBirthday = new DateField(this);
    edtBirthday->setObjectName(QStringLiteral("edtBirthday"));
    edtDegree = MakeEdit(QStringLiteral("edtDegree"), this, 20);
    edtSfz = MakeEdit(QStringLiteral("edtSfz"), this, 18);
    edtPhone = MakeEdit(QStringLiteral("edtPhone"), this, 30);
    edtAddr = MakeEdit(QStringLiteral("edtAddr"), this, 100);
    edtMm = MakeEdit(QStringLiteral("edtMm"), this, 100);
    cboState = new QComboBox(this);
    cboState->setObjectName(QStringLiteral("cboState"));
    cboState->addItem(QStringLiteral("在职"), 0);
    cboState->addItem(QStringLiteral("离职"), 1);

    auto* fields = new QGridLayout;
    fields->setHorizontalSpacing(10);
    fields->setVerticalSpacing(8);
    const auto put = [&](int row, int col, const QString& caption, QWidget* field, int span = 1) {
        fields->addWidget(MakeLabel(caption, this), row, col * 2);
        fields->addWidget(field, row, col * 2 + 1, 1, span);
    };
    put(0, 0, QStringLiteral("员工编码"), edtNo);
    put(0, 1, QStringLiteral("员工姓名"), edtName);
    put(1, 0, QStringLiteral("拼音简码"), edtHlpcode);
    put(1, 1, QStringLiteral("所属部门"), edtBm);
    put(2, 0, QStringLiteral("计时单价"), edtPrice);
    put(2, 1, QStringLiteral("职务"), edtJob);
    put(3, 0, QStringLiteral("性  别"), cboSex);
    put(3, 1, QStringLiteral("年龄"), edtAge);
    put(4, 0, QStringLiteral("出生日期"), edtBirthday);
    put(4, 1, QStringLiteral("学历"), edtDegree);
    put(5, 0, QStringLiteral("身份证号"), edtSfz);
    put(5, 1, QStringLiteral("电    话"), edtPhone);
    put(6, 0, QStringLiteral("地    址"), edtAddr, 3);
    put(7, 0, QStringLiteral("备    注"), edtMm, 3);
    put(8, 0, QStringLiteral("状    态"), cboState);
    fields->setColumnStretch(1, 1);
    fields->setColumnStretch(3, 1);

    btnSave = MakeDialogButton(QStringLiteral("btnSave"), QStringLiteral("保存(&S)"), this);
    btnClose = MakeDialogButton(QStringLiteral("btnClose"), QStringLiteral("关闭(&E)"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnSave);
    buttons->addWidget(btnClose);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 18, 20, 14);
    column->setSpacing(16);
    column->addLayout(fields);
    column->addLayout(buttons);
    setFixedSize(520, 400);

    QWidget* order[] = {edtNo, edtName, edtHlpcode, edtBm, edtPrice, edtJob, cboSex, edtAge, edtBirthday,
                        edtDegree, edtSfz, edtPhone, edtAddr, edtMm, cboState, btnSave, btnClose};
    for (size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);
    // Department and state usually repeat from one employee to the next.
    SetClearedFields({edtNo, edtHlpcode, edtName, edtPrice, edtJob, cboSex, edtAge, edtBirthday, edtDegree, edtSfz,
                      edtPhone, edtAddr, edtMm});

    edtJob->installEventFilter(this);
    connect(edtName, &QLineEdit::textEdited, this, &TfrmPersonMdy::edtNameEdited);
    connect(pickJob, &QAction::triggered, this, &TfrmPersonMdy::edtJobPick);
    connect(btnSave, &QPushButton::clicked, this, &TfrmPersonMdy::btnSaveClick);
    connect(btnClose, &QPushButton::clicked, this, &TfrmPersonMdy::btnCloseClick);
}

void TfrmPersonMdy::AppendTo(ClientDataSet* list, const QString& departCaption)
{
    StartAdd(list, QStringLiteral("添加员工信息"));
    oldPsno_.clear();
    edtBm->setValue(CodeOfCaption(departCaption), NameOfCaption(departCaption));
    edtNo->setFocus();
}

void TfrmPersonMdy::CopyFrom(ClientDataSet* list, const TPerson& person)
{
    StartAdd(list, QStringLiteral("添加员工信息"));
    fill(person);
    oldPsno_.clear();
    edtNo->clear();
    edtNo->setFocus();
}

void TfrmPersonMdy::Change(ClientDataSet* list, const TPerson& person)
{
    StartChange(list, QStringLiteral("修改员工信息"));
    fill(person);
    edtNo->setFocus();
}

void TfrmPersonMdy::fill(const TPerson& person)
{
    oldPsno_ = person.psno;
    edtNo->setText(person.psno);
    edtName->setText(person.psname);
    edtHlpcode->setText(person.hlpcode);
    edtBm->setValue(person.bmno, person.bmname);
    edtPrice->setText(PlainNumberText(person.tprice));
    edtJob->setText(person.job);
    // A sex stored by an import in other words is kept, not lost on the next save.
    if (cboSex->findText(person.sex) < 0)
        cboSex->addItem(person.sex);
    cboSex->setCurrentIndex(cboSex->findText(person.sex));
    edtAge->setText(QString::number(person.age));
    edtBirthday->setDateText(person.birthday);
    edtDegree->setText(person.degree);
    edtSfz->setText(person.sfz);
    edtPhone->setText(person.phone);
    edtAddr->setText(person.addr);
    edtMm->setText(person.mm);
    cboState->setCurrentIndex(person.xstate == 1 ? 1 : 0);
}

void TfrmPersonMdy::edtNameEdited(const QString& name) { edtHlpcode->setText(MakeHlpCode(name)); }

void TfrmPersonMdy::edtJobPick()
{
    TfrmSelItem picker(this);
    picker.ItemType = QString::fromLatin1(kItemTypeJob);
    if (picker.exec() == QDialog::Accepted && !picker.SelectedNo().isEmpty())
        edtJob->setText(picker.SelectedName());
}

bool TfrmPersonMdy::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == edtJob && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && edtJob->text().isEmpty()) {
            edtJobPick();
            return true;
        }
    }
    return TEntryDialog::eventFilter(watched, event);
}

bool TfrmPersonMdy::CheckEntry()
{
    // Reading a number the validator let through may still fail: shown, and the save stops.
    TPerson e;
    if (!Guard([&] { e = entry(); }))
        return false;
    if (const EntryProblem problem = PersonProblem(e))
        return Refuse(problem, {{QStringLiteral("psno"), edtNo}, {QStringLiteral("psname"), edtName},
                                {QStringLiteral("bmno"), edtBm}, {QStringLiteral("tprice"), edtPrice},
                                {QStringLiteral("age"), edtAge}});
    return CheckCode(edtNo, oldPsno_, CatalogueKind::Person);
}

TPerson TfrmPersonMdy::entry() const
{
    TPerson p;
    p.psno = edtNo->text().trimmed();
    p.psno2 = oldPsno_;
    p.psname = edtName->text().trimmed();
    p.hlpcode = edtHlpcode->text().trimmed();
    p.bmno = edtBm->code();
    p.bmname = edtBm->name();
    // The validators admit plain digits (and a decimal point for the price) only.
    p.tprice = StrToFloatOrZero(edtPrice->text());
    p.job = edtJob->text().trimmed();
    p.sex = cboSex->currentText();
    p.age = StrToIntOrZero(edtAge->text());
    p.birthday = edtBirthday->dateText();
    p.degree = edtDegree->text().trimmed();
    p.sfz = edtSfz->text().trimmed();
    p.phone = edtPhone->text().trimmed();
    p.addr = edtAddr->text().trimmed();
    p.mm = edtMm->text().trimmed();
    p.xstate = cboState->currentData().toInt();
    return p;
}

void TfrmPersonMdy::StoreEntry()
{
    const TPerson p = entry();
    if (IsAddMode())
        AddPerson(p);
    else
        UpdatePerson(p);
    stored_ = p;
}

void TfrmPersonMdy::UpdateList()
{
    ClientDataSet& list = *List();
    if (IsAddMode()) {
        PersonRows().appendRow(list, stored_);
        return;
    }
    const int row = list.locate(QStringLiteral("psno"), oldPsno_);
    if (row >= 0)
        PersonRows().setRow(list, row, stored_);
}

void TfrmPersonMdy::ClearField(QWidget* field)
{
    if (field == edtPrice)
        edtPrice->setText(QStringLiteral("0"));
    else if (field == cboSex)
        cboSex->setCurrentIndex(0);
    else if (field == edtBirthday)
        edtBirthday->clearDate();
    else
        TEntryDialog::ClearField(field);
}
