// The main window's own commands: panes, toolbars, status bars, the layout
// of the views, full screen, fitting the window to the paper, printing and
// Exit. One row per command or id range with its menu state and its handler;
// the frame runs a command without asking its state first (the keys ask).

#include "ui/frame/MainFrame.h"

#include "app/commands/CommandIds.h"
#include "controls/qt/SizingControlBar.h"
#include "ui/frame/FrameView.h"

#include <QStatusBar>
#include <QToolBar>

namespace {

// A null widget counts as not shown, so a state can be asked for a bar that does not exist. The
// test is isHidden and not isVisible because isVisible is also false while a parent is hidden:
// with the main window hidden for a print preview, every check mark would otherwise drop out.
bool Shown(const QWidget* widget) { return widget != nullptr && !widget->isHidden(); }

} // namespace

// The lambdas reach private members such as m_toolbars and FitToPaper because they are written
// inside this member function; moved to a free function, the rows would lose that access. None of
// them captures anything: the frame comes in as an argument, so one table serves any frame.
const CommandHandlers<CMainFrame>& CMainFrame::Commands()
{
    using Row = CommandRow<CMainFrame>;
    using State = DocCommandState;
    // The toolbar row uses id - ViewToolbarFirst as an index into m_toolbars, which operator[]
    // does not check. With the counts equal, the first id gives 0 and the last ToolbarCount - 1.
    // Only the count is checked here: the ids must also follow the order of Toolbar::Index.
    static_assert(CmdId::ViewToolbarReliefShading - CmdId::ViewToolbarFirst + 1 == ToolbarCount,
                  "a View/Toolbars entry for each toolbar");

    // A row holds the first and last id of its range, the state function and the handler; a single
    // command repeats its id. A null state function means the row has no state of its own to
    // report.
    static constexpr Row rows[] = {
        {CmdId::ToolsGeoSearch, CmdId::ToolsGeoSearch, nullptr,
         [](CMainFrame& f, unsigned) { f.ShowPane(f.GetGeoSearchBar()); }},
        {CmdId::ToolsDiagrams, CmdId::ToolsDiagrams, nullptr,
         [](CMainFrame& f, unsigned) { f.ShowPane(f.GetDiagramsBar()); }},
        {CmdId::ToolsElevation, CmdId::ToolsElevation, nullptr,
         [](CMainFrame& f, unsigned) { f.ShowPane(f.GetElevationBar()); }},
        {CmdId::ViewPaneProject, CmdId::ViewPaneProject,
         [](const CMainFrame& f, unsigned, State& s) {
             s.radio = true;
             // m_activeView is a QPointer and turns null when its view is destroyed, so the
             // comparison never reads a stale address.
             s.checked = f.m_activeView == f.m_projectView;
         },
         RunMember<&CMainFrame::OnViewPaneProject>},
        {CmdId::ViewPaneWaypoints, CmdId::ViewPaneWaypoints,
         [](const CMainFrame& f, unsigned, State& s) {
             // The collapsed test comes first, so the points view is only asked while the top row
             // is open; it must exist by then.
             s.enabled = !f.m_topRowCollapsed && f.m_ptsView->isEnabled();
             s.radio = true;
             s.checked = f.m_activeView == f.m_ptsView;
         },
         [](CMainFrame& f, unsigned) { f.SetActiveView(f.m_ptsView); }},
        {CmdId::ViewPaneMap, CmdId::ViewPaneMap,
         [](const CMainFrame& f, unsigned, State& s) {
             s.radio = true;
             s.checked = f.m_activeView == f.m_mapView;
         },
         [](CMainFrame& f, unsigned) { f.SetActiveView(f.m_mapView); }},
        {CmdId::ViewNextPane, CmdId::ViewNextPane,
         [](const CMainFrame& f, unsigned, State& s) { s.enabled = !f.m_topRowCollapsed; },
         RunMember<&CMainFrame::OnNextPane>},
        {CmdId::ViewToggleLayout, CmdId::ViewToggleLayout, nullptr, RunMember<&CMainFrame::OnToggleLayout>},
        {CmdId::ViewToolbarFirst, CmdId::ViewToolbarReliefShading,
         [](const CMainFrame& f, unsigned id, State& s) {
             // The offset in the range picks the toolbar: the third id of the range reads
             // m_toolbars[2].
             s.checked = Shown(f.m_toolbars[id - CmdId::ViewToolbarFirst]);
             // In full screen the entry is disabled but its check mark still follows the toolbar.
             s.enabled = !f.m_fullScreen;
         },
         [](CMainFrame& f, unsigned id) {
             // The same condition as in the state function, repeated because a command can be run
             // without its state being asked.
             if (!f.m_fullScreen)
                 f.TogglePane(f.m_toolbars[id - CmdId::ViewToolbarFirst]);
         }},
        {CmdId::ViewStatusBar, CmdId::ViewStatusBar,
         [](const CMainFrame& f, unsigned, State& s) { s.checked = Shown(f.statusBar()); },
         [](CMainFrame& f, unsigned) { f.TogglePane(f.statusBar()); }},
        {CmdId::ViewMapStatusBar, CmdId::ViewMapStatusBar,
         [](const CMainFrame& f, unsigned, State& s) { s.checked = Shown(f.m_mapStatusHost); },
         [](CMainFrame& f, unsigned) { f.TogglePane(f.m_mapStatusHost); }},
        {CmdId::ViewGeoSearchPane, CmdId::ViewGeoSearchPane,
         [](const CMainFrame& f, unsigned, State& s) { s.checked = Shown(f.GetGeoSearchBar()); },
         [](CMainFrame& f, unsigned) { f.TogglePane(f.GetGeoSearchBar()); }},
        {CmdId::ViewElevationPane, CmdId::ViewElevationPane,
         [](const CMainFrame& f, unsigned, State& s) { s.checked = Shown(f.GetElevationBar()); },
         [](CMainFrame& f, unsigned) { f.TogglePane(f.GetElevationBar()); }},
        {CmdId::ViewDiagramsPane, CmdId::ViewDiagramsPane,
         [](const CMainFrame& f, unsigned, State& s) { s.checked = Shown(f.GetDiagramsBar()); },
         [](CMainFrame& f, unsigned) { f.TogglePane(f.GetDiagramsBar()); }},
        {CmdId::ViewFullScreen, CmdId::ViewFullScreen,
         [](const CMainFrame& f, unsigned, State& s) { s.checked = f.m_fullScreen; },
         RunMember<&CMainFrame::OnViewFullScreen>},
        {CmdId::ViewFitToPaperExpand, CmdId::ViewFitToPaperExpand,
         [](const CMainFrame& f, unsigned, State& s) { s.enabled = f.CanFitToPaper(); },
         [](CMainFrame& f, unsigned) { f.FitToPaper(true); }},
        {CmdId::ViewFitToPaperShrink, CmdId::ViewFitToPaperShrink,
         [](const CMainFrame& f, unsigned, State& s) { s.enabled = f.CanFitToPaper(); },
         [](CMainFrame& f, unsigned) { f.FitToPaper(false); }},
        {CmdId::FilePrint, CmdId::FilePrint, nullptr, [](CMainFrame& f, unsigned) { f.Print(); }},
        {CmdId::FilePrintPreview, CmdId::FilePrintPreview, nullptr,
         [](CMainFrame& f, unsigned) { f.PrintPreview(L"PrintPreview"); }},
        {CmdId::AppExit, CmdId::AppExit, nullptr, [](CMainFrame& f, unsigned) { f.close(); }},
    };
    static constexpr CommandHandlers<CMainFrame> table(rows);
    // The table is static, so the reference stays valid after the call and each call returns the
    // same object.
    return table;
}
