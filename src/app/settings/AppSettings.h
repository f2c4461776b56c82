#pragma once

#include "app/settings/GarminMapConfig.h"
#include "app/profile/Profile.h"
#include "app/docapi/UpdateHint.h"
#include "app/settings/WorldProjection.h"
#include "platform/core/Colour.h"

#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// Makers of the built-in gesture and shortcut sets. At load they replace a
// stored "GesturesV2" or "ShortcutsV2" that is missing or empty. Without a
// maker the blob stays empty, and UsesBuiltInGestures/UsesBuiltInShortcuts
// tell its users to take the built-in set instead.
struct SettingsBlobDefaults {
    std::function<void(ByteString&)> loadDefaultGestureBlob;  // the default gesture set
    std::function<void(ByteString&)> makeDefaultShortcutBlob; // the blob of the built-in accelerators
};

// The user's settings: every value of profile section "Settings" and two of
// section "Diagnostic", with the built-in defaults. Fields carry the names of
// their profile keys. A plain record, copied as a whole; the document owns the
// live one and replaces it only as a whole.
struct AppSettings {
    // The colour value that means "the default colour".
    static constexpr COLORREF DefaultColour = 0xFF000000u;
    // The elevation sources, in source order, and their keys.
    static constexpr std::size_t ElevSourceCount = 8;
    static constexpr std::array<std::wstring_view, ElevSourceCount> ElevSourceKeys{
        L"ElevTop50",         L"ElevGeonamesSrtm3", L"ElevGeonamesAstergdem", L"ElevGeonamesGtopo30",
        L"ElevUsgs",          L"ElevSrtm3Local",    L"ElevOpenElevation",     L"ElevSrtm1Local"};

    int Method = 0; // distance method: 0 WGS 84 ellipsoid, 1 great circle, 2 rhumb line
    bool ConcatTrkSeg = true;
    std::wstring Top50Dir;
    bool Top50TileGrid = false;
    bool MapAutoSwitch = true;
    bool HomeShowIcon = true;
    double HomeLat = 0.0;
    double HomeLon = 0.0;
    bool LabelsShow = true;
    bool SheetlinesShow = true;
    bool SymbolsShow = true;
    bool DirectionalArrowsShow = true;
    bool MapTipsShow = true;
    int MapDrawItemsTimeout = 1000; // ms, 0 = no limit
    bool VisualStyles = true;
    double AscDscDist = 300.0;     // m
    double AscDscThreshold = 5.0;  // m
    int AscDscSampleLimit = 10000;
    double ElevSmoothRadius = 100.0; // m; not stored
    bool ElevSmoothDownload = true;
    bool ElevShowWaypoints = true;
    double ElevProximity = 1000.0;      // m
    double ElevProximityLimit = 5000.0; // m
    double ElevProximityLabel = 500.0;  // m, 0 = off
    std::wstring RegEntryElevHistogramInc;
    std::wstring RegEntryBpmHistogramInc;
    std::wstring RegEntryCadHistogramInc;
    std::wstring RegEntryPowerHistogramInc;
    double MovingSpeedLimit = 1.0 / 3.6; // m/s; move/pause threshold
    int DeviceComGps = 1;
    int DeviceInterface = 1; // 0 Garmin serial, 1 Garmin USB
    int DeviceTrackShow = 1;
    COLORREF DeviceTrackColor = DefaultColour;
    bool DeviceUsbStrict = false;
    bool NmeaActive = false;
    int NmeaInterface = 0; // 0 NMEA serial, 1 Garmin USB, 2 Garmin serial
    int NmeaComPort = 1;
    int NmeaBaudRate = 4800;
    int NmeaIntervalmsec = 500;
    bool NmeaCenterCursor = false;
    bool NmeaShowInfo = true;
    bool NmeaEnableLog = false;
    std::wstring NmeaLogFolder;
    bool NmeaBacklightOn = true;
    double NmeaTmgThreshold = 0.0; // m/s
    WorldProjection WorldProj1;
    WorldProjection WorldProj2;
    GarminMapConfig GarminMap; // "GarminMapPath" ... "GarminMapFlags"
    WorldProjection GarminMapProj{WorldProjection::MercatorParameters};
    std::wstring GarminRecentMaps; // may hold NUL characters
    bool ScaleBarEnable = true;
    std::wstring CopyCsvSeparator = L"\\t";
    bool CopyCsvHeader = true;
    int FileExportFilterIndex = 0;
    int FileImportFilterIndex = 0;
    int ActivePropPageIndex = 0;
    int SystemOfMeasurement = 0; // 0 metric, 1 imperial
    std::wstring UnitsLatFormat = L"%+.6c";
    std::wstring UnitsLonFormat = L"%+.6c";
    bool UnitsSwapLatLon = false;
    bool StartupRestoreWindow = true;
    bool StartupRestoreMap = true;
    bool StartupRestoreMapPos = true;
    bool StartupRestorePosHome = false;
    int PosTrackerLook = 0;
    COLORREF PosTrackerColor = DefaultColour;
    ProfileIdSet MapBlackList;
    bool SearchNominatim = true;
    bool SearchGeonames = false;
    std::wstring SearchGeonamesUsername;
    bool SearchGoogleMaps = false;
    std::wstring SearchGoogleMapsKey;
    int SearchTimeoutSecs = 10;
    // Per source (keys ElevSourceKeys): position in the user's order × 2 + enabled.
    std::array<int, ElevSourceCount> ElevSources = DefaultElevSources();
    int ElevTimeoutSecs = 5;
    std::wstring ElevGeonamesUsername;
    std::wstring RegEntrySrtm1Path;
    std::wstring RegEntrySrtm3Path;
    std::wstring DownloadServers = L"default";
    int DownloadFairUseTileLimit = 50;
    int DownloadBitsPerPixel = 8;
    bool DownloadGotoMap = true;
    bool DownloadCalibrate = false;
    bool CalibQuantizationEnable = false;
    bool CalibQuantizationNoOverwrite = false;
    bool CalibGotoMap = true;
    std::wstring CalibQuantizationTmpDir;
    bool ShadingEnable = false;
    bool ShadingMapEnable = true;
    double ShadingAltitude = 65.0;
    double ShadingAzimuth = 315.0;
    double ShadingZFactor = 2.0;
    int ShadingQuality = 3;
    int RoutingProfileType = 1;
    int RoutingProfileFlags = 0; // 1 no ferry, 2 no toll roads, 4 no tracks
    COLORREF RoutingTrackColor = DefaultColour;
    int RoutingTrackLine = 0; // 0 default, 1 solid, 2 dotted
    COLORREF DefaultWptColor = DefaultColour;
    COLORREF DefaultRouteColor = DefaultColour;
    COLORREF DefaultTrackColor = DefaultColour;
    int DefaultTrackLine = 0;
    bool MapMouseLButtonKeyEnabled = false;
    bool MapMouseMButtonKeyEnabled = false;
    bool MapMouseRButtonKeyEnabled = false;
    int MapMouseLButtonKeyCode = 76; // 'L'
    int MapMouseMButtonKeyCode = 77; // 'M'
    int MapMouseRButtonKeyCode = 82; // 'R'
    int MapMouseSnapFlags = 31;
    int EscapeMode = 0;
    int MouseMoveZoomMode = 0;
    std::wstring DefaultUpdateBaseUrl = L"https://www.korvalinde.org/Download"; // not stored
    std::wstring UpdateBaseUrl;
    bool FitImportLapToWaypoint = false;
    bool FitImportCptToWaypoint = false;
    bool FitImportIndoorSupport = true;
    ByteString GesturesV2; // empty: the built-in set
    int GesturesSetupRecentCmd = 0;
    bool GesturesEnable = true;
    ByteString ShortcutsV2; // empty: the built-in accelerator table
    int ShortcutsSetupRecentCmd = 0;
    bool ShortcutsEnable = true;
    bool PrintMapEnable = true;
    bool PrintMapPreserveAspectRatio = false;
    int PrintMapTilesX = 1;
    int PrintMapTilesY = 1;
    bool PrintElevEnable = true;
    bool PrintElevPreserveRange = true;
    bool PrintElevPreserveAspectRatio = false;
    bool PrintDiagramsEnable = true;
    bool PrintDiagramsPreserveRange = true;
    bool PrintDiagramsPreserveAspectRatio = false;
    int PrintMarginMillimeterLeft = 7;
    int PrintMarginMillimeterTop = 7;
    int PrintMarginMillimeterRight = 7;
    int PrintMarginMillimeterBottom = 7;
    bool PrintFooter = true;
    std::wstring ProxyHost; // host[:port]; empty = no proxy
    std::wstring ProxyUser;
    std::wstring ProxyPass;                             // kept in the profile as Base64 of UTF-16LE
    std::wstring DefaultGeonamesUsername = L"quelmarisk"; // not stored
    std::wstring RoutingDumpNextQueue; // section "Diagnostic", never written
    std::wstring RoutingMaxFrameBytes; // section "Diagnostic", never written
    // Section "Diagnostic", never written: addresses that replace the public
    // web services (a base URL to which the service's path is appended; empty
    // = the public service) and a certificate file every web client trusts
    // instead of the system's store, so that tests reach a local server.
    std::wstring GeonamesBaseUrl;
    std::wstring UsgsElevationBaseUrl;
    std::wstring OpenElevationBaseUrl;
    std::wstring NominatimBaseUrl;
    std::wstring GoogleGeocodingBaseUrl;
    std::wstring CaBundle;
    // Section "Diagnostic", never written: the time-out of a web-map tile in
    // seconds (0: none), so that tests need not wait the built-in minute.
    int TileTimeoutSecs = 60;

    // The default order words of the elevation sources.
    static std::array<int, ElevSourceCount> DefaultElevSources();

    // Reads every key; a missing or unreadable one keeps the field's value.
    void Load(const Profile& profile, const SettingsBlobDefaults& blobDefaults = {});
    // Writes every key of section "Settings" in one file write.
    void Save(Profile& profile) const;

    // Empty, or "[Diagnostic]\n" and a "key=value\n" line per non-empty
    // diagnostic value.
    std::wstring FormatDiagnostics() const;
    // The user's GeoNames account, or the built-in one when it is empty.
    std::wstring GetElevGeonamesUsername() const;
    std::wstring GetSearchGeonamesUsername() const;

    bool UsesBuiltInGestures() const { return GesturesV2.empty(); }
    bool UsesBuiltInShortcuts() const { return ShortcutsV2.empty(); }

    bool operator==(const AppSettings&) const = default;
};

// The built-in defaults, never loaded: what the "Default" buttons restore.
const AppSettings& DefaultAppSettings();

// The settings categories (hint codes 1 to 24) in which the edited record
// differs from the current one, ascending and each once. "NmeaLogFolder"
// counts only while the edited record logs. "VisualStyles" and the fields
// without a category are not compared; ElevationModels is never returned.
std::vector<HintCode> ChangedSettingsCategories(const AppSettings& current, const AppSettings& edited);
