#pragma once

#include <QString>
#include <QTabWidget>

#include <functional>

// The page control of the main window: a fixed home page first, then one page per opened work
// form. Every page after the home page has a close button; closing asks the hosted form first.
class TPageHost : public QTabWidget {
    Q_OBJECT
public:
    explicit TPageHost(QWidget* parent = nullptr);
    ~TPageHost() override;

    QWidget* HomePage() const { return pageHome_; }

    // Opens a new page with a new form of the class and makes it the active page. The form sees
    // Tag 0 while it is created and the menu id from its show on. Nothing happens, silently, when
    // the class is not registered; a class the operator has no right to is refused with a notice.
    QWidget* OpenFormInPage(const QString& className, const QString& caption, int menuId);

    // Closes the page when its form permits; the home page never closes. True when closed.
    bool ClosePage(int index);

    // The form a page hosts (nullptr for the home page or no page).
    static QWidget* HostedForm(const QWidget* page);

    // The host that forms open their pages in; the main window registers its own.
    static TPageHost* Current();
    static void SetCurrent(TPageHost* host);

private:
    void fillPageList();

    QWidget* pageHome_ = nullptr;
    class QMenu* pageList_ = nullptr;
};

// For any form: open a class in a new page of the main window (nullptr when nothing opened).
QWidget* OpenFormInPage(const QString& className, const QString& caption, int menuId);
// For any form: open a class as a modal window and destroy it when it closes. Silently nothing
// when the class is not registered; a notice when the operator has no right to it.
void OpenFormModal(const QString& className);
// The same for a form that is not a dialog as well: it carries menuId (none for 0) and prepare
// readies it after its creation handler, before it shows.
void OpenFormModal(const QString& className, int menuId, const std::function<void(QWidget*)>& prepare);
