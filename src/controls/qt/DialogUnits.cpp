#include "controls/qt/DialogUnits.h"

#include "controls/core/LayoutAnchors.h"
#include "platform/qt/QtBridge.h"

#include <QFontMetrics>
#include <QWidget>

Size GetDialogBaseUnits(const QFont& font)
{
    const QFontMetrics metrics(font);
    const int alphabet =
        metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    return {(alphabet / 26 + 1) / 2, metrics.height()};
}

QRect DialogRectToPixels(const QWidget* dialog, int x, int y, int cx, int cy)
{
    return ToQRect(MapDialogRect(x, y, cx, cy, GetDialogBaseUnits(dialog->font())));
}

QSize DialogSizeToPixels(const QWidget* dialog, int cx, int cy)
{
    return DialogRectToPixels(dialog, 0, 0, cx, cy).size();
}
