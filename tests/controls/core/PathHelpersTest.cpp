/*
 * Checks the helpers that take wide-string paths apart, make them absolute and find the running
 * program. They write their result into a string of the caller. Bytes that are not valid UTF-8
 * travel through them as single code units from U+DC80 to U+DCFF, so that such file names survive
 * unchanged.
 */
#include "controls/core/PathHelpers.h"

#include "geo/base/TextConvert.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>

TEST(PathHelpers, FolderUsesSlashes)
{
    struct Case {
        const wchar_t* path;
        const wchar_t* folder;
    };
    const Case cases[] = {
        {L"/home/user/tour.gpx", L"/home/user"},
        {L"/tour.gpx", L"/"},
        {L"/", L"/"},
        {L"tour.gpx", L""},
        {L"maps/sub/", L"maps/sub"},
        {L"odd\\name.gpx", L""}, // a backslash is part of a Linux file name
        {L"", L""},
    };
    for (const Case& c : cases) {
        // The old content must be replaced even where the result is empty.
        std::wstring out = L"old";
        GetPathFolder(out, c.path);
        EXPECT_EQ(out, c.folder) << std::wstring(c.path).c_str();
    }
}

TEST(PathHelpers, FileTitle)
{
    struct Case {
        const wchar_t* path;
        const wchar_t* title;
    };
    // Only the last dot of the file name counts: archive.tar.gz keeps its .tar, and the dot in the
    // folder b.c is ignored.
    const Case cases[] = {
        {L"/home/user/tour.gpx", L"tour"},
        {L"/a/b.c/tour", L"tour"},
        {L"archive.tar.gz", L"archive.tar"},
        {L"/data/\u00DCber den Pass.GPX", L"\u00DCber den Pass"},
        {L"/data/tour-\xDCE9.gpx", L"tour-\xDCE9"}, // the Latin-1 byte E9, kept as it is
        {L"/data/", L""},
        {L"", L""},
    };
    for (const Case& c : cases) {
        std::wstring out = L"old";
        GetPathFileTitle(out, c.path);
        EXPECT_EQ(out, c.title) << WideToUtf8(c.path);
    }
}

TEST(PathHelpers, FullPath)
{
    const std::wstring cwd = Utf8ToWide(std::filesystem::current_path().string());
    std::wstring out;
    GetFullPath(out, L"x/../y.gpx");
    // At the root the folder already ends in a slash, so it is left out to avoid a double one.
    EXPECT_EQ(out, (cwd == L"/" ? L"" : cwd) + L"/y.gpx");
    GetFullPath(out, L"/a/./b/../c");
    EXPECT_EQ(out, L"/a/c");
    GetFullPath(out, L"");
    EXPECT_EQ(out, L"");
    // A byte that is no UTF-8 stays that byte, never U+FFFD.
    GetFullPath(out, L"/a/./\xDCFF/../tour-\xDCE9.gpx");
    EXPECT_EQ(out, L"/a/tour-\xDCE9.gpx");
    // 5001 characters exceed the 4096 of PATH_MAX on Linux.
    const std::wstring tooLong = L"/" + std::wstring(5000, L'n');
    GetFullPath(out, tooLong);
    EXPECT_EQ(out, tooLong); // unchanged when it does not fit
}

TEST(PathHelpers, ModulePathNamesThisProgram)
{
    std::wstring path;
    ASSERT_TRUE(GetModulePath(path));
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(path.front(), L'/');
    EXPECT_TRUE(std::filesystem::exists(WideToUtf8(path)));
    std::wstring title;
    GetPathFileTitle(title, path);
    // Tied to the name of the test executable: renaming that means changing this line.
    EXPECT_EQ(title, L"test_controls_core");
}
