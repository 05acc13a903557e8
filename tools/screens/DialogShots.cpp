/*
 * Opens each form's dialogs in the order ShootDialogs lists, takes a picture of each and closes it
 * again, using the sample workshop's data to pick rows worth editing. Hosted forms are opened as
 * pages through Shots::OpenPage and removed by closing the host's last page. Modal dialogs go
 * through Shots::Modal, which pictures whatever dialog the given action brings up. Dialogs the
 * tool builds itself go through Shots::Dialog, or are shown non-modal and driven through their
 * buttons. A missing widget, row or dialog is recorded with Shots::Fail, and the run goes on with
 * the next picture.
 */
#include "DialogShots.h"

#include "Shots.h"

#include "admin/History.h"
#include "admin/Log.h"
#include "admin/Operator.h"
#include "kit/ListForm.h"
#include "kit/TreeEditor.h"
#include "masterdata/Goods.h"
#include "masterdata/Gx.h"
#include "masterdata/InputSl.h"
#include "masterdata/InputXs.h"
#include "masterdata/Item.h"
#include "masterdata/PersonMdy.h"
#include "masterdata/SelDepart.h"
#include "masterdata/SelGoods.h"
#include "masterdata/SelGoodsType.h"
#include "masterdata/SelGxType.h"
#include "masterdata/SelItem.h"
#include "masterdata/SelPerson.h"
#include "platform/ClientDataSet.h"
#include "kit/Guard.h"
#include "platform/Database.h"
#include "services/Persons.h"
#include "platform/widgets/DBGrid.h"
#include "platform/widgets/Messages.h"
#include "services/Tickets.h"
#include "production/DjData.h"
#include "production/JjDataList.h"
#include "production/JjWorkers.h"
#include "production/ScanJj.h"
#include "production/SelDj.h"
#include "production/SelGxOfWork.h"
#include "shell/Desc.h"
#include "kit/FormEvents.h"
#include "shell/Login.h"
#include "shell/LoginPwd.h"
#include "shell/PageHost.h"

#include <QAbstractButton>
#include <QAction>
#include <QCoreApplication>
#include <QDate>
#include <QDateTimeEdit>
#include <QFile>
#include <QTreeWidget>

namespace {

// Finds a descendant by object name. A null parent gives null, so callers may look up children
// before checking the form they came from.
template <typename T>
T* child(QObject* parent, const char* name)
{
    return parent ? parent->findChild<T*>(QString::fromLatin1(name)) : nullptr;
}

DBGrid* listGrid(QWidget* form) { return child<DBGrid>(form, "grid"); }
// Null when the form has no child named "grid"; callers then see no rows at all.
ClientDataSet* listRows(QWidget* form) { return listGrid(form) ? listGrid(form)->dataSet() : nullptr; }

// The sample's whole month in the form's date range, so that every kind of record is there to open.
void showMonth(QWidget* form, const SampleSummary& sample)
{
    // For month M the range runs from day 1 to the day before the first of month M+1. A 30-day
    // month therefore ends on the 30th, and December's end is reached by stepping back from the
    // next year's January.
    const QDate first(sample.year, sample.month, 1);
    if (auto* from = child<QDateTimeEdit>(form, "edtSDT"))
        from->setDate(first);
    if (auto* to = child<QDateTimeEdit>(form, "edtEDT"))
        to->setDate(first.addMonths(1).addDays(-1));
    // The refresh reloads the list for the new range, and Settle gives that load time to fill the
    // grid before any row is searched.
    if (auto* refresh = child<QAbstractButton>(form, "btnRefresh"))
        refresh->click();
    Settle();
}

// The first listed row whose fields have the given values, -1 when none has. A review state of 0
// stands for not reviewed, which a record written by an editor holds as NULL.
int rowWhere(QWidget* form, const std::vector<std::pair<QString, QString>>& fields)
{
    const ClientDataSet* rows = listRows(form);
    // A form without a grid or data set counts as having no rows, so the result is -1.
    for (int r = 0; rows && r < rows->rowCount(); ++r) {
        // With no fields given, all stays true and row 0 matches whenever the list has a row.
        // listEditors relies on this to ask whether the list is empty.
        bool all = true;
        for (const auto& [field, value] : fields) {
            const QVariant held = rows->value(r, field);
            // For check_state "0", a held NULL or 0 reads as 0 and matches, while 1 does not.
            // Every other field is compared as text.
            all = all && (field == QLatin1String("check_state") && value == QLatin1String("0") ? held.toInt() != 1
                                                                                                 : held.toString() == value);
        }
        if (all)
            return r;
    }
    return -1;
}

void selectRow(QWidget* form, int row)
{
    // A negative row, such as rowWhere's -1, leaves the selection unchanged. The shorter wait
    // still lets the selection's handlers run.
    if (DBGrid* grid = listGrid(form); grid && row >= 0)
        grid->setCurrentRow(row);
    Settle(50);
}

// A category without sub-categories, so that a new member may go there.
void selectLeafCategory(QWidget* form)
{
    auto* tree = child<QTreeWidget>(form, "tv");
    if (!tree)
        return;
    // The walk is pre-order, and the parent test skips top-level items, so the first childless
    // item below the top level is chosen. If there is none, nothing is selected.
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
        if ((*it)->parent() && (*it)->childCount() == 0) {
            tree->setCurrentItem(*it);
            break;
        }
    }
    Settle();
}

// "添加" on a list in the category the dialog fills in, then "修改" on the first row.
void listEditors(Shots& shots, TPageHost* host, const QString& cls, bool leafFirst)
{
    // The add is requested with row -1 and the change with row 0. The change is attempted whether
    // or not the list has rows.
    auto* form = qobject_cast<TListForm*>(shots.OpenPage(host, cls));
    if (!form)
        return;
    if (leafFirst)
        selectLeafCategory(form);
    shots.Modal(cls + QStringLiteral(" 添加"), [&] { form->EditRow(-1); });
    // Row 0 is selected only in a list with at least one row, since rowWhere with no fields gives
    // 0 exactly then.
    if (rowWhere(form, {}) >= 0)
        selectRow(form, 0);
    shots.Modal(cls + QStringLiteral(" 修改"), [&] { form->EditRow(0); });
    host->ClosePage(host->count() - 1);
}

// The tree editors edit in their own page: the page is pictured with the edit panel open.
void treeEditor(Shots& shots, TPageHost* host, const QString& cls)
{
    auto* form = qobject_cast<TTreeEditor*>(shots.OpenPage(host, cls));
    // child tolerates a null form, so both results are checked together.
    auto* tree = child<QTreeWidget>(form, "tv");
    if (!form || !tree)
        return;
    // A new category under the first one with sub-categories; a change of one of those.
    QTreeWidgetItem* parent = nullptr;
    QTreeWidgetItem* leaf = nullptr;
    // In one pre-order walk, parent becomes the first item below the top level that has children,
    // and leaf the first childless item at least two levels deep.
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
        if (!parent && (*it)->parent() && (*it)->childCount() > 0)
            parent = *it;
        if (!leaf && (*it)->parent() && (*it)->parent()->parent() && (*it)->childCount() == 0)
            leaf = *it;
    }
    // Each edit is cancelled after its picture, so the panel is closed before the next item is
    // selected.
    if (parent) {
        tree->setCurrentItem(parent);
        Settle(50);
        form->btnAppendClick();
        Settle();
        shots.SavePage(cls + QStringLiteral("-add"));
        form->btnCancelClick();
    }
    if (leaf) {
        tree->setCurrentItem(leaf);
        Settle(50);
        form->btnMdyClick();
        Settle();
        shots.SavePage(cls + QStringLiteral("-change"));
        form->btnCancelClick();
    }
    // A single missing item is reported, but the other item's picture is still taken.
    if (!parent || !leaf)
        shots.Fail(cls + QStringLiteral(": no category to add under or to change"));
    host->ClosePage(host->count() - 1);
}

// The factor dialog of the first worker in a shared record's editor.
void shareFactor(Shots& shots, QDialog* editor)
{
    // Only the first TJjWorkers in the editor, and the first grid inside it, are looked at.
    auto* workers = editor->findChild<TJjWorkers*>();
    auto* grid = workers ? workers->findChild<DBGrid*>() : nullptr;
    if (!grid || grid->dataSet()->rowCount() == 0)
        return shots.Fail(QStringLiteral("shared editor: no workers"));
    grid->setCurrentRow(0);
    // This runs inside the outer editor's Modal, so the editor stays open under the factor dialog.
    // The "-share" suffix names the picture in place of an -add or -change mode.
    shots.Modal(QStringLiteral("分配系数"), [&] { workers->btnMdyPsClick(); }, QStringLiteral("-share"));
}

// Each editor of a piece-work list, adding and changing a record of its kind.
void pieceWorkEditors(Shots& shots, TPageHost* host, const SampleSummary& sample, const QString& cls, bool shared)
{
    auto* form = qobject_cast<TJjDataList*>(shots.OpenPage(host, cls));
    if (!form)
        return;
    showMonth(form, sample);
    shots.SavePage(cls + QStringLiteral("-month"));
    struct Kind {
        JjKind kind;
        const char* jjtype;
    };
    // Each JjKind is paired with the jjtype value its list rows are searched by. Shared lists skip
    // the Time kind.
    const Kind kinds[] = {{JjKind::Order, "201"}, {JjKind::Product, "202"}, {JjKind::Step, "203"}, {JjKind::Time, "204"}};
    for (const Kind& k : kinds) {
        if (shared && k.kind == JjKind::Time)
            continue;
        // Pictures and failures are named by class and jjtype, as in "TfrmJjData2 202 修改".
        const QString what = cls + QLatin1Char(' ') + QLatin1String(k.jjtype);
        shots.Modal(what + QStringLiteral(" 添加"), [&] { form->AddRecord(k.kind); });
        // Only a row of this jjtype whose check_state is not 1 is opened for change. Without one,
        // the kind's change is reported and skipped.
        const int row = rowWhere(form, {{QStringLiteral("jjtype"), QLatin1String(k.jjtype)},
                                        {QStringLiteral("check_state"), QStringLiteral("0")}});
        if (row < 0) {
            shots.Fail(what + QStringLiteral(": no unreviewed record to change"));
            continue;
        }
        selectRow(form, row);
        // Only the shared list's Step editor gets the factor dialog pictured inside it.
        const bool factor = shared && k.kind == JjKind::Step;
        shots.Modal(what + QStringLiteral(" 修改"), [&] { form->EditRow(row); }, {},
                    [&](QDialog* editor) {
                        if (factor)
                            shareFactor(shots, editor);
                    });
    }
    host->ClosePage(host->count() - 1);
}

void orderForms(Shots& shots, TPageHost* host, const SampleSummary& sample)
{
    auto* form = qobject_cast<TfrmDjData*>(shots.OpenPage(host, QStringLiteral("TfrmDjData")));
    if (!form)
        return;
    showMonth(form, sample);
    shots.Modal(QStringLiteral("订单 添加"), [&] { form->EditRow(-1); });
    // An open order with records: its number is kept, its product and quantity too.
    const int row = rowWhere(form, {{QStringLiteral("check_state"), QStringLiteral("0")}});
    if (row < 0)
        return shots.Fail(QStringLiteral("TfrmDjData: no unreviewed order"));
    selectRow(form, row);
    shots.Modal(QStringLiteral("订单 修改"), [&] { form->EditRow(row); });
    // ShowLines fills gridGx with the order's lines. Row 0 is selected so the line change dialog
    // has a line to open.
    form->ShowLines();
    Settle();
    if (auto* lines = child<DBGrid>(form, "gridGx"); lines && lines->dataSet()->rowCount() > 0)
        lines->setCurrentRow(0);
    shots.SavePage(QStringLiteral("TfrmDjData-lines"));
    shots.Modal(QStringLiteral("订单工序 修改"), [&] { form->btnMdyGxClick(); }, QStringLiteral("-orderline"));
    shots.Modal(QStringLiteral("订单工序 添加"), [&] { form->btnAddGxClick(); });
    // The order cut into bundles: its tickets, the line counts, a scan of two stubs.
    const int pid = listRows(form)->value(row, QStringLiteral("pid")).toInt();
    QString firstStub;
    try {
        // Cutting and reading stubs may throw. The failure is recorded and the print dialog is
        // still pictured, with firstStub left empty.
        CutBundles(pid, 10);
        const std::vector<TicketStub> stubs = GetTicketStubs(pid);
        if (!stubs.empty())
            firstStub = stubs.front().code;
    } catch (const std::exception& e) {
        shots.Fail(QStringLiteral("菲票分扎：") + QString::fromUtf8(e.what()));
    }
    shots.Modal(QStringLiteral("打印菲票"), [&] { form->btnPrintTicketClick(); });
    host->ClosePage(host->count() - 1);
    if (auto* scan = qobject_cast<TfrmScanJj*>(shots.OpenPage(host, QStringLiteral("TfrmScanJj")))) {
        // The first person whose state is 0 or NULL, by psno, is scanned before the ticket stubs.
        Query worker(QStringLiteral("select psno from person where coalesce(state, 0) = 0 order by psno"));
        worker.exec();
        if (worker.next())
            scan->Scan(worker.value(0).toString());
        scan->Scan(firstStub);
        scan->Scan(firstStub);   // the second time refused
        // One picture is taken after all three scans.
        Settle();
        shots.SavePage(QStringLiteral("TfrmScanJj-scans"));
        host->ClosePage(host->count() - 1);
    }
}

void goodsForms(Shots& shots, TPageHost* host)
{
    // listEditors closes its page, so the goods list is opened again for the route pictures.
    listEditors(shots, host, QStringLiteral("TfrmGoods"), true);
    auto* form = qobject_cast<TfrmGoods*>(shots.OpenPage(host, QStringLiteral("TfrmGoods")));
    if (!form)
        return;
    // Row 0 is selected without checking that the list has rows.
    selectRow(form, 0);
    form->ShowRoute();
    Settle();
    if (auto* lines = child<DBGrid>(form, "gridGx"); lines && lines->dataSet()->rowCount() > 0)
        lines->setCurrentRow(0);
    shots.SavePage(QStringLiteral("TfrmGoods-route"));
    shots.Modal(QStringLiteral("工艺路线 修改"), [&] { form->btnMdyGxClick(); }, QStringLiteral("-route"));
    shots.Modal(QStringLiteral("工艺路线 添加"), [&] { form->btnAddGxClick(); });
    shots.Modal(QStringLiteral("复制工序"), [&] { form->btnCopyClick(); });
    host->ClosePage(host->count() - 1);
}

void stepForms(Shots& shots, TPageHost* host)
{
    listEditors(shots, host, QStringLiteral("TfrmGx"), true);
    auto* form = qobject_cast<TfrmGx*>(shots.OpenPage(host, QStringLiteral("TfrmGx")));
    if (!form)
        return;
    // The first step with workers of its own.
    const ClientDataSet* rows = listRows(form);
    auto* workers = child<DBGrid>(form, "gridGx");
    // Each step row is selected and its workers reloaded until one has workers. If none does, the
    // last row stays selected and the empty grid is pictured.
    for (int r = 0; rows && workers && r < rows->rowCount(); ++r) {
        selectRow(form, r);
        form->btnRef2Click();
        Settle(50);
        if (workers->dataSet()->rowCount() > 0) {
            workers->setCurrentRow(0);
            break;
        }
    }
    shots.SavePage(QStringLiteral("TfrmGx-workers"));
    shots.Modal(QStringLiteral("工序员工 修改"), [&] { form->btnMdyPsClick(); }, QStringLiteral("-stepworker"));
    shots.Modal(QStringLiteral("工序员工 添加"), [&] { form->btnAddPsClick(); });
    host->ClosePage(host->count() - 1);
}

void employeeForms(Shots& shots, TPageHost* host)
{
    auto* form = qobject_cast<TListForm*>(shots.OpenPage(host, QStringLiteral("TfrmPerson")));
    if (!form)
        return;
    // A leaf category is chosen first so the add dialog has a category to place the new employee
    // in.
    selectLeafCategory(form);
    shots.Modal(QStringLiteral("员工 添加"), [&] { form->EditRow(-1); });
    selectRow(form, 0);
    // The job picker is opened from inside the open employee dialog, as a nested Modal.
    shots.Modal(QStringLiteral("员工 修改"), [&] { form->EditRow(0); }, {}, [&](QDialog* dialog) {
        if (auto* person = qobject_cast<TfrmPersonMdy*>(dialog))
            shots.Modal(QStringLiteral("职务"), [&] { person->edtJobPick(); });
    });
    // Badge printing is pictured only when the button exists; a missing button is not reported.
    if (auto* badge = child<QAbstractButton>(form, "btnBadge"))
        shots.Modal(QStringLiteral("打印工牌"), [&] { badge->click(); }, QStringLiteral("-badges"));
    host->ClosePage(host->count() - 1);
}

// The modal catalogue editors keep their rows in a grid; a new row and a changed one are pictured.
void itemEditor(Shots& shots, QWidget* owner)
{
    // The form is built on the stack and shown non-modal, so its buttons can be called directly
    // instead of waiting in exec. It is destroyed when the function returns.
    TfrmItem form(owner);
    RunFormCreate(&form);
    form.setWindowModality(Qt::NonModal);
    form.show();
    Settle();
    form.btnAppendClick();
    Settle();
    shots.Save(&form, QStringLiteral("TfrmItem-add"));
    // Cancelling between the two pictures means the change starts from a closed edit.
    form.btnCancelClick();
    form.btnMdyClick();
    Settle();
    shots.Save(&form, QStringLiteral("TfrmItem-change"));
    form.btnCancelClick();
    form.QDialog::done(QDialog::Rejected);
}

// One employee's history as his list's "变更记录" opens it: two saves of the employee first.
void recordHistory(Shots& shots, TPageHost* host)
{
    // The first employee by psno is used. With no employee, or no search result, nothing is
    // pictured.
    Query q(QStringLiteral("select psno from person order by psno limit 1"));
    q.exec();
    if (!q.next())
        return;
    const QString psno = q.value(0).toString();
    ResultSet rows = SearchPerson(psno, -1);
    if (rows.rowCount() == 0)
        return;
    // TPerson is filled from the search row, so the saves keep the other fields as found and
    // change tprice, phone and address.
    TPerson p;
    p.psno = psno;
    p.psname = rows.value(0, QStringLiteral("psname")).toString();
    p.bmno = rows.value(0, QStringLiteral("bmno")).toString();
    p.job = rows.value(0, QStringLiteral("job")).toString();
    p.sex = rows.value(0, QStringLiteral("sex")).toString();
    p.age = rows.value(0, QStringLiteral("age")).toInt();
    p.birthday = rows.value(0, QStringLiteral("birthday")).toString();
    p.degree = rows.value(0, QStringLiteral("degree")).toString();
    p.tprice = rows.value(0, QStringLiteral("tprice")).toDouble() + 1.5;
    p.phone = QStringLiteral("13800138000");
    p.addr = QStringLiteral("江苏省无锡市惠山区澄溪工业园区创业路十八号三号楼二单元五〇二室");
    Guard([&] { UpdatePerson(p); });
    // The second save changes tprice again, so the two saves differ from each other.
    p.tprice += 0.25;
    Guard([&] { UpdatePerson(p); });
    auto* history = qobject_cast<TfrmHistory*>(shots.OpenPage(host, QStringLiteral("TfrmHistory")));
    if (!history)
        return;
    // The arguments are the table, the key, and the label shown, which is the psno followed by the
    // name.
    history->ShowRecord(QStringLiteral("person"), psno, psno + QLatin1Char(' ') + p.psname);
    Settle();
    shots.SavePage(QStringLiteral("TfrmHistory-record"));
    host->ClosePage(host->count() - 1);
}

// The wage sheet calculated (its confirmation answered yes), then the dialogs it and the
// formula list open: the bank file of the month and the tax table.
void wageForms(Shots& shots, TPageHost* host)
{
    if (QWidget* sheet = shots.OpenPage(host, QStringLiteral("TfrmGzData"))) {
        if (auto* query = child<QAbstractButton>(sheet, "btnQuery"))
            query->click();
        Settle();
        auto* calc = child<QAbstractButton>(sheet, "btnCalc");
        if (!calc)
            return shots.Fail(QStringLiteral("TfrmGzData: no 计算保存"));
        // The main handler answers No to anything but an Ok box, which would decline the
        // calculation's confirmation. This handler answers Yes instead and is swapped back right
        // after the click.
        Messages::Handler previous = Messages::SetHandler([](const MessageRequest& m) {
            return m.buttons == MsgButtons::YesNo ? MsgAnswer::Yes : MsgAnswer::Ok;
        });
        calc->click();
        Messages::SetHandler(previous);
        Settle();
        shots.SavePage(QStringLiteral("TfrmGzData-calculated"));
        // The first employee's cells as the sheet's right-click "变更记录" opens them.
        auto* grid = child<DBGrid>(sheet, "grid");
        auto* cells = sheet->findChild<QAction*>(QStringLiteral("actHistory"));
        if (!grid || !cells)
            return shots.Fail(QStringLiteral("TfrmGzData: no 变更记录"));
        grid->setCurrentRow(0);
        // Comparing the page count before and after the trigger tells whether actHistory opened a
        // page. Only then is that page pictured and closed.
        const int pages = host->count();
        cells->trigger();
        Settle();
        if (host->count() > pages) {
            shots.SavePage(QStringLiteral("TfrmHistory-wagecells"));
            host->ClosePage(host->count() - 1);
        }
        if (auto* bank = child<QAbstractButton>(sheet, "btnBankFile"))
            shots.Modal(QStringLiteral("银行代发"), [&] { bank->click(); });
        else
            shots.Fail(QStringLiteral("TfrmGzData: no 银行代发"));
        // Closes the wage sheet's page.
        host->ClosePage(host->count() - 1);
    }
    if (QWidget* formulas = shots.OpenPage(host, QStringLiteral("TfrmGzgs"))) {
        if (auto* tax = child<QAbstractButton>(formulas, "btnTaxTable"))
            shots.Modal(QStringLiteral("个税税率表"), [&] { tax->click(); });
        else
            shots.Fail(QStringLiteral("TfrmGzgs: no 个税税率表"));
        host->ClosePage(host->count() - 1);
    }
}

void operatorForms(Shots& shots, TPageHost* host, QWidget* owner)
{
    {
        // The dialog lives in its own block, so it is destroyed before the log page opens.
        TfrmOperator form(owner);
        RunFormCreate(&form);
        form.setWindowModality(Qt::NonModal);
        form.show();
        Settle();
        shots.Modal(QStringLiteral("操作员 添加"), [&] { form.btnAppendClick(); });
        form.QDialog::done(QDialog::Rejected);
    }
    auto* log = qobject_cast<TfrmLog*>(shots.OpenPage(host, QStringLiteral("TfrmLog")));
    if (!log)
        return;
    shots.Modal(QStringLiteral("操作员选择"), [&] { log->edtOperButtonClick(); });
    host->ClosePage(host->count() - 1);
    recordHistory(shots, host);
}

// An order with records against it and its product, for the pickers that work within one.
struct OrderOfSample {
    QString djno;
    QString spno;
};

OrderOfSample orderWithRecords()
{
    // Finds the first order by pid that has at least one jjdata row against its djno. When there
    // is none, both fields come back empty.
    Query q(QStringLiteral("select d.djno, d.spno from djdata d where exists "
                           "(select 1 from jjdata j where j.dj_djno = d.djno) order by d.pid"));
    q.exec();
    if (!q.next())
        return {};
    return {q.text(QStringLiteral("djno")), q.text(QStringLiteral("spno"))};
}

void pickers(Shots& shots, QWidget* owner)
{
    // RunFormCreate fills the picker as it would be on opening, before Shots::Dialog shows it,
    // pictures it and closes it.
    auto picture = [&](QDialog* dialog, const QString& name) {
        RunFormCreate(dialog);
        shots.Dialog(dialog, name);
    };
    {
        TfrmSelPerson d(owner);
        picture(&d, QStringLiteral("TfrmSelPerson"));
    }
    {
        TfrmSelGoods d(owner);
        picture(&d, QStringLiteral("TfrmSelGoods"));
    }
    {
        // The order picker lists nothing until something is typed.
        TfrmSelDj d(owner);
        d.setSearchText(QStringLiteral("PO"));
        picture(&d, QStringLiteral("TfrmSelDj"));
    }
    const OrderOfSample order = orderWithRecords();
    // The failure is reported, but both step pickers are still built, with the empty numbers.
    if (order.djno.isEmpty())
        shots.Fail(QStringLiteral("no order with records in the sample"));
    {
        TfrmSelGxOfDj d(order.djno, owner);
        picture(&d, QStringLiteral("TfrmSelGxOfDj"));
    }
    {
        TfrmSelGxOfSp d(order.spno, owner);
        picture(&d, QStringLiteral("TfrmSelGxOfSp"));
    }
    {
        // As the employee dialog opens it: on the department of the employee being changed.
        TfrmSelDepart d(owner);
        // Uses the department of the first employee by psno. Without one, the picker keeps its own
        // current row.
        Query q(QStringLiteral("select bmno from person order by psno limit 1"));
        q.exec();
        if (q.next())
            d.SetCurrentNo(q.text(QStringLiteral("bmno")));
        picture(&d, QStringLiteral("TfrmSelDepart"));
    }
    {
        TfrmSelGoodsType d(owner);
        picture(&d, QStringLiteral("TfrmSelGoodsType"));
    }
    {
        TfrmSelGxType d(owner);
        picture(&d, QStringLiteral("TfrmSelGxType"));
    }
}

void otherDialogs(Shots& shots, QWidget* owner)
{
    {
        // The login dialog is the only one in this function built without an owner.
        TfrmLogin d;
        RunFormCreate(&d);
        shots.Dialog(&d, QStringLiteral("TfrmLogin"));
    }
    {
        TfrmLoginPwd d(owner);
        RunFormCreate(&d);
        shots.Dialog(&d, QStringLiteral("TfrmLoginPwd"));
    }
    {
        // The import forms' "说明" shows one of the texts shipped beside the program.
        QFile text(QCoreApplication::applicationDirPath() + QStringLiteral("/desc/PersonImport.txt"));
        // A missing file ends otherDialogs after both login dialogs have been pictured.
        if (!text.open(QIODevice::ReadOnly))
            return shots.Fail(QStringLiteral("TfrmDesc: no desc/PersonImport.txt beside the program"));
        TfrmDesc d(owner);
        RunFormCreate(&d);
        d.setText(QString::fromUtf8(text.readAll()));
        shots.Dialog(&d, QStringLiteral("TfrmDesc"));
    }
}

} // namespace

// Runs the groups in a fixed order. The hosted-form groups open their pages through host, and the
// dialogs built here are owned by mainWindow.
void ShootDialogs(Shots& shots, TPageHost* host, QWidget* mainWindow, const SampleSummary& sample)
{
    employeeForms(shots, host);
    goodsForms(shots, host);
    stepForms(shots, host);
    for (const char* cls : {"TfrmDepart", "TfrmGoodsType", "TfrmGxType"})
        treeEditor(shots, host, QString::fromLatin1(cls));
    itemEditor(shots, mainWindow);
    orderForms(shots, host, sample);
    pieceWorkEditors(shots, host, sample, QStringLiteral("TfrmJjData"), false);
    pieceWorkEditors(shots, host, sample, QStringLiteral("TfrmJjData2"), true);
    listEditors(shots, host, QStringLiteral("TfrmGzxm"), false);
    listEditors(shots, host, QStringLiteral("TfrmGzgs"), false);
    wageForms(shots, host);
    operatorForms(shots, host, mainWindow);
    pickers(shots, mainWindow);
    otherDialogs(shots, mainWindow);
}
