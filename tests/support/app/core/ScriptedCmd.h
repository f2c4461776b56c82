#pragma once

// A command for tests whose behaviour is set up front and whose calls are
// recorded in a shared log.

#include "app/core/Cmd.h"
#include "app/core/CmdMacro.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace kvtest {

struct CmdLog {
    std::vector<std::string> calls;     // "A.do", "A.undo" in call order
    std::vector<std::string> deleted;   // tags of destroyed commands
    std::map<std::string, int> alive;   // constructed minus destroyed, per tag

    std::string Calls() const { return Join(calls); }
    std::string Deleted() const
    {
        std::vector<std::string> sorted = deleted;
        std::sort(sorted.begin(), sorted.end());
        return Join(sorted);
    }
    static std::string Join(const std::vector<std::string>& parts)
    {
        std::string text;
        for (const std::string& part : parts) {
            if (!text.empty())
                text += ' ';
            text += part;
        }
        return text;
    }
};

inline std::wstring Widen(const std::string& text)
{
    return std::wstring(text.begin(), text.end());
}

inline std::string Narrow(const std::wstring& text)
{
    std::string out;
    for (wchar_t c : text)
        out += static_cast<char>(c);
    return out;
}

class ScriptedCmd : public Cmd {
public:
    ScriptedCmd(CmdLog& log, const std::string& tag, int mode = Undoable)
        : ScriptedCmd(log, tag, Widen(tag), mode)
    {
    }
    ScriptedCmd(CmdLog& log, const std::string& tag, const std::wstring& name, int mode)
        : Cmd(name, mode), m_log(log), m_tag(tag)
    {
        ++m_log.alive[m_tag];
    }
    ~ScriptedCmd() override
    {
        m_log.deleted.push_back(m_tag);
        --m_log.alive[m_tag];
    }

    // The n-th call (counted from 1) of Do or Undo fails; 0 = none fails.
    int failDoAt = 0;
    int failUndoAt = 0;
    // The undo mode the command switches to during its first Do; -1 = keep.
    int modeWhileRunning = -1;

    bool Do() override
    {
        ++m_doCalls;
        m_log.calls.push_back(m_tag + ".do");
        if (m_doCalls == failDoAt) {
            SetState(Failed);
            return false;
        }
        if (m_doCalls == 1 && modeWhileRunning >= 0)
            SetUndoMode(modeWhileRunning);
        SetState(Done);
        return true;
    }
    bool Undo() override
    {
        ++m_undoCalls;
        m_log.calls.push_back(m_tag + ".undo");
        if (m_undoCalls == failUndoAt) {
            SetState(Failed);
            return false;
        }
        SetState(Undone);
        return true;
    }

private:
    CmdLog& m_log;
    std::string m_tag;
    int m_doCalls = 0;
    int m_undoCalls = 0;
};

// A macro whose destruction is recorded like that of a ScriptedCmd.
class LoggedMacro : public CmdMacro {
public:
    LoggedMacro(CmdLog& log, const std::string& tag) : CmdMacro(Widen(tag)), m_log(log), m_tag(tag)
    {
        ++m_log.alive[m_tag];
    }
    ~LoggedMacro() override
    {
        m_log.deleted.push_back(m_tag);
        --m_log.alive[m_tag];
    }

private:
    CmdLog& m_log;
    std::string m_tag;
};

// Builds a ScriptedCmd from "TAG" followed by '/'-separated flags:
//   fail      the first Do fails        redofail  the second Do fails
//   undofail  the first Undo fails
//   mode0     built with undo mode 0    mode2     built irreversible
//   run0      lowers its mode to 0 while it runs
//   run2      becomes irreversible while it runs
// Sub-commands (sub = true) are named EmptyCmdName, as in the program.
inline std::unique_ptr<ScriptedCmd> MakeScriptedCmd(CmdLog& log, const std::string& setup, bool sub = false)
{
    std::vector<std::string> parts;
    std::string::size_type start = 0;
    for (;;) {
        const auto slash = setup.find('/', start);
        parts.push_back(setup.substr(start, slash - start));
        if (slash == std::string::npos)
            break;
        start = slash + 1;
    }
    int mode = Cmd::Undoable;
    for (std::size_t i = 1; i < parts.size(); ++i) {
        if (parts[i] == "mode0")
            mode = Cmd::NothingToDo;
        else if (parts[i] == "mode2")
            mode = Cmd::Irreversible;
    }
    auto cmd = std::make_unique<ScriptedCmd>(log, parts[0], sub ? EmptyCmdName() : Widen(parts[0]), mode);
    for (std::size_t i = 1; i < parts.size(); ++i) {
        const std::string& flag = parts[i];
        if (flag == "fail")
            cmd->failDoAt = 1;
        else if (flag == "redofail")
            cmd->failDoAt = 2;
        else if (flag == "undofail")
            cmd->failUndoAt = 1;
        else if (flag == "run0")
            cmd->modeWhileRunning = Cmd::NothingToDo;
        else if (flag == "run2")
            cmd->modeWhileRunning = Cmd::Irreversible;
        else if (flag != "mode0" && flag != "mode2")
            ADD_FAILURE() << "unknown flag " << flag;
    }
    return cmd;
}

} // namespace kvtest
