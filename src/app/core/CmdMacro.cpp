/*
 * Runs a list of commands as one, keeping its own undo mode in step with theirs. Add collects them
 * before the first Do; DoFirst then drops those that changed nothing, so that Undo and later runs
 * go through the remaining ones only.
 */
#include "app/core/CmdMacro.h"

#include <cstddef>

CmdMacro::CmdMacro(const std::wstring& name) : Cmd(name, NothingToDo) {}

CmdMacro::~CmdMacro() = default;

bool CmdMacro::Add(std::unique_ptr<Cmd> cmd)
{
    if (!cmd || cmd->GetUndoMode() == NothingToDo)
        return false;
    if (GetState() != New)
        return false; // refused; the command is deleted
    // Read before the move, which leaves cmd null.
    const int mode = cmd->GetUndoMode();
    m_cmds.push_back(std::move(cmd));
    // Works because the modes are ordered by number: adding modes 1, 2, 1 leaves the macro at 2.
    if (mode > GetUndoMode())
        SetUndoMode(mode);
    return true;
}

bool CmdMacro::Do()
{
    switch (GetState()) {
    case Done:
        return true;
    case New:
        return DoFirst();
    case Undone:
        for (const auto& cmd : m_cmds) {
            if (!cmd->Do()) {
                SetState(Failed);
                return false;
            }
        }
        SetState(Done);
        return true;
    default:
        return false;
    }
}

bool CmdMacro::DoFirst()
{
    std::size_t i = 0;
    while (i < m_cmds.size()) {
        if (!m_cmds[i]->Do()) {
            // Roll back what ran before the failed one.
            for (std::size_t k = i; k-- > 0;) {
                if (!m_cmds[k]->Undo())
                    break;
            }
            SetState(Failed);
            return false;
        }
        // Asked again after the run, since a command may lower its mode in Do.
        const int mode = m_cmds[i]->GetUndoMode();
        if (mode == NothingToDo) {
            // The next command slides into place i, so i is not advanced.
            m_cmds.erase(m_cmds.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        if (mode == Irreversible)
            SetUndoMode(Irreversible);
        else if (GetUndoMode() != Irreversible)
            SetUndoMode(Undoable);
        ++i;
    }
    // Every part turned out to change nothing: so does the macro.
    if (m_cmds.empty())
        SetUndoMode(NothingToDo);
    SetState(Done);
    return true;
}

bool CmdMacro::Undo()
{
    if (GetState() != Done)
        return GetState() == Undone;
    if (GetUndoMode() == Irreversible)
        return false;
    // Later commands were applied on top of earlier ones, so they have to be reverted first.
    for (std::size_t k = m_cmds.size(); k-- > 0;) {
        if (!m_cmds[k]->Undo()) {
            SetState(Failed);
            return false;
        }
    }
    SetState(Undone);
    return true;
}
