#include "dialogs/garmintools/TypPictureFromImage.h"

#include <QImage>

TypPicture TypPictureFromImage(const QImage& source)
{
    TypPicture picture;
    if (source.isNull())
        return picture;
    picture.width = source.width();
    picture.height = source.height();
    picture.pixels.reserve(static_cast<std::size_t>(picture.width) * static_cast<std::size_t>(picture.height));
    if (source.format() == QImage::Format_Indexed8 || source.format() == QImage::Format_Mono ||
        source.format() == QImage::Format_MonoLSB) {
        picture.indexed = true;
        for (QRgb colour : source.colorTable())
            picture.palette.push_back(static_cast<std::uint32_t>(colour) & 0xFFFFFFu);
        for (int y = 0; y < picture.height; ++y)
            for (int x = 0; x < picture.width; ++x)
                picture.pixels.push_back(static_cast<std::uint32_t>(source.pixelIndex(x, y)));
        return picture;
    }
    const QImage image = source.convertToFormat(source.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    for (int y = 0; y < picture.height; ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < picture.width; ++x)
            picture.pixels.push_back(static_cast<std::uint32_t>(row[x]));
    }
    return picture;
}
