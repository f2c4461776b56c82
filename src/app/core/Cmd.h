#pragma once

#include <string>

// The base of every undoable edit of the project.
//
// Contract for a concrete command: its first Do (state New) takes what Undo
// needs, applies the change and sets state Done, or Failed when it could not;
// a Do after Undo (state Undone) applies the change again; Undo restores the
// old state and sets Undone, or Failed. Each returns whether it succeeded.
// A command may lower its undo mode to NothingToDo while it runs.
class Cmd {
public:
    // Undo modes.
    static constexpr int NothingToDo = 0;  // changes nothing: dropped without being run
    static constexpr int Undoable = 1;
    static constexpr int Irreversible = 2; // running it ends the undo history

    // States.
    static constexpr int New = 0;
    static constexpr int Done = 1;
    static constexpr int Undone = 2;
    static constexpr int Failed = 3;

    Cmd(const Cmd&) = delete;
    Cmd& operator=(const Cmd&) = delete;
    virtual ~Cmd();

    // Performs the command, or performs it again after Undo. False here.
    virtual bool Do();
    // Reverts the command. False here.
    virtual bool Undo();
    virtual int GetUndoMode() const;
    virtual int GetState() const;
    // The text shown in the undo and redo lists and in error messages.
    virtual const std::wstring& GetName() const;
    virtual void SetName(const std::wstring& name);

protected:
    explicit Cmd(const std::wstring& name, int undoMode = Undoable);

    void SetUndoMode(int mode) { m_undoMode = mode; }
    void SetState(int state) { m_state = state; }

private:
    int m_undoMode;
    std::wstring m_name;
    int m_state = New;
};

// The name of commands that are parts of a CmdMacro (only the macro is named):
// one empty string shared by the whole process.
const std::wstring& EmptyCmdName();
