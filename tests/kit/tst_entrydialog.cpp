// The entry-dialog base: continuous add with field locks, change mode, failures of the store and
// of the list update, and the rule that a stored record is never stored a second time.
#include "MessageRecorder.h"

#include "kit/EntryDialog.h"
#include "platform/AppError.h"
#include "platform/ClientDataSet.h"
#include "shell/Application.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QtTest>

namespace {

// A name and a price; the price can be locked. Stores into a vector, fails on demand.
class TestEntry : public TEntryDialog {
public:
    // The price gets a lock box; the cleared fields list the price before the name, and that order
    // decides where focus lands after a save. The mode is started last, once every edit exists.
    explicit TestEntry(ClientDataSet* list, bool change = false)
    {
        edtName = new QLineEdit(this);
        edtName->setObjectName(QStringLiteral("edtName"));
        edtPrice = new QLineEdit(this);
        edtPrice->setObjectName(QStringLiteral("edtPrice"));
        chkPrice = AddLock(edtPrice, QStringLiteral("chkPrice"));
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(edtName);
        layout->addWidget(edtPrice);
        layout->addWidget(chkPrice);
        SetClearedFields({edtPrice, edtName});
        if (change)
            StartChange(list, QStringLiteral("修改"));
        else
            StartAdd(list, QStringLiteral("添加"));
    }

    // An empty name is refused through ShowEntryError, so a second save after add mode has cleared
    // the fields shows a box instead of storing.
    bool CheckEntry() override
    {
        if (!edtName->text().isEmpty())
            return true;
        ShowEntryError(QStringLiteral("请输入名称"));
        return false;
    }
    void StoreEntry() override
    {
        // Runs before anything is stored, so a throw from it leaves stored unchanged.
        if (storeFailure)
            storeFailure();
        stored << edtName->text() + QLatin1Char('/') + edtPrice->text();
    }
    void UpdateList() override
    {
        // Throws only after StoreEntry has already recorded the entry, modelling a store that
        // succeeded while the list update failed.
        if (listFails)
            throw AppError(QStringLiteral("列表已关闭"));
        List()->appendRow({{QStringLiteral("name"), stored.last()}});
    }

    QLineEdit* edtName;
    QLineEdit* edtPrice;
    QCheckBox* chkPrice;
    QStringList stored;
    std::function<void()> storeFailure;
    bool listFails = false;
};

// An opened data set with a single string column, name, and no rows.
std::unique_ptr<ClientDataSet> openList()
{
    auto list = std::make_unique<ClientDataSet>();
    ResultSet rs;
    rs.columns << QStringLiteral("name");
    rs.types << QMetaType(QMetaType::QString);
    list->load(rs);
    return list;
}

void showAndFill(TestEntry& d, const QString& name, const QString& price)
{
    // Shown and activated only on the first call, so focusWidget has an active window to report;
    // later calls only replace the texts.
    if (!d.isVisible()) {
        d.show();
        d.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&d));
    }
    d.edtName->setText(name);
    d.edtPrice->setText(price);
}

} // namespace

class TestEntryDialog : public QObject {
    Q_OBJECT
private slots:
    void init() { boxes_ = std::make_unique<MessageRecorder>(); }
    void cleanup() { boxes_.reset(); }
    void addModeClearsForTheNextRecord_data();
    void addModeClearsForTheNextRecord();
    void changeModeClosesAfterOneSave();
    void failedStoreLeavesTheDialogAsItWas_data();
    void failedStoreLeavesTheDialogAsItWas();
    void storedRecordIsNeverStoredAgain_data();
    void storedRecordIsNeverStoredAgain();
    void pressDuringTheErrorBoxStoresNothing();

private:
    std::unique_ptr<MessageRecorder> boxes_;
};

void TestEntryDialog::addModeClearsForTheNextRecord_data()
{
    QTest::addColumn<bool>("locked");
    QTest::addColumn<QString>("priceAfter");
    QTest::addColumn<QString>("focusAfter");
    // Unlocked, the price is cleared and is the first field in the cleared list, so it takes
    // focus; locked, it keeps 5 and focus passes to the name.
    QTest::newRow("unlocked: both cleared, focus on the first") << false << "" << "edtPrice";
    QTest::newRow("locked: price kept, focus on the name") << true << "5" << "edtName";
}

void TestEntryDialog::addModeClearsForTheNextRecord()
{
    QFETCH(bool, locked);
    QFETCH(QString, priceAfter);
    QFETCH(QString, focusAfter);
    auto list = openList();
    TestEntry d(list.get());
    QCOMPARE(d.chkPrice->text(), QStringLiteral("锁定"));
    d.chkPrice->setChecked(locked);
    showAndFill(d, QStringLiteral("甲"), QStringLiteral("5"));
    d.SaveEntry();
    // Add mode stays open after a save, ready for the next record.
    QVERIFY(d.isVisible());
    QCOMPARE(d.edtName->text(), QString());
    QCOMPARE(d.edtPrice->text(), priceAfter);
    QCOMPARE(d.focusWidget()->objectName(), focusAfter);
    d.edtName->setText(QStringLiteral("乙"));
    d.edtPrice->setText(QStringLiteral("5"));
    d.SaveEntry();
    QCOMPARE(d.stored, (QStringList{"甲/5", "乙/5"}));
    // One list row for each save, added by UpdateList.
    QCOMPARE(list->rowCount(), 2);
    QCOMPARE(boxes_->count(), 0);
}

void TestEntryDialog::changeModeClosesAfterOneSave()
{
    auto list = openList();
    TestEntry d(list.get(), true);
    QVERIFY(!d.IsAddMode());
    showAndFill(d, QStringLiteral("甲"), QStringLiteral("5"));
    d.SaveEntry();
    // Change mode hides the dialog with Accepted after a single save.
    QVERIFY(!d.isVisible());
    QCOMPARE(d.result(), int(QDialog::Accepted));
    QCOMPARE(d.edtName->text(), QStringLiteral("甲"));   // closing clears nothing
    QCOMPARE(d.stored, QStringList{"甲/5"});
}

void TestEntryDialog::failedStoreLeavesTheDialogAsItWas_data()
{
    QTest::addColumn<bool>("refusal");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("title");
    QTest::addColumn<int>("icon");
    // An AppError is wrapped in the error wording with an error icon; a Refusal is shown as its
    // bare text with the information title and icon.
    QTest::newRow("failure") << false << "出现错误(磁盘已满)" << "出现错误" << int(MsgIcon::Error);
    QTest::newRow("refusal, bare") << true << "磁盘已满" << "提示" << int(MsgIcon::Information);
}

void TestEntryDialog::failedStoreLeavesTheDialogAsItWas()
{
    QFETCH(bool, refusal);
    QFETCH(QString, text);
    QFETCH(QString, title);
    QFETCH(int, icon);
    auto list = openList();
    TestEntry d(list.get());
    d.storeFailure = [refusal] {
        if (refusal)
            throw Refusal(QStringLiteral("磁盘已满"));
        throw AppError(QStringLiteral("磁盘已满"));
    };
    showAndFill(d, QStringLiteral("甲"), QStringLiteral("5"));
    d.SaveEntry();
    QCOMPARE(boxes_->count(), 1);
    QCOMPARE(boxes_->last().text, text);
    QCOMPARE(boxes_->last().title, title);
    QCOMPARE(int(boxes_->last().icon), icon);
    // After either failure nothing is stored or listed, and the dialog stays open with the typed
    // name, so the same press can be tried again.
    QVERIFY(d.isVisible());
    QCOMPARE(d.edtName->text(), QStringLiteral("甲"));
    QCOMPARE(list->rowCount(), 0);
    // The retry stores it.
    d.storeFailure = nullptr;
    // With the failure removed, the same entry is stored and listed once.
    d.SaveEntry();
    QCOMPARE(d.stored, QStringList{"甲/5"});
    QCOMPARE(list->rowCount(), 1);
}

void TestEntryDialog::storedRecordIsNeverStoredAgain_data()
{
    QTest::addColumn<bool>("change");
    QTest::newRow("add: cleared and open") << false;
    QTest::newRow("change: closed") << true;
}

void TestEntryDialog::storedRecordIsNeverStoredAgain()
{
    QFETCH(bool, change);
    auto list = openList();
    TestEntry d(list.get(), change);
    d.listFails = true;
    showAndFill(d, QStringLiteral("甲"), QStringLiteral("5"));
    // The entry is stored, then the list update throws; the box uses the save-error wording and
    // title with an error icon.
    d.SaveEntry();
    QCOMPARE(d.stored, QStringList{"甲/5"});
    QCOMPARE(boxes_->count(), 1);
    QCOMPARE(boxes_->last().text, QStringLiteral("保存错误(列表已关闭)"));
    QCOMPARE(boxes_->last().title, QStringLiteral("错误"));
    QCOMPARE(boxes_->last().icon, MsgIcon::Error);
    // Goes on as after a clean save.
    QCOMPARE(d.isVisible(), !change);
    QCOMPARE(d.edtName->text().isEmpty(), !change);

    // A second press: the record is not stored again (in add mode the empty entry is refused).
    d.listFails = false;
    // Stored stays at one entry: in add mode the cleared name is refused with a second box, and in
    // change mode the closed dialog stores nothing and shows nothing more.
    d.SaveEntry();
    QCOMPARE(d.stored, QStringList{"甲/5"});
    QCOMPARE(list->rowCount(), 0);
    QCOMPARE(boxes_->count(), change ? 1 : 2);
}

void TestEntryDialog::pressDuringTheErrorBoxStoresNothing()
{
    auto list = openList();
    TestEntry d(list.get());
    d.listFails = true;
    showAndFill(d, QStringLiteral("甲"), QStringLiteral("5"));
    // The user presses save again while the box about the list is up.
    int boxes = 0;
    // Every box goes through this handler; the first one presses save again while the box is up.
    // SetHandler returns the old handler so it can be put back.
    const Messages::Handler previous = Messages::SetHandler([&](const MessageRequest&) {
        if (++boxes == 1)
            d.SaveEntry();
        return MsgAnswer::Ok;
    });
    d.SaveEntry();
    // Put back before any check, so a failing comparison does not leave this handler installed.
    Messages::SetHandler(previous);
    // The press made during the box is ignored outright: no second box, not even the empty-name
    // refusal, and still one stored record.
    QCOMPARE(boxes, 1);
    QCOMPARE(d.stored, QStringList{"甲/5"});
}

int main(int argc, char** argv)
{
    TApplication app(argc, argv);
    app.setUp();
    TestEntryDialog test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_entrydialog.moc"
