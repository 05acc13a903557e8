// The main window: navigation by rights, pages and their closing, the home page shortcuts, the
// status bar, help, and leaving the program.
#include "MessageRecorder.h"
#include "ModalDriver.h"
#include "TestDb.h"

#include "platform/AppError.h"
#include "platform/AppPaths.h"
#include "platform/Database.h"
#include "shell/Application.h"
#include "kit/ExceptionDisplay.h"
#include "kit/FormRegistry.h"
#include "kit/InBase.h"
#include "shell/MainFrm.h"
#include "kit/ModalBase.h"
#include "shell/NavBar.h"
#include "shell/PageHost.h"
#include "store/DBFun.h"
#include "store/DeliveredRows.h"
#include "store/Session.h"

#include <QAbstractButton>
#include <QDesktopServices>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QSettings>
#include <QSplitter>
#include <QStatusBar>
#include <QTabBar>
#include <QToolButton>
#include <QtTest>

#include <memory>

namespace {

// Forms the tests open. Each remembers the Tag it saw while being created and when first shown.
class TTestInForm : public TfrmInBase {
public:
    // The constructor and destructor keep a live count shared by all instances; cleanup() requires
    // it to be back at zero, so every form a test opens must be destroyed, usually with its page
    // or with the main window.
    explicit TTestInForm(QWidget* owner) : TfrmInBase(owner) { ++alive; }
    ~TTestInForm() override { --alive; }
    // Records the Tag seen during creation; the tests expect 0 here, because the menu id is
    // assigned only after creation and before the first show.
    void FormCreate() override { tagInCreate = Tag(); }
    void FormShow() override { tagInShow = Tag(); }
    // Counts every close check and always agrees. closingActivatesThePageToTheLeft expects one
    // question per tab closed, and exitConfirmation expects none when the whole window goes.
    bool CanClosePage() override
    {
        ++asked;
        return true;
    }
    // -1 means the hook never ran, so a test can tell a hook that saw Tag 0 from one that was
    // never called.
    int tagInCreate = -1;
    int tagInShow = -1;
    // init() resets only `asked`; `alive` is not reset, and it must return to zero by itself
    // before cleanup().
    static inline int alive = 0;
    static inline int asked = 0;
};

// Refuses every close, so closeRefusals expects its page to stay open, to remain current and to
// keep its caption.
class TTestStubbornForm : public TfrmInBase {
public:
    using TfrmInBase::TfrmInBase;
    bool CanClosePage() override { return false; }
};

// Raises an AppError from the close check; the expected result is a refused close plus exactly one
// message box carrying the error text.
class TTestThrowingForm : public TfrmInBase {
public:
    using TfrmInBase::TfrmInBase;
    bool CanClosePage() override { throw AppError(QStringLiteral("表单正忙")); }
};

// Raises during FormCreate; creationFailureIsShownAndTheFormStillOpens expects the error to be
// shown in a box and the form to be placed in a page anyway.
class TTestFailingCreateForm : public TfrmInBase {
public:
    using TfrmInBase::TfrmInBase;
    void FormCreate() override { throw AppError(QStringLiteral("初始化失败")); }
};

// No menu row names this class, so it shows that forms not listed in any menu open without a
// rights check.
class TTestUnlistedForm : public TfrmInBase {
public:
    using TfrmInBase::TfrmInBase;
};

// A plain QWidget rather than a TfrmInBase, so the page host has no CanClosePage to ask; its own
// live counter lets cleanup() catch a window that was never destroyed.
class TTestPlainForm : public QWidget {
public:
    explicit TTestPlainForm(QWidget* owner) : QWidget(owner) { ++alive; }
    ~TTestPlainForm() override { --alive; }
    static inline int alive = 0;
};

// Run modally from menu rows with show type MD; FormShow stores FormTag, and navigationItemOpens
// expects 0 because modal forms keep Tag 0.
class TTestDialog : public TfrmModalBase {
public:
    explicit TTestDialog(QWidget* owner) : TfrmModalBase(owner) { ++alive; }
    ~TTestDialog() override { --alive; }
    void FormShow() override { tagInShow = FormTag(this); }
    int tagInShow = -1;
    static inline int alive = 0;
};

// Called from init() before each test. The names given here are the ones matched against the
// classname column of menu rows and passed to OpenFormInPage and OpenFormModal.
void registerTestForms()
{
    RegisterForm<TTestInForm>("TTestInForm");
    RegisterForm<TTestStubbornForm>("TTestStubbornForm");
    RegisterForm<TTestThrowingForm>("TTestThrowingForm");
    RegisterForm<TTestFailingCreateForm>("TTestFailingCreateForm");
    RegisterForm<TTestUnlistedForm>("TTestUnlistedForm");
    RegisterForm<TTestPlainForm>("TTestPlainForm");
    RegisterForm<TTestDialog>("TTestDialog");
}

// Inserts one menu row with imageindex fixed at 0. menutype defaults to an empty string and flag
// to 0; init() passes "-" as the menu type for 9003 and flag 1 for 9006, and the tests expect
// neither entry to open or to appear.
void addMenu(int menuid, const QString& name, int moduleid, const QString& classname, const QString& showtype,
             const QString& menutype = QString(), int flag = 0)
{
    Query q(QStringLiteral("insert into menus (menuid, menuname, moduleid, classname, showtype, menutype, imageindex, flag) "
                           "values (:menuid, :menuname, :moduleid, :classname, :showtype, :menutype, 0, :flag)"));
    q.bind(QStringLiteral(":menuid"), menuid)
        .bind(QStringLiteral(":menuname"), name)
        .bind(QStringLiteral(":moduleid"), moduleid)
        .bind(QStringLiteral(":classname"), classname)
        .bind(QStringLiteral(":showtype"), showtype)
        .bind(QStringLiteral(":menutype"), menutype)
        .bind(QStringLiteral(":flag"), flag)
        .exec();
}

// Inserts one rolelist row per menu id, each through a new Query; an empty list inserts nothing,
// which leaves a non-super operator with no rights.
void grant(const QString& operno, const QList<int>& menuids)
{
    for (int menuid : menuids) {
        Query q(QStringLiteral("insert into rolelist (operno, menuid) values (:operno, :menuid)"));
        q.bind(QStringLiteral(":operno"), operno).bind(QStringLiteral(":menuid"), menuid).exec();
    }
}

// Truncate drops any earlier content, so each call leaves exactly `text`. QVERIFY in a void helper
// only returns from the helper, so a failed open aborts just the write.
void writeConfig(const QString& text)
{
    QFile f(AppFile(QStringLiteral("config.ini")));
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text.toUtf8());
}

// Reads the file as raw lines rather than through QSettings, so the test sees exactly what the
// window wrote. mid(11) skips the 11 characters of "GroupIndex="; for example "GroupIndex=4\r"
// gives "4" after trimmed(). The two markers returned on failure can never equal QString::number
// of any index.
QString storedGroupIndex()
{
    QFile f(AppFile(QStringLiteral("config.ini")));
    if (!f.open(QIODevice::ReadOnly))
        return QStringLiteral("<no file>");
    const QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
    for (const QString& line : lines)
        if (line.startsWith(QStringLiteral("GroupIndex=")))
            return line.mid(11).trimmed();
    return QStringLiteral("<no key>");
}

// Counts the log rows for one mm value written by the current operator. next() moves onto the
// single row that count(*) returns.
int logRows(const QString& mm)
{
    Query q(QStringLiteral("select count(*) from xlogs where mm = :mm and operno = :operno"));
    q.bind(QStringLiteral(":mm"), mm).bind(QStringLiteral(":operno"), CurrentOperNo).exec();
    q.next();
    return q.value(0).toInt();
}

// Group header buttons are excluded, so a header whose caption matches an item caption cannot be
// returned by mistake. The first matching button wins, and nullptr is returned when none matches;
// several tests use that to prove an entry is absent.
QAbstractButton* navItem(TNavBar* nav, const QString& caption)
{
    QList<QAbstractButton*> headers;
    for (int g = 0; g < nav->GroupCount(); ++g)
        headers << nav->GroupHeader(g);
    for (QAbstractButton* b : nav->findChildren<QAbstractButton*>())
        if (b->text() == caption && !headers.contains(b))
            return b;
    return nullptr;
}

// Returns the index of the first group with this caption, or -1 when none has it.
int groupOf(TNavBar* nav, const QString& caption)
{
    for (int g = 0; g < nav->GroupCount(); ++g)
        if (nav->GroupCaption(g) == caption)
            return g;
    return -1;
}

// Captions of the visible groups in index order, so a comparison checks both which groups are
// shown and their order.
QStringList shownGroups(TNavBar* nav)
{
    QStringList groups;
    for (int g = 0; g < nav->GroupCount(); ++g)
        if (nav->IsGroupShown(g))
            groups << nav->GroupCaption(g);
    return groups;
}

} // namespace

// Needed so MsgAnswer can be a QTest data column in exitConfirmation_data.
Q_DECLARE_METATYPE(MsgAnswer)

class TestMainFrm : public QObject {
    Q_OBJECT
public slots:
    // Stands in for the desktop's "open this file" while a test runs.
    void openUrl(const QUrl& url) { openedUrls_ << url; }

private slots:
    void init();
    void cleanup();

    void navigationByRights_data();
    void navigationByRights();
    void navigationErrorLeavesTheWindowUsable();
    void groupsFoldOneAtATime();
    void groupIndexAtStart_data();
    void groupIndexAtStart();
    void navigationPanelFoldsAway();
    void navigationItemOpens_data();
    void navigationItemOpens();
    void sameEntryTwiceGivesTwoPages();
    void creationFailureIsShownAndTheFormStillOpens();
    void formFillsItsPage();
    void closingActivatesThePageToTheLeft();
    void closeRefusals_data();
    void closeRefusals();
    void homePageNeverCloses();
    void unregisteredClassOpensNothing();
    void classWithoutRightIsRefusedOnEveryPath();
    void shortcutButtonsByRights_data();
    void shortcutButtonsByRights();
    void failedRightsCheckDisablesTheRest();
    void captionsAndStatusBar();
    void helpOpensOurFiles();
    void exitConfirmation_data();
    void exitConfirmation();
    void cancelledLoginBuildsNothing();
    void exceptionDisplayLivesWithTheWindow();

private:
    // The nav and pager pointers are owned by the window and dangle once the returned unique_ptr
    // is destroyed; findChild yields nullptr if an object name is ever changed.
    std::unique_ptr<TfrmMain> makeMain()
    {
        auto main = std::make_unique<TfrmMain>();
        nav_ = main->findChild<TNavBar*>(QStringLiteral("nav"));
        pager_ = main->findChild<TPageHost*>(QStringLiteral("pager1"));
        return main;
    }

    // Created anew in init() and dropped in cleanup(), so each test starts with its own database.
    std::unique_ptr<TestDb> db_;
    // Records message boxes in place of showing them; tests read count(), last() and queue answers
    // through it.
    std::unique_ptr<MessageRecorder> boxes_;
    TNavBar* nav_ = nullptr;
    TPageHost* pager_ = nullptr;
    // Filled by openUrl while that slot is installed as the file URL handler in helpOpensOurFiles.
    QList<QUrl> openedUrls_;
};

// The order matters: the forms are registered and the database and recorder created before any
// menu rows go in. The rows cover each open path: 9001 opens a page, 9002 runs a dialog, 9003 has
// a menu type, 9004 an unknown show type, 9005 a plain modal widget, and 9006, in module 2 with
// flag 1, is never listed.
void TestMainFrm::init()
{
    registerTestForms();
    db_ = std::make_unique<TestDb>();
    boxes_ = std::make_unique<MessageRecorder>();
    CurrentOperNo = kSuperOperNo;
    CurrentOperName = QStringLiteral("系统管理员");
    LoginCancelled = false;
    TTestInForm::asked = 0;
    openedUrls_.clear();
    addMenu(9001, QStringLiteral("测试页面"), 1, QStringLiteral("TTestInForm"), QStringLiteral("IN"));
    addMenu(9002, QStringLiteral("测试对话框"), 1, QStringLiteral("TTestDialog"), QStringLiteral("MD"));
    addMenu(9003, QStringLiteral("带类型的条目"), 1, QStringLiteral("TTestInForm"), QStringLiteral("IN"), QStringLiteral("-"));
    addMenu(9004, QStringLiteral("未知方式"), 1, QStringLiteral("TTestInForm"), QStringLiteral("XX"));
    addMenu(9005, QStringLiteral("普通窗口"), 1, QStringLiteral("TTestPlainForm"), QStringLiteral("MD"));
    addMenu(9006, QStringLiteral("停用条目"), 2, QStringLiteral("TTestInForm"), QStringLiteral("IN"), QString(), 1);
}

// The leak checks run before the recorder and database are torn down; a failing QCOMPARE here
// marks the test that just ran as failed.
void TestMainFrm::cleanup()
{
    QCOMPARE(TTestInForm::alive, 0);
    QCOMPARE(TTestPlainForm::alive, 0);
    QCOMPARE(TTestDialog::alive, 0);
    boxes_.reset();
    db_.reset();
}

// The first row expects "001" to make `all` true in navigationByRights, so every delivered entry
// shows without any rolelist rows; the others grant only the listed menu ids to operator "002".
void TestMainFrm::navigationByRights_data()
{
    QTest::addColumn<QString>("operno");
    QTest::addColumn<QList<int>>("rights");
    QTest::newRow("administrator without rights rows") << "001" << QList<int>{};
    QTest::newRow("one entry") << "002" << QList<int>{2005};
    QTest::newRow("two modules") << "002" << QList<int>{1010, 4020};
    QTest::newRow("nothing") << "002" << QList<int>{};
}

// The expectation is built from the delivered module and menu lists, not written out by hand. Each
// delivered module must have a group. The help group always holds its two fixed items, and every
// other group holds the granted entries of its module, or all of them for the super operator.
// Entry 9006 belongs to module 2 yet never appears, because its flag is 1.
void TestMainFrm::navigationByRights()
{
    QFETCH(QString, operno);
    QFETCH(QList<int>, rights);
    CurrentOperNo = operno;
    grant(operno, rights);
    const bool all = operno == kSuperOperNo;
    auto main = makeMain();
    QCOMPARE(boxes_->count(), 0);

    QStringList expectedGroups;
    for (const DeliveredModule& m : DeliveredModules()) {
        const int g = groupOf(nav_, m.modulename);
        QVERIFY2(g >= 0, qPrintable(m.modulename));
        QStringList expectedItems;
        if (m.modulename == QStringLiteral("系统帮助")) {
            expectedItems = {QStringLiteral("帮助主题"), QStringLiteral("关于")};
        } else {
            for (const DeliveredMenu& e : DeliveredMenus())
                if (e.moduleid == m.moduleid && (all || rights.contains(e.menuid)))
                    expectedItems << e.menuname;
            if (all && m.moduleid == 1)   // the test entries, in menu id order; the disabled one never
                expectedItems << QStringLiteral("测试页面") << QStringLiteral("测试对话框") << QStringLiteral("带类型的条目")
                              << QStringLiteral("未知方式") << QStringLiteral("普通窗口");
        }
        QCOMPARE(nav_->ItemCaptions(g), expectedItems);
        if (!expectedItems.isEmpty())
            expectedGroups << m.modulename;
    }
    // Only groups with items may be visible, and in delivered-module order; the help group must
    // always be among them.
    QCOMPARE(shownGroups(nav_), expectedGroups);
    QVERIFY(expectedGroups.contains(QStringLiteral("系统帮助")));
}

// With the menus table gone, building the navigation fails. The window must still come up: one
// error box with the given title and text prefix, no groups, and the operator panel still filled.
void TestMainFrm::navigationErrorLeavesTheWindowUsable()
{
    Db::Exec(QStringLiteral("drop table menus"));
    auto main = makeMain();
    QCOMPARE(boxes_->count(), 1);
    QVERIFY2(boxes_->last().text.startsWith(QStringLiteral("出现错误(")), qPrintable(boxes_->last().text));
    QCOMPARE(boxes_->last().title, QStringLiteral("出现错误"));
    QCOMPARE(nav_->GroupCount(), 0);
    QCOMPARE(main->findChild<QLabel*>(QStringLiteral("StatusPanel1"))->text(), QStringLiteral("操作员：系统管理员"));
}

// GroupIndex=-1 starts with every group folded. Clicking a header opens that group and folds the
// others; clicking the open header again leaves none open. The visibility checks need show(),
// because items in a folded group count as hidden only once the window is visible.
void TestMainFrm::groupsFoldOneAtATime()
{
    writeConfig(QStringLiteral("[System]\nGroupIndex=-1\n"));
    auto main = makeMain();
    main->show();
    QCOMPARE(nav_->FirstExpandedGroup(), -1);
    auto expanded = [this] {
        QList<int> open;
        for (int g = 0; g < nav_->GroupCount(); ++g)
            if (nav_->IsExpanded(g))
                open << g;
        return open;
    };
    nav_->GroupHeader(2)->click();
    QCOMPARE(expanded(), QList<int>{2});
    QVERIFY(navItem(nav_, QStringLiteral("单人计件查询"))->isVisible());
    nav_->GroupHeader(4)->click();
    QCOMPARE(expanded(), QList<int>{4});
    QVERIFY(!navItem(nav_, QStringLiteral("单人计件查询"))->isVisible());
    nav_->GroupHeader(4)->click();
    QCOMPARE(expanded(), QList<int>{});
}

void TestMainFrm::groupIndexAtStart_data()
{
    // `expanded` is the group FirstExpandedGroup must report, with 1 as the default whenever the
    // stored value is missing, non-numeric or unreadable. A stored index that is out of range or
    // names a hidden group gives -1 rather than the default.
    QTest::addColumn<QString>("config");   // empty: no config.ini at all
    QTest::addColumn<QString>("operno");
    QTest::addColumn<bool>("onlyFirstModule");
    QTest::addColumn<int>("expanded");
    QTest::newRow("no file: the default") << "" << "001" << false << 1;
    QTest::newRow("stored 3") << "[System]\nGroupIndex=3\n" << "001" << false << 3;
    QTest::newRow("stored 0") << "[System]\nGroupIndex=0\n" << "001" << false << 0;
    QTest::newRow("not a number: the default") << "[System]\nGroupIndex=abc\n" << "001" << false << 1;
    QTest::newRow("empty value: the default") << "[System]\nGroupIndex=\n" << "001" << false << 1;
    QTest::newRow("none expanded") << "[System]\nGroupIndex=-1\n" << "001" << false << -1;
    QTest::newRow("beyond the groups") << "[System]\nGroupIndex=6\n" << "001" << false << -1;
    QTest::newRow("1 with only one group") << "[System]\nGroupIndex=1\n" << "001" << true << -1;
    QTest::newRow("1 is a hidden group") << "[System]\nGroupIndex=1\n" << "002" << false << -1;
    QTest::newRow("corrupt file") << "\x01\x02[[[System\n=GroupIndex\n" << "001" << false << 1;
}

// An empty config column skips writing the file. Deleting every module except 1 makes index 1 fall
// outside the visible groups. The final loop checks that no later group is open too; with -1
// expected it covers all groups.
void TestMainFrm::groupIndexAtStart()
{
    QFETCH(QString, config);
    QFETCH(QString, operno);
    QFETCH(bool, onlyFirstModule);
    QFETCH(int, expanded);
    if (!config.isEmpty())
        writeConfig(config);
    if (onlyFirstModule)
        Db::Exec(QStringLiteral("delete from modules where moduleid <> 1"));
    CurrentOperNo = operno;
    auto main = makeMain();
    QCOMPARE(boxes_->count(), 0);
    QCOMPARE(nav_->FirstExpandedGroup(), expanded);
    for (int g = expanded + 1; g < nav_->GroupCount(); ++g)
        QVERIFY(!nav_->IsExpanded(g));
}

// Clicking the splitter handle once folds the navigation pane from 201 pixels to 0, and clicking
// it again brings back exactly 201. The window must be shown, because sizes() reports real widths
// only after layout.
void TestMainFrm::navigationPanelFoldsAway()
{
    auto main = makeMain();
    main->show();
    auto* splitter = main->findChild<QSplitter*>(QStringLiteral("splitter"));
    QVERIFY(splitter);
    QCOMPARE(splitter->sizes().value(0), 201);
    QWidget* handle = splitter->handle(1);
    QTest::mouseClick(handle, Qt::LeftButton, {}, handle->rect().center());
    QCOMPARE(splitter->sizes().value(0), 0);
    QTest::mouseClick(handle, Qt::LeftButton, {}, handle->rect().center());
    QCOMPARE(splitter->sizes().value(0), 201);
}

void TestMainFrm::navigationItemOpens_data()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("pagesAdded");
    // With pagesAdded 1 the entry opens a page. With a class name it runs that window modally and
    // adds no page. With both empty it opens nothing.
    QTest::addColumn<QString>("modal");   // class name of the modal window expected, or empty
    QTest::newRow("IN: a page") << "测试页面" << 1 << "";
    QTest::newRow("MD: a dialog") << "测试对话框" << 0 << "TTestDialog";
    QTest::newRow("MD: a plain window") << "普通窗口" << 0 << "TTestPlainForm";
    QTest::newRow("entry with a menu type") << "带类型的条目" << 0 << "";
    QTest::newRow("unknown show type") << "未知方式" << 0 << "";
}

// The OnNextModal callback fires after 300 ms, tells the two modal classes apart by dynamic_cast,
// stores the dialog's Tag and closes the window so click() returns. qWait(400) outlasts that
// delay. Page counts start at 1 for the home page, so a new page must sit at index 1, be current
// and carry the entry caption.
void TestMainFrm::navigationItemOpens()
{
    QFETCH(QString, caption);
    QFETCH(int, pagesAdded);
    QFETCH(QString, modal);
    auto main = makeMain();
    main->show();
    QString seen;
    int tagInShow = -1;
    if (!modal.isEmpty()) {
        OnNextModal(
            [&](QWidget* w) {
                seen = dynamic_cast<TTestPlainForm*>(w) ? QStringLiteral("TTestPlainForm") : QStringLiteral("TTestDialog");
                if (auto* d = dynamic_cast<TTestDialog*>(w))
                    tagInShow = d->tagInShow;
                w->close();
            },
            300);
    }
    QAbstractButton* item = navItem(nav_, caption);
    QVERIFY(item);
    item->click();
    QTest::qWait(400);
    QCOMPARE(pager_->count(), 1 + pagesAdded);
    QCOMPARE(seen, modal);
    if (modal == QStringLiteral("TTestDialog"))
        QCOMPARE(tagInShow, 0);   // a modal form keeps Tag 0
    if (pagesAdded) {
        QCOMPARE(pager_->currentIndex(), 1);
        QCOMPARE(pager_->tabText(1), caption);
    }
    // Both checks run after the modal loop has ended, so they show the window was destroyed rather
    // than merely hidden.
    QCOMPARE(TTestPlainForm::alive, 0);
    QCOMPARE(TTestDialog::alive, 0);   // destroyed when its modal run ended
    QCOMPARE(boxes_->count(), 0);
}

// The same entry clicked twice must give two separate forms in two pages, with the second one
// current at index 2. HostedForm returns the form inside a page widget, and that form must be
// parented to the page.
void TestMainFrm::sameEntryTwiceGivesTwoPages()
{
    auto main = makeMain();
    main->show();
    QAbstractButton* item = navItem(nav_, QStringLiteral("测试页面"));
    item->click();
    item->click();
    QCOMPARE(pager_->count(), 3);
    QCOMPARE(pager_->currentIndex(), 2);
    QCOMPARE(pager_->tabText(1), QStringLiteral("测试页面"));
    QCOMPARE(pager_->tabText(2), QStringLiteral("测试页面"));
    auto* first = dynamic_cast<TTestInForm*>(TPageHost::HostedForm(pager_->widget(1)));
    auto* second = dynamic_cast<TTestInForm*>(TPageHost::HostedForm(pager_->widget(2)));
    QVERIFY(first && second && first != second);
    QCOMPARE(TTestInForm::alive, 2);
    QCOMPARE(first->parentWidget(), pager_->widget(1));
    // The menu id arrives after creation and before the first show.
    for (TTestInForm* form : {first, second}) {
        QCOMPARE(form->tagInCreate, 0);
        QCOMPARE(form->tagInShow, 9001);
        QCOMPARE(form->Tag(), 9001);
    }
    // Opened by another form: no menu id.
    auto* byForm = dynamic_cast<TTestInForm*>(OpenFormInPage(QStringLiteral("TTestInForm"), QStringLiteral("导入"), 0));
    QVERIFY(byForm);
    QCOMPARE(byForm->tagInShow, 0);
    QCOMPARE(pager_->tabText(3), QStringLiteral("导入"));
}

// Even though FormCreate throws, the form must land in a page with Tag 7, and the error must be
// shown exactly once with its own text and title.
void TestMainFrm::creationFailureIsShownAndTheFormStillOpens()
{
    auto main = makeMain();
    main->show();
    QWidget* form = OpenFormInPage(QStringLiteral("TTestFailingCreateForm"), QStringLiteral("出错的表单"), 7);
    QVERIFY(form);
    QCOMPARE(pager_->count(), 2);
    QCOMPARE(FormTag(form), 7);
    QCOMPARE(boxes_->count(), 1);
    QCOMPARE(boxes_->last().text, QStringLiteral("初始化失败"));
    QCOMPARE(boxes_->last().title, QStringLiteral("错误"));
}

// QTRY_ polling is used because geometry settles only after the event loop runs the layout; the
// second resize checks that the form keeps following the page instead of keeping its first size.
void TestMainFrm::formFillsItsPage()
{
    auto main = makeMain();
    main->resize(1000, 700);
    main->show();
    QWidget* form = OpenFormInPage(QStringLiteral("TTestInForm"), QStringLiteral("测试页面"), 9001);
    QWidget* page = pager_->widget(1);
    QVERIFY(form->isVisible());
    QTRY_COMPARE(form->geometry(), page->rect());
    const QSize before = page->size();
    main->resize(1240, 860);
    QTRY_VERIFY(page->size() != before);
    QTRY_COMPARE(form->geometry(), page->rect());
}

// Pages 1 to 3 are opened, and 3 is current. Closing it through its tab button asks the form once,
// destroys it and makes page 2 current. Closing page 1 while page 2 is current then moves to index
// 0, the page left of the one closed, and the old page 2 shifts to index 1.
void TestMainFrm::closingActivatesThePageToTheLeft()
{
    auto main = makeMain();
    main->show();
    for (int i = 1; i <= 3; ++i)
        OpenFormInPage(QStringLiteral("TTestInForm"), QStringLiteral("页面%1").arg(i), 9001);
    QCOMPARE(pager_->count(), 4);
    QCOMPARE(TTestInForm::alive, 3);

    // Through the tab's own close button.
    QAbstractButton* close3 = qobject_cast<QAbstractButton*>(pager_->tabBar()->tabButton(3, QTabBar::RightSide));
    QVERIFY(close3);
    close3->click();
    QCOMPARE(pager_->count(), 3);
    QCOMPARE(pager_->currentIndex(), 2);
    QCOMPARE(TTestInForm::asked, 1);
    QCOMPARE(TTestInForm::alive, 2);   // the form went with its page

    QVERIFY(pager_->ClosePage(1));
    QCOMPARE(pager_->currentIndex(), 0);
    QCOMPARE(pager_->count(), 2);
    QCOMPARE(pager_->tabText(1), QStringLiteral("页面2"));
    QCOMPARE(TTestInForm::alive, 1);
    QCOMPARE(boxes_->count(), 0);
}

void TestMainFrm::closeRefusals_data()
{
    QTest::addColumn<QString>("className");
    QTest::addColumn<bool>("closes");
    QTest::addColumn<QString>("message");
    QTest::newRow("form says no") << "TTestStubbornForm" << false << "";
    QTest::newRow("form raises") << "TTestThrowingForm" << false << "表单正忙";
    QTest::newRow("not a work form: not asked") << "TTestPlainForm" << true << "";
}

// The right-hand page at index 2 is the one closed. A refused close keeps three pages, index 2
// current and the caption unchanged; an accepted close leaves two pages with index 1 current. Only
// the throwing form adds a box, carrying its error text.
void TestMainFrm::closeRefusals()
{
    QFETCH(QString, className);
    QFETCH(bool, closes);
    QFETCH(QString, message);
    auto main = makeMain();
    main->show();
    OpenFormInPage(QStringLiteral("TTestInForm"), QStringLiteral("左边"), 9001);
    QVERIFY(OpenFormInPage(className, QStringLiteral("右边"), 9001));
    QCOMPARE(pager_->count(), 3);
    QCOMPARE(pager_->ClosePage(2), closes);
    QCOMPARE(pager_->count(), closes ? 2 : 3);
    QCOMPARE(pager_->currentIndex(), closes ? 1 : 2);
    if (!closes)
        QCOMPARE(pager_->tabText(2), QStringLiteral("右边"));
    QCOMPARE(TTestPlainForm::alive, 0);
    if (message.isEmpty()) {
        QCOMPARE(boxes_->count(), 0);
    } else {
        QCOMPARE(boxes_->count(), 1);
        QCOMPARE(boxes_->last().text, message);
    }
}

// The home page is index 0, has no close button on either side, refuses ClosePage and ignores a
// close request emitted for index 0. The home button must switch back to it after another page has
// been opened and become current.
void TestMainFrm::homePageNeverCloses()
{
    auto main = makeMain();
    QCOMPARE(pager_->count(), 1);
    QCOMPARE(pager_->widget(0)->objectName(), QStringLiteral("pageHome"));
    QCOMPARE(pager_->tabText(0), QStringLiteral("系统首页"));
    QVERIFY(!pager_->tabBar()->tabButton(0, QTabBar::RightSide));
    QVERIFY(!pager_->tabBar()->tabButton(0, QTabBar::LeftSide));
    OpenFormInPage(QStringLiteral("TTestInForm"), QStringLiteral("测试页面"), 9001);
    QVERIFY(pager_->tabBar()->tabButton(1, QTabBar::RightSide));
    QVERIFY(!pager_->ClosePage(0));
    emit pager_->tabCloseRequested(0);
    QCOMPARE(pager_->count(), 2);
    QCOMPARE(pager_->widget(0)->objectName(), QStringLiteral("pageHome"));
    main->findChild<QToolButton*>(QStringLiteral("imgHome"))->click();
    QCOMPARE(pager_->currentIndex(), 0);
}

// An unknown or empty class name yields nullptr from OpenFormInPage, and OpenFormModal does
// nothing, without a message box. The inner block destroys the window, after which no current page
// host exists and even a registered form cannot open.
void TestMainFrm::unregisteredClassOpensNothing()
{
    {
        auto main = makeMain();
        QVERIFY(!OpenFormInPage(QStringLiteral("TfrmNoSuchForm"), QStringLiteral("无"), 1));
        QVERIFY(!OpenFormInPage(QString(), QStringLiteral("无"), 1));
        OpenFormModal(QStringLiteral("TfrmNoSuchForm"));
        QCOMPARE(pager_->count(), 1);
        QCOMPARE(boxes_->count(), 0);
    }
    // Without a main window there is no page to open a form in.
    QVERIFY(!TPageHost::Current());
    QVERIFY(!OpenFormInPage(QStringLiteral("TTestInForm"), QStringLiteral("测试页面"), 9001));
}

void TestMainFrm::classWithoutRightIsRefusedOnEveryPath()
{
    // Operator "002" holds only 9005, so TTestInForm, named by entries this operator lacks, must
    // be refused on the navigation, page and modal paths alike.
    CurrentOperNo = QStringLiteral("002");
    grant(CurrentOperNo, {9005});
    auto main = makeMain();
    main->show();
    QVERIFY(!navItem(nav_, QStringLiteral("测试页面")));

    QVERIFY(!OpenFormInPage(QStringLiteral("TTestInForm"), QStringLiteral("测试页面"), 9001));
    QCOMPARE(pager_->count(), 1);
    QCOMPARE(boxes_->count(), 1);
    QCOMPARE(boxes_->last().text, QStringLiteral("无操作权限"));
    QCOMPARE(boxes_->last().title, QStringLiteral("提示"));

    // A dialog that opens anyway is closed again, so a wrong answer fails instead of hanging.
    bool opened = false;
    // Closes any modal window that appears after 300 ms, so a dialog that opens by mistake makes
    // the check below fail instead of blocking OpenFormModal for good.
    QTimer::singleShot(300, [&] {
        if (QWidget* w = QApplication::activeModalWidget()) {
            opened = true;
            w->close();
        }
    });
    OpenFormModal(QStringLiteral("TTestDialog"));
    QTest::qWait(400);
    QVERIFY(!opened);
    QCOMPARE(boxes_->count(), 2);
    QCOMPARE(boxes_->last().text, QStringLiteral("无操作权限"));

    // A class no menu entry names (editors, pickers) opens for everyone; a granted one too.
    QVERIFY(OpenFormInPage(QStringLiteral("TTestUnlistedForm"), QStringLiteral("编辑"), 0));
    QVERIFY(OpenFormInPage(QStringLiteral("TTestPlainForm"), QStringLiteral("普通窗口"), 9005));
    QCOMPARE(pager_->count(), 3);
    QCOMPARE(boxes_->count(), 2);
    pager_->ClosePage(2);
}

// `enabled` follows the order of `names` in shortcutButtonsByRights. For example, granting 2005,
// 3020 and 4005 enables only the second, fifth and seventh buttons.
void TestMainFrm::shortcutButtonsByRights_data()
{
    QTest::addColumn<QString>("operno");
    QTest::addColumn<QList<int>>("rights");
    QTest::addColumn<QList<bool>>("enabled");   // imgDjData … imgGzData
    QTest::newRow("administrator") << "001" << QList<int>{} << QList<bool>{true, true, true, true, true, true, true};
    QTest::newRow("some rights") << "002" << QList<int>{2005, 3020, 4005}
                                 << QList<bool>{false, true, false, false, true, false, true};
    QTest::newRow("no rights") << "002" << QList<int>{} << QList<bool>{false, false, false, false, false, false, false};
    QTest::newRow("all seven") << "002" << QList<int>{2003, 2005, 2006, 3015, 3020, 3030, 4005}
                               << QList<bool>{true, true, true, true, true, true, true};
}

// Buttons are found by object name; QVERIFY2 reports which name is missing.
void TestMainFrm::shortcutButtonsByRights()
{
    QFETCH(QString, operno);
    QFETCH(QList<int>, rights);
    QFETCH(QList<bool>, enabled);
    CurrentOperNo = operno;
    grant(operno, rights);
    auto main = makeMain();
    const QStringList names = {"imgDjData", "imgJjData", "imgJjData2", "imgQryJjData", "imgQryJjData2", "imgQryJjDataSum", "imgGzData"};
    QList<bool> actual;
    for (const QString& name : names) {
        auto* button = main->findChild<QToolButton*>(name);
        QVERIFY2(button, qPrintable(name));
        actual << button->isEnabled();
    }
    QCOMPARE(actual, enabled);
}

// All seven grants first enable every shortcut. After the rights table is dropped, calling
// EnableShortcutButtons again must disable all seven without a message box, so a failed rights
// lookup counts as no right.
void TestMainFrm::failedRightsCheckDisablesTheRest()
{
    CurrentOperNo = QStringLiteral("002");
    grant(CurrentOperNo, {2003, 2005, 2006, 3015, 3020, 3030, 4005});
    auto main = makeMain();
    const QList<QToolButton*> buttons = main->findChild<QWidget*>(QStringLiteral("pnlBk"))->findChildren<QToolButton*>();
    QCOMPARE(buttons.size(), 7);
    for (QToolButton* b : buttons)
        QVERIFY(b->isEnabled());
    Db::Exec(QStringLiteral("drop table rolelist"));
    main->EnableShortcutButtons();
    for (QToolButton* b : buttons)
        QVERIFY2(!b->isEnabled(), qPrintable(b->objectName()));
    QCOMPARE(boxes_->count(), 0);
}

void TestMainFrm::captionsAndStatusBar()
{
    // The DW parameter feeds both the unit label and status panel 0, and CurrentOperName feeds
    // panel 1; both must be set before makeMain().
    SetParam(QStringLiteral("DW"), QStringLiteral("澄溪五金制品厂"));
    CurrentOperName = QStringLiteral("张会计");
    auto main = makeMain();
    main->show();
    QCOMPARE(main->windowTitle(), QStringLiteral("澄溪工资管理系统2019-单机版【V11.0】（Build 20190530）"));
    QCOMPARE(main->findChild<QLabel*>(QStringLiteral("lblTitle"))->text(), QStringLiteral("澄溪工资管理系统2019-单机版"));
    QCOMPARE(main->findChild<QLabel*>(QStringLiteral("lblDw"))->text(), QStringLiteral("澄溪五金制品厂"));
    QCOMPARE(main->findChild<QToolButton*>(QStringLiteral("imgHome"))->text(), QStringLiteral("系统首页"));
    QCOMPARE(main->findChild<QToolButton*>(QStringLiteral("imgHelp"))->text(), QStringLiteral("帮助主题"));
    QCOMPARE(main->findChild<QToolButton*>(QStringLiteral("imgExit"))->text(), QStringLiteral("退出系统"));

    QStatusBar* bar = main->findChild<QStatusBar*>(QStringLiteral("StatusBar1"));
    QVERIFY(bar);
    QCOMPARE(main->statusBar(), bar);
    // Panel 2 carries today's date as yyyy-MM-dd. Each panel must keep its fixed width and still
    // fit its whole text inside the contents rect.
    const QString texts[3] = {QStringLiteral("使用单位：澄溪五金制品厂"), QStringLiteral("操作员：张会计"),
                              QStringLiteral("业务日期：") + QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"))};
    const int widths[3] = {300, 150, 150};
    for (int i = 0; i < 3; ++i) {
        auto* panel = bar->findChild<QLabel*>(QStringLiteral("StatusPanel%1").arg(i));
        QVERIFY(panel);
        QCOMPARE(panel->text(), texts[i]);
        QCOMPARE(panel->width(), widths[i]);
        QVERIFY2(panel->fontMetrics().horizontalAdvance(texts[i]) <= panel->contentsRect().width(), qPrintable(texts[i]));
    }
}

void TestMainFrm::helpOpensOurFiles()
{
    // Routes every file URL opened through QDesktopServices to the openUrl slot. The slot is named
    // as a string, so it must stay a slot.
    QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "openUrl");
    int aboutShown = 0;
    // Replaces the about form's factory with one that counts creations and builds a TTestDialog,
    // so the modal path can be checked without the real form.
    RegisterFormClass(QStringLiteral("TfrmAbout"), [&aboutShown](QWidget* owner) {
        ++aboutShown;
        return new TTestDialog(owner);
    });
    auto main = makeMain();
    main->show();
    main->findChild<QToolButton*>(QStringLiteral("imgHelp"))->click();
    navItem(nav_, QStringLiteral("帮助主题"))->click();
    // The help button and the help-topics item each open one file, in the order clicked: the
    // document first, then the guide.
    QCOMPARE(openedUrls_,
             (QList<QUrl>{QUrl::fromLocalFile(AppFile(QStringLiteral("帮助文档.doc"))),
                          QUrl::fromLocalFile(AppFile(QStringLiteral("快速使用指南.pdf")))}));
    bool modal = false;
    // Checks that the about form runs as a modal top-level window, then rejects it so click()
    // returns.
    OnNextModal([&](QWidget* w) {
        modal = w->isModal() && w->isWindow();
        static_cast<QDialog*>(w)->reject();
    });
    navItem(nav_, QStringLiteral("关于"))->click();
    QCOMPARE(aboutShown, 1);
    QVERIFY(modal);
    QCOMPARE(pager_->count(), 1);
    QCOMPARE(boxes_->count(), 0);   // missing help files are no concern of ours
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
}

void TestMainFrm::exitConfirmation_data()
{
    // expandGroup is the group open when exit is chosen, with -1 for none; it is also the value
    // expected in config.ini afterwards.
    QTest::addColumn<MsgAnswer>("answer");
    QTest::addColumn<int>("expandGroup");
    QTest::addColumn<bool>("readOnly");
    QTest::newRow("No keeps the window") << MsgAnswer::No << 2 << false;
    QTest::newRow("No with all folded") << MsgAnswer::No << -1 << false;
    QTest::newRow("Yes ends the run") << MsgAnswer::Yes << 4 << false;
    QTest::newRow("Yes on a read-only database, without a log line") << MsgAnswer::Yes << 4 << true;
}

// GroupIndex=0 starts with group 0 open, so clicking header 0 folds it and gives -1, while
// clicking another header opens that one alone. The answer is queued before the exit click because
// the box is answered from the recorder queue. The group index is stored whatever the answer; the
// window hides and the log row is written only on Yes, and with no log row on a read-only
// database.
void TestMainFrm::exitConfirmation()
{
    QFETCH(MsgAnswer, answer);
    QFETCH(int, expandGroup);
    QFETCH(bool, readOnly);
    writeConfig(QStringLiteral("[System]\nGroupIndex=0\n"));
    if (readOnly) {
        Db::Close();
        Db::OpenReadOnly(db_->dbPath());
    }
    auto main = makeMain();
    main->show();
    OpenFormInPage(QStringLiteral("TTestInForm"), QStringLiteral("测试页面"), 9001);
    if (expandGroup >= 0)
        nav_->GroupHeader(expandGroup)->click();
    else
        nav_->GroupHeader(0)->click();   // folds the group open at start
    QCOMPARE(nav_->FirstExpandedGroup(), expandGroup);

    boxes_->queueAnswer(answer);
    main->findChild<QToolButton*>(QStringLiteral("imgExit"))->click();
    QCOMPARE(boxes_->count(), 1);
    QCOMPARE(boxes_->last().text, QStringLiteral("确认要退出吗？"));
    QCOMPARE(boxes_->last().title, QStringLiteral("询问"));
    QCOMPARE(boxes_->last().icon, MsgIcon::Question);
    QCOMPARE(boxes_->last().buttons, MsgButtons::YesNo);
    const bool yes = answer == MsgAnswer::Yes;
    QCOMPARE(main->isVisible(), !yes);
    QCOMPARE(storedGroupIndex(), QString::number(expandGroup));
    QCOMPARE(logRows(QStringLiteral("退出系统")), yes && !readOnly ? 1 : 0);
    // Destroying the window removes its pages without consulting CanClosePage, so `asked` stays 0.
    main.reset();
    QCOMPARE(TTestInForm::asked, 0);   // pages go with the window without asking their forms
}

void TestMainFrm::cancelledLoginBuildsNothing()
{
    // LoginCancelled is global, so it is reset at the end as well as in init(); with it set, the
    // window builds no groups and leaves the unit panel empty.
    LoginCancelled = true;
    auto main = makeMain();
    QCOMPARE(nav_->GroupCount(), 0);
    QCOMPARE(main->findChild<QLabel*>(QStringLiteral("StatusPanel0"))->text(), QString());
    QCOMPARE(boxes_->count(), 0);
    LoginCancelled = false;
}

// While the window lives, an escaped error is shown with the given title, and the resource message
// adds no second box. Once the window is gone, the box title falls back to the application name.
void TestMainFrm::exceptionDisplayLivesWithTheWindow()
{
    {
        auto main = makeMain();
        QCOMPARE(TPageHost::Current(), pager_);
        HandleEscapedException(QStringLiteral("对象不存在"));
        QCOMPARE(boxes_->last().title, QStringLiteral("错误"));
        HandleEscapedException(QStringLiteral("Out of system resources (gdi)"));
        QCOMPARE(boxes_->count(), 1);
    }
    QVERIFY(!TPageHost::Current());
    HandleEscapedException(QStringLiteral("对象不存在"));
    QCOMPARE(boxes_->count(), 2);
    QCOMPARE(boxes_->last().title, QCoreApplication::applicationName());
}

// The application object and its setUp() must exist before the test object runs; qExec calls
// init() and cleanup() around each private test slot, in declaration order.
int main(int argc, char** argv)
{
    TApplication app(argc, argv);
    app.setUp();
    TestMainFrm test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_mainfrm.moc"
