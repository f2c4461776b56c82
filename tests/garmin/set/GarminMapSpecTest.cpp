/*
 * Checks how a map specification, paths separated by bars and optionally quoted, is split into
 * items, and how these items are then used. Parsing yields all items or none. Each item is sorted
 * by what its path names on disk, and the first one supplies the folder that replaces the map
 * folder placeholder in other paths.
 */
#include "garmin/set/GarminMapSpec.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::wstring Data(const char* name) { return kvtest::TestDataPath(std::string("data/garmin/") + name).wstring(); }

} // namespace

TEST(GarminMapSpecTest, ParsesItemsAndReportsWhereItStopped)
{
    struct Case {
        const wchar_t* text;
        bool ok;
        std::size_t position;  // of the error
        std::vector<std::wstring> paths;
    };
    // Positions count characters from zero. In "/a.img||/b.img" the second bar, at 7, stands where
    // a path is due; an unclosed quote or a trailing bar is reported at the end of the text.
    const Case cases[] = {
        {L" /a/b.img |\"/my maps \"", true, 0, {L"/a/b.img", L"/my maps"}},
        {L"", true, 0, {}},
        {L"   ", true, 0, {}},
        {L"\"   \"", true, 0, {}},
        {L"/a.img|", false, 7, {}},
        {L"|/a.img", false, 0, {}},
        {L"/a.img||/b.img", false, 7, {}},
        {L"\"/a.img\"/b.img", false, 8, {}},
        {L"/a\"b.img", false, 2, {}},
        {L"\"/a|b\"", false, 3, {}},
        {L"\"/a.img", false, 7, {}},
    };
    for (const Case& c : cases) {
        GarminMapSpec spec;
        // No case expects 999, so a failure that leaves the position unset is noticed.
        std::size_t position = 999;
        EXPECT_EQ(spec.Parse(c.text, &position), c.ok) << testing::PrintToString(std::wstring(c.text));
        if (!c.ok) {
            EXPECT_EQ(position, c.position) << testing::PrintToString(std::wstring(c.text));
        }
        std::vector<std::wstring> paths;
        for (const auto& item : spec.Items())
            paths.push_back(item.path);
        // After an error the list is empty, even if the first path was good.
        EXPECT_EQ(paths, c.paths) << testing::PrintToString(std::wstring(c.text));
    }
}

TEST(GarminMapSpecTest, ItemKindsAndMapFolder)
{
    const std::wstring folder = Data("folder");
    const std::wstring file = Data("town6.img");
    GarminMapSpec spec(L"\"" + folder + L"\" | " + file + L" | /nowhere/x.img");
    ASSERT_EQ(spec.Items().size(), 3u);
    EXPECT_EQ(spec.Items()[0].kind, GarminMapSpec::Folder);
    EXPECT_EQ(spec.Items()[1].kind, GarminMapSpec::File);
    EXPECT_EQ(spec.Items()[2].kind, GarminMapSpec::Missing);
    // Any letter case of the placeholder; the rest of the path as typed.
    EXPECT_EQ(spec.ExpandMapDir(L"<MapDir>/Styles.TYP"), folder + L"/Styles.TYP");
    EXPECT_EQ(spec.ExpandMapDir(L"/Other/Styles.TYP"), L"/Other/Styles.TYP");
    GarminMapSpec fileFirst(file);
    // When the first item is a file, its folder is used.
    EXPECT_EQ(fileFirst.ExpandMapDir(L"<mapdir>/a.typ"), file.substr(0, file.rfind(L'/')) + L"/a.typ");
    EXPECT_EQ(GarminMapSpec().ExpandMapDir(L"<mapdir>/a.typ"), L"<mapdir>/a.typ");
}
