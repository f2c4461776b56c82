#pragma once

#include "dialogs/items/DlgItemEdit.h"

class ProjectContent;

// The project's name and description. Edits the caller's copy of the
// header; IsChanged after OK tells whether a value differs.
class CDlgProjectEdit : public CDlgItemEdit {
    Q_OBJECT

public:
    CDlgProjectEdit(QWidget* parent, const std::wstring& title, ProjectContent& project, Profile* profile);
};
