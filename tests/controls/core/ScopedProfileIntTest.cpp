#include "controls/core/ScopedProfileInt.h"

#include "app/profile/Profile.h"
#include "support/app/profile/ProfileFixtures.h"

#include <gtest/gtest.h>

using profiletest::TempFolder;

TEST(ScopedProfileInt, ReadsOnEntryAndWritesBackOnExit)
{
    TempFolder folder;
    ASSERT_FALSE(folder.Path().empty());
    const std::string path = folder.File("Korvalinde.ini");
    {
        Profile profile;
        ASSERT_TRUE(profile.UseIniFile(path));
        {
            ScopedProfileInt type(profile, L"MapExportType", nullptr, 0);
            EXPECT_EQ(type.Value(), 0); // nothing stored yet: the default
            type.Value() = 3;
            // Written only when the scope ends.
            EXPECT_EQ(ProfileGetInt(profile, L"Settings", L"MapExportType", -1), -1);
        }
        EXPECT_EQ(ProfileGetInt(profile, L"Settings", L"MapExportType", -1), 3);
        {
            ScopedProfileInt other(profile, L"Count", L"Appearance\\DlgProgress", 17);
            EXPECT_EQ(other.Value(), 17);
        }
        // An unchanged default is written too, in the section given.
        EXPECT_EQ(ProfileGetInt(profile, L"Appearance\\DlgProgress", L"Count", -1), 17);
        EXPECT_EQ(ProfileGetInt(profile, L"Settings", L"Count", -1), -1);
    }
    // The value survives in the file and is read by the next scope.
    Profile again;
    ASSERT_TRUE(again.UseIniFile(path));
    ScopedProfileInt type(again, L"MapExportType", nullptr, 0);
    EXPECT_EQ(type.Value(), 3);
}
