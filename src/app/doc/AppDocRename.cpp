// Point renaming: the document asks for the scheme and runs the command.

#include "app/doc/AppDoc.h"

#include "app/core/CmdRenamePoints.h"
#include "app/docapi/DocUi.h"
#include "app/docapi/ToolDialogs.h"

#include <memory>

namespace {

const wchar_t* const RenameCommandName = L"Rename points";

} // namespace

bool CAppDoc::RenamePoints(const MetaItem& item)
{
    // A view may still name an element that has left the project; a step on
    // it would change what the history holds.
    if (!item.IsInProject(m_project))
        return false;
    RenamingScheme scheme;
    if (!m_dialogs.Get<IToolDialogs>().PromptPointRenaming(&item, nullptr, scheme))
        return false;
    return ExecuteCmd(std::make_unique<CmdRenamePoints>(RenameCommandName, this, item, scheme));
}

bool CAppDoc::RenameSelectedPoints(const ItemPointSelections& selection)
{
    // A view may still name an element that has left the project; a step on
    // it would change what the history holds.
    if (!AllInProject(selection, m_project))
        return false;
    RenamingScheme scheme;
    if (!m_dialogs.Get<IToolDialogs>().PromptPointRenaming(nullptr, &selection, scheme))
        return false;
    return ExecuteCmd(std::make_unique<CmdRenamePoints>(RenameCommandName, this, selection, scheme));
}
