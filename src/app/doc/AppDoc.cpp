/*
 * Runs the document's life cycle, its title and modified state, its broadcasts and the option
 * commands. Giving up the project goes through SaveModified, where receivers can veto before the
 * user is asked. Edits pass through ExecuteCmd to the command processor, while selections and
 * option changes go straight out as broadcasts. Some broadcasts are also questions: receivers
 * answer by changing the hint's value, which the sender reads once the call returns.
 */
#include "app/doc/AppDoc.h"

#include "app/commands/CommandIds.h"
#include "app/docapi/DocUi.h"
#include "app/docapi/MapDialogs.h"
#include "app/docapi/UndoDialogs.h"
#include "app/core/ExView.h"
#include "app/gestures/GestureSet.h"
#include "app/profile/Profile.h"
#include "geo/base/ProgramInfo.h"
#include "filters/core/DeviceTraits.h"
#include "filters/core/Filter.h"

#include <iterator>
#include <utility>

CAppDoc::CAppDoc(Profile& profile, IDocUi& ui)
    : m_profile(profile), m_ui(ui), m_broadcaster(this), m_catalog(0, L" - "), m_title(NewProjectName)
{
    SettingsBlobDefaults blobDefaults;
    blobDefaults.loadDefaultGestureBlob = [](ByteString& blob) { LoadDefaultGestureBlob(blob); };
    blobDefaults.makeDefaultShortcutBlob = [](ByteString& blob) { MakeDefaultShortcutBlob(blob); };
    // Has to come before RebuildElevationModels, which builds the models from these settings.
    m_settings.Load(m_profile, blobDefaults);
    m_deviceTraits = std::make_unique<Geko201>();
    RebuildElevationModels();
    RegisterFilters();
    std::wstring versionText;
    ReadVersionInfo(versionText, &m_runningVersion, nullptr, nullptr, nullptr);
}

CAppDoc::~CAppDoc()
{
    // Points into m_filters, so it is cleared before the modules are deleted.
    m_currentFilter = nullptr;
    m_filters.clear();
    m_deviceTraits.reset();
    m_settings.Save(m_profile);
}

// --- document life ------------------------------------------------------------

void CAppDoc::DeleteContents()
{
    m_project.Clear();
    // The modules stay registered and are only reset, so pointers to them remain valid; just the
    // choice of a current one is forgotten.
    for (const auto& module : m_filters)
        module->Reset();
    m_currentFilter = nullptr;
    m_filterPicked = false;
}

bool CAppDoc::OnNewDocument()
{
    DeleteContents();
    m_path.clear();
    m_title = NewProjectName;
    SetModifiedFlag(false);

    ApplyShortcuts();
    m_project.name = NewProjectName;
    m_currentFilter = nullptr;
    m_filterPicked = false;
    // Receivers see the emptied, renamed and unmodified project here; the old undo history is
    // dropped only afterwards.
    UpdateAllViews(nullptr, HintCode::All, nullptr);
    m_cmdProcessor.Clear();
    return true;
}

bool CAppDoc::OnFileNew()
{
    if (!SaveModified())
        return false;
    return OnNewDocument();
}

bool CAppDoc::OpenDocumentFile(const std::wstring& path)
{
    // The path may be the document's own (Reload): keep a copy.
    const std::wstring file = path;
    if (!SaveModified())
        return false;
    if (!OnOpenDocument(file))
        return false;
    SelectFirstItem();
    return true;
}

bool CAppDoc::SaveModified()
{
    // The value starts at 1, meaning the project may be given up; a receiver vetoes by setting it
    // to 0.
    CUpdateHint query(nullptr, 1);
    UpdateAllViews(nullptr, HintCode::QueryClose, &query);
    if (query.value == 0)
        return false;
    if (!IsModified())
        return true;

    // The prompt names the full path once there is one, and the title only for a document without
    // a path.
    const std::wstring& name = m_path.empty() ? m_title : m_path;
    switch (m_ui.ShowMessage(L"Save changes to " + name + L"?", GetApplicationName(), MessageIcon::Warning,
                             MessageButtons::YesNoCancel)) {
    case MessageResult::Yes:
        // If the save returns false, so does this function, and the caller keeps the project.
        return OnFileSave();
    case MessageResult::No:
        return true;
    // Cancel and any result other than Yes or No count as a refusal.
    default:
        return false;
    }
}

bool CAppDoc::CanCloseFrame()
{
    if (m_mapUpdateRunning && m_dialogs.Get<IMapDialogs>().HasMapImportWindow()) {
        m_ui.ShowMessage(L"Map update is in progress.", GetApplicationName(), MessageIcon::Warning,
                         MessageButtons::Ok);
        m_dialogs.Get<IMapDialogs>().ShowMapImportWindow();
        return false;
    }
    // The map being calibrated first: the window may still write it.
    if (!m_dialogs.Get<IMapDialogs>().QueryCloseMapImportWindow())
        return false;
    return SaveModified();
}

MetaItem CAppDoc::FirstItemOf(ProjectContent& project)
{
    if (!project.waypoints.empty())
        return MetaItem::WaypointList(&project.waypoints);
    if (!project.routes.empty())
        return MetaItem::OfRoute(project.routes[0]);
    if (!project.tracks.empty())
        return MetaItem::OfTrack(project.tracks[0]);
    return MetaItem();
}

bool CAppDoc::SelectFirstItem()
{
    const MetaItem first = FirstItemOf(m_project);
    if (!first.IsNone())
        SelectItem(first, nullptr);
    return true;
}

// --- title, path, modified flag -------------------------------------------------

void CAppDoc::SetModifiedFlag(bool modified)
{
    m_modified = modified;
    m_ui.UpdateFrameTitle();
}

void CAppDoc::SetTitle(const std::wstring& title)
{
    m_title = title;
    m_ui.UpdateFrameTitle();
}

void CAppDoc::SetPathName(const std::wstring& path, bool addToRecent)
{
    m_path = path;
    const std::size_t slash = path.find_last_of(L'/');
    // Only a forward slash separates folders: "/maps/tour.gpx" gives the title "tour.gpx", and a
    // path without a slash becomes the title as it is.
    m_title = slash == std::wstring::npos ? path : path.substr(slash + 1);
    if (addToRecent)
        m_ui.AddToRecentFileList(path);
    m_ui.UpdateFrameTitle();
}

std::wstring CAppDoc::GetFrameTitle() const
{
    return m_title + (m_modified ? L"*" : L"") + L" - " + GetApplicationName();
}

// --- views, listeners, broadcasts -------------------------------------------------

void CAppDoc::AddView(UpdateReceiver* view) { m_broadcaster.AddView(view); }

void CAppDoc::RemoveView(UpdateReceiver* view) { m_broadcaster.RemoveView(view); }

void CAppDoc::AddListener(CExView* listener) { m_broadcaster.AddListener(listener); }

void CAppDoc::RemoveListener(CExView* listener) { m_broadcaster.RemoveListener(listener); }

void CAppDoc::UpdateAllViews(UpdateReceiver* sender, HintCode code, CUpdateHint* hint)
{
    m_broadcaster.UpdateAllViews(sender, code, hint);
}

void CAppDoc::UpdateAllViews(HintCode code, CUpdateHint* hint) { m_broadcaster.UpdateAllViews(nullptr, code, hint); }

void CAppDoc::SetModified() { SetModifiedFlag(true); }

bool CAppDoc::BeginMapUpdate(void* map)
{
    // Set before the broadcast so that receivers already see the update as running. It stays set
    // whatever they answer, until EndMapUpdate clears it.
    m_mapUpdateRunning = true;
    // The value starts at 0, so the result is true only if a receiver changes it.
    CUpdateHint hint(map, 0);
    UpdateAllViews(nullptr, HintCode::MapUpdateBegin, &hint);
    return hint.value != 0;
}

bool CAppDoc::EndMapUpdate(void* map, int value)
{
    // Here the caller's value is the starting answer: a nonzero value gives true unless a receiver
    // sets it to 0.
    CUpdateHint hint(map, value);
    UpdateAllViews(nullptr, HintCode::MapUpdateEnd, &hint);
    // Cleared after the broadcast, so receivers of MapUpdateEnd still find the update marked as
    // running.
    m_mapUpdateRunning = false;
    return hint.value != 0;
}

// --- commands ---------------------------------------------------------------------

bool CAppDoc::ExecuteCmd(std::unique_ptr<Cmd> cmd, const HistoryMarker* marker, bool silent)
{
    // A failed command leaves the project as it was (a macro undoes the parts
    // that ran), but its parts reported their changes on the way: the flag
    // returns to what it was.
    const bool wasModified = m_modified;
    // Declared outside the block because the block's end destroys the wait cursor object before a
    // message box can open.
    bool done;
    {
        DocWaitCursor wait(m_ui);
        done = m_cmdProcessor.Execute(std::move(cmd), marker);
    }
    // Compared first so that the frame title is refreshed only when the flag really moved.
    if (!done && m_modified != wasModified)
        SetModifiedFlag(wasModified);
    if (!done && !silent) {
        // Can be null; the message then shows an empty name between the angle brackets.
        const Cmd* failed = m_cmdProcessor.GetFailedCmd();
        const std::wstring name = failed != nullptr ? failed->GetName() : std::wstring();
        m_ui.ShowMessage(L"Error in command <" + name + L">.", GetApplicationName(), MessageIcon::Warning,
                         MessageButtons::Ok);
    }
    return done;
}

void CAppDoc::SelectItem(const MetaItem& item, UpdateReceiver* sender)
{
    // The hint lives on the stack, so a receiver must not keep the pointer after its OnUpdate
    // returns.
    CUpdateHint hint(item);
    UpdateAllViews(sender, HintCode::SelectItem, &hint);
}

void CAppDoc::OnEditUndo() { m_cmdProcessor.Undo(); }

void CAppDoc::OnEditRedo() { m_cmdProcessor.Redo(); }

bool CAppDoc::ShowCmdListDropDown(unsigned id, int x, int y)
{
    // Any id other than EditUndo asks for the redo list.
    return m_dialogs.Get<IUndoDialogs>().ShowCmdList(m_cmdProcessor, id == CmdId::EditUndo, x, y);
}

// The Options toggles change the record directly; the profile receives the
// values with the rest of the settings when the document goes.

void CAppDoc::OnOptionsHideTrackSegments()
{
    m_settings.ConcatTrkSeg = !m_settings.ConcatTrkSeg;
    UpdateAllViews(nullptr, HintCode::TrackSegmentsHidden, nullptr);
}

void CAppDoc::OnOptionsRoutingProfile(unsigned id)
{
    // The stored type is the distance from the first id, so the routing ids must stay consecutive
    // and in the order of the types: OptionsRoutingNone gives 0, the next id 1.
    m_settings.RoutingProfileType = static_cast<int>(id - CmdId::OptionsRoutingNone);
    UpdateAllViews(nullptr, HintCode::RoutingProfile, nullptr);
}

int CAppDoc::RoutingAvoidFlag(unsigned id)
{
    // The bits of No Tracks, (none), No Ferry, No Toll Roads, (none).
    static constexpr int flags[] = {4, 0, 1, 2, 0};
    // The subtraction is unsigned, so an id below OptionsAvoidTracks wraps to a huge index and the
    // single bounds check rejects it too. OptionsAvoidTracks + 2 gives index 2 and flag 1.
    const unsigned index = id - CmdId::OptionsAvoidTracks;
    return index < std::size(flags) ? flags[index] : 0;
}

void CAppDoc::OnOptionsRoutingAvoid(unsigned id)
{
    // Exclusive or flips just the one bit: flags 5 with No Tracks (4) become 1, and 5 again the
    // next time. A flag of 0 changes nothing, yet the broadcast still goes out.
    m_settings.RoutingProfileFlags ^= RoutingAvoidFlag(id);
    UpdateAllViews(nullptr, HintCode::RoutingProfile, nullptr);
}

void CAppDoc::OnOptionsSystemOfMeasurement(unsigned id)
{
    // Metric is stored as 0 and the other system as its id's distance from OptionsMetric, so the
    // order of these ids fixes the stored values.
    const int system = static_cast<int>(id - CmdId::OptionsMetric);
    if (m_settings.SystemOfMeasurement == system)
        return;
    m_settings.SystemOfMeasurement = system;
    UpdateAllViews(nullptr, HintCode::Units, nullptr);
}
