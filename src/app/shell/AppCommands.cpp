// The application's commands: About, the agreement, the help, the map key
// and the recent documents. They come last in the main window's routing, and
// are run without asking their state first; a help request that cannot be
// shown, or a recent-file entry without a file, is left unanswered.

#include "app/shell/App.h"

#include "app/commands/CommandIds.h"
#include "app/commands/CommandTable.h"
#include "controls/core/HelpRequest.h"
#include "help/qt/ContextHelp.h"
#include "help/qt/HelpSystem.h"
#include "ui/frame/MainFrame.h"
#include "ui/frame/RouteMapView.h"

#include <QApplication>

const CommandHandlers<CApp>& CApp::Commands()
{
    using Row = CommandRow<CApp>;
    using State = DocCommandState;
    // Help/Korvalinde Help and F1 need the help window.
    static constexpr auto needsHelp = [](const CApp& a, unsigned, State& s) { s.enabled = a.m_helpSystem != nullptr; };

    static constexpr Row rows[] = {
        {CmdId::AppAbout, CmdId::AppAbout, nullptr, RunMember<&CApp::OnAppAbout>},
        {CmdId::HelpEula, CmdId::HelpEula, nullptr, RunMember<&CApp::OnHelpEula>},
        {.first = CmdId::HelpContents,
         .last = CmdId::HelpContents,
         .update = needsHelp,
         .answer = [](CApp& a, unsigned) { return a.m_helpSystem != nullptr && a.m_helpSystem->ShowTopic({}); }},
        {CmdId::FileClearRecent, CmdId::FileClearRecent,
         [](const CApp& a, unsigned, State& s) { s.enabled = a.OnUpdateClearRecentFiles(); },
         RunMember<&CApp::OnClearRecentFiles>},
        {.first = CmdId::FileMruFile1,
         .last = CmdId::FileMruFileLast,
         .update =
             [](const CApp& a, unsigned id, State& s) {
                 const int index = static_cast<int>(id - CmdId::FileMruFile1);
                 s.enabled = index < a.m_recentFiles.GetSize() && !a.m_recentFiles[index].empty();
             },
         .answer = [](CApp& a, unsigned id) { return a.OnOpenRecentFile(id); }},
        {.first = CmdId::Help,
         .last = CmdId::Help,
         .update = needsHelp,
         .answer =
             [](CApp& a, unsigned) {
                 // The help of the pane that has the focus (the Elevation pane has
                 // its own topic), else that of the main window.
                 std::uint32_t id = CContextHelp::FindContextId(QApplication::focusWidget());
                 if (id == 0)
                     id = kHelpContextBase + kMainMenuResource;
                 return a.WinHelp(id, HELP_CONTEXT);
             }},
        // Only a map with a key (the Garmin map) on view has one to show.
        {.first = CmdId::MapKey,
         .last = CmdId::MapKey,
         .update =
             [](const CApp& a, unsigned, State& s) {
                 s.enabled = a.m_helpSystem != nullptr && a.m_frame != nullptr && a.m_frame->GetMapView() != nullptr &&
                             a.m_frame->GetMapView()->Info().CurrentMapHasKey();
             },
         .answer = [](CApp& a, unsigned) { return a.OnMapKey(); }},
    };
    static constexpr CommandHandlers<CApp> table(rows);
    return table;
}
