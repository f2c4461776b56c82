#include "app/qt/QtClipboard.h"

#include "platform/qt/QtBridge.h"

#include <QByteArray>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QString>
#include <QStringList>

#include <memory>

namespace {

QClipboard* SystemClipboard()
{
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr ? QGuiApplication::clipboard()
                                                                                   : nullptr;
}

// New data for the clipboard: empty, or with append a copy of what it holds.
std::unique_ptr<QMimeData> StartData(QClipboard& clipboard, bool append)
{
    auto data = std::make_unique<QMimeData>();
    if (!append)
        return data;
    if (const QMimeData* held = clipboard.mimeData()) {
        const QStringList formats = held->formats();
        for (const QString& format : formats)
            data->setData(format, held->data(format));
        if (held->hasImage())
            data->setImageData(held->imageData());
    }
    return data;
}

} // namespace

bool QtClipboard::Write(const ClipboardFormatSet& formats, const std::string& bytes, bool append)
{
    QClipboard* clipboard = SystemClipboard();
    if (clipboard == nullptr || formats.empty())
        return false;
    std::unique_ptr<QMimeData> data = StartData(*clipboard, append);
    for (ClipboardFormat format : formats) {
        if (format == ClipboardFormat::Text) {
            data->setText(QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size())));
        } else {
            data->setData(QString::fromLatin1(ClipboardFormats[static_cast<std::size_t>(format)].mimeType),
                          QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
        }
    }
    clipboard->setMimeData(data.release());
    return true;
}

bool QtClipboard::HasFormat(ClipboardFormat format)
{
    QClipboard* clipboard = SystemClipboard();
    const QMimeData* data = clipboard != nullptr ? clipboard->mimeData() : nullptr;
    if (data == nullptr)
        return false;
    if (format == ClipboardFormat::Text)
        return data->hasText();
    return data->hasFormat(QString::fromLatin1(ClipboardFormats[static_cast<std::size_t>(format)].mimeType));
}

bool QtClipboard::Read(ClipboardFormat format, std::string& bytes)
{
    QClipboard* clipboard = SystemClipboard();
    const QMimeData* data = clipboard != nullptr ? clipboard->mimeData() : nullptr;
    if (data == nullptr)
        return false;
    QByteArray held;
    if (format == ClipboardFormat::Text) {
        if (!data->hasText())
            return false;
        held = data->text().toUtf8();
    } else {
        const QString mimeType = QString::fromLatin1(ClipboardFormats[static_cast<std::size_t>(format)].mimeType);
        if (!data->hasFormat(mimeType))
            return false;
        held = data->data(mimeType);
    }
    bytes.assign(held.constData(), static_cast<std::size_t>(held.size()));
    return true;
}

bool CopyTextToClipboard(const std::wstring& text, bool append)
{
    QClipboard* clipboard = SystemClipboard();
    if (text.empty() || clipboard == nullptr)
        return false;
    std::unique_ptr<QMimeData> data = StartData(*clipboard, append);
    data->setText(ToQString(text));
    clipboard->setMimeData(data.release());
    return true;
}

bool CopyBitmapToClipboard(const QImage& bitmap, bool append)
{
    QClipboard* clipboard = SystemClipboard();
    if (bitmap.isNull() || clipboard == nullptr)
        return false;
    std::unique_ptr<QMimeData> data = StartData(*clipboard, append);
    data->setImageData(bitmap);
    clipboard->setMimeData(data.release());
    return true;
}
