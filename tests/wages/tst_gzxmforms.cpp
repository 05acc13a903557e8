// The wage item list and its dialog: adding several items in one open dialog, changing one,
// deleting, and the refusals with their messages.
#include "FormHelpers.h"
#include "MessageRecorder.h"
#include "ModalDriver.h"
#include "TestDb.h"

#include "platform/ClientDataSet.h"
#include "platform/Database.h"
#include "platform/widgets/DBGrid.h"
#include "services/Gzxm.h"
#include "shell/Application.h"
#include "kit/FormRegistry.h"
#include "store/Session.h"
#include "wages/Gzxm.h"
#include "wages/GzxmMdy.h"
#include "wages/WagesForms.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

namespace {

// Returns the code that AddGzxm assigns to the new item; a numeric item is given a width of 0.
QString addItem(const QString& name, int xh, int ftype = 0, int fsize = 0)
{
    TGzxm item;
    item.xmname = name;
    item.xh = xh;
    item.ftype = ftype;
    item.fsize = fsize;
    return AddGzxm(item);
}

// "xmcode xmname ftype fsize xh" per item, in code order.
QStringList storedItems()
{
    // Ordered by code rather than xh, so it can differ from the list's order.
    Query q(QStringLiteral("select xmcode, xmname, ftype, fsize, xh from gzxm order by xmcode"));
    q.exec();
    QStringList out;
    while (q.next())
        out << QStringLiteral("%1 %2 %3 %4 %5")
                   .arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString(),
                        q.value(4).toString());
    return out;
}

// Runs the action on the dialog that the trigger opens and closes the dialog if the action left
// it open, so that a failing check cannot leave the test waiting.
void withDialog(const std::function<void()>& trigger, const std::function<void(TfrmGzxmMdy*)>& action)
{
    bool seen = false;
    // Registered before the trigger because the dialog runs modally and blocks inside the trigger;
    // a failed check in the action returns only from the action lambda, so the close below still
    // runs.
    OnNextModal([&](QWidget* w) {
        seen = true;
        auto* dialog = qobject_cast<TfrmGzxmMdy*>(w);
        // Any other modal widget is still closed, but the action is not run on it.
        if (dialog)
            action(dialog);
        // The action may already have closed the dialog, for example with btnClose or a save in
        // change mode.
        if (w->isVisible())
            qobject_cast<QDialog*>(w)->reject();
    });
    trigger();
    // Fails when the trigger opened no modal widget at all.
    QVERIFY2(seen, "no dialog opened");
}

void fillAndSave(TfrmGzxmMdy* d, const QString& name, int typeIndex, const QString& size, const QString& xh)
{
    child<QLineEdit>(d, "edtName")->setText(name);
    child<QComboBox>(d, "cboType")->setCurrentIndex(typeIndex);
    child<QLineEdit>(d, "edtSize")->setText(size);
    child<QLineEdit>(d, "edtXh")->setText(xh);
    child<QPushButton>(d, "btnSave")->click();
}

QStringList logTexts()
{
    // Log texts in the order they were written.
    Query q(QStringLiteral("select mm from xlogs order by ") + RowOrder());
    q.exec();
    QStringList out;
    while (q.next())
        out << q.value(0).toString();
    return out;
}

QStringList listCodes(const ClientDataSet* ds)
{
    // Codes in the data set's row order, which is the order the list shows.
    QStringList out;
    for (int r = 0; r < ds->rowCount(); ++r)
        out << ds->value(r, QStringLiteral("xmcode")).toString();
    return out;
}

} // namespace

class TestGzxmForms : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void listShowsTheItemsInOrder();
    void addingSeveralItemsInOneDialog();
    void aDeletedCodeIsNotHandedOutAgain();
    void changingAnItem();
    void refusals_data();
    void refusals();
    void failedSaveKeepsTheDialogAsItWas();
    void enterMovesToTheNextField();

private:
    // grid_ and ds_ point into the returned form and are valid only while it lives.
    std::unique_ptr<TfrmGzxm> openList()
    {
        auto form = std::make_unique<TfrmGzxm>();
        form->resize(700, 400);
        // Only the show loads the list, so the grid is read after it.
        form->show();   // FormShow loads the list
        grid_ = child<DBGrid>(form.get(), "grid");
        ds_ = grid_->dataSet();
        return form;
    }

    std::unique_ptr<TestDb> db_;
    std::unique_ptr<MessageRecorder> boxes_;
    DBGrid* grid_ = nullptr;
    ClientDataSet* ds_ = nullptr;
};

void TestGzxmForms::init()
{
    // A fresh database and message recorder for every test.
    db_ = std::make_unique<TestDb>();
    boxes_ = std::make_unique<MessageRecorder>();
    // Every test runs as the super operator.
    CurrentOperNo = kSuperOperNo;
    CurrentOperName = QStringLiteral("系统管理员");
}

void TestGzxmForms::cleanup()
{
    // Resets in the opposite order to init.
    boxes_.reset();
    db_.reset();
}

void TestGzxmForms::listShowsTheItemsInOrder()
{
    QVERIFY(IsFormClassRegistered(QStringLiteral("TfrmGzxm")));
    addItem(QStringLiteral("基本工资"), 2);
    addItem(QStringLiteral("备注"), 3, 1, 20);
    // Codes go by the order of adding, f01, f02 and f03, while xh is 2, 3 and 1, so the list,
    // ordered by xh, shows f03, f01 and f02.
    addItem(QStringLiteral("奖金"), 1);
    auto form = openList();
    QCOMPARE(form->windowTitle(), QStringLiteral("工资项目定义"));
    QStringList titles;
    for (int c : grid_->visibleColumns())
        titles << grid_->columnTitle(c);
    QCOMPARE(titles, (QStringList{"项目编码", "项目名称", "数据类型", "数据宽度", "序号"}));
    QCOMPARE(listCodes(ds_), (QStringList{"f03", "f01", "f02"}));
    // Row 2 is f02 备注, the text item with width 20.
    QCOMPARE(grid_->displayText(2, grid_->columnOf(QStringLiteral("ftypename"))), QStringLiteral("文本型"));
    QCOMPARE(grid_->displayText(0, grid_->columnOf(QStringLiteral("ftypename"))), QStringLiteral("数值型"));
    QCOMPARE(grid_->displayText(2, grid_->columnOf(QStringLiteral("fsize"))), QStringLiteral("20"));
    QVERIFY(grid_->isReadOnly());
    QCOMPARE(boxes_->count(), 0);
}

void TestGzxmForms::addingSeveralItemsInOneDialog()
{
    auto form = openList();
    // On an empty list the add dialog proposes xh 1 and the numeric type.
    withDialog([&] { child<QToolButton>(form.get(), "btnAppend")->click(); }, [&](TfrmGzxmMdy* d) {
        QCOMPARE(d->windowTitle(), QStringLiteral("添加工资项目"));
        QCOMPARE(child<QComboBox>(d, "cboType")->currentText(), QStringLiteral("数值型"));
        QCOMPARE(child<QLineEdit>(d, "edtXh")->text(), QStringLiteral("1"));
        fillAndSave(d, QStringLiteral("基本工资"), 0, QString(), QStringLiteral("3"));
        // Still open, name emptied and focused for the next item, numbered after the largest so
        // far; the list behind shows the new row.
        QVERIFY(d->isVisible());
        QVERIFY(child<QLineEdit>(d, "edtName")->text().isEmpty());
        QCOMPARE(d->focusWidget(), child<QLineEdit>(d, "edtName"));
        // The proposal is the largest xh so far plus one: 3 + 1 = 4, and it stays 4 after xh 2 is
        // entered.
        QCOMPARE(child<QLineEdit>(d, "edtXh")->text(), QStringLiteral("4"));
        // While the dialog is open each new row is appended at the end of the list rather than
        // sorted.
        QCOMPARE(listCodes(ds_), QStringList{"f01"});
        fillAndSave(d, QStringLiteral("奖金"), 0, QString(), QStringLiteral("2"));
        QCOMPARE(child<QLineEdit>(d, "edtXh")->text(), QStringLiteral("4"));
        fillAndSave(d, QStringLiteral("备注"), 1, QStringLiteral("10"), QStringLiteral("1"));
        QCOMPARE(listCodes(ds_), (QStringList{"f01", "f02", "f03"}));
        QCOMPARE(ds_->value(2, QStringLiteral("ftypename")).toString(), QStringLiteral("文本型"));
        child<QPushButton>(d, "btnClose")->click();
        QVERIFY(!d->isVisible());
    });
    QCOMPARE(boxes_->count(), 0);
    // A numeric item entered with an empty width is stored with width 0.
    QCOMPARE(storedItems(), (QStringList{"f01 基本工资 0 0 3", "f02 奖金 0 0 2", "f03 备注 1 10 1"}));
    // Each item added is logged once, in the order of adding.
    QCOMPARE(logTexts(), (QStringList{"新增工资项目 f01 基本工资", "新增工资项目 f02 奖金", "新增工资项目 f03 备注"}));
    // After the dialog the list is read again, in order.
    QCOMPARE(listCodes(ds_), (QStringList{"f03", "f02", "f01"}));
}

void TestGzxmForms::aDeletedCodeIsNotHandedOutAgain()
{
    addItem(QStringLiteral("基本工资"), 1);
    addItem(QStringLiteral("奖金"), 2);
    addItem(QStringLiteral("扣款"), 3);
    auto form = openList();

    grid_->setCurrentRow(1);
    // The first delete is answered No, so the list is unchanged.
    boxes_->queueAnswer(MsgAnswer::No);
    child<QToolButton>(form.get(), "btnDel")->click();
    QCOMPARE(boxes_->last().text, QStringLiteral("确认操作吗？"));
    QCOMPARE(boxes_->last().title, QStringLiteral("询问"));
    QCOMPARE(boxes_->last().icon, MsgIcon::Question);
    QCOMPARE(boxes_->last().buttons, MsgButtons::YesNo);
    QCOMPARE(listCodes(ds_), (QStringList{"f01", "f02", "f03"}));

    child<QToolButton>(form.get(), "btnDel")->click();   // answered Yes
    // The second delete also asked its question, so two questions in all.
    QCOMPARE(boxes_->count(), 2);
    QCOMPARE(listCodes(ds_), (QStringList{"f01", "f03"}));
    QCOMPARE(storedItems().size(), 2);

    // Two items left, the largest numbered 3: the new one is proposed 4.
    withDialog([&] { child<QToolButton>(form.get(), "btnAppend")->click(); }, [&](TfrmGzxmMdy* d) {
        QCOMPARE(child<QLineEdit>(d, "edtXh")->text(), QStringLiteral("4"));
        child<QLineEdit>(d, "edtName")->setText(QStringLiteral("补贴"));
        child<QPushButton>(d, "btnSave")->click();
    });
    // f02 was deleted, yet the new item gets f04: a deleted code is not reused.
    QCOMPARE(listCodes(ds_), (QStringList{"f01", "f03", "f04"}));
    QCOMPARE(storedItems().last(), QStringLiteral("f04 补贴 0 0 4"));
}

void TestGzxmForms::changingAnItem()
{
    addItem(QStringLiteral("基本工资"), 1);
    addItem(QStringLiteral("备注"), 2, 1, 20);
    auto form = openList();
    grid_->setCurrentRow(1);
    // A double click changes the row as "修改" does.
    withDialog([&] { emit grid_->rowDoubleClicked(1); }, [&](TfrmGzxmMdy* d) {
        // Row 1 is 备注, whose xh 2 puts it after 基本工资.
        QCOMPARE(d->windowTitle(), QStringLiteral("修改工资项目"));
        QCOMPARE(child<QLineEdit>(d, "edtName")->text(), QStringLiteral("备注"));
        QCOMPARE(child<QComboBox>(d, "cboType")->currentText(), QStringLiteral("文本型"));
        QVERIFY(!child<QComboBox>(d, "cboType")->isEnabled());   // the column keeps its type
        QCOMPARE(child<QLineEdit>(d, "edtSize")->text(), QStringLiteral("20"));
        QCOMPARE(child<QLineEdit>(d, "edtXh")->text(), QStringLiteral("2"));
        child<QLineEdit>(d, "edtName")->setText(QStringLiteral("说明"));
        child<QLineEdit>(d, "edtSize")->setText(QStringLiteral("30"));
        // An xh of 0 is accepted and moves the item to the top of the list after the reload.
        child<QLineEdit>(d, "edtXh")->setText(QStringLiteral("0"));
        child<QPushButton>(d, "btnSave")->click();
        QVERIFY(!d->isVisible());   // change mode closes after saving
    });
    QCOMPARE(boxes_->count(), 0);
    QCOMPARE(storedItems(), (QStringList{"f01 基本工资 0 0 1", "f02 说明 1 30 0"}));
    QCOMPARE(listCodes(ds_), (QStringList{"f02", "f01"}));
    // After the reload the current row follows the changed item.
    QCOMPARE(ds_->value(grid_->currentRow(), QStringLiteral("xmname")).toString(), QStringLiteral("说明"));
}

void TestGzxmForms::refusals_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("title");
    QTest::addColumn<int>("icon");
    // Icons are kept as int because the data column is declared int.
    const int info = int(MsgIcon::Information);
    const int error = int(MsgIcon::Error);
    QTest::newRow("change without a row") << "mdy" << "请选择项目" << "提示" << info;
    QTest::newRow("delete without a row") << "del" << "请选择项目" << "提示" << info;
    QTest::newRow("delete an item a formula computes")
        << "del-used" << "出现错误(该项目已定义计算公式，请先删除公式)" << "出现错误" << error;
    QTest::newRow("delete an item a formula names")
        << "del-named" << "出现错误(该项目被项目 f01 的计算公式引用，不能删除)" << "出现错误" << error;
}

void TestGzxmForms::refusals()
{
    QFETCH(QString, action);
    QFETCH(QString, text);
    QFETCH(QString, title);
    QFETCH(int, icon);
    // Without a row means an empty list; the delete cases have items, one computed by a formula
    // that names the other.
    const bool withItems = action.startsWith(QLatin1String("del-"));
    if (withItems) {
        addItem(QStringLiteral("基本工资"), 1);
        addItem(QStringLiteral("奖金"), 2);
        TGzgs f;
        f.xmcode = QStringLiteral("f01");
        f.gs = QStringLiteral("f02*2");
        AddGzgs(f);
    }
    auto form = openList();
    if (withItems)
        grid_->setCurrentRow(action == QLatin1String("del-used") ? 0 : 1);
    // An empty list has no current row.
    QCOMPARE(grid_->currentRow() >= 0, withItems);
    const QStringList before = storedItems();
    child<QToolButton>(form.get(), action == QLatin1String("mdy") ? "btnMdy" : "btnDel")->click();
    // A refusal leaves no modal widget open.
    QVERIFY(QApplication::activeModalWidget() == nullptr);
    QCOMPARE(boxes_->count(), withItems ? 2 : 1);   // the question comes first when there is a row
    QCOMPARE(boxes_->last().text, text);
    QCOMPARE(boxes_->last().title, title);
    QCOMPARE(int(boxes_->last().icon), icon);
    QCOMPARE(storedItems(), before);
    // Nothing stored and nothing dropped from the list.
    QCOMPARE(ds_->rowCount(), before.size());
}

void TestGzxmForms::failedSaveKeepsTheDialogAsItWas()
{
    struct Case {
        QString name;
        int type;
        QString size;
        QString text;
        QString title;
        MsgIcon icon;
    };
    // A name of spaces only counts as empty; a text item needs a width from 1 to 255, so both an
    // empty width and 256 are refused.
    const QList<Case> cases{
        {QStringLiteral("  "), 0, QString(), QStringLiteral("项目名称不能为空"), QStringLiteral("提示"), MsgIcon::Information},
        {QStringLiteral("备注"), 1, QString(), QStringLiteral("出现错误(文本型项目的数据宽度必须是1到255之间的整数)"),
         QStringLiteral("出现错误"), MsgIcon::Error},
        {QStringLiteral("备注"), 1, QStringLiteral("256"),
         QStringLiteral("出现错误(文本型项目的数据宽度必须是1到255之间的整数)"), QStringLiteral("出现错误"), MsgIcon::Error},
    };
    auto form = openList();
    withDialog([&] { child<QToolButton>(form.get(), "btnAppend")->click(); }, [&](TfrmGzxmMdy* d) {
        for (const Case& c : cases) {
            // Cleared for each case, so the count and the last message belong to this attempt
            // only.
            boxes_->clear();
            fillAndSave(d, c.name, c.type, c.size, QStringLiteral("1"));
            QCOMPARE(boxes_->count(), 1);
            QCOMPARE(boxes_->last().text, c.text);
            QCOMPARE(boxes_->last().title, c.title);
            QCOMPARE(boxes_->last().icon, c.icon);
            QVERIFY(d->isVisible());
            QCOMPARE(child<QLineEdit>(d, "edtName")->text(), c.name);   // kept for a retry
            // No refused attempt appends a row.
            QCOMPARE(ds_->rowCount(), 0);
            if (c.name.trimmed().isEmpty())
                QCOMPARE(d->focusWidget(), child<QLineEdit>(d, "edtName"));
        }
    });
    // Refused saves store nothing and, as checked next, use up no code.
    QVERIFY(storedItems().isEmpty());
    // The refused attempts drew no code: the first item saved is still f01.
    QCOMPARE(NewGzxmCode(), QStringLiteral("f01"));
}

void TestGzxmForms::enterMovesToTheNextField()
{
    TfrmGzxmMdy d;
    // Puts the dialog in add mode with no list behind it, and it is shown without a modal loop.
    d.AppendTo(nullptr);
    d.show();
    // Focus can only be checked once the window is exposed.
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    auto* name = child<QLineEdit>(&d, "edtName");
    name->setFocus();
    const QList<const char*> chain{"cboType", "edtSize", "edtXh", "btnSave"};
    for (const char* next : chain) {
        QTest::keyClick(d.focusWidget(), Qt::Key_Return);
        QCOMPARE(d.focusWidget()->objectName(), QString::fromLatin1(next));
    }
    // Return on edtXh only moves the focus to btnSave and saves nothing; a save with the empty
    // name would have raised a message.
    QCOMPARE(boxes_->count(), 0);
}

int main(int argc, char** argv)
{
    // A custom main, so the application is set up and the wage forms are registered before any
    // test; listShowsTheItemsInOrder checks that registration.
    TApplication app(argc, argv);
    RegisterWagesForms();
    app.setUp();
    TestGzxmForms test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_gzxmforms.moc"
