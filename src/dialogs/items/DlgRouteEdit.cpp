#include "dialogs/items/DlgRouteEdit.h"

#include "controls/core/HelpRequest.h"
#include "controls/qt/ColorPickerCB.h"
#include "geo/model/Route.h"
#include "platform/qt/QtBridge.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>

CDlgRouteEdit::CDlgRouteEdit(QWidget* parent, const std::wstring& title, Route& route, Profile* profile)
    : CDlgItemEdit(parent, title, L"Edit Route", WithVisibleAndColour, profile, L"Appearance\\DlgRouteEdit"),
      m_route(route)
{
    setProperty(kHelpContextIdProperty, kHelpContextBase + DialogId);
}

void CDlgRouteEdit::Fill()
{
    GetNameEdit()->setText(ToQString(m_route.name));
    GetCommentEdit()->setPlainText(ToQString(CommentForDisplay(m_route.comment)));
    GetVisibleCheck()->setChecked(m_route.visible != 0);
    GetColourList()->SelectColor(m_route.colour);
}

void CDlgRouteEdit::WriteBack()
{
    TakeText(m_route.name, NameText());
    TakeText(m_route.comment, CommentText());
    if (GetVisibleCheck()->isChecked() != (m_route.visible != 0))
        TakeValue<std::uint8_t>(m_route.visible, m_route.visible != 0 ? 0 : 1);
    TakeColour(m_route.colour);
}
