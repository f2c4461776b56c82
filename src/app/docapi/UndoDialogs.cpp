#include "app/docapi/UndoDialogs.h"

IUndoDialogs::~IUndoDialogs() = default;

bool IUndoDialogs::ShowCmdList(CmdProcessor& /*processor*/, bool /*undo*/, int /*x*/, int /*y*/)
{
    return false;
}
