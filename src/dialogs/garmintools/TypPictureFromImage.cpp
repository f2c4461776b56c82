#include "dialogs/garmintools/TypPictureFromImage.h"

#include "platform/qt/BoundedImageReader.h"

#include <QImage>
#include <QImageReader>
#include <QMimeData>
#include <QStringList>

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

ClipboardPicture TypPictureFromClipboard(const QMimeData& data, TypPicture& picture)
{
    picture = {};
    const QStringList formats = data.formats();
    // The bytes of the first format offered that a reader reads.
    const QList<QByteArray> readable = QImageReader::supportedMimeTypes();
    for (const QString& format : formats) {
        if (!readable.contains(format.toLatin1()))
            continue;
        BoundedImageReader reader(data.data(format));
        const QSize size = reader.Size();
        if (!size.isValid() || size.isEmpty())
            return ClipboardPicture::Unreadable;
        if (size.width() > TypImageConverter::MaxSize || size.height() > TypImageConverter::MaxSize) {
            picture.width = size.width();
            picture.height = size.height();
            return ClipboardPicture::Read;
        }
        const QImage image = reader.Read(TypImageConverter::MaxSize);
        if (image.isNull())
            return ClipboardPicture::Unreadable;
        picture = TypPictureFromImage(image);
        return ClipboardPicture::Read;
    }
    if (!data.hasImage())
        return ClipboardPicture::None;
    const QImage image = qvariant_cast<QImage>(data.imageData());
    if (image.isNull())
        return ClipboardPicture::Unreadable;
    picture = TypPictureFromImage(image);
    return ClipboardPicture::Read;
}
