#include "platform/qt/ImageOfThisProgram.h"

#include <QMimeData>
#include <QPixmap>
#include <QVariant>

QImage ImageOfThisProgram(const QMimeData& data)
{
    // Every platform's data of another program (the X11 and Wayland
    // clipboards' and drags') is Qt's internal kind of mime data, which
    // fetches and decodes the other program's bytes when asked for an image.
    // Data this program made is a plain QMimeData, whose image is held as
    // it was set.
    if (data.inherits("QInternalMimeData") || !data.hasImage())
        return {};
    const QVariant held = data.imageData();
    // Bytes kept under the image's format are not decoded here either.
    if (held.metaType().id() == QMetaType::QImage)
        return held.value<QImage>();
    if (held.metaType().id() == QMetaType::QPixmap)
        return held.value<QPixmap>().toImage();
    return {};
}
