// Project/Routing: a route or track becomes a track that follows the roads of
// the loaded Garmin map, leg by leg.
#include "app/doc/AppDoc.h"

#include "app/commands/CommandIds.h"
#include "app/core/CmdStructural.h"
#include "app/docapi/DocUi.h"
#include "app/docapi/UpdateHint.h"
#include "garmintools/router/CreatePathProfile.h"
#include "garmintools/router/IGarminRouteMap.h"
#include "geo/model/MetaIterator.h"
#include "geo/model/ProjectContent.h"
#include "geo/model/Track.h"

#include <cmath>
#include <cstdio>
#include <memory>

namespace {

// About 2 mm on the ground in latitude, so the test joins positions that differ by rounding and
// not neighbouring road points.
constexpr double SamePointDegrees = 2e-8;

bool Near(const Waypoint& p, double lat, double lon)
{
    return std::fabs(p.lat - lat) <= SamePointDegrees && std::fabs(p.lon - lon) <= SamePointDegrees;
}

// The router asks whether to continue, while PumpMessages tells whether to cancel, hence the
// negation. The user pointer must be the progress window, so this callback is passed just when
// there is one.
bool KeepRouting(void*, std::size_t, void* user) { return !static_cast<IDocProgress*>(user)->PumpMessages(); }

} // namespace

std::unique_ptr<IPathProfile> CAppDoc::CreatePathProfile() const
{
    // The leading :: is needed: without it the name would find this member function again.
    return ::CreatePathProfile(m_settings.RoutingProfileType, m_settings.RoutingProfileFlags);
}

// Joins the points of the item pairwise, one route search per leg, and collects the positions in a
// single segment. The result reaches the project as one new track after the last leg; if a leg
// fails or the user cancels, the collected part is discarded and the project stays unchanged.
bool CAppDoc::RouteSegments(const MetaItem& item)
{
    const std::wstring caption = CommandName(CmdId::ProjectRouting);
    // Returns false so that a failure can be reported and the method left in one statement.
    auto warn = [&](const wchar_t* text) {
        m_ui.ShowMessage(text, caption, MessageIcon::Warning, MessageButtons::Ok);
        return false;
    };
    // The document holds no map itself: it asks the views, and one that has a map answers through
    // the hint. The pointer is borrowed and must not be deleted here.
    CUpdateHint query;
    UpdateAllViews(nullptr, HintCode::QueryGarminMap, &query);
    auto* map = query.value != 0 ? static_cast<IGarminRouteMap*>(query.data) : nullptr;
    if (!map || !map->IsOpen())
        return warn(L"The Garmin map is not available.\nPlease proceed to preferences and enter a valid Garmin map "
                    L"path.");
    std::unique_ptr<IPathProfile> profile = CreatePathProfile();
    if (!profile)
        return warn(L"Routing is currently disabled.\nPlease select a routing profile from "
                    L"Menu-Options-Preferences-Routing and try again.");

    std::unique_ptr<IDocProgress> progress = m_ui.OpenProgress(caption, 1000, L"Appearance\\DlgProgress", 1000);
    const std::size_t total = item.CountPoints();
    auto segment = std::make_unique<TrkSeg>();
    const Waypoint* last = nullptr;
    double prevLat = 0.0, prevLon = 0.0;
    // This value survives when there is no leg to calculate, so an item with a single point ends
    // with the message that no path was found.
    RouteStatus status = RouteStatus::NoPath;
    MetaItemIterator it(item);
    for (std::size_t i = 0; it.Next(); ++i) {
        const Waypoint* point = it.GetWaypoint();
        if (!point)
            continue;
        if (progress && progress->PumpMessages()) {
            status = RouteStatus::Cancelled;
            break;
        }
        // The first point is copied whole and opens the segment; there is no leg before it.
        if (i == 0) {
            segment->Append(std::make_unique<Waypoint>(*point));
            last = (*segment)[segment->GetCount() - 1];
            prevLat = point->lat, prevLon = point->lon;
            continue;
        }
        if (progress) {
            wchar_t text[100];
            // Counts legs, not points: five points give 1/4 up to 4/4.
            std::swprintf(text, 100, L"Calculating route segment %u/%zu.", static_cast<unsigned>(i), total - 1);
            progress->SetProgress(text, 0);
        }
        RouteResult leg = map->FindRoute(GarminPosition{prevLat, prevLon}, GarminPosition{point->lat, point->lon},
            *profile, progress ? &KeepRouting : nullptr, progress.get());
        // Found without an offer can't be used and is turned into Failed, so that the switch below
        // doesn't take it for a success.
        if (leg.status != RouteStatus::Found || !leg.offer) {
            status = leg.status == RouteStatus::Found ? RouteStatus::Failed : leg.status;
            break;
        }
        status = RouteStatus::Found;
        for (std::size_t k = 0; k < leg.offer->GetCount(); ++k) {
            const double* position = leg.offer->GetElement(k);
            // A leg starts where the previous one ended, so without this test the shared position
            // would appear twice. It also drops repeated neighbours within a leg.
            if (Near(*last, position[0], position[1]))
                continue;
            auto routed = std::make_unique<Waypoint>();
            routed->lat = position[0];
            routed->lon = position[1];
            segment->Append(std::move(routed));
            last = (*segment)[segment->GetCount() - 1];
        }
        // The next search starts from the item's own point, not from the road position where this
        // leg ended, so deviations don't add up.
        prevLat = point->lat, prevLon = point->lon;
        // The path may end beside the last point, in which case that point is added to complete
        // the track. Points in between get no such addition.
        if (i + 1 == total && !Near(*last, point->lat, point->lon)) {
            segment->Append(std::make_unique<Waypoint>(*point));
            last = (*segment)[segment->GetCount() - 1];
        }
    }
    const wchar_t* profileName = profile->GetName();
    // Closed here for each outcome, before a warning can appear.
    if (progress)
        progress->Close();
    progress.reset();
    profile.reset();
    switch (status) {
    case RouteStatus::Found: break;
    case RouteStatus::NoRouting:
        return warn(L"Routing failed.\nYour current map doesn't contain routing information.");
    case RouteStatus::Failed:
        return warn(L"Routing failed.\nThere is not enough memory available to calculate the path. To solve the "
                    L"problem please use a smaller map or reduce the routing distance.");
    // No message, because the user stopped it.
    case RouteStatus::Cancelled: return false;
    default:
        return warn(L"Routing failed.\nNo valid path found to connect the wanted points using the current profile.");
    }

    auto track = std::make_unique<Track>();
    track->colour = m_settings.RoutingTrackColor;
    // The default colour in the settings means to take over the source's colour. An item that is
    // neither route nor track keeps the default.
    if (track->colour == DefaultItemColour) {
        if (const Route* route = item.GetRoute())
            track->colour = route->colour;
        else if (const Track* source = item.GetTrack())
            track->colour = source->colour;
    }
    track->lineType = m_settings.RoutingTrackLine;
    // Line type 0 works the same way, but is taken over from a track alone; a route leaves it at
    // 0.
    if (track->lineType == 0)
        if (const Track* source = item.GetTrack())
            track->lineType = source->lineType;
    std::wstring name;
    item.GetDisplayName(name);
    track->name = name + L"." + (profileName && *profileName ? std::wstring(profileName) : std::wstring(L"routed"));
    track->Append(std::move(segment));
    // A temporary project holds the track so that the command can be given a track list as its
    // source. The new track is appended to the project's tracks and the source item stays as it
    // is.
    ProjectContent temporary;
    temporary.tracks.Append(std::move(track));
    return Run(std::make_unique<CmdInsertItems>(caption, this, MetaItem::TrackList(&m_project.tracks),
        MetaItem::TrackList(&temporary.tracks), -1));
}
