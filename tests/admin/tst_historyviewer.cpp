// The change history viewer: its filters, one record's history opened from a list, and the
// footer; the list forms', tree editors' and dialogs' "变更记录" hand the chosen record to the
// viewer, which opens above a dialog when asked from one.
#include "AdminFixtures.h"
#include "MessageRecorder.h"
#include "TestDb.h"

#include "admin/AdminForms.h"
#include "admin/History.h"
#include "admin/Operator.h"
#include "kit/CodeTree.h"
#include "kit/FormEvents.h"
#include "kit/RecordHistory.h"
#include "masterdata/Depart.h"
#include "masterdata/GoodsType.h"
#include "masterdata/GxType.h"
#include "masterdata/Item.h"
#include "masterdata/Person.h"
#include "ModalDriver.h"
#include "platform/ClientDataSet.h"
#include "platform/widgets/DBGrid.h"
#include "services/Departs.h"
#include "services/GoodsTypes.h"
#include "services/GxTypes.h"
#include "services/Gzdata.h"
#include "services/Gzxm.h"
#include "services/HistoryList.h"
#include "services/Items.h"
#include "services/Persons.h"
#include "store/ChangeHistory.h"
#include "wages/GzData.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QTimer>
#include <QTreeWidget>
#include <QDateEdit>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

using namespace admin_test;

Q_DECLARE_METATYPE(THistoryFilter)

namespace {

// Writes one history line straight into xhistory with action 修改, old value 1 and new value 2, and
// an operator name of 名 followed by operno; field defaults to 数量.
void addLine(const QString& dt, const QString& operno, const QString& kind, const QString& key, const QString& label,
             const QString& field = QStringLiteral("数量"))
{
    Query q(QStringLiteral("insert into xhistory (dt, operno, opername, sitename, kind, xkey, label, action, field, oldval, newval) "
                           "values (:dt, :o, :n, 'desk', :kind, :key, :label, '修改', :field, '1', '2')"));
    q.bind(QStringLiteral(":dt"), dt).bind(QStringLiteral(":o"), operno).bind(QStringLiteral(":n"), QStringLiteral("名") + operno)
        .bind(QStringLiteral(":kind"), kind).bind(QStringLiteral(":key"), key).bind(QStringLiteral(":label"), label)
        .bind(QStringLiteral(":field"), field).exec();
}

// Five lines around one day's bounds: one a millisecond before it, one at its first instant, two
// inside it and one at the next day's first instant. Key 70 is a near namesake of 7, and its label
// holds _ and %.
void addFixture()
{
    addLine(QStringLiteral("2026-03-09 23:59:59.999"), QStringLiteral("001"), QStringLiteral("jjdata"), QStringLiteral("7"), QStringLiteral("JJ7"));
    addLine(QStringLiteral("2026-03-10 00:00:00.000"), QStringLiteral("001"), QStringLiteral("jjdata"), QStringLiteral("7"), QStringLiteral("JJ7"));
    addLine(QStringLiteral("2026-03-10 12:00:00.000"), QStringLiteral("002"), QStringLiteral("person"), QStringLiteral("P1"), QStringLiteral("P1 张三"));
    addLine(QStringLiteral("2026-03-10 23:59:59.500"), QStringLiteral("002"), QStringLiteral("jjdata"), QStringLiteral("70"), QStringLiteral("JJ70_%"));
    addLine(QStringLiteral("2026-03-11 00:00:00.000"), QStringLiteral("001"), QStringLiteral("jjdata"), QStringLiteral("7"), QStringLiteral("JJ7"));
}

// Each row becomes kindname:xkey, so results compare by kind caption and record, in the list's
// order.
QStringList keys(const ResultSet& rs)
{
    QStringList out;
    for (int r = 0; r < rs.rowCount(); ++r)
        out << rs.value(r, QStringLiteral("kindname")).toString() + QLatin1Char(':') + rs.value(r, QStringLiteral("xkey")).toString();
    return out;
}

// Catalogue entries of the tree editors and the dialogs, stored by their services so that each
// has lines of its own.
void addCatalogueEntries()
{
    // Code 01 is used in several kinds, so the viewer must keep records apart by kind as well as
    // key.
    AddDepart({QStringLiteral("01"), QStringLiteral("裁剪车间"), QString(), 0, 0});
    AddGoodType({QStringLiteral("01"), QStringLiteral("上衣"), QString(), 0, 0});
    AddGxType({QStringLiteral("01"), QStringLiteral("缝制"), QString(), 0, 0});
    AddItem({QStringLiteral("job"), QStringLiteral("01"), QString(), QStringLiteral("组长")});
    addOperator(QStringLiteral("002"), QStringLiteral("李会计"));
}

QWidget* makeForm(const QString& name)
{
    if (name == QLatin1String("TfrmDepart"))
        return new TfrmDepart(nullptr);
    if (name == QLatin1String("TfrmGoodsType"))
        return new TfrmGoodsType(nullptr);
    if (name == QLatin1String("TfrmGxType"))
        return new TfrmGxType(nullptr);
    if (name == QLatin1String("TfrmItem"))
        return new TfrmItem(nullptr);
    // Any other name makes the operator list.
    return new TfrmOperator(nullptr);
}

// Chooses the node or row of code; an empty code chooses a tree's root or no row.
void choose(QWidget* form, const QString& code)
{
    // Tree editors select a node; an empty code picks node index 0, the root.
    if (auto* tree = form->findChild<QTreeWidget*>(QStringLiteral("tv")); tree && qobject_cast<TTreeEditor*>(form)) {
        tree->setCurrentItem(TreeNodeAt(tree, code.isEmpty() ? 0 : FindTreeNodeByCode(tree, code)));
        return;
    }
    // The operator list's grid is named grid and keyed by operno; otherwise the item dialog's
    // DBGridEh1 is used, keyed by itemno.
    auto* grid = form->findChild<DBGrid*>(QStringLiteral("grid"));
    QString field = QStringLiteral("operno");
    if (!grid) {
        grid = form->findChild<DBGrid*>(QStringLiteral("DBGridEh1"));
        field = QStringLiteral("itemno");
    }
    // at stays -1 when the code is empty or no row matches, which leaves no current row; with
    // duplicates the last match wins.
    int at = -1;
    for (int r = 0; r < grid->dataSet()->rowCount() && !code.isEmpty(); ++r)
        if (grid->dataSet()->value(r, field).toString() == code)
            at = r;
    grid->setCurrentRow(at);
}

// March 2026 of two employees saved twice, each save's changed cells in one line, beside a line
// of a single cell as earlier versions wrote them.
void addWageMonth()
{
    // Department and employees are inserted raw, while the item goes through AddGzxm; f01 below is
    // taken to be this first item's column.
    Query(QStringLiteral("insert into depart (bmno, bmname, pno, xlevel) values ('01', '车间', '', 1)")).exec();
    Query(QStringLiteral("insert into person (psno, psname, bmno) values ('W1', '张三', '01'), ('W2', '李四', '01')")).exec();
    TGzxm item;
    item.xmname = QStringLiteral("基本工资");
    item.xh = 1;
    AddGzxm(item);
    GenerateGzdataMonth(2026, 3);
    // The single-cell line is written before the saves, so it comes first in the expected order.
    addLine(QStringLiteral("2026-03-10 08:00:00.000"), QStringLiteral("001"), QStringLiteral("gzdata"), QStringLiteral("2026-03/W1"),
            QStringLiteral("2026年3月 W1 张三"), QStringLiteral("基本工资"));
    ResultSet sheet;
    sheet.columns = {QStringLiteral("psno"), QStringLiteral("f01")};
    sheet.types = {QMetaType::fromType<QString>(), QMetaType::fromType<double>()};
    sheet.rows = {{QStringLiteral("W1"), 100.0}, {QStringLiteral("W2"), 200.5}};
    // The first save sets W1 to 100 and W2 to 200.5; the second changes only W1, to 150, so W2
    // gets no second cell line.
    SaveGzdata(2026, 3, sheet);
    sheet.rows = {{QStringLiteral("W1"), 150.0}, {QStringLiteral("W2"), 200.5}};
    SaveGzdata(2026, 3, sheet);
}

// "key|label|field|old|new" of each row of a result or the viewer's dataset.
template <typename Rows>
QStringList cellRows(const Rows& rs)
{
    QStringList out;
    for (int r = 0; r < rs.rowCount(); ++r) {
        QStringList row;
        for (const char* c : {"xkey", "label", "field", "oldval", "newval"})
            row << rs.value(r, QString::fromLatin1(c)).toString();
        out << row.join(QLatin1Char('|'));
    }
    return out;
}

// Whole-day range from midnight of the first day to the last second of the second; the same day
// twice covers exactly that day.
THistoryFilter day(const char* from, const char* to)
{
    THistoryFilter f;
    f.from = QString::fromLatin1(from) + QStringLiteral(" 00:00:00");
    f.to = QString::fromLatin1(to) + QStringLiteral(" 23:59:59");
    return f;
}

} // namespace

class TestHistoryViewer : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void filters_data();
    void filters();
    void recordFromAListShowsItsWholeHistory();
    void queryFromTheFormCountsInTheFooter();
    void treesAndDialogsOpenTheChosenRecord_data();
    void treesAndDialogsOpenTheChosenRecord();
    void aDialogOpensTheViewerAboveItself();
    void wageCellsReadOnePerCell_data();
    void wageCellsReadOnePerCell();
    void wageSheetOpensAnEmployeesCells();

private:
    std::unique_ptr<TestDb> db_;
    std::unique_ptr<MessageRecorder> boxes_;
};

void TestHistoryViewer::init()
{
    db_ = std::make_unique<TestDb>();
    boxes_ = std::make_unique<MessageRecorder>();
    logInAs(QStringLiteral("001"), QStringLiteral("系统管理员"));
    addFixture();
}

void TestHistoryViewer::cleanup()
{
    // Clears the opener so that a test's callback capturing locals is never called after that test
    // has ended.
    SetRecordHistoryOpener({});
    boxes_.reset();
    db_.reset();
}

void TestHistoryViewer::filters_data()
{
    QTest::addColumn<THistoryFilter>("filter");
    QTest::addColumn<QStringList>("expected");
    // The line at half a second before midnight is kept though the bound ends at 23:59:59, while
    // the lines just before and just after the day are left out.
    QTest::newRow("a whole day, its last second included") << day("2026-03-10", "2026-03-10")
                                                            << QStringList{"计件单:7", "员工:P1", "计件单:70"};
    THistoryFilter f = day("2026-03-01", "2026-03-31");
    f.operno = QStringLiteral("002");
    QTest::newRow("one operator") << f << QStringList{"员工:P1", "计件单:70"};
    f = day("2026-03-01", "2026-03-31");
    f.kind = QStringLiteral("person");
    QTest::newRow("one kind") << f << QStringList{"员工:P1"};
    f = day("2026-03-01", "2026-03-31");
    f.text = QStringLiteral("张三");
    QTest::newRow("text in the label") << f << QStringList{"员工:P1"};
    f.text = QStringLiteral("_%");
    // _ and % match only themselves, so only the JJ70_% label matches.
    QTest::newRow("wildcards are plain text") << f << QStringList{"计件单:70"};
    f = THistoryFilter();
    f.kind = QStringLiteral("jjdata");
    f.key = QStringLiteral("7");
    // With no dates every day counts, and key 7 matches exactly, so key 70 is left out.
    QTest::newRow("one record, every day, not its namesakes") << f << QStringList{"计件单:7", "计件单:7", "计件单:7"};
    // A reversed range yields no rows rather than an error.
    QTest::newRow("end before start") << day("2026-03-11", "2026-03-10") << QStringList();
}

void TestHistoryViewer::filters()
{
    QFETCH(THistoryFilter, filter);
    QFETCH(QStringList, expected);
    QCOMPARE(keys(GetHistoryList(filter)), expected);
}

void TestHistoryViewer::recordFromAListShowsItsWholeHistory()
{
    // A real change, so the list's record has lines of its own.
    Query(QStringLiteral("insert into depart (bmno, bmname, pno, xlevel) values ('01', '车间', '', 1)")).exec();
    TPerson p;
    p.psno = QStringLiteral("P1");
    p.psname = QStringLiteral("张三");
    p.bmno = QStringLiteral("01");
    AddPerson(p);

    QString kind, key, label;
    // The opener records its arguments instead of opening a viewer, so the list button's output
    // can be checked.
    SetRecordHistoryOpener([&](const QString& k, const QString& c, const QString& l) { kind = k; key = c; label = l; });
    TfrmPerson list;
    RunFormCreate(&list);
    list.show();
    list.btnRefreshClick();
    DBGrid* grid = list.findChild<DBGrid*>(QStringLiteral("grid"));
    QVERIFY(grid->dataSet()->rowCount() > 0);
    grid->setCurrentRow(0);
    list.findChild<QToolButton*>(QStringLiteral("btnHistory"))->click();
    QCOMPARE(kind + QLatin1Char('|') + key + QLatin1Char('|') + label, QStringLiteral("person|P1|P1 张三"));

    TfrmHistory viewer;
    RunFormCreate(&viewer);
    viewer.ShowRecord(kind, key, label);
    DBGrid* lines = viewer.findChild<DBGrid*>(QStringLiteral("grid"));
    QVERIFY(lines->isEnabled());
    // The fixture's line from another day and the add just made.
    QCOMPARE(lines->dataSet()->rowCount(), 1 + scalar(QStringLiteral("select count(*) from xhistory where xkey = 'P1' and dt > '2026-12'")).toInt());
    for (int r = 0; r < lines->dataSet()->rowCount(); ++r)
        QCOMPARE(lines->dataSet()->value(r, QStringLiteral("xkey")).toString(), QStringLiteral("P1"));
}

void TestHistoryViewer::queryFromTheFormCountsInTheFooter()
{
    TfrmHistory viewer;
    RunFormCreate(&viewer);
    DBGrid* grid = viewer.findChild<DBGrid*>(QStringLiteral("grid"));
    // The grid stays disabled until a query has run.
    QVERIFY(!grid->isEnabled());
    viewer.findChild<QDateTimeEdit*>(QStringLiteral("edtSDT"))->setDate(QDate(2026, 3, 10));
    viewer.findChild<QDateTimeEdit*>(QStringLiteral("edtEDT"))->setDate(QDate(2026, 3, 10));
    auto* kinds = viewer.findChild<QComboBox*>(QStringLiteral("cboKind"));
    kinds->setCurrentIndex(kinds->findText(QStringLiteral("计件单")));
    viewer.btnQueryClick();
    QVERIFY(grid->isEnabled());
    // The day holds two 计件单 lines; the person line on that day is filtered out by kind.
    QCOMPARE(grid->dataSet()->rowCount(), 2);
    // Footer column 1 shows the row count.
    QCOMPARE(grid->footerText(1), QStringLiteral("2"));
}

void TestHistoryViewer::treesAndDialogsOpenTheChosenRecord_data()
{
    QTest::addColumn<QString>("form");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("opened");   // kind|key|label, empty when nothing opens
    QTest::newRow("department node") << "TfrmDepart" << "01" << "depart|01|01 裁剪车间";
    QTest::newRow("goods category node") << "TfrmGoodsType" << "01" << "goodstype|01|01 上衣";
    QTest::newRow("step category node") << "TfrmGxType" << "01" << "jjgxtype|01|01 缝制";
    QTest::newRow("the root is no record") << "TfrmDepart" << "" << "";
    QTest::newRow("dictionary item") << "TfrmItem" << "01" << "item|01|职务 01 组长";
    QTest::newRow("operator") << "TfrmOperator" << "002" << "operator|002|002 李会计";
}

void TestHistoryViewer::treesAndDialogsOpenTheChosenRecord()
{
    QFETCH(QString, form);
    QFETCH(QString, code);
    QFETCH(QString, opened);
    addCatalogueEntries();
    QStringList calls;
    SetRecordHistoryOpener([&](const QString& k, const QString& c, const QString& l) {
        calls << k + QLatin1Char('|') + c + QLatin1Char('|') + l;
        // What the viewer shows for it: the lines the service wrote, none of a namesake's kind.
        THistoryFilter f;
        f.kind = k;
        f.key = c;
        QVERIFY(GetHistoryList(f).rowCount() > 0);
    });
    std::unique_ptr<QWidget> window(makeForm(form));
    RunFormCreate(window.get());
    window->resize(800, 500);
    window->show();
    choose(window.get(), code);

    // The tool button and the right-click entry do the same.
    window->findChild<QAbstractButton*>(QStringLiteral("btnHistory"))->click();
    window->findChild<QAction*>(QStringLiteral("actHistory"))->trigger();
    // Both triggers open the same record, so the opener runs twice; with the root chosen it never
    // runs.
    const QStringList expected = opened.isEmpty() ? QStringList() : QStringList{opened, opened};
    QCOMPARE(calls, expected);
    QStringList boxes;
    for (const MessageRequest& m : boxes_->messages())
        boxes << m.text;
    // Each refused trigger shows 请选择记录 once, which gives two messages for the root and none
    // otherwise.
    const QStringList refused(opened.isEmpty() ? 2 : 0, QStringLiteral("请选择记录"));
    QCOMPARE(boxes, refused);
}

void TestHistoryViewer::aDialogOpensTheViewerAboveItself()
{
    addCatalogueEntries();
    // No opener is set here, so 变更记录 must open a real TfrmHistory above the dialog.
    RegisterAdminForms();
    TfrmItem dialog;
    RunFormCreate(&dialog);
    QString title;
    int lines = -1;
    // The viewer runs its own loop above the dialog; it is read and closed from there.
    std::function<void()> readViewer = [&] {
        // Polls every 20 ms until the viewer is the active modal widget, since it appears only
        // once the click has started its loop.
        auto* viewer = qobject_cast<TfrmHistory*>(QApplication::activeModalWidget());
        if (!viewer) {
            QTimer::singleShot(20, readViewer);
            return;
        }
        title = viewer->findChild<QLabel*>(QStringLiteral("lblRecord"))->text();
        lines = viewer->findChild<DBGrid*>(QStringLiteral("grid"))->dataSet()->rowCount();
        viewer->close();
    };
    // Runs inside the dialog's exec loop: chooses item 01, arms the poll, clicks 变更记录, whose
    // viewer loop ends when readViewer closes it, then rejects the dialog.
    OnNextModal([&](QWidget*) {
        choose(&dialog, QStringLiteral("01"));
        QTimer::singleShot(20, readViewer);
        dialog.findChild<QAbstractButton*>(QStringLiteral("btnHistory"))->click();
        dialog.reject();
    });
    dialog.exec();
    QCOMPARE(title, QStringLiteral("字典项：职务 01 组长 的全部变更记录"));
    // The item's add: one line for each field it came with.
    QCOMPARE(lines, count(QStringLiteral("select count(*) from xhistory where kind = 'item' and xkey = '01'")));
    QVERIFY(lines > 0);
}

void TestHistoryViewer::wageCellsReadOnePerCell_data()
{
    QTest::addColumn<THistoryFilter>("filter");
    QTest::addColumn<QStringList>("expected");
    const QString w1old = QStringLiteral("2026-03/W1|2026年3月 W1 张三|基本工资|1.00|2.00");
    const QString w1first = QStringLiteral("2026-03/W1|2026年3月 W1 张三|基本工资|0.00|100.00");
    const QString w2first = QStringLiteral("2026-03/W2|2026年3月 W2 李四|基本工资|0.00|200.50");
    const QString w1second = QStringLiteral("2026-03/W1|2026年3月 W1 张三|基本工资|100.00|150.00");
    THistoryFilter f;
    f.kind = QStringLiteral("gzdata");
    // By kind alone, the result holds the old line, then one month-level line with 3 行 and an
    // empty old value, then each changed cell in the order it was written.
    QTest::newRow("the kind: the month's lines and each cell, in the order written")
        << f << QStringList{w1old, QStringLiteral("2026-03|2026年3月|工资表||3 行"), w1first, w2first, w1second};
    f.key = QStringLiteral("2026-03/W1");
    QTest::newRow("one employee's row in the month, older lines too") << f << QStringList{w1old, w1first, w1second};
    f.key = QStringLiteral("2026-03/w2");
    // Lower-case w2 still matches W2.
    QTest::newRow("the employee's code, letter case aside") << f << QStringList{w2first};
    f.key = QStringLiteral("2026-04/W1");
    QTest::newRow("another month") << f << QStringList();
    f = THistoryFilter();
    f.text = QStringLiteral("李四");
    QTest::newRow("text in a cell's label") << f << QStringList{w2first};
    f.text = QStringLiteral("03/w1");
    QTest::newRow("text in a cell's key") << f << QStringList{w1old, w1first, w1second};
    f.text = QStringLiteral("200.5");
    // 200.5 appears only among the values, which the text filter does not search.
    QTest::newRow("a value is not a key or label") << f << QStringList();
    f = THistoryFilter();
    f.operno = QStringLiteral("002");
    f.kind = QStringLiteral("gzdata");
    // Every gzdata line was written as operator 001, both the raw line and the saves made after
    // logInAs.
    QTest::newRow("another operator's") << f << QStringList();
}

void TestHistoryViewer::wageCellsReadOnePerCell()
{
    QFETCH(THistoryFilter, filter);
    QFETCH(QStringList, expected);
    addWageMonth();
    QCOMPARE(cellRows(GetHistoryList(filter)), expected);
}

void TestHistoryViewer::wageSheetOpensAnEmployeesCells()
{
    addWageMonth();
    QStringList calls;
    SetRecordHistoryOpener([&](const QString& k, const QString& c, const QString& l) { calls << k + QLatin1Char('|') + c + QLatin1Char('|') + l; });
    TfrmGzData sheet;
    RunFormCreate(&sheet);
    sheet.resize(900, 400);
    sheet.show();
    auto* actHistory = sheet.findChild<QAction*>(QStringLiteral("actHistory"));
    // With no month loaded the action refuses with 请选择记录, the one message checked below.
    actHistory->trigger();   // nothing loaded yet
    sheet.findChild<QDateEdit*>(QStringLiteral("edtDt"))->setDate(QDate(2026, 3, 1));
    sheet.findChild<QPushButton*>(QStringLiteral("btnQuery"))->click();
    DBGrid* grid = sheet.findChild<DBGrid*>(QStringLiteral("grid"));
    // W2's row is found by its code, so the test does not rely on row order.
    for (int r = 0; r < grid->dataSet()->rowCount(); ++r)
        if (grid->dataSet()->value(r, QStringLiteral("psno")).toString() == QLatin1String("W2"))
            grid->setCurrentRow(r);
    actHistory->trigger();
    QCOMPARE(calls, QStringList{QStringLiteral("gzdata|2026-03/W2|2026年3月 W2 李四")});
    QCOMPARE(boxes_->messages().size(), 1);
    QCOMPARE(boxes_->messages().front().text, QStringLiteral("请选择记录"));

    TfrmHistory viewer;
    RunFormCreate(&viewer);
    viewer.ShowRecord(QStringLiteral("gzdata"), QStringLiteral("2026-03/W2"), QStringLiteral("2026年3月 W2 李四"));
    // W2 has only one cell line, because its second save left the value unchanged.
    QCOMPARE(cellRows(*viewer.findChild<DBGrid*>(QStringLiteral("grid"))->dataSet()),
             QStringList{QStringLiteral("2026-03/W2|2026年3月 W2 李四|基本工资|0.00|200.50")});
}

QTEST_MAIN(TestHistoryViewer)
#include "tst_historyviewer.moc"
