#pragma once

#include "dialogs/items/DlgItemEdit.h"

class Route;

// The header of a route: name, comment, visible flag and colour. Edits the
// caller's copy; IsChanged after OK tells whether any value differs.
class CDlgRouteEdit : public CDlgItemEdit {
    Q_OBJECT

public:
    CDlgRouteEdit(QWidget* parent, const std::wstring& title, Route& route, Profile* profile);
};
