#include "controls/qt/DialogUnits.h"

#include "controls/core/LayoutAnchors.h"
#include "platform/qt/QtBridge.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

Size GetDialogBaseUnits(const QFont& font)
{
    // Measuring the alphabet shapes its text each time, and a dialog asks
    // once per control: the last font's units are kept (GUI thread only).
    static QString lastFont;
    static qreal lastDpi = 0;
    static Size lastUnits;
    const QScreen* screen = QGuiApplication::primaryScreen();
    const qreal dpi = screen != nullptr ? screen->logicalDotsPerInchY() : 0;
    const QString key = font.key();
    if (lastDpi > 0 && dpi == lastDpi && key == lastFont)
        return lastUnits;
    const QFontMetrics metrics(font);
    const int alphabet =
        metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    lastUnits = {(alphabet / 26 + 1) / 2, metrics.height()};
    lastFont = key;
    lastDpi = dpi;
    return lastUnits;
}

QRect DialogRectToPixels(const QWidget* dialog, int x, int y, int cx, int cy)
{
    return ToQRect(MapDialogRect(x, y, cx, cy, GetDialogBaseUnits(dialog->font())));
}

QSize DialogSizeToPixels(const QWidget* dialog, int cx, int cy)
{
    return DialogRectToPixels(dialog, 0, 0, cx, cy).size();
}
