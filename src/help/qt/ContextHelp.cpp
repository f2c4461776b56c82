#include "help/qt/ContextHelp.h"

#include "controls/core/HelpRequest.h"
#include "help/qt/DlgHelp.h"

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QWindow>

CContextHelp::CContextHelp(QObject* parent) : QObject(parent)
{
    qApp->installEventFilter(this);
}

CContextHelp::~CContextHelp()
{
    qApp->removeEventFilter(this);
}

std::uint32_t CContextHelp::FindContextId(const QWidget* widget)
{
    for (; widget != nullptr; widget = widget->parentWidget()) {
        const QVariant id = widget->property(kHelpContextIdProperty);
        if (id.isValid())
            return id.toUInt();
        if (widget->isWindow())
            break;
    }
    return 0;
}

bool CContextHelp::eventFilter(QObject* watched, QEvent* event)
{
    if (!watched->isWidgetType())
        return false;
    auto* widget = static_cast<QWidget*>(watched);
    if (event->type() == QEvent::Show) {
        // A dialog run with exec() would block every window, the help
        // included; over an owner it blocks only the owner. The show event
        // comes before the window is mapped, so the change takes effect.
        auto* dialog = qobject_cast<QDialog*>(widget);
        if (dialog != nullptr && dialog->isWindow() && dialog->windowModality() == Qt::ApplicationModal &&
            dialog->parentWidget() != nullptr) {
            dialog->setWindowModality(Qt::WindowModal);
            if (QWindow* handle = dialog->windowHandle())
                handle->setModality(Qt::WindowModal);
        }
        return false;
    }
    if (event->type() != QEvent::KeyPress)
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() != Qt::Key_F1 || key->modifiers() != Qt::NoModifier)
        return false;
    // Once per key press: at the widget the key went to first (the key
    // travels on to the parents when nobody takes it).
    QWidget* window = widget->window();
    QWidget* focus = window->focusWidget();
    if (widget != (focus != nullptr ? focus : window))
        return false;
    if (qobject_cast<QDialog*>(window) == nullptr || qobject_cast<CDlgHelp*>(window) != nullptr)
        return false;
    RequestHelp(FindContextId(widget), HELP_CONTEXT);
    return true;
}
