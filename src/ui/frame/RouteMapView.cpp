/*
 * Hosts the map canvas of a document and keeps it in step with the project, the settings and the
 * profile. The constructor creates a server for each registered map family and builds the canvas
 * before it joins the document. Broadcasts enter through OnUpdate, which syncs items, marker and
 * selection or passes a setting to ApplySetting; the first All hint also restores the saved map
 * state, and only after that will the destructor save it. Map items are matched to project
 * elements by their MetaItem, so they survive a sync. Snap turns a pixel into a position, pulled
 * to a nearby target.
 */
#include "ui/frame/RouteMapView.h"

#include "app/commands/CommandIds.h"
#include "app/profile/Profile.h"
#include "app/qt/QtKeyMap.h"
#include "platform/core/HitTest.h"
#include "mapview/draw/MapItem.h"
#include "mapview/draw/MapServerCapabilities.h"
#include "mapview/draw/MapRouteItem.h"
#include "mapview/draw/MapRouteStencil.h"
#include "mapview/draw/MapTrackStencil.h"
#include "mapview/draw/MapTrackItem.h"
#include "mapview/draw/MapWptItem.h"
#include "mapview/draw/OutlineResources.h"
#include "platform/qt/QtBridge.h"

#include <QApplication>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

const wchar_t* const CRouteMapView::WorldTypeId = L"cbc6bb23-034d-4bf8-9d0c-d25a586c3cb1";
const wchar_t* const CRouteMapView::Section = L"Appearance\\MapView";

namespace {

// Stored once per map, in the section ServerSection names; the active map's type id below is
// stored once for the whole view, in Section.
constexpr const wchar_t* MapContextKey = L"MapContext";
constexpr const wchar_t* ActiveMapServerKey = L"ActiveMapServer";
// A picture to blend over the map: with an alpha channel, ready to draw.
QImage LoadMapPicture(const QString& resource)
{
    // A picture that fails to load is returned null, and callers can test for that. The
    // premultiplied format spares a conversion each time it is blended.
    QImage image(resource);
    return image.isNull() ? image : image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

bool IsValidPosition(double longitude, double latitude)
{
    // Both ends of each range are valid. A NaN fails the comparisons and so counts as invalid.
    return latitude >= -90.0 && latitude <= 90.0 && longitude >= -180.0 && longitude <= 180.0;
}

bool IsItemList(const MetaItem& item)
{
    // For these kinds a hint's children are indexes into the list, and each child can have a map
    // item of its own.
    return item.kind == MetaItemKind::WaypointList || item.kind == MetaItemKind::RouteList ||
           item.kind == MetaItemKind::TrackList;
}

// Whether the broadcast tells of an edit of the project (a command, its
// undo, an import), not of a selection, a position or a setting.
bool EditsProject(HintCode code)
{
    return HintMayChangePoints(code) || code == HintCode::ProjectChanged || code == HintCode::VisibilityChanged;
}

} // namespace

CMapItem* CreateMapItem(IDocCtrl* document, const MetaItem& item)
{
    // Kinds without an item of their own, such as lists and track segments, give null;
    // SyncMapItems skips those.
    switch (item.kind) {
    case MetaItemKind::Route: return new CMapRouteItem(document, item.GetRoute());
    case MetaItemKind::Track: return new CMapTrackItem(document, item.GetTrack());
    case MetaItemKind::Point: return new CMapWptItem(document, item.GetPoint());
    default: return nullptr;
    }
}

// --- CRouteMapCanvas ---------------------------------------------------------

CRouteMapCanvas::CRouteMapCanvas(CRouteMapView& owner, std::span<const MapToolRow> tools, QWidget* parent)
    : CMapView(parent, tools), m_owner(owner)
{
    setObjectName(QStringLiteral("RouteMapCanvas"));
    // The main window's map: its pictures' memory is readied while the
    // window is built and a file is read.
    ReservePictures();
}

void CRouteMapCanvas::SetItemOrder(const std::vector<CMapItem*>& items)
{
    if (GetItems() == items)
        return;
    // Taking an item out drops it from the selection; its own flag stays and
    // tells which ones to select again.
    for (CMapItem* item : items) {
        // Read before the removal, while the item is still in the canvas's selection.
        const bool selected = item->IsSelected();
        // With false the item is only taken out and stays alive to be inserted again; SyncMapItems
        // passes true to delete one.
        RemoveItem(item, false);
        InsertItem(item);
        if (selected) {
            // The flag is cleared first so that the toggle starts from an unselected item and
            // selects it, instead of switching it off.
            item->SetSelected(false);
            ToggleItemSelection(item, true);
        }
    }
}

// --- CRouteMapView -------------------------------------------------------------

CRouteMapView::CRouteMapView(CAppDoc& document, Profile& profile, QWidget* parent, const MapServerRegistry& registry,
                             std::span<const MapToolRow> tools)
    : CFrameView(parent), m_document(document), m_profile(profile), m_families(registry)
{
    setObjectName(QStringLiteral("RouteMapView"));
    // Servers are created in family order, so m_servers[i] belongs to Families()[i]. The search
    // for a router below relies on this, and GetWorldServer on the first place. m_ownServers owns
    // the objects; m_servers holds plain pointers to them.
    for (const MapServerFamily& family : m_families.Families()) {
        m_ownServers.push_back(family.create(m_document.GetSettings()));
        m_servers.push_back(m_ownServers.back().get());
    }
    // Routes asked of a map without roads of its own are computed on the
    // first routing map's road data (the raster maps on the Garmin map's).
    IMapServer* router = nullptr;
    // Stops at the first family that routes. If none does, router stays null and the clients are
    // handed null.
    for (std::size_t i = 0; i < m_servers.size() && router == nullptr; ++i) {
        if (m_families.Families()[i].routes)
            router = m_servers[i];
    }
    for (IMapServer* server : m_servers) {
        // The router itself is left out, so it is never set as its own routing server.
        if (auto* client = dynamic_cast<IMapRoutingClient*>(server); client != nullptr && server != router)
            client->SetRoutingServer(router);
    }
    m_homeImage = LoadMapPicture(QStringLiteral(":/png/262.png"));
    // The strip of the six routing-profile icons, side by side.
    const QImage strip = LoadMapPicture(QStringLiteral(":/png/254.png"));
    if (!strip.isNull()) {
        // A strip 96 pixels wide gives six icons of 16 pixels, the third starting at x = 32. If
        // the strip did not load, m_routingIcons stays empty.
        const int width = strip.width() / 6;
        for (int i = 0; i < 6; ++i)
            m_routingIcons.push_back(strip.copy(i * width, 0, width, strip.height()));
    }
    m_map = new CRouteMapCanvas(*this, tools, this);
    m_map->SetHost(&m_host);
    // The items' labels in the system's message font.
    m_map->SetLabelFont(QApplication::font("QMessageBox"));
    // The callback gets this view as its user pointer, which RouteMapSnapCallback casts back; the
    // type passed here and the cast there must agree.
    m_snappingServer.SetSnapCallback(RouteMapSnapCallback, this);
    m_map->AttachSnappingServer(&m_snappingServer);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_map);
    setFocusProxy(m_map);
    m_map->SetShowFocusRect(true);
    m_map->SetKeyTranslator([](int key, Qt::KeyboardModifiers modifiers, std::uint16_t& vk) {
        return QtKeyToVirtualKey(key, modifiers, vk);
    });

    // Joining the document comes last, so that a broadcast finds the servers and the canvas in
    // place.
    m_document.AddView(this);
}

CRouteMapView::~CRouteMapView()
{
    m_liveTracking.Stop();
    // Leaves the document before anything is taken down, so no broadcast reaches a view whose
    // items or servers are going.
    m_document.RemoveView(this);
    // Before the first All hint nothing has been restored or loaded; saving then would replace the
    // stored maps and bookmarks with an untouched state.
    if (m_initialised) {
        SaveMapState();
        m_bookmarks.Save();
    }
    // The items refer to the document's elements: drop them before the servers go.
    m_map->DeleteAllItems();
    // The canvas outlives the members: leave it with its own server and no host.
    m_map->SetHost(nullptr);
    m_map->AttachSnappingServer(nullptr);
    // The canvas is a child widget, deleted by the QWidget base only after this class's members,
    // the map servers among them, are gone.
    m_map->SetMapServer(&m_map->GetDefaultServer());
}

// Passes a selection made on the canvas to the document, naming this view as the sender. The item
// must not be null.
void CRouteMapView::ReportSelection(CMapItem* item)
{
    MetaItem meta = item->GetMetaItem();
    // A single waypoint is reported as the project's waypoint list, so other views see the list
    // selected and not the point.
    if (meta.kind == MetaItemKind::Point)
        meta = MetaItem::WaypointList(&m_document.GetProject().waypoints);
    m_document.SelectItem(meta, this);
    emit paneTextChanged();
}

// --- Items -----------------------------------------------------------------------

CMapItem* CRouteMapView::FindMapItem(const MetaItem& item) const
{
    // Compares elements, not item pointers, so an item is found again for as long as its element
    // is the same. Elements without an item give null.
    for (CMapItem* mapItem : m_map->GetItems()) {
        if (mapItem->GetMetaItem() == item)
            return mapItem;
    }
    return nullptr;
}

void CRouteMapView::SyncMapItems()
{
    ProjectContent& project = m_document.GetProject();
    // Lists each element in the order wanted on the map: waypoints, routes, tracks. Waypoints
    // share the one visible flag of their list, while each route and track has its own.
    std::vector<std::pair<MetaItem, bool>> wanted;
    for (std::size_t i = 0; i < project.waypoints.size(); ++i)
        wanted.emplace_back(MetaItem::OfPoint(project.waypoints[i]), project.waypoints.visible != 0);
    for (std::size_t i = 0; i < project.routes.size(); ++i)
        wanted.emplace_back(MetaItem::OfRoute(project.routes[i]), project.routes[i]->visible != 0);
    for (std::size_t i = 0; i < project.tracks.size(); ++i)
        wanted.emplace_back(MetaItem::OfTrack(project.tracks[i]), project.tracks[i]->visible != 0);

    // Existing items are kept (with their selection and state) and put in
    // the wanted order; what is left over is deleted.
    // A hidden item that was selected is selected again when it is shown.
    std::vector<MetaItem> hiddenSelected;
    std::vector<CMapItem*> newList;
    for (const auto& [meta, visible] : wanted) {
        CMapItem* existing = FindMapItem(meta);
        // This iterator points into m_hiddenSelected, which therefore must not change inside the
        // loop; the new list is collected apart and moved in afterwards.
        const auto remembered = std::find(m_hiddenSelected.begin(), m_hiddenSelected.end(), meta);
        if (!visible) {
            if (existing != nullptr) {
                // Hiding a selected route notes it here and deletes its item. Further syncs while
                // it is hidden carry the note on through the branch below. Once the route is
                // shown, a new item starts out selected and the note is dropped.
                if (existing->IsSelected())
                    hiddenSelected.push_back(meta);
                m_map->RemoveItem(existing, true);
            } else if (remembered != m_hiddenSelected.end()) {
                hiddenSelected.push_back(meta);
            }
            continue;
        }
        if (existing == nullptr) {
            existing = CreateMapItem(&m_document, meta);
            if (existing == nullptr)
                continue;
            existing->SetHitRadius(CMapView::kHitRadius);
            // Only the item's flag is set here. The canvas learns of the selection when the item
            // is inserted further down.
            if (remembered != m_hiddenSelected.end())
                existing->SetSelected(true);
        }
        newList.push_back(existing);
    }
    // Elements no longer in the project are forgotten here.
    m_hiddenSelected = std::move(hiddenSelected);
    // Collected first and removed afterwards, because removing an item changes the list being
    // walked.
    std::vector<CMapItem*> stale;
    for (CMapItem* item : m_map->GetItems()) {
        if (std::find(newList.begin(), newList.end(), item) == newList.end())
            stale.push_back(item);
    }
    for (CMapItem* item : stale)
        m_map->RemoveItem(item, true);
    for (CMapItem* item : newList) {
        // Items already on the canvas are passed over here, and so keep their selection and state.
        if (std::find(m_map->GetItems().begin(), m_map->GetItems().end(), item) == m_map->GetItems().end()) {
            const bool selected = item->IsSelected();
            // Cleared before the insertion so that the toggle afterwards turns the selection on.
            item->SetSelected(false);
            m_map->InsertItem(item);
            if (selected)
                m_map->ToggleItemSelectionQuiet(item);
        }
    }
    // The order is set last, when the canvas holds exactly the items of newList.
    m_map->SetItemOrder(newList);
}

void CRouteMapView::RebuildMapItems()
{
    // Unlike SyncMapItems, a rebuild keeps nothing: the remembered selections are dropped along
    // with the items, so the new items start unselected.
    m_hiddenSelected.clear();
    m_map->DeleteAllItems();
    SyncMapItems();
}

// --- Hints -------------------------------------------------------------------------

void CRouteMapView::ApplySetting(HintCode code)
{
    const AppSettings& settings = m_document.GetSettings();
    switch (code) {
    case HintCode::Gestures:
        m_map->EnableGestures(settings.GesturesEnable);
        m_gestures.Load();
        break;
    case HintCode::LiveTracking:
        // A running tracker starts again with the new interface, port, interval and log.
        if (m_liveTracking.IsRunning()) {
            m_liveTracking.Stop();
            m_liveTracking.Start();
        }
        break;
    case HintCode::HomePosition: m_map->SetHomePosition(settings.HomeLon, settings.HomeLat); break;
    case HintCode::MouseButtons: {
        // A button whose key is switched off has none.
        auto key = [](bool enabled, int value) { return enabled ? static_cast<std::uint32_t>(value) : 0u; };
        m_map->SetMouseButtonKey(CMapView::LeftButton,
                                 key(settings.MapMouseLButtonKeyEnabled, settings.MapMouseLButtonKeyCode));
        m_map->SetMouseButtonKey(CMapView::MiddleButton,
                                 key(settings.MapMouseMButtonKeyEnabled, settings.MapMouseMButtonKeyCode));
        m_map->SetMouseButtonKey(CMapView::RightButton,
                                 key(settings.MapMouseRButtonKeyEnabled, settings.MapMouseRButtonKeyCode));
        // Other values are ignored, and the canvas keeps the mode it has.
        if (settings.MouseMoveZoomMode == 0 || settings.MouseMoveZoomMode == 1)
            m_map->SetMoveZoomMode(settings.MouseMoveZoomMode);
        break;
    }
    case HintCode::PositionTracker:
        m_map->SetMarkerColor(settings.PosTrackerColor);
        // Only looks 0 and 1 are passed on; any other value leaves the current look.
        if (settings.PosTrackerLook == 0 || settings.PosTrackerLook == 1)
            m_map->SetMarkerLook(settings.PosTrackerLook);
        break;
    // Null takes the bar off the canvas. The bar object itself stays, so the Units case can set
    // its units while it is hidden.
    case HintCode::ScaleBar: m_map->SetScaleBar(settings.ScaleBarEnable ? &m_scaleBar : nullptr); break;
    case HintCode::ReliefShading:
    case HintCode::ElevationModels: m_relief.ApplySetting(code); break;
    case HintCode::SheetLines: m_map->ShowSheetlines(settings.SheetlinesShow); break;
    case HintCode::MapTips: m_map->ShowMapTips(settings.MapTipsShow); break;
    case HintCode::MapDrawing: m_map->SetItemDrawTimeLimit(settings.MapDrawItemsTimeout); break;
    case HintCode::Units: m_scaleBar.SetUnitSystem(settings.SystemOfMeasurement); break;
    case HintCode::GarminMaps:
    case HintCode::RasterMaps:
    case HintCode::ReloadMap:
    case HintCode::WorldProjections: {
        // Each map takes its own part; a map that reopened is drawn anew.
        bool redraw = false;
        // A reopened map starts from the view's client area: only the map on
        // view follows the view's size, so the shown map's area is current.
        const IMapServer* shown = m_map->GetMapServer();
        // Falls back to the first map's area when none is shown, and to an empty rectangle when
        // there are no maps.
        const Rect client = shown != nullptr   ? shown->GetClientRect()
                            : m_servers.empty() ? Rect{}
                                                : m_servers.front()->GetClientRect();
        for (IMapServer* server : m_servers) {
            if (auto* client_ = dynamic_cast<IMapSettingsClient*>(server))
                redraw |= client_->ApplyMapSettings(settings, code, server == m_map->GetMapServer(), client);
        }
        if (redraw) {
            // The sheets may have changed: so have their outlines.
            m_sheets.LoadSheetlines();
            m_map->update();
        }
        break;
    }
    // OnUpdate sends codes it has no case for here, so hints that are no setting of the view also
    // arrive and are ignored.
    default:
        break;
    }
}

void CRouteMapView::StopDrawingOfRemovedObject()
{
    if (!m_map->IsDrawingRunning())
        return;
    const ProjectContent& project = m_document.GetProject();
    bool gone = false;
    // The attached pointer is only looked up in the project's list, not dereferenced, as its
    // object may already be gone. A stencil with nothing attached, such as a newly begun route,
    // leaves gone false and the drawing goes on.
    if (auto* route = dynamic_cast<CMapRouteStencil*>(m_map->GetStencil()); route && route->GetAttachedRoute()) {
        gone = std::find(project.routes.begin(), project.routes.end(), route->GetAttachedRoute()) == project.routes.end();
    } else if (auto* track = dynamic_cast<CMapTrackStencil*>(m_map->GetStencil()); track && track->GetAttachedTrack()) {
        gone = std::find(project.tracks.begin(), project.tracks.end(), track->GetAttachedTrack()) == project.tracks.end();
    }
    // The object being extended went (an undo, a delete elsewhere): the
    // drawing stops without committing.
    if (gone)
        m_map->StopDrawing();
}

void CRouteMapView::OnUpdate(UpdateReceiver*, HintCode code, CUpdateHint* hint)
{
    // Comes before any other handling, so a drawing does not hold on to a removed route or track
    // while the hint is processed.
    StopDrawingOfRemovedObject();
    // Any edit is the next step after a drop on the map (the drop's own
    // command runs while its item still edits).
    if (EditsProject(code)) {
        for (CMapItem* item : m_map->GetSelection())
            item->OnNextStep();
    }
    switch (code) {
    case HintCode::All: {
        if (!m_initialised) {
            // The settings go first because RestoreMapState depends on them: it sets views on the
            // maps and asks a map for its name, which needs the maps opened. The nested calls each
            // fall through to ApplySetting.
            for (HintCode c : {HintCode::RasterMaps, HintCode::WorldProjections, HintCode::GarminMaps,
                               HintCode::HomePosition, HintCode::ScaleBar, HintCode::Gestures,
                               HintCode::PositionTracker, HintCode::SheetLines, HintCode::MapDrawing,
                               HintCode::ReliefShading, HintCode::ElevationModels, HintCode::Units,
                               HintCode::MouseButtons, HintCode::MapTips})
                OnUpdate(nullptr, c, nullptr);
            const AppSettings& settings = m_document.GetSettings();
            RestoreMapState(settings.StartupRestoreMap, settings.StartupRestoreMapPos);
            m_bookmarks.Load();
            m_initialised = true;
        }
        const AppSettings& settings = m_document.GetSettings();
        // Runs on each All hint, after any restored state, so with this setting on the home
        // position wins over the saved centre.
        if (settings.StartupRestorePosHome && m_map->GetMapServer() != nullptr)
            m_map->GetMapServer()->SetCenter(settings.HomeLon, settings.HomeLat);
        RebuildMapItems();
        break;
    }
    case HintCode::TrackSegmentsHidden: RebuildMapItems(); break;
    case HintCode::SelectItem:
        if (hint != nullptr)
            SelectOnMap(hint->item);
        break;
    case HintCode::ChildrenRemoving:
        // The indexes are resolved through the list below, so this hint has to arrive while the
        // elements are still in it.
        ForgetProjections(hint);
        if (hint != nullptr && IsItemList(hint->item)) {
            for (std::size_t index : hint->children) {
                MetaItem child;
                child.SetToChild(hint->item, index);
                // A child that was hidden while selected has no item to remove, but its remembered
                // selection would still refer to the removed element.
                std::erase(m_hiddenSelected, child);
                if (CMapItem* item = FindMapItem(child))
                    m_map->RemoveItem(item, true);
            }
        }
        break;
    case HintCode::ChildrenInserted:
    case HintCode::PointsChanged:
    case HintCode::OrderChanged:
    case HintCode::VisibilityChanged:
        // Showing or hiding leaves the coordinates as they are, so cached projections stay usable.
        if (code != HintCode::VisibilityChanged)
            ForgetProjections(hint);
        // Only a change to a list can alter which items exist or their order; a change inside a
        // route or track needs just the repaint.
        if (hint != nullptr && IsItemList(hint->item))
            SyncMapItems();
        break;
    case HintCode::ShowPoint:
        // Moving the marker repaints its rectangles over the kept map (a
        // scroll to bring it into view repaints everything).
        ShowPointMarker(hint);
        m_map->InvalidateOverlays();
        // Returning here skips the full repaint at the end of the method.
        return;
    case HintCode::SelectPoint:
        if (hint != nullptr)
            SelectPoint(hint);
        break;
    case HintCode::ShowPosition:
        if (hint != nullptr && m_map->SetMarker(hint->longitude, hint->latitude, 1, true))
            hint->value = 1;
        break;
    case HintCode::QueryMapPosition:
        if (hint != nullptr && m_map->GetMapServer() != nullptr &&
            m_map->GetMapServer()->GetCenter(&hint->longitude, &hint->latitude))
            hint->value = 1;
        break;
    case HintCode::QueryGarminMap:
        // The maps for searches and reports: the first that answers.
        if (hint != nullptr) {
            for (IMapServer* server : m_servers) {
                auto* answer = dynamic_cast<IMapQueryAnswer*>(server);
                if (answer != nullptr && answer->AnswerQuery(code, *hint))
                    break;
            }
        }
        break;
    case HintCode::MapUpdateBegin:
        // A map file is about to be rewritten: whoever reads it lets go.
        if (hint != nullptr && hint->data != nullptr) {
            // The sender must pass a std::wstring holding the path; the cast cannot check it.
            const auto& path = *static_cast<const std::wstring*>(hint->data);
            // There is no break here, unlike in the query above: more than one map may hold the
            // file, and each has to let go.
            for (IMapServer* server : m_servers) {
                if (auto* update = dynamic_cast<IMapFileUpdate*>(server); update && update->ReleaseMapFile(path))
                    hint->value = 1;
            }
        }
        break;
    case HintCode::MapUpdateEnd:
        // The rewritten file is read again with its folder; when the sender
        // asks for it, its map is shown.
        ApplySetting(HintCode::RasterMaps);
        // The value serves as request and reply: nonzero asks for the file's map to be shown, then
        // it is reset to 0 and becomes 1 only if a map shows the file.
        if (hint != nullptr && hint->data != nullptr && hint->value != 0) {
            const auto& path = *static_cast<const std::wstring*>(hint->data);
            hint->value = 0;
            for (IMapServer* server : m_servers) {
                auto* update = dynamic_cast<IMapFileUpdate*>(server);
                if (update != nullptr && update->ShowMapFile(path)) {
                    if (m_map->GetMapServer() != server)
                        m_map->SetMapServer(server);
                    hint->value = 1;
                    break;
                }
            }
        }
        break;
    case HintCode::QueryClose:
        // A nonzero value means that closing is still allowed, and setting it to 0 refuses. If it
        // is already 0 on arrival, nothing is asked.
        if (hint != nullptr && hint->value != 0 && m_map->IsDrawingRunning()) {
            // The map's own drawing: kept, dropped or the close is refused.
            if (m_host.QueryEndDrawing(false))
                m_map->StopDrawing();
            else
                hint->value = 0;
        } else if (hint != nullptr && hint->value != 0 && m_drawing) {
            // This branch covers a drawing announced through OnBeginDrawing. With no
            // queryEndDrawing set, it ends without a question.
            if (!queryEndDrawing || queryEndDrawing())
                m_drawing = false;
            else
                hint->value = 0;
        }
        return; // no repaint
    default: ApplySetting(code); break;
    }
    m_map->update();
}

void CRouteMapView::ForgetProjections(const CUpdateHint* hint)
{
    // The map item a hint's element belongs to: a segment's is its track's;
    // a list's are those of the children named.
    std::vector<MetaItem> owners;
    // A change in one track segment drops only the projection of its track. The other items keep
    // theirs and need not be projected again.
    if (hint != nullptr) {
        if (IsItemList(hint->item)) {
            for (std::size_t index : hint->children) {
                MetaItem child;
                child.SetToChild(hint->item, index);
                owners.push_back(child);
            }
        } else if (hint->item.kind == MetaItemKind::TrackSegment && hint->item.parent != nullptr) {
            owners.push_back(MetaItem::OfTrack(hint->item.parent));
        } else if (hint->item.kind == MetaItemKind::Route || hint->item.kind == MetaItemKind::Track) {
            owners.push_back(hint->item);
        }
    }
    // When no owner can be named, as with a null hint or a list hint without children, all items
    // forget their projection, so none is drawn from stale coordinates.
    if (owners.empty()) {
        for (CMapItem* item : m_map->GetItems())
            item->ForgetProjection();
        return;
    }
    for (const MetaItem& owner : owners) {
        if (CMapItem* item = FindMapItem(owner))
            item->ForgetProjection();
    }
}

void CRouteMapView::ShowPointMarker(const CUpdateHint* hint)
{
    const Wpts* points = nullptr;
    if (hint != nullptr) {
        switch (hint->item.kind) {
        case MetaItemKind::WaypointList: points = hint->item.GetWaypointList(); break;
        case MetaItemKind::Route: points = hint->item.GetRoute(); break;
        case MetaItemKind::TrackSegment: points = hint->item.GetTrackSegment(); break;
        default: break;
        }
    }
    // The index is tested for being negative before the cast, which would turn -1 into a huge
    // number. Without a valid point the marker gets kind 0, which Snap takes as no marker.
    if (points == nullptr || hint->index < 0 || static_cast<std::size_t>(hint->index) >= points->size()) {
        m_map->SetMarkerKind(0);
        return;
    }
    const Waypoint* point = (*points)[static_cast<std::size_t>(hint->index)];
    double lon = 0.0;
    double lat = 0.0;
    bool visible = false;
    m_map->GetMarker(&lon, &lat, nullptr, &visible);
    // False only when the marker is visible and already at exactly these coordinates, so showing
    // the same point again is told apart from a move.
    const bool elsewhere = !visible || lon != point->lon || lat != point->lat;
    m_map->SetMarker(point->lon, point->lat, 1, elsewhere);
}

void CRouteMapView::SelectOnMap(const MetaItem& item)
{
    // An element without an item, such as the waypoint list, still clears the selection and leaves
    // nothing selected on the map.
    CMapItem* mapItem = FindMapItem(item);
    m_map->ClearSelection();
    if (mapItem != nullptr)
        m_map->ToggleItemSelectionQuiet(mapItem);
}

void CRouteMapView::SelectPoint(CUpdateHint* hint)
{
    const MetaItem& item = hint->item;
    // The container is what gets selected for the point: a route or waypoint list itself, and for
    // a segment either the segment or, with ConcatTrkSeg on, its whole track. Other kinds leave it
    // empty and the selection unchanged.
    MetaItem container;
    if (item.kind == MetaItemKind::Route || item.kind == MetaItemKind::WaypointList)
        container = item;
    else if (item.kind == MetaItemKind::TrackSegment)
        container = m_document.GetSettings().ConcatTrkSeg && item.parent != nullptr ? MetaItem::OfTrack(item.parent)
                                                                                     : item;
    if (!container.IsNone()) {
        // The document tells the other views; this one follows at once.
        m_document.SelectItem(container, this);
        SelectOnMap(container);
    }
    // Sent without a sender, so that this view receives it as well and moves its own marker in the
    // ShowPoint case. It goes out even if no container was found.
    m_document.UpdateAllViews(nullptr, HintCode::ShowPoint, hint);
}

void CRouteMapView::OnBeginDrawing()
{
    // QueryClose reads this flag to decide whether to ask first. The BeginBulkUpdate sent to the
    // other views is matched by the EndBulkUpdate in OnEndDrawing, so the two calls have to stay
    // paired.
    m_drawing = true;
    m_document.UpdateAllViews(this, HintCode::BeginBulkUpdate, nullptr);
    emit paneTextChanged();
}

void CRouteMapView::OnEndDrawing()
{
    m_drawing = false;
    m_document.UpdateAllViews(this, HintCode::EndBulkUpdate, nullptr);
    emit paneTextChanged();
}

// --- Persistence -------------------------------------------------------------------

bool CRouteMapView::OpenDroppedMap(const std::wstring& path)
{
    // The result says whether a family claims the path; it is true even if that family's map is
    // already the current one.
    const MapServerFamily* family = m_families.FindForPath(path);
    if (family == nullptr)
        return false;
    AppSettings settings = m_document.GetSettings();
    // The path goes into a copy of the settings, applied only if the family adopts it, and before
    // the switch to its map. A family may have no adoptPath at all.
    if (family->adoptPath && family->adoptPath(path, settings))
        m_document.ApplySettings(settings);
    IMapServer* server = FindServer(family->typeId);
    if (server != nullptr && m_map->GetMapServer() != server)
        m_map->SetMapServer(server);
    return true;
}

ProjMapServer& CRouteMapView::GetWorldServer()
{
    // The first registered family must create a ProjMapServer: any other type makes the cast throw
    // std::bad_cast, and the list must not be empty.
    return dynamic_cast<ProjMapServer&>(*m_servers.front());
}

const MapServerFamily* CRouteMapView::CurrentFamily() const
{
    const IMapServer* server = m_map->GetMapServer();
    if (server == nullptr)
        return nullptr;
    for (const MapServerFamily& family : m_families.Families()) {
        // The canvas's default server belongs to no family, so while it is shown the result is
        // null.
        if (FindServer(family.typeId) == server)
            return &family;
    }
    return nullptr;
}

std::wstring CRouteMapView::ServerSection(const IMapServer& server) const
{
    // A family with the section name X is stored under Appearance\MapView\X; a server of no known
    // family uses its type id instead.
    if (const MapServerFamily* family = m_families.Find(server.GetTypeId()))
        return std::wstring(Section) + L"\\" + family->section;
    return std::wstring(Section) + L"\\" + server.GetTypeId();
}

IMapServer* CRouteMapView::FindServer(const std::wstring& typeId) const
{
    for (IMapServer* server : m_servers) {
        if (server->GetTypeId() == typeId)
            return server;
    }
    return nullptr;
}

const std::wstring& CRouteMapView::CurrentTypeId() const
{
    // The function returns a reference, so the empty id must outlive the call; a local string
    // would dangle.
    static const std::wstring none;
    const IMapServer* server = m_map->GetMapServer();
    return server != nullptr ? server->GetTypeId() : none;
}

void CRouteMapView::RestoreMapState(bool restoreServer, bool restorePositions)
{
    if (restorePositions) {
        for (IMapServer* server : m_servers) {
            MapViewState state;
            // Maps without a view state are skipped. For the rest, stored text that does not parse
            // leaves the map's view as it is.
            if (!server->GetViewState(state))
                continue;
            const std::wstring text = ProfileGetString(m_profile, ServerSection(*server), MapContextKey, L"");
            if (state.FromText(text))
                server->SetViewState(state);
        }
    }
    // The first family's map unless the one of the last run is to come back.
    IMapServer* current = m_servers.empty() ? &m_map->GetDefaultServer() : m_servers.front();
    // Both the argument and the profile entry must be on. The entry counts as 0 when missing, so
    // such a profile starts with the first family's map.
    if (restoreServer && ProfileGetInt(m_profile, L"Settings", L"StartupRestoreMap", 0) != 0) {
        const std::wstring typeId = ProfileGetString(m_profile, Section, ActiveMapServerKey, L"");
        const MapServerFamily* family = m_families.Find(typeId);
        std::wstring name;
        // A family that needs a map (the raster maps) does not come back without one.
        if (IMapServer* found = FindServer(typeId);
            found && !(family && family->startsOnlyWithMap && !found->GetName(name)))
            current = found;
    }
    // Set once, after the views are restored, so the map appears at its saved place straight away.
    m_map->SetMapServer(current);
}

void CRouteMapView::SaveMapState()
{
    ProfileWriteString(m_profile, Section, ActiveMapServerKey, CurrentTypeId());
    for (IMapServer* server : m_servers) {
        MapViewState state;
        // A map whose view was never placed is not written, which keeps the context stored for it
        // earlier. Section and key must match those read in RestoreMapState.
        if (server->IsViewPlaced() && server->GetViewState(state))
            ProfileWriteString(m_profile, ServerSection(*server), MapContextKey, state.ToText());
    }
}

// --- Snapping ----------------------------------------------------------------------

bool RouteMapSnapCallback(double x, double y, double* longitude, double* latitude, bool unbounded, void* user)
{
    const auto* view = static_cast<const CRouteMapView*>(user);
    return view != nullptr && view->Snap(x, y, longitude, latitude, unbounded);
}

bool CRouteMapView::Snap(double x, double y, double* longitude, double* latitude, bool unbounded) const
{
    // Starts from the plain position under the pixel, which a snap target may then replace. False
    // means there is no map or no position there; true does not mean that something snapped.
    const IMapServer* server = m_map->GetMapServer();
    double lon = 0.0;
    double lat = 0.0;
    if (server == nullptr || !server->PixelToGeo(x, y, &lon, &lat, unbounded))
        return false;
    const AppSettings& settings = m_document.GetSettings();
    // Each bit switches on a kind of target: 1 home, 2 map items, 4 the marker, 0x10 bookmarks. A
    // value of 0x13 tries home, items and bookmarks but not the marker.
    const int flags = settings.MapMouseSnapFlags;
    if (flags != 0) {
        // The hit tests take whole pixels, while the distances below use the exact x and y. An x
        // of 10.5 is tested as 11 but measured from 10.5.
        const Point q{static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y))};
        const int radius = CMapView::kHitRadius;
        bool found = false;
        double best = 0.0;
        // A later target wins only when it is strictly nearer.
        auto consider = [&](double targetLon, double targetLat, const Point& p) {
            const double dx = p.x - x;
            const double dy = p.y - y;
            // Squared distances are enough for comparing. Targets 3 and 4 pixels off and 0 and 5
            // pixels off both give 25, so the one tried first stays: home, then marker, items and
            // bookmarks.
            const double distance = dx * dx + dy * dy;
            if (!found || distance < best) {
                found = true;
                best = distance;
                lon = targetLon;
                lat = targetLat;
            }
        };
        Point p;
        // Home attracts only while its icon is shown, and its catch area is the icon's size
        // instead of the hit radius.
        if ((flags & 1) != 0 && settings.HomeShowIcon && m_map->IsHomePositionValid()) {
            const GeoPos& home = m_map->GetHomePosition();
            if (server->GeoToPixelPt(home.longitude, home.latitude, &p, false) &&
                HitTestPointXY(p, q, m_homeImage.width() / 2, m_homeImage.height() / 2))
                consider(home.longitude, home.latitude, p);
        }
        if ((flags & 4) != 0) {
            double markerLon = 0.0;
            double markerLat = 0.0;
            std::uint8_t kind = 0;
            m_map->GetMarker(&markerLon, &markerLat, &kind);
            // Kind 0 means no marker is set, so its coordinates are not used.
            if (kind != 0 && IsValidPosition(markerLon, markerLat) &&
                server->GeoToPixelPt(markerLon, markerLat, &p, false) && HitTestPoint(p, q, radius))
                consider(markerLon, markerLat, p);
        }
        if ((flags & 2) != 0) {
            for (const CMapItem* item : m_map->GetItems()) {
                double position[2];
                // The item supplies longitude first and latitude second, and only its first
                // position can attract.
                if (item->IsSnapTarget() && item->GetFirstPosition(position) &&
                    server->GeoToPixelPt(position[0], position[1], &p, false) && HitTestPoint(p, q, radius))
                    consider(position[0], position[1], p);
            }
        }
        if ((flags & 0x10) != 0) {
            const std::wstring& current = CurrentTypeId();
            for (const Bookmark& bookmark : m_bookmarks.GetBookmarks()) {
                // Only bookmarks made for the map type now shown take part.
                if (bookmark.typeId == current &&
                    server->GeoToPixelPt(bookmark.state.longitude, bookmark.state.latitude, &p, false) &&
                    HitTestPoint(p, q, radius))
                    consider(bookmark.state.longitude, bookmark.state.latitude, p);
            }
        }
    }
    // Either output may be null. On the false return above, neither has been written.
    if (longitude)
        *longitude = lon;
    if (latitude)
        *latitude = lat;
    return true;
}
