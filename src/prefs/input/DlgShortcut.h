#pragma once

#include <QDialog>
#include <QKeyCombination>
#include <cstdint>
#include <functional>

// Turns a pressed key into a shortcut: accelerator flags (with the virtual-key
// flag) and the virtual-key code; false for keys without a code. The
// program's keypad-aware mapping is handed down by the application.
using KeyToShortcut = std::function<bool(QKeyCombination pressed, uint8_t& flags, uint16_t& key)>;

// "Keyboard Shortcut": waits for one key press and returns the key with its
// modifiers. Shift, Ctrl, Alt, the Super keys and the Menu key alone are not
// taken; every other key with a name is, Escape, Enter and Tab included, so
// only the Cancel button cancels.
class CDlgShortcut : public QDialog {
    Q_OBJECT

public:
    // Without a mapping, letters, digits and function keys are taken.
    explicit CDlgShortcut(QWidget* parent = nullptr, KeyToShortcut keyToShortcut = {});

    uint16_t GetKey() const { return m_key; }
    uint8_t GetFlags() const { return m_flags; }

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // True when the key was taken (the dialog then ends with OK).
    bool TakeKey(const QKeyEvent& event, bool accept);

    KeyToShortcut m_keyToShortcut;
    uint16_t m_key = 0;
    uint8_t m_flags = 0;
};
