#pragma once

#include <QMainWindow>
#include <QString>
#include <optional>
#include <vector>

class QLabel;
class QSplitter;
class QToolButton;
class TNavBar;
class TPageHost;

// What a navigation item built from a menu entry opens.
struct TMyItemObject {
    int menuid = 0;
    QString menuname;
    QString classname;
    QString showtype;   // "IN" in a page, "MD" as a modal window
    int imageindex = 0;
    QString menutype;   // entries with a type open nothing
};

// The single main window: header strip, navigation on the left, pages on the right, status bar.
// Navigation and shortcut states are computed once, when the window is created after the login.
class TfrmMain : public QMainWindow {
    Q_OBJECT
public:
    explicit TfrmMain(QWidget* parent = nullptr);
    ~TfrmMain() override;

    // Navigation from the modules and the entries the operator may use, then the expanded group
    // of the last run.
    void BuildNavigation();
    // Shortcut buttons of the home page by the operator's menu rights.
    void EnableShortcutButtons();

    // The status bar's panel of the whole-file check: under way, its last clean time, or damage.
    void SetDataCheckStatus(const QString& text);

    void imgHomeClick();
    void imgHelpClick();
    void imgExitClick();

protected:
    // Asks before the program ends; the expanded group is stored whatever the answer.
    void closeEvent(QCloseEvent* event) override;

private:
    void FormCreate();
    void buildHeader(QWidget* header);
    void buildHomePage();
    void buildStatusBar();
    void restoreGroupIndex();
    void saveGroupIndex();

    void navGroupExpanded(int group);
    void navItemClick(int index);
    void navHelpItemClick(const QString& caption);

    TNavBar* nav_ = nullptr;
    TPageHost* pager1_ = nullptr;
    QSplitter* splitter_ = nullptr;
    QLabel* lblTitle_ = nullptr;
    QLabel* lblDw_ = nullptr;
    std::vector<QToolButton*> shortcuts_;
    QLabel* statusPanels_[4] = {};
    // Descriptors by the navigation item's index; the help items have none.
    std::vector<std::optional<TMyItemObject>> itemTable_;
};
