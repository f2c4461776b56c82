/*
 * Checks how the program's arguments become a command (new project or open file), a file name and
 * the optional paths of the profile and the log. A table of argument lists is run through the
 * parser, and a second test starts one step earlier, with the bytes main() receives, and follows
 * them through ArgumentsFromArgv into the same parser. Paths given to a switch are made full,
 * while the name of the file to open stays as typed.
 */
#include "app/shell/AppCmdLineInfo.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

using Shell = CAppCmdLineInfo::ShellCommand;

// The working folder is asked for at run time, because the parser completes relative switch paths
// with it.
std::wstring InWorkingFolder(const std::wstring& name)
{
    return std::filesystem::current_path().wstring() + L"/" + name;
}

struct CmdLineCase {
    const char* what;
    std::vector<std::wstring> arguments;
    Shell shell;
    std::wstring fileName;
    bool iniGiven;
    std::wstring iniPath;
    bool logGiven;
    std::wstring logPath;
};

TEST(AppCmdLineInfoTest, ParsesSwitchesAndPaths)
{
    const std::wstring here = InWorkingFolder(L"my.ini");
    // A known switch waits for the next argument as its path, and another switch in that place
    // cancels the wait. So in "-IniFile -q a.gpx" the last argument is the file to open and no
    // profile is given.
    const std::vector<CmdLineCase> cases = {
        {"nothing", {}, Shell::FileNew, L"", false, L"", false, L""},
        {"an absolute path is a file, not a switch", {L"/home/u/tour.gpx"}, Shell::FileOpen, L"/home/u/tour.gpx",
         false, L"", false, L""},
        {"a path that merely starts like a switch word", {L"/IniFiles/x.gpx"}, Shell::FileOpen,
         L"/IniFiles/x.gpx", false, L"", false, L""},
        {"dash switch", {L"-IniFile", L"/etc/k/k.ini"}, Shell::FileNew, L"", true, L"/etc/k/k.ini", false, L""},
        {"double dash switch, then a file", {L"--IniFile", L"/tmp/a.ini", L"/data/t.gpx"}, Shell::FileOpen,
         L"/data/t.gpx", true, L"/tmp/a.ini", false, L""},
        {"slash word in any case, relative path made full", {L"/inifile", L"my.ini"}, Shell::FileNew, L"", true,
         here, false, L""},
        {"switch as the last argument is ignored", {L"t.gpx", L"-IniFile"}, Shell::FileOpen, L"t.gpx", false, L"",
         false, L""},
        {"a switch cancels one still waiting", {L"/IniFile", L"/LogFile", L"x.log"}, Shell::FileNew, L"", false,
         L"", true, InWorkingFolder(L"x.log")},
        {"log file, then the file to open", {L"/logfile", L"/var/k.log", L"/data/t.gpx"}, Shell::FileOpen,
         L"/data/t.gpx", false, L"", true, L"/var/k.log"},
        {"unknown switches are ignored, the first file counts", {L"-x", L"a.gpx", L"--verbose", L"b.gpx"},
         Shell::FileOpen, L"a.gpx", false, L"", false, L""},
        {"an unknown switch cancels a waiting one", {L"-IniFile", L"-q", L"a.gpx"}, Shell::FileOpen, L"a.gpx",
         false, L"", false, L""},
    };
    for (const CmdLineCase& c : cases) {
        SCOPED_TRACE(c.what);
        // A new object for each case, so nothing found in one case can show up in the next.
        CAppCmdLineInfo info;
        info.ParseCommandLine(c.arguments);
        EXPECT_EQ(info.shellCommand, c.shell);
        EXPECT_EQ(info.fileName, c.fileName);
        EXPECT_EQ(info.iniGiven, c.iniGiven);
        EXPECT_EQ(info.iniPath, c.iniPath);
        EXPECT_EQ(info.logGiven, c.logGiven);
        EXPECT_EQ(info.logPath, c.logPath);
    }
}

} // namespace

namespace {

// main()'s arguments keep their bytes: a Latin-1 name is no UTF-8 and must not
// turn into U+FFFD on the way to the parser.
TEST(AppCmdLineInfoTest, ArgumentsKeepTheBytesOfFileNames)
{
    const char* const argv[] = {"korvalinde", "-IniFile", "/p/\xE9.ini", "tour-\xE9.gpx", "\xC3\xA9t\xC3\xA9.gpx"};
    const std::vector<std::wstring> arguments = ArgumentsFromArgv(5, argv);
    const std::vector<std::wstring> expected = {L"-IniFile", {L'/', L'p', L'/', 0xDCE9, L'.', L'i', L'n', L'i'},
                                                {L't', L'o', L'u', L'r', L'-', 0xDCE9, L'.', L'g', L'p', L'x'},
                                                L"\u00E9t\u00E9.gpx"};
    EXPECT_EQ(arguments, expected);

    CAppCmdLineInfo info;
    info.ParseCommandLine(arguments);
    EXPECT_EQ(info.fileName, arguments[2]);
    EXPECT_EQ(info.iniPath, arguments[1]);
}

} // namespace
