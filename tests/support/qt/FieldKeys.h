#pragma once

// Typing into fields and pressing buttons by keyboard, as a user does.

#include <QAbstractButton>
#include <QString>
#include <QTest>
#include <QWidget>

namespace qttest {

// Selects the text of the field and types over it; an empty text clears it.
inline void Type(QWidget* field, const QString& text)
{
    field->setFocus();
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    if (text.isEmpty())
        QTest::keyClick(field, Qt::Key_Delete);
    else
        QTest::keyClicks(field, text);
}

// Presses the button with Space, where the focus is.
inline void Click(QAbstractButton* button)
{
    button->setFocus();
    QTest::keyClick(button, Qt::Key_Space);
}

} // namespace qttest
