#pragma once

#include "app/docapi/UndoDialogs.h"

#include <QPointer>
#include <QWidget>

class QtDocUi;

// The undo and redo history list of dialogs/main (CDlgCmdList), owned by the
// main window of the document's user interface; one at a time.
class QtUndoDialogs : public IUndoDialogs {
public:
    // The user interface gives the owner window; it must outlive this object.
    explicit QtUndoDialogs(QtDocUi& ui) : m_ui(ui) {}

    bool ShowCmdList(CmdProcessor& processor, bool undo, int x, int y) override;

private:
    QtDocUi& m_ui;
    QPointer<QWidget> m_cmdList;
};
