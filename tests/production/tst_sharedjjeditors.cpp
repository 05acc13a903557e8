// The multi-worker editors: the share table, workers from the step, hand-entered workers, the
// share total check, the change set saved with the record; and every editor taking a whole entry.
#include "JjFixtures.h"
#include "MessageRecorder.h"
#include "ModalDriver.h"
#include "TestDb.h"

#include "platform/widgets/DBGrid.h"
#include "production/JjdataMdy.h"
#include "services/JjShares.h"
#include "shell/Application.h"

#include <QDateEdit>
#include <QPushButton>

using namespace jj;

class TestSharedJjEditors : public QObject {
    Q_OBJECT
private slots:
    void shares_data();
    void shares();
    void stepWorkersShareTheAmount();
    void workerButtons();
    void equalFactorsProposed();
    void changeRewritesShares();
    void everyEditorTakesAnEntryQuietly();
};

namespace {

ClientDataSet& workers(QWidget& form)
{
    // The workers' grid on the form. Its data set is what the share checks read and what the
    // buttons change.
    return *field<DBGrid>(form, "gridGx")->dataSet();
}

// "psno:je" of each listed worker.
QStringList shareList(QWidget& form)
{
    QStringList out;
    ClientDataSet& ds = workers(form);
    // Rows are read in grid order. A null amount prints as "-", and any other amount prints with
    // two decimals.
    for (int r = 0; r < ds.rowCount(); ++r)
        out << ds.value(r, QStringLiteral("psno")).toString() + QLatin1Char(':')
                   + (ds.value(r, QStringLiteral("je")).isNull() ? QStringLiteral("-")
                                                                 : QString::number(ds.value(r, QStringLiteral("je")).toDouble(), 'f', 2));
    return out;
}

// "psno:xs" of each listed worker.
QStringList factorList(QWidget& form)
{
    QStringList out;
    ClientDataSet& ds = workers(form);
    for (int r = 0; r < ds.rowCount(); ++r)
        out << ds.value(r, QStringLiteral("psno")).toString() + QLatin1Char(':')
                   + QString::number(ds.value(r, QStringLiteral("xs")).toDouble(), 'g', 6);
    return out;
}

QStringList storedShares(int pid)
{
    // Sorted by psno, so the stored list compares in a fixed order whatever order the rows were
    // written in.
    Query q(QStringLiteral("select psno, je from jjdata_ps where pid = :pid order by psno"));
    q.bind(QStringLiteral(":pid"), pid).exec();
    QStringList out;
    while (q.next())
        out << q.text(QStringLiteral("psno")) + QLatin1Char(':') + QString::number(q.toDouble(QStringLiteral("je")), 'f', 2);
    return out;
}

} // namespace

void TestSharedJjEditors::shares_data()
{
    QTest::addColumn<double>("amount");
    QTest::addColumn<double>("quantity");
    QTest::addColumn<QList<double>>("xs");
    QTest::addColumn<QList<double>>("xje");
    QTest::addColumn<QStringList>("expected");
    // Each row gives the amount, the quantity, each worker's factor xs and fixed price xje, and
    // the expected two-decimal share per worker. Here 0.05 halved is 0.025 each; the odd cent goes
    // to the first worker only, so the shares add back to 0.05.
    QTest::newRow("0.5/0.5 of 0.05: the odd cent once") << 0.05 << 1.0 << QList<double>{0.5, 0.5} << QList<double>{0, 0}
                                                       << QStringList{"0.03", "0.02"};
    QTest::newRow("0.5/0.5 of 15.01") << 15.01 << 1.0 << QList<double>{0.5, 0.5} << QList<double>{0, 0}
                                      << QStringList{"7.51", "7.50"};
    QTest::newRow("0.6/0.4 of 15") << 15.0 << 10.0 << QList<double>{0.6, 0.4} << QList<double>{0, 0}
                                   << QStringList{"9.00", "6.00"};
    QTest::newRow("0.6/0.4 of 16.5") << 16.5 << 11.0 << QList<double>{0.6, 0.4} << QList<double>{0, 0}
                                     << QStringList{"9.90", "6.60"};
    // 1.00 in thirds is 0.34 + 0.33 + 0.33, again adding to the whole amount with the extra cent
    // on the first worker.
    QTest::newRow("thirds of 1.00") << 1.0 << 1.0 << QList<double>{1.0 / 3, 1.0 / 3, 1.0 / 3} << QList<double>{0, 0, 0}
                                    << QStringList{"0.34", "0.33", "0.33"};
    // A fixed price is paid per piece, apart from the factor: 0.8 × 10 = 8.00 beside 0.5 × 15 =
    // 7.50, which together exceed 15.
    QTest::newRow("fixed price beside a factor") << 15.0 << 10.0 << QList<double>{0.5, 0} << QList<double>{0, 0.8}
                                                 << QStringList{"7.50", "8.00"};
    // 0.125 × 3 = 0.375, which rounds up to 0.38.
    QTest::newRow("fixed price rounds half away") << 0.0 << 3.0 << QList<double>{0} << QList<double>{0.125}
                                                  << QStringList{"0.38"};
    // With neither a factor nor a fixed price the share is an invalid QVariant, shown as "-".
    QTest::newRow("neither keeps no amount") << 15.0 << 10.0 << QList<double>{0} << QList<double>{0} << QStringList{"-"};
}

void TestSharedJjEditors::shares()
{
    QFETCH(double, amount);
    QFETCH(double, quantity);
    QFETCH(QList<double>, xs);
    QFETCH(QList<double>, xje);
    QFETCH(QStringList, expected);
    std::vector<ShareBasis> basis;
    for (int i = 0; i < xs.size(); ++i)
        basis.push_back({xs[i], xje[i], QVariant(), QString()});
    QStringList got;
    // One value comes back per basis entry, in the same order.
    for (const QVariant& je : ShareAmounts(amount, quantity, basis))
        got << (je.isValid() ? QString::number(je.toDouble(), 'f', 2) : QStringLiteral("-"));
    QCOMPARE(got, expected);
}

// Step G01 brings A (0.6) and B (0.4); price 1.5 × 10 and then × 11; choosing the step again adds
// nobody; the save stores one share row per worker under the new pid.
void TestSharedJjEditors::stepWorkersShareTheAmount()
{
    TestDb db;
    seedWorkshop();
    MessageRecorder messages;
    auto list = openList(kPstypeShared);
    auto editor = openEditor<TfrmJjdataMdyGx2>(list.get());
    save(*editor);
    // Saving with no step and no worker is refused with a message.
    QCOMPARE(messages.last().text, QStringLiteral("员工不能为空"));
    lookUp(*editor, "edtGxNo", QStringLiteral("G01"));
    type(*editor, "edtPrice", QStringLiteral("1.5"));
    type(*editor, "edtSl", QStringLiteral("10"));
    // 1.5 × 10 = 15.00, so A at 0.6 gets 9.00 and B at 0.4 gets 6.00.
    QCOMPARE(shareList(*editor), (QStringList{"A:9.00", "B:6.00"}));
    type(*editor, "edtSl", QStringLiteral("11"));
    // 1.5 × 11 = 16.50 gives 9.90 and 6.60; the shares follow the quantity as it is typed.
    QCOMPARE(shareList(*editor), (QStringList{"A:9.90", "B:6.60"}));
    lookUp(*editor, "edtGxNo", QStringLiteral("G03"));
    lookUp(*editor, "edtGxNo", QStringLiteral("G01"));
    // Going back to G01 replaces the list rather than adding to it: two rows, not four.
    QCOMPARE(workers(*editor).rowCount(), 2);
    // Price and quantity are typed again before the save, which is to store 16.5.
    type(*editor, "edtPrice", QStringLiteral("1.5"));
    type(*editor, "edtSl", QStringLiteral("11"));
    messages.clear();
    save(*editor);
    QCOMPARE(messages.count(), 0);
    // The record itself is of type 302 with no single worker (its psno shows empty through
    // coalesce) and carries the whole 16.5.
    QCOMPARE(scalar(QStringLiteral("select pstype || '/' || coalesce(psno, '') || '/' || je from jjdata")).toString(),
             QStringLiteral("302//16.5"));
    // Its shares sit in jjdata_ps under pid 1, the first record.
    QCOMPARE(storedShares(1), (QStringList{"A:9.90", "B:6.60"}));
    QCOMPARE(list->rowCount(), 1);
    // Next record: step and workers start afresh.
    QCOMPARE(shown(*editor, "edtGxNo"), QString());
    QCOMPARE(workers(*editor).rowCount(), 0);
}

void TestSharedJjEditors::workerButtons()
{
    TestDb db;
    seedWorkshop();
    MessageRecorder messages;
    auto list = openList(kPstypeShared);
    // With MDYPS at 0 the worker list is locked to the step.
    SetParam(QStringLiteral("MDYPS"), QStringLiteral("0"));
    {
        auto locked = openEditor<TfrmJjdataMdySp2>(list.get());
        for (const char* name : {"btnAddPs", "btnDelPs", "btnMdyPs"})
            QVERIFY(!field<QPushButton>(*locked, name)->isEnabled());
        // The list is the step's alone: another step replaces it.
        lookUp(*locked, "edtSpNo", QStringLiteral("SP01"));
        lookUp(*locked, "edtGxNo", QStringLiteral("G01"));
        QCOMPARE(workers(*locked).rowCount(), 2);
        lookUp(*locked, "edtGxNo", QStringLiteral("G02"));
        QCOMPARE(workers(*locked).rowCount(), 0);
    }
    SetParam(QStringLiteral("MDYPS"), QStringLiteral("1"));
    auto editor = openEditor<TfrmJjdataMdyGx2>(list.get());
    lookUp(*editor, "edtGxNo", QStringLiteral("G01"));
    type(*editor, "edtSl", QStringLiteral("10"));   // 0.5 × 10 = 5.00

    // By hand: the factors become equal thirds; a listed worker is refused.
    auto addWorker = [&](const QString& psno) {
        // OnNextModal must be set before the click, because the click opens the worker dialog
        // modally and the handler fills and confirms it from inside.
        OnNextModal([psno](QWidget* dialog) {
            dialog->findChild<QLineEdit*>(QStringLiteral("edt"))->setText(psno);
            QTest::keyClick(dialog->findChild<QLineEdit*>(QStringLiteral("edt")), Qt::Key_Return);
        });
        field<QPushButton>(*editor, "btnAddPs")->click();
    };
    addWorker(QStringLiteral("P002"));
    // Each of the three workers gets 0.3333 and the last takes the rest, 0.3334, so the factors
    // add to 1. Of 5.00, the shares 1.67, 1.66 and 1.67 still add to 5.00.
    QCOMPARE(factorList(*editor), (QStringList{"A:0.3333", "B:0.3333", "P002:0.3334"}));
    QCOMPARE(shareList(*editor), (QStringList{"A:1.67", "B:1.66", "P002:1.67"}));
    addWorker(QStringLiteral("赵六"));
    // The entry is refused as an already listed worker, and the list keeps its three rows.
    QCOMPARE(messages.last().text, QStringLiteral("员工已存在"));
    QCOMPARE(workers(*editor).rowCount(), 3);

    // Delete B after the question; A's factor changed by "修改": Enter goes from the factor to
    // the price, and Enter in the price confirms.
    field<DBGrid>(*editor, "gridGx")->setCurrentRow(1);
    field<QPushButton>(*editor, "btnDelPs")->click();
    // The delete asks first; the recorder's answer lets it go on, as the two rows left below show.
    QCOMPARE(messages.last().text, QStringLiteral("确认操作吗？"));
    field<DBGrid>(*editor, "gridGx")->setCurrentRow(0);
    bool openAfterFirstEnter = false;
    OnNextModal([&](QWidget* dialog) {
        QCOMPARE(dialog->windowTitle(), QStringLiteral("请输入数量"));
        auto* xs = dialog->findChild<QLineEdit*>(QStringLiteral("edtXs"));
        xs->setText(QStringLiteral("0.6"));
        QTest::keyClick(xs, Qt::Key_Return);
        // Read between the two Enters: the dialog must still be open after Enter in the factor.
        openAfterFirstEnter = dialog->isVisible();
        QTest::keyClick(dialog->findChild<QLineEdit*>(QStringLiteral("edtXje")), Qt::Key_Return);
    });
    field<QPushButton>(*editor, "btnMdyPs")->click();
    QVERIFY(openAfterFirstEnter);
    // Only A's factor changes while P002 keeps 0.3334, so the factors now add to 0.9334 rather
    // than 1.
    QCOMPARE(factorList(*editor), (QStringList{"A:0.6", "P002:0.3334"}));
    // 0.6 × 5.00 = 3.00, and P002 stays at 1.67.
    QCOMPARE(shareList(*editor), (QStringList{"A:3.00", "P002:1.67"}));
}

// A step whose workers were kept at factor 1 each: with "MDYPS" the editor proposes halves, and a
// worker added by hand makes thirds, the footer showing their total 1. Without "MDYPS" the step's
// factors stand and the save is refused, naming their total.
void TestSharedJjEditors::equalFactorsProposed()
{
    TestDb db;
    seedWorkshop();
    // G03's step workers A and B are stored with a factor of 1 each and no fixed price.
    sql(QStringLiteral("insert into jjgx_ps (gxno, psno, xs, xje) values ('G03', 'A', 1, 0), ('G03', 'B', 1, 0)"));
    MessageRecorder messages;
    auto list = openList(kPstypeShared);
    SetParam(QStringLiteral("MDYPS"), QStringLiteral("1"));
    {
        auto editor = openEditor<TfrmJjdataMdyGx2>(list.get());
        lookUp(*editor, "edtGxNo", QStringLiteral("G03"));
        type(*editor, "edtSl", QStringLiteral("50"));   // 0.3 × 50 = 15.00
        // With MDYPS the two factors of 1 are proposed as halves: 0.3 × 50 = 15.00, so 7.50 each.
        QCOMPARE(factorList(*editor), (QStringList{"A:0.5", "B:0.5"}));
        QCOMPARE(shareList(*editor), (QStringList{"A:7.50", "B:7.50"}));
        OnNextModal([](QWidget* dialog) {
            dialog->findChild<QLineEdit*>(QStringLiteral("edt"))->setText(QStringLiteral("P001"));
            QTest::keyClick(dialog->findChild<QLineEdit*>(QStringLiteral("edt")), Qt::Key_Return);
        });
        field<QPushButton>(*editor, "btnAddPs")->click();
        QCOMPARE(factorList(*editor), (QStringList{"A:0.3333", "B:0.3333", "P001:0.3334"}));
        const DBGrid& grid = *field<DBGrid>(*editor, "gridGx");
        // The footers total the columns: 0.3333 + 0.3333 + 0.3334 = 1 for the factors, and 15.00
        // for the shares.
        QCOMPARE(grid.footerText(grid.columnOf(QStringLiteral("xs"))), QStringLiteral("1"));
        QCOMPARE(grid.footerText(grid.columnOf(QStringLiteral("je"))), QStringLiteral("15.00"));
        save(*editor);
        QCOMPARE(messages.count(), 0);
        // The stored shares are 5.00 each, adding to the record's 15.00.
        QCOMPARE(storedShares(1), (QStringList{"A:5.00", "B:5.00", "P001:5.00"}));
    }
    SetParam(QStringLiteral("MDYPS"), QStringLiteral("0"));
    auto editor = openEditor<TfrmJjdataMdyGx2>(list.get());
    lookUp(*editor, "edtGxNo", QStringLiteral("G03"));
    type(*editor, "edtSl", QStringLiteral("50"));
    // Without MDYPS the step's factors are kept as stored.
    QCOMPARE(factorList(*editor), (QStringList{"A:1", "B:1"}));
    save(*editor);
    // Factors of 1 + 1 = 2 give 15.00 each, 30.00 in all, which is over the 15.00 amount, so the
    // save is refused with these totals.
    QCOMPARE(messages.last().text, QStringLiteral("分配金额不能超过计件金额（分配系数合计 2，分配金额合计 30.00，计件金额 15.00）"));
    // Only the record saved in the block above exists.
    QCOMPARE(records(), 1);
}

// Change mode: the stored shares load; removing a worker deletes his row, a new quantity rewrites
// the other's amount, all with the record.
void TestSharedJjEditors::changeRewritesShares()
{
    TestDb db;
    seedWorkshop();
    MessageRecorder messages;
    auto list = openList(kPstypeShared);
    {
        auto editor = openEditor<TfrmJjdataMdyDj2>(list.get());
        lookUp(*editor, "edtOrderNo", QStringLiteral("A1"));
        lookUp(*editor, "edtGxNo", QStringLiteral("G01"));
        type(*editor, "edtSl", QStringLiteral("20"));   // 0.55 × 20 = 11.00
        save(*editor);
    }
    QCOMPARE(messages.count(), 0);
    // 11.00 × 0.6 = 6.60 for A and 11.00 × 0.4 = 4.40 for B.
    QCOMPARE(storedShares(1), (QStringList{"A:6.60", "B:4.40"}));
    // Opens the first list row in change mode.
    auto editor = openEditor<TfrmJjdataMdyDj2>(list.get(), TEntryDialog::EditMode::Change, 0);
    QCOMPARE(shareList(*editor), (QStringList{"A:6.60", "B:4.40"}));
    QCOMPARE(shown(*editor, "edtNotSl"), QStringLiteral("80"));   // the record's own 20 counts as done
    field<DBGrid>(*editor, "gridGx")->setCurrentRow(1);
    field<QPushButton>(*editor, "btnDelPs")->click();
    // The new amount is 0.55 × 10 = 5.50, and A's 0.6 of it is 3.30.
    type(*editor, "edtSl", QStringLiteral("10"));
    // A's 3.30 leaves 2.20 of 5.50 to nobody: shown under the grid, and asked about before saving.
    const DBGrid& grid = *field<DBGrid>(*editor, "gridGx");
    QCOMPARE(grid.footerText(grid.columnOf(QStringLiteral("psno"))), QStringLiteral("未分配"));
    QCOMPARE(grid.footerText(grid.columnOf(QStringLiteral("psname"))), QStringLiteral("2.20"));
    // The first question is answered No, so the editor stays open and nothing is written.
    messages.queueAnswer(MsgAnswer::No);
    save(*editor);
    QCOMPARE(messages.last().text, QStringLiteral("还有 2.20 元未分配给员工，确定保存吗？"));
    QCOMPARE(messages.last().buttons, MsgButtons::YesNo);
    QVERIFY(editor->isVisible());
    QCOMPARE(storedShares(1), (QStringList{"A:6.60", "B:4.40"}));
    // Asked again with no answer queued, the save goes through and the editor closes.
    save(*editor);
    QVERIFY(!editor->isVisible());
    // B's share row is deleted and A's is rewritten along with the record, whose amount is now
    // 5.50.
    QCOMPARE(storedShares(1), (QStringList{"A:3.30"}));
    QCOMPARE(scalar(QStringLiteral("select je from jjdata")).toDouble(), 5.5);
}

// Every editor takes a whole entry, picked and typed, without a message.
void TestSharedJjEditors::everyEditorTakesAnEntryQuietly()
{
    TestDb db;
    seedWorkshop();
    MessageRecorder messages;
    auto single = openList(kPstypeSingle);
    auto shared = openList(kPstypeShared);
    // Fills each field the editor has. A worker is looked up only where the editor has edtPsNo,
    // the order is looked up in order editors and typed in the others, and a product is looked up
    // for product and time editors.
    auto fill = [&](TfrmJjdataMdy& editor) {
        field<QDateEdit>(editor, "edtDt")->setDate(QDate(2024, 3, 5));
        if (editor.findChild<LookupField*>(QStringLiteral("edtPsNo")))
            lookUp(editor, "edtPsNo", QStringLiteral("P001"));
        if (editor.kind() == JjKind::Order)
            lookUp(editor, "edtOrderNo", QStringLiteral("A1"));
        else
            type(editor, "edtOrderNo", QStringLiteral("A1"));
        if (editor.kind() == JjKind::Product || editor.kind() == JjKind::Time)
            lookUp(editor, "edtSpNo", QStringLiteral("SP01"));
        lookUp(editor, "edtGxNo", QStringLiteral("G01"));
        type(editor, "edtSl", QStringLiteral("12"));
        type(editor, "edtMm", QStringLiteral("夜班"));
    };
    fill(*openEditor<TfrmJjdataMdyDj>(single.get()));
    fill(*openEditor<TfrmJjdataMdySp>(single.get()));
    fill(*openEditor<TfrmJjdataMdyGx>(single.get()));
    fill(*openEditor<TfrmJjdataMdyTm>(single.get()));
    fill(*openEditor<TfrmJjdataMdyDj2>(shared.get()));
    fill(*openEditor<TfrmJjdataMdySp2>(shared.get()));
    fill(*openEditor<TfrmJjdataMdyGx2>(shared.get()));
    // No editor raised any message while being filled.
    QCOMPARE(messages.count(), 0);
}

int main(int argc, char** argv)
{
    // TApplication is created and set up here, in place of the application QTEST_MAIN would
    // create, before the tests run.
    TApplication app(argc, argv);
    app.setUp();
    TestSharedJjEditors test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_sharedjjeditors.moc"
