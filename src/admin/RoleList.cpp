/*
 * Rights editor for every operator except the super operator: a combo of operators and two tabbed
 * check lists, one for menu rights and one for extra function rights. FormCreate loads both
 * catalogues into menus_ and funcs_ and adds one item per entry in the same order, so item i and
 * record i describe the same right. cboNameChange then ticks the items the chosen operator holds
 * and sets check on the matching records. Saving compares each tick with check and sends a vector
 * to its service only when a tick differs, then reloads the ticks. A ChangeWatch on operators
 * refills the combo and reloads ticks only when the shown operator is gone.
 */
#include "admin/RoleList.h"

#include "kit/ChangeWatch.h"
#include "kit/FormKit.h"
#include "kit/Guard.h"
#include "platform/widgets/Messages.h"
#include "services/Operators.h"
#include "services/Rights.h"
#include "store/Session.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QResizeEvent>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// A check list laid out in four columns, filled row by row.
class CheckList : public QListWidget {
public:
    // Left-to-right flow with wrapping fills row by row; resizeEvent sets the grid size that gives
    // four columns.
    explicit CheckList(const QString& name, QWidget* parent) : QListWidget(parent)
    {
        setObjectName(name);
        setFlow(QListView::LeftToRight);
        setWrapping(true);
        setResizeMode(QListView::Adjust);
        setUniformItemSizes(true);
        setSelectionMode(QAbstractItemView::SingleSelection);
        QFont bold = font();
        bold.setBold(true);
        setFont(bold);
    }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        // Each cell is a quarter of the viewport width less 4 pixels, at least 40: a 404-pixel
        // viewport gives 100, a 100-pixel one gives 24 and so 40; height is always 20.
        setGridSize(QSize(std::max(40, (viewport()->width() - 4) / 4), 20));
        QListWidget::resizeEvent(event);
    }
};

void addItem(QListWidget* list, const QString& text)
{
    auto* item = new QListWidgetItem(text, list);
    // No ItemIsEditable: only the tick can change, not the text.
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    item->setCheckState(Qt::Unchecked);
    item->setToolTip(text);   // a long entry does not fit its column
    item->setSizeHint(QSize(item->sizeHint().width(), 20));
}

void tickAll(QListWidget* list, bool ticked)
{
    for (int i = 0; i < list->count(); ++i)
        list->item(i)->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
}

bool ticked(const QListWidget* list, int i) { return list->item(i)->checkState() == Qt::Checked; }

// Saves the ticks that changed (the service logs it); a failure is shown and reported as false.
template <typename Record>
bool saveChanged(std::vector<Record>& records, const QListWidget* list,
                 void (*save)(const QString&, const std::vector<Record>&), const QString& operno)
{
    bool changed = false;
    // Walks only the indices both sides have; with equal sizes, as FormCreate makes them, every
    // record gets checknew.
    for (int i = 0; i < int(records.size()) && i < list->count(); ++i) {
        Record& r = records[std::size_t(i)];
        r.checknew = ticked(list, i);
        // The loop goes on after the first difference, because every checknew must be set before
        // the save.
        changed = changed || r.checknew != r.check;
    }
    // No difference means nothing is written, and it still counts as success.
    if (!changed)
        return true;
    // The whole vector is sent, each record with check as loaded and checknew as ticked now.
    return Guard([&] { save(operno, records); });
}

} // namespace

TfrmRoleList::TfrmRoleList(QWidget* owner) : TfrmInBase(owner)
{
    setObjectName(QStringLiteral("frmRoleList"));
    setWindowTitle(QStringLiteral("操作员权限设置"));

    auto* label = new QLabel(QStringLiteral("选择操作员"), this);
    cboName = new QComboBox(this);
    cboName->setObjectName(QStringLiteral("cboName"));
    cboName->setEditable(false);
    cboName->setFixedWidth(200);
    btnSelect = MakeDialogButton(QStringLiteral("btnSelect"), QStringLiteral("全选"), this);
    btnEmpty = MakeDialogButton(QStringLiteral("btnEmpty"), QStringLiteral("全清"), this);
    btnSave = MakeDialogButton(QStringLiteral("btnSave"), QStringLiteral("保存"), this);
    auto* top = new QHBoxLayout;
    top->addWidget(label);
    top->addWidget(cboName);
    top->addSpacing(16);
    top->addWidget(btnSelect);
    top->addWidget(btnEmpty);
    top->addWidget(btnSave);
    top->addStretch();

    pages = new QTabWidget(this);
    pages->setObjectName(QStringLiteral("PageControl1"));
    list = new CheckList(QStringLiteral("list"), pages);
    list2 = new CheckList(QStringLiteral("list2"), pages);
    pages->addTab(list, QStringLiteral("菜单权限"));
    pages->addTab(list2, QStringLiteral("附加权限"));

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(pages, 1);

    connect(cboName, &QComboBox::currentIndexChanged, this, [this] { cboNameChange(); });
    connect(btnSelect, &QPushButton::clicked, this, &TfrmRoleList::btnSelectClick);
    connect(btnEmpty, &QPushButton::clicked, this, &TfrmRoleList::btnEmptyClick);
    connect(btnSave, &QPushButton::clicked, this, &TfrmRoleList::btnSaveClick);
    // fillOperators returns true when the shown operator is still listed, and then unsaved ticks
    // stay as they are; otherwise the newly current operator's ticks are loaded.
    new ChangeWatch(this, {RecordKind::Operators}, [this] {
        if (!fillOperators())
            cboNameChange();
    });
}

void TfrmRoleList::FormCreate()
{
    pages->setCurrentIndex(0);
    // The combo is filled with signals blocked, so no ticks load here; cboNameChange runs at the
    // end, once both catalogues exist.
    fillOperators();
    list->clear();
    list2->clear();
    // A catalogue that fails to load stays empty, and saving then writes nothing for it.
    menus_ = {};
    // Guard's result is ignored: on failure menus_ stays empty and no items are added.
    Guard([this] { menus_ = GetMenuAry(); });
    for (const TMenu& m : menus_)
        addItem(list, m.modulename + QStringLiteral("->") + m.menuname);
    funcs_ = {};
    Guard([this] { funcs_ = GetMenu2Ary(); });
    for (const TMenu2& f : funcs_) {
        addItem(list2, f.modulename + QStringLiteral("->") + f.menuname + QStringLiteral("->") + f.funcname);
    }
    // Must follow both catalogue loads, since the tick loaders index items by catalogue position.
    cboNameChange();
}

// The code is kept beside the caption: a code holding "]" cannot be read back from "[code]name".
// Keeps the operator shown, and the ticks not yet saved, when the operators change elsewhere;
// the first operator when there is none or it is gone.
bool TfrmRoleList::fillOperators()
{
    const QString shown = shownOperNo();
    // Blocks currentIndexChanged while clearing and refilling, so cboNameChange does not run for
    // the passing indices.
    const QSignalBlocker quiet(cboName);
    cboName->clear();
    Guard([this] {
        const ResultSet rs = GetOperatorList();
        for (int r = 0; r < rs.rowCount(); ++r) {
            const QString code = rs.value(r, QStringLiteral("operno")).toString();
            // The super operator is left out, so his rights cannot be edited here.
            if (code == kSuperOperNo)
                continue;
            // The caption shows "[code]name" and the item data holds the bare code that
            // shownOperNo reads back; e.g. code A1, name B gives caption "[A1]B" and data "A1".
            cboName->addItem(QStringLiteral("[") + code + QStringLiteral("]") +
                                 rs.value(r, QStringLiteral("opername")).toString(),
                             code);
        }
    });
    // -1 when nothing was shown before or that code is no longer listed.
    const int again = shown.isEmpty() ? -1 : cboName->findData(shown);
    cboName->setCurrentIndex(again >= 0 ? again : (cboName->count() > 0 ? 0 : -1));
    return again >= 0;
}

QString TfrmRoleList::shownOperNo() const { return cboName->currentData().toString(); }

void TfrmRoleList::cboNameChange()
{
    // An empty caption means the combo has no operator.
    if (cboName->currentText().isEmpty())
        return;
    const QString operno = shownOperNo();
    loadMenuRights(operno);
    loadFuncRights(operno);
}

void TfrmRoleList::loadMenuRights(const QString& operno)
{
    // Everything is reset first, so rights missing from the result end unticked.
    tickAll(list, false);
    for (TMenu& m : menus_)
        m.check = false;
    Guard([&] {
        const ResultSet rs = GetRoleList(operno);
        for (int r = 0; r < rs.rowCount(); ++r) {
            const int menuid = rs.value(r, QStringLiteral("menuid")).toInt();
            for (int i = 0; i < int(menus_.size()); ++i) {
                if (menus_[std::size_t(i)].menuid == menuid) {
                    menus_[std::size_t(i)].check = true;
                    // Item i belongs to menus_[i] because FormCreate added items in catalogue
                    // order; a menuid that is not in the catalogue matches nothing.
                    list->item(i)->setCheckState(Qt::Checked);
                    break;
                }
            }
        }
    });
}

void TfrmRoleList::loadFuncRights(const QString& operno)
{
    tickAll(list2, false);
    for (TMenu2& f : funcs_)
        f.check = false;
    Guard([&] {
        const ResultSet rs = GetRoleList2(operno);
        for (int r = 0; r < rs.rowCount(); ++r) {
            const int menuid = rs.value(r, QStringLiteral("menuid")).toInt();
            const int funcid = rs.value(r, QStringLiteral("funcid")).toInt();
            for (int i = 0; i < int(funcs_.size()); ++i) {
                TMenu2& f = funcs_[std::size_t(i)];
                // A function right matches only on both menuid and funcid.
                if (f.menuid == menuid && f.funcid == funcid) {
                    f.check = true;
                    list2->item(i)->setCheckState(Qt::Checked);
                    break;
                }
            }
        }
    });
}

void TfrmRoleList::btnSelectClick()
{
    tickAll(list, true);
    tickAll(list2, true);
}

void TfrmRoleList::btnEmptyClick()
{
    tickAll(list, false);
    tickAll(list2, false);
}

void TfrmRoleList::btnSaveClick()
{
    if (cboName->currentText().isEmpty())
        return;
    bool held = false;
    // The right is checked for the logged-in operator, at the moment of saving.
    if (!Guard([&] { held = HasClassRight(CurrentOperNo, QStringLiteral("TfrmRoleList")); }))
        return;
    if (!held) {
        ShowInfo(QStringLiteral("无操作权限"));
        return;
    }
    const QString operno = shownOperNo();
    // Both saves are tried even if the first fails; each reports its own failure through Guard.
    const bool menusSaved = saveChanged(menus_, list, &SaveRoleList, operno);
    const bool funcsSaved = saveChanged(funcs_, list2, &SaveRoleList2, operno);
    // Reloads from the services so check matches what is stored; ticks that were not saved are
    // replaced.
    cboNameChange();
    // The success message needs both saves to succeed.
    if (menusSaved && funcsSaved)
        ShowInfo(QStringLiteral("权限保存成功"));
}
