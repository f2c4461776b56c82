/*
 * Checks where a profile is kept and how its file is prepared and opened, inside folders made for
 * each test. LocateIniFile weighs the caller's path, a file beside the program and the
 * configuration folder, in that order, and reports false when none will do. PrepareIniFile
 * converts ANSI and UTF-8 content to UTF-16 and fills a new file, and SetupProfile goes the whole
 * way to an open profile. The fixture tests share one ProfileLocations, which some alter before
 * the call; the last test checks how the environment fills such a structure.
 */
#include "app/profile/ProfileSetup.h"

#include "support/app/profile/ProfileFixtures.h"

#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>
#include <unistd.h>

using profiletest::IniValue;
using profiletest::ReadBytes;
using profiletest::ReadUtf16File;
using profiletest::ScopedEnv;
using profiletest::StartsWithSignature;
using profiletest::TempFolder;
using profiletest::WriteBytes;

namespace {

// Follows symbolic links, and gives false for a missing path as well as for a file.
bool IsDirectory(const std::string& path)
{
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// A program folder, a configuration folder and a registry file, all below
// one temporary folder.
class ProfileSetupTest : public ::testing::Test {
protected:
    // Only the program folder is created. The configuration and data folders stay missing, so a
    // test that finds them later knows the code under test made them.
    void SetUp() override
    {
        ASSERT_FALSE(root.Path().empty());
        where.programFolder = root.File("bin");
        where.configFolder = root.File("config");
        where.registryPath = root.File("data/Korvalinde/registry.ini");
        ASSERT_EQ(::mkdir(where.programFolder.c_str(), 0700), 0);
    }

    // Folds the result and the out parameter into one string, so that a single comparison covers
    // both; "<registry>" stands for a false result.
    std::string Locate(const std::string& iniPath)
    {
        std::string path;
        return LocateIniFile(iniPath, where, path) ? path : std::string("<registry>");
    }

    // Built from where at each call: once a test clears programFolder, this no longer names the
    // file beside the program.
    std::string Beside() const { return where.programFolder + "/Korvalinde.ini"; }
    std::string InConfig() const { return where.configFolder + "/Korvalinde/Korvalinde.ini"; }

    TempFolder root;
    ProfileLocations where;
};

TEST_F(ProfileSetupTest, WithoutAnyFileTheConfigFolderIsCreatedAndUsed)
{
    // Neither the configuration folder nor its subfolder exists yet, so both levels must be
    // created by this call.
    EXPECT_EQ(Locate(""), InConfig());
    EXPECT_TRUE(IsDirectory(where.configFolder + "/Korvalinde"));
    struct stat info {};
    ASSERT_EQ(::stat((where.configFolder + "/Korvalinde").c_str(), &info), 0);
    // The mask drops the file type bits and leaves the permissions: access for the owner alone.
    EXPECT_EQ(info.st_mode & 0777, 0700u);
}

TEST_F(ProfileSetupTest, AFileBesideTheProgramIsPreferred)
{
    WriteBytes(Beside(), "\xFF\xFE");
    EXPECT_EQ(Locate(""), Beside());
    // A folder of that name does not count.
    TempFolder other;
    // Only the program folder differs in this copy, so the search must pass over the folder named
    // like the file and end in the shared configuration folder.
    ProfileLocations elsewhere = where;
    elsewhere.programFolder = other.Path();
    ASSERT_EQ(::mkdir((other.Path() + "/Korvalinde.ini").c_str(), 0700), 0);
    std::string path;
    ASSERT_TRUE(LocateIniFile("", elsewhere, path));
    EXPECT_EQ(path, InConfig());
}

TEST_F(ProfileSetupTest, AnExplicitPathIsUsedOnlyWhenItsFolderExists)
{
    WriteBytes(Beside(), "\xFF\xFE");
    // The file itself does not exist; the folder that would hold it is enough.
    EXPECT_EQ(Locate(root.File("my.ini")), root.File("my.ini"));
    // A path in a missing folder is dropped and the usual search goes on, which finds the file
    // written above.
    EXPECT_EQ(Locate(root.File("missing/my.ini")), Beside());
    // Without a slash the name is taken in the program folder.
    EXPECT_EQ(Locate("other.ini"), where.programFolder + "/other.ini");
    where.programFolder.clear();
    // Without a program folder a bare name has no place to go, and neither has the file beside the
    // program, so the configuration folder is next.
    EXPECT_EQ(Locate("other.ini"), InConfig());
}

TEST_F(ProfileSetupTest, WithoutAUsableFolderTheRegistryStandInIsUsed)
{
    where.programFolder.clear();
    // A regular file under this name keeps the subfolder from being created, which rules out the
    // last place for an INI file.
    WriteBytes(root.File("config"), "a file, not a folder");
    EXPECT_EQ(Locate(""), "<registry>");

    Profile profile;
    SetupProfile(profile, "", where);
    EXPECT_TRUE(profile.IsRegistry());
    EXPECT_TRUE(profile.WriteProfileInt(L"Settings", L"Method", 2));
    EXPECT_EQ(profile.GetProfileInt(L"Settings", L"Method", 0), 2);
}

TEST_F(ProfileSetupTest, ANewFileStartsWithTheSignatureAndIsPrivate)
{
    Profile profile;
    SetupProfile(profile, "", where);
    ASSERT_EQ(profile.GetIniPath(), InConfig());
    // No older registry profile exists here, so the new file holds the two signature bytes and
    // nothing else.
    EXPECT_EQ(ReadBytes(InConfig()), "\xFF\xFE");
    struct stat info {};
    ASSERT_EQ(::stat(InConfig().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(ProfileSetupTest, AnAnsiFileIsConvertedOnceAndThenLeftAlone)
{
    // The byte FC followed by "l" is not valid UTF-8, so the text can only be taken as ANSI, where
    // it stands for U+00FC.
    WriteBytes(Beside(), "[Settings]\r\nUser=M\xFCller\r\nTop50Dir=C:\\Karten\r\n");
    Profile profile;
    SetupProfile(profile, "", where);
    ASSERT_EQ(profile.GetIniPath(), Beside());
    EXPECT_EQ(profile.GetProfileString(L"Settings", L"User", L""), L"M\u00FCller");

    // Kept to compare after the second setup: the signature now present must prevent another
    // conversion, which would garble the text.
    const std::string converted = ReadBytes(Beside());
    ASSERT_TRUE(StartsWithSignature(converted));
    EXPECT_EQ(ReadUtf16File(Beside()), L"[Settings]\r\nUser=M\u00FCller\r\nTop50Dir=C:\\Karten\r\n");

    Profile again;
    SetupProfile(again, "", where);
    EXPECT_EQ(ReadBytes(Beside()), converted);
}

TEST_F(ProfileSetupTest, PreparationByContent)
{
    // The length is given because the zero bytes would otherwise end the string: eight characters
    // of two bytes make 16, and 18 with the signature below.
    const std::string utf16NoSignature("[\0S\0]\0\r\0\n\0K\0=\0\xFC\0", 16);
    const std::string converted("\xFF\xFE[\0S\0]\0\r\0\n\0K\0=\0\xFC\0", 18);
    // 0x100000 is 1048576 bytes. Plain letters of a smaller size would be converted; at this size
    // the file must stay as it is.
    const std::string big = std::string(0x100000, 'x');
    const struct {
        const char* name;
        std::string before;
        std::string after;
    } cases[] = {
        {"empty", "", "\xFF\xFE"},
        {"one byte", "x", "\xFF\xFE"},
        {"utf-16 without signature", utf16NoSignature, utf16NoSignature},
        {"utf-16 big-endian", std::string("\xFE\xFF\0[", 4), std::string("\xFE\xFF\0[", 4)},
        {"utf-8 signature", "\xEF\xBB\xBF[S]\r\nK=\xC3\xBC", converted},
        {"utf-8", "[S]\r\nK=\xC3\xBC", converted},
        {"one MiB", big, big},
    };
    for (const auto& c : cases) {
        const std::string path = root.File("prep.ini");
        WriteBytes(path, c.before);
        // The test puts nothing at registryPath, so the empty and the one-byte file come out as a
        // bare signature, as a new file does.
        PrepareIniFile(path, where.registryPath);
        EXPECT_EQ(ReadBytes(path), c.after) << c.name;
    }
}

// Preparation touches only regular files: a pipe (which reports no size)
// or a link to a device is neither read nor replaced by a new profile.
TEST_F(ProfileSetupTest, PreparationLeavesPipesAndDevicesAlone)
{
    const std::string pipe = root.File("pipe.ini");
    const std::string link = root.File("null.ini");
    // Opening a pipe to read waits for a writer, so code that tried it would hang here instead of
    // failing an expectation.
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    ASSERT_EQ(::symlink("/dev/null", link.c_str()), 0);
    PrepareIniFile(pipe, where.registryPath);
    PrepareIniFile(link, where.registryPath);
    struct stat info {};
    // lstat looks at the name itself and not at what a link leads to, so a link replaced by a file
    // would show.
    ASSERT_EQ(::lstat(pipe.c_str(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode));
    ASSERT_EQ(::lstat(link.c_str(), &info), 0);
    EXPECT_TRUE(S_ISLNK(info.st_mode));
    ASSERT_EQ(::stat("/dev/null", &info), 0);
    EXPECT_TRUE(S_ISCHR(info.st_mode));
}

TEST_F(ProfileSetupTest, ANewFileReceivesTheOlderRegistryProfile)
{
    {
        RegistryStore registry(where.registryPath);
        const std::wstring app(Profile::RegistryAppKey);
        ASSERT_TRUE(registry.SetDword(app + L"\\Settings", L"Method", 2));
        // The INI file holds signed numbers: 0xFF000000 is 4278190080, and less 2^32 that gives
        // the -16777216 expected below.
        ASSERT_TRUE(registry.SetDword(app + L"\\Settings", L"Colour", 0xFF000000u));
        ASSERT_TRUE(registry.SetString(app + L"\\Settings", L"Top50Dir", L"/maps"));
        ASSERT_TRUE(registry.SetBinary(app + L"\\Settings", L"Blob", "\x1F\xA0", 2));
        ASSERT_TRUE(registry.SetString(app + L"\\Appearance\\MainWnd", L"WindowPos", L"1,2"));
        // A value directly under the application key has no section to go to and must be left out,
        // like the foreign key after it.
        ASSERT_TRUE(registry.SetString(app, L"Loose", L"outside any section"));
        ASSERT_TRUE(registry.SetString(L"Software\\Other", L"X", L"not ours"));
        ASSERT_TRUE(registry.Save());
    }
    Profile profile;
    SetupProfile(profile, "", where);
    ASSERT_TRUE(profile.IsIniFile());

    const std::wstring text = ReadUtf16File(InConfig());
    EXPECT_EQ(IniValue(text, L"Settings", L"Method"), L"2");
    EXPECT_EQ(IniValue(text, L"Settings", L"Colour"), L"-16777216");
    EXPECT_EQ(IniValue(text, L"Settings", L"Top50Dir"), L"/maps");
    // Each byte becomes two letters counted from A, low half first: 1F gives P and B, A0 gives A
    // and K. The empty chunk after it closes the value.
    EXPECT_EQ(IniValue(text, L"Settings", L"Blob.0"), L"PBAK");
    EXPECT_EQ(IniValue(text, L"Settings", L"Blob.1"), L"");
    EXPECT_EQ(IniValue(text, L"Appearance\\MainWnd", L"WindowPos"), L"1,2");
    EXPECT_EQ(text.find(L"Loose"), std::wstring::npos);
    EXPECT_EQ(text.find(L"not ours"), std::wstring::npos);

    ByteString blob;
    EXPECT_TRUE(ProfileGetBinary(profile, L"Settings", L"Blob", blob));
    EXPECT_EQ(blob, (ByteString{0x1F, 0xA0}));

    // An existing INI file is never filled from the registry again.
    ASSERT_TRUE(profile.WriteProfileInt(L"Settings", L"Method", 1));
    // The registry file still says 2 for Method, so reading 1 shows that it was not copied again.
    Profile again;
    SetupProfile(again, "", where);
    EXPECT_EQ(again.GetProfileInt(L"Settings", L"Method", 0), 1);
}

TEST(ProfileLocationsTest, FromEnvironmentFollowsTheXdgVariables)
{
    TempFolder root;
    // Set for both blocks, so that the fallback paths are known when the XDG values are refused.
    ScopedEnv home("HOME", root.File("home"));
    {
        ScopedEnv config("XDG_CONFIG_HOME", root.File("cfg"));
        ScopedEnv data("XDG_DATA_HOME", root.File("data"));
        const ProfileLocations where = ProfileLocations::FromEnvironment();
        EXPECT_EQ(where.configFolder, root.File("cfg"));
        EXPECT_EQ(where.registryPath, root.File("data") + "/Korvalinde/registry.ini");
        // Depends on where the test program lies, so only its presence can be checked.
        EXPECT_FALSE(where.programFolder.empty());
    }
    {
        // Relative or empty values do not count.
        ScopedEnv config("XDG_CONFIG_HOME", "relative/cfg");
        ScopedEnv data("XDG_DATA_HOME", "");
        const ProfileLocations where = ProfileLocations::FromEnvironment();
        EXPECT_EQ(where.configFolder, root.File("home") + "/.config");
        EXPECT_EQ(where.registryPath, root.File("home") + "/.local/share/Korvalinde/registry.ini");
    }
}

} // namespace
