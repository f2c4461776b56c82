/*
 * Shows one message box and waits for its answer. ShowMessageBox first gathers everything into a
 * request with the final caption; a set hook answers from that request, otherwise a QMessageBox is
 * built from the translated icon and buttons, and the button it ends with is translated back. The
 * hook is the one state kept between calls.
 */
#include "platform/qt/MessageBox.h"

#include "platform/qt/QtBridge.h"

#include <QGuiApplication>
#include <QMessageBox>
#include <utility>

namespace {

// A local static is built on first use, so a hook can be set even while other globals are still
// being constructed.
MessageBoxHook& Hook()
{
    static MessageBoxHook hook;
    return hook;
}

QMessageBox::Icon ToQtIcon(MessageIcon icon)
{
    switch (icon) {
    case MessageIcon::Information:
        return QMessageBox::Information;
    case MessageIcon::Warning:
        return QMessageBox::Warning;
    case MessageIcon::Error:
        return QMessageBox::Critical;
    case MessageIcon::Question:
        return QMessageBox::Question;
    case MessageIcon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

QMessageBox::StandardButtons ToQtButtons(MessageButtons buttons)
{
    switch (buttons) {
    case MessageButtons::OkCancel:
        return QMessageBox::Ok | QMessageBox::Cancel;
    case MessageButtons::YesNo:
        return QMessageBox::Yes | QMessageBox::No;
    case MessageButtons::YesNoCancel:
        return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    case MessageButtons::Ok:
        break;
    }
    return QMessageBox::Ok;
}

// Needs the button set as well, because a box closed without a button must still give an answer
// the caller offered: No for YesNo, Cancel for YesNoCancel.
MessageResult FromQtButton(int button, MessageButtons buttons)
{
    switch (button) {
    case QMessageBox::Ok:
        return MessageResult::Ok;
    case QMessageBox::Yes:
        return MessageResult::Yes;
    case QMessageBox::No:
        return MessageResult::No;
    case QMessageBox::Cancel:
        return MessageResult::Cancel;
    default:
        break;
    }
    // Closed without a button.
    switch (buttons) {
    case MessageButtons::Ok:
        return MessageResult::Ok;
    case MessageButtons::YesNo:
        return MessageResult::No;
    default:
        return MessageResult::Cancel;
    }
}

} // namespace

MessageResult ShowMessageBox(QWidget* owner, const std::wstring& text, const std::wstring& caption,
                             MessageIcon icon, MessageButtons buttons)
{
    MessageBoxRequest request;
    request.owner = owner;
    request.text = text;
    request.caption = caption.empty() ? FromQString(QGuiApplication::applicationDisplayName()) : caption;
    request.icon = icon;
    request.buttons = buttons;
    if (Hook())
        return Hook()(request);

    QMessageBox box(ToQtIcon(icon), ToQString(request.caption), ToQString(text), ToQtButtons(buttons), owner);
    // Messages name files and items from outside; as rich text, an <img> in
    // such a name would have Qt's image readers open that file.
    box.setTextFormat(Qt::PlainText);
    // Set before exec, which would otherwise make the box modal to the whole application.
    if (owner != nullptr)
        box.setWindowModality(Qt::WindowModal);
    return FromQtButton(box.exec(), buttons);
}

MessageBoxHook SetMessageBoxHook(MessageBoxHook hook)
{
    // Handing back the old hook lets the caller restore it afterwards.
    return std::exchange(Hook(), std::move(hook));
}
