#include "platform/qt/PlainText.h"

#include <QTextDocument>

QString PlainTip(const QString& text)
{
    if (!Qt::mightBeRichText(text))
        return text;
    // white-space:pre keeps runs of spaces and each line break, and does not
    // wrap, as the plain tooltip does.
    return QStringLiteral("<p style=\"white-space:pre\">") + text.toHtmlEscaped() + QStringLiteral("</p>");
}
