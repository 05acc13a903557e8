#include "shell/PageHost.h"

#include "platform/AppError.h"
#include "platform/widgets/Messages.h"
#include "services/Rights.h"
#include "kit/ExceptionDisplay.h"
#include "kit/FormEvents.h"
#include "kit/FormRegistry.h"
#include "kit/InBase.h"
#include "store/Session.h"

#include <QDialog>
#include <QEvent>
#include <QEventLoop>
#include <QMenu>
#include <QPointer>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

TPageHost* currentHost = nullptr;

const char* const kHostsForm = "hostsForm";

// Rights are enforced where a form opens, not only by what the navigation shows.
bool operatorMayOpen(const QString& className)
{
    try {
        if (HasClassRight(CurrentOperNo, className))
            return true;
        ShowInfo(QStringLiteral("无操作权限"));
    } catch (const std::exception& e) {
        ShowError(e);
    }
    return false;
}

// Ends a local event loop when the watched window is closed or hidden by the program; the
// spontaneous hide of minimising it does not count.
class HideWatcher : public QObject {
public:
    HideWatcher(QWidget* window, QEventLoop* loop) : loop_(loop) { window->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Hide && !event->spontaneous())
            loop_->quit();
        return QObject::eventFilter(watched, event);
    }

private:
    QEventLoop* loop_;
};

void runModal(QWidget* form)
{
    if (auto* dialog = qobject_cast<QDialog*>(form)) {
        dialog->exec();
        return;
    }
    QEventLoop loop;
    HideWatcher watcher(form, &loop);
    QObject::connect(form, &QObject::destroyed, &loop, &QEventLoop::quit);
    form->setWindowModality(Qt::ApplicationModal);
    form->show();
    if (form->isVisible())
        loop.exec(QEventLoop::DialogExec);
}

} // namespace

TPageHost::TPageHost(QWidget* parent) : QTabWidget(parent)
{
    setObjectName(QStringLiteral("pager1"));
    setUsesScrollButtons(true);
    setElideMode(Qt::ElideNone);
    setTabsClosable(true);
    setMovable(false);

    pageHome_ = new QWidget;
    pageHome_->setObjectName(QStringLiteral("pageHome"));
    addTab(pageHome_, QStringLiteral("系统首页"));
    // The home page has no close button at all.
    for (auto side : {QTabBar::LeftSide, QTabBar::RightSide}) {
        if (QWidget* button = tabBar()->tabButton(0, side)) {
            tabBar()->setTabButton(0, side, nullptr);
            button->deleteLater();
        }
    }

    // The page list: every open page by caption, for when the tabs no longer fit.
    auto* listButton = new QToolButton(this);
    listButton->setObjectName(QStringLiteral("btnPageList"));
    listButton->setArrowType(Qt::DownArrow);
    listButton->setAutoRaise(true);
    listButton->setToolTip(QStringLiteral("页面列表"));
    listButton->setPopupMode(QToolButton::InstantPopup);
    pageList_ = new QMenu(listButton);
    listButton->setMenu(pageList_);
    connect(pageList_, &QMenu::aboutToShow, this, &TPageHost::fillPageList);
    setCornerWidget(listButton, Qt::TopRightCorner);

    connect(this, &QTabWidget::tabCloseRequested, this, [this](int index) { ClosePage(index); });
}

TPageHost::~TPageHost()
{
    if (currentHost == this)
        currentHost = nullptr;
}

QWidget* TPageHost::OpenFormInPage(const QString& className, const QString& caption, int menuId)
{
    if (!IsFormClassRegistered(className) || !operatorMayOpen(className))
        return nullptr;

    auto* page = new QWidget;
    page->setProperty(kHostsForm, true);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    setCurrentIndex(addTab(page, caption));

    QWidget* created = nullptr;
    try {
        created = CreateRegisteredForm(className, page);
    } catch (const std::exception& e) {
        delete page;
        HandleEscapedException(ErrorText(e));
        return nullptr;
    }
    if (!created) {
        delete page;
        return nullptr;
    }
    // A form made as a window (a dialog class opened in a page) loses its border and becomes
    // part of the page.
    if (created->isWindow())
        created->setWindowFlags(Qt::Widget);

    QPointer<QWidget> form(created);
    RunFormCreate(form);
    if (!form) {   // the creation handler gave up and destroyed its form
        delete page;
        return nullptr;
    }
    SetFormTag(form, menuId);
    layout->addWidget(form);   // the layout keeps the form the size of the page
    form->show();
    return form;
}

bool TPageHost::ClosePage(int index)
{
    if (index <= 0 || index >= count())
        return false;
    QWidget* page = widget(index);
    TfrmInBase* form = nullptr;
    for (QObject* child : page->children()) {
        if ((form = qobject_cast<TfrmInBase*>(child)))
            break;
    }
    if (form) {
        bool permitted = false;
        try {
            permitted = form->CanClosePage();
        } catch (const std::exception& e) {
            HandleEscapedException(ErrorText(e));
        }
        if (!permitted)
            return false;
    }
    setCurrentIndex(index - 1);
    removeTab(index);
    delete page;   // frees the hosted form with it
    return true;
}

QWidget* TPageHost::HostedForm(const QWidget* page)
{
    if (!page || !page->property(kHostsForm).toBool() || !page->layout() || page->layout()->count() == 0)
        return nullptr;
    return page->layout()->itemAt(0)->widget();
}

TPageHost* TPageHost::Current() { return currentHost; }

void TPageHost::SetCurrent(TPageHost* host) { currentHost = host; }

void TPageHost::fillPageList()
{
    pageList_->clear();
    for (int i = 0; i < count(); ++i) {
        QAction* action = pageList_->addAction(tabText(i));
        action->setCheckable(true);
        action->setChecked(i == currentIndex());
        connect(action, &QAction::triggered, this, [this, i] { setCurrentIndex(i); });
    }
}

QWidget* OpenFormInPage(const QString& className, const QString& caption, int menuId)
{
    TPageHost* host = TPageHost::Current();
    return host ? host->OpenFormInPage(className, caption, menuId) : nullptr;
}

void OpenFormModal(const QString& className) { OpenFormModal(className, 0, {}); }

void OpenFormModal(const QString& className, int menuId, const std::function<void(QWidget*)>& prepare)
{
    if (!IsFormClassRegistered(className) || !operatorMayOpen(className))
        return;
    QPointer<QWidget> form;
    try {
        form = CreateRegisteredForm(className, nullptr);
    } catch (const std::exception& e) {
        HandleEscapedException(ErrorText(e));
        return;
    }
    if (!form)
        return;
    RunFormCreate(form);
    if (form && menuId != 0)
        SetFormTag(form, menuId);
    if (form && prepare)
        prepare(form);
    if (form)
        runModal(form);
    delete form.data();   // a form that deleted itself on close is already gone
}
