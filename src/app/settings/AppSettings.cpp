/*
 * Moves the application settings between memory and the profile, and finds out which groups of
 * settings an edit has touched. Tables tie a profile key to a member and a hint category, and
 * loading, saving and comparing walk the same tables, so one new row covers the three. Settings
 * with special storage or comparison rules are handled by hand after the loops. Loading uses the
 * present member values as fallbacks for the table entries, so it is normally run on an object
 * that holds the defaults.
 */
#include "app/settings/AppSettings.h"

#include "geo/base/NumberText.h"
#include "geo/base/TextConvert.h"

#include <algorithm>
#include <set>

namespace {

constexpr std::wstring_view Settings = L"Settings";
constexpr std::wstring_view Diagnostic = L"Diagnostic";

// A settings category: the hint code broadcast when the value changes, or none.
constexpr int NoCategory = 0;
// Lets the tables hold hint codes and NoCategory in one int column. As NoCategory is 0, a hint
// code used here must not be 0, or its changes would go unreported.
constexpr int Cat(HintCode code)
{
    return static_cast<int>(code);
}

// How a stored integer is turned into the field's value.
enum class IntRule {
    Plain,     // as stored
    Method,    // 1 and 2 kept, anything else 0
    Clamp01,   // clamped to 0..1
    Range01,   // 0..1, else the current value
    Range02,   // 0..2, else the current value
    TrackLine, // 0 and 1 kept, anything else 2
};

// Binds a profile key to a bool member through a pointer to member, so one row works for whichever
// AppSettings object the loops are applied to.
struct BoolField {
    std::wstring_view key;
    bool AppSettings::*field;
    int category;
};

// As for bools, with a rule for doubtful stored values. The rule applies on loading only; saving
// writes the member as it is.
struct IntField {
    std::wstring_view key;
    int AppSettings::*field;
    int category;
    // Rows that name no rule are taken as stored, without a range check.
    IntRule rule = IntRule::Plain;
};

// Colours have a table of their own because COLORREF is unsigned while the profile stores a signed
// int; the conversions sit in Load and Save.
struct ColourField {
    std::wstring_view key;
    COLORREF AppSettings::*field;
    int category;
};

struct DoubleField {
    std::wstring_view key;
    double AppSettings::*field;
    int category;
};

// The key is a view of a string literal, so it stays valid for the life of the program and the
// rows own no memory.
struct StringField {
    std::wstring_view key;
    std::wstring AppSettings::*field;
    int category;
};

// Garmin map rows carry no category: the map configuration is compared as a whole and reported
// under a single hint code.
struct GarminIntField {
    std::wstring_view key;
    int GarminMapConfig::*field;
};

struct GarminStringField {
    std::wstring_view key;
    std::wstring GarminMapConfig::*field;
};

using S = AppSettings;

// The key is the stored form of a setting. Changing its text makes existing profiles fall back to
// the current value, whereas the member can be renamed freely. NoCategory means that an edit is
// saved but not reported by the comparison below.
const BoolField BoolFields[] = {
    {L"ConcatTrkSeg", &S::ConcatTrkSeg, NoCategory},
    {L"Top50TileGrid", &S::Top50TileGrid, Cat(HintCode::RasterMaps)},
    {L"MapAutoSwitch", &S::MapAutoSwitch, Cat(HintCode::RasterMaps)},
    {L"HomeShowIcon", &S::HomeShowIcon, Cat(HintCode::HomePosition)},
    {L"LabelsShow", &S::LabelsShow, Cat(HintCode::ItemStyle)},
    {L"SheetlinesShow", &S::SheetlinesShow, Cat(HintCode::SheetLines)},
    {L"SymbolsShow", &S::SymbolsShow, Cat(HintCode::MapDrawing)},
    {L"DirectionalArrowsShow", &S::DirectionalArrowsShow, Cat(HintCode::MapDrawing)},
    {L"MapTipsShow", &S::MapTipsShow, Cat(HintCode::MapTips)},
    // Switched at once by the document, outside the categories.
    {L"VisualStyles", &S::VisualStyles, NoCategory},
    {L"ElevSmoothDownload", &S::ElevSmoothDownload, NoCategory},
    {L"ElevShowWaypoints", &S::ElevShowWaypoints, Cat(HintCode::ElevationChart)},
    {L"DeviceUsbStrict", &S::DeviceUsbStrict, NoCategory},
    {L"NmeaActive", &S::NmeaActive, NoCategory},
    {L"NmeaCenterCursor", &S::NmeaCenterCursor, NoCategory},
    {L"NmeaShowInfo", &S::NmeaShowInfo, NoCategory},
    {L"NmeaEnableLog", &S::NmeaEnableLog, Cat(HintCode::LiveTracking)},
    {L"NmeaBacklightOn", &S::NmeaBacklightOn, NoCategory},
    {L"ScaleBarEnable", &S::ScaleBarEnable, Cat(HintCode::ScaleBar)},
    {L"CopyCsvHeader", &S::CopyCsvHeader, NoCategory},
    {L"UnitsSwapLatLon", &S::UnitsSwapLatLon, Cat(HintCode::Units)},
    {L"StartupRestoreWindow", &S::StartupRestoreWindow, NoCategory},
    {L"StartupRestoreMap", &S::StartupRestoreMap, NoCategory},
    {L"StartupRestoreMapPos", &S::StartupRestoreMapPos, NoCategory},
    {L"StartupRestorePosHome", &S::StartupRestorePosHome, NoCategory},
    {L"SearchNominatim", &S::SearchNominatim, Cat(HintCode::OnlineSearch)},
    {L"SearchGeonames", &S::SearchGeonames, Cat(HintCode::OnlineSearch)},
    {L"SearchGoogleMaps", &S::SearchGoogleMaps, Cat(HintCode::OnlineSearch)},
    {L"DownloadGotoMap", &S::DownloadGotoMap, NoCategory},
    {L"DownloadCalibrate", &S::DownloadCalibrate, NoCategory},
    {L"CalibQuantizationEnable", &S::CalibQuantizationEnable, NoCategory},
    {L"CalibQuantizationNoOverwrite", &S::CalibQuantizationNoOverwrite, NoCategory},
    {L"CalibGotoMap", &S::CalibGotoMap, NoCategory},
    {L"ShadingEnable", &S::ShadingEnable, Cat(HintCode::ReliefShading)},
    {L"ShadingMapEnable", &S::ShadingMapEnable, Cat(HintCode::ReliefShading)},
    {L"MapMouseLButtonKeyEnabled", &S::MapMouseLButtonKeyEnabled, Cat(HintCode::MouseButtons)},
    {L"MapMouseMButtonKeyEnabled", &S::MapMouseMButtonKeyEnabled, Cat(HintCode::MouseButtons)},
    {L"MapMouseRButtonKeyEnabled", &S::MapMouseRButtonKeyEnabled, Cat(HintCode::MouseButtons)},
    {L"FitImportLapToWaypoint", &S::FitImportLapToWaypoint, Cat(HintCode::ImportOptions)},
    {L"FitImportCptToWaypoint", &S::FitImportCptToWaypoint, Cat(HintCode::ImportOptions)},
    {L"FitImportIndoorSupport", &S::FitImportIndoorSupport, Cat(HintCode::ImportOptions)},
    {L"GesturesEnable", &S::GesturesEnable, Cat(HintCode::Gestures)},
    {L"ShortcutsEnable", &S::ShortcutsEnable, Cat(HintCode::Shortcuts)},
    {L"PrintMapEnable", &S::PrintMapEnable, NoCategory},
    {L"PrintMapPreserveAspectRatio", &S::PrintMapPreserveAspectRatio, NoCategory},
    {L"PrintElevEnable", &S::PrintElevEnable, NoCategory},
    {L"PrintElevPreserveRange", &S::PrintElevPreserveRange, NoCategory},
    {L"PrintElevPreserveAspectRatio", &S::PrintElevPreserveAspectRatio, NoCategory},
    {L"PrintDiagramsEnable", &S::PrintDiagramsEnable, NoCategory},
    {L"PrintDiagramsPreserveRange", &S::PrintDiagramsPreserveRange, NoCategory},
    {L"PrintDiagramsPreserveAspectRatio", &S::PrintDiagramsPreserveAspectRatio, NoCategory},
    {L"PrintFooter", &S::PrintFooter, NoCategory},
};

// Rows with a rule are the ones whose values are limited here; a row without one can bring any
// stored integer into its member, so code that uses it as an index or enumeration has to check it.
const IntField IntFields[] = {
    {L"Method", &S::Method, Cat(HintCode::DistanceMethod), IntRule::Method},
    {L"MapDrawItemsTimeout", &S::MapDrawItemsTimeout, Cat(HintCode::MapDrawing)},
    {L"AscDscSampleLimit", &S::AscDscSampleLimit, NoCategory},
    {L"DeviceComGps", &S::DeviceComGps, NoCategory},
    {L"DeviceInterface", &S::DeviceInterface, NoCategory, IntRule::Range01},
    {L"DeviceTrackShow", &S::DeviceTrackShow, NoCategory},
    {L"NmeaInterface", &S::NmeaInterface, Cat(HintCode::LiveTracking), IntRule::Range02},
    {L"NmeaComPort", &S::NmeaComPort, Cat(HintCode::LiveTracking)},
    {L"NmeaBaudRate", &S::NmeaBaudRate, Cat(HintCode::LiveTracking)},
    {L"NmeaIntervalmsec", &S::NmeaIntervalmsec, Cat(HintCode::LiveTracking)},
    {L"FileExportFilterIndex", &S::FileExportFilterIndex, NoCategory},
    {L"FileImportFilterIndex", &S::FileImportFilterIndex, NoCategory},
    {L"ActivePropPageIndex", &S::ActivePropPageIndex, NoCategory},
    {L"SystemOfMeasurement", &S::SystemOfMeasurement, Cat(HintCode::Units), IntRule::Clamp01},
    {L"PosTrackerLook", &S::PosTrackerLook, Cat(HintCode::PositionTracker)},
    {L"SearchTimeoutSecs", &S::SearchTimeoutSecs, NoCategory},
    {L"ElevTimeoutSecs", &S::ElevTimeoutSecs, Cat(HintCode::ElevationSources)},
    {L"DownloadFairUseTileLimit", &S::DownloadFairUseTileLimit, NoCategory},
    {L"DownloadBitsPerPixel", &S::DownloadBitsPerPixel, NoCategory},
    {L"ShadingQuality", &S::ShadingQuality, Cat(HintCode::ReliefShading)},
    {L"RoutingProfileType", &S::RoutingProfileType, Cat(HintCode::RoutingProfile)},
    {L"RoutingProfileFlags", &S::RoutingProfileFlags, Cat(HintCode::RoutingProfile)},
    {L"RoutingTrackLine", &S::RoutingTrackLine, NoCategory, IntRule::TrackLine},
    {L"DefaultTrackLine", &S::DefaultTrackLine, Cat(HintCode::ItemStyle), IntRule::TrackLine},
    {L"MapMouseLButtonKeyCode", &S::MapMouseLButtonKeyCode, Cat(HintCode::MouseButtons)},
    {L"MapMouseMButtonKeyCode", &S::MapMouseMButtonKeyCode, Cat(HintCode::MouseButtons)},
    {L"MapMouseRButtonKeyCode", &S::MapMouseRButtonKeyCode, Cat(HintCode::MouseButtons)},
    {L"MapMouseSnapFlags", &S::MapMouseSnapFlags, NoCategory},
    {L"EscapeMode", &S::EscapeMode, NoCategory},
    {L"MouseMoveZoomMode", &S::MouseMoveZoomMode, Cat(HintCode::MouseButtons)},
    {L"GesturesSetupRecentCmd", &S::GesturesSetupRecentCmd, NoCategory},
    {L"ShortcutsSetupRecentCmd", &S::ShortcutsSetupRecentCmd, NoCategory},
    {L"PrintMapTilesX", &S::PrintMapTilesX, NoCategory},
    {L"PrintMapTilesY", &S::PrintMapTilesY, NoCategory},
    {L"PrintMarginMillimeterLeft", &S::PrintMarginMillimeterLeft, NoCategory},
    {L"PrintMarginMillimeterTop", &S::PrintMarginMillimeterTop, NoCategory},
    {L"PrintMarginMillimeterRight", &S::PrintMarginMillimeterRight, NoCategory},
    {L"PrintMarginMillimeterBottom", &S::PrintMarginMillimeterBottom, NoCategory},
};

// DeviceTrackColor and RoutingTrackColor have no category, while the default item colours report
// ItemStyle when edited.
const ColourField ColourFields[] = {
    {L"DeviceTrackColor", &S::DeviceTrackColor, NoCategory},
    {L"PosTrackerColor", &S::PosTrackerColor, Cat(HintCode::PositionTracker)},
    {L"RoutingTrackColor", &S::RoutingTrackColor, NoCategory},
    {L"DefaultWptColor", &S::DefaultWptColor, Cat(HintCode::ItemStyle)},
    {L"DefaultRouteColor", &S::DefaultRouteColor, Cat(HintCode::ItemStyle)},
    {L"DefaultTrackColor", &S::DefaultTrackColor, Cat(HintCode::ItemStyle)},
};

// These are written with six decimals, so finer differences do not survive a restart. See
// ReadDouble for how an unchanged value keeps its full precision.
const DoubleField DoubleFields[] = {
    {L"HomeLat", &S::HomeLat, Cat(HintCode::HomePosition)},
    {L"HomeLon", &S::HomeLon, Cat(HintCode::HomePosition)},
    {L"AscDscDist", &S::AscDscDist, Cat(HintCode::DistanceMethod)},
    {L"AscDscThreshold", &S::AscDscThreshold, Cat(HintCode::DistanceMethod)},
    {L"ElevProximity", &S::ElevProximity, Cat(HintCode::ElevationChart)},
    {L"ElevProximityLimit", &S::ElevProximityLimit, Cat(HintCode::ElevationChart)},
    {L"ElevProximityLabel", &S::ElevProximityLabel, Cat(HintCode::ElevationChart)},
    // Kept under a key of its own, so that a changed threshold survives a restart.
    {L"MovingSpeedLimit", &S::MovingSpeedLimit, NoCategory},
    {L"NmeaTmgThreshold", &S::NmeaTmgThreshold, Cat(HintCode::LiveTracking)},
    {L"ShadingAltitude", &S::ShadingAltitude, Cat(HintCode::ReliefShading)},
    {L"ShadingAzimuth", &S::ShadingAzimuth, Cat(HintCode::ReliefShading)},
    {L"ShadingZFactor", &S::ShadingZFactor, Cat(HintCode::ReliefShading)},
};

// Plain strings of section "Settings". "NmeaLogFolder" is compared apart
// (only while logging is on); "ProxyPass" and "GarminRecentMaps" have stored
// forms of their own.
const StringField StringFields[] = {
    {L"Top50Dir", &S::Top50Dir, Cat(HintCode::RasterMaps)},
    {L"RegEntryElevHistogramInc", &S::RegEntryElevHistogramInc, Cat(HintCode::Histograms)},
    {L"RegEntryBpmHistogramInc", &S::RegEntryBpmHistogramInc, Cat(HintCode::Histograms)},
    {L"RegEntryCadHistogramInc", &S::RegEntryCadHistogramInc, Cat(HintCode::Histograms)},
    {L"RegEntryPowerHistogramInc", &S::RegEntryPowerHistogramInc, Cat(HintCode::Histograms)},
    {L"NmeaLogFolder", &S::NmeaLogFolder, NoCategory},
    {L"CopyCsvSeparator", &S::CopyCsvSeparator, NoCategory},
    {L"UnitsLatFormat", &S::UnitsLatFormat, Cat(HintCode::Units)},
    {L"UnitsLonFormat", &S::UnitsLonFormat, Cat(HintCode::Units)},
    {L"SearchGeonamesUsername", &S::SearchGeonamesUsername, Cat(HintCode::OnlineSearch)},
    {L"SearchGoogleMapsKey", &S::SearchGoogleMapsKey, Cat(HintCode::OnlineSearch)},
    {L"ElevGeonamesUsername", &S::ElevGeonamesUsername, Cat(HintCode::ElevationSources)},
    {L"RegEntrySrtm1Path", &S::RegEntrySrtm1Path, Cat(HintCode::ElevationSources)},
    {L"RegEntrySrtm3Path", &S::RegEntrySrtm3Path, Cat(HintCode::ElevationSources)},
    {L"DownloadServers", &S::DownloadServers, NoCategory},
    {L"CalibQuantizationTmpDir", &S::CalibQuantizationTmpDir, NoCategory},
    {L"UpdateBaseUrl", &S::UpdateBaseUrl, NoCategory},
    {L"ProxyHost", &S::ProxyHost, Cat(HintCode::ElevationSources)},
    {L"ProxyUser", &S::ProxyUser, Cat(HintCode::ElevationSources)},
};

// Stored in the same section as the plain settings, although the members belong to the nested
// GarminMap object.
const GarminStringField GarminStringFields[] = {
    {L"GarminMapPath", &GarminMapConfig::mapPath},
    {L"GarminTypPath", &GarminMapConfig::typPath},
    {L"GarminTypFilter", &GarminMapConfig::typFilter},
    {L"GarminTileFilter", &GarminMapConfig::tileFilter},
};

const GarminIntField GarminIntFields[] = {
    {L"GarminMapDetails", &GarminMapConfig::details},
    {L"GarminMapFontScale", &GarminMapConfig::fontScale},
    {L"GarminTypMode", &GarminMapConfig::typMode},
    {L"GarminMapFlags", &GarminMapConfig::flags},
};

// Reads one integer and applies its rule. With the current value 1, a stored 7 gives 0 under
// Method, 1 under Clamp01, 1 under Range01 because the current value is kept, and 2 under
// TrackLine. Plain leaves the switch and is read at the end.
int ReadInt(const Profile& profile, const IntField& entry, int current)
{
    switch (entry.rule) {
    case IntRule::Plain:
        break;
    case IntRule::Method: {
        // A missing key yields the current value, which then passes through the same rule as a
        // stored one.
        const int value = ProfileGetInt(profile, Settings, entry.key, current);
        return value == 1 || value == 2 ? value : 0;
    }
    case IntRule::Clamp01:
        // Clamping picks the nearer end: a stored -3 becomes 0 and a stored 5 becomes 1, whatever
        // the current value is.
        return std::clamp(ProfileGetInt(profile, Settings, entry.key, current), 0, 1);
    case IntRule::Range01:
        // Unlike clamping, an out-of-range number is ignored altogether, so the result depends on
        // the value held before loading.
        return SettingsGetIntInRange(profile, entry.key, current, 0, 1);
    case IntRule::Range02:
        return SettingsGetIntInRange(profile, entry.key, current, 0, 2);
    case IntRule::TrackLine: {
        const int value = ProfileGetInt(profile, Settings, entry.key, current);
        return value == 0 || value == 1 ? value : 2;
    }
    }
    return ProfileGetInt(profile, Settings, entry.key, current);
}

// Doubles are stored with six decimals. A stored text that is just the
// six-decimal form of the current value keeps the current value, so an
// unrounded default (1/3.6) survives a save and a load unchanged.
double ReadDouble(const Profile& profile, std::wstring_view key, double current)
{
    // Example: 1/3.6 is saved as 0.277778. Both that and the unrounded value format to 0.277778,
    // so the current one is returned. A stored 0.3 formats to 0.300000, differs, and is used.
    const double value = ProfileGetDouble(profile, Settings, key, current);
    return FormatFixed(value, 6) == FormatFixed(current, 6) ? current : value;
}

// Any non-zero integer counts as true; saving normalizes it to 1.
bool ReadBool(const Profile& profile, std::wstring_view key, bool current)
{
    return ProfileGetInt(profile, Settings, key, current ? 1 : 0) != 0;
}

// Reads a binary setting and fills it from the given function if it is empty.
void ReadBlob(const Profile& profile, std::wstring_view key, ByteString& blob,
              const std::function<void(ByteString&)>& makeDefault)
{
    ProfileGetBlob(profile, Settings, key, blob);
    // An empty stored blob is treated like a missing one, so a table saved empty comes back as the
    // default when a maker is supplied. The emptiness test on the function object comes before the
    // call, because calling an empty std::function throws.
    if (blob.empty() && makeDefault)
        makeDefault(blob);
}

} // namespace

// Turns a list in order of use into words indexed by source. The list position becomes the upper
// part of the word and the enabled bit is carried over. The first eight words come out as 1, 6, 8,
// 10, 14, 4, 13, 2.
std::array<int, AppSettings::ElevSourceCount> AppSettings::DefaultElevSources()
{
    // Each entry: source × 2 + enabled, in the user's order.
    static constexpr int BuiltInOrder[] = {1, 14, 10, 2, 4, 6, 13, 8};
    std::array<int, ElevSourceCount> words;
    // A source that the list does not mention keeps this word. It is even, so its enabled bit is
    // clear.
    words.fill(0xFFFE);
    int position = 0;
    for (const int entry : BuiltInOrder) {
        // Entry 13 is source 6, enabled. It stands at position 6, so word 6 becomes 6 * 2 + 1 =
        // 13. Entry 14 is source 7, disabled, at position 1, so word 7 becomes 2. The limit of 16
        // admits sources 0 to 7.
        if (entry < 16)
            words[static_cast<std::size_t>(entry / 2)] = position * 2 + (entry & 1);
        // The position advances for a skipped entry too, so leaving one out would not renumber
        // those after it.
        ++position;
    }
    return words;
}

// Overwrites the object from the profile. Table entries, Garmin settings, elevation sources and
// projections fall back to what the object holds; the diagnostic values, the recent maps and the
// proxy password do not, and are replaced even when their keys are missing.
void AppSettings::Load(const Profile& profile, const SettingsBlobDefaults& blobDefaults)
{
    for (const BoolField& entry : BoolFields)
        this->*entry.field = ReadBool(profile, entry.key, this->*entry.field);
    for (const IntField& entry : IntFields)
        this->*entry.field = ReadInt(profile, entry, this->*entry.field);
    for (const ColourField& entry : ColourFields) {
        // The two casts are the counterpart of the one in Save: a colour with its top bit set is
        // stored as a negative number and regains the same bits here.
        this->*entry.field = static_cast<COLORREF>(
            ProfileGetInt(profile, Settings, entry.key, static_cast<int>(this->*entry.field)));
    }
    for (const DoubleField& entry : DoubleFields)
        this->*entry.field = ReadDouble(profile, entry.key, this->*entry.field);
    for (const StringField& entry : StringFields)
        this->*entry.field = ProfileGetString(profile, Settings, entry.key, this->*entry.field);

    for (const GarminStringField& entry : GarminStringFields)
        GarminMap.*entry.field = ProfileGetString(profile, Settings, entry.key, GarminMap.*entry.field);
    for (const GarminIntField& entry : GarminIntFields)
        GarminMap.*entry.field = ProfileGetInt(profile, Settings, entry.key, GarminMap.*entry.field);

    // The index is the source and the number is its packed order and enabled bit, as built by
    // DefaultElevSources. The numbers are taken over unchecked, so duplicate positions are
    // possible in a hand-edited profile.
    for (std::size_t i = 0; i < ElevSourceCount; ++i)
        ElevSources[i] = ProfileGetInt(profile, Settings, ElevSourceKeys[i], ElevSources[i]);

    // Each projection reads several values under its own name, and the present projection serves
    // as the fallback.
    WorldProj1 = WorldProjection::Load(profile, L"WorldProj1", WorldProj1);
    WorldProj2 = WorldProjection::Load(profile, L"WorldProj2", WorldProj2);
    GarminMapProj = WorldProjection::Load(profile, L"GarminMapProj", GarminMapProj);

    // Read through the text functions and not the string ones used by the table; Save has to use
    // the matching call.
    GarminRecentMaps = ProfileGetText(profile, Settings, L"GarminRecentMaps");
    ProfileGetIdSet(profile, Settings, L"MapBlackList", MapBlackList);

    // The default makers come from the caller, which keeps this code independent of the command
    // tables. Either may be left empty, and the blob then stays empty.
    ReadBlob(profile, L"GesturesV2", GesturesV2, blobDefaults.loadDefaultGestureBlob);
    ReadBlob(profile, L"ShortcutsV2", ShortcutsV2, blobDefaults.makeDefaultShortcutBlob);

    // The Diagnostic section is read but not written by Save, so these values come only from
    // entries put into the profile by other means. An empty string means that the entry is not
    // set.
    RoutingDumpNextQueue = ProfileGetString(profile, Diagnostic, L"RoutingDumpNextQueue", L"");
    RoutingMaxFrameBytes = ProfileGetString(profile, Diagnostic, L"RoutingMaxFrameBytes", L"");
    GeonamesBaseUrl = ProfileGetString(profile, Diagnostic, L"GeonamesBaseUrl", L"");
    UsgsElevationBaseUrl = ProfileGetString(profile, Diagnostic, L"UsgsElevationBaseUrl", L"");
    OpenElevationBaseUrl = ProfileGetString(profile, Diagnostic, L"OpenElevationBaseUrl", L"");
    NominatimBaseUrl = ProfileGetString(profile, Diagnostic, L"NominatimBaseUrl", L"");
    GoogleGeocodingBaseUrl = ProfileGetString(profile, Diagnostic, L"GoogleGeocodingBaseUrl", L"");
    CaBundle = ProfileGetString(profile, Diagnostic, L"CaBundle", L"");
    // The fallback is the literal 60, not the current member, so loading resets the timeout when
    // the entry is missing.
    TileTimeoutSecs = ProfileGetInt(profile, Diagnostic, L"TileTimeoutSecs", 60);

    ProxyPass = DecodeBase64Blob(ProfileGetString(profile, Settings, L"ProxyPass", L""));
}

// Writes the counterpart of Load, except for the diagnostic values. The object itself is not
// changed, and values are not checked: one outside its range is corrected the next time it is
// loaded.
void AppSettings::Save(Profile& profile) const
{
    // Lives until the method returns, so the writes below fall within one batch. It must stay the
    // first statement.
    Profile::Batch batch(profile);
    for (const BoolField& entry : BoolFields)
        ProfileWriteInt(profile, Settings, entry.key, this->*entry.field ? 1 : 0);
    for (const IntField& entry : IntFields)
        ProfileWriteInt(profile, Settings, entry.key, this->*entry.field);
    // Stored as a signed number; Load casts it back.
    for (const ColourField& entry : ColourFields)
        ProfileWriteInt(profile, Settings, entry.key, static_cast<int>(this->*entry.field));
    for (const DoubleField& entry : DoubleFields)
        ProfileWriteDouble(profile, Settings, entry.key, this->*entry.field);
    for (const StringField& entry : StringFields)
        ProfileWriteString(profile, Settings, entry.key, this->*entry.field);

    for (const GarminStringField& entry : GarminStringFields)
        ProfileWriteString(profile, Settings, entry.key, GarminMap.*entry.field);
    for (const GarminIntField& entry : GarminIntFields)
        ProfileWriteInt(profile, Settings, entry.key, GarminMap.*entry.field);

    for (std::size_t i = 0; i < ElevSourceCount; ++i)
        ProfileWriteInt(profile, Settings, ElevSourceKeys[i], ElevSources[i]);

    WorldProj1.Save(profile, L"WorldProj1");
    WorldProj2.Save(profile, L"WorldProj2");
    GarminMapProj.Save(profile, L"GarminMapProj");

    // The recent maps, the black list and the blobs below need their own writers, since their
    // stored forms differ from a plain string.
    ProfileWriteText(profile, Settings, L"GarminRecentMaps", GarminRecentMaps);
    SettingsWriteIdSet(profile, L"MapBlackList", MapBlackList);

    ProfileWriteBlob(profile, Settings, L"GesturesV2", GesturesV2);
    ProfileWriteBlob(profile, Settings, L"ShortcutsV2", ShortcutsV2);

    // Base64 turns arbitrary bytes into plain characters, and the flag keeps them on one line, as
    // a single profile value needs. The encoding must match the decoding at the end of Load.
    ProfileWriteString(profile, Settings, L"ProxyPass", EncodeBase64Blob(ProxyPass, Base64NoLineBreaks));
}

// Lists the two routing diagnostics as INI text, with a line for each one that is set. With only
// RoutingMaxFrameBytes at 4096, the result is the section line followed by
// RoutingMaxFrameBytes=4096. The other diagnostic values do not appear.
std::wstring AppSettings::FormatDiagnostics() const
{
    // Without this test the section heading would be returned alone, and a caller could not use
    // emptiness to tell that nothing is set.
    if (RoutingDumpNextQueue.empty() && RoutingMaxFrameBytes.empty())
        return std::wstring();
    std::wstring text = L"[Diagnostic]\n";
    if (!RoutingDumpNextQueue.empty())
        text += L"RoutingDumpNextQueue=" + RoutingDumpNextQueue + L"\n";
    if (!RoutingMaxFrameBytes.empty())
        text += L"RoutingMaxFrameBytes=" + RoutingMaxFrameBytes + L"\n";
    return text;
}

// The default name is substituted on reading only. The member stays empty and is saved empty, so a
// later change of the default reaches users who entered no name.
std::wstring AppSettings::GetElevGeonamesUsername() const
{
    return ElevGeonamesUsername.empty() ? DefaultGeonamesUsername : ElevGeonamesUsername;
}

// Kept apart from the elevation user name: the two services may use different accounts but share
// one default.
std::wstring AppSettings::GetSearchGeonamesUsername() const
{
    return SearchGeonamesUsername.empty() ? DefaultGeonamesUsername : SearchGeonamesUsername;
}

const AppSettings& DefaultAppSettings()
{
    // Built on the first call and kept until the program ends, so callers may hold the reference.
    // The language makes this initialization thread-safe.
    static const AppSettings defaults;
    return defaults;
}

// Compares two settings objects and returns the hint codes of the categories that differ, without
// duplicates and in ascending numeric order. The result is empty when nothing reportable changed,
// which does not prove the objects equal: NoCategory fields, the recent maps, the black list and
// the diagnostics are not reported.
std::vector<HintCode> ChangedSettingsCategories(const AppSettings& current, const AppSettings& edited)
{
    // The set merges repeated codes: editing both the latitude and the longitude format yields
    // Units once.
    std::set<int> codes;
    // Rows without a category pass through here too, which spares the loops a test of their own.
    const auto note = [&codes](bool differs, int category) {
        if (differs && category != NoCategory)
            codes.insert(category);
    };

    for (const BoolField& entry : BoolFields)
        note(current.*entry.field != edited.*entry.field, entry.category);
    for (const IntField& entry : IntFields)
        note(current.*entry.field != edited.*entry.field, entry.category);
    for (const ColourField& entry : ColourFields)
        note(current.*entry.field != edited.*entry.field, entry.category);
    // An exact comparison, so a tiny difference counts as a change. This is why ReadDouble keeps
    // the unrounded value where the stored text allows it.
    for (const DoubleField& entry : DoubleFields)
        note(current.*entry.field != edited.*entry.field, entry.category);
    for (const StringField& entry : StringFields)
        note(current.*entry.field != edited.*entry.field, entry.category);

    // A new folder matters only if logging is on after the edit. Switching logging on or off is
    // already noted by the NmeaEnableLog row, and the set absorbs the double report.
    note(edited.NmeaEnableLog && current.NmeaLogFolder != edited.NmeaLogFolder, Cat(HintCode::LiveTracking));
    note(current.ElevSources != edited.ElevSources, Cat(HintCode::ElevationSources));
    // The password is compared here because it is not in the string table; the proxy host and user
    // rows report the same category.
    note(current.ProxyPass != edited.ProxyPass, Cat(HintCode::ElevationSources));
    // Compared as a whole, so it depends on the equality operator of GarminMapConfig covering new
    // members as well.
    note(!(current.GarminMap == edited.GarminMap), Cat(HintCode::GarminMaps));
    note(current.GarminMapProj.Differs(edited.GarminMapProj), Cat(HintCode::GarminMaps));
    note(current.GesturesV2 != edited.GesturesV2, Cat(HintCode::Gestures));
    note(current.ShortcutsV2 != edited.ShortcutsV2, Cat(HintCode::Shortcuts));
    // Either world projection raises the one shared code, so the receiver has to refresh both.
    note(current.WorldProj1.Differs(edited.WorldProj1) || current.WorldProj2.Differs(edited.WorldProj2),
         Cat(HintCode::WorldProjections));

    std::vector<HintCode> result;
    for (const int code : codes)
        result.push_back(static_cast<HintCode>(code));
    return result;
}
