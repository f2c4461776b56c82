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

// A text with a maker is made when its topic is first asked for, once; a
// maker that fails leaves the topic to the resources; a later text or maker
// of the topic replaces the one not made yet.
TEST(HelpContentProvider, SourcesAreMadeOnceWhenFirstAskedFor)
{
    FakeResources resources;
    resources.files[L"HELP_TUTORIAL"] = "resource";
    HelpContentProvider provider(L"HELP__CONTENTS", resources.Loader());
    int made = 0;
    const auto maker = [&made](const wchar_t* text) {
        return [&made, text](std::wstring& out) {
            ++made;
            out = text;
            return true;
        };
    };

    ASSERT_TRUE(provider.SetContentSource(L"Help_Menu_Functions", maker(L"# Menu \u00e4")));
    EXPECT_EQ(made, 0);
    std::string text;
    ASSERT_TRUE(provider.GetTopic(text, L"HELP_MENU_FUNCTIONS"));
    EXPECT_EQ(text, "# Menu \xC3\xA4");
    ASSERT_TRUE(provider.GetTopic(text, L"help_menu_functions"));
    EXPECT_EQ(text, "# Menu \xC3\xA4");
    EXPECT_EQ(made, 1);

    // A made text is replaced by the next maker, which waits to be asked.
    provider.SetContentSource(L"HELP_MENU_FUNCTIONS", maker(L"second"));
    EXPECT_EQ(made, 1);
    ASSERT_TRUE(provider.GetTopic(text, L"HELP_MENU_FUNCTIONS"));
    EXPECT_EQ(text, "second");
    EXPECT_EQ(made, 2);

    // A text set later wins over a maker not asked yet, which is never called.
    provider.SetContentSource(L"HELP_MENU_FUNCTIONS", maker(L"third"));
    provider.SetContent(L"HELP_MENU_FUNCTIONS", L"set");
    ASSERT_TRUE(provider.GetTopic(text, L"HELP_MENU_FUNCTIONS"));
    EXPECT_EQ(text, "set");
    EXPECT_EQ(made, 2);

    // A failing maker: the resource, or nothing where there is none.
    provider.SetContentSource(L"HELP_TUTORIAL", [](std::wstring&) { return false; });
    ASSERT_TRUE(provider.GetTopic(text, L"HELP_TUTORIAL"));
    EXPECT_EQ(text, "resource");
    provider.SetContentSource(L"HELP_NONE", [](std::wstring&) { return false; });
    EXPECT_FALSE(provider.GetTopic(text, L"HELP_NONE"));
    EXPECT_FALSE(provider.SetContentSource(L"", maker(L"x")));
}

// A text that follows what it tells of (the key of the map on view) is made
// each time its topic is asked for and never kept; a failing maker leaves
// the topic to the resources that time only; a later text replaces it.
TEST(HelpContentProvider, SourcesMadeEachTimeFollowTheirMaker)
{
    FakeResources resources;
    resources.files[L"HELP_KEY"] = "resource";
    HelpContentProvider provider(L"HELP__CONTENTS", resources.Loader());
    std::wstring now = L"# Key of map A";
    int made = 0;
    ASSERT_TRUE(provider.SetContentSource(
        L"Help_Key",
        [&](std::wstring& out) {
            ++made;
            out = now;
            return !now.empty();
        },
        HelpContentProvider::Made::EachTime));
    EXPECT_EQ(made, 0);
    std::string text;
    ASSERT_TRUE(provider.GetTopic(text, L"HELP_KEY"));
    EXPECT_EQ(text, "# Key of map A");
    now = L"# Key of map B";
    ASSERT_TRUE(provider.GetTopic(text, L"help_key"));
    EXPECT_EQ(text, "# Key of map B");
    now.clear();
    ASSERT_TRUE(provider.GetTopic(text, L"HELP_KEY"));
    EXPECT_EQ(text, "resource");
    now = L"# Key of map C";
    ASSERT_TRUE(provider.GetTopic(text, L"HELP_KEY"));
    EXPECT_EQ(text, "# Key of map C");
    EXPECT_EQ(made, 4);

    provider.SetContent(L"HELP_KEY", L"set");
    ASSERT_TRUE(provider.GetTopic(text, L"HELP_KEY"));
    EXPECT_EQ(text, "set");
    EXPECT_EQ(made, 4);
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
