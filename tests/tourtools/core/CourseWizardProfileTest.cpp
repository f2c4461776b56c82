/*
 * Checks the text form in which course wizard profiles are stored, one by one and as a list. A
 * profile is a row of fields, each ended by a semicolon; a list starts with its version and entry
 * count and puts the length of each entry before its text. The tests build profiles with Defaults,
 * write and read them back, and feed the reader damaged lists made by hand. The last test covers
 * the check of a new name against the existing profiles.
 */
#include "tourtools/core/CourseWizardProfile.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

CourseWizardProfile Defaults(const std::wstring& name)
{
    // Sets each value that ToString writes, in the order it writes them, so the expected texts
    // depend on nothing but this function.
    CourseWizardProfile profile;
    profile.name = name;
    profile.MaxTrackpointsEnabled = 0;
    profile.MaxTrackpoints = L"2000";
    profile.MaxSegmentLengthEnabled = 1;
    profile.MaxSegmentLength = L"25";
    profile.MaxSegmentLengthUnit = 1;
    profile.AverageSpeedEnabled = 2;
    profile.AverageSpeed = L"00:06:00";
    profile.AverageSpeedUnit = 3;
    profile.UpdateElevationEnabled = 2;
    return profile;
}

TEST(CourseWizardProfileTest, DefaultsWriteTheKnownTexts)
{
    EXPECT_EQ(Defaults(L"Bike").ToString(), L"1;Bike;0;2000;1;25;1;2;00:06:00;3;2;");
    CourseWizardProfileMap profiles;
    // The entry from its leading 1; to the last semicolon is 36 characters long, hence 1;1;36; for
    // version, count and length.
    profiles[L"Bike"] = Defaults(L"Bike");
    EXPECT_EQ(WriteCourseWizardProfiles(profiles), L"1;1;36;1;Bike;0;2000;1;25;1;2;00:06:00;3;2;");

    // The unnamed profile of a first close.
    CourseWizardProfileMap unnamed;
    unnamed[L""] = Defaults(L"");
    const std::wstring text = WriteCourseWizardProfiles(unnamed);
    // With start position 0, rfind can match only at the beginning, so this tests the prefix. The
    // length is 36 less the four letters of Bike.
    EXPECT_EQ(text.rfind(L"1;1;32;1;;", 0), 0u) << text;
}

TEST(CourseWizardProfileTest, NamesWithSeparatorsAndBackslashesSurviveAndKeepTheNextProfile)
{
    CourseWizardProfileMap profiles;
    for (const std::wstring name : {L"a;b", L"ends\\", L"mid\\;x", L"z last"}) {
        CourseWizardProfile profile = Defaults(name);
        // Puts a backslash right before the separator that ends the field. Written unescaped, it
        // would be read together with that separator and the next field would be swallowed.
        profile.AverageSpeed = name + L"\\";
        profiles[name] = profile;
    }
    const std::wstring text = WriteCourseWizardProfiles(profiles);
    CourseWizardProfileMap back;
    ASSERT_TRUE(ReadCourseWizardProfiles(back, text)) << text;
    ASSERT_EQ(back.size(), 4u);
    for (const auto& [name, profile] : profiles) {
        ASSERT_EQ(back.count(name), 1u) << text;
        EXPECT_EQ(back[name].ToString(), profile.ToString());
    }
    // A backslash before any other character still reads as itself (texts
    // stored before backslashes were escaped).
    CourseWizardProfile old;
    ASSERT_TRUE(old.FromString(L"1;C:\\x;0;2000;1;25;1;2;00:06:00;3;2;"));
    EXPECT_EQ(old.name, L"C:\\x");
}

TEST(CourseWizardProfileTest, DamagedEntriesKeepWhatCameBefore)
{
    // In the cases below, 99 runs past the end of the text, while 35 is the right length for an
    // entry whose leading 2 is not accepted. The Bike after that entry falls on the same key, so
    // one profile is kept.
    const std::wstring first = L"36;1;Bike;0;2000;1;25;1;2;00:06:00;3;2;";
    struct Case {
        std::wstring text;
        bool result;
        std::size_t kept;
    } cases[] = {
        {L"1;2;" + first + L"99;1;Run;0;2000;1;25;1;2;00:06:00;3;2;", false, 1},
        {L"1;3;" + first + L"35;2;Run;0;2000;1;25;1;2;00:06:00;3;2;" + first, false, 1},
        {L"1;1;" + first, true, 1},
        {L"1;0;", true, 0},
        {L"1;-1;", false, 0},
        {L"2;1;" + first, false, 0},
        {L"", false, 0},
        {L"1;2;" + first + L"x;", false, 1},
    };
    for (const Case& c : cases) {
        CourseWizardProfileMap profiles;
        // The expected sizes hold only if the reader drops this profile first, even when it then
        // fails.
        profiles[L"old"] = Defaults(L"old");
        EXPECT_EQ(ReadCourseWizardProfiles(profiles, c.text), c.result) << c.text;
        EXPECT_EQ(profiles.size(), c.kept) << c.text;
        if (c.kept == 1) {
            EXPECT_EQ(profiles.begin()->first, L"Bike");
        }
    }
}

TEST(CourseWizardProfileTest, EntriesAfterAnUnreadOneAreKeptAndNothingStoredIsLost)
{
    const std::wstring bike = L"36;1;Bike;0;2000;1;25;1;2;00:06:00;3;2;";
    const std::wstring walk = L"36;1;Walk;0;2000;1;25;1;2;00:06:00;3;2;";
    // One character shorter than the Bike entry, so its length is 35. A single unread entry comes
    // back without its length; the rest of a broken list keeps it.
    const std::wstring newer = L"2;Run;0;2000;1;25;1;2;00:06:00;3;2;";
    struct Case {
        std::wstring text;
        std::vector<std::wstring> names;
        std::vector<std::wstring> unread;
    } cases[] = {
        // An entry of a newer form between two that read.
        {L"1;3;" + bike + L"35;" + newer + walk, {L"Bike", L"Walk"}, {newer}},
        // The list breaks after the first entry: the rest is kept whole.
        {L"1;3;" + bike + L"-5;" + walk, {L"Bike"}, {L"-5;" + walk}},
        {L"1;2;" + bike + L"99;" + newer, {L"Bike"}, {L"99;" + newer}},
        // A list of another version.
        {L"2;1;" + bike, {}, {L"2;1;" + bike}},
    };
    for (const Case& c : cases) {
        CourseWizardProfileMap profiles;
        std::vector<std::wstring> unread;
        EXPECT_FALSE(ReadCourseWizardProfiles(profiles, c.text, &unread));
        std::vector<std::wstring> names;
        for (const auto& entry : profiles)
            names.push_back(entry.first);
        EXPECT_EQ(names, c.names) << c.text;
        EXPECT_EQ(unread, c.unread) << c.text;
        // Written back and read again, the same profiles and the same
        // unread texts.
        CourseWizardProfileMap again;
        std::vector<std::wstring> unreadAgain;
        // Reading fails again because the unread texts are still in the list, which shows that
        // writing did not drop them.
        EXPECT_FALSE(ReadCourseWizardProfiles(again, WriteCourseWizardProfiles(profiles, unread), &unreadAgain));
        EXPECT_EQ(again.size(), profiles.size()) << c.text;
        EXPECT_EQ(unreadAgain, unread) << c.text;
    }
}

TEST(CourseWizardProfileTest, MapFollowsUtf16CodeUnits)
{
    CourseWizardProfileMap profiles;
    for (const std::wstring name : {L"Run", L"  Run  ", L"bike", L"Bike", L"\uFFFD", L"\U0001F600"})
        profiles[name] = Defaults(name);
    std::vector<std::wstring> order;
    for (const auto& entry : profiles)
        order.push_back(entry.first);
    // U+1F600 is the pair D83D DE00 in UTF-16 and so comes before U+FFFD; comparing whole code
    // points would reverse the two.
    const std::vector<std::wstring> expected = {L"  Run  ", L"Bike", L"Run", L"bike", L"\U0001F600", L"\uFFFD"};
    EXPECT_EQ(order, expected);
    // The length prefix counts UTF-16 code units: the pair reads back.
    CourseWizardProfileMap back;
    ASSERT_TRUE(ReadCourseWizardProfiles(back, WriteCourseWizardProfiles(profiles)));
    EXPECT_EQ(back.size(), profiles.size());
    // An unnamed entry has 32 code units, and the pair adds two.
    EXPECT_NE(WriteCourseWizardProfiles(profiles).find(L"34;1;\U0001F600;"), std::wstring::npos);
}

TEST(CourseWizardProfileTest, NewNamesAreChecked)
{
    CourseWizardProfileMap profiles;
    profiles[L"Bike"] = Defaults(L"Bike");
    EXPECT_EQ(CheckProfileName(profiles, L""), ProfileNameCheck::Empty);
    EXPECT_EQ(CheckProfileName(profiles, L" \t "), ProfileNameCheck::OnlyWhitespace);
    EXPECT_EQ(CheckProfileName(profiles, L"Bike"), ProfileNameCheck::Existing);
    // Names are compared exactly: another case or outer spaces make a new name.
    EXPECT_EQ(CheckProfileName(profiles, L"bike"), ProfileNameCheck::Accepted);
    EXPECT_EQ(CheckProfileName(profiles, L" Bike "), ProfileNameCheck::Accepted);
}

} // namespace
