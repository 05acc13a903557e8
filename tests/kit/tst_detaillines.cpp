// Lines under a list opened for one row at a time: opening by key and double click, the caption
// and the edit buttons that follow, the row's count kept in step, finding a line again after a
// reload, a failed read, and lines that are only looked at.
#include "MessageRecorder.h"

#include "kit/DetailLines.h"
#include "kit/ListForm.h"
#include "platform/AppError.h"
#include "platform/ClientDataSet.h"
#include "platform/widgets/DBGrid.h"
#include "shell/Application.h"

#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QtTest>

#include <map>

namespace {

// Column types come from the first row's values, or are all QString when there are no rows, so an
// empty line table still has typed columns; every row must have at least as many values as there
// are columns.
ResultSet table(const QStringList& columns, const QList<QVariantList>& rows)
{
    ResultSet rs;
    rs.columns = columns;
    for (int c = 0; c < columns.size(); ++c)
        rs.types << (rows.isEmpty() ? QMetaType(QMetaType::QString) : rows.first().at(c).metaType());
    for (const QVariantList& row : rows)
        rs.rows.push_back(row);
    return rs;
}

// Orders "A" and "B" with a stale count of lines each; their lines live in the test.
class Orders : public TListForm {
public:
    // One list of orders keyed by no with a line count in count; UseDetailLines wires the line
    // grid to load, caption and the three edit actions plus an extra button, each action only
    // recording its name in ran.
    Orders() : TListForm(nullptr, QStringLiteral("frmOrders"), QStringLiteral("订单"), QString())
    {
        UseDetailGrid(QString(), {{.field = QStringLiteral("line"), .title = QStringLiteral("工序")}}, false,
                      QStringLiteral("工序列表"));
        lines = UseDetailLines({.keyField = QStringLiteral("no"), .countField = QStringLiteral("count"),
                                .lineKeyField = QStringLiteral("line"), .closedCaption = QStringLiteral("当前订单：--"),
                                .load = [this](int row) {
                                    // Reads the order number from the list row being opened; the
                                    // lines then come from data, one row per line code.
                                    const QString no = cds->value(row, QStringLiteral("no")).toString();
                                    // Set by a test to make the read of that order throw.
                                    if (no == failing)
                                        throw AppError(QStringLiteral("读不到"));
                                    QList<QVariantList> rows;
                                    // operator[] on the map inserts an empty list for an order it
                                    // does not hold, so such an order simply has no lines.
                                    for (const QString& line : data[no])
                                        rows << QVariantList{line};
                                    return table({QStringLiteral("line")}, rows);
                                },
                                .caption = [this](int row) { return QStringLiteral("当前订单：") + cds->value(row, QStringLiteral("no")).toString(); },
                                .add = [this] { ran << QStringLiteral("add"); },
                                .remove = [this] { ran << QStringLiteral("remove"); },
                                .change = [this] { ran << QStringLiteral("change"); },
                                .extra = {QStringLiteral("btnAuto"), QStringLiteral("自动生成"), [this] { ran << QStringLiteral("auto"); }}});
    }

    ResultSet LoadRows() override
    {
        // Counts 5 and 0 are deliberately stale: A really has two lines, and the tests expect
        // opening them to write 2 back into the row.
        return table({QStringLiteral("no"), QStringLiteral("count")}, {{QStringLiteral("A"), 5}, {QStringLiteral("B"), 0}});
    }
    // Recorded so a test can prove a double click on a list row never reaches the editor.
    void RunEditor(int) override { ran << QStringLiteral("editor"); }
    void DeleteRecord(int) override {}

    DBGrid* list() const { return grid; }
    DBGrid* linesGrid() const { return gridDetail; }
    ClientDataSet* rows() const { return cds; }
    ClientDataSet* lineRows() const { return cdsDetail; }
    QString caption() const { return lblDetail->text(); }
    // True only when all three edit buttons and the extra btnAuto button are enabled; the tests
    // use it to see whether the lines are open for editing.
    bool editable() const
    {
        for (const char* name : {"btnAddGx", "btnDelGx", "btnMdyGx", "btnAuto"})
            if (!findChild<QPushButton*>(QLatin1String(name))->isEnabled())
                return false;
        return true;
    }

    TDetailLines* lines = nullptr;
    // A holds lines G1 and G2, B holds none; tests replace A's list to model a change in the store
    // before a reload.
    std::map<QString, QStringList> data{{QStringLiteral("A"), {QStringLiteral("G1"), QStringLiteral("G2")}},
                                        {QStringLiteral("B"), {}}};
    QString failing;
    QStringList ran;
};

} // namespace

class TestDetailLines : public QObject {
    Q_OBJECT
private slots:
    // A fresh recorder for each test, so every box count starts at zero.
    void init() { boxes_ = std::make_unique<MessageRecorder>(); }
    void cleanup() { boxes_.reset(); }

    void closedUntilAskedThenFollowsTheOpenRow();
    void reloadFindsTheLineAgainAndAFailedReadCloses();
    void linesOnlyToLookAt();

private:
    std::unique_ptr<MessageRecorder> boxes_;
};

void TestDetailLines::closedUntilAskedThenFollowsTheOpenRow()
{
    Orders form;
    // Fills the list from LoadRows; choosing a row afterwards does not by itself open its lines.
    form.btnRefreshClick();
    form.list()->setCurrentRow(0);
    QVERIFY(!form.lines->IsOpen());
    QCOMPARE(form.caption(), QStringLiteral("当前订单：--"));
    QVERIFY(!form.editable());
    // While the lines are closed, btnRef2 stays enabled as the way to open them.
    QVERIFY(form.findChild<QPushButton*>(QStringLiteral("btnRef2"))->isEnabled());
    QCOMPARE(form.lines->CurrentLine(), -1);

    // Space on the list opens the lines; the row's count follows them.
    QTest::keyClick(form.list()->view(), Qt::Key_Space);
    QVERIFY(form.lines->IsOpen());
    QCOMPARE(form.lines->Key().toString(), QStringLiteral("A"));
    QCOMPARE(form.caption(), QStringLiteral("当前订单：A"));
    QVERIFY(form.editable());
    QCOMPARE(form.lineRows()->rowCount(), 2);
    // The stale count of 5 is replaced by the two lines actually read.
    QCOMPARE(form.rows()->value(0, QStringLiteral("count")).toInt(), 2);

    // A double click on a line changes it; on a row it opens the row's lines, never its editor.
    emit form.linesGrid()->rowDoubleClicked(0);
    form.list()->setCurrentRow(1);
    // Moving to B and double-clicking it opens B's lines; ran ends with only the change from the
    // line grid, never the editor.
    emit form.list()->rowDoubleClicked(1);
    QCOMPARE(form.ran, QStringList{"change"});
    QCOMPARE(form.lines->Key().toString(), QStringLiteral("B"));
    QCOMPARE(form.lines->CurrentLine(), -1);   // B has no lines

    form.findChild<QPushButton*>(QStringLiteral("btnAuto"))->click();
    // Close closes the line data set and brings back the closed caption and the disabled buttons.
    form.lines->Close();
    QCOMPARE(form.ran, (QStringList{"change", "auto"}));
    QVERIFY(!form.lines->IsOpen());
    QVERIFY(!form.lineRows()->isOpen());
    QCOMPARE(form.caption(), QStringLiteral("当前订单：--"));
    QVERIFY(!form.editable());
    QCOMPARE(boxes_->count(), 0);
}

void TestDetailLines::reloadFindsTheLineAgainAndAFailedReadCloses()
{
    Orders form;
    form.btnRefreshClick();
    form.list()->setCurrentRow(0);
    form.lines->Show();
    form.data[QStringLiteral("A")] = {QStringLiteral("G0"), QStringLiteral("G1"), QStringLiteral("G2")};
    // A's lines now start with G0, so finding G2 again by its key puts the current line at index 2
    // and the count becomes 3.
    form.lines->Reload(QStringLiteral("G2"));
    QCOMPARE(form.lines->CurrentLine(), 2);
    QCOMPARE(form.rows()->value(0, QStringLiteral("count")).toInt(), 3);
    // An unknown key still reloads all three lines; only the position cannot be found again.
    form.lines->Reload(QStringLiteral("gone"));
    QCOMPARE(form.lineRows()->rowCount(), 3);

    // An edit of the current line reads the lines again, back on that line, only when it says so.
    form.linesGrid()->setCurrentRow(1);
    form.data[QStringLiteral("A")] = {QStringLiteral("G2"), QStringLiteral("G9"), QStringLiteral("G1")};
    form.lines->EditCurrentLine([](int line) { return line != 1; });
    QCOMPARE(form.lineRows()->rowCount(), 3);
    QCOMPARE(form.lineRows()->value(1, QStringLiteral("line")).toString(), QStringLiteral("G1"));
    int edited = -1;
    // Returning true reads the new order G2, G9, G1 and follows the key of the edited line, G1,
    // from index 1 to index 2.
    form.lines->EditCurrentLine([&](int line) { edited = line; return true; });
    QCOMPARE(edited, 1);
    QCOMPARE(form.lines->CurrentLine(), 2);
    QCOMPARE(form.lineRows()->value(2, QStringLiteral("line")).toString(), QStringLiteral("G1"));

    form.failing = QStringLiteral("A");
    // The failed read shows one error box and closes the lines; the count keeps the last value
    // read, 3.
    form.lines->Reload();
    QCOMPARE(boxes_->count(), 1);
    QCOMPARE(boxes_->last().text, QStringLiteral("出现错误(读不到)"));
    QVERIFY(!form.lineRows()->isOpen());
    QCOMPARE(form.rows()->value(0, QStringLiteral("count")).toInt(), 3);
}

void TestDetailLines::linesOnlyToLookAt()
{
    Orders form;
    // Set before any row is loaded or opened.
    form.lines->SetReadOnly();
    form.btnRefreshClick();
    form.list()->setCurrentRow(0);
    form.findChild<QPushButton*>(QStringLiteral("btnRef2"))->click();
    QVERIFY(form.lines->IsOpen());
    // In read-only use the edit buttons are hidden rather than just disabled, while btnRef2 stays
    // visible to open the lines.
    for (const char* name : {"btnAddGx", "btnDelGx", "btnMdyGx", "btnAuto"})
        QVERIFY(form.findChild<QPushButton*>(QLatin1String(name))->isHidden());
    QVERIFY(!form.findChild<QPushButton*>(QStringLiteral("btnRef2"))->isHidden());
    emit form.linesGrid()->rowDoubleClicked(0);
    // A double click on a line runs no action at all.
    QVERIFY(form.ran.isEmpty());
}

int main(int argc, char** argv)
{
    // The application object is built and set up before any form exists.
    TApplication app(argc, argv);
    app.setUp();
    TestDetailLines test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_detaillines.moc"
