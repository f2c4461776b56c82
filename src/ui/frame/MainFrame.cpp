/*
 * Builds the main window around one document and keeps its menus, buttons, panes and saved layout
 * in step with it. Create makes the parts in a fixed order: actions come from the menus first,
 * toolbars share them, and saved state is applied once the bars exist. A command then travels from
 * an action, key, gesture or context menu through OnCmdMsg, and OnUpdateCmdUI takes the same path
 * to say whether it is enabled. A timer repeats that question for the actions and refreshes the
 * status panes. Closing leaves full screen first, so that the stored layout is that of the normal
 * window.
 */
#include "ui/frame/MainFrame.h"

#include "ui/charts/DlgDiagrams.h"
#include "ui/charts/DlgElevation.h"
#include "ui/search/DlgGarminSearch.h"
#include "ui/search/DlgGeoSearch.h"
#include "ui/search/GeoSearchCtrlBar.h"

#include "app/qt/AcceleratorTable.h"
#include "app/commands/CommandIds.h"
#include "app/commands/CommandTable.h"
#include "app/commands/Menu.h"
#include "app/profile/Profile.h"
#include "app/qt/ToolbarImages.h"
#include "geo/base/ProgramInfo.h"
#include "controls/qt/SizingControlBar.h"
#include "controls/qt/SplitterWndEx2.h"
#include "controls/qt/TooltipStatusBar.h"
#include "controls/qt/WindowServices.h"
#include "platform/qt/QtBridge.h"
#include "ui/frame/FrameView.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QMouseEvent>
#include <QPageLayout>
#include <QPrinter>
#include <QPrinterInfo>
#include <QScreen>
#include <QShortcut>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QPointer>
#include <QToolButton>
#include <QUrl>
#include <algorithm>
#include <cmath>
#include <cwchar>

namespace {

constexpr const wchar_t* WindowPosKey = L"WindowPos";
constexpr const wchar_t* CrossbarPosKey = L"CrossbarPos";
constexpr const wchar_t* FullScreenKey = L"FullScreen";
// Stored under BarStateSection together with the pane sizes, while the three keys above go under
// MainWndSection.
constexpr const wchar_t* DockStateKey = L"DockState";
// Five updates a second; opening a menu does not wait for the next one but calls UpdateCommandUi
// itself.
constexpr int kIdleUpdateMs = 200;
// Counted in characters, with the shortcut that GetToolTipText appends included.
constexpr std::size_t kMaxToolTip = 79;

// The map status panes in pane order: sizing text, initial text, tooltip and
// where an update of the pane goes.
struct StatusPaneInfo {
    unsigned id;
    const wchar_t* sizing;
    const wchar_t* initial;
    const wchar_t* tooltip;
    CommandTarget target;
};
// A pane with this target asks whichever view was active last, so its text can change with the
// focus. A kMapView pane asks the map view even while another view is active.
constexpr CommandTarget kFrame = CommandTarget::ActiveView;
constexpr CommandTarget kMapView = CommandTarget::MapView;
constexpr StatusPaneInfo kStatusPanes[] = {
    {PaneId::MapInfo, L"----------------------------------", L"", L"Map info (click)", kMapView},
    {PaneId::Position, L"-888.888888 E, -888.888888 N, 888m (############)", L"", L"Current position", kFrame},
    {PaneId::ZoomLevel, L"1:8 000 000 (500%)", L"", L"Map zoom level", kFrame},
    {PaneId::MapLock, L" MAP LOCKED", L" MAP LOCKED", L"Map lock indicator", kFrame},
    {PaneId::WayLength, L"##############", L"", L"Route/track length", kFrame},
    {PaneId::RoutingProfile, L"#", L"", L"Routing profile (click)", kMapView},
};
// Only the number of entries is checked here. The order must agree as well, because label i of the
// bar is set up and updated from entry i of this table.
static_assert(std::size(kStatusPanes) == CMainFrame::MapStatusPanes.size());

// The side of a routing-profile icon (the strip ":/png/254.png").
constexpr int RoutingIconSize = 16;

// Null for an id that is not a status pane; callers use that to fall back to the command tables.
const StatusPaneInfo* FindStatusPane(unsigned id)
{
    for (const StatusPaneInfo& pane : kStatusPanes) {
        if (pane.id == id)
            return &pane;
    }
    return nullptr;
}

// The text of a menu item without its shortcut part.
QString ItemText(const std::wstring& text)
{
    // "&Open\tCtrl+O" becomes "&Open". The shortcut is shown from the action's own key sequences,
    // which ApplyShortcuts sets, so leaving it in the text would show it twice.
    const std::size_t tab = text.find(L'\t');
    return ToQString(tab == std::wstring::npos ? text : text.substr(0, tab));
}

// The status-bar half of a prompt.
QString StatusText(unsigned id)
{
    // A prompt holds the status text before its first line feed and the tooltip after its last
    // one. "Open a file\nOpen" gives "Open a file" here and "Open" in GetToolTipText; a prompt
    // without a line feed serves as both.
    const std::wstring prompt = GetCommandPrompt(id);
    const std::size_t lf = prompt.find(L'\n');
    return ToQString(lf == std::wstring::npos ? prompt : prompt.substr(0, lf));
}

bool IsDirectory(const std::wstring& path)
{
    const QFileInfo info(ToQString(path));
    return info.exists() && info.isDir();
}

} // namespace

// Makes the greyed picture of a button by weighting the colours to one brightness and halving the
// opacity. Opaque pure red, for example, becomes grey 76 with alpha 128.
QImage MakeDisabledToolbarImage(const QImage& image)
{
    // ARGB32 stores the colours without premultiplied alpha, so the rows can be read as QRgb and
    // the brightness does not depend on the transparency. Writing through scanLine detaches the
    // copy, so the caller's image keeps its pixels.
    QImage grey = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < grey.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(grey.scanLine(y));
        for (int x = 0; x < grey.width(); ++x) {
            const QRgb p = line[x];
            const int value = (qGreen(p) * 587 + qRed(p) * 299 + qBlue(p) * 114) / 1000;
            const int alpha = static_cast<int>(std::lround(qAlpha(p) * 50 / 100.0));
            line[x] = qRgba(value, value, value, alpha);
        }
    }
    return grey;
}

// Decides whether an id bypasses the normal routing. The command table has the first word; only an
// id it does not know is looked up among the status panes, and an id found in neither is not a map
// view command.
bool IsMapViewCommand(unsigned id)
{
    if (const CommandInfo* command = FindCommand(id))
        return command->target == CommandTarget::MapView;
    const StatusPaneInfo* pane = FindStatusPane(id);
    return pane != nullptr && pane->target == CommandTarget::MapView;
}

// --- construction -------------------------------------------------------------------

CMainFrame::CMainFrame(CAppDoc& document, Profile& profile, QWidget* parent)
    : QMainWindow(parent), m_document(document), m_profile(profile)
{
    setObjectName(QStringLiteral("MainFrame"));
    setAcceptDrops(true);
    setContextMenuPolicy(Qt::NoContextMenu);
    // The frame registers as a view of the document to receive OnUpdate; the destructor takes it
    // out again.
    m_document.AddView(this);
    m_focusConnection =
        connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { OnFocusChanged(now); });
}

CMainFrame::~CMainFrame()
{
    // The widgets below go later, and the focus may move meanwhile.
    disconnect(m_focusConnection);
    // An open print preview prints this window's parts: it goes first.
    m_hiddenForPreview = false;
    // Deleting a null pointer does nothing, so this also covers the case of no open preview.
    delete m_preview.data();
    m_document.RemoveView(this);
}

// This and the two factories below create the views without a parent. The splitters become their
// owners when CreateClient adds them. CreateClient treats a null result as failure.
CProjectView* CMainFrame::CreateProjectView()
{
    return new CProjectView(m_document, m_profile);
}

CPtsView* CMainFrame::CreatePtsView()
{
    return new CPtsView(m_document, m_profile);
}

CRouteMapView* CMainFrame::CreateMapView()
{
    return new CRouteMapView(m_document, m_profile);
}

// Builds the window step by step; the order matters. Menus come before toolbars because the first
// MakeAction call for an id fixes its text. Status bars and dock panes come before
// RestoreBarState, which can only place bars that exist. Shortcuts come after the actions they are
// given to. False means that a view or the toolbar table was not as expected, and then the idle
// timer is not started.
bool CMainFrame::Create()
{
    resize(1024, 700);
    RestorePlacement();
    CreateMenus();
    if (!CreateClient() || !CreateToolbars())
        return false;
    // Help has neither a menu entry nor a button; its keys (F1) need an action all the same.
    MakeAction(CmdId::Help, L"");
    CreateStatusBars();
    CreatePanes();
    RestoreBarState();
    RestoreSplitters();
    SetActiveView(m_mapView);

    m_fullScreen = ProfileGetInt(m_profile, MainWndSection, FullScreenKey, 0) != 0;
    // Only noted here: OnIdleUpdate makes the switch once the window is visible, so that the
    // restored normal placement is in force before it.
    m_deferredFullScreen = m_fullScreen;

    ApplyShortcuts(m_document.GetShortcuts());
    OnUpdateFrameTitle();

    // The idle update of menus, buttons and the deferred full screen.
    m_idleTimer = new QTimer(this);
    m_idleTimer->setInterval(kIdleUpdateMs);
    connect(m_idleTimer, &QTimer::timeout, this, &CMainFrame::OnIdleUpdate);
    m_idleTimer->start();
    // Gives the actions their state now instead of after the first timer interval.
    UpdateCommandUi();
    return true;
}

// Applies the saved position and size, limited to the screen area. Without the setting, a readable
// entry or a screen, the window keeps the size that Create gave it.
void CMainFrame::RestorePlacement()
{
    if (!m_document.GetSettings().StartupRestoreWindow)
        return;
    WindowPlacement placement;
    if (!ParseWindowPlacement(ProfileGetString(m_profile, MainWndSection, WindowPosKey, L""), placement))
        return;
    Rect normal = placement.normalPosition;
    int width = normal.Width();
    int height = normal.Height();
    int left = normal.left;
    int top = normal.top;

    const QList<QScreen*> screens = QGuiApplication::screens();
    QScreen* primary = QGuiApplication::primaryScreen();
    if (primary == nullptr)
        return;
    // With several screens the whole virtual desktop counts, so a window saved on a second monitor
    // stays there. With one screen, the area without taskbar and the like is used.
    const QRect area = screens.size() > 1 ? primary->virtualGeometry() : primary->availableGeometry();
    width = std::min(width, area.width());
    height = std::min(height, area.height());

    // Lying wholly outside the screen (less a margin): centred on the monitor nearest the saved place.
    const int iconX = 32;
    const int iconY = 32;
    const QRect inner = area.adjusted(iconX, iconY, -iconX, -iconY);
    // Computed as left plus width because QRect::right() is one less than that.
    const int innerRight = inner.left() + inner.width();
    const int innerBottom = inner.top() + inner.height();
    // With an area of 1920 by 1040 at the origin, the inner part runs from 32 to 1888 across. A
    // window saved at left 1900 counts as lost; one at 1800 is kept although most of it may lie
    // outside. On a 1920 wide monitor, a lost window 800 wide is moved to left 960 - 400 = 560.
    if (left > innerRight || left + width < inner.left() || top > innerBottom || top + height < inner.top()) {
        Rect monitor;
        CMonitor::FromRect(normal).GetMonitorRect(monitor);
        const Point centre = monitor.Centre();
        left = centre.x - width / 2;
        top = centre.y - height / 2;
    }
    // The normal geometry is set before the maximized state, so that restoring the window from
    // maximized has a size to return to.
    setGeometry(left, top, std::max(width, 1), std::max(height, 1));
    if (placement.showCmd == ShowCmdMaximized)
        setWindowState(windowState() | Qt::WindowMaximized);
}

// Creates the views, connects them to the frame's routing and puts them into two nested splitters:
// project and points side by side in the upper row, the map below. The connections are made only
// after the null check, since they dereference the views.
bool CMainFrame::CreateClient()
{
    m_outer = new CSplitterWndEx2(Qt::Vertical, this);
    m_outer->setObjectName(QStringLiteral("OuterSplitter"));
    m_inner = new CSplitterWndEx2(Qt::Horizontal, m_outer);
    m_inner->setObjectName(QStringLiteral("InnerSplitter"));
    m_projectView = CreateProjectView();
    m_ptsView = CreatePtsView();
    m_mapView = CreateMapView();
    if (m_projectView == nullptr || m_ptsView == nullptr || m_mapView == nullptr)
        return false;
    connect(m_mapView, &CFrameView::paneTextChanged, this, &CMainFrame::UpdatePaneTexts);
    // Keys of the shortcut table are commands before they are the map's own keys.
    m_mapView->GetMap().SetAcceleratorHook([this](const QKeyEvent& event) { return TranslateAccelerator(event); });
    // The views' context menus take the window's routing.
    for (CFrameView* view : {static_cast<CFrameView*>(m_projectView), static_cast<CFrameView*>(m_ptsView),
                             static_cast<CFrameView*>(m_mapView)}) {
        // The menu's state query and its command both go through the frame, so a context menu
        // entry behaves like the same entry in the menu bar.
        view->showContextMenu = [this](const Menu& menu, QPoint global) {
            ExecCommandMenu(
                this, menu, global, [this](unsigned id, DocCommandState& state) { return OnUpdateCmdUI(id, state); },
                [this](unsigned id) { OnCmdMsg(id); });
        };
    }
    // A gesture's command runs as a menu command would: by the routing, while enabled.
    m_mapView->Gestures().runCommand = [this](unsigned id) {
        // OnCmdMsg does not check the enabled state by itself, so it has to be asked first.
        DocCommandState state;
        if (OnUpdateCmdUI(id, state) && state.enabled)
            OnCmdMsg(id);
    };
    m_inner->addWidget(m_projectView);
    m_inner->addWidget(m_ptsView);
    m_outer->addWidget(m_inner);
    m_outer->addWidget(m_mapView);
    // Extra space from enlarging the window goes to the lower pane, the map, and in the upper row
    // to the points list. The first panes keep their size.
    m_outer->setStretchFactor(1, 1);
    m_inner->setStretchFactor(1, 1);
    setCentralWidget(m_outer);
    connect(m_outer, &CSplitterWndEx2::DragEnded, this, [this](CSplitterWndEx2* sender) {
        // Only the outer splitter decides whether the upper row is collapsed, so a report from
        // another sender is ignored.
        if (sender == m_outer)
            OnSplitterMoved();
    });
    return true;
}

// Returns the one action for an id, creating it on the first call. Menus, toolbars and shortcuts
// share it, so enabling or checking it once shows everywhere. On later calls the text argument has
// no effect.
QAction* CMainFrame::MakeAction(unsigned id, const std::wstring& text)
{
    auto found = m_actions.find(id);
    if (found != m_actions.end())
        return found->second;
    auto* action = new QAction(ItemText(text), this);
    action->setData(id);
    action->setStatusTip(StatusText(id));
    // The toolbars give their pictures to these shared actions; without this the pictures could
    // appear in the menus as well.
    action->setIconVisibleInMenu(false);
    connect(action, &QAction::triggered, this, [this, id]() { OnCmdMsg(id); });
    // Shortcuts work while the menu bar is hidden, too.
    addAction(action);
    m_actions[id] = action;
    return action;
}

// Fills a popup from the menu description, calling itself for submenus. On the way it remembers
// the two popups needed later: the routing profiles for the status pane click, and the one that
// holds the first recent file.
void CMainFrame::BuildMenu(QMenu* target, const Menu& menu)
{
    for (int i = 0; i < menu.GetItemCount(); ++i) {
        const MenuItem& item = menu.GetItem(i);
        if (item.submenu) {
            QMenu* sub = target->addMenu(ItemText(item.text));
            connect(sub, &QMenu::aboutToShow, this, &CMainFrame::UpdateCommandUi);
            // The submenu is recognised by its text, ampersand included. If the text in the menu
            // description changes, m_routingMenu stays unset and a click on the routing pane opens
            // nothing.
            if (ItemText(item.text) == QStringLiteral("&Routing Profile"))
                m_routingMenu = sub;
            BuildMenu(sub, *item.submenu);
        } else if (item.id == kMenuSeparatorId) {
            target->addSeparator();
        } else {
            target->addAction(MakeAction(item.id, item.text));
            if (item.id == CmdId::FileMruFile1)
                m_recentMenu = target;
        }
    }
}

void CMainFrame::CreateMenus()
{
    Menu menu;
    LoadMenuResource(kMainMenuResource, menu);
    QMenuBar* bar = menuBar();
    for (int i = 0; i < menu.GetItemCount(); ++i) {
        const MenuItem& item = menu.GetItem(i);
        if (item.submenu) {
            QMenu* popup = bar->addMenu(ItemText(item.text));
            connect(popup, &QMenu::aboutToShow, this, &CMainFrame::UpdateCommandUi);
            connect(popup, &QMenu::aboutToHide, this, [this]() {
                // Closed without opening another one: full screen hides the bar again.
                QTimer::singleShot(0, this, [this]() {
                    // Checked one event loop turn later because moving from one popup to the next
                    // also hides the first. By then the bar tells whether another entry is active.
                    if (m_fullScreen && menuBar()->activeAction() == nullptr)
                        menuBar()->hide();
                });
            });
            BuildMenu(popup, *item.submenu);
        } else if (item.id != kMenuSeparatorId) {
            bar->addAction(MakeAction(item.id, item.text));
        }
    }
}

// Creates the toolbars from the table, adds the drop-down arrows and puts the bars in their
// default places. Fails if the table does not have exactly ToolbarCount entries, because bars are
// addressed by their index in it.
bool CMainFrame::CreateToolbars()
{
    const auto table = GetToolbarTable();
    if (table.size() != static_cast<std::size_t>(ToolbarCount))
        return false;
    for (int i = 0; i < ToolbarCount; ++i) {
        const ToolbarInfo& info = table[static_cast<std::size_t>(i)];
        auto* bar = new QToolBar(ToQString(info.title), this);
        // saveState and restoreState identify a toolbar by its object name, so a changed name
        // loses the user's saved position for that bar.
        bar->setObjectName(QStringLiteral("Toolbar-%1").arg(info.id));
        bar->setIconSize(QSize(24, 24));
        bar->setAllowedAreas(Qt::AllToolBarAreas);
        for (uint16_t id : info.buttons) {
            // Id 0 in the button list stands for a separator.
            if (id == 0) {
                bar->addSeparator();
                continue;
            }
            const CommandInfo* command = FindCommand(id);
            QAction* action = MakeAction(id, command != nullptr && command->text != nullptr ? command->text : L"");
            const QImage image = LoadCommandImage(id);
            // An action that sits on several toolbars gets its icon only once.
            if (!image.isNull() && action->icon().isNull()) {
                QIcon icon;
                icon.addPixmap(QPixmap::fromImage(image), QIcon::Normal);
                icon.addPixmap(QPixmap::fromImage(MakeDisabledToolbarImage(image)), QIcon::Disabled);
                action->setIcon(icon);
            }
            bar->addAction(action);
        }
        m_toolbars[static_cast<std::size_t>(i)] = bar;
    }
    // Undo, Redo and Garmin Map open a list from their arrow.
    const std::pair<Toolbar::Index, unsigned> dropDowns[] = {
        {Toolbar::Main, CmdId::EditUndo}, {Toolbar::Main, CmdId::EditRedo}, {Toolbar::Navigation, CmdId::MapGarminMap}};
    for (const auto& [index, id] : dropDowns) {
        QToolBar* bar = GetToolbar(index);
        // A bar without this button yields null here and is passed over.
        if (auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(GetAction(id)))) {
            button->setPopupMode(QToolButton::MenuButtonPopup);
            auto* menu = new QMenu(button);
            button->setMenu(menu);
            if (id == CmdId::EditUndo || id == CmdId::EditRedo) {
                // The arrow (or the button's accessible menu action) opens the
                // history list in place of the menu: the menu closes at once
                // and the list comes up where it would have been.
                connect(menu, &QMenu::aboutToShow, menu, [menu] { QTimer::singleShot(0, menu, &QMenu::close); });
                // The menu is used only as a trigger: it closes itself, and its hiding starts the
                // list. The second zero timer lets the menu finish hiding before the list opens.
                // The button might be destroyed in between, hence the guarded pointer.
                connect(menu, &QMenu::aboutToHide, this, [this, button, id = id] {
                    QPointer<QToolButton> guard(button);
                    QTimer::singleShot(0, this, [this, guard, id] {
                        if (!guard.isNull()) {
                            const QPoint at = guard->mapToGlobal(QPoint(0, guard->height()));
                            m_document.ShowCmdListDropDown(id, at.x(), at.y());
                        }
                    });
                });
            }
            if (id == CmdId::MapGarminMap) {
                button->setObjectName(QStringLiteral("GarminMapButton"));
                // Presses on the arrow are caught in eventFilter, which finds the button by the
                // object name set above.
                button->installEventFilter(this);
            }
        }
    }

    // Main, Navigation right of it; below them Management, Zoom and Relief
    // Shading in a row; Draw at the left.
    addToolBar(Qt::TopToolBarArea, GetToolbar(Toolbar::Main));
    addToolBar(Qt::TopToolBarArea, GetToolbar(Toolbar::Navigation));
    addToolBarBreak(Qt::TopToolBarArea);
    addToolBar(Qt::TopToolBarArea, GetToolbar(Toolbar::Management));
    addToolBar(Qt::TopToolBarArea, GetToolbar(Toolbar::Zoom));
    addToolBar(Qt::TopToolBarArea, GetToolbar(Toolbar::ReliefShading));
    addToolBar(Qt::LeftToolBarArea, GetToolbar(Toolbar::Draw));
    // These are the defaults for a first start; a layout read by RestoreBarState later overrides
    // them.
    for (int i = 0; i < ToolbarCount; ++i)
        m_toolbars[static_cast<std::size_t>(i)]->setVisible(table[static_cast<std::size_t>(i)].shownByDefault);
    return true;
}

// Creates the main status bar and the map's own one. The panes of the latter are sized by sample
// texts, so that they do not jump as their contents change.
void CMainFrame::CreateStatusBars()
{
    QStatusBar* main = statusBar();
    main->setObjectName(QStringLiteral("MainStatusBar"));

    m_mapStatus = new CTooltipStatusBar;
    m_mapStatus->setObjectName(QStringLiteral("MapStatusBar"));
    m_mapStatus->setSizeGripEnabled(false);
    m_mapStatus->SetIndicators(std::vector<unsigned>(MapStatusPanes.begin(), MapStatusPanes.end()));
    const QFontMetrics metrics(m_mapStatus->font());
    for (int i = 0; i < m_mapStatus->GetPaneCount(); ++i) {
        const StatusPaneInfo& info = kStatusPanes[i];
        QLabel* label = m_mapStatus->GetPane(i);
        label->setObjectName(QStringLiteral("Pane-%1").arg(info.id));
        label->setFrameShape(QFrame::Panel);
        label->setFrameShadow(QFrame::Sunken);
        // The sample text is the longest content expected; the 8 extra pixels leave room for the
        // sunken frame.
        label->setMinimumWidth(metrics.horizontalAdvance(ToQString(info.sizing)) + 8);
        label->setText(ToQString(info.initial));
        if (info.id == PaneId::RoutingProfile) {
            // The pane of the routing-profile icon is as wide as one icon.
            label->setMinimumWidth(RoutingIconSize + 8);
            label->setAlignment(Qt::AlignCenter);
        }
    }
    // Pane 0 takes the free width.
    QLabel* first = m_mapStatus->GetPane(0);
    // removeWidget also hides the label, which is why it has to be shown again after being put
    // back with a stretch of 1.
    m_mapStatus->removeWidget(first);
    m_mapStatus->insertPermanentWidget(0, first, 1);
    first->show();
    m_mapStatus->SetFrameToolTipHandler([this](ToolTipTextRequest& request) {
        request.text = GetToolTipText(request.toolId);
    });
    // Clicks on the panes arrive as mouse presses of this bar and are handled in eventFilter.
    m_mapStatus->installEventFilter(this);

    // The map status bar sits right above the main one, outside the panes.
    m_mapStatusHost = new QToolBar(QStringLiteral("Map Status"), this);
    m_mapStatusHost->setObjectName(QStringLiteral("MapStatusHost"));
    m_mapStatusHost->setMovable(false);
    m_mapStatusHost->setFloatable(false);
    m_mapStatusHost->setAllowedAreas(Qt::BottomToolBarArea);
    // The toggle action would otherwise offer this bar in the window's toolbar context menu, where
    // the user could hide it.
    m_mapStatusHost->toggleViewAction()->setVisible(false);
    m_mapStatusHost->layout()->setContentsMargins(0, 0, 0, 0);
    m_mapStatus->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_mapStatusHost->addWidget(m_mapStatus);
    // The panes never widen the window: a narrow window cuts them off.
    m_mapStatus->setMinimumWidth(1);
    m_mapStatusHost->setMinimumWidth(1);
    addToolBar(Qt::BottomToolBarArea, m_mapStatusHost);
}

// Creates the dockable panes, hidden at first; a saved layout may show them again. The search pane
// builds its own contents, while the other two get a child widget here.
void CMainFrame::CreatePanes()
{
    const struct {
        DockPane index;
        const char* title;
        unsigned id;
        const char* child;
    } panes[] = {
        {ElevationPane, "Elevation", ElevationBarId, "DlgElevation"},
        {GeoSearchPane, "Geo Search", GeoSearchBarId, "GeoSearchSheet"},
        {DiagramsPane, "Diagrams", DiagramsBarId, "DlgDiagrams"},
    };
    // m_panes is indexed by DockPane and later walked without null checks, so each index needs an
    // entry in this list.
    static_assert(std::size(panes) == DockPaneCount);
    for (const auto& pane : panes) {
        if (pane.index == GeoSearchPane) {
            m_geoSearchBar = new CGeoSearchCtrlBar(QString::fromLatin1(pane.title), pane.id, m_profile, this);
            addDockWidget(Qt::BottomDockWidgetArea, m_geoSearchBar);
            m_geoSearchBar->hide();
            m_panes[pane.index] = m_geoSearchBar;
            continue;
        }
        auto* bar = new CSizingControlBarG(QString::fromLatin1(pane.title), pane.id, this);
        QWidget* child = nullptr;
        if (pane.index == ElevationPane) {
            m_elevationPane = new CDlgElevation(m_document);
            child = m_elevationPane;
        } else if (pane.index == DiagramsPane) {
            m_diagramsPane = new CDlgDiagrams(m_document);
            child = m_diagramsPane;
        } else {
            child = new QWidget;
        }
        child->setObjectName(QString::fromLatin1(pane.child));
        bar->SetChildWidget(child);
        addDockWidget(Qt::BottomDockWidgetArea, bar);
        bar->hide();
        m_panes[pane.index] = bar;
    }
    // The document's listeners are added after the loop, when the panes and the search pages
    // exist.
    m_document.AddListener(m_elevationPane);
    m_document.AddListener(m_geoSearchBar->GetOnlinePage());
    m_document.AddListener(m_geoSearchBar->GetGarminPage());
    m_document.AddListener(m_diagramsPane);
}

// Restores the pane sizes and then the arrangement of toolbars and docks. Without saved state the
// defaults made before remain, sizes included.
void CMainFrame::RestoreBarState()
{
    ByteString state;
    if (!ProfileGetBinary(m_profile, BarStateSection, DockStateKey, state) || state.empty())
        return;
    for (CSizingControlBarG* pane : m_panes)
        pane->RestoreSizes(m_profile, BarStateSection);
    // A layout that cannot be read leaves the defaults.
    const QByteArray bytes(reinterpret_cast<const char*>(state.data()), static_cast<qsizetype>(state.size()));
    restoreState(bytes);
    // Keeps the map status bar fixed whatever the restored layout contains.
    m_mapStatusHost->setMovable(false);
}

// Sets the splitter positions from the saved "x,y" pair: x is the width of the project tree, y the
// height of the upper row. The default is a third of the window each way, so 1024 by 700 gives 341
// and 233.
void CMainFrame::RestoreSplitters()
{
    if (QLayout* frameLayout = layout())
        frameLayout->activate();
    int x = width() / 3;
    int y = height() / 3;
    const std::wstring text = ProfileGetString(m_profile, MainWndSection, CrossbarPosKey, L"");
    // A text that can be read only in part keeps the default for the rest: "400" sets x to 400 and
    // leaves y as it was.
    if (!text.empty())
        std::swscanf(text.c_str(), L"%i,%i", &x, &y);
    m_crossbar = QPoint(x, y);
    // The sizes set below are provisional; showEvent applies them again from m_crossbar.
    m_crossbarPending = true;
    m_inner->SetFirstPaneSize(std::max(x, 0));
    m_outer->SetFirstPaneSize(std::max(y, 0));
    m_topRowHeight = y;
    // A saved height of 0 means that the upper row was collapsed. OnViewPaneProject then finds no
    // usable height and takes its fallback.
    m_topRowCollapsed = y <= 0;
}

void CMainFrame::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // Runs on the first show only. Later shows must not undo what the user has dragged since.
    if (m_crossbarPending) {
        // The splitters have their real sizes only now.
        m_crossbarPending = false;
        if (QLayout* frameLayout = layout())
            frameLayout->activate();
        m_inner->SetFirstPaneSize(std::max(m_crossbar.x(), 0));
        m_outer->SetFirstPaneSize(std::max(m_crossbar.y(), 0));
        if (m_activeView != nullptr)
            m_activeView->setFocus();
    }
}

// --- routing ------------------------------------------------------------------------------

QAction* CMainFrame::GetAction(unsigned id) const
{
    auto found = m_actions.find(id);
    return found != m_actions.end() ? found->second : nullptr;
}

// Runs a command by asking the receivers in turn until one takes it: active view, document, the
// frame's own table, then the application callback. Map view commands go to the map view alone and
// are not passed on if it declines. Apart from undo and redo during a drawing, the enabled state
// is not checked here; that is the caller's part.
bool CMainFrame::OnCmdMsg(unsigned id)
{
    // True marks the command as dealt with, so that no later receiver undoes a step while the
    // drawing is running.
    if ((id == CmdId::EditUndo || id == CmdId::EditRedo) && m_mapView != nullptr &&
        m_mapView->GetMap().IsDrawingRunning())
        return true; // disabled while drawing

    if (IsMapViewCommand(id))
        return m_mapView != nullptr && m_mapView->OnCmdMsg(id);
    if (m_activeView != nullptr && m_activeView->OnCmdMsg(id))
        return true;
    if (m_document.OnCommand(id))
        return true;
    if (Commands().RunUnchecked(*this, id))
        return true;
    return appCommand && appCommand(id);
}

// Must ask the receivers in the same order as OnCmdMsg. Otherwise the state shown could come from
// a different receiver than the one that runs the command. False means that nobody knows the
// command, and UpdateActions then greys it.
bool CMainFrame::OnUpdateCmdUI(unsigned id, DocCommandState& state) const
{
    // A drawing on the map ends before the project may change under it.
    if ((id == CmdId::EditUndo || id == CmdId::EditRedo) && m_mapView != nullptr &&
        m_mapView->GetMap().IsDrawingRunning()) {
        state.enabled = false;
        return true;
    }
    if (IsMapViewCommand(id))
        return m_mapView != nullptr && m_mapView->OnUpdateCmdUI(id, state);
    if (m_activeView != nullptr && m_activeView->OnUpdateCmdUI(id, state))
        return true;
    if (m_document.UpdateCommandState(id, state))
        return true;
    if (Commands().Update(*this, id, state))
        return true;
    return appUpdateCommand && appUpdateCommand(id, state);
}

void CMainFrame::OnIdleUpdate()
{
    m_idleTicks = (m_idleTicks + 1) % PrinterQueryTicks;
    // The flag stays set until HasPrinter has really asked, so a due query is not lost if no one
    // needs the answer in this tick.
    m_printerQueryDue = m_printerQueryDue || m_idleTicks == 0;
    UpdateActions();
    UpdatePaneTexts();
    if (m_deferredFullScreen && isVisible()) {
        // Cleared before the switch, so that it happens once.
        m_deferredFullScreen = false;
        SetFullScreen(m_fullScreen);
    }
}

void CMainFrame::UpdateCommandUi()
{
    // The user is about to look at the menu, so the printer is asked again instead of using the
    // remembered answer.
    m_printerQueryDue = true;
    UpdateActions();
}

bool CMainFrame::CanFitToPaper() const { return !isMaximized() && !isMinimized() && HasPrinter(); }

// Tells whether a printer is installed, remembering the answer because this is asked with the
// frequent updates. A new query is made only the first time or when one is due. Resetting the tick
// count makes the next periodic query a full PrinterQueryTicks intervals away.
bool CMainFrame::HasPrinter() const
{
    if (!m_printerKnown || m_printerQueryDue) {
        m_printerInstalled = hasPrinter ? hasPrinter() : !QPrinterInfo::availablePrinterNames().isEmpty();
        m_printerKnown = true;
        m_printerQueryDue = false;
        m_idleTicks = 0;
    }
    return m_printerInstalled;
}

// Brings the shared actions up to date, and with them menus and buttons.
void CMainFrame::UpdateActions()
{
    // Has to come before the loop: it may add actions to m_actions, which must not change while it
    // is being walked, and the new ones get their state in the same pass.
    UpdateRecentFileMenu();
    for (const auto& [id, action] : m_actions) {
        DocCommandState state;
        const bool handled = OnUpdateCmdUI(id, state);
        action->setEnabled(handled && state.enabled);
        // An action becomes checkable the first time its state is checked and stays so. Plain
        // commands therefore get no check mark column.
        if (state.checked && !action->isCheckable())
            action->setCheckable(true);
        if (action->isCheckable())
            action->setChecked(handled && state.checked);
    }
}

// Rebuilds the recent file entries when the list has changed. The first entry stays in the menu as
// an anchor and the others are inserted behind it.
void CMainFrame::UpdateRecentFileMenu()
{
    QAction* first = GetAction(CmdId::FileMruFile1);
    if (m_recentMenu == nullptr || first == nullptr)
        return;
    std::vector<std::wstring> names;
    if (recentFileNames) {
        for (std::wstring& name : recentFileNames()) {
            // Stops at the first empty name, so nothing after a gap is listed. The size test
            // allows as many names as there are ids from FileMruFile1 to FileMruFileLast.
            if (name.empty() || names.size() > CmdId::FileMruFileLast - CmdId::FileMruFile1)
                break;
            names.push_back(std::move(name));
        }
    }
    // The popup itself is greyed while the list is empty.
    m_recentMenu->menuAction()->setEnabled(!names.empty());
    // This is reached several times a second; an unchanged list leaves the menu alone.
    if (m_shownRecentFiles == names)
        return;
    m_shownRecentFiles = names;

    for (unsigned id = CmdId::FileMruFile1 + 1; id <= CmdId::FileMruFileLast; ++id) {
        // The actions leave only the menu. They stay in m_actions and MakeAction hands them out
        // again when the list grows.
        if (QAction* action = GetAction(id))
            m_recentMenu->removeAction(action);
    }
    if (names.empty()) {
        const CommandInfo* command = FindCommand(CmdId::FileMruFile1);
        first->setText(ItemText(command != nullptr && command->text != nullptr ? command->text : L""));
        return;
    }
    // "&1 path" to "&9 path", "1&0 path", then plain numbers; full paths.
    const auto entryText = [](std::size_t index, const std::wstring& path) {
        QString escaped = ToQString(path);
        // A single ampersand would be taken as a mnemonic, so "A&B" has to be written "A&&B".
        escaped.replace(QLatin1Char('&'), QStringLiteral("&&"));
        const std::size_t number = index + 1;
        QString prefix;
        if (number < 10)
            prefix = QStringLiteral("&%1").arg(number);
        else if (number == 10)
            prefix = QStringLiteral("1&0");
        else
            prefix = QString::number(number);
        return prefix + QLatin1Char(' ') + escaped;
    };
    first->setText(entryText(0, names[0]));
    const QList<QAction*> actions = m_recentMenu->actions();
    const qsizetype at = actions.indexOf(first);
    // The entry that follows the first one. Inserting each name before it keeps them in order;
    // null, when the first entry is the last in the menu, makes insertAction append.
    QAction* before = at >= 0 && at + 1 < actions.size() ? actions[at + 1] : nullptr;
    for (std::size_t i = 1; i < names.size(); ++i) {
        QAction* action = MakeAction(CmdId::FileMruFile1 + static_cast<unsigned>(i), L"");
        action->setText(entryText(i, names[i]));
        action->setStatusTip(first->statusTip());
        m_recentMenu->insertAction(before, action);
    }
}

// Asks the view responsible for each pane for its content and changes a label only when the
// content differs, which avoids needless repainting.
void CMainFrame::UpdatePaneTexts()
{
    if (m_mapStatus == nullptr)
        return;
    for (int i = 0; i < m_mapStatus->GetPaneCount(); ++i) {
        const StatusPaneInfo& pane = kStatusPanes[static_cast<std::size_t>(i)];
        const CFrameView* view = pane.target == kMapView ? m_mapView : m_activeView.data();
        std::wstring text;
        if (view == nullptr || !view->GetPaneText(pane.id, &text)) {
            // If no view answers, a pane with an initial text keeps what it shows, and the others
            // are emptied.
            if (*pane.initial != L'\0')
                continue;
            text.clear();
        }
        QLabel* label = m_mapStatus->GetPane(i);
        QImage image;
        if (view != nullptr && label != nullptr && view->GetPaneImage(pane.id, &image)) {
            // A picture pane: the label shows the picture alone.
            const qint64 key = image.isNull() ? 0 : image.cacheKey();
            if (label->property("imageKey").toLongLong() != key || !label->text().isEmpty()) {
                label->setProperty("imageKey", key);
                label->setPixmap(image.isNull() ? QPixmap() : QPixmap::fromImage(image));
            }
            continue;
        }
        const QString shown = ToQString(text);
        if (label != nullptr && label->text() != shown)
            label->setText(shown);
    }
}

// Builds the tooltip of a pane or command: the part of the prompt after the last line feed, then
// the shortcut. "Open a file\nOpen" with Ctrl+O gives "Open (Ctrl+O)". An id without a text gets
// no tooltip, even if it has a shortcut.
std::wstring CMainFrame::GetToolTipText(unsigned id) const
{
    std::wstring text;
    if (const StatusPaneInfo* pane = FindStatusPane(id))
        text = pane->tooltip;
    else
        text = GetCommandPrompt(id);
    if (text.empty())
        return {};
    const std::size_t lf = text.rfind(L'\n');
    if (lf != std::wstring::npos)
        text = text.substr(lf + 1);
    if (const Shortcut* shortcut = m_document.GetShortcuts().FindByCommand(id)) {
        if (!shortcut->text.empty())
            text += L" (" + shortcut->text + L")";
    }
    if (text.size() > kMaxToolTip)
        text.resize(kMaxToolTip);
    return text;
}

// Offered each key by the map before the map uses it. True means that the key belongs to the
// shortcut table and is used up, even if its command is disabled at the moment; the map then does
// not act on it.
bool CMainFrame::TranslateAccelerator(const QKeyEvent& event)
{
    unsigned id = FindShortcutCommand(m_document.GetShortcuts(), event.keyCombination());
    if (id == 0)
        return false;
    // Typed, Copy Coordinates copies the position under the mouse cursor.
    if (id == CmdId::EditCopyCoordinates)
        id = CmdId::EditCopyCoordinatesAtCursor;
    DocCommandState state;
    if (OnUpdateCmdUI(id, state) && state.enabled)
        OnCmdMsg(id);
    return true;
}

// Gives the actions the keys of the table, replacing earlier ones; it can be called again whenever
// the table changes. Without an accelerator table the actions lose their keys.
void CMainFrame::ApplyShortcuts(const ShortcutTable& shortcuts)
{
    const std::unique_ptr<AcceleratorTable> table = CreateAcceleratorTable(shortcuts);
    // The previous shortcut objects must go first, or the same key would exist twice and Qt would
    // treat it as ambiguous.
    for (QShortcut* shortcut : m_copyCoordinateKeys)
        delete shortcut;
    m_copyCoordinateKeys.clear();
    for (const auto& [id, action] : m_actions) {
        QList<QKeySequence> keys;
        if (table != nullptr)
            keys = table->GetKeySequences(id);
        if (id == CmdId::EditCopyCoordinates) {
            // Typed, Copy Coordinates copies the position under the mouse cursor.
            for (const QKeySequence& key : keys) {
                auto* shortcut = new QShortcut(key, this);
                connect(shortcut, &QShortcut::activated, this,
                        [this]() { OnCmdMsg(CmdId::EditCopyCoordinatesAtCursor); });
                m_copyCoordinateKeys.push_back(shortcut);
            }
            // The action must not hold the key as well as the shortcut object above. Its menu
            // entry still runs the plain command.
            action->setShortcuts({});
        } else {
            action->setShortcuts(keys);
        }
        // The tooltip contains the shortcut text, so it is renewed along with the keys.
        action->setToolTip(ToQString(GetToolTipText(id)));
    }
}

QToolBar* CMainFrame::GetToolbar(int index) const
{
    return index >= 0 && index < ToolbarCount ? m_toolbars[static_cast<std::size_t>(index)] : nullptr;
}

QStatusBar* CMainFrame::GetMainStatusBar() const
{
    // QMainWindow::statusBar() is not const because it creates the bar if there is none yet.
    return const_cast<CMainFrame*>(this)->statusBar();
}

// Brings a pane to the front and gives it the focus, unlike TogglePane, which leaves the focus
// alone. The stored size is applied only when the pane was hidden, so an open one keeps its
// present size.
void CMainFrame::ShowPane(CSizingControlBarG* pane)
{
    if (pane->isHidden()) {
        pane->show();
        pane->ApplySize();
    }
    pane->raise();
    pane->setFocus();
    if (QWidget* child = pane->widget())
        child->setFocus();
}

void CMainFrame::TogglePane(QWidget* bar)
{
    if (bar == nullptr)
        return;
    const bool show = bar->isHidden();
    bar->setVisible(show);
    // The argument may be a plain toolbar too; the cast then gives null and no size is applied.
    if (auto* pane = qobject_cast<CSizingControlBarG*>(bar); pane != nullptr && show)
        pane->ApplySize();
}

// --- panes and layout -------------------------------------------------------------------

void CMainFrame::SetActiveView(CFrameView* view)
{
    if (view == nullptr)
        return;
    // Set directly and not left to the focus change, which does not come while the window is still
    // hidden, as during Create.
    m_activeView = view;
    view->setFocus();
    UpdatePaneTexts();
}

// Follows the focus to the view that contains it. Focus in a toolbar, a dock pane or nowhere
// leaves the active view as it was, so commands started from there still reach the view last used.
void CMainFrame::OnFocusChanged(QWidget* now)
{
    if (now == nullptr)
        return;
    for (CFrameView* view : {static_cast<CFrameView*>(m_projectView), static_cast<CFrameView*>(m_ptsView),
                             static_cast<CFrameView*>(m_mapView)}) {
        if (view != nullptr && (view == now || view->isAncestorOf(now))) {
            m_activeView = view;
            return;
        }
    }
}

// Activates the project tree, opening the upper row first if it is collapsed.
void CMainFrame::OnViewPaneProject()
{
    if (m_topRowCollapsed) {
        const int h = m_outer->height();
        // A third of the height, but at least 50: 600 gives 200, 153 gives 51, and anything less
        // gives 50. It is used when the remembered height is zero or would leave no room for the
        // map.
        const int fallback = h < 153 ? 50 : h / 3;
        if (m_topRowHeight >= h || m_topRowHeight <= 0)
            m_topRowHeight = fallback;
        m_outer->SetFirstPaneSize(std::max(m_topRowHeight, 0));
        m_topRowCollapsed = false;
    }
    SetActiveView(m_projectView);
}

void CMainFrame::OnToggleLayout()
{
    if (m_topRowCollapsed) {
        OnViewPaneProject();
        return;
    }
    // A size set by the program is followed by an explicit OnSplitterMoved, which records the
    // collapse and moves the active view out of the hidden row.
    m_outer->SetFirstPaneSize(0);
    OnSplitterMoved();
}

void CMainFrame::OnSplitterMoved()
{
    if (m_outer == nullptr)
        return;
    const int current = m_outer->GetFirstPaneSize();
    m_topRowCollapsed = current <= 0;
    // Only a real height is remembered, so expanding after a collapse brings back the last one.
    if (current > 0)
        m_topRowHeight = current;
    // A view in the collapsed row cannot stay active. The flag set above makes OnNextPane choose
    // the map.
    if (m_topRowCollapsed && m_activeView != m_mapView)
        OnNextPane();
}

// Activates the next view in the circle project, points, map. With the upper row collapsed only
// the map is a target, and nothing happens if it is active already.
void CMainFrame::OnNextPane()
{
    CFrameView* const order[] = {m_projectView, m_ptsView, m_mapView};
    CFrameView* current = m_activeView;
    for (int step = 0; step < 3; ++step) {
        CFrameView* next = nullptr;
        if (!m_topRowCollapsed) {
            for (int i = 0; i < 3; ++i) {
                if (order[i] == current)
                    next = order[(i + 1) % 3];
            }
        } else if (current != m_mapView) {
            next = m_mapView;
        }
        if (next == nullptr)
            return;
        SetActiveView(next);
        // A disabled view is passed over by going on from it; three steps are a full round, so the
        // loop ends even if none is enabled.
        if (next->isEnabled())
            return;
        current = next;
    }
}

// --- title, updates ---------------------------------------------------------------------

void CMainFrame::OnUpdateFrameTitle()
{
    std::wstring title = m_document.GetTitle();
    if (m_document.IsModified())
        title = L"* " + title;
    setWindowTitle(ToQString(title + L" - " + GetApplicationName()));
}

// Keeps the frame's copy of the selected item. A complete update clears it, and other hints leave
// it unchanged.
void CMainFrame::OnUpdate(UpdateReceiver*, HintCode code, CUpdateHint* hint)
{
    if (code == HintCode::All)
        m_selected = MetaItem();
    else if (code == HintCode::SelectItem && hint != nullptr)
        m_selected = hint->item;
}

// --- full screen, fit to paper ----------------------------------------------------------

void CMainFrame::OnViewFullScreen()
{
    // m_fullScreen holds what the user wants, while SetFullScreen compares the request with the
    // real window state.
    m_fullScreen = !m_fullScreen;
    SetFullScreen(m_fullScreen);
}

// Enters or leaves full screen, saving on entry what is put back on exit. A request for the state
// the window is already in does nothing, so the saved values are not overwritten.
void CMainFrame::SetFullScreen(bool on)
{
    const bool inFullScreen = (windowState() & Qt::WindowFullScreen) != 0;
    if (on && !inFullScreen) {
        m_savedGeometry = normalGeometry();
        m_savedMaximized = isMaximized();
        for (int i = 0; i < ToolbarCount; ++i) {
            QToolBar* bar = m_toolbars[static_cast<std::size_t>(i)];
            // isHidden() tells what was set for the bar itself; isVisible() would also be false
            // just because the window is not shown.
            m_savedToolbarVisible[static_cast<std::size_t>(i)] = !bar->isHidden();
            m_savedToolbarFloating[static_cast<std::size_t>(i)] = bar->isFloating();
            // Floating bars stay usable over the full-screen map but may not dock there; the
            // docked ones are hidden.
            if (bar->isFloating())
                bar->setAllowedAreas(Qt::NoToolBarArea);
            else
                bar->hide();
        }
        menuBar()->hide();
        setWindowState((windowState() & ~Qt::WindowMaximized) | Qt::WindowFullScreen);
    } else if (!on && inFullScreen) {
        menuBar()->show();
        for (int i = 0; i < ToolbarCount; ++i) {
            QToolBar* bar = m_toolbars[static_cast<std::size_t>(i)];
            if (m_savedToolbarFloating[static_cast<std::size_t>(i)])
                bar->setAllowedAreas(Qt::AllToolBarAreas);
            else
                bar->setVisible(m_savedToolbarVisible[static_cast<std::size_t>(i)]);
        }
        Qt::WindowStates state = windowState() & ~Qt::WindowFullScreen;
        if (m_savedMaximized)
            state |= Qt::WindowMaximized;
        setWindowState(state);
        // A window that was maximized needs no geometry here, as its state already decides the
        // size.
        if (!m_savedMaximized && m_savedGeometry.isValid())
            setGeometry(m_savedGeometry);
    }
}

// Resizes the window so that the map gets the proportions of the default printer's printable area,
// as large as possible within the present frame or, with expand, the monitor's work area.
void CMainFrame::FitToPaper(bool expand)
{
    if (isMaximized() || isMinimized() || m_mapView == nullptr || m_mapView->rect().isEmpty())
        return;
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (info.isNull())
        return;
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    QPrinter printer(info);
    const QRectF paper = printer.pageLayout().paintRect(QPageLayout::Millimeter);
    if (paper.height() > 0) {
        const double ratio = paper.width() / paper.height();
        QRect bounds = frameGeometry();
        if (expand) {
            Rect work;
            CMonitor::FromWindow(this).GetWorkAreaRect(work);
            bounds = QRect(work.left, work.top, work.Width(), work.Height());
        }
        // No real difference is -1, so the first pass is not skipped.
        int extraW = -1;
        int extraH = -1;
        // Resizing can wrap the toolbars differently and so change the space around the map. The
        // second pass corrects for that and is left out if nothing changed.
        for (int pass = 0; pass < 2; ++pass) {
            const int nowW = frameGeometry().width() - m_mapView->width();
            const int nowH = frameGeometry().height() - m_mapView->height();
            if (nowW == extraW && nowH == extraH)
                break;
            extraW = nowW;
            extraH = nowH;
            const int availW = bounds.width() - extraW;
            const int availH = bounds.height() - extraH;
            if (availW <= 0 || availH <= 0)
                break;
            int mapW = availW;
            int mapH = availH;
            // A printable area of 190 by 277 mm has the ratio 0.686. In 1000 by 700 pixels the
            // height is the limit, and the map becomes 480 by 700.
            if (static_cast<double>(availW) / availH >= ratio)
                mapW = static_cast<int>(availH * ratio);
            else
                mapH = static_cast<int>(availW / ratio);
            const int decoW = frameGeometry().width() - width();
            const int decoH = frameGeometry().height() - height();
            move(bounds.topLeft());
            // resize() takes the size without the window decoration, but extraW and extraH were
            // measured from the outer frame, so the decoration is subtracted.
            resize(mapW + extraW - decoW, mapH + extraH - decoH);
            // Lays the window out now, so that the next pass measures the new sizes.
            if (QLayout* frameLayout = layout())
                frameLayout->activate();
        }
    }
    QGuiApplication::restoreOverrideCursor();
}

// --- events -------------------------------------------------------------------------------

bool CMainFrame::eventFilter(QObject* watched, QEvent* event)
{
    // The click is only observed: the event goes on to the bar afterwards.
    if (watched == m_mapStatus && event->type() == QEvent::MouseButtonPress) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton)
            OnMapStatusClick(mouse->position().toPoint());
    }
    // The arrow of the Garmin map button opens the configuration list at
    // the button's lower-left corner instead of the button's menu.
    if (auto* button = qobject_cast<QToolButton*>(watched);
        button != nullptr && button->objectName() == QStringLiteral("GarminMapButton")) {
        bool arrow = false;
        if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick) {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            const int indicator = button->style()->pixelMetric(QStyle::PM_MenuButtonIndicator, nullptr, button);
            // With a button 48 wide and an indicator of 12, the arrow begins at x = 36. A press
            // further left remains an ordinary click on the button.
            arrow = mouse->button() == Qt::LeftButton && mouse->position().x() >= button->width() - indicator;
        } else if (event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(event);
            arrow = key->key() == Qt::Key_Down && (key->modifiers() & Qt::AltModifier) != 0;
        }
        if (arrow) {
            if (button->isEnabled()) {
                const QPoint corner = button->mapToGlobal(QPoint(0, button->height()));
                m_document.OnToolbarDropDown(CmdId::MapGarminMap, corner.x(), corner.y());
            }
            // Used up even when the button is disabled, so that its own empty menu does not open.
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

// Finds the pane under the position, which is in the bar's coordinates just like the label
// geometries, and acts on the two panes that can be clicked.
void CMainFrame::OnMapStatusClick(QPoint position)
{
    for (int i = 0; i < m_mapStatus->GetPaneCount(); ++i) {
        QLabel* pane = m_mapStatus->GetPane(i);
        if (!pane->isVisible() || !pane->geometry().contains(position))
            continue;
        const unsigned id = m_mapStatus->GetItemID(i);
        if (id == PaneId::RoutingProfile && m_routingMenu != nullptr) {
            // Right- and bottom-aligned at the pane's top-right corner.
            const QPoint corner = m_mapStatus->mapToGlobal(pane->geometry().topRight());
            const QSize size = m_routingMenu->sizeHint();
            // With the corner at (800, 600) and a menu of 200 by 300, it opens at (600, 300) and
            // so lies above the status bar.
            m_routingMenu->popup(QPoint(corner.x() - size.width(), corner.y() - size.height()));
        } else if (id == PaneId::MapInfo) {
            // Queued, so the command starts only after the handling of this mouse press has ended.
            QMetaObject::invokeMethod(this, [this]() { OnCmdMsg(CmdId::MapInfo); }, Qt::QueuedConnection);
        }
        return;
    }
}

// Asks the document, then stores the layout and reports the end through onClosed. If the document
// refuses, nothing has been stored or changed.
void CMainFrame::closeEvent(QCloseEvent* event)
{
    if (!m_document.CanCloseFrame()) {
        event->ignore();
        return;
    }
    m_document.SetModifiedFlag(false);
    if (closeHelp)
        closeHelp();
    hide();
    // Written before m_fullScreen is cleared below, so that the next start returns to full screen.
    ProfileWriteInt(m_profile, MainWndSection, FullScreenKey, m_fullScreen ? 1 : 0);
    if (m_fullScreen) {
        // The normal window's placement is stored; the window stays hidden.
        m_fullScreen = false;
        SetFullScreen(false);
    }
    for (CSizingControlBarG* pane : m_panes)
        pane->StoreSizes(m_profile, BarStateSection);
    // Taken after leaving full screen, when the toolbars hidden for it are back; otherwise they
    // would be saved as hidden.
    const QByteArray state = saveState();
    ProfileWriteBinary(m_profile, BarStateSection, DockStateKey, state.constData(),
                       static_cast<std::size_t>(state.size()));

    WindowPlacement placement;
    placement.flags = 0;
    placement.showCmd = isMaximized() ? ShowCmdMaximized : ShowCmdNormal;
    // normalGeometry() gives the size to return to even for a maximized window; geometry() serves
    // where Qt has no such value.
    const QRect normal = normalGeometry().isValid() ? normalGeometry() : geometry();
    placement.normalPosition = Rect{normal.left(), normal.top(), normal.left() + normal.width(),
                                    normal.top() + normal.height()};
    std::wstring text;
    FormatWindowPlacement(text, placement);
    ProfileWriteString(m_profile, MainWndSection, WindowPosKey, text);

    wchar_t crossbar[64] = {};
    // Same order as RestoreSplitters reads: the width of the project tree, then the height of the
    // upper row, which is 0 when collapsed.
    std::swprintf(crossbar, 64, L"%i,%i", m_inner->GetFirstPaneSize(), m_outer->GetFirstPaneSize());
    ProfileWriteString(m_profile, MainWndSection, CrossbarPosKey, crossbar);

    m_idleTimer->stop();
    event->accept();
    if (onClosed)
        onClosed();
}

// Releasing Alt on its own, with no other modifier held, brings up the hidden menu bar and opens
// keyboard access to its first menu. It is hidden again when the popup closes.
void CMainFrame::keyReleaseEvent(QKeyEvent* event)
{
    // In full screen the menu bar shows while the menu key has the menu open.
    if (m_fullScreen && event->key() == Qt::Key_Alt && (event->modifiers() & ~Qt::AltModifier) == Qt::NoModifier &&
        !menuBar()->isVisible()) {
        menuBar()->show();
        const QList<QAction*> menus = menuBar()->actions();
        if (!menus.isEmpty())
            menuBar()->setActiveAction(menus.first());
        return;
    }
    QMainWindow::keyReleaseEvent(event);
}

void CMainFrame::dragEnterEvent(QDragEnterEvent* event)
{
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void CMainFrame::dropEvent(QDropEvent* event)
{
    // Only local files are collected; web addresses in the same drop are left out, and a drop with
    // nothing else has no effect.
    std::vector<std::wstring> paths;
    for (const QUrl& url : event->mimeData()->urls()) {
        if (url.isLocalFile())
            paths.push_back(FromQString(url.toLocalFile()));
    }
    event->acceptProposedAction();
    const bool ctrl = (event->modifiers() & Qt::ControlModifier) != 0;
    if (!paths.empty())
        OnDropFiles(paths, ctrl);
}

// A single file dropped without Ctrl is opened; several paths, a folder or a held Ctrl key mean
// import into the project.
void CMainFrame::OnDropFiles(const std::vector<std::wstring>& paths, bool ctrl)
{
    raise();
    activateWindow();
    if (paths.size() == 1 && !ctrl && !IsDirectory(paths[0])) {
        // A Garmin map becomes the document's current map configuration; any
        // other map the view opens goes to it; neither goes into the project.
        if (m_document.OpenDroppedMap(paths[0]))
            return;
        if (GetMapView() != nullptr && GetMapView()->OpenDroppedMap(paths[0]))
            return;
        if (openDocumentFile)
            openDocumentFile(paths[0]);
        else
            m_document.OpenDocumentFile(paths[0]);
        return;
    }
    m_document.ImportPaths(paths, true);
}
