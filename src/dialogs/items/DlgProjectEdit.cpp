/*
 * Binds the shared header dialog to a project's name and description; the null optional fields
 * leave just those two edits and the buttons.
 */
#include "dialogs/items/DlgProjectEdit.h"

#include "geo/model/ProjectContent.h"

CDlgProjectEdit::CDlgProjectEdit(QWidget* parent, const std::wstring& title, ProjectContent& project,
                                 Profile* profile)
    : CDlgItemEdit(parent, title,
                   {.caption = L"Project", .section = L"Appearance\\DlgProjectEdit", .dialogId = 195},
                   {.name = &project.name, .comment = &project.description}, profile)
{
}
