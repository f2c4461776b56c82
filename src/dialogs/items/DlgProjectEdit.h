#pragma once

#include "dialogs/items/DlgItemEdit.h"

class ProjectContent;

// The project's name and description. Edits the caller's copy of the
// header; IsChanged after OK tells whether a value differs.
class CDlgProjectEdit : public CDlgItemEdit {
    Q_OBJECT

public:
    // Its help context id (F1) is kHelpContextBase plus this.
    static constexpr unsigned DialogId = 195;

    CDlgProjectEdit(QWidget* parent, const std::wstring& title, ProjectContent& project, Profile* profile);

protected:
    void Fill() override;
    void WriteBack() override;

private:
    ProjectContent& m_project;
};
