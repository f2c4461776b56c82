#pragma once

#include "app/core/Cmd.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

// A place in the undo history that is not a command: never run, never deleted,
// skipped by every query. It moves between the undo and redo lists together
// with the commands around it, so it keeps its place in the history.
class HistoryMarker {
public:
    constexpr HistoryMarker() = default;
    HistoryMarker(const HistoryMarker&) = delete;
    HistoryMarker& operator=(const HistoryMarker&) = delete;
};

// Runs, undoes and redoes the project's commands and keeps the undo history.
// Every command handed to Execute belongs to the processor from then on,
// whatever the outcome.
class CmdProcessor {
public:
    // The saved state: Clear leaves it as the only entry of the undo list.
    static constexpr HistoryMarker CleanMarker{};

    CmdProcessor();
    CmdProcessor(const CmdProcessor&) = delete;
    CmdProcessor& operator=(const CmdProcessor&) = delete;
    ~CmdProcessor();

    // Deletes the failed command and every command of the history; the undo
    // list then holds the clean marker alone.
    void Clear();

    // Runs the command. One with undo mode NothingToDo is deleted unrun (true,
    // the history is untouched). When Do fails the command becomes the failed
    // command and the history is untouched (false). After a successful run an
    // undoable command becomes the newest undo step and the redo list is
    // discarded; an irreversible one discards the whole history and is deleted;
    // one that turned out to change nothing is deleted. A given marker then
    // becomes the newest entry of the undo list (not doubled).
    bool Execute(std::unique_ptr<Cmd> cmd, const HistoryMarker* marker = nullptr);

    // Undoes the newest command; false when there is none. A failing Undo keeps
    // the command as the failed command and discards the whole history.
    bool Undo();
    // Redoes the most recently undone command; false when there is none. A
    // failing Do keeps the command as the failed command and discards the
    // whole history.
    bool Redo();
    // Undoes every command down to and including the given one. False when an
    // Undo fails, and false with the history unchanged when the command is not
    // in the undo list.
    bool UndoUntil(const Cmd* cmd);
    // Redoes every command up to and including the given one. False when a Redo
    // fails, and false with the history unchanged when the command is not in
    // the redo list.
    bool RedoUntil(const Cmd* cmd);

    // The command whose last Do or Undo failed; null when the last operation
    // did not fail. The next Execute, Undo, Redo or Clear deletes it.
    Cmd* GetFailedCmd() const { return m_failed.get(); }

    bool CanUndo() const;
    bool CanRedo() const;
    // True when the undo list is empty or its newest entry is not a marker.
    bool IsModified() const;
    // The commands of the undo list, newest first; returns their count.
    std::size_t GetUndoCmds(std::vector<Cmd*>& cmds) const;
    // The commands of the redo list, the next one to redo first; returns their count.
    std::size_t GetRedoCmds(std::vector<Cmd*>& cmds) const;

    // The number of commands the undo list may hold; 0 = unlimited (the
    // default). Applied by the next Execute.
    void SetDepthLimit(std::uint64_t limit) { m_depthLimit = limit; }

private:
    // A command (owned) or a marker.
    struct Entry {
        std::unique_ptr<Cmd> cmd;
        const HistoryMarker* marker = nullptr;
    };
    using List = std::deque<Entry>;

    bool UndoStep(const Cmd** undone);
    bool RedoStep(const Cmd** redone);
    void DiscardHistory();
    void TrimToDepthLimit();
    static bool HoldsCommand(const List& list);
    static bool HoldsCommand(const List& list, const Cmd* cmd);
    static void MoveTrailingMarkers(List& from, List& to);
    static std::size_t CollectNewestFirst(const List& list, std::vector<Cmd*>& cmds);

    List m_undo; // oldest first
    List m_redo; // the next one to redo last
    std::unique_ptr<Cmd> m_failed;
    std::uint64_t m_depthLimit = 0;
};
