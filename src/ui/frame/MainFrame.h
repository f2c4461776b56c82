#pragma once

#include "app/commands/CommandHandlers.h"
#include "app/commands/CommandIds.h"
#include "app/commands/CommandTable.h"
#include "app/doc/AppDoc.h"
#include "app/docapi/UpdateHint.h"
#include "controls/core/WindowPlacement.h"
#include "geo/model/MetaItem.h"
#include "ui/frame/FrameView.h"
#include "ui/frame/ProjectView.h"
#include "ui/frame/PtsView.h"
#include "ui/frame/RouteMapView.h"

#include <QByteArray>
#include <QImage>
#include <QMainWindow>
#include <QPoint>
#include <QPointer>
#include <QPrintPreviewDialog>
#include <QRect>
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class AcceleratorTable;
class CDlgDiagrams;
class CGeoSearchCtrlBar;
class CDlgElevation;
class CSizingControlBarG;
class CSplitterWndEx2;
class CTooltipStatusBar;
class Menu;
class Profile;
class QAction;
class QMenu;
class QPrinter;
class QShortcut;
class QStatusBar;
class QTimer;
class QToolBar;

// The disabled image of a toolbar button: every pixel grey
// ((green * 587 + red * 299 + blue * 114) / 1000) at half its alpha.
QImage MakeDisabledToolbarImage(const QImage& image);

// Whether the frame hands the command to the map view whatever view is active:
// the commands the command table sends there and the status panes the map
// view fills in.
bool IsMapViewCommand(unsigned id);

// The main window: the project tree and the points list above, the map view
// below (two splitters), six toolbars, the main and the map status bar and
// three docking panes. Placement, splitter position, bar layout and full
// screen live in "Appearance\MainWnd" and "Appearance\BarState".
//
// Menu commands are routed: those the command table marks for the map view
// to the map view, every other one to the active view, the document, the
// frame and the application in turn; a command nobody handles is disabled.
//
//   CMainFrame frame(document, profile);
//   frame.appCommand = ...;            // optional: application commands
//   if (!frame.Create()) ...;          // builds views, bars, panes, restores the layout
//   frame.show();
class CMainFrame : public QMainWindow, public UpdateReceiver {
    Q_OBJECT

public:
    // The toolbars, indexed by Toolbar::Index.
    static constexpr int ToolbarCount = Toolbar::Count;
    // Pane ids of the map status bar, left to right.
    static constexpr std::array<unsigned, 6> MapStatusPanes{PaneId::MapInfo,  PaneId::Position,  PaneId::ZoomLevel,
                                                            PaneId::MapLock, PaneId::WayLength, PaneId::RoutingProfile};
    // Bar ids of the docking panes.
    static constexpr unsigned ElevationBarId = 131;
    static constexpr unsigned GeoSearchBarId = 132;
    static constexpr unsigned DiagramsBarId = 260;

    static constexpr const wchar_t* MainWndSection = L"Appearance\\MainWnd";
    static constexpr const wchar_t* BarStateSection = L"Appearance\\BarState";

    // The document and the profile must outlive the frame.
    CMainFrame(CAppDoc& document, Profile& profile, QWidget* parent = nullptr);
    ~CMainFrame() override;

    // Builds the window: placement, client area, toolbars, status bars,
    // panes, the saved layout and splitter position. False when some part
    // could not be made.
    bool Create();

    // --- what the application fills in -----------------------------------------

    // Application commands (Help/About, recent files, ...): false when not one.
    std::function<bool(unsigned id)> appCommand;
    std::function<bool(unsigned id, DocCommandState& state)> appUpdateCommand;
    // Opens a file as the project (dropped files); default: the document's.
    std::function<bool(const std::wstring& path)> openDocumentFile;
    // Closes the help window (before the frame closes).
    std::function<void()> closeHelp;
    // The entries of the recent-file list, newest first; File/Recent
    // Documents shows them up to the first empty one, and their commands are
    // FileMruFile1 onwards. Unset: the list is empty.
    std::function<std::vector<std::wstring>()> recentFileNames;
    // The window has closed.
    std::function<void()> onClosed;
    // Whether a printer is installed; default: Qt's list of printers.
    std::function<bool()> hasPrinter;
    // The idle update asks it only every this many ticks (the print system
    // answers through a connection); a direct UpdateCommandUi always asks.
    static constexpr int PrinterQueryTicks = 25;

    // --- routing -----------------------------------------------------------------

    // The frame's own commands (MainFrameCommands.cpp).
    static const CommandHandlers<CMainFrame>& Commands();

    // Runs a command through the routing; false when nobody handled it.
    bool OnCmdMsg(unsigned id);
    // The state of a command through the routing; false (disabled) when
    // nobody handles it.
    bool OnUpdateCmdUI(unsigned id, DocCommandState& state) const;
    // Brings every action's enabled and checked state up to date.
    void UpdateCommandUi();
    // What the idle timer does: menus and buttons, the status panes and a
    // deferred full screen.
    void OnIdleUpdate();
    // Sets the texts of the map status panes the views fill: the map view
    // answers panes 35000 and 35005, the active view the others. A pane no
    // view answers is emptied, unless it has a text of its own.
    void UpdatePaneTexts();
    // The action of a command; null when the frame has none.
    QAction* GetAction(unsigned id) const;
    // A key the shortcut table binds to a command runs that command (when it
    // is enabled) and is used up: true. False for a key bound to nothing.
    bool TranslateAccelerator(const QKeyEvent& event);
    // The shortcut table changed: shortcuts and tooltips of the actions.
    void ApplyShortcuts(const ShortcutTable& shortcuts);
    // The tooltip of a command or status pane id with its first shortcut;
    // empty when the id has no tooltip text. At most 79 characters.
    std::wstring GetToolTipText(unsigned id) const;

    // --- printing (MainFramePrinting.cpp) --------------------------------------------

    // File/Print: the print dialog, then the job into the printer chosen.
    void Print();
    // Prints the job into a printer set up as the print dialog leaves it; a
    // job that fails or prints nothing ends with a message naming the cause.
    void PrintInto(QPrinter& printer);
    // File/Print Preview: the job's pages in a preview window that stands in
    // for the main window, titled "<title> - <suffix>", until it is closed;
    // its Print button closes it and opens the print dialog. While it is open
    // a second call only brings it to the front.
    void PrintPreview(const wchar_t* titleSuffix);
    QPrintPreviewDialog* GetPrintPreview() const { return m_preview; }

    // --- layout ----------------------------------------------------------------------

    CSplitterWndEx2* GetOuterSplitter() const { return m_outer; }
    CSplitterWndEx2* GetInnerSplitter() const { return m_inner; }
    CProjectView* GetProjectView() const { return m_projectView; }
    CPtsView* GetPtsView() const { return m_ptsView; }
    CRouteMapView* GetMapView() const { return m_mapView; }
    CFrameView* GetActiveView() const { return m_activeView; }
    void SetActiveView(CFrameView* view);
    QToolBar* GetToolbar(int index) const;
    QStatusBar* GetMainStatusBar() const;
    CTooltipStatusBar* GetMapStatusBar() const { return m_mapStatus; }
    QToolBar* GetMapStatusHost() const { return m_mapStatusHost; }
    CSizingControlBarG* GetElevationBar() const { return m_panes[ElevationPane]; }
    CSizingControlBarG* GetGeoSearchBar() const { return m_panes[GeoSearchPane]; }
    CSizingControlBarG* GetDiagramsBar() const { return m_panes[DiagramsPane]; }
    // The elevation profile inside the "Elevation" bar.
    CDlgElevation* GetElevationPane() const { return m_elevationPane; }
    // The diagrams inside the "Diagrams" bar.
    CDlgDiagrams* GetDiagramsPane() const { return m_diagramsPane; }
    CGeoSearchCtrlBar* GetGeoSearchPane() const { return m_geoSearchBar; }
    bool IsTopRowCollapsed() const { return m_topRowCollapsed; }
    bool IsFullScreen() const { return m_fullScreen; }

    // The title: the document title, "* " in front while it is modified.
    void OnUpdateFrameTitle();
    // Runs the full-screen state change of View/Full Screen.
    void OnViewFullScreen();
    // Dropped paths with the Ctrl key state.
    void OnDropFiles(const std::vector<std::wstring>& paths, bool ctrl);

    // The item of the last SelectItem broadcast; none after a new or opened project.
    const MetaItem& GetSelectedItem() const { return m_selected; }
    void OnUpdate(UpdateReceiver* sender, HintCode code, CUpdateHint* hint) override;

protected:
    // The print job reads the settings of the document.
    friend class CFramePrintJob;
    CAppDoc& GetDocument() const { return m_document; }
    Profile& GetProfile() const { return m_profile; }
    // The views of the client area; tests may give their own.
    virtual CProjectView* CreateProjectView();
    virtual CPtsView* CreatePtsView();
    virtual CRouteMapView* CreateMapView();

    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    // The docking panes in creation order.
    enum DockPane : std::size_t { ElevationPane, GeoSearchPane, DiagramsPane, DockPaneCount };

    // Placement before the window is shown.
    void RestorePlacement();
    bool CreateClient();
    void CreateMenus();
    void BuildMenu(QMenu* target, const Menu& menu);
    QAction* MakeAction(unsigned id, const std::wstring& text);
    bool CreateToolbars();
    void CreateStatusBars();
    void CreatePanes();
    void RestoreBarState();
    void RestoreSplitters();


    void ShowPane(CSizingControlBarG* pane);
    void TogglePane(QWidget* bar);
    void OnViewPaneProject();
    void OnToggleLayout();
    void OnNextPane();
    void OnSplitterMoved();
    void SetFullScreen(bool on);
    void FitToPaper(bool expand);
    void OnMapStatusClick(QPoint position);
    void OnFocusChanged(QWidget* now);

    CAppDoc& m_document;
    Profile& m_profile;

    CSplitterWndEx2* m_outer = nullptr;
    CSplitterWndEx2* m_inner = nullptr;
    CProjectView* m_projectView = nullptr;
    CPtsView* m_ptsView = nullptr;
    CRouteMapView* m_mapView = nullptr;
    QPointer<CFrameView> m_activeView;

    std::array<QToolBar*, ToolbarCount> m_toolbars{};
    CTooltipStatusBar* m_mapStatus = nullptr;
    QToolBar* m_mapStatusHost = nullptr;
    std::array<CSizingControlBarG*, DockPaneCount> m_panes{};
    CDlgElevation* m_elevationPane = nullptr;
    CDlgDiagrams* m_diagramsPane = nullptr;
    CGeoSearchCtrlBar* m_geoSearchBar = nullptr;

    std::map<unsigned, QAction*> m_actions;
    std::vector<QShortcut*> m_copyCoordinateKeys;
    QMenu* m_routingMenu = nullptr;
    QMenu* m_recentMenu = nullptr;
    // The entries the recent documents menu shows; null until it was filled.
    std::optional<std::vector<std::wstring>> m_shownRecentFiles;
    // Fills File/Recent Documents with the entries of the recent-file list.
    void UpdateRecentFileMenu();
    // The actions' states from the routing.
    void UpdateActions();
    // Whether a printer is installed, asked anew when due (see PrinterQueryTicks).
    bool HasPrinter() const;
    // Fit to Paper needs a window neither maximised nor minimised, and a printer.
    bool CanFitToPaper() const;
    QTimer* m_idleTimer = nullptr;
    // Idle ticks since the print system was last asked.
    mutable int m_idleTicks = 0;
    // The last answer about printers, and whether it is to be asked anew.
    mutable bool m_printerKnown = false;
    mutable bool m_printerQueryDue = true;
    mutable bool m_printerInstalled = false;
    QMetaObject::Connection m_focusConnection;
    // The open print preview; the main window is hidden while it is shown.
    QPointer<QPrintPreviewDialog> m_preview;
    bool m_hiddenForPreview = false;
    void EndPrintPreview();

    MetaItem m_selected;
    bool m_crossbarPending = false;
    QPoint m_crossbar;
    bool m_topRowCollapsed = false;
    int m_topRowHeight = 0;
    bool m_fullScreen = false;
    bool m_deferredFullScreen = false;
    bool m_closing = false;
    // Saved while full screen is on.
    QRect m_savedGeometry;
    bool m_savedMaximized = false;
    std::array<bool, ToolbarCount> m_savedToolbarVisible{};
    std::array<bool, ToolbarCount> m_savedToolbarFloating{};
};
