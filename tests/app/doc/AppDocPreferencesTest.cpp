// The document's side of the Preferences sheet and of the Garmin map
// configurations: the copy the sheet edits, the remembered page, the
// categories broadcast on OK, and a Garmin map dropped on the window.
#include "DocTestSupport.h"

#include "app/commands/CommandIds.h"
#include "support/TestSupport.h"

#include <filesystem>
#include <system_error>

namespace kvtest {
namespace {

class AppDocPreferencesTest : public DocTest {
protected:
    std::vector<HintCode> Codes() const
    {
        std::vector<HintCode> codes;
        for (const RecordingView::Received& r : view.received)
            codes.push_back(r.code);
        return codes;
    }
};

TEST_F(AppDocPreferencesTest, TheRememberedPageChangesOnlyOnOk)
{
    doc->GetSettingsForUpdate().ActivePropPageIndex = 4;
    // Cancel on page 9: the copy is thrown away, the page with it.
    ui.editPreferences = [](AppSettings& copy) {
        copy.SystemOfMeasurement = 1;
        return 9;
    };
    ui.preferencesOk = {false};
    doc->OnCommand(CmdId::OptionsPreferences);
    EXPECT_EQ(doc->GetSettings().ActivePropPageIndex, 4);
    EXPECT_EQ(doc->GetSettings().SystemOfMeasurement, 0);
    EXPECT_TRUE(view.received.empty());
    EXPECT_EQ(ui.repaints, 0);

    // OK on page 9: opening again starts there.
    ui.preferencesOk = {true};
    doc->OnCommand(CmdId::OptionsPreferences);
    EXPECT_EQ(doc->GetSettings().ActivePropPageIndex, 9);
    EXPECT_EQ(ui.repaints, 1);
    ui.editPreferences = nullptr;
    doc->OnCommand(CmdId::OptionsPreferences);
    EXPECT_EQ(ui.preferencesOpenedAt, (std::vector<int>{4, 4, 9}));

    DocCommandState state;
    ASSERT_TRUE(doc->UpdateCommandState(CmdId::OptionsPreferences, state));
    EXPECT_TRUE(state.enabled);
}

TEST_F(AppDocPreferencesTest, OkBroadcastsOnlyTheCategoriesThatChanged)
{
    ui.editPreferences = [](AppSettings& copy) {
        copy.SystemOfMeasurement = 1;
        return 2;
    };
    ui.preferencesOk = {true};
    doc->ShowPreferences(2);
    EXPECT_EQ(Codes(), std::vector<HintCode>{HintCode::Units});
    EXPECT_EQ(doc->GetSettings().SystemOfMeasurement, 1);
}

TEST_F(AppDocPreferencesTest, TheMapListAsksForTheGarminMapPageOnce)
{
    doc->GetSettingsForUpdate().ActivePropPageIndex = 1;
    EXPECT_TRUE(doc->ApplyMapConfig(nullptr));
    EXPECT_EQ(ui.postedCommands, std::vector<unsigned>{CmdId::OptionsPreferences});
    EXPECT_TRUE(ui.preferencesOpenedAt.empty()); // not before the posted command runs
    doc->OnCommand(CmdId::OptionsPreferences);
    doc->OnCommand(CmdId::OptionsPreferences);
    EXPECT_EQ(ui.preferencesOpenedAt, (std::vector<int>{5, 1}));
    EXPECT_EQ(doc->GetPreferencesStartPage(), -1);
}

TEST_F(AppDocPreferencesTest, AConfigurationFromTheListBecomesCurrent)
{
    GarminMapConfig config;
    config.mapPath = L"/maps/alps.img";
    config.details = 40;
    EXPECT_TRUE(doc->ApplyMapConfig(&config));
    EXPECT_EQ(doc->GetSettings().GarminMap, config);
    EXPECT_EQ(Codes(), std::vector<HintCode>{HintCode::GarminMaps});
    EXPECT_EQ(ui.postedCommands, std::vector<unsigned>{CmdId::MapGarminMap});
    GarminMapConfig read;
    EXPECT_FALSE(doc->GetMapConfig(nullptr));
    EXPECT_TRUE(doc->GetMapConfig(&read));
    EXPECT_EQ(read, config);
    doc->GetSettingsForUpdate().GarminRecentMaps = L"a|b";
    EXPECT_EQ(doc->GetRecentMapConfigs(), L"a|b");
}

TEST_F(AppDocPreferencesTest, ADroppedGarminMap)
{
    const std::filesystem::path town = TestDataPath("data/garmin/townutf8.img");
    // Under its own name, a link and a copy named in lower case.
    std::filesystem::copy_file(town, File("TOWN.IMG"));
    std::filesystem::create_symlink(File("TOWN.IMG"), File("link.img"));
    std::filesystem::copy_file(town, File("other.img"));
    const std::wstring notAMap = Put("fake.img", "not a map at all");

    EXPECT_FALSE(doc->OpenDroppedMap(TestDataPath("data/garmin/t.txt").wstring()));
    EXPECT_FALSE(doc->OpenDroppedMap(notAMap));
    EXPECT_TRUE(ui.postedCommands.empty());

    doc->GetSettingsForUpdate().GarminMap.details = 20;
    EXPECT_TRUE(doc->OpenDroppedMap(WFile("TOWN.IMG")));
    GarminMapConfig expected;
    expected.mapPath = WFile("TOWN.IMG");
    EXPECT_EQ(doc->GetSettings().GarminMap, expected); // details 75, font 100, TYP mode 1, flags 255
    EXPECT_EQ(ui.postedCommands, std::vector<unsigned>{CmdId::MapGarminMap});

    // The same file again, by a link or a relative name: handled, nothing changes.
    view.received.clear();
    doc->GetSettingsForUpdate().GarminMap.details = 30;
    EXPECT_TRUE(doc->OpenDroppedMap(WFile("link.img")));
    std::error_code error;
    const std::filesystem::path cwd = std::filesystem::current_path(error);
    std::filesystem::current_path(File(""), error);
    EXPECT_TRUE(doc->OpenDroppedMap(L"./TOWN.IMG"));
    std::filesystem::current_path(cwd, error);
    EXPECT_EQ(doc->GetSettings().GarminMap.details, 30);
    EXPECT_TRUE(view.received.empty());
    EXPECT_EQ(ui.postedCommands.size(), 1u);

    // A relative name of another map becomes a full path.
    std::filesystem::current_path(File(""), error);
    EXPECT_TRUE(doc->OpenDroppedMap(L"other.img"));
    std::filesystem::current_path(cwd, error);
    EXPECT_EQ(doc->GetSettings().GarminMap.mapPath, WFile("other.img"));
    EXPECT_EQ(ui.postedCommands.size(), 2u);
}

} // namespace
} // namespace kvtest
