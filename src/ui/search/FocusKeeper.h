#pragma once

#include <QApplication>
#include <QPointer>
#include <QWidget>

// Keeps the keyboard focus where it was across a modal box or dialog: the
// widget that had it gets it back when the keeper goes (if it is still
// there).
class FocusKeeper {
public:
    FocusKeeper() : m_focus(QApplication::focusWidget()) {}
    ~FocusKeeper()
    {
        if (m_focus)
            m_focus->setFocus();
    }
    FocusKeeper(const FocusKeeper&) = delete;
    FocusKeeper& operator=(const FocusKeeper&) = delete;

private:
    QPointer<QWidget> m_focus;
};
