/*
 * Binds the shared header dialog to a route's name, comment, visible flag and colour; the line
 * type stays null, so no line style list appears.
 */
#include "dialogs/items/DlgRouteEdit.h"

#include "geo/model/Route.h"

CDlgRouteEdit::CDlgRouteEdit(QWidget* parent, const std::wstring& title, Route& route, Profile* profile)
    : CDlgItemEdit(parent, title,
                   {.caption = L"Edit Route", .section = L"Appearance\\DlgRouteEdit", .dialogId = 102},
                   {.name = &route.name, .comment = &route.comment, .visible = &route.visible, .colour = &route.colour},
                   profile)
{
}
