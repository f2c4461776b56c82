#include "dialogs/items/DlgProjectEdit.h"

#include "controls/core/HelpRequest.h"
#include "geo/model/ProjectContent.h"
#include "platform/qt/QtBridge.h"

#include <QLineEdit>
#include <QPlainTextEdit>

CDlgProjectEdit::CDlgProjectEdit(QWidget* parent, const std::wstring& title, ProjectContent& project,
                                 Profile* profile)
    : CDlgItemEdit(parent, title, L"Project", NameAndComment, profile, L"Appearance\\DlgProjectEdit"),
      m_project(project)
{
    setProperty(kHelpContextIdProperty, kHelpContextBase + DialogId);
}

void CDlgProjectEdit::Fill()
{
    GetNameEdit()->setText(ToQString(m_project.name));
    GetCommentEdit()->setPlainText(ToQString(CommentForDisplay(m_project.description)));
}

void CDlgProjectEdit::WriteBack()
{
    TakeText(m_project.name, NameText());
    TakeText(m_project.description, CommentText());
}
