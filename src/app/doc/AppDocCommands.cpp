// The menu commands the document answers, whatever view is active: one row
// per command or id range with its menu state and its handler. The document
// runs a command without asking its state first (the frame and the keys ask).

#include "app/doc/AppDoc.h"

#include "app/commands/CommandIds.h"
#include "geo/model/IndexSet.h"

// Ties each menu command of the document to the function that runs it and, where its state can
// vary, to the function that works that state out. Running a command and refreshing its menu entry
// go through the same table, so an id is mapped in one place for both. State functions see the
// document as const and write into the state they are handed, while handlers may change settings,
// edit the project or start a device transfer. The table holds no document: the caller passes one
// in with each call, so one table serves every instance.
const CommandHandlers<CAppDoc>& CAppDoc::Commands()
{
    using Row = CommandRow<CAppDoc>;
    using State = DocCommandState;
    // An Avoid entry is ticked while its bit of "RoutingProfileFlags" is set.
    static constexpr auto avoidState = [](const CAppDoc& d, unsigned id, State& s) {
        // One function serves the three Avoid rows because the id it receives selects the bit.
        // With only the ferry bit set, the ferry entry is ticked and the other two are not.
        s.checked = (d.m_settings.RoutingProfileFlags & RoutingAvoidFlag(id)) != 0;
    };

    // The rows are compile-time constants, so their lambdas capture nothing and reach the document
    // through the parameter d. OptionsAvoidTracks is matched by its own row and again by the
    // stateless range row further down; check how CommandHandlers searches before reordering
    // these.
    static constexpr Row rows[] = {
        // File
        {CmdId::FileNew, CmdId::FileNew, nullptr, RunMember<&CAppDoc::OnFileNew>},
        {CmdId::FileOpen, CmdId::FileOpen, nullptr, RunMember<&CAppDoc::OnFileOpen>},
        {CmdId::FileReload, CmdId::FileReload,
         [](const CAppDoc& d, unsigned, State& s) { s.enabled = !d.m_path.empty(); },
         RunMember<&CAppDoc::OnFileReload>},
        {CmdId::FileSave, CmdId::FileSave, nullptr, RunMember<&CAppDoc::OnFileSave>},
        {CmdId::FileSaveAs, CmdId::FileSaveAs, nullptr, RunMember<&CAppDoc::OnFileSaveAs>},
        {CmdId::FileImport, CmdId::FileImport, nullptr, RunMember<&CAppDoc::OnFileImport>},
        {CmdId::FileExport, CmdId::FileExport, nullptr, RunMember<&CAppDoc::OnFileExport>},

        // Edit
        {CmdId::EditUndo, CmdId::EditUndo,
         [](const CAppDoc& d, unsigned, State& s) { s.enabled = d.m_cmdProcessor.CanUndo(); },
         RunMember<&CAppDoc::OnEditUndo>},
        {CmdId::EditRedo, CmdId::EditRedo,
         [](const CAppDoc& d, unsigned, State& s) { s.enabled = d.m_cmdProcessor.CanRedo(); },
         RunMember<&CAppDoc::OnEditRedo>},

        // Options
        {CmdId::OptionsHideTrackSegments, CmdId::OptionsHideTrackSegments,
         [](const CAppDoc& d, unsigned, State& s) { s.checked = d.m_settings.ConcatTrkSeg; },
         RunMember<&CAppDoc::OnOptionsHideTrackSegments>},
        {CmdId::OptionsRoutingNone, CmdId::OptionsRoutingPedestrian,
         [](const CAppDoc& d, unsigned id, State& s) {
             s.radio = true;
             // The profile value is used as an offset from the first id, so the ids must stay
             // consecutive and in the order of the profile values: 0 ticks OptionsRoutingNone, 1
             // the id after it. A value beyond the range ticks no entry.
             s.checked = id == CmdId::OptionsRoutingNone + static_cast<unsigned>(d.m_settings.RoutingProfileType);
         },
         RunMember<&CAppDoc::OnOptionsRoutingProfile>},
        {CmdId::OptionsAvoidTracks, CmdId::OptionsAvoidTracks, avoidState, RunMember<&CAppDoc::OnOptionsRoutingAvoid>},
        {CmdId::OptionsAvoidFerry, CmdId::OptionsAvoidFerry, avoidState, RunMember<&CAppDoc::OnOptionsRoutingAvoid>},
        {CmdId::OptionsAvoidTollRoads, CmdId::OptionsAvoidTollRoads, avoidState, RunMember<&CAppDoc::OnOptionsRoutingAvoid>},
        // The rest of the Avoid range has no menu entry: it toggles nothing and has no state.
        {.first = CmdId::OptionsAvoidTracks,
         .last = CmdId::OptionsAvoidReserved2,
         .run = RunMember<&CAppDoc::OnOptionsRoutingAvoid>,
         .hasState = false},
        {CmdId::OptionsMetric, CmdId::OptionsImperial,
         [](const CAppDoc& d, unsigned id, State& s) {
             s.radio = true;
             // Same offset rule as for the routing profile: 0 ticks OptionsMetric, and a new unit
             // needs its id at the matching distance from it.
             s.checked = id == CmdId::OptionsMetric + static_cast<unsigned>(d.m_settings.SystemOfMeasurement);
         },
         RunMember<&CAppDoc::OnOptionsSystemOfMeasurement>},
        {CmdId::OptionsPreferences, CmdId::OptionsPreferences, nullptr, RunMember<&CAppDoc::OnOptionsPreferences>},

        // Tools, Project, Map, View, Help
        {CmdId::ToolsGeoCalculator, CmdId::ToolsGeoCalculator, nullptr, RunMember<&CAppDoc::OnToolsGeoCalculator>},
        {CmdId::ToolsGarminMapAnalysis, CmdId::ToolsGarminMapAnalysis, nullptr,
         RunMember<&CAppDoc::OnToolsGarminMapAnalysis>},
        {CmdId::ToolsTypImageImporter, CmdId::ToolsTypImageImporter, nullptr,
         RunMember<&CAppDoc::OnToolsTypImageImporter>},
        {CmdId::ToolsTypPolygonOrder, CmdId::ToolsTypPolygonOrder, nullptr,
         RunMember<&CAppDoc::OnToolsTypPolygonOrder>},
        // The export is of the whole project, whatever a view has selected.
        {CmdId::ProjectOsmXmlWizard, CmdId::ProjectOsmXmlWizard, nullptr,
         [](CAppDoc& d, unsigned) { d.RunOsmXmlWizard(MetaItem::Project(&d.m_project)); }},
        {CmdId::MapReload, CmdId::MapReload, nullptr, RunMember<&CAppDoc::OnMapReload>},
        {CmdId::MapImport, CmdId::MapImport, nullptr, RunMember<&CAppDoc::OnMapImport>},
        {CmdId::ViewHideTracker, CmdId::ViewHideTracker, nullptr, RunMember<&CAppDoc::OnViewHideTracker>},
        {CmdId::HelpUpdates, CmdId::HelpUpdates,
         [](const CAppDoc& d, unsigned, State& s) { s.enabled = static_cast<bool>(d.m_updaterFactory); },
         RunMember<&CAppDoc::OnHelpUpdates>},

        // Device
        {CmdId::DeviceSendAllWaypoints, CmdId::DeviceSendAllWaypoints,
         [](const CAppDoc& d, unsigned, State& s) { s.enabled = !d.m_project.waypoints.empty(); },
         [](CAppDoc& d, unsigned) {
             // A reference, so that the item below points at the project's own list and not at a
             // local copy.
             Wpts& points = d.m_project.waypoints;
             // The range excludes its end: three waypoints give the indices 0, 1 and 2. The result
             // can be dropped because SendToDevice has already shown the error text when a
             // transfer of a list fails.
             d.SendToDevice(MetaItem::WaypointList(&points), IndexSet::FromRange(0, points.size()), false);
         }},
        {CmdId::DeviceSendAllRoutes, CmdId::DeviceSendAllRoutes,
         [](const CAppDoc& d, unsigned, State& s) { s.enabled = !d.m_project.routes.empty(); },
         [](CAppDoc& d, unsigned) {
             SmartArray<Route>& routes = d.m_project.routes;
             // The false keeps routes as routes, with the caption "Send routes"; true would make
             // it "Send routes as tracks".
             d.SendToDevice(MetaItem::RouteList(&routes), IndexSet::FromRange(0, routes.size()), false);
         }},
        {CmdId::DeviceSendAllTracks, CmdId::DeviceSendAllTracks,
         [](const CAppDoc& d, unsigned, State& s) { s.enabled = !d.m_project.tracks.empty(); },
         [](CAppDoc& d, unsigned) {
             SmartArray<Track>& tracks = d.m_project.tracks;
             // Sent as tracks; true here would ask for "Send tracks as routes".
             d.SendToDevice(MetaItem::TrackList(&tracks), IndexSet::FromRange(0, tracks.size()), false);
         }},
        {CmdId::DeviceReceiveAllWaypoints, CmdId::DeviceReceiveAllWaypoints, nullptr,
         [](CAppDoc& d, unsigned) { d.ReceiveFromDevice(MetaItem::WaypointList(&d.m_project.waypoints), false); }},
        // Routes arrive as routes; the caption and the step say so.
        {CmdId::DeviceReceiveAllRoutes, CmdId::DeviceReceiveAllRoutes, nullptr,
         [](CAppDoc& d, unsigned) { d.ReceiveFromDevice(MetaItem::RouteList(&d.m_project.routes), false); }},
        {CmdId::DeviceReceiveAllTracks, CmdId::DeviceReceiveAllTracks, nullptr,
         [](CAppDoc& d, unsigned) { d.ReceiveFromDevice(MetaItem::TrackList(&d.m_project.tracks), false); }},
        {CmdId::DeviceUsb, CmdId::DeviceUsb,
         [](const CAppDoc& d, unsigned, State& s) { s.checked = d.m_settings.DeviceInterface == 1; },
         [](CAppDoc& d, unsigned) { d.m_settings.DeviceInterface = 1; }},
        {CmdId::DeviceCom, CmdId::DeviceCom,
         [](const CAppDoc& d, unsigned, State& s) { s.checked = d.m_settings.DeviceInterface == 0; },
         [](CAppDoc& d, unsigned) { d.m_settings.DeviceInterface = 0; }},
    };
    static constexpr CommandHandlers<CAppDoc> table(rows);
    // Returning a reference is sound because the table has static storage and outlives every
    // caller.
    return table;
}

// The enabled test is skipped here, so a handler must not rely on it: OnEditUndo can be reached
// with nothing to undo, and the send handlers with an empty list.
bool CAppDoc::OnCommand(unsigned id) { return Commands().RunUnchecked(*this, id); }

bool CAppDoc::UpdateCommandState(unsigned id, DocCommandState& state) const
{
    // State functions set only the fields they care about: the Reload row writes enabled, the
    // Avoid rows write checked. Without this reset, a caller that reuses one state object for
    // several ids would carry a tick or radio mark over from the previous entry.
    state = DocCommandState();
    return Commands().Update(*this, id, state);
}
