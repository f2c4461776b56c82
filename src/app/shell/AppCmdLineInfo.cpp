/*
 * Turns the arguments of main() into wide strings and then into the start-up choices: which file
 * to open, which profile to use. ParseCommandLine decides for each argument whether it is a
 * switch, and ParseParam acts on it. The two steps of a switch with a path are joined by
 * m_pending, which one call sets and the next call uses up or cancels, so the arguments must
 * arrive in order.
 */
#include "app/shell/AppCmdLineInfo.h"

#include "controls/core/PathHelpers.h"
#include "platform/files/PathBytes.h"

#include <cwctype>

namespace {

bool EqualNoCase(const std::wstring& a, const wchar_t* b)
{
    // The loop stops at the end of the shorter text, so both must have ended for a match: "/Ini"
    // does not equal "/IniFile".
    std::size_t i = 0;
    for (; i < a.size() && b[i] != L'\0'; ++i) {
        if (std::towlower(static_cast<wint_t>(a[i])) != std::towlower(static_cast<wint_t>(b[i])))
            return false;
    }
    return i == a.size() && b[i] == L'\0';
}

} // namespace

std::vector<std::wstring> ArgumentsFromArgv(int argc, const char* const* argv)
{
    std::vector<std::wstring> arguments;
    for (int i = 1; i < argc && argv[i] != nullptr; ++i)
        arguments.push_back(PathToWide(argv[i]));
    return arguments;
}

void CAppCmdLineInfo::ParseCommandLine(const std::vector<std::wstring>& arguments)
{
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::wstring& argument = arguments[i];
        const bool last = i + 1 == arguments.size();
        // Tested before the single "-"; otherwise "--IniFile" would arrive as "-IniFile" and match
        // no switch.
        if (argument.size() >= 2 && argument.compare(0, 2, L"--") == 0)
            ParseParam(argument.substr(2), true, last);
        else if (!argument.empty() && argument[0] == L'-')
            ParseParam(argument.substr(1), true, last);
        else if (EqualNoCase(argument, L"/IniFile") || EqualNoCase(argument, L"/LogFile"))
            ParseParam(argument.substr(1), true, last);
        else
            ParseParam(argument, false, last);
    }
}

void CAppCmdLineInfo::ParseParam(const std::wstring& param, bool flag, bool last)
{
    if (flag) {
        // A switch while a path is still expected: that switch is dropped.
        if (m_pending == PendingIni)
            iniGiven = false;
        else if (m_pending == PendingLog)
            logGiven = false;
        m_pending = PendingNone;
        if (EqualNoCase(param, L"IniFile")) {
            // As last argument the switch has no path to come, so nothing is marked as given or
            // left pending.
            if (!last) {
                iniGiven = true;
                m_pending = PendingIni;
            }
        } else if (EqualNoCase(param, L"LogFile")) {
            if (!last) {
                logGiven = true;
                m_pending = PendingLog;
            }
        }
    } else if (m_pending != PendingNone) {
        std::wstring full;
        GetFullPath(full, param);
        (m_pending == PendingIni ? iniPath : logPath) = full;
        m_pending = PendingNone;
    } else if (fileName.empty()) {
        fileName = param;
    }
    // Outside the branches above, so a file named earlier is opened even when the last argument is
    // a switch.
    if (last && !fileName.empty())
        shellCommand = ShellCommand::FileOpen;
}
