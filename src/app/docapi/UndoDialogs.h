#pragma once

// The windows of the undo history.

class CmdProcessor;

class IUndoDialogs {
public:
    virtual ~IUndoDialogs();

    // The undo (or redo) history list under the arrow of its toolbar button,
    // at a screen point; choosing a command undoes (redoes) down to it. One
    // list at a time: false while one is open, or without a list.
    virtual bool ShowCmdList(CmdProcessor& processor, bool undo, int x, int y);
};
