#pragma once

#include <QAbstractButton>
#include <QString>
#include <QTest>
#include <QTimer>
#include <QWidget>

namespace qttest {

// Clicks the widget's buttons with the text from the widget's event loop,
// as an event that comes while the code under test waits there (for a
// server's answer, say); clicked becomes true when it runs.
inline void ClickLater(QWidget* widget, const QString& text, bool& clicked)
{
    QTimer::singleShot(0, widget, [widget, text, &clicked] {
        clicked = true;
        for (QAbstractButton* button : widget->findChildren<QAbstractButton*>())
            if (button->text() == text)
                QTest::mouseClick(button, Qt::LeftButton);
    });
}

} // namespace qttest
