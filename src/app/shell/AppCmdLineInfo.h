#pragma once

#include <string>
#include <vector>

// The program's command line. Switches start with "-" or "--"; the words
// "/IniFile" and "/LogFile" are switches too (any other argument that starts
// with "/" is an absolute path). Switch names are compared without regard to
// case.
//   -IniFile <path>   the profile to use
//   -LogFile <path>   accepted and ignored
//   <path>            the file to open (the first one; later ones are ignored)
// A switch that expects a path cancels one still waiting for its path; as the
// last argument it is ignored. Unknown switches are ignored.
// The arguments of main() after the program's name, each kept as the bytes
// it is (PathToWide), so a file name that is no valid UTF-8 still names its file.
std::vector<std::wstring> ArgumentsFromArgv(int argc, const char* const* argv);

class CAppCmdLineInfo {
public:
    // What the program does after start-up.
    enum class ShellCommand { FileNew, FileOpen };

    // Parses the arguments (without the program name) in order.
    void ParseCommandLine(const std::vector<std::wstring>& arguments);
    // One argument. flag: the argument is a switch and param its name without
    // the leading "-", "--" or "/"; last: no argument follows.
    void ParseParam(const std::wstring& param, bool flag, bool last);

    ShellCommand shellCommand = ShellCommand::FileNew;
    std::wstring fileName;  // the file to open, as given
    std::wstring iniPath;   // full path after "IniFile"
    bool iniGiven = false;
    std::wstring logPath;   // full path after "LogFile"; never used
    bool logGiven = false;

private:
    enum Pending { PendingNone = 0, PendingIni = 1, PendingLog = 2 };
    int m_pending = PendingNone;
};
