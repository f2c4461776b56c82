/*
 * Checks how a list of title and URL pairs becomes one line of text and is read back. Each field
 * is followed by a comma; a comma inside a field is written as %2C and a percent sign as %25, so
 * the text can be split before it is decoded. The word "default" alone stands for the four
 * built-in entries. Lists are compared whole, in order, through Entries.
 */
#include "raster/download/DownloadServerList.h"

#include <gtest/gtest.h>

namespace {

std::vector<DownloadServer> Entries(const DownloadServerList& list)
{
    std::vector<DownloadServer> out;
    for (std::size_t i = 0; i < list.GetCount(); ++i)
        out.push_back(list.GetAt(i));
    return out;
}

TEST(DownloadServerList, TheBuiltInListIsWrittenAsDefaultUntilAnEntryChanges)
{
    DownloadServerList list;
    ASSERT_TRUE(list.Parse(L"default"));
    ASSERT_EQ(list.GetCount(), 4u);
    EXPECT_EQ(list.GetAt(0).title, L"Google Maps (normal, EN)");
    EXPECT_EQ(list.GetAt(3).title, L"Google Maps (terrain, EN)");
    for (std::size_t i = 0; i < 4; ++i) {
        const std::wstring& url = list.GetAt(i).url;
        // rfind with position 0 can match only at the start, so this is a test for a prefix.
        EXPECT_EQ(url.rfind(L"http://", 0), 0u) << i;
        EXPECT_NE(url.find(L"&x={{x}}&y={{y}}&z={{z}}"), std::wstring::npos) << i;
    }
    EXPECT_NE(list.GetAt(1).url.find(L"/vt/lyrs=s&hl=en&"), std::wstring::npos);
    EXPECT_EQ(list.Serialize(), L"default");

    // One changed title: all four entries are written out, and read back.
    DownloadServerList changed;
    // The URL stays the same; a different title alone must end the short form.
    changed.Add({L"Mine", list.GetAt(0).url});
    for (std::size_t i = 1; i < 4; ++i)
        changed.Add(list.GetAt(i));
    const std::wstring text = changed.Serialize();
    EXPECT_EQ(text.rfind(L"Mine," + list.GetAt(0).url + L",Google Maps (satellite%2C EN),", 0), 0u) << text;
    EXPECT_EQ(text.back(), L',');
    DownloadServerList back;
    ASSERT_TRUE(back.Parse(text.c_str()));
    EXPECT_EQ(Entries(back), Entries(changed));
}

TEST(DownloadServerList, CommasAndPercentSignsSurviveTheRoundTrip)
{
    DownloadServerList list;
    // The URL already holds the characters %2C. They are written as %252C and decoded once, so
    // they come back as %2C and not as a comma.
    list.Add({L"A, B 100%", L"http://h/%2C/{{z}},x"});
    const std::wstring text = list.Serialize();
    EXPECT_EQ(text, L"A%2C B 100%25,http://h/%252C/{{z}}%2Cx,");
    DownloadServerList back;
    ASSERT_TRUE(back.Parse(text.c_str()));
    EXPECT_EQ(Entries(back), Entries(list));
}

TEST(DownloadServerList, ParsesWhatCanBeRead)
{
    // Fields are taken in pairs and a last one without a partner is dropped: "a,b,c" gives one
    // entry. "default" counts only as the exact, whole text.
    struct Case {
        const wchar_t* text;
        std::vector<DownloadServer> expected;
    } const cases[] = {
        {L"x,y", {{L"x", L"y"}}},
        {L"x,y,", {{L"x", L"y"}}},
        {L"x", {}},
        {L"", {}},
        {L",,", {{L"", L""}}},
        {L"a,b,c", {{L"a", L"b"}}},
        {L"a,b,c,d,", {{L"a", L"b"}, {L"c", L"d"}}},
        {L"defaults", {}},
        {L"Default", {}},
        {L"default,", {{L"default", L""}}},
    };
    for (const Case& c : cases) {
        DownloadServerList list;
        // The old entry shows that Parse replaces the list, even where nothing can be read.
        list.Add({L"old", L"old"});
        ASSERT_TRUE(list.Parse(c.text)) << c.text;
        EXPECT_EQ(Entries(list), c.expected) << c.text;
    }
}

TEST(DownloadServerList, NoTextLeavesTheListAlone)
{
    DownloadServerList list;
    list.Add({L"a", L"b"});
    // Unlike an empty text, which empties the list and returns true, a null pointer is a failure.
    EXPECT_FALSE(list.Parse(nullptr));
    EXPECT_EQ(list.GetCount(), 1u);
}

} // namespace
