#include "controls/qt/TabPropertySheet.h"

#include "app/profile/Profile.h"
#include "controls/qt/WindowServices.h"

#include <QApplication>
#include <QKeyEvent>

QEvent::Type HelpRequestEventType()
{
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

CTabPropertySheet::CTabPropertySheet(Profile& profile, QWidget* parent) : CResizableSheet(parent), m_profile(profile)
{
    SetStartPage(ProfileGetInt(m_profile, ProfileSection, ActivePageKey, 0));
    // Keys meant for the pane reach the sheet before the control with the focus.
    qApp->installEventFilter(this);
}

CTabPropertySheet::~CTabPropertySheet()
{
    qApp->removeEventFilter(this);
    ProfileWriteInt(m_profile, ProfileSection, ActivePageKey, GetActiveIndex());
}

bool CTabPropertySheet::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && watched->isWidgetType()) {
        auto* widget = static_cast<QWidget*>(watched);
        if (widget == this || isAncestorOf(widget)) {
            if (HandleDialogCloseKeys(this, event))
                return true;
            if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_F1 && OnHelp())
                return true;
        }
    }
    return CResizableSheet::eventFilter(watched, event);
}

void CTabPropertySheet::keyPressEvent(QKeyEvent* event)
{
    // Esc must not close a sheet that lives inside a pane.
    if (HandleDialogCloseKeys(this, event))
        return;
    CResizableSheet::keyPressEvent(event);
}

bool CTabPropertySheet::OnHelp()
{
    QWidget* parent = parentWidget();
    if (parent == nullptr)
        return false;
    QEvent request(HelpRequestEventType());
    request.setAccepted(false);
    QCoreApplication::sendEvent(parent, &request);
    return request.isAccepted();
}
