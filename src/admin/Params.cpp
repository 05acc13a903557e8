/*
 * Settings dialog for the organisation name and eight on/off switches on one tab. switches() pairs
 * each box with a bool member of OfficeSettings. FormCreate copies stored settings into the boxes
 * through that list, and btnSaveClick copies them back out the same way. A new switch therefore
 * needs a box, a place in the layout and one entry there. The dialog accepts only after a
 * successful save; "退出" rejects without saving.
 */
#include "admin/Params.h"

#include "kit/FormKit.h"
#include "kit/Guard.h"
#include "platform/widgets/Messages.h"
#include "services/Settings.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// Sets an object name besides the caption the user sees.
QCheckBox* makeBox(const QString& name, const QString& caption, QWidget* parent)
{
    auto* box = new QCheckBox(caption, parent);
    box->setObjectName(name);
    return box;
}

} // namespace

TfrmParams::TfrmParams(QWidget* owner) : TfrmModalBase(owner)
{
    setObjectName(QStringLiteral("frmParams"));
    setWindowTitle(QStringLiteral("参数设置"));

    pages = new QTabWidget(this);
    pages->setObjectName(QStringLiteral("pages"));
    auto* basic = new QWidget(pages);
    basic->setObjectName(QStringLiteral("tabBasic"));
    pages->addTab(basic, QStringLiteral("基本参数"));

    edtDw = MakeEdit(QStringLiteral("edtDw"), basic, 100);
    edtDw->setMinimumWidth(260);
    chkOther = makeBox(QStringLiteral("chkOther"), QStringLiteral("是否允许修改他人数据"), basic);
    chkPrice = makeBox(QStringLiteral("chkPrice"), QStringLiteral("是否允许修改单价"), basic);
    chkPs = makeBox(QStringLiteral("chkPs"), QStringLiteral("多人计件录入是否允许调整人员"), basic);
    // The four entry modes share a group box laid out two by two.
    auto* modes = new QGroupBox(QStringLiteral("计件录入启用项目"), basic);
    chkDj = makeBox(QStringLiteral("chkDj"), QStringLiteral("按订单录入"), modes);
    chkSp = makeBox(QStringLiteral("chkSp"), QStringLiteral("按产品录入"), modes);
    chkGx = makeBox(QStringLiteral("chkGx"), QStringLiteral("按工序录入"), modes);
    chkTm = makeBox(QStringLiteral("chkTm"), QStringLiteral("计时工资"), modes);
    chkOver = makeBox(QStringLiteral("chkOver"), QStringLiteral("工序总数量超过订单是否继续"), basic);

    auto* modesLayout = new QGridLayout(modes);
    modesLayout->addWidget(chkDj, 0, 0);
    modesLayout->addWidget(chkSp, 0, 1);
    modesLayout->addWidget(chkGx, 1, 0);
    modesLayout->addWidget(chkTm, 1, 1);

    auto* dw = new QHBoxLayout;
    dw->addWidget(new QLabel(QStringLiteral("使用单位名称"), basic));
    dw->addWidget(edtDw, 1);
    auto* basicLayout = new QVBoxLayout(basic);
    basicLayout->setContentsMargins(16, 16, 16, 16);
    basicLayout->setSpacing(10);
    basicLayout->addLayout(dw);
    basicLayout->addWidget(chkOther);
    basicLayout->addWidget(chkPrice);
    basicLayout->addWidget(chkPs);
    basicLayout->addWidget(modes);
    basicLayout->addWidget(chkOver);
    basicLayout->addStretch();

    btnSave = MakeDialogButton(QStringLiteral("btnSave"), QStringLiteral("保存"), this);
    btnClose = MakeDialogButton(QStringLiteral("btnClose"), QStringLiteral("退出"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnSave);
    buttons->addWidget(btnClose);
    buttons->addStretch();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(12);
    layout->addWidget(pages);
    layout->addLayout(buttons);

    connect(btnSave, &QPushButton::clicked, this, &TfrmParams::btnSaveClick);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
}

// Member pointers let one list serve both directions: box->setChecked(stored.*field) reads,
// edited.*field = ... writes; e.g. the entry for chkTm shows and sets timeWageEntry.
QList<std::pair<QCheckBox*, bool OfficeSettings::*>> TfrmParams::switches() const
{
    return {{chkOther, &OfficeSettings::allowEditOthers}, {chkPrice, &OfficeSettings::priceEditable},
            {chkPs, &OfficeSettings::workersEditable},    {chkDj, &OfficeSettings::entryByOrder},
            {chkSp, &OfficeSettings::entryByProduct},     {chkGx, &OfficeSettings::entryByStep},
            {chkTm, &OfficeSettings::timeWageEntry},      {chkOver, &OfficeSettings::overOrderGoesOn}};
}

void TfrmParams::FormCreate()
{
    // Each time the form is created it opens on the first tab with the name box focused.
    pages->setCurrentIndex(0);
    edtDw->setFocus();
    // Read without Guard here.
    const OfficeSettings stored = ReadOfficeSettings();
    edtDw->setText(stored.unitName);
    for (const auto& [box, field] : switches())
        box->setChecked(stored.*field);
}

void TfrmParams::btnSaveClick()
{
    OfficeSettings edited;
    // The name and every switch are taken from the widgets, not from the copy read in FormCreate.
    edited.unitName = edtDw->text();
    for (const auto& [box, field] : switches())
        edited.*field = box->isChecked();
    // On failure the dialog stays open with the edits still in place.
    if (!Guard([&] { SaveOfficeSettings(edited); }, Failure::SaveFailed))
        return;
    ShowInfo(QStringLiteral("参数已保存"));
    // Closes as accepted only after a successful save.
    accept();
}
