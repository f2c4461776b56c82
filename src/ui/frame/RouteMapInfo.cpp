// What the document's map view tells about its maps.

#include "ui/frame/RouteMapInfo.h"

#include "app/commands/CommandIds.h"
#include "app/doc/AppDoc.h"
#include "app/docapi/DocUi.h"
#include "controls/qt/DlgInfo.h"
#include "mapview/core/MapInfo.h"
#include "mapview/draw/MapServerCapabilities.h"
#include "platform/qt/MessageBox.h"
#include "ui/frame/RouteMapView.h"

// One constant table serves all instances, as each rule and handler is given the object it works
// on.
const CommandHandlers<CRouteMapInfo>& CRouteMapInfo::Commands()
{
    using Self = CRouteMapInfo;
    using Row = CommandRow<Self>;
    using State = DocCommandState;
    // The map commands run whatever their rule says: the rule marks the menu
    // entry, and the handler copes with a state the entry shows disabled (the
    // status pane's Map Info, for one).
    static constexpr Row rows[] = {
        // --- Map ---
        {.first = CmdId::MapInfo,
         .last = CmdId::MapInfo,
         .update = Row::EnabledWhen<&Self::HasMapInfo>,
         .run = RunMember<&Self::ShowMapInfo>,
         .runsAlways = true},
        // --- Tools/Map Tools ---
        {.first = CmdId::ToolsMapItemInfo,
         .last = CmdId::ToolsMapItemInfo,
         .update = Row::EnabledWhen<&Self::CanShowMapItemInfo>,
         .run = RunMember<&Self::ShowMapItemInfo>,
         .runsAlways = true},
        {.first = CmdId::ToolsShowSubdivisions,
         .last = CmdId::ToolsShowSubdivisions,
         .update =
             [](const Self& i, unsigned, State& s) {
                 const auto* subdivisions = i.m_view.CurrentCapability<IMapSubdivisions>();
                 s.enabled = subdivisions != nullptr;
                 // The capability is asked only when it exists; a map without subdivisions shows
                 // the entry disabled and unchecked.
                 s.checked = s.enabled && subdivisions->GetShowSubdivisions();
             },
         .run = RunMember<&Self::ToggleSubdivisions>,
         .runsAlways = true},
    };
    static constexpr CommandHandlers<Self> table(rows);
    return table;
}

// The server fills in its own details; the zoom factor and the free address space in MiB are added
// from outside it.
std::wstring CRouteMapInfo::FormatMapInfo() const
{
    const IMapServer* server = m_view.GetMap().GetMapServer();
    MapInfo info;
    server->GetInfo(info);
    return FormatMapInfoText(info, server->GetZoomFactor(), addressSpace.AvailableMiB());
}

void CRouteMapInfo::ShowMapInfo()
{
    CDlgInfo dialog(&m_view, L"MapInfo", FormatMapInfo(), &m_view.GetProfile(), L"Appearance\\DlgGarminMapInfo");
    // A fixed-pitch font keeps any columns in the text aligned.
    dialog.SetTextFont(L"Courier New", 10);
    dialog.exec();
}

bool CRouteMapInfo::HasMapInfo() const
{
    const MapServerFamily* family = m_view.CurrentFamily();
    return family != nullptr && family->mapInfo;
}

bool CRouteMapInfo::FormatItemInfoAt(const Point& point, std::wstring* text) const
{
    for (IMapServer* server : m_view.GetServers()) {
        // The first server with the capability decides, even when it finds nothing at the point;
        // later ones are not asked. ShowItemInfoAt differs in that it asks the current map.
        if (const auto* info = dynamic_cast<const IMapItemInfo*>(server))
            return info->FormatItemInfo(point, m_view.GetDocument().GetSettings(), text);
    }
    return false;
}

void CRouteMapInfo::ShowItemInfoAt(const Point* point)
{
    const auto* info = m_view.CurrentCapability<IMapItemInfo>();
    // Needed because the command runs even while its entry is disabled, so the current map may
    // lack item information.
    if (info == nullptr)
        return;
    const Point at = point != nullptr ? *point : m_view.GetMap().GetMapServer()->GetClientRect().Centre();
    CAppDoc& document = m_view.GetDocument();
    std::wstring text;
    bool found = false;
    {
        // The block ends the wait cursor before a message box or the dialog waits for the user.
        DocWaitCursor wait(document.GetUi());
        found = info->FormatItemInfo(at, document.GetSettings(), &text);
    }
    if (!found) {
        ShowMessageBox(&m_view, L"No items found.", info->ItemInfoCaption(), MessageIcon::Warning);
        return;
    }
    CDlgInfo dialog(&m_view, info->ItemInfoCaption(), text, &m_view.GetProfile(), info->ItemInfoSection());
    dialog.SetTextFont(L"Courier New", 10);
    dialog.exec();
}

void CRouteMapInfo::ShowMapItemInfo()
{
    // From the context menu at its point only; from the menu under the mouse.
    Point p;
    // An open context menu without a point does nothing. It does not fall back to the mouse, which
    // may be nowhere near what the menu was opened for.
    if (m_view.IsContextMenuOpen()) {
        if (const Point* at = m_view.ContextMenuPoint())
            ShowItemInfoAt(at);
    } else if (m_view.GetMap().GetCursorClientPos(&p)) {
        ShowItemInfoAt(&p);
    }
}

// Follows the same choice of point as ShowMapItemInfo, so that the entry is enabled just when the
// command has a point to ask about. Change the two together. The position read into p is not used;
// only whether the mouse has one counts.
bool CRouteMapInfo::CanShowMapItemInfo() const
{
    Point p;
    const auto* info = m_view.CurrentCapability<IMapItemInfo>();
    return info != nullptr && info->HasItemInfo() &&
           (m_view.IsContextMenuOpen() ? m_view.ContextMenuPoint() != nullptr
                                       : m_view.GetMap().GetCursorClientPos(&p));
}

void CRouteMapInfo::ToggleSubdivisions()
{
    // The command also runs while disabled, so a map without subdivisions is passed over here.
    if (auto* subdivisions = m_view.CurrentCapability<IMapSubdivisions>()) {
        // Passes the opposite of the present state, along with the hint text for the hot area.
        subdivisions->ShowSubdivisions(!subdivisions->GetShowSubdivisions(),
                                       L"Subdivision hot area.\nDrag top-left corner of subdivision inside to "
                                       L"show content.");
        m_view.GetMap().update();
    }
}

// Asks the current map only, while GetMapKeyPage searches all servers. This can be false while a
// page is still found, when the key belongs to a map that is not on view.
bool CRouteMapInfo::CurrentMapHasKey() const
{
    return m_view.CurrentCapability<IMapKey>() != nullptr;
}

const std::wstring& CRouteMapInfo::GetMapKeyPage() const
{
    // The result is a reference, so the empty answer needs a string that outlives the call. A page
    // that is found stays with its server, and the reference is good only as long as the server
    // keeps it.
    static const std::wstring none;
    for (IMapServer* server : m_view.GetServers()) {
        if (const auto* key = dynamic_cast<const IMapKey*>(server))
            return key->GetMapKeyPage();
    }
    return none;
}
