/*
 * Supplies toolbar pictures, both as Qt images and as Base64 text for the menu functions page. For
 * the page, a command must sit on a toolbar and have a loadable image; the image is then flattened
 * on white and encoded in memory. The page builder receives that lookup as a callback.
 */
#include "app/qt/ToolbarImages.h"

#include "ResourcePaths.h"
#include "app/commands/CommandTable.h"
#include "app/commands/MenuFunctionsPage.h"

#include <QBuffer>
#include <QByteArray>
#include <QPainter>
#include <algorithm>

namespace {

// The image as a 24-bit PNG, in Base64 without line breaks.
bool EncodePngBase64(const QImage& image, std::wstring& base64)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!image.convertToFormat(QImage::Format_RGB888).save(&buffer, "PNG"))
        return false;
    const QByteArray text = png.toBase64();
    base64.assign(text.begin(), text.end());
    return true;
}

bool HasButton(const ToolbarInfo& toolbar, unsigned command)
{
    return std::find(toolbar.buttons.begin(), toolbar.buttons.end(), command) != toolbar.buttons.end();
}

} // namespace

QImage LoadCommandImage(unsigned command)
{
    const char* name = GetCommandImage(command);
    if (name == nullptr)
        return QImage();
    return QImage(ToolbarImagePath(name));
}

bool GetToolbarButtonImage(unsigned command, std::wstring& base64Png)
{
    for (const ToolbarInfo& toolbar : GetToolbarTable()) {
        if (!HasButton(toolbar, command))
            continue;
        const QImage image = LoadCommandImage(command);
        // A missing image ends the search, as another toolbar would lead to the same command
        // image.
        if (image.isNull())
            return false;
        QImage opaque(image.size(), QImage::Format_RGB32);
        opaque.fill(Qt::white);
        {
            // The inner scope ends the painter before the image is read for encoding.
            QPainter painter(&opaque);
            painter.drawImage(0, 0, image);
        }
        return EncodePngBase64(opaque, base64Png);
    }
    return false;
}

void MakeMenuFunctionsPageWithImages(const Menu& menu, const ShortcutTable& shortcuts, std::wstring& page)
{
    MakeMenuFunctionsPage(menu, shortcuts, GetToolbarButtonImage, page);
}
