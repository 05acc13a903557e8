// The wage formula list and its dialog: the names offered, the operator buttons, the readable
// descriptions, the check before saving, and adding, changing and deleting formulas.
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
#include "wages/Gzgs.h"
#include "wages/GzgsMdy.h"
#include "wages/WagesForms.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QtTest>

namespace {

// Finds a button by its caption, for the operator buttons that the tests address by symbol rather
// than by object name. The first match in findChildren order wins. A caption that is not there
// aborts the whole run through qFatal instead of failing one test, so the return after it is never
// reached.
QPushButton* buttonWithText(const QWidget* parent, const QString& text)
{
    for (QPushButton* b : parent->findChildren<QPushButton*>())
        if (b->text() == text)
            return b;
    qFatal("no button %s", qPrintable(text));
    return nullptr;
}

// Stores a wage item with only a name and xh set. The tests show that an item's f-code follows the
// order items were added, while lists sort by xh. In dialogOffersItemsAndFixedEntries, 奖金 has xh 1
// but is added second, so it shows as "[f02]奖金" ahead of "[f01]基本工资".
void addItem(const QString& name, int xh)
{
    TGzxm item;
    item.xmname = name;
    item.xh = xh;
    AddGzxm(item);
}

// Seeds a formula straight through AddGzgs and copies gs and con unchanged into gsdesc and
// condesc, so seeded rows hold codes, not item names, in their descriptions. The returned value is
// used by the tests as the row's xh.
int addFormula(const QString& xmcode, const QString& gs, const QString& con = QString())
{
    TGzgs f;
    f.xmcode = xmcode;
    f.gs = gs;
    f.gsdesc = gs;
    f.con = con;
    f.condesc = con;
    return AddGzgs(f);
}

// "xh xmcode|gs|gsdesc|con|condesc" per formula.
QStringList storedFormulas()
{
    // Ordering by xh makes index 1 the second formula stored, which the tests rely on when they
    // read stored[1] or at(1).
    Query q(QStringLiteral("select xh, xmcode, gs, gsdesc, con, condesc from gzgs order by xh"));
    q.exec();
    QStringList out;
    while (q.next()) {
        QStringList parts;
        // Only columns 1 to 5 are joined, and column 0 is kept in front of a space, so callers can
        // split off xh with section(' ', 0, 0). Example: "7 f03|f01+f02*2+JJe|...".
        for (int c = 1; c < 6; ++c)
            parts << q.value(c).toString();
        out << q.value(0).toString() + QLatin1Char(' ') + parts.join(QLatin1Char('|'));
    }
    return out;
}

QStringList listEntries(const QListWidget* list)
{
    QStringList out;
    for (int r = 0; r < list->count(); ++r)
        out << list->item(r)->text();
    return out;
}

// The handler is registered before trigger runs because the dialog's exec blocks inside trigger.
// The handler is where the test acts. The action runs only for a TfrmGzgsMdy. A widget still
// visible afterwards, such as a dialog whose save was refused, is rejected so the modal loop
// returns and trigger can finish.
void withDialog(const std::function<void()>& trigger, const std::function<void(TfrmGzgsMdy*)>& action)
{
    bool seen = false;
    OnNextModal([&](QWidget* w) {
        seen = true;
        if (auto* dialog = qobject_cast<TfrmGzgsMdy*>(w))
            action(dialog);
        if (w->isVisible())
            qobject_cast<QDialog*>(w)->reject();
    });
    trigger();
    // Fails when the trigger opened no modal widget at all.
    QVERIFY2(seen, "no dialog opened");
}

// Matches the displayed "[code]name" text exactly and requires exactly one hit. Making it the
// current item is what btnAdd later inserts.
void chooseSource(TfrmGzgsMdy* d, const QString& entry)
{
    auto* list = child<QListWidget>(d, "lstSrc");
    const QList<QListWidgetItem*> found = list->findItems(entry, Qt::MatchExactly);
    QVERIFY(found.size() == 1);
    list->setCurrentItem(found.first());
}

} // namespace

class TestGzgsForms : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void descriptionFromItemNames_data();
    void descriptionFromItemNames();
    void dialogOffersItemsAndFixedEntries();
    void buttonsWorkOnTheChosenEdit();
    void addingAFormula();
    void refusedBeforeSaving_data();
    void refusedBeforeSaving();
    void changingAFormula();
    void changingAFormulaDeletedMeanwhile();
    void listRefusalsAndDelete();
    void enterMovesToTheNextField();

private:
    // Caches the grid and its dataset in members, so each test must call this before using grid_
    // or ds_. The pointers belong to the form and hold only while the returned pointer lives.
    std::unique_ptr<TfrmGzgs> openList()
    {
        auto form = std::make_unique<TfrmGzgs>();
        form->resize(960, 400);
        form->show();
        grid_ = child<DBGrid>(form.get(), "grid");
        ds_ = grid_->dataSet();
        return form;
    }

    std::unique_ptr<TestDb> db_;
    std::unique_ptr<MessageRecorder> boxes_;
    DBGrid* grid_ = nullptr;
    ClientDataSet* ds_ = nullptr;
};

// Runs before every test function and every data row, so each starts with a fresh database and an
// empty message recorder. It sets the current operator globals to the super operator before any
// form opens.
void TestGzgsForms::init()
{
    db_ = std::make_unique<TestDb>();
    boxes_ = std::make_unique<MessageRecorder>();
    CurrentOperNo = kSuperOperNo;
    CurrentOperName = QStringLiteral("系统管理员");
}

// Tears down in reverse order of creation, with the recorder released before the database.
void TestGzgsForms::cleanup()
{
    boxes_.reset();
    db_.reset();
}

void TestGzgsForms::descriptionFromItemNames_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("description");
    QTest::newRow("two items") << "f01+f02*2" << "基本工资+奖金*2";
    QTest::newRow("one item twice") << "f01+f01" << "基本工资+基本工资";
    QTest::newRow("month totals") << "JJe*1.1+SJe" << "计件金额*1.1+计时金额";
    QTest::newRow("condition") << "f01>=3000" << "基本工资>=3000";
    QTest::newRow("function") << "Max(f01,f02)" << "Max(基本工资,奖金)";
    // A shorter code must not be replaced inside a longer one. f100 becomes 全勤奖, not 加班费 followed
    // by "0".
    QTest::newRow("short code inside a longer one") << "f10+f100" << "加班费+全勤奖";
    // Replacement text is not scanned again. f03 becomes "f01补贴", and the f01 inside that name
    // stays as it is.
    QTest::newRow("a name that holds a code") << "f03-f01" << "f01补贴-基本工资";
    QTest::newRow("unknown name stays") << "f09+jje" << "f09+jje";
    QTest::newRow("digits before a name") << "2f01" << "2基本工资";
    QTest::newRow("empty") << "" << "";
}

void TestGzgsForms::descriptionFromItemNames()
{
    QFETCH(QString, text);
    QFETCH(QString, description);
    // JJe and SJe are absent from this list, yet the month-totals row translates them, so
    // GzgsDescription knows those two itself. f09 is absent and lowercase jje does not match JJe,
    // so both stay untranslated.
    const QList<GzItemName> items{{"f01", "基本工资"}, {"f02", "奖金"},     {"f03", "f01补贴"},
                                  {"f10", "加班费"},   {"f100", "全勤奖"}};
    QCOMPARE(GzgsDescription(text, items), description);
}

void TestGzgsForms::dialogOffersItemsAndFixedEntries()
{
    // xh is given in reverse of insertion to show that the item choice sorts by xh while codes
    // follow insertion.
    addItem(QStringLiteral("基本工资"), 2);
    addItem(QStringLiteral("奖金"), 1);
    TfrmGzgsMdy d;
    d.AppendTo(nullptr);
    QCOMPARE(d.windowTitle(), QStringLiteral("添加公式"));
    auto* items = child<QComboBox>(&d, "cboGzxm");
    QStringList choices;
    for (int k = 0; k < items->count(); ++k)
        choices << items->itemText(k);
    QCOMPARE(choices, (QStringList{"[f02]奖金", "[f01]基本工资"}));
    // The dialog starts with no item chosen and, below, no source entry selected.
    QCOMPARE(items->currentIndex(), -1);
    auto* list = child<QListWidget>(&d, "lstSrc");
    // Item entries come first in the same order as the combo, followed by the fixed month totals
    // and functions with their argument placeholders.
    QCOMPARE(listEntries(list), (QStringList{"[f02]奖金", "[f01]基本工资", "[JJe]计件金额", "[SJe]计时金额",
                                             "[Max(,)]最大值", "[Min(,)]最小值",
                                             "[Ytd()]本年此前累计", "[YtdMonths()]本年累计月数", "[Tax(,)]累计预扣个税"}));
    QVERIFY(list->selectedItems().isEmpty());

    QCOMPARE(child<QGroupBox>(&d, "rgOption")->title(), QStringLiteral("编辑选项"));
    // EditOption 0 works on the formula edit and 1 on the condition edit. Only the chosen edit and
    // its label are enabled.
    QCOMPARE(d.EditOption(), 0);
    QVERIFY(child<QRadioButton>(&d, "rbGs")->isChecked());
    QVERIFY(child<QLineEdit>(&d, "edtGs")->isEnabled());
    QVERIFY(child<QLabel>(&d, "lblGs")->isEnabled());
    QVERIFY(!child<QLineEdit>(&d, "edtCon")->isEnabled());
    QVERIFY(!child<QLabel>(&d, "lblCon")->isEnabled());
    child<QRadioButton>(&d, "rbCon")->click();
    QCOMPARE(d.EditOption(), 1);
    QVERIFY(!child<QLineEdit>(&d, "edtGs")->isEnabled());
    QVERIFY(!child<QLabel>(&d, "lblGs")->isEnabled());
    QVERIFY(child<QLineEdit>(&d, "edtCon")->isEnabled());
    QVERIFY(child<QLabel>(&d, "lblCon")->isEnabled());

    // The twelve operator buttons, in their order.
    QStringList operators;
    for (int k = 1; k <= 12; ++k)
        operators << d.findChild<QPushButton*>(QStringLiteral("btnOp%1").arg(k))->text();
    QCOMPARE(operators, (QStringList{"+", "-", "*", "/", "(", ")", ">", "<", "=", ">=", "<=", "<>"}));
    // Building and switching the dialog shows no message box.
    QCOMPARE(boxes_->count(), 0);
}

void TestGzgsForms::buttonsWorkOnTheChosenEdit()
{
    addItem(QStringLiteral("基本工资"), 1);
    TfrmGzgsMdy d;
    d.AppendTo(nullptr);
    auto* gs = child<QLineEdit>(&d, "edtGs");
    auto* con = child<QLineEdit>(&d, "edtCon");
    auto* add = child<QPushButton>(&d, "btnAdd");

    add->click();   // nothing chosen in the list: nothing happens
    QCOMPARE(gs->text(), QString());

    chooseSource(&d, QStringLiteral("[f01]基本工资"));
    add->click();
    buttonWithText(&d, QStringLiteral("*"))->click();
    // Typing between button clicks is kept, and the next operator lands after it.
    gs->setText(gs->text() + QStringLiteral("1.1"));   // free typing in between
    buttonWithText(&d, QStringLiteral("+"))->click();
    chooseSource(&d, QStringLiteral("[Max(,)]最大值"));
    add->click();
    QCOMPARE(gs->text(), QStringLiteral("f01*1.1+Max(,)"));
    // After an insert the cursor sits at the end of the text.
    QCOMPARE(gs->cursorPosition(), int(gs->text().size()));

    // Switching to the condition option sends both btnAdd and the operator buttons to edtCon and
    // leaves edtGs untouched.
    child<QRadioButton>(&d, "rbCon")->click();
    chooseSource(&d, QStringLiteral("[JJe]计件金额"));
    add->click();
    buttonWithText(&d, QStringLiteral(">="))->click();
    QCOMPARE(con->text(), QStringLiteral("JJe>="));
    QCOMPARE(gs->text(), QStringLiteral("f01*1.1+Max(,)"));

    child<QPushButton>(&d, "btnClear")->click();   // empties only the edit worked on
    QCOMPARE(con->text(), QString());
    QCOMPARE(gs->text(), QStringLiteral("f01*1.1+Max(,)"));
    child<QRadioButton>(&d, "rbGs")->click();
    child<QPushButton>(&d, "btnClear")->click();
    QCOMPARE(gs->text(), QString());
}

void TestGzgsForms::addingAFormula()
{
    // Registration happens in main through RegisterWagesForms, before any test runs.
    QVERIFY(IsFormClassRegistered(QStringLiteral("TfrmGzgs")));
    addItem(QStringLiteral("基本工资"), 1);
    addItem(QStringLiteral("奖金"), 2);
    addItem(QStringLiteral("实发"), 3);
    const int first = addFormula(QStringLiteral("f02"), QStringLiteral("JJe*0.1"));
    auto form = openList();
    QCOMPARE(form->windowTitle(), QStringLiteral("计算公式定义"));
    QStringList titles;
    for (int c : grid_->visibleColumns())
        titles << grid_->columnTitle(c);
    QCOMPARE(titles, (QStringList{"序号", "项目编码", "项目名称", "计算公式", "公式描述", "采用条件", "条件描述"}));
    QCOMPARE(ds_->rowCount(), 1);

    withDialog([&] { child<QToolButton>(form.get(), "btnAppend")->click(); }, [&](TfrmGzgsMdy* d) {
        QCOMPARE(d->windowTitle(), QStringLiteral("添加公式"));
        // Index 2 is 实发 (xh 3, code f03) because the choice sorts by xh.
        child<QComboBox>(d, "cboGzxm")->setCurrentIndex(2);
        child<QLineEdit>(d, "edtGs")->setText(QStringLiteral("f01+f02*2+JJe"));
        // Switches to the condition edit the same way as clicking rbCon, before the condition is
        // typed.
        d->SetEditOption(1);
        child<QLineEdit>(d, "edtCon")->setText(QStringLiteral("f01>3000"));
        child<QPushButton>(d, "btnYes")->click();
        QVERIFY(!d->isVisible());
    });
    QCOMPARE(boxes_->count(), 0);
    const QStringList stored = storedFormulas();
    QCOMPARE(stored.size(), 2);
    // Only requires that xh exceeds the first row's number. The database picks the actual value.
    const int xh = stored[1].section(QLatin1Char(' '), 0, 0).toInt();
    QVERIFY(xh > first);
    // Reads the newest log row. Its text carries the item code and name of the added formula.
    Query log(QStringLiteral("select mm from xlogs order by ") + RowOrder() + QStringLiteral(" desc limit 1"));
    log.exec();
    QVERIFY(log.next());
    QCOMPARE(log.value(0).toString(), QStringLiteral("新增计算公式 f03 实发"));
    // Descriptions are computed at save from item names. In "f01+f02*2+JJe", f01, f02 and JJe
    // become 基本工资, 奖金 and 计件金额, and the condition is translated the same way.
    QCOMPARE(stored[1], QStringLiteral("%1 f03|f01+f02*2+JJe|基本工资+奖金*2+计件金额|f01>3000|基本工资>3000").arg(xh));
    // The new row shows at once, with the item's name and the number the database gave it.
    QCOMPARE(ds_->rowCount(), 2);
    // The grid moves to the new row.
    QCOMPARE(grid_->currentRow(), 1);
    QCOMPARE(ds_->value(1, QStringLiteral("xh")).toInt(), xh);
    QCOMPARE(ds_->value(1, QStringLiteral("xmname")).toString(), QStringLiteral("实发"));
    QCOMPARE(ds_->value(1, QStringLiteral("gsdesc")).toString(), QStringLiteral("基本工资+奖金*2+计件金额"));
    QCOMPARE(ds_->value(1, QStringLiteral("condesc")).toString(), QStringLiteral("基本工资>3000"));

    // Cancel stores nothing.
    withDialog([&] { child<QToolButton>(form.get(), "btnAppend")->click(); }, [&](TfrmGzgsMdy* d) {
        child<QComboBox>(d, "cboGzxm")->setCurrentIndex(0);
        child<QLineEdit>(d, "edtGs")->setText(QStringLiteral("1"));
        child<QPushButton>(d, "btnCancel")->click();
    });
    QCOMPARE(storedFormulas().size(), 2);
    QCOMPARE(ds_->rowCount(), 2);
}

void TestGzgsForms::refusedBeforeSaving_data()
{
    QTest::addColumn<int>("item");   // index in the item choice, -1 for none
    QTest::addColumn<QString>("gs");
    QTest::addColumn<QString>("con");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("icon");
    // Only the missing-item case uses the Information icon. Every parse or emptiness refusal uses
    // Error.
    const int info = int(MsgIcon::Information);
    const int error = int(MsgIcon::Error);
    // A formula of only spaces counts as empty.
    QTest::newRow("empty formula") << 0 << "  " << "" << "公式不能为空" << error;
    QTest::newRow("no item") << -1 << "f01*2" << "" << "请选择项目" << info;
    QTest::newRow("does not parse") << 0 << "(f01+f02" << "" << "公式有误：末尾缺少右括号" << error;
    QTest::newRow("unknown item") << 0 << "f01+f09" << "" << "公式有误：项目 f09 不存在" << error;
    QTest::newRow("Max with one argument") << 0 << "Max(f01)" << "" << "公式有误：Max函数参数定义有误" << error;
    // Positions are 1-based. In "f01>>3" the second ">" is the fifth character, where an operand
    // is missing.
    QTest::newRow("condition does not parse") << 0 << "f01" << "f01>>3" << "条件有误：第5个字符处缺少运算数" << error;
}

void TestGzgsForms::refusedBeforeSaving()
{
    QFETCH(int, item);
    QFETCH(QString, gs);
    QFETCH(QString, con);
    QFETCH(QString, text);
    QFETCH(int, icon);
    addItem(QStringLiteral("基本工资"), 1);
    addItem(QStringLiteral("奖金"), 2);
    auto form = openList();
    // With only f01 and f02 defined, f09 is unknown. Each refusal leaves the dialog open with the
    // typed text intact.
    withDialog([&] { child<QToolButton>(form.get(), "btnAppend")->click(); }, [&](TfrmGzgsMdy* d) {
        child<QComboBox>(d, "cboGzxm")->setCurrentIndex(item);
        child<QLineEdit>(d, "edtGs")->setText(gs);
        child<QLineEdit>(d, "edtCon")->setText(con);
        child<QPushButton>(d, "btnYes")->click();
        QVERIFY(d->isVisible());   // stays open for a correction
        QCOMPARE(boxes_->count(), 1);
        QCOMPARE(boxes_->last().text, text);
        QCOMPARE(boxes_->last().title, QStringLiteral("提示"));
        QCOMPARE(int(boxes_->last().icon), icon);
        QCOMPARE(child<QLineEdit>(d, "edtGs")->text(), gs);
    });
    // A refused save stores nothing and adds no grid row.
    QVERIFY(storedFormulas().isEmpty());
    QCOMPARE(ds_->rowCount(), 0);
}

void TestGzgsForms::changingAFormula()
{
    addItem(QStringLiteral("基本工资"), 1);
    addItem(QStringLiteral("奖金"), 2);
    addFormula(QStringLiteral("f01"), QStringLiteral("3000"));
    const int xh = addFormula(QStringLiteral("f02"), QStringLiteral("f01*0.1"), QStringLiteral("f01>2000"));
    auto form = openList();
    grid_->setCurrentRow(1);
    // A double click opens the change dialog, which has a different title from the add dialog.
    withDialog([&] { emit grid_->rowDoubleClicked(1); }, [&](TfrmGzgsMdy* d) {
        QCOMPARE(d->windowTitle(), QStringLiteral("修改工资项目"));
        // The dialog preselects the row's item and fills both edits from the stored gs and con,
        // not from the descriptions.
        QCOMPARE(child<QComboBox>(d, "cboGzxm")->currentText(), QStringLiteral("[f02]奖金"));
        QCOMPARE(child<QLineEdit>(d, "edtGs")->text(), QStringLiteral("f01*0.1"));
        QCOMPARE(child<QLineEdit>(d, "edtCon")->text(), QStringLiteral("f01>2000"));
        child<QLineEdit>(d, "edtGs")->setText(QStringLiteral("Max(f01*0.2,JJe)"));
        child<QPushButton>(d, "btnYes")->click();
        QVERIFY(!d->isVisible());
    });
    QCOMPARE(boxes_->count(), 0);
    // The condition text is unchanged, but condesc is recomputed. The seeded raw "f01>2000"
    // becomes "基本工资>2000", so a save rewrites both descriptions.
    QCOMPARE(storedFormulas().at(1),
             QStringLiteral("%1 f02|Max(f01*0.2,JJe)|Max(基本工资*0.2,计件金额)|f01>2000|基本工资>2000").arg(xh));
    QCOMPARE(ds_->rowCount(), 2);
    QCOMPARE(ds_->value(1, QStringLiteral("gs")).toString(), QStringLiteral("Max(f01*0.2,JJe)"));
    QCOMPARE(ds_->value(1, QStringLiteral("gsdesc")).toString(), QStringLiteral("Max(基本工资*0.2,计件金额)"));
}

void TestGzgsForms::changingAFormulaDeletedMeanwhile()
{
    addItem(QStringLiteral("基本工资"), 1);
    const int xh = addFormula(QStringLiteral("f01"), QStringLiteral("3000"));
    auto form = openList();
    grid_->setCurrentRow(0);
    withDialog([&] { child<QToolButton>(form.get(), "btnMdy")->click(); }, [&](TfrmGzgsMdy* d) {
        // Deleting while the dialog is open imitates a removal from elsewhere.
        DeleteGzgs(xh);   // another workstation
        child<QLineEdit>(d, "edtGs")->setText(QStringLiteral("3500"));
        child<QPushButton>(d, "btnYes")->click();
        // The update fails with an error box, and the dialog stays open.
        QVERIFY(d->isVisible());
        QCOMPARE(boxes_->count(), 1);
        QCOMPARE(boxes_->last().text, QStringLiteral("出现错误(对象不存在)"));
        QCOMPARE(boxes_->last().title, QStringLiteral("出现错误"));
        QCOMPARE(boxes_->last().icon, MsgIcon::Error);
    });
    QVERIFY(storedFormulas().isEmpty());
    // The grid still shows the old value because it is not refreshed after the failed save.
    QCOMPARE(ds_->value(0, QStringLiteral("gs")).toString(), QStringLiteral("3000"));
}

void TestGzgsForms::listRefusalsAndDelete()
{
    addItem(QStringLiteral("基本工资"), 1);
    addItem(QStringLiteral("奖金"), 2);
    auto form = openList();

    // An empty list: no row to change or delete.
    QCOMPARE(grid_->currentRow(), -1);
    child<QToolButton>(form.get(), "btnMdy")->click();
    child<QToolButton>(form.get(), "btnDel")->click();
    QCOMPARE(boxes_->count(), 2);
    QCOMPARE(boxes_->messages()[0].text, QStringLiteral("请选择项目"));
    QCOMPARE(boxes_->messages()[1].text, QStringLiteral("请选择公式"));
    for (const MessageRequest& m : boxes_->messages()) {
        QCOMPARE(m.title, QStringLiteral("提示"));
        QCOMPARE(m.icon, MsgIcon::Information);
    }
    QVERIFY(QApplication::activeModalWidget() == nullptr);

    addFormula(QStringLiteral("f01"), QStringLiteral("3000"));
    const int second = addFormula(QStringLiteral("f02"), QStringLiteral("f01*0.1"));
    // Rows written straight to the database appear in the grid only after a refresh.
    child<QToolButton>(form.get(), "btnRefresh")->click();
    QCOMPARE(ds_->rowCount(), 2);

    boxes_->clear();
    grid_->setCurrentRow(0);
    // The queued No answers the delete confirmation, so nothing is deleted.
    boxes_->queueAnswer(MsgAnswer::No);
    child<QToolButton>(form.get(), "btnDel")->click();
    QCOMPARE(boxes_->last().text, QStringLiteral("确认操作吗？"));
    QCOMPARE(boxes_->last().title, QStringLiteral("询问"));
    QCOMPARE(boxes_->last().icon, MsgIcon::Question);
    QCOMPARE(storedFormulas().size(), 2);

    child<QToolButton>(form.get(), "btnDel")->click();   // Yes
    // Each delete asks once, and no further message follows a successful deletion.
    QCOMPARE(boxes_->count(), 2);
    QCOMPARE(storedFormulas().size(), 1);
    // The first formula, at row 0, is gone and the second survives, both in the table and in the
    // grid.
    QVERIFY(storedFormulas().first().startsWith(QString::number(second) + QLatin1Char(' ')));
    QCOMPARE(ds_->rowCount(), 1);
    QCOMPARE(ds_->value(0, QStringLiteral("xh")).toInt(), second);
}

void TestGzgsForms::enterMovesToTheNextField()
{
    addItem(QStringLiteral("基本工资"), 1);
    TfrmGzgsMdy d;
    d.AppendTo(nullptr);
    d.show();
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    // The walk starts at the item choice. Each Return press must move focus to the next name in
    // the chain.
    child<QComboBox>(&d, "cboGzxm")->setFocus();
    // The condition edit is skipped while the formula is worked on.
    const QList<const char*> chain{"rbGs", "edtGs", "lstSrc", "btnAdd"};
    for (const char* next : chain) {
        QTest::keyClick(d.focusWidget(), Qt::Key_Return);
        QCOMPARE(d.focusWidget()->objectName(), QString::fromLatin1(next));
    }
    // Pressing Return along the chain neither switches the edit option, nor accepts the dialog,
    // nor shows a box.
    QCOMPARE(d.EditOption(), 0);
    QVERIFY(d.isVisible());
    QCOMPARE(boxes_->count(), 0);
}

int main(int argc, char** argv)
{
    // The application object exists and forms are registered before setUp. qExec then runs the
    // slots in declaration order, with init and cleanup around each.
    TApplication app(argc, argv);
    RegisterWagesForms();
    app.setUp();
    TestGzgsForms test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_gzgsforms.moc"
