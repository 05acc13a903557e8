// Every navigation entry and every home-page button of the real main window opens a real form:
// hosted forms in a new page, dialogs modally, none with an error box on the way. A class that
// no folder registers fails the test unless it is on the list of forms still to come; a class on
// that list that has arrived fails it too, so the list only ever shrinks.
#include "MessageRecorder.h"
#include "ModalDriver.h"
#include "TestDb.h"

#include "platform/Database.h"
#include "app/AllForms.h"
#include "shell/Application.h"
#include "kit/FormRegistry.h"
#include "shell/MainFrm.h"
#include "shell/NavBar.h"
#include "shell/PageHost.h"
#include "store/Session.h"

#include <QAbstractButton>
#include <QToolButton>
#include <QtTest>

namespace {

// Forms not written yet. Remove a class here when its form is registered.
const QStringList kFormsToCome = {
};

// One item to open. caption is the text of the navigation item and of the page tab. className must
// match the opened form's class. menuId is compared with FormTag of a hosted form. modal picks the
// dialog path instead of the page path; the home buttons leave it false.
struct Entry {
    QString caption;
    QString className;
    int menuId = 0;
    bool modal = false;
};

// Finds the clickable item whose text is the caption and returns the first match in findChildren
// order, or nullptr. The test then fails and names the caption.
QAbstractButton* navItem(TNavBar* nav, const QString& caption)
{
    // Group headers are gathered first so that a header with the same text as an entry is never
    // the button clicked.
    QList<QAbstractButton*> headers;
    for (int g = 0; g < nav->GroupCount(); ++g)
        headers << nav->GroupHeader(g);
    for (QAbstractButton* b : nav->findChildren<QAbstractButton*>())
        if (b->text() == caption && !headers.contains(b))
            return b;
    return nullptr;
}

} // namespace

// Smoke test over the real main window. Each test function gets a fresh database and message
// recorder. Every navigation entry and every home button is clicked, and each time the test checks
// that a form of the expected class opened.
class TestFormSmoke : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void toComeListHoldsOnlyMissingClasses();
    void everyNavigationEntryOpensARealForm();
    void everyHomeButtonOpensARealForm();

private:
    // Clicks the button and checks that a form of the class opened; a class still to come is passed over.
    void openAndCheck(TfrmMain& main, QAbstractButton* button, const Entry& entry);

    // Made anew in init and dropped in cleanup, so each test function starts from its own
    // database.
    std::unique_ptr<TestDb> db_;
    // Records every message box shown while the recorder lives; openAndCheck requires it to stay
    // empty.
    std::unique_ptr<MessageRecorder> boxes_;
};

// Operator "001" is set as logged in so that the main window is built as it would be after a
// login.
void TestFormSmoke::init()
{
    db_ = std::make_unique<TestDb>();
    boxes_ = std::make_unique<MessageRecorder>();
    CurrentOperNo = QStringLiteral("001");
    CurrentOperName = QStringLiteral("系统管理员");
    LoginCancelled = false;
}

void TestFormSmoke::cleanup()
{
    // The recorder goes before the database, the reverse of the order in init.
    boxes_.reset();
    db_.reset();
    CurrentOperNo.clear();
    CurrentOperName.clear();
}

void TestFormSmoke::toComeListHoldsOnlyMissingClasses()
{
    // With an empty list this passes at once. Once a listed class registers, the failure names it.
    for (const QString& cls : kFormsToCome)
        QVERIFY2(!IsFormClassRegistered(cls), qPrintable(cls + QStringLiteral(" has arrived: take it off the list")));
}

void TestFormSmoke::openAndCheck(TfrmMain& main, QAbstractButton* button, const Entry& entry)
{
    // Caption and class joined, used as the failure text of every check below.
    const QString what = entry.caption + QLatin1Char(' ') + entry.className;
    // A class still to come returns before the registration check, so it neither fails nor is
    // opened.
    if (kFormsToCome.contains(entry.className))
        return;
    QVERIFY2(IsFormClassRegistered(entry.className), qPrintable(what + QStringLiteral(": class not registered")));
    TPageHost* host = main.findChild<TPageHost*>(QStringLiteral("pager1"));
    QVERIFY(host);
    // Page count before the click: a modal form must leave it unchanged, and a hosted form must
    // raise it by exactly one.
    const int pages = host->count();
    if (entry.modal) {
        QString opened;
        // Set before the click. It records the dialog's class and closes it; if no modal dialog
        // appears, opened stays empty and the comparison fails.
        OnNextModal([&](QWidget* dialog) {
            opened = QString::fromLatin1(dialog->metaObject()->className());
            dialog->close();
        });
        button->click();
        QCOMPARE(opened, entry.className);
        QCOMPARE(host->count(), pages);
    } else {
        button->click();
        // Lets pending events run for 20 ms before the pages are counted.
        QTest::qWait(20);
        QVERIFY2(host->count() == pages + 1, qPrintable(what));
        // The new page is the last one; HostedForm must find a form inside it.
        QWidget* form = TPageHost::HostedForm(host->widget(host->count() - 1));
        QVERIFY2(form, qPrintable(what));
        QCOMPARE(QString::fromLatin1(form->metaObject()->className()), entry.className);
        QCOMPARE(host->tabText(host->count() - 1), entry.caption);
        QCOMPARE(FormTag(form), entry.menuId);
        // The page is closed again so that the next entry starts from the same page count.
        QVERIFY2(host->ClosePage(host->count() - 1), qPrintable(what));
    }
    // A recorded box fails the entry, and the last box's text is added to the message.
    QVERIFY2(boxes_->count() == 0, qPrintable(what + QStringLiteral(": ") + (boxes_->count() ? boxes_->last().text : QString())));
}

void TestFormSmoke::everyNavigationEntryOpensARealForm()
{
    std::vector<Entry> entries;
    // Only rows with flag = 0, in menuid order; showtype "MD" marks a modal form.
    Query q(QStringLiteral("select menuid, menuname, classname, showtype from menus where flag = 0 order by menuid"));
    q.exec();
    while (q.next())
        entries.push_back({q.text(QStringLiteral("menuname")), q.text(QStringLiteral("classname")),
                           q.toInt(QStringLiteral("menuid")), q.text(QStringLiteral("showtype")) == QLatin1String("MD")});
    // An empty menu table fails here instead of passing with nothing checked.
    QVERIFY(!entries.empty());

    TfrmMain main;
    main.resize(1280, 800);
    main.show();
    TNavBar* nav = main.findChild<TNavBar*>(QStringLiteral("nav"));
    QVERIFY(nav);
    for (const Entry& entry : entries) {
        QAbstractButton* item = navItem(nav, entry.caption);
        QVERIFY2(item, qPrintable(entry.caption));
        openAndCheck(main, item, entry);
        // A failed QVERIFY inside openAndCheck only leaves that helper, so the loop stops here at
        // the first broken entry.
        if (QTest::currentTestFailed())
            return;
    }
}

void TestFormSmoke::everyHomeButtonOpensARealForm()
{
    // Home buttons by object name, each with the caption, class and menu id its page must show;
    // all of them open hosted pages.
    const std::vector<std::pair<const char*, Entry>> buttons = {
        {"imgDjData", {QStringLiteral("订单录入"), QStringLiteral("TfrmDjData"), 2003}},
        {"imgJjData", {QStringLiteral("单人计件录入"), QStringLiteral("TfrmJjData"), 2005}},
        {"imgJjData2", {QStringLiteral("多人计件录入"), QStringLiteral("TfrmJjData2"), 2006}},
        {"imgQryJjData", {QStringLiteral("单人计件查询"), QStringLiteral("TfrmQryJjData"), 3015}},
        {"imgQryJjData2", {QStringLiteral("多人计件查询"), QStringLiteral("TfrmQryJjData2"), 3020}},
        {"imgQryJjDataSum", {QStringLiteral("计件数据汇总"), QStringLiteral("TfrmQryJjDataSum"), 3030}},
        {"imgGzData", {QStringLiteral("工资表录入"), QStringLiteral("TfrmGzData"), 4005}},
    };
    TfrmMain main;
    main.resize(1280, 800);
    main.show();
    for (const auto& [name, entry] : buttons) {
        auto* button = main.findChild<QToolButton*>(QString::fromLatin1(name));
        QVERIFY2(button, name);
        // A disabled button would ignore the click, so it is checked before openAndCheck.
        QVERIFY2(button->isEnabled(), name);
        openAndCheck(main, button, entry);
        if (QTest::currentTestFailed())
            return;
    }
}

int main(int argc, char** argv)
{
    TApplication app(argc, argv);
    // Forms are registered before any test runs, so IsFormClassRegistered sees all of them.
    RegisterAllForms();
    TestFormSmoke test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_formsmoke.moc"
