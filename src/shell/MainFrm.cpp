#include "shell/MainFrm.h"

#include "platform/AppError.h"
#include "platform/AppPaths.h"
#include "platform/Database.h"
#include "platform/widgets/Messages.h"
#include "platform/ResultSet.h"
#include "services/Operators.h"
#include "services/Rights.h"
#include "services/Settings.h"
#include "kit/ExceptionDisplay.h"
#include "shell/NavBar.h"
#include "shell/PageHost.h"
#include "shell/ShellArt.h"
#include "store/MenuIds.h"
#include "store/OperationLog.h"
#include "store/Session.h"

#include <QAbstractButton>
#include <QCloseEvent>
#include <QDate>
#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QSplitter>
#include <QStatusBar>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include <memory>

namespace {

const QString kHelpModule = QStringLiteral("系统帮助");
const QString kHelpTopic = QStringLiteral("帮助主题");
const QString kAbout = QStringLiteral("关于");
constexpr int kNavWidth = 201;

// The home page's shortcuts, laid out left to right as the month's work flows: orders, piece-work
// entry, piece-work queries, the wage sheet.
struct ShortcutDef {
    QString name;
    int tag;            // the menu id the button stands for
    QString caption;
    QString className;
    QString glyph;
    QColor colour;
    ShortcutBadge badge;
    int column;
};

const std::vector<ShortcutDef>& shortcutDefs()
{
    const QColor production(0x2e, 0x9d, 0x5b);
    const QColor query(0xe0, 0x8a, 0x1e);
    const QColor wage(0x8a, 0x4f, 0xbf);
    static const std::vector<ShortcutDef> defs = {
        {QStringLiteral("imgDjData"), kMenuDjdata, QStringLiteral("订单录入"), QStringLiteral("TfrmDjData"), QStringLiteral("订"),
         production, ShortcutBadge::Entry, 0},
        {QStringLiteral("imgJjData"), kMenuJjdata, QStringLiteral("单人计件录入"), QStringLiteral("TfrmJjData"),
         QStringLiteral("单"), production, ShortcutBadge::Entry, 1},
        {QStringLiteral("imgJjData2"), kMenuJjdata2, QStringLiteral("多人计件录入"), QStringLiteral("TfrmJjData2"),
         QStringLiteral("多"), production, ShortcutBadge::Entry, 1},
        {QStringLiteral("imgQryJjData"), kMenuQryJjdata, QStringLiteral("单人计件查询"), QStringLiteral("TfrmQryJjData"),
         QStringLiteral("单"), query, ShortcutBadge::Query, 2},
        {QStringLiteral("imgQryJjData2"), kMenuQryJjdata2, QStringLiteral("多人计件查询"), QStringLiteral("TfrmQryJjData2"),
         QStringLiteral("多"), query, ShortcutBadge::Query, 2},
        {QStringLiteral("imgQryJjDataSum"), kMenuQryJjdataSum, QStringLiteral("计件数据汇总"), QStringLiteral("TfrmQryJjDataSum"),
         QStringLiteral("汇"), query, ShortcutBadge::Sum, 2},
        {QStringLiteral("imgGzData"), kMenuGzdata, QStringLiteral("工资表录入"), QStringLiteral("TfrmGzData"), QStringLiteral("资"),
         wage, ShortcutBadge::Entry, 3},
    };
    return defs;
}

// The splitter handle beside the navigation: drag to resize, click to fold the navigation away
// and click again to bring it back.
class TNavSplitterHandle : public QSplitterHandle {
public:
    using QSplitterHandle::QSplitterHandle;

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        pressedAt_ = event->position().toPoint();
        QSplitterHandle::mousePressEvent(event);
    }

    void mouseReleaseEvent(QMouseEvent* event) override
    {
        QSplitterHandle::mouseReleaseEvent(event);
        if ((event->position().toPoint() - pressedAt_).manhattanLength() < 3)
            toggle();
    }

    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), QColor(0xd5, 0xe1, 0xee));
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x5b, 0x7f, 0xa8));
        const QPointF c(width() / 2.0, height() / 2.0);
        const qreal d = folded() ? 1 : -1;   // points the way a click moves the edge
        const QPointF tri[3] = {{c.x() - 2.5 * d, c.y() - 6}, {c.x() + 2.5 * d, c.y()}, {c.x() - 2.5 * d, c.y() + 6}};
        p.drawPolygon(tri, 3);
    }

private:
    bool folded() const { return splitter()->sizes().value(0) == 0; }

    void toggle()
    {
        QList<int> sizes = splitter()->sizes();
        if (sizes.size() < 2)
            return;
        const int total = sizes[0] + sizes[1];
        if (folded()) {
            sizes[0] = qMin(restoreWidth_, total);
        } else {
            restoreWidth_ = sizes[0];
            sizes[0] = 0;
        }
        sizes[1] = total - sizes[0];
        splitter()->setSizes(sizes);
        update();
    }

    QPoint pressedAt_;
    int restoreWidth_ = kNavWidth;
};

class TNavSplitter : public QSplitter {
public:
    using QSplitter::QSplitter;

protected:
    QSplitterHandle* createHandle() override { return new TNavSplitterHandle(orientation(), this); }
};

QToolButton* headerButton(const QString& name, const QString& caption, const QIcon& icon, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setText(caption);
    button->setIcon(icon);
    button->setIconSize(QSize(32, 32));
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setFixedSize(76, 62);
    button->setStyleSheet(QStringLiteral(
        "QToolButton { color: white; border: 1px solid transparent; border-radius: 5px; background: transparent; }"
        "QToolButton:hover { background: rgba(255,255,255,40); border-color: rgba(255,255,255,90); }"
        "QToolButton:pressed { background: rgba(0,0,0,40); }"));
    return button;
}

} // namespace

TfrmMain::TfrmMain(QWidget* parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QStringLiteral("澄溪工资管理系统2019-单机版【V11.0】（Build 20190530）"));
    resize(1280, 800);
    SetExceptionHandler(ApplicationEvents1Exception);

    auto* central = new QWidget(this);
    auto* column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* header = new TPicturePanel(PaintHeaderBackground, central);
    header->setObjectName(QStringLiteral("pnlTop"));
    header->setFixedHeight(68);
    buildHeader(header);
    column->addWidget(header);

    splitter_ = new TNavSplitter(Qt::Horizontal, central);
    splitter_->setObjectName(QStringLiteral("splitter"));
    splitter_->setHandleWidth(7);
    splitter_->setChildrenCollapsible(true);
    nav_ = new TNavBar(splitter_);
    nav_->setMinimumWidth(140);
    pager1_ = new TPageHost(splitter_);
    splitter_->addWidget(nav_);
    splitter_->addWidget(pager1_);
    splitter_->setStretchFactor(0, 0);
    splitter_->setStretchFactor(1, 1);
    splitter_->setCollapsible(0, true);
    splitter_->setCollapsible(1, false);
    splitter_->setSizes({kNavWidth, 1280 - kNavWidth});
    column->addWidget(splitter_, 1);
    setCentralWidget(central);

    buildHomePage();
    buildStatusBar();
    TPageHost::SetCurrent(pager1_);
    connect(nav_, &TNavBar::groupExpanded, this, &TfrmMain::navGroupExpanded);

    FormCreate();
}

TfrmMain::~TfrmMain()
{
    if (TPageHost::Current() == pager1_)
        TPageHost::SetCurrent(nullptr);
    SetExceptionHandler({});
}

void TfrmMain::FormCreate()
{
    if (LoginCancelled)
        return;
    BuildNavigation();
    EnableShortcutButtons();
    QString dw;
    try {
        dw = ReadOfficeSettings().unitName;
    } catch (const std::exception& e) {
        ShowError(e);
    }
    // The business date is the day the program started; it does not move during the run.
    statusPanels_[0]->setText(QStringLiteral("使用单位：") + dw);
    statusPanels_[1]->setText(QStringLiteral("操作员：") + CurrentOperName);
    statusPanels_[2]->setText(QStringLiteral("业务日期：") + QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));
    lblDw_->setText(dw);
}

void TfrmMain::buildHeader(QWidget* header)
{
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(14, 3, 12, 3);
    row->setSpacing(10);

    auto* logo = new QLabel(header);
    logo->setObjectName(QStringLiteral("imgLogo"));
    logo->setPixmap(LogoPicture(48));
    row->addWidget(logo);

    lblTitle_ = new QLabel(QStringLiteral("澄溪工资管理系统2019-单机版"), header);
    lblTitle_->setObjectName(QStringLiteral("lblTitle"));
    QFont titleFont = lblTitle_->font();
    titleFont.setPixelSize(24);
    titleFont.setBold(true);
    lblTitle_->setFont(titleFont);
    lblTitle_->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    row->addWidget(lblTitle_);
    row->addStretch(1);

    QToolButton* home = headerButton(QStringLiteral("imgHome"), QStringLiteral("系统首页"), HeaderHomeIcon(), header);
    QToolButton* help = headerButton(QStringLiteral("imgHelp"), QStringLiteral("帮助主题"), HeaderHelpIcon(), header);
    QToolButton* exit = headerButton(QStringLiteral("imgExit"), QStringLiteral("退出系统"), HeaderExitIcon(), header);
    connect(home, &QToolButton::clicked, this, &TfrmMain::imgHomeClick);
    connect(help, &QToolButton::clicked, this, &TfrmMain::imgHelpClick);
    connect(exit, &QToolButton::clicked, this, &TfrmMain::imgExitClick);
    row->addWidget(home);
    row->addWidget(help);
    row->addWidget(exit);
}

void TfrmMain::buildHomePage()
{
    QWidget* pageHome = pager1_->HomePage();
    auto* pageLayout = new QVBoxLayout(pageHome);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    // On a small screen the page scrolls rather than squeezing the navigation.
    auto* scroller = new QScrollArea(pageHome);
    scroller->setObjectName(QStringLiteral("homeScroller"));
    scroller->setFrameShape(QFrame::NoFrame);
    scroller->setWidgetResizable(true);
    auto* surface = new TPicturePanel(PaintHomePageBackground);
    scroller->setWidget(surface);
    pageLayout->addWidget(scroller);

    auto* layout = new QVBoxLayout(surface);
    layout->setContentsMargins(16, 28, 16, 28);
    layout->setSpacing(0);

    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(14);
    titleRow->addStretch(1);
    auto* logo = new QLabel(surface);
    logo->setObjectName(QStringLiteral("imgHomeLogo"));
    logo->setPixmap(LogoPicture(64));
    titleRow->addWidget(logo);
    lblDw_ = new QLabel(surface);
    lblDw_->setObjectName(QStringLiteral("lblDw"));
    QFont dwFont = lblDw_->font();
    dwFont.setPixelSize(28);
    dwFont.setBold(true);
    lblDw_->setFont(dwFont);
    lblDw_->setStyleSheet(QStringLiteral("color: #6b7785; background: transparent;"));
    lblDw_->setAlignment(Qt::AlignCenter);
    titleRow->addWidget(lblDw_);
    titleRow->addStretch(1);
    layout->addLayout(titleRow);

    // Fixed geometry inside the panel: four columns of 120 x 84 buttons, centred on the body
    // under the caption band, with the workflow arrows drawn between the columns.
    const QSize panelSize(760, 360);
    const QSize buttonSize(120, 84);
    const int bandHeight = 40;
    const int buttonGap = 14;
    const int columnCount = 4;
    const int sideMargin = 36;
    const int columnGap = (panelSize.width() - 2 * sideMargin - columnCount * buttonSize.width()) / (columnCount - 1);
    const int bodyCentre = bandHeight + (panelSize.height() - bandHeight) / 2;

    std::vector<int> perColumn(columnCount, 0);
    for (const ShortcutDef& def : shortcutDefs())
        ++perColumn[size_t(def.column)];
    auto columnRects = std::make_shared<std::vector<QRect>>();
    for (int c = 0; c < columnCount; ++c) {
        const int h = perColumn[size_t(c)] * buttonSize.height() + (perColumn[size_t(c)] - 1) * buttonGap;
        columnRects->push_back(QRect(sideMargin + c * (buttonSize.width() + columnGap), bodyCentre - h / 2, buttonSize.width(), h));
    }

    auto* pnlBk = new TPicturePanel([columnRects](QPainter& p, const QRect& r) { PaintHomePanelBackground(p, r, *columnRects); },
                                    surface);
    pnlBk->setObjectName(QStringLiteral("pnlBk"));
    pnlBk->setFixedSize(panelSize);

    std::vector<int> placed(columnCount, 0);
    for (const ShortcutDef& def : shortcutDefs()) {
        auto* button = new QToolButton(pnlBk);
        button->setObjectName(def.name);
        button->setProperty("Tag", def.tag);
        button->setText(def.caption);
        button->setIcon(ShortcutIcon(def.glyph, def.colour, def.badge));
        button->setIconSize(QSize(48, 48));
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        button->setAutoRaise(true);
        button->setCursor(Qt::PointingHandCursor);
        button->setStyleSheet(QStringLiteral(
            "QToolButton { color: #1b3f6b; border: 1px solid transparent; border-radius: 6px; background: transparent; }"
            "QToolButton:hover { background: rgba(255,255,255,220); border-color: #9dc3ea; }"
            "QToolButton:pressed { background: #d6e8fa; }"
            "QToolButton:disabled { color: #a0a8b2; }"));
        const QRect& col = (*columnRects)[size_t(def.column)];
        const int slot = placed[size_t(def.column)]++;
        button->setGeometry(col.left(), col.top() + slot * (buttonSize.height() + buttonGap), buttonSize.width(),
                            buttonSize.height());
        const ShortcutDef* shortcut = &def;
        connect(button, &QToolButton::clicked, this,
                [shortcut] { OpenFormInPage(shortcut->className, shortcut->caption, shortcut->tag); });
        shortcuts_.push_back(button);
    }

    layout->addStretch(1);
    layout->addWidget(pnlBk, 0, Qt::AlignHCenter);
    layout->addStretch(1);
    // As much room below as the title takes above, so the panel sits in the middle of the page.
    layout->addSpacing(64);
}

void TfrmMain::buildStatusBar()
{
    auto* bar = new QStatusBar(this);
    bar->setObjectName(QStringLiteral("StatusBar1"));
    bar->setStyleSheet(QStringLiteral("QStatusBar::item { border: none; }"
                                      "QStatusBar QLabel { border-right: 1px solid #b9c3cf; padding-left: 2px; }"));
    const int widths[4] = {300, 150, 150, 200};
    for (int i = 0; i < 4; ++i) {
        statusPanels_[i] = new QLabel(bar);
        statusPanels_[i]->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        statusPanels_[i]->setFixedWidth(widths[i]);
        bar->addWidget(statusPanels_[i]);
    }
    setStatusBar(bar);
}

void TfrmMain::SetDataCheckStatus(const QString& text) { statusPanels_[3]->setText(text); }

void TfrmMain::BuildNavigation()
{
    nav_->Clear();
    itemTable_.clear();
    try {
        const ResultSet menus = GetMenuList(CurrentOperNo);
        const ResultSet modules = GetModuleList();
        for (int m = 0; m < modules.rowCount(); ++m) {
            const QString caption = modules.value(m, QStringLiteral("modulename")).toString();
            const int group = nav_->AddGroup(caption, ModuleIcon(modules.value(m, QStringLiteral("imageindex")).toInt(), caption));
            try {
                if (caption == kHelpModule) {
                    for (const QString& help : {kHelpTopic, kAbout}) {
                        const int index = nav_->AddItem(group, help, help == kHelpTopic ? HelpTopicIcon() : AboutIcon());
                        itemTable_.resize(size_t(index) + 1);
                        connect(nav_->Item(index), &QAbstractButton::clicked, this, [this, help] { navHelpItemClick(help); });
                    }
                } else {
                    const int moduleId = modules.value(m, QStringLiteral("moduleid")).toInt();
                    for (int r = 0; r < menus.rowCount(); ++r) {
                        if (menus.value(r, QStringLiteral("moduleid")).toInt() != moduleId)
                            continue;
                        TMyItemObject item;
                        item.menuid = menus.value(r, QStringLiteral("menuid")).toInt();
                        item.menuname = menus.value(r, QStringLiteral("menuname")).toString();
                        item.classname = menus.value(r, QStringLiteral("classname")).toString();
                        item.showtype = menus.value(r, QStringLiteral("showtype")).toString();
                        item.imageindex = menus.value(r, QStringLiteral("imageindex")).toInt();
                        item.menutype = menus.value(r, QStringLiteral("menutype")).toString();
                        const int index = nav_->AddItem(group, item.menuname, LeftMenuIcon(item.imageindex, item.menuname));
                        itemTable_.resize(size_t(index) + 1);
                        itemTable_[size_t(index)] = item;
                        connect(nav_->Item(index), &QAbstractButton::clicked, this, [this, index] { navItemClick(index); });
                    }
                }
            } catch (const std::exception& e) {
                ShowError(e);
            }
            // A module without entries the operator may use is not shown.
            nav_->SetGroupShown(group, nav_->ItemCount(group) > 0);
        }
    } catch (const std::exception& e) {
        ShowError(e);
    }
    restoreGroupIndex();
}

void TfrmMain::EnableShortcutButtons()
{
    if (CurrentOperNo == kSuperOperNo) {
        for (QToolButton* button : shortcuts_)
            button->setEnabled(true);
        return;
    }
    // A failed check leaves the rest disabled: a right that cannot be confirmed is not granted.
    bool failed = false;
    for (QToolButton* button : shortcuts_) {
        bool granted = false;
        if (!failed) {
            try {
                granted = HasMenuRight(CurrentOperNo, button->property("Tag").toInt());
            } catch (const std::exception&) {
                failed = true;
            }
        }
        button->setEnabled(granted);
    }
}

void TfrmMain::restoreGroupIndex()
{
    const int index = Workstation::NavigationGroup();
    nav_->CollapseAll();
    if (index >= 0 && index < nav_->GroupCount() && nav_->IsGroupShown(index))
        nav_->SetExpanded(index, true);
}

void TfrmMain::saveGroupIndex()
{
    try {
        Workstation::SetNavigationGroup(nav_->FirstExpandedGroup());
    } catch (const std::exception& e) {
        ShowError(e);
    }
}

void TfrmMain::navGroupExpanded(int group)
{
    for (int i = 0; i < nav_->GroupCount(); ++i)
        if (i != group)
            nav_->SetExpanded(i, false);
}

void TfrmMain::navItemClick(int index)
{
    if (index < 0 || size_t(index) >= itemTable_.size() || !itemTable_[size_t(index)])
        return;
    // A copy: the table may be rebuilt while a modal form runs its own event loop.
    const TMyItemObject item = *itemTable_[size_t(index)];
    if (!item.menutype.isEmpty())
        return;
    if (item.showtype == QLatin1String("IN"))
        OpenFormInPage(item.classname, item.menuname, item.menuid);
    else if (item.showtype == QLatin1String("MD"))
        OpenFormModal(item.classname);
}

void TfrmMain::navHelpItemClick(const QString& caption)
{
    if (caption == kHelpTopic)
        QDesktopServices::openUrl(QUrl::fromLocalFile(AppFile(QStringLiteral("快速使用指南.pdf"))));
    else if (caption == kAbout)
        OpenFormModal(QStringLiteral("TfrmAbout"));
}

void TfrmMain::imgHomeClick() { pager1_->setCurrentIndex(0); }

void TfrmMain::imgHelpClick() { QDesktopServices::openUrl(QUrl::fromLocalFile(AppFile(QStringLiteral("帮助文档.doc")))); }

void TfrmMain::imgExitClick() { close(); }

void TfrmMain::closeEvent(QCloseEvent* event)
{
    const bool quit = Confirm(QStringLiteral("确认要退出吗？"), QStringLiteral("询问"));
    saveGroupIndex();
    if (!quit) {
        event->ignore();
        return;
    }
    try {
        if (!Db::IsReadOnly())   // a read-only file is looked at, not written
            WriteLog(QStringLiteral("退出系统"));
    } catch (const std::exception& e) {
        ShowError(e);
    }
    event->accept();
}
