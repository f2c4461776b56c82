/*
 * Keeps commands and markers in two lists that are both worked from the back. Execute adds to the
 * undo list, an undo step passes its newest command to the redo list, and a redo step passes it
 * back, with markers travelling alongside. The command being run is held outside both lists, so
 * when a step fails it can be kept as the failed command while the history around it is discarded.
 * Each operation that can fail first deletes the previous failed command.
 */
#include "app/core/CmdProcessor.h"

#include <algorithm>
#include <utility>

CmdProcessor::CmdProcessor()
{
    Clear();
}

CmdProcessor::~CmdProcessor()
{
    m_failed.reset();
    DiscardHistory();
}

void CmdProcessor::Clear()
{
    m_failed.reset();
    DiscardHistory();
    m_undo.push_back(Entry{nullptr, &CleanMarker});
}

bool CmdProcessor::Execute(std::unique_ptr<Cmd> cmd, const HistoryMarker* marker)
{
    m_failed.reset();
    bool result = false;
    if (!cmd) {
        result = false;
    } else if (cmd->GetUndoMode() == Cmd::NothingToDo) {
        cmd.reset();
        result = true;
    } else if (!cmd->Do()) {
        m_failed = std::move(cmd);
        result = false;
    } else {
        // The command may have changed its mode while it ran.
        const int mode = cmd->GetUndoMode();
        if (mode == Cmd::NothingToDo) {
            cmd.reset();
        } else if (mode == Cmd::Undoable) {
            // The undone commands expect the project as it was before this one ran, so they can't
            // be redone any more.
            m_redo.clear();
            m_undo.push_back(Entry{std::move(cmd), nullptr});
        } else {
            DiscardHistory();
            cmd.reset();
        }
        // Comparing with the newest entry is what prevents doubling. It also runs after a command
        // that changed nothing, so such a command can still set a marker.
        if (marker != nullptr && (m_undo.empty() || m_undo.back().marker != marker))
            m_undo.push_back(Entry{nullptr, marker});
        result = true;
    }
    TrimToDepthLimit();
    return result;
}

bool CmdProcessor::Undo()
{
    return UndoStep(nullptr);
}

bool CmdProcessor::Redo()
{
    return RedoStep(nullptr);
}

bool CmdProcessor::UndoUntil(const Cmd* cmd)
{
    m_failed.reset();
    // A command that is not in the list would otherwise empty it.
    if (cmd == nullptr || !HoldsCommand(m_undo, cmd))
        return false;
    const Cmd* undone = nullptr;
    // Ends at the latest when cmd itself is undone, as it is known to be in the list; the pointer
    // stays valid because the redo list then owns the command.
    do {
        if (!UndoStep(&undone))
            return false;
    } while (undone != cmd);
    return true;
}

bool CmdProcessor::RedoUntil(const Cmd* cmd)
{
    m_failed.reset();
    // A command that is not in the list would otherwise empty it.
    if (cmd == nullptr || !HoldsCommand(m_redo, cmd))
        return false;
    const Cmd* redone = nullptr;
    do {
        if (!RedoStep(&redone))
            return false;
    } while (redone != cmd);
    return true;
}

bool CmdProcessor::UndoStep(const Cmd** undone)
{
    m_failed.reset();
    if (!HoldsCommand(m_undo))
        return false;
    // After this the last entry is a command, as HoldsCommand has shown there is one. From the
    // undo list (clean, A, saved), saved moves first and A follows, giving a redo list of (saved,
    // A) and leaving clean as the newest undo entry.
    MoveTrailingMarkers(m_undo, m_redo);
    std::unique_ptr<Cmd> cmd = std::move(m_undo.back().cmd);
    m_undo.pop_back();
    if (!cmd->Undo()) {
        m_failed = std::move(cmd);
        DiscardHistory();
        return false;
    }
    if (undone != nullptr)
        *undone = cmd.get();
    m_redo.push_back(Entry{std::move(cmd), nullptr});
    return true;
}

bool CmdProcessor::RedoStep(const Cmd** redone)
{
    m_failed.reset();
    if (!HoldsCommand(m_redo))
        return false;
    // Markers stand behind the command they follow, so the last entry is a
    // command; a marker found there goes back to the undo list unchanged.
    MoveTrailingMarkers(m_redo, m_undo);
    std::unique_ptr<Cmd> cmd = std::move(m_redo.back().cmd);
    m_redo.pop_back();
    if (!cmd->Do()) {
        m_failed = std::move(cmd);
        DiscardHistory();
        return false;
    }
    if (redone != nullptr)
        *redone = cmd.get();
    m_undo.push_back(Entry{std::move(cmd), nullptr});
    // Brings back the markers that stood after the command. With the redo list (saved, A), redoing
    // A puts saved behind it again, so IsModified answers as it did before the undo.
    MoveTrailingMarkers(m_redo, m_undo);
    return true;
}

bool CmdProcessor::CanUndo() const
{
    return HoldsCommand(m_undo);
}

bool CmdProcessor::CanRedo() const
{
    return HoldsCommand(m_redo);
}

bool CmdProcessor::IsModified() const
{
    // An entry without a marker is a command, so a change has been made since the last marker.
    return m_undo.empty() || m_undo.back().marker == nullptr;
}

std::size_t CmdProcessor::GetUndoCmds(std::vector<Cmd*>& cmds) const
{
    return CollectNewestFirst(m_undo, cmds);
}

std::size_t CmdProcessor::GetRedoCmds(std::vector<Cmd*>& cmds) const
{
    return CollectNewestFirst(m_redo, cmds);
}

void CmdProcessor::DiscardHistory()
{
    // Markers go too; nothing else owns the commands.
    m_undo.clear();
    m_redo.clear();
}

void CmdProcessor::TrimToDepthLimit()
{
    if (m_depthLimit == 0)
        return;
    std::uint64_t count = 0;
    for (const Entry& e : m_undo) {
        if (e.cmd)
            ++count;
    }
    // Only commands count towards the limit, but markers older than a dropped command go with it.
    // With a limit of 2, (clean, A, B, C) loses clean and A. The loop can't run on an empty list,
    // since count above the limit means commands remain.
    while (count > m_depthLimit) {
        if (m_undo.front().cmd)
            --count;
        m_undo.pop_front();
    }
}

bool CmdProcessor::HoldsCommand(const List& list)
{
    return std::any_of(list.begin(), list.end(), [](const Entry& e) { return e.cmd != nullptr; });
}

bool CmdProcessor::HoldsCommand(const List& list, const Cmd* cmd)
{
    return std::any_of(list.begin(), list.end(), [cmd](const Entry& e) { return e.cmd.get() == cmd; });
}

void CmdProcessor::MoveTrailingMarkers(List& from, List& to)
{
    while (!from.empty() && !from.back().cmd) {
        to.push_back(std::move(from.back()));
        from.pop_back();
    }
}

std::size_t CmdProcessor::CollectNewestFirst(const List& list, std::vector<Cmd*>& cmds)
{
    cmds.clear();
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
        if (it->cmd)
            cmds.push_back(it->cmd.get());
    }
    return cmds.size();
}
