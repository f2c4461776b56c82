#include "support/qt/WhenModalShown.h"

#include <QCoreApplication>
#include <QDialog>
#include <QEvent>
#include <utility>

namespace qttest {

WhenModalShown::WhenModalShown(Action action, Then then, QString objectName)
    : m_action(std::move(action)), m_then(then), m_objectName(std::move(objectName))
{
    QCoreApplication::instance()->installEventFilter(this);
}

WhenModalShown::~WhenModalShown()
{
    if (QCoreApplication::instance() != nullptr)
        QCoreApplication::instance()->removeEventFilter(this);
}

bool WhenModalShown::eventFilter(QObject* watched, QEvent* event)
{
    if (m_seen || event->type() != QEvent::Show)
        return false;
    auto* dialog = qobject_cast<QDialog*>(watched);
    // QDialog::exec() makes the dialog modal before it shows it.
    if (dialog == nullptr || !dialog->isWindow() || !dialog->isModal())
        return false;
    if (!m_objectName.isEmpty() && dialog->objectName() != m_objectName)
        return false;
    m_seen = true;
    QCoreApplication::instance()->removeEventFilter(this);
    // Posted now, while the dialog is still being shown: delivered once its
    // event loop runs, after what its own set-up has posted before.
    QMetaObject::invokeMethod(
        this, [this, guard = QPointer<QDialog>(dialog)] { Run(guard); }, Qt::QueuedConnection);
    return false;
}

void WhenModalShown::Run(const QPointer<QDialog>& dialog)
{
    if (dialog.isNull())
        return;
    m_action(dialog.data());
    m_done = true;
    if (m_then == Then::Reject && !dialog.isNull() && dialog->isVisible())
        dialog->reject();
}

} // namespace qttest
