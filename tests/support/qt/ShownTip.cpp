#include "support/qt/ShownTip.h"

#include <QApplication>
#include <QLabel>
#include <QTextBlock>
#include <QTextDocument>
#include <QToolTip>
#include <QWidget>

ShownTip CurrentTip()
{
    ShownTip tip;
    if (!QToolTip::isVisible())
        return tip;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* label = qobject_cast<QLabel*>(widget);
        if (label == nullptr || !label->isVisible() || !widget->inherits("QTipLabel"))
            continue;
        tip.visible = true;
        // The label lays its text out in a document of its own, made when
        // it is shown; its plain text is what is on screen.
        const auto* document = label->findChild<QTextDocument*>();
        if (document == nullptr) {
            tip.text = label->text();
            return tip;
        }
        tip.text = document->toPlainText();
        for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
            for (auto it = block.begin(); !it.atEnd(); ++it) {
                if (it.fragment().charFormat().isImageFormat())
                    tip.hasImage = true;
            }
        }
        return tip;
    }
    return tip;
}
