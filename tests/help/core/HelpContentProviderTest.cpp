#include "help/core/HelpContentProvider.h"
#include "help/core/HelpContextMap.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

// Resources by name ("#305" for HTML resource 305), and how often each was read.
struct FakeResources {
    std::map<std::wstring, std::string> files;
    int reads = 0;

    HelpContentProvider::ResourceLoader Loader()
    {
        return [this](std::string& bytes, const std::wstring& topic, unsigned id) {
            ++reads;
            const auto found = files.find(topic.empty() ? L"#" + std::to_wstring(id) : topic);
            if (found == files.end())
                return false;
            bytes = found->second;
            return true;
        };
    }
};

} // namespace

TEST(HelpContentProvider, RunTimeTextsWinWithoutRegardToCase)
{
    FakeResources resources;
    resources.files[L"HELP_TUTORIAL"] = "resource";
    HelpContentProvider provider(L"HELP__CONTENTS", resources.Loader());

    std::string text;
    EXPECT_FALSE(provider.GetTopic(text, L"HELP_MENU_FUNCTIONS"));
    EXPECT_TRUE(provider.SetContent(L"help_menu_functions", L"# Menu \u00e4"));
    ASSERT_TRUE(provider.GetTopic(text, L"HELP_MENU_FUNCTIONS"));
    EXPECT_EQ(text, "# Menu \xC3\xA4");

    ASSERT_TRUE(provider.GetTopic(text, L"HELP_TUTORIAL"));
    EXPECT_EQ(text, "resource");
    provider.SetContent(L"Help_Tutorial", L"replaced");
    ASSERT_TRUE(provider.GetTopic(text, L"HELP_TUTORIAL"));
    EXPECT_EQ(text, "replaced");

    EXPECT_FALSE(provider.SetContent(L"", L"x"));
    std::wstring home;
    ASSERT_TRUE(provider.GetHomeTopic(home));
    EXPECT_EQ(home, L"HELP__CONTENTS");
}

TEST(HelpContentProvider, HtmlResourcesNeverComeFromRunTimeTexts)
{
    FakeResources resources;
    resources.files[L"#305"] = "<html></html>";
    HelpContentProvider provider(L"HELP__CONTENTS", resources.Loader());
    provider.SetContent(L"305", L"not the template");
    std::string text;
    ASSERT_TRUE(provider.GetHtmlResource(text, 305));
    EXPECT_EQ(text, "<html></html>");
    EXPECT_FALSE(provider.GetHtmlResource(text, 306));
}

TEST(HelpContentProvider, Utf8SignatureIsDropped)
{
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"\xEF\xBB\xBF# Title", "# Title"},
        {"\xEF\xBB\xBF", ""},
        {"\xEF\xBB", "\xEF\xBB"},
        {"x", "x"},
        {"", ""},
    };
    for (const auto& [stored, served] : cases) {
        FakeResources resources;
        resources.files[L"HELP_X"] = stored;
        HelpContentProvider provider(L"HELP__CONTENTS", resources.Loader());
        std::string text = "?";
        ASSERT_TRUE(provider.GetTopic(text, L"HELP_X"));
        EXPECT_EQ(text, served);
    }
}

TEST(HelpContextMap, IdsFindTheirTopics)
{
    const HelpContextMap map;
    const std::vector<std::pair<std::uint64_t, const wchar_t*>> cases = {
        {0x20080, L"HELP__CONTENTS"},
        {0x20107, L"HELP_COURSE_WIZARD"},
        {0x20091, L"HELP_ELEVATION_TUTORIAL"},
        {0x27005, L"HELP_IMPORT_EXPORT"},
        {0x200BE, L"HELP_RASTER_MAP"},
        {0x20086, L"HELP_WAYPOINTS_ROUTES_TRACKS"},
    };
    for (const auto& [id, topic] : cases) {
        std::wstring found;
        ASSERT_TRUE(map.FindTopic(found, id)) << id;
        EXPECT_EQ(found, topic);
    }
    std::wstring found = L"unchanged";
    EXPECT_FALSE(map.FindTopic(found, 0x20000));
    EXPECT_EQ(found, L"unchanged");
    EXPECT_EQ(map.Entries().size(), 26u);
}
