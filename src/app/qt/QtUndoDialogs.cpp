/*
 * Shows the history list unless one still exists; the guarded pointer clears itself when the list
 * is deleted, allowing the next.
 */
#include "app/qt/QtUndoDialogs.h"

#include "app/qt/QtDocUi.h"
#include "dialogs/main/DlgCmdList.h"

bool QtUndoDialogs::ShowCmdList(CmdProcessor& processor, bool undo, int x, int y)
{
    if (!m_cmdList.isNull())
        return false;
    auto* list = new CDlgCmdList(m_ui.GetMainWindow(), processor, undo);
    m_cmdList = list;
    if (!list->ShowAt(x, y)) {
        delete list;
        return false;
    }
    return true;
}
