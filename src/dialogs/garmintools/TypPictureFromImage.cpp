#include "dialogs/garmintools/TypPictureFromImage.h"

#include "garmintools/maptools/TypPictureFile.h"
#include "platform/qt/ImageOfThisProgram.h"

#include <QImage>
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

ClipboardPicture TypPictureFromClipboard(const QMimeData& data, TypPicture& picture, std::wstring& cause)
{
    picture = {};
    cause.clear();
    // Another program's picture comes as the bytes of one or more image
    // formats: each offered, in the owner's order, goes to the picture
    // decoder until one is of a format it knows. None of them reaches a
    // reader of this process.
    bool offered = false;
    const QStringList formats = data.formats();
    for (const QString& format : formats) {
        if (!format.startsWith(QLatin1String("image/"), Qt::CaseInsensitive))
            continue;
        const QByteArray bytes = data.data(format);
        if (bytes.isEmpty())
            continue;
        offered = true;
        // The format's name as a file's extension: the format when the
        // content tells none.
        const std::string name = "clipboard." + format.mid(6).toLower().remove(QLatin1String("x-")).toStdString();
        const TypPictureFile read = TypPictureFile::ReadBytes(bytes.toStdString(), name);
        if (read.result == DecodeResult::Ok) {
            picture = read.picture;
            return ClipboardPicture::Read;
        }
        cause = read.Cause();
        if (read.result != DecodeResult::UnknownFormat)
            return ClipboardPicture::Unreadable;
    }
    if (offered)
        return ClipboardPicture::Unreadable;
    // A picture this program put on the clipboard is an image of this
    // process, no bytes from outside: it is taken as it is. Qt's own
    // conversion of another program's bytes to an image
    // (QMimeData::imageData) is never asked for: it would decode them here,
    // without any bound.
    const QImage image = ImageOfThisProgram(data);
    if (image.isNull())
        return data.hasImage() ? ClipboardPicture::Unreadable : ClipboardPicture::None;
    picture = TypPictureFromImage(image);
    return ClipboardPicture::Read;
}
