#pragma once

#include <QString>

// Text for a tooltip (QToolTip::showText, QWidget::setToolTip) that Qt shows
// as exactly its characters. Qt takes a tooltip that looks like HTML
// (Qt::mightBeRichText) as rich text, and rich text with <img src="..."> has
// Qt's image readers open that file in this process. Names, comments and
// descriptions from files and servers go through here before they become a
// tooltip. Text that Qt shows as plain already comes back unchanged; other
// text comes back as HTML whose characters are the text's own, with spaces
// and line breaks kept and no wrapping, as a plain tooltip shows them.
QString PlainTip(const QString& text);
