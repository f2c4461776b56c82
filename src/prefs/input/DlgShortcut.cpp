/*
 * Captures one key press as accelerator flags and a virtual-key code. Key events reach TakeKey
 * from the dialog's own event handler or from the filter on the Cancel button; it converts the key
 * through the supplied mapping or the plain one, stores the result and ends the dialog. A key that
 * cannot be converted or has no display name leaves the stored values alone.
 */
#include "prefs/input/DlgShortcut.h"

#include "app/commands/ShortcutTable.h"
#include "app/commands/VirtualKeys.h"

#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Holding Ctrl for Ctrl+A already sends a key press for Ctrl itself; refusing it keeps the dialog
// waiting for the A.
bool IsModifierKey(int key)
{
    switch (key) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Meta:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_Hyper_L:
    case Qt::Key_Hyper_R:
    case Qt::Key_Menu:
        return true;
    default:
        return false;
    }
}

bool PlainKeyToShortcut(QKeyCombination pressed, uint8_t& flags, uint16_t& key)
{
    // For letters and digits Qt's key values equal the virtual-key codes, so A is 0x41 in both and
    // a cast is enough. Function keys are renumbered: F5 gives Key_F5 - Key_F1 + 1 = 5.
    const int qtKey = pressed.key();
    if ((qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) || (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9))
        key = static_cast<uint16_t>(qtKey);
    else if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24)
        key = static_cast<uint16_t>(VKey::F(qtKey - Qt::Key_F1 + 1));
    else
        return false;
    const Qt::KeyboardModifiers m = pressed.keyboardModifiers();
    flags = AccelFlag::VirtKey;
    if (m & Qt::ShiftModifier)
        flags |= AccelFlag::Shift;
    if (m & Qt::ControlModifier)
        flags |= AccelFlag::Control;
    if (m & Qt::AltModifier)
        flags |= AccelFlag::Alt;
    return true;
}

} // namespace

CDlgShortcut::CDlgShortcut(QWidget* parent, KeyToShortcut keyToShortcut)
    : QDialog(parent), m_keyToShortcut(std::move(keyToShortcut))
{
    setWindowTitle(QStringLiteral("Keyboard Shortcut"));
    setObjectName(QStringLiteral("DlgShortcut"));
    auto* layout = new QVBoxLayout(this);
    auto* label = new QLabel(QStringLiteral("Press shortcut key."), this);
    label->setAlignment(Qt::AlignCenter);
    layout->addWidget(label);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
    QPushButton* cancel = buttons->button(QDialogButtonBox::Cancel);
    // Keys go to the dialog, never to the button: Enter and Space are keys to take.
    cancel->setFocusPolicy(Qt::NoFocus);
    cancel->setAutoDefault(false);
    // Catches key presses that are delivered to the button in spite of its focus policy.
    cancel->installEventFilter(this);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons, 0, Qt::AlignCenter);
    setFocusPolicy(Qt::StrongFocus);
    setFocus();
}

// With accept false this is only a trial: it tells whether the key would be taken and changes
// nothing.
bool CDlgShortcut::TakeKey(const QKeyEvent& event, bool accept)
{
    if (IsModifierKey(event.key()) || event.key() == 0 || event.key() == Qt::Key_unknown)
        return false;
    // Super/Meta and the keypad flag are no accelerator modifiers.
    const QKeyCombination pressed = event.keyCombination();
    uint8_t flags = 0;
    uint16_t key = 0;
    const bool mapped = m_keyToShortcut ? m_keyToShortcut(pressed, flags, key) : PlainKeyToShortcut(pressed, flags, key);
    std::wstring name;
    if (!mapped || !GetKeyDisplayName(key, name))
        return false;
    if (accept) {
        m_key = key;
        // Other bits a mapping may set are dropped, and VirtKey is set in any case because m_key
        // is a virtual-key code, not a character.
        m_flags = static_cast<uint8_t>(AccelFlag::VirtKey | (flags & (AccelFlag::Shift | AccelFlag::Control | AccelFlag::Alt)));
        QDialog::accept();
    }
    return true;
}

bool CDlgShortcut::event(QEvent* event)
{
    // Qt asks with this event before it tries shortcuts; accepting it makes the key come back as
    // an ordinary KeyPress, which does the real capture below.
    if (event->type() == QEvent::ShortcutOverride) {
        // The key belongs to the capture, not to a shortcut of the window behind.
        if (TakeKey(*static_cast<QKeyEvent*>(event), false)) {
            event->accept();
            return true;
        }
    } else if (event->type() == QEvent::KeyPress) {
        // Returning here keeps the key from QDialog, which would close on Escape, press a button
        // on Enter and move the focus on Tab.
        if (TakeKey(*static_cast<QKeyEvent*>(event), true))
            return true;
    }
    return QDialog::event(event);
}

bool CDlgShortcut::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && TakeKey(*static_cast<QKeyEvent*>(event), true))
        return true;
    return QDialog::eventFilter(watched, event);
}
