/*
 * Handles the keys of a property sheet that lives in a pane and keeps its active page in the
 * profile. A filter on the whole application sees key presses for the sheet and its descendants
 * first, trying the close keys and then F1, which goes to the parent as a custom event. Alt
 * shortcuts that arrive while the focus is elsewhere are switched off, recorded and sent again,
 * and later focus changes switch the recorded ones on or off together.
 */
#include "controls/qt/TabPropertySheet.h"

#include "app/profile/Profile.h"
#include "controls/qt/WindowServices.h"

#include <QApplication>
#include <QKeyEvent>
#include <QShortcutEvent>

QEvent::Type HelpRequestEventType()
{
    // Each registration yields a new number, so the static makes sender and receiver compare
    // against the same one.
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

CTabPropertySheet::CTabPropertySheet(Profile& profile, QWidget* parent) : CResizableSheet(parent), m_profile(profile)
{
    SetStartPage(ProfileGetInt(m_profile, ProfileSection, ActivePageKey, 0));
    // Keys meant for the pane reach the sheet before the control with the focus.
    qApp->installEventFilter(this);
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { OnFocusChanged(now); });
}

CTabPropertySheet::~CTabPropertySheet()
{
    qApp->removeEventFilter(this);
    // Done in the destructor body, while the base class and its pages still exist.
    ProfileWriteInt(m_profile, ProfileSection, ActivePageKey, GetActiveIndex());
}

bool CTabPropertySheet::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && watched->isWidgetType()) {
        auto* widget = static_cast<QWidget*>(watched);
        // The filter gets events of all widgets in the application, so others must pass through
        // untouched.
        if (widget == this || isAncestorOf(widget)) {
            if (HandleDialogCloseKeys(this, event))
                return true;
            if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_F1 && OnHelp())
                return true;
        }
    } else if (event->type() == QEvent::Shortcut && watched->isWidgetType()) {
        // A label's or button's Alt key: the widget itself is the owner.
        auto* widget = static_cast<QWidget*>(watched);
        if ((widget == this || isAncestorOf(widget)) && !HoldsFocus(QApplication::focusWidget()) &&
            DeferMnemonic(widget, static_cast<QShortcutEvent*>(event)))
            return true;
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

bool CTabPropertySheet::HoldsFocus(const QWidget* focus) const
{
    return focus != nullptr && (focus == this || isAncestorOf(focus));
}

bool CTabPropertySheet::DeferMnemonic(QWidget* owner, QShortcutEvent* event)
{
    const QKeySequence& sequence = event->key();
    // Only a single Alt key is deferred, such as Alt+S; sequences of several keys are handled as
    // usual.
    if (sequence.count() != 1 || !(sequence[0].keyboardModifiers() & Qt::AltModifier))
        return false;
    // Switched off before the key is sent again, and recorded by id so that OnFocusChanged can
    // switch it back on.
    owner->setShortcutEnabled(event->shortcutId(), false);
    m_mnemonics.push_back(Mnemonic{owner, event->shortcutId()});
    // The same key again, now without this control's claim: the window's
    // menu bar or the control with the focus gets it.
    QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : window();
    const QKeyCombination key = sequence[0];
    QKeyEvent press(QEvent::KeyPress, key.key(), key.keyboardModifiers());
    QCoreApplication::sendEvent(target, &press);
    return true;
}

void CTabPropertySheet::OnFocusChanged(QWidget* now)
{
    const bool inside = HoldsFocus(now);
    // Controls may have been deleted since they were recorded; their entries go first because the
    // loop uses each owner unchecked.
    std::erase_if(m_mnemonics, [](const Mnemonic& m) { return m.owner.isNull(); });
    for (const Mnemonic& m : m_mnemonics)
        m.owner->setShortcutEnabled(m.id, inside);
}

bool CTabPropertySheet::OnHelp()
{
    QWidget* parent = parentWidget();
    if (parent == nullptr)
        return false;
    QEvent request(HelpRequestEventType());
    // A QEvent starts out accepted, so without this an ignored request would count as handled and
    // F1 would be swallowed.
    request.setAccepted(false);
    QCoreApplication::sendEvent(parent, &request);
    return request.isAccepted();
}
