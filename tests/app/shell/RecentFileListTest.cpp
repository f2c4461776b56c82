#include "app/shell/RecentFileList.h"

#include "app/profile/Profile.h"
#include "support/app/profile/ProfileFixtures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::wstring> Entries(const RecentFileList& list)
{
    std::vector<std::wstring> names;
    for (int i = 0; i < list.GetSize(); ++i)
        names.push_back(list[i]);
    return names;
}

TEST(RecentFileListTest, AddKeepsNewestFirstWithoutDuplicatesAndDropsTheOldest)
{
    RecentFileList list(3);
    list.Add(L"/a.gpx");
    list.Add(L"/b.gpx");
    EXPECT_EQ(Entries(list), (std::vector<std::wstring>{L"/b.gpx", L"/a.gpx", L""}));
    list.Add(L"/a.gpx");
    EXPECT_EQ(Entries(list), (std::vector<std::wstring>{L"/a.gpx", L"/b.gpx", L""}));
    list.Add(L"/c.gpx");
    list.Add(L"/d.gpx");
    EXPECT_EQ(Entries(list), (std::vector<std::wstring>{L"/d.gpx", L"/c.gpx", L"/a.gpx"}));
    // File names differ by case here.
    list.Add(L"/D.gpx");
    EXPECT_EQ(Entries(list), (std::vector<std::wstring>{L"/D.gpx", L"/d.gpx", L"/c.gpx"}));
    list.Add(L"");
    EXPECT_EQ(list[0], L"/D.gpx");

    list.Remove(1);
    EXPECT_EQ(Entries(list), (std::vector<std::wstring>{L"/D.gpx", L"/c.gpx", L""}));
    list.Remove(7);
    EXPECT_EQ(Entries(list), (std::vector<std::wstring>{L"/D.gpx", L"/c.gpx", L""}));
}

TEST(RecentFileListTest, StoredAsFileOneToTwelveAndClearedEntriesLeaveTheProfile)
{
    profiletest::TempFolder folder;
    const std::string ini = folder.File("Korvalinde.ini");
    {
        Profile profile;
        ASSERT_TRUE(profile.UseIniFile(ini));
        RecentFileList list;
        EXPECT_EQ(list.GetSize(), 12);
        for (int i = 1; i <= 14; ++i)
            list.Add(L"/tours/" + std::to_wstring(i) + L".gpx");
        list.WriteList(profile);
    }
    {
        Profile profile;
        ASSERT_TRUE(profile.UseIniFile(ini));
        EXPECT_EQ(ProfileGetString(profile, L"Recent File List", L"File1", L"-"), L"/tours/14.gpx");
        EXPECT_EQ(ProfileGetString(profile, L"Recent File List", L"File12", L"-"), L"/tours/3.gpx");
        EXPECT_EQ(ProfileGetString(profile, L"Recent File List", L"File13", L"-"), L"-");

        RecentFileList list;
        list.ReadList(profile);
        EXPECT_EQ(list[0], L"/tours/14.gpx");
        EXPECT_EQ(list[11], L"/tours/3.gpx");
        for (int i = 0; i < 12; ++i)
            list.Remove(0);
        list.Add(L"/only.gpx");
        list.WriteList(profile);
    }
    Profile profile;
    ASSERT_TRUE(profile.UseIniFile(ini));
    RecentFileList list;
    list.ReadList(profile);
    EXPECT_EQ(list[0], L"/only.gpx");
    for (int i = 1; i < 12; ++i)
        EXPECT_EQ(list[i], L"") << i;
}

TEST(RecentFileListTest, UntouchedEmptyListWritesNothing)
{
    profiletest::TempFolder folder;
    const std::string ini = folder.File("Korvalinde.ini");
    Profile profile;
    ASSERT_TRUE(profile.UseIniFile(ini));
    RecentFileList list;
    list.ReadList(profile);
    list.WriteList(profile);
    EXPECT_EQ(ProfileGetString(profile, L"Recent File List", L"File1", L"-"), L"-");
}

} // namespace
