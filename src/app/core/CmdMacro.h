#pragma once

#include "app/core/Cmd.h"

#include <memory>
#include <vector>

// Several commands run, undone and redone as one undo step. The macro owns its
// sub-commands (oldest first). It starts with undo mode NothingToDo, so an empty
// macro is dropped by the processor without being run.
class CmdMacro : public Cmd {
public:
    explicit CmdMacro(const std::wstring& name);
    ~CmdMacro() override;

    // Takes the command. One with undo mode NothingToDo is deleted at once.
    // Once the macro has run (state not New) it takes no more commands: the
    // command is deleted. Otherwise it is appended, and the macro's undo mode
    // is raised to the command's if that is higher. Returns whether the
    // command was appended.
    bool Add(std::unique_ptr<Cmd> cmd);

    // First run: runs the sub-commands in order; a sub-command that turns out
    // to change nothing is deleted, and when none is left the macro's undo
    // mode drops to NothingToDo. At the first failure the sub-commands
    // before it are undone in reverse order (as far as their Undo succeeds).
    // After Undo: runs them again, stopping at the first failure, with no
    // rollback. Done: true at once; Failed: false at once.
    bool Do() override;
    // Undoes the sub-commands in reverse order, stopping at the first failure,
    // with no rollback. An irreversible macro cannot be undone. Only a done
    // macro is undone; an undone one reports success, any other failure.
    bool Undo() override;

private:
    bool DoFirst();

    std::vector<std::unique_ptr<Cmd>> m_cmds;
};
