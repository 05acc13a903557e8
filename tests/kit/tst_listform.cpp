// The list-form base: loading, the actions without a row, deleting with its question, putting the
// list in step after the editor, and the category tree and detail grid a catalogue form adds.
#include "MessageRecorder.h"
#include "TestDb.h"

#include "kit/ListForm.h"
#include "platform/AppError.h"
#include "platform/ClientDataSet.h"
#include "platform/widgets/DBGrid.h"
#include "services/Departs.h"
#include "shell/Application.h"

#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>

namespace {

// Builds a two-column string result (code, name) from the pairs, in the order given. An empty list
// still gives both columns with no rows, and that is what the form loads when a test never sets
// data.
ResultSet rowsOf(const QList<QPair<QString, QString>>& rows)
{
    ResultSet rs;
    rs.columns << QStringLiteral("code") << QStringLiteral("name");
    rs.types << QMetaType(QMetaType::QString) << QMetaType(QMetaType::QString);
    for (const auto& r : rows)
        rs.rows.push_back({r.first, r.second});
    return rs;
}

// A list of code/name rows held in the test; the "editor" renames or appends.
class TestList : public TListForm {
public:
    // The no-row text passed here is the same as the first text given to SetNoRowTexts. The no-row
    // test expects that text both for the change button and for a double click on no row.
    TestList() : TListForm(nullptr, QStringLiteral("frmTest"), QStringLiteral("测试列表"), QStringLiteral("请选择要修改的"))
    {
        SetNoRowTexts(QStringLiteral("请选择要修改的"), QStringLiteral("请选择要删除的"));
    }

    using TListForm::SetDeleteQuestion;
    using TListForm::SetReloadAfterEditor;
    using TListForm::UseCategoryTree;
    using TListForm::UseDetailGrid;
    DBGrid* listGrid() const { return grid; }
    ClientDataSet* rows() const { return cds; }
    ClientDataSet* detail() const { return cdsDetail; }
    QTreeWidget* tree() const { return tv; }
    // Finds a tool button by object name among the form's children. A name that does not match
    // gives a null pointer, so the test's click on it crashes rather than failing a comparison.
    QToolButton* button(const char* name) const { return findChild<QToolButton*>(QLatin1String(name)); }

    // Counts the call and records the selected category before checking for a failure, so a
    // failing load is still counted and recorded. When loadFailure is set it throws AppError and
    // returns no rows.
    ResultSet LoadRows() override
    {
        ++loads;
        categories << SelectedCategory();
        if (!loadFailure.isEmpty())
            throw AppError(loadFailure);
        return rowsOf(data);
    }
    // Records every row it is handed before running the editor hook; the tests expect -1 here for
    // an append. With no hook set, the form only sees the call.
    void RunEditor(int row) override
    {
        edited << row;
        if (editor)
            editor(row);
    }
    // Refuses only rows coded "used", showing one info box. The deleting test expects this box
    // alone, with no delete question, so the form must ask MayDelete before it asks its question.
    bool MayDelete(int row) override
    {
        if (data[row].first == QLatin1String("used")) {
            ShowInfo(QStringLiteral("正在使用"));
            return false;
        }
        return true;
    }
    // The failure hook runs before the row is removed, so a hook that throws leaves data
    // unchanged, and the row stays in the list.
    void DeleteRecord(int row) override
    {
        if (deleteFailure)
            deleteFailure();
        data.removeAt(row);
    }
    // The detail for a row is one row coded with the row's code plus "-1"; for row "b" that gives
    // "b-1".
    ResultSet LoadDetailRows(int row) override { return rowsOf({{data[row].first + QStringLiteral("-1"), QString()}}); }

    QList<QPair<QString, QString>> data;
    QString loadFailure;
    std::function<void(int)> editor;
    std::function<void()> deleteFailure;
    // Counts LoadRows calls; the tests use it to tell a reload from a change made to the list in
    // place.
    int loads = 0;
    QStringList categories;
    QList<int> edited;
};

// Reads the code column of every row of the data set, in row order.
QStringList codes(const ClientDataSet* ds)
{
    QStringList out;
    for (int r = 0; r < ds->rowCount(); ++r)
        out << ds->value(r, QStringLiteral("code")).toString();
    return out;
}

} // namespace

class TestListForm : public QObject {
    Q_OBJECT
private slots:
    // A new recorder for each test function, so count() and last() see only the boxes of the
    // current function; cleanup destroys it again.
    void init() { boxes_ = std::make_unique<MessageRecorder>(); }
    void cleanup() { boxes_.reset(); }
    void showLoadsAndAFailedRefreshKeepsTheRows();
    void actionsWithoutARow_data();
    void actionsWithoutARow();
    void deleting_data();
    void deleting();
    void afterTheEditor_data();
    void afterTheEditor();
    void categoryTreeAndDetailGrid();

private:
    std::unique_ptr<MessageRecorder> boxes_;
};

// Showing the form loads it once. A refresh that then fails shows one error box that wraps the
// AppError text, and the rows already loaded stay in the list.
void TestListForm::showLoadsAndAFailedRefreshKeepsTheRows()
{
    TestList form;
    form.data = {{"a", "甲"}, {"b", "乙"}};
    form.show();
    QCOMPARE(form.windowTitle(), QStringLiteral("测试列表"));
    QCOMPARE(form.loads, 1);
    QCOMPARE(codes(form.rows()), (QStringList{"a", "b"}));
    QVERIFY(form.listGrid()->isReadOnly());

    form.loadFailure = QStringLiteral("数据库已锁定");
    form.button("btnRefresh")->click();
    QCOMPARE(boxes_->count(), 1);
    QCOMPARE(boxes_->last().text, QStringLiteral("出现错误(数据库已锁定)"));
    QCOMPARE(codes(form.rows()), (QStringList{"a", "b"}));
}

void TestListForm::actionsWithoutARow_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("text");
    QTest::newRow("change") << "btnMdy" << "请选择要修改的";
    QTest::newRow("double click") << "double" << "请选择要修改的";
    QTest::newRow("delete") << "btnDel" << "请选择要删除的";
}

// The "double" row emits the grid's double-click signal for row -1; every other row clicks the
// tool button that has the action's name.
void TestListForm::actionsWithoutARow()
{
    QFETCH(QString, action);
    QFETCH(QString, text);
    TestList form;
    form.show();
    if (action == QLatin1String("double"))
        emit form.listGrid()->rowDoubleClicked(-1);
    else
        form.button(qPrintable(action))->click();
    QCOMPARE(boxes_->count(), 1);
    QCOMPARE(boxes_->last().text, text);
    QCOMPARE(boxes_->last().title, QStringLiteral("提示"));
    QVERIFY(form.edited.isEmpty());
}

// failure 1 makes the delete hook throw AppError, so the second box wraps the text and has the
// error title. Failure 2 throws Refusal, which is shown bare under the hint title.
void TestListForm::deleting_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("failure");   // 0 none, 1 failure, 2 refusal
    QTest::addColumn<QStringList>("boxes");
    QTest::addColumn<QStringList>("left");
    // Answering yes on "b" removes it and leaves "a" and "used"; every other row leaves all three
    // codes.
    QTest::newRow("yes") << "b" << int(MsgAnswer::Yes) << 0 << QStringList{"确定要删除吗？"} << QStringList{"a", "used"};
    QTest::newRow("no") << "b" << int(MsgAnswer::No) << 0 << QStringList{"确定要删除吗？"}
                        << QStringList{"a", "b", "used"};
    QTest::newRow("in use: no question") << "used" << int(MsgAnswer::Yes) << 0 << QStringList{"正在使用"}
                                         << QStringList{"a", "b", "used"};
    QTest::newRow("failure: row stays") << "b" << int(MsgAnswer::Yes) << 1
                                        << QStringList{"确定要删除吗？", "出现错误(被引用)"} << QStringList{"a", "b", "used"};
    QTest::newRow("refusal: bare") << "b" << int(MsgAnswer::Yes) << 2 << QStringList{"确定要删除吗？", "被引用"}
                                   << QStringList{"a", "b", "used"};
}

void TestListForm::deleting()
{
    QFETCH(QString, code);
    QFETCH(int, answer);
    QFETCH(int, failure);
    QFETCH(QStringList, boxes);
    QFETCH(QStringList, left);
    TestList form;
    form.data = {{"a", "甲"}, {"b", "乙"}, {"used", "丙"}};
    form.SetDeleteQuestion(QStringLiteral("确定要删除吗？"));
    if (failure == 1)
        form.deleteFailure = [] { throw AppError(QStringLiteral("被引用")); };
    if (failure == 2)
        form.deleteFailure = [] { throw Refusal(QStringLiteral("被引用")); };
    form.show();
    // locate gives the index of the row with this code in the loaded data set, and making it
    // current is what the delete acts on.
    form.listGrid()->setCurrentRow(form.rows()->locate(QStringLiteral("code"), code));
    // The queued answer is given to the next question box, so the delete question is answered
    // without anyone at the screen.
    boxes_->queueAnswer(MsgAnswer(answer));
    form.button("btnDel")->click();
    QStringList shown;
    for (const MessageRequest& m : boxes_->messages())
        shown << m.text;
    QCOMPARE(shown, boxes);
    // Only the failure rows expect two boxes. Their title tells a Refusal (hint title) from an
    // AppError (error title).
    if (boxes.size() == 2)
        QCOMPARE(boxes_->last().title, failure == 2 ? QStringLiteral("提示") : QStringLiteral("出现错误"));
    QCOMPARE(codes(form.rows()), left);
    QCOMPARE(form.loads, 1);   // the row goes from the list without reading it again
}

void TestListForm::afterTheEditor_data()
{
    QTest::addColumn<bool>("reload");
    QTest::newRow("reloading returns to the changed row") << true;
    QTest::newRow("keeping the rows moves to the appended one") << false;
}

void TestListForm::afterTheEditor()
{
    QFETCH(bool, reload);
    TestList form;
    form.data = {{"a", "甲"}, {"b", "乙"}, {"c", "丙"}};
    // The "code" field is the key the form uses to find the edited row again after a reload.
    form.SetReloadAfterEditor(reload, QStringLiteral("code"));
    form.show();
    // Reloading: the editor moves "b" to the front of the data, so the second load gives b, a, c,
    // and the current row follows "b" to index 0.
    if (reload) {
        // The editor stores "b" under a new place in the order.
        form.editor = [&](int row) { form.data.move(row, 0); };
        form.listGrid()->setCurrentRow(1);
        emit form.listGrid()->rowDoubleClicked(1);
        QCOMPARE(form.edited, QList<int>{1});
        QCOMPARE(form.loads, 2);
        QCOMPARE(codes(form.rows()), (QStringList{"b", "a", "c"}));
        QCOMPARE(form.listGrid()->currentRow(), 0);
    } else {
        // Keeping the rows: the editor appends "d" to the data set itself, with no second load,
        // and the current row moves to the new last index, 3.
        form.editor = [&](int) { form.rows()->appendRow({{QStringLiteral("code"), QStringLiteral("d")}}); };
        form.listGrid()->setCurrentRow(0);
        form.button("btnAppend")->click();
        QCOMPARE(form.edited, QList<int>{-1});
        QCOMPARE(form.loads, 1);
        QCOMPARE(form.listGrid()->currentRow(), 3);
    }
    QCOMPARE(boxes_->count(), 0);
}

void TestListForm::categoryTreeAndDetailGrid()
{
    TestDb db;
    // Three departments go into the test database; 01 is the parent of 0101, and 02 is a second
    // top-level department.
    for (const auto& [code, name] : {std::pair{"01", "一车间"}, {"0101", "一组"}, {"02", "二车间"}}) {
        TDepart d;
        d.bmno = QString::fromLatin1(code);
        d.bmname = QString::fromUtf8(name);
        AddDepart(d);
    }
    TestList form;
    form.data = {{"a", "甲"}, {"b", "乙"}};
    // The tree is filled from GetDepartList(-1) and uses bmno as the code and bmname as the
    // caption text.
    form.UseCategoryTree(QStringLiteral("部门"), QStringLiteral("DEPART"), QStringLiteral("全部部门"),
                         [] { return GetDepartList(-1); }, QStringLiteral("bmno"), QStringLiteral("bmname"));
    form.UseDetailGrid(QStringLiteral("明细"), {{.field = QStringLiteral("code"), .title = QStringLiteral("编码")}});
    form.show();
    // The tree is built once and the list loaded once, for the first category.
    QCOMPARE(form.categories, QStringList{"01"});
    // The caption is "[code]name" for the selected category. It has children because 0101 lies
    // under 01.
    QCOMPARE(form.SelectedCategoryCaption(), QStringLiteral("[01]一车间"));
    QVERIFY(form.SelectedCategoryHasChildren());
    // The test expects top-level item 0 to carry an empty category, so selecting it loads the list
    // a second time with "".
    form.tree()->setCurrentItem(form.tree()->topLevelItem(0));
    QCOMPARE(form.categories, (QStringList{"01", ""}));

    // The detail follows the current row.
    form.listGrid()->setCurrentRow(1);
    // Making row 1 current loads the detail of "b"; going back to row 0 loads the detail of "a".
    QCOMPARE(codes(form.detail()), QStringList{"b-1"});
    form.listGrid()->setCurrentRow(0);
    QCOMPARE(codes(form.detail()), QStringList{"a-1"});
    QCOMPARE(boxes_->count(), 0);
}

// The application object is created and set up before QTest::qExec runs each private slot, once
// for each row of its _data function.
int main(int argc, char** argv)
{
    TApplication app(argc, argv);
    app.setUp();
    TestListForm test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_listform.moc"
