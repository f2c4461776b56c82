#pragma once

#include "geo/model/IndexSet.h"
#include "geo/model/MetaItem.h"

// The code of an update broadcast: what changed, or what is asked.
enum class HintCode : int {
    // Everything changed: views rebuild completely.
    All = 0,

    // One settings category changed each.
    ItemStyle = 1,
    LiveTracking = 2,
    DistanceMethod = 3,
    ElevationChart = 4,
    ElevationSources = 5,
    GarminMaps = 6,
    OnlineSearch = 7,
    Gestures = 8,
    Histograms = 9,
    HomePosition = 10,
    ImportOptions = 11,
    MapTips = 12,
    MouseButtons = 13,
    PositionTracker = 14,
    RoutingProfile = 15,
    ScaleBar = 16,
    ReliefShading = 17,
    ElevationModels = 18,
    SheetLines = 19,
    Shortcuts = 20,
    MapDrawing = 21,
    RasterMaps = 22,
    Units = 23,
    WorldProjections = 24,

    ReloadMap = 25,
    TrackSegmentsHidden = 26,
    SelectItem = 27,          // (item)
    ProjectChanged = 28,      // (item): project name or description
    ChildrenRemoved = 29,     // (item, children), after the removal
    ChildrenRemoving = 30,    // (item, children), before the removal
    ChildrenInserted = 31,    // (item, children)
    PointsChanged = 32,       // (item) or (item, children)
    OrderChanged = 33,        // (item) or (item, children)
    ShowPoint = 34,           // (item, index); an empty hint hides the point marker
    VisibilityChanged = 35,   // (item, children)
    // 36 is not used.
    SelectPoint = 37,         // (item, index)
    ShowPosition = 38,        // (latitude, longitude); a view that moved sets value
    MapUpdateBegin = 39,      // (data = the map file's path, a std::wstring; value 0); receivers set value
    MapUpdateEnd = 40,        // (data = the path, value 1: show that map); receivers may set value
    QueryMapPosition = 41,    // (); the map view fills latitude, longitude and value
    QueryGarminMap = 42,      // (); the map view puts the map object into data, value 1
    BeginBulkUpdate = 43,
    EndBulkUpdate = 44,
    QueryClose = 45,          // (data null, value 1); a receiver vetoes by setting value 0
};

// Whether points may have changed, moved or gone with this broadcast: a copy
// of their values made before it is stale.
inline bool HintMayChangePoints(HintCode code)
{
    switch (code) {
    case HintCode::All:
    case HintCode::TrackSegmentsHidden:
    case HintCode::ChildrenRemoving:
    case HintCode::ChildrenRemoved:
    case HintCode::ChildrenInserted:
    case HintCode::PointsChanged:
    case HintCode::OrderChanged:
    case HintCode::BeginBulkUpdate:
    case HintCode::EndBulkUpdate: return true;
    default: return false;
    }
}

// The payload of one update broadcast. Built on the sender's stack and valid
// for that broadcast only. Questions are answered through value (and latitude,
// longitude or data), which the sender reads back after the broadcast.
class CUpdateHint {
public:
    // The empty hint.
    CUpdateHint() = default;
    explicit CUpdateHint(const MetaItem& item) : item(item) {}
    CUpdateHint(const MetaItem& item, const IndexSet& children) : item(item), children(children) {}
    CUpdateHint(const MetaItem& item, int index) : item(item), index(index) {}
    CUpdateHint(double latitude, double longitude) : latitude(latitude), longitude(longitude) {}
    CUpdateHint(void* data, int value) : value(value), data(data) {}

    MetaItem item;          // the element the update is about; never owned
    int index = -1;         // one child of the item; -1 = none
    IndexSet children;      // child indices of the item (a copy)
    double latitude = 0.0;  // degrees
    double longitude = 0.0; // degrees
    int value = 0;          // the answer field: preset by the sender, set by receivers
    void* data = nullptr;   // an object handed over; not owned
};

// Anything that takes part in update broadcasts: the document's views and the
// listener panes. A receiver is also the sender identity of a broadcast, which
// is never delivered back to its sender.
class UpdateReceiver {
public:
    virtual ~UpdateReceiver() = default;
    // hint may be null.
    virtual void OnUpdate(UpdateReceiver* sender, HintCode code, CUpdateHint* hint) = 0;
};
