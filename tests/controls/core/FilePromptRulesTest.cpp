#include "controls/core/FilePromptRules.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

constexpr std::uint32_t kSaveFlags = OFN_EXPLORER | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT;
constexpr std::uint32_t kOpenFlags = OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_HIDEREADONLY;

const std::wstring kFolderGone =
    L"/tours/nowhere\nDirectory not found.\nPlease verify the correct directory name was given.";
const std::wstring kFileGone = L"b.gpx\nFile not found.\nPlease verify the correct file name was given.";
const std::wstring kReplace = L"b.gpx already exists.\nDo you want to replace it?";

} // namespace

TEST(FilePromptRules, AcceptChecksTheFolderThenTheFileThenAsksBeforeReplacing)
{
    struct Case {
        const char* what;
        const wchar_t* path;
        bool open;
        std::uint32_t flags;
        ChosenPathFacts facts; // isFolder, folderExists, exists
        FileAcceptStep step;
        std::wstring message;
    };
    const Case cases[] = {
        {"open an existing file", L"/tours/b.gpx", true, kOpenFlags, {false, true, true}, FileAcceptStep::Accept, L""},
        {"open a missing file", L"/tours/b.gpx", true, kOpenFlags, {false, true, false}, FileAcceptStep::FileNotFound,
         kFileGone},
        {"open a missing file, not required", L"/tours/b.gpx", true, 0, {false, true, false}, FileAcceptStep::Accept,
         L""},
        // The folder is checked first: its message names the folder.
        {"open in a missing folder", L"/tours/nowhere/b.gpx", true, kOpenFlags | OFN_PATHMUSTEXIST,
         {false, false, false}, FileAcceptStep::FolderNotFound, kFolderGone},
        {"save in a missing folder", L"/tours/nowhere/b.gpx", false, kSaveFlags, {false, false, false},
         FileAcceptStep::FolderNotFound, kFolderGone},
        {"save in a missing folder, not required", L"/tours/nowhere/b.gpx", false, OFN_OVERWRITEPROMPT,
         {false, false, false}, FileAcceptStep::Accept, L""},
        {"save over a file", L"/tours/b.gpx", false, kSaveFlags, {false, true, true}, FileAcceptStep::AskReplace,
         kReplace},
        {"save over a file without the question", L"/tours/b.gpx", false, kSaveFlags & ~OFN_OVERWRITEPROMPT,
         {false, true, true}, FileAcceptStep::Accept, L""},
        {"save a new file", L"/tours/b.gpx", false, kSaveFlags, {false, true, false}, FileAcceptStep::Accept, L""},
        // Each rule belongs to one kind of prompt.
        {"open over a file never asks", L"/tours/b.gpx", true, OFN_OVERWRITEPROMPT, {false, true, true},
         FileAcceptStep::Accept, L""},
        {"save a new file with the open flag", L"/tours/b.gpx", false, OFN_FILEMUSTEXIST, {false, true, false},
         FileAcceptStep::Accept, L""},
        // A folder is opened by the prompt, never taken or questioned.
        {"folder in an open prompt", L"/tours/b.gpx", true, kOpenFlags, {true, true, true}, FileAcceptStep::Accept,
         L""},
        {"folder in a save prompt", L"/tours/b.gpx", false, kSaveFlags, {true, true, true}, FileAcceptStep::Accept,
         L""},
        // A file in the root: the folder is "/".
        {"save in the root", L"/b.gpx", false, kSaveFlags, {false, false, false}, FileAcceptStep::FolderNotFound,
         L"/\nDirectory not found.\nPlease verify the correct directory name was given."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const FileAcceptCheck check = CheckFileToAccept(c.path, c.open, c.flags, c.facts);
        EXPECT_EQ(check.step, c.step);
        EXPECT_EQ(check.message, c.message);
    }
}

TEST(FilePromptRules, TypedNameGetsTheExtensionOfTheChosenFilter)
{
    const FileFilter bmp{L"Windows Bitmap (*.bmp)", {L"*.bmp"}};
    const FileFilter png{L"PNG", {L"*.png", L"*.bmp"}};
    const FileFilter all{L"all files (*.*)", {L"*"}};
    const FileFilter wildExt{L"Top50", {L"*.mp?"}};
    const FileFilter named{L"Track logs", {L"track*.log"}};
    struct Case {
        const wchar_t* defaultExt;
        const FileFilter* chosen;
        std::wstring expected;
    };
    const Case cases[] = {
        {L"*", &bmp, L"bmp"},
        {L"*", &png, L"png"},        // the first pattern decides
        {L"*", &all, L""},           // no concrete extension to add
        {L"gpx", &all, L"gpx"},      // the caller's own default
        {L".gpx", &all, L"gpx"},     // given with its dot
        {L"gpx", &wildExt, L"gpx"},  // a wildcard extension is none
        {L"gpx", &named, L"gpx"},    // nor is a pattern that is not "*.ext"
        {L"gpx", nullptr, L"gpx"},   // no filter
        {nullptr, &png, L""},        // no default extension: the name as typed
        {L"", &all, L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.defaultExt == nullptr ? L"(none)" : c.defaultExt) << " "
                                        << (c.chosen == nullptr ? L"(none)" : c.chosen->description));
        EXPECT_EQ(DefaultExtensionFor(c.defaultExt, c.chosen), c.expected);
    }
}

TEST(FilePromptRules, FilterTextSplitsIntoDescriptionsAndPatterns)
{
    struct Case {
        const wchar_t* text;
        std::vector<FileFilter> expected;
    };
    const Case cases[] = {
        {L"GPS Exchange Format(*.gpx)|*.gpx|all files(*.*)|*.*||",
         {{L"GPS Exchange Format(*.gpx)", {L"*.gpx"}}, {L"all files(*.*)", {L"*"}}}},
        // Several patterns, blanks around them, empty ones skipped.
        {L"Top50Map (*.mpr *.mph)| *.mpr ;;*.mph||", {{L"Top50Map (*.mpr *.mph)", {L"*.mpr", L"*.mph"}}}},
        // A filter without patterns lists every file; a missing "||" end is fine.
        {L"Anything||", {{L"Anything", {L"*"}}}},
        {L"GPX|*.gpx", {{L"GPX", {L"*.gpx"}}}},
        // The list ends at the first empty description.
        {L"GPX|*.gpx||Later|*.txt||", {{L"GPX", {L"*.gpx"}}}},
        {L"", {}},
        {L"No patterns at all", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.text);
        const std::vector<FileFilter> filters = ParseFileFilter(c.text);
        ASSERT_EQ(filters.size(), c.expected.size());
        for (std::size_t i = 0; i < filters.size(); ++i) {
            EXPECT_EQ(filters[i].description, c.expected[i].description);
            EXPECT_EQ(filters[i].patterns, c.expected[i].patterns);
        }
    }
}
