#pragma once

#include "garmin/server/GarminMapServer.h"
#include "mapview/draw/MapServerCapabilities.h"

class MapServerRegistry;

// The Garmin map as the map view shows it: the maps of the settings
// ("GarminMapPath" and the rest, projected as "GarminMapProj"), their item
// information, their map key and the level lock.
class GarminMapViewServer : public GarminMapServer,
                            public IMapSettingsClient,
                            public IMapItemInfo,
                            public IMapKey,
                            public IMapLevelLock,
                            public IMapLockToggle,
                            public IMapSheetStep,
                            public IMapSubdivisions,
                            public IMapQueryAnswer {
public:
    // The generated help page that holds the map key.
    static constexpr const wchar_t* MapKeyTopic = L"HELP_GARMIN_MAP_KEY";
    // The page while no Garmin map is open.
    static constexpr const wchar_t* NoMapKeyPage = L"# Garmin Map Key\n\nNo Garmin map is open.\n";

    GarminMapViewServer();

    // Reopens the maps of the settings (only closes them for an empty path),
    // keeping the view, and rebuilds the map key page. A map other than the
    // one open before is brought into view unless the view's centre lies on
    // it: else a new map would open where the view was, often the whole
    // world, where it is a dot. Without a client area (the view not laid out
    // yet, as at start) that waits for the first client area the map gets,
    // and a position set before then (a restored one, the home position)
    // wins.
    void Reload(const AppSettings& settings, const Rect& client);

    // IMapServer
    void SetClientRect(const Rect& rect) override;
    bool SetCenter(double longitude, double latitude) override;
    bool SetViewState(const MapViewState& state) override;
    bool IsViewPlaced() const override { return !m_bringIntoView; }

    // IMapSettingsClient: the Garmin maps hint reloads, and so does a reload
    // of the map on view.
    bool ApplyMapSettings(const AppSettings& settings, HintCode code, bool current, const Rect& client) override;
    // IMapItemInfo: headed by the point's position and the level when the point converts.
    bool HasItemInfo() const override { return IsMapOpen(); }
    bool FormatItemInfo(const Point& point, const AppSettings& settings, std::wstring* text) const override;
    std::wstring ItemInfoCaption() const override { return L"Garmin Map Item Info"; }
    std::wstring ItemInfoSection() const override { return L"Appearance\\DlgGarminItemInfo"; }
    // IMapKey
    // Built on first use after a reload: it draws and encodes a picture of
    // every style, which a start with a Garmin map need not wait for.
    const std::wstring& GetMapKeyPage() const override;
    // IMapLevelLock
    bool IsLevelLocked() const override { return GetLevelLock(); }
    // IMapLockToggle: the lock lives in the server, not in the settings.
    void ToggleLock(AppSettings&) override { SetLevelLock(!GetLevelLock()); }
    // IMapSheetStep: the levels 0 to 15; the list runs from the most detailed,
    // so the step before the current level is the next more detailed one.
    bool StepSheet(const Point* point, bool previousInList, bool queryOnly) override;
    // IMapSubdivisions
    bool GetShowSubdivisions() const override { return GarminMapServer::GetShowSubdivisions(); }
    void ShowSubdivisions(bool on, const std::wstring& hotAreaText) override
    {
        GarminMapServer::ShowSubdivisions(on, hotAreaText);
    }
    // IMapQueryAnswer: the maps as the document routes on them (IGarminRouteMap),
    // or, when the hint's value is preset to IGarminSearchMap::AskForSearch, as
    // the search page searches them (IGarminSearchMap).
    bool AnswerQuery(HintCode code, CUpdateHint& hint) override;

private:
    // Centres on the map's tiles and zooms in until they fill at least half
    // the client's width or height; nothing when the centre lies on them.
    void BringMapIntoView(const Rect& client);

    mutable std::wstring m_mapKeyPage; // empty until asked for
    std::wstring m_openedPath; // the map specification open now
    bool m_bringIntoView = false; // on the first client area, as Reload says
};

// Registers the Garmin map: it opens Garmin IMG files.
void RegisterGarminMapFamily(MapServerRegistry& registry);
