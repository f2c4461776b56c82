// Profiles write their file on a thread of their own: what reaches the disk
// must still be every change, in order, whole, and failures must be told.
#include "app/profile/Profile.h"
#include "app/profile/ProfileSaver.h"

#include "support/app/profile/ProfileFixtures.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

using profiletest::IniValue;
using profiletest::ReadBytes;
using profiletest::ReadUtf16File;
using profiletest::TempFolder;

namespace {

// The file as it stands, read without waiting for any saver.
std::string ReadNow(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::string Text(int index)
{
    std::string text = "[S]\r\nN=" + std::to_string(index) + "\r\n";
    text.append(static_cast<std::size_t>(index % 7) * 4096, 'x'); // files of different lengths
    return text;
}

} // namespace

// While texts are handed over as fast as possible, a reader only ever finds
// one of them whole, never an older one after a newer one, and the last one
// once the saver is done.
TEST(ProfileSaverTest, ReadersSeeWholeTextsInOrderAndTheLastOneWins)
{
    TempFolder folder;
    ASSERT_FALSE(folder.Path().empty());
    const std::string path = folder.File("p.ini");
    constexpr int Count = 400;

    std::atomic<bool> done{false};
    std::vector<int> seen;
    bool torn = false;
    std::thread reader([&] {
        while (!done.load()) {
            const std::string bytes = ReadNow(path);
            if (bytes.empty())
                continue; // not created yet
            const std::size_t end = bytes.find("\r\n", 7);
            const int index = end == std::string::npos ? -1 : std::atoi(bytes.substr(7, end - 7).c_str());
            if (index < 0 || bytes != Text(index))
                torn = true;
            else
                seen.push_back(index);
        }
    });

    {
        ProfileSaver saver;
        for (int i = 0; i < Count; ++i)
            saver.Save(path, Text(i), 0600);
        EXPECT_TRUE(saver.Wait());
        EXPECT_EQ(ReadNow(path), Text(Count - 1));
    }
    done = true;
    reader.join();
    EXPECT_FALSE(torn);
    for (std::size_t i = 1; i < seen.size(); ++i)
        ASSERT_LE(seen[i - 1], seen[i]) << "an older text replaced a newer one";
}

// Many rapid writes through a profile: after Flush the file holds exactly
// the profile's last text, and a profile opened on it reads the last values.
TEST(ProfileSaverTest, AfterFlushTheFileIsTheLastText)
{
    TempFolder folder;
    ASSERT_FALSE(folder.Path().empty());
    const std::string path = folder.File("Korvalinde.ini");
    IniFile expected;
    {
        Profile profile;
        ASSERT_TRUE(profile.UseIniFile(path));
        for (int i = 0; i < 300; ++i) {
            const std::wstring key = L"K" + std::to_wstring(i % 17);
            const std::wstring value = std::to_wstring(i);
            EXPECT_TRUE(profile.WriteProfileString(L"S", key, value));
            expected.Set(L"S", key, value);
        }
        ASSERT_TRUE(profile.Flush());
        EXPECT_EQ(ReadNow(path), expected.Serialize());

        // A batch hands its text over when it ends; Flush waits for it.
        {
            Profile::Batch batch(profile);
            profile.WriteProfileInt(L"T", L"A", 1);
            expected.Set(L"T", L"A", L"1");
        }
        ASSERT_TRUE(profile.Flush());
        EXPECT_EQ(ReadNow(path), expected.Serialize());
        profile.WriteProfileInt(L"T", L"B", 2);
        expected.Set(L"T", L"B", L"2");
    }
    // The profile's end waits for its last text.
    EXPECT_EQ(ReadNow(path), expected.Serialize());
    Profile reread;
    ASSERT_TRUE(reread.UseIniFile(path));
    EXPECT_EQ(reread.GetProfileString(L"S", L"K16", L""), L"288");
    EXPECT_EQ(reread.GetProfileInt(L"T", L"B", 0), 2);
}

// A write that cannot reach the disk is reported by Flush and by the next
// write; once the cause is gone, the next Flush writes everything again.
TEST(ProfileSaverTest, AFailedWriteIsReportedAndWrittenAgainLater)
{
    const struct {
        const char* name;
        bool needsPermissions; // root writes into a read-only folder
        void (*breakFolder)(const std::string& folder, const std::string& file);
        void (*mendFolder)(const std::string& folder, const std::string& file);
    } cases[] = {
        {"read-only folder", true, [](const std::string& folder, const std::string&) { ::chmod(folder.c_str(), 0500); },
         [](const std::string& folder, const std::string&) { ::chmod(folder.c_str(), 0700); }},
        {"folder removed", false, [](const std::string& folder, const std::string&) { ::rmdir(folder.c_str()); },
         [](const std::string& folder, const std::string&) { ::mkdir(folder.c_str(), 0700); }},
        {"a folder in the file's place", false,
         [](const std::string&, const std::string& file) { ::mkdir(file.c_str(), 0700); },
         [](const std::string&, const std::string& file) { ::rmdir(file.c_str()); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.needsPermissions && ::geteuid() == 0)
            continue;
        TempFolder outer;
        ASSERT_FALSE(outer.Path().empty());
        const std::string folder = outer.File("profile");
        ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
        const std::string path = folder + "/Korvalinde.ini";

        Profile profile;
        ASSERT_TRUE(profile.UseIniFile(path));
        c.breakFolder(folder, path);
        EXPECT_TRUE(profile.WriteProfileInt(L"S", L"A", 1)); // handed over; the failure is not known yet
        EXPECT_FALSE(profile.Flush());
        EXPECT_FALSE(profile.WriteProfileInt(L"S", L"B", 2));
        EXPECT_FALSE(profile.Flush());
        EXPECT_FALSE(profile.Flush()); // still not written

        c.mendFolder(folder, path);
        EXPECT_TRUE(profile.Flush());
        const std::wstring text = ReadUtf16File(path);
        EXPECT_EQ(IniValue(text, L"S", L"A"), L"1");
        EXPECT_EQ(IniValue(text, L"S", L"B"), L"2");
        EXPECT_TRUE(profile.WriteProfileInt(L"S", L"C", 3));
    }
}

// A save that failed for one file says nothing of the next file the profile
// uses: a write there succeeds, and the old file is not written again.
TEST(ProfileSaverTest, AFailureOfTheOldFileIsNotTheNewOnes)
{
    TempFolder outer;
    ASSERT_FALSE(outer.Path().empty());
    const std::string folder = outer.File("gone");
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    const std::string oldPath = folder + "/Korvalinde.ini";
    const std::string newPath = outer.File("Korvalinde.ini");

    Profile profile;
    ASSERT_TRUE(profile.UseIniFile(oldPath));
    ASSERT_EQ(::rmdir(folder.c_str()), 0);
    EXPECT_TRUE(profile.WriteProfileInt(L"S", L"A", 1));
    EXPECT_FALSE(profile.Flush());

    profile.UseIniFile(newPath);
    EXPECT_TRUE(profile.WriteProfileInt(L"S", L"B", 2));
    EXPECT_TRUE(profile.Flush());
    EXPECT_EQ(IniValue(ReadUtf16File(newPath), L"S", L"B"), L"2");
    EXPECT_FALSE(std::filesystem::exists(folder));
}
