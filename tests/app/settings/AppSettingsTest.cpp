/*
 * Checks how the settings travel to and from an INI-backed profile: the defaults written to a
 * fresh file, the keys and text forms used, and what loading makes of missing, malformed or
 * out-of-range values. The file-based tests work through a Profile and then look at the settings
 * object, at the raw file text, or at a second settings object filled from a second Profile over
 * the same file. The tests at the end need no file; they cover the diagnostic text, the fallback
 * account name and the list of categories in which two settings objects differ.
 */
#include "app/settings/AppSettings.h"

#include "app/profile/ProfileSetup.h"
#include "geo/base/TextConvert.h"

#include "support/app/profile/ProfileFixtures.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>
#include <vector>

using profiletest::IniValue;
using profiletest::ReadBytes;
using profiletest::ReadUtf16File;
using profiletest::StartsWithSignature;
using profiletest::TempFolder;
using profiletest::WriteBytes;

namespace {

// Gives each test its own temporary folder and INI path. GoogleTest builds a new fixture object
// per test, so no path is carried over from one test to the next.
class AppSettingsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs with a
        // path outside the folder.
        ASSERT_FALSE(folder.Path().empty());
        path = folder.File("Korvalinde.ini");
    }

    // A profile over an INI file holding the text.
    void UseText(Profile& profile, const std::wstring& text)
    {
        // The file has to be written before the profile is opened over it. ASSERT_TRUE returns
        // only from this helper, and it can stand here because the function returns void.
        WriteBytes(path, IniFile::Encode(text));
        ASSERT_TRUE(profile.UseIniFile(path));
    }

    // Reads the file anew on each call, so a check sees what has reached the disk and not what the
    // profile or the settings object still holds.
    std::wstring Stored(std::wstring_view key) const { return IniValue(ReadUtf16File(path), L"Settings", key); }

    TempFolder folder;
    std::string path;
};

TEST_F(AppSettingsTest, AFreshProfileHoldsTheDefaults)
{
    ProfileLocations where; // no program or configuration folder: the explicit path wins
    Profile profile;
    SetupProfile(profile, path, where);
    ASSERT_EQ(profile.GetIniPath(), path);
    AppSettings().Save(profile);

    ASSERT_TRUE(StartsWithSignature(ReadBytes(path)));
    // The values are the exact file texts. Doubles carry six decimals, switches are 0 or 1, and
    // the colour is a signed number: -16777216 is the 32-bit pattern 0xFF000000. The separator is
    // a backslash and a t, not a tab character. An empty binary value still writes its first
    // chunk, the key ending in .0, with nothing after it.
    const struct {
        const wchar_t* key;
        const wchar_t* value;
    } expected[] = {
        {L"Method", L"0"},
        {L"ConcatTrkSeg", L"1"},
        {L"AscDscDist", L"300.000000"},
        {L"AscDscThreshold", L"5.000000"},
        {L"MovingSpeedLimit", L"0.277778"},
        {L"ElevTop50", L"1"},
        {L"ElevSrtm1Local", L"2"},
        {L"ElevSrtm3Local", L"4"},
        {L"ElevGeonamesSrtm3", L"6"},
        {L"ElevGeonamesAstergdem", L"8"},
        {L"ElevGeonamesGtopo30", L"10"},
        {L"ElevOpenElevation", L"13"},
        {L"ElevUsgs", L"14"},
        {L"CopyCsvSeparator", L"\\t"},
        {L"UnitsLatFormat", L"%+.6c"},
        {L"DefaultWptColor", L"-16777216"},
        {L"DownloadServers", L"default"},
        {L"GarminMapDetails", L"75"},
        {L"GarminMapFlags", L"255"},
        {L"MapMouseRButtonKeyCode", L"82"},
        {L"WorldProj1_WorldProjParms", L"+proj=moll +ellps=WGS84 +over +lon_0=0"},
        {L"WorldProj2_WorldProjLonMin", L"-180.000000"},
        {L"GarminMapProj_WorldProjParms", L"+proj=merc +ellps=WGS84 +over +lon_0=0"},
        {L"GarminMapProj_WorldProjShorelines", L"1"},
        {L"ProxyPass", L""},
        {L"MapBlackList.0", L""},
        {L"GarminRecentMaps.0", L""},
        {L"ShortcutsV2.0", L""},
    };
    for (const auto& e : expected)
        EXPECT_EQ(Stored(e.key), e.value) << e.key;
    // Diagnostic values are never written, the fields without a key neither.
    const std::wstring text = ReadUtf16File(path);
    EXPECT_EQ(text.find(L"Diagnostic"), std::wstring::npos);
    EXPECT_EQ(text.find(L"ElevSmoothRadius"), std::wstring::npos);
    // The built-in account name comes from the getters when the field is empty, and saving must
    // not turn that fallback into a stored value.
    EXPECT_EQ(text.find(L"quelmarisk"), std::wstring::npos);
}

TEST_F(AppSettingsTest, SaveWritesEveryKey)
{
    // Checks only that the keys are present. A key renamed by accident fails here even if saving
    // and loading still agree with each other, which a round trip alone would not notice.
    const wchar_t* const keys[] = {
        L"Method", L"ConcatTrkSeg", L"AscDscDist", L"AscDscThreshold", L"AscDscSampleLimit",
        L"SystemOfMeasurement", L"UnitsLatFormat", L"UnitsLonFormat", L"UnitsSwapLatLon", L"CopyCsvSeparator",
        L"CopyCsvHeader", L"FileExportFilterIndex", L"FileImportFilterIndex", L"ActivePropPageIndex",
        L"VisualStyles", L"StartupRestoreWindow", L"StartupRestoreMap", L"StartupRestoreMapPos",
        L"StartupRestorePosHome", L"HomeShowIcon", L"HomeLat", L"HomeLon", L"LabelsShow", L"SheetlinesShow",
        L"SymbolsShow", L"DirectionalArrowsShow", L"MapTipsShow", L"MapDrawItemsTimeout", L"ScaleBarEnable",
        L"DefaultWptColor", L"DefaultRouteColor", L"DefaultTrackColor", L"DefaultTrackLine", L"PosTrackerLook",
        L"PosTrackerColor", L"Top50Dir", L"Top50TileGrid", L"MapAutoSwitch", L"DownloadServers",
        L"DownloadFairUseTileLimit", L"DownloadBitsPerPixel", L"DownloadGotoMap", L"DownloadCalibrate",
        L"CalibQuantizationEnable", L"CalibQuantizationNoOverwrite", L"CalibGotoMap", L"CalibQuantizationTmpDir",
        L"GarminMapPath", L"GarminTypPath", L"GarminTypFilter", L"GarminTileFilter", L"GarminMapDetails",
        L"GarminMapFontScale", L"GarminTypMode", L"GarminMapFlags", L"DeviceComGps", L"DeviceInterface",
        L"DeviceTrackShow", L"DeviceTrackColor", L"DeviceUsbStrict", L"NmeaActive", L"NmeaInterface",
        L"NmeaComPort", L"NmeaBaudRate", L"NmeaIntervalmsec", L"NmeaCenterCursor", L"NmeaShowInfo",
        L"NmeaEnableLog", L"NmeaLogFolder", L"NmeaBacklightOn", L"NmeaTmgThreshold", L"ElevSmoothDownload",
        L"ElevShowWaypoints", L"ElevProximity", L"ElevProximityLimit", L"ElevProximityLabel",
        L"RegEntryElevHistogramInc", L"RegEntryBpmHistogramInc", L"RegEntryCadHistogramInc",
        L"RegEntryPowerHistogramInc", L"ElevTop50", L"ElevGeonamesSrtm3", L"ElevGeonamesAstergdem",
        L"ElevGeonamesGtopo30", L"ElevUsgs", L"ElevSrtm3Local", L"ElevOpenElevation", L"ElevSrtm1Local",
        L"ElevTimeoutSecs", L"ElevGeonamesUsername", L"RegEntrySrtm1Path", L"RegEntrySrtm3Path",
        L"ShadingEnable", L"ShadingMapEnable", L"ShadingAltitude", L"ShadingAzimuth", L"ShadingZFactor",
        L"ShadingQuality", L"RoutingProfileType", L"RoutingProfileFlags", L"RoutingTrackColor",
        L"RoutingTrackLine", L"MapMouseLButtonKeyEnabled", L"MapMouseMButtonKeyEnabled",
        L"MapMouseRButtonKeyEnabled", L"MapMouseLButtonKeyCode", L"MapMouseMButtonKeyCode",
        L"MapMouseRButtonKeyCode", L"MapMouseSnapFlags", L"EscapeMode", L"MouseMoveZoomMode",
        L"SearchNominatim", L"SearchGeonames", L"SearchGeonamesUsername", L"SearchGoogleMaps",
        L"SearchGoogleMapsKey", L"SearchTimeoutSecs", L"ProxyHost", L"ProxyUser", L"ProxyPass", L"UpdateBaseUrl",
        L"FitImportLapToWaypoint", L"FitImportCptToWaypoint", L"FitImportIndoorSupport",
        L"GesturesSetupRecentCmd", L"GesturesEnable", L"ShortcutsSetupRecentCmd", L"ShortcutsEnable",
        L"PrintMapEnable", L"PrintMapPreserveAspectRatio", L"PrintMapTilesX", L"PrintMapTilesY",
        L"PrintElevEnable", L"PrintElevPreserveRange", L"PrintElevPreserveAspectRatio", L"PrintDiagramsEnable",
        L"PrintDiagramsPreserveRange", L"PrintDiagramsPreserveAspectRatio", L"PrintMarginMillimeterLeft",
        L"PrintMarginMillimeterTop", L"PrintMarginMillimeterRight", L"PrintMarginMillimeterBottom",
        L"PrintFooter", L"MovingSpeedLimit",
        // Binary values, as their first chunk.
        L"MapBlackList.0", L"GarminRecentMaps.0", L"GesturesV2.0", L"ShortcutsV2.0",
    };
    Profile profile;
    ASSERT_TRUE(profile.UseIniFile(path));
    AppSettings().Save(profile);
    const std::wstring text = ReadUtf16File(path);
    for (const wchar_t* key : keys)
        EXPECT_NE(IniValue(text, L"Settings", key), L"<missing>") << key;
    // Three projections with seven fields each give 21 keys, such as WorldProj1_WorldProjParms.
    for (const wchar_t* prefix : {L"WorldProj1", L"WorldProj2", L"GarminMapProj"}) {
        for (const wchar_t* field : {L"WorldProjParms", L"WorldProjLonMin", L"WorldProjLonMax", L"WorldProjLatMin",
                                     L"WorldProjLatMax", L"WorldProjGraticule", L"WorldProjShorelines"}) {
            const std::wstring key = std::wstring(prefix) + L"_" + field;
            EXPECT_NE(IniValue(text, L"Settings", key), L"<missing>") << key;
        }
    }
}

TEST_F(AppSettingsTest, AnEmptyProfileGivesTheDefaultsAndSurvivesSaveAndLoad)
{
    Profile profile;
    ASSERT_TRUE(profile.UseIniFile(path));
    AppSettings settings;
    // Nothing has been written to the path yet, so each value loaded here is a fallback.
    settings.Load(profile);
    EXPECT_EQ(settings, DefaultAppSettings());

    settings.Save(profile);
    // A second Profile is used so that the values have to come from the file and not from anything
    // the first one holds in memory.
    Profile reread;
    ASSERT_TRUE(reread.UseIniFile(path));
    AppSettings loaded;
    loaded.Load(reread);
    EXPECT_EQ(loaded, DefaultAppSettings());
}

TEST_F(AppSettingsTest, ChangedValuesOfEveryKindSurviveSaveAndLoad)
{
    AppSettings settings;
    settings.Method = 2;
    settings.ConcatTrkSeg = false;
    // Six decimals are the limit for a value that has to come back equal, since doubles are stored
    // that way: 47.1234567 would be written as 47.123457 and fail the comparison.
    settings.HomeLat = 47.123456;
    settings.HomeLon = -11.5;
    settings.MovingSpeedLimit = 0.75;
    settings.DefaultTrackColor = 0x00FF8040;
    settings.UnitsLatFormat = L"%H%D %m";
    settings.Top50Dir = L"/karten/\u00F6sterreich";
    settings.CopyCsvSeparator = L" ";
    // The eight values all differ, so a source that is read from another one's key would show.
    settings.ElevSources = {3, 2, 5, 4, 7, 6, 9, 8};
    settings.WorldProj2.parameters = L"+proj=robin";
    settings.WorldProj2.latMax = 80.25;
    settings.WorldProj2.graticule = false;
    settings.GarminMap.mapPath = L"/maps/a.img|/maps/b";
    settings.GarminMap.flags = 7;
    // The length is given because the text contains null characters, and a plain literal would end
    // after Alps. It counts 4 + 1 + 11 + 2 = 18 characters, the two closing nulls included.
    settings.GarminRecentMaps = std::wstring(L"Alps\0/maps/a.img\0\0", 18);
    settings.MapBlackList = {1, 0xFFFFFFFFFFFFFFFFull};
    settings.GesturesV2 = ByteString(1500, 0x5A);
    settings.ShortcutsV2 = {1, 0, 0, 0, 0, 0, 0, 0};
    // The equals sign also separates key and value in an INI line, and the umlaut and the euro
    // sign lie outside ASCII.
    settings.ProxyPass = L"p\u00E4ss \u20AC=";

    Profile profile;
    ASSERT_TRUE(profile.UseIniFile(path));
    settings.Save(profile);

    Profile reread;
    ASSERT_TRUE(reread.UseIniFile(path));
    AppSettings loaded;
    loaded.Load(reread);
    EXPECT_EQ(loaded, settings);
    // The password is not kept as plain text.
    EXPECT_EQ(Stored(L"ProxyPass"), EncodeBase64Blob(settings.ProxyPass, Base64NoLineBreaks));
}

TEST_F(AppSettingsTest, AChangedMovePauseThresholdIsKept)
{
    AppSettings settings;
    settings.MovingSpeedLimit = 0.5;
    Profile profile;
    ASSERT_TRUE(profile.UseIniFile(path));
    settings.Save(profile);
    EXPECT_EQ(Stored(L"MovingSpeedLimit"), L"0.500000");

    Profile reread;
    ASSERT_TRUE(reread.UseIniFile(path));
    AppSettings loaded;
    loaded.Load(reread);
    // 0.5 has an exact binary form and fits in six decimals, so the loaded number can be compared
    // for equality.
    EXPECT_EQ(loaded.MovingSpeedLimit, 0.5);
}

TEST_F(AppSettingsTest, StoredValuesAreReadByTheirRules)
{
    Profile profile;
    UseText(profile, L"[Settings]\r\n"
                     L"Method=5\r\n"
                     L"SystemOfMeasurement=7\r\n"
                     L"DefaultTrackLine=-1\r\n"
                     L"RoutingTrackLine=1\r\n"
                     L"DeviceInterface=4\r\n"
                     L"NmeaInterface=3\r\n"
                     L"HomeLat=abc\r\n"
                     L"HomeLon=8.5xyz\r\n"
                     L"ConcatTrkSeg=5\r\n"
                     L"MapAutoSwitch=0\r\n"
                     L"PosTrackerColor=255\r\n"
                     L"ShortcutsV2.0=\r\n"
                     L"GesturesV2.0=BAAA\r\n"
                     L"[Diagnostic]\r\n"
                     L"RoutingMaxFrameBytes=1000000\r\n");
    AppSettings settings;
    settings.Load(profile);

    const auto d = [](auto value) { return static_cast<double>(value); };
    // Out-of-range numbers are treated field by field: the measurement system is clamped, 7 to 1,
    // while Method falls from 5 to 0 and a track line of -1 becomes 2. Text is read as far as it
    // is a number, so 8.5xyz gives 8.5 and abc gives 0. A switch is on for 5, as for 1, and is
    // saved as 1 below.
    const struct {
        const char* what;
        double actual;
        double expected;
    } cases[] = {
        {"Method=5", d(settings.Method), 0},
        {"SystemOfMeasurement=7", d(settings.SystemOfMeasurement), 1},
        {"DefaultTrackLine=-1", d(settings.DefaultTrackLine), 2},
        {"RoutingTrackLine=1", d(settings.RoutingTrackLine), 1},
        {"DeviceInterface=4", d(settings.DeviceInterface), 1},
        {"NmeaInterface=3", d(settings.NmeaInterface), 0},
        {"HomeLat=abc", d(settings.HomeLat), 0.0},
        {"HomeLon=8.5xyz", d(settings.HomeLon), 8.5},
        {"ConcatTrkSeg=5", d(settings.ConcatTrkSeg), 1},
        {"MapAutoSwitch=0", d(settings.MapAutoSwitch), 0},
        {"PosTrackerColor=255", d(settings.PosTrackerColor), 255},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.actual, c.expected) << c.what;
    // With no makers passed to Load, an empty shortcut value counts as the built-in set.
    EXPECT_TRUE(settings.UsesBuiltInShortcuts());
    EXPECT_EQ(settings.GesturesV2, (ByteString{0x01, 0x00}));
    EXPECT_EQ(settings.RoutingMaxFrameBytes, L"1000000");

    // Saving writes the values as they were read.
    settings.Save(profile);
    // The file now holds the corrected values: Method=5 has become 0, and a later load has nothing
    // left to correct.
    EXPECT_EQ(Stored(L"Method"), L"0");
    EXPECT_EQ(Stored(L"SystemOfMeasurement"), L"1");
    EXPECT_EQ(Stored(L"DefaultTrackLine"), L"2");
    EXPECT_EQ(Stored(L"DeviceInterface"), L"1");
    EXPECT_EQ(Stored(L"NmeaInterface"), L"0");
    EXPECT_EQ(Stored(L"HomeLat"), L"0.000000");
    EXPECT_EQ(Stored(L"HomeLon"), L"8.500000");
    EXPECT_EQ(Stored(L"ConcatTrkSeg"), L"1");
    // Save does not write diagnostic values, so this line must have been left in place from the
    // text given above.
    EXPECT_EQ(IniValue(ReadUtf16File(path), L"Diagnostic", L"RoutingMaxFrameBytes"), L"1000000");
}

TEST_F(AppSettingsTest, NegativeValuesClampOrBecomeDotted)
{
    Profile profile;
    // -3 is clamped to the lower end, 0, and a line style of 9 becomes 2 just as -1 does in the
    // test above; Method=2 is in range and stays.
    UseText(profile, L"[Settings]\r\nSystemOfMeasurement=-3\r\nMethod=2\r\nRoutingTrackLine=9\r\n");
    AppSettings settings;
    settings.Load(profile);
    EXPECT_EQ(settings.SystemOfMeasurement, 0);
    EXPECT_EQ(settings.Method, 2);
    EXPECT_EQ(settings.RoutingTrackLine, 2);
}

TEST_F(AppSettingsTest, EmptyBlobsBecomeTheBuiltInSetsThroughTheMakers)
{
    const ByteString builtInShortcuts{1, 0, 0, 0, 1, 0, 0, 0, 0x08, 0x4E, 0x00, 0x01, 0x9C};
    const ByteString builtInGestures{0xAB, 0xCD};
    SettingsBlobDefaults makers;
    // The makers hold references to the two byte strings, which therefore have to outlive each
    // Load that uses them.
    makers.makeDefaultShortcutBlob = [&](ByteString& blob) { blob = builtInShortcuts; };
    makers.loadDefaultGestureBlob = [&](ByteString& blob) { blob = builtInGestures; };

    Profile profile;
    // The shortcut key is present but empty and the gesture key is missing; both cases must reach
    // their maker.
    UseText(profile, L"[Settings]\r\nShortcutsV2.0=\r\n");
    AppSettings settings;
    settings.Load(profile, makers);
    EXPECT_EQ(settings.ShortcutsV2, builtInShortcuts);
    EXPECT_EQ(settings.GesturesV2, builtInGestures);
    // Once the maker has filled the blob, the settings no longer count as using the built-in set,
    // even though the bytes are the built-in ones.
    EXPECT_FALSE(settings.UsesBuiltInShortcuts());

    // A stored set is kept.
    ProfileWriteBlob(profile, L"Settings", L"ShortcutsV2", ByteString{1, 0, 0, 0, 0, 0, 0, 0});
    // The same object is loaded again, so the stored bytes must replace the ones the maker
    // supplied before.
    settings.Load(profile, makers);
    EXPECT_EQ(settings.ShortcutsV2, (ByteString{1, 0, 0, 0, 0, 0, 0, 0}));
}

TEST_F(AppSettingsTest, DoublesAreStoredWithAPointInEveryLocale)
{
    AppSettings settings;
    settings.HomeLat = 47.5;
    settings.ShadingZFactor = 1.25;
    Profile profile;
    ASSERT_TRUE(profile.UseIniFile(path));
    settings.Save(profile);
    EXPECT_EQ(Stored(L"HomeLat"), L"47.500000");
    EXPECT_EQ(Stored(L"ShadingZFactor"), L"1.250000");
    EXPECT_EQ(Stored(L"GarminMapProj_WorldProjLatMin"), L"-90.000000");
}

TEST_F(AppSettingsTest, InfiniteDoublesLoadAsTheDefaultAndAreNotSavedBack)
{
    Profile profile;
    // Infinity comes in by three routes: two spellings, one of them negative, and 1e999, which is
    // beyond the largest double of about 1.8e308.
    UseText(profile, L"[Settings]\r\nAscDscDist=-Infinity\r\nHomeLat=inf\r\nShadingZFactor=1e999\r\n");
    AppSettings settings;
    settings.Load(profile);
    const AppSettings defaults;
    EXPECT_EQ(settings.AscDscDist, defaults.AscDscDist);
    EXPECT_EQ(settings.HomeLat, defaults.HomeLat);
    EXPECT_EQ(settings.ShadingZFactor, defaults.ShadingZFactor);
    settings.Save(profile);
    EXPECT_EQ(Stored(L"AscDscDist"), L"300.000000");
    EXPECT_EQ(Stored(L"HomeLat"), L"0.000000");
}

TEST(AppSettingsTextTest, FormatDiagnostics)
{
    AppSettings settings;
    EXPECT_EQ(settings.FormatDiagnostics(), L"");
    settings.RoutingMaxFrameBytes = L"1000000";
    EXPECT_EQ(settings.FormatDiagnostics(), L"[Diagnostic]\nRoutingMaxFrameBytes=1000000\n");
    settings.RoutingDumpNextQueue = L"1";
    // The order of the lines is fixed and does not follow the assignments: RoutingDumpNextQueue
    // was set last but comes first. An empty field gives no line, and with none set the heading is
    // left out too.
    EXPECT_EQ(settings.FormatDiagnostics(), L"[Diagnostic]\nRoutingDumpNextQueue=1\nRoutingMaxFrameBytes=1000000\n");
}

TEST(AppSettingsTextTest, GeonamesAccountsFallBackToTheBuiltInOne)
{
    AppSettings settings;
    EXPECT_EQ(settings.GetElevGeonamesUsername(), L"quelmarisk");
    EXPECT_EQ(settings.GetSearchGeonamesUsername(), L"quelmarisk");
    // Each account falls back by itself: giving the search a name leaves the elevation one on the
    // built-in name.
    settings.SearchGeonamesUsername = L"me";
    EXPECT_EQ(settings.GetSearchGeonamesUsername(), L"me");
    EXPECT_EQ(settings.GetElevGeonamesUsername(), L"quelmarisk");
}

TEST(AppSettingsCategoriesTest, EachChangeNamesItsCategories)
{
    using H = HintCode;
    // The expected list is compared with its order, which does not follow the edits: one case
    // changes the relief before the mouse, yet MouseButtons comes first. A new log folder counts
    // only when the edited settings have logging on.
    const struct {
        const char* what;
        std::function<void(AppSettings&)> change;
        std::vector<HintCode> expected;
    } cases[] = {
        {"nothing", [](AppSettings&) {}, {}},
        {"home and units", [](AppSettings& s) { s.HomeLat = 1.0; s.SystemOfMeasurement = 1; },
         {H::HomePosition, H::Units}},
        {"proxy password", [](AppSettings& s) { s.ProxyPass = L"x"; }, {H::ElevationSources}},
        {"one source word", [](AppSettings& s) { s.ElevSources[3] = 1; }, {H::ElevationSources}},
        {"log folder, logging off", [](AppSettings& s) { s.NmeaLogFolder = L"/log"; }, {}},
        {"log folder, logging on", [](AppSettings& s) { s.NmeaLogFolder = L"/log"; s.NmeaEnableLog = true; },
         {H::LiveTracking}},
        {"no category", [](AppSettings& s) { s.AscDscSampleLimit = 5; s.RoutingTrackColor = 1; s.VisualStyles = false;
                                             s.MovingSpeedLimit = 1.0; s.MapBlackList = {4}; },
         {}},
        {"tile grid", [](AppSettings& s) { s.Top50TileGrid = true; }, {H::RasterMaps}},
        {"garmin detail", [](AppSettings& s) { s.GarminMap.details = 50; }, {H::GarminMaps}},
        {"garmin projection", [](AppSettings& s) { s.GarminMapProj.lonMin = -10.0; }, {H::GarminMaps}},
        {"overview projection", [](AppSettings& s) { s.WorldProj2.graticule = false; }, {H::WorldProjections}},
        {"shortcut set", [](AppSettings& s) { s.ShortcutsV2 = {1}; }, {H::Shortcuts}},
        {"gestures off", [](AppSettings& s) { s.GesturesEnable = false; }, {H::Gestures}},
        {"labels and arrows", [](AppSettings& s) { s.LabelsShow = false; s.DirectionalArrowsShow = false; },
         {H::ItemStyle, H::MapDrawing}},
        {"relief and mouse", [](AppSettings& s) { s.ShadingZFactor = 3.0; s.MouseMoveZoomMode = 1; },
         {H::MouseButtons, H::ReliefShading}},
        {"fit import", [](AppSettings& s) { s.FitImportIndoorSupport = false; }, {H::ImportOptions}},
    };
    const AppSettings current;
    for (const auto& c : cases) {
        // Each case starts from a fresh copy of the defaults, so a change can show only if its
        // value differs from the default; HomeLat, for one, goes from 0 to 1.0.
        AppSettings edited = current;
        c.change(edited);
        EXPECT_EQ(ChangedSettingsCategories(current, edited), c.expected) << c.what;
    }
}

TEST(AppSettingsCategoriesTest, ANotANumberAlwaysCountsAsAChange)
{
    AppSettings current;
    current.HomeLat = std::numeric_limits<double>::quiet_NaN();
    const AppSettings edited = current;
    // A NaN is unequal even to itself, so an exact copy still reports the home position as
    // changed.
    EXPECT_EQ(ChangedSettingsCategories(current, edited), std::vector<HintCode>{HintCode::HomePosition});
}

} // namespace
