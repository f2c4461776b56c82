/*
 * Opens a URL only when it is valid and passes IsWebAddress, through a replaceable opener shared
 * by the whole process.
 */
#include "platform/qt/DesktopUrl.h"

#include <QDesktopServices>
#include <utility>

namespace {

UrlOpener& Opener()
{
    static UrlOpener opener = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
    return opener;
}

} // namespace

UrlOpener SetDesktopUrlOpener(UrlOpener opener)
{
    return std::exchange(Opener(), std::move(opener));
}

bool OpenDesktopUrl(const QUrl& url)
{
    if (!url.isValid() || !IsWebAddress(url.toString().toStdWString()))
        return false;
    const UrlOpener& opener = Opener();
    // With an empty opener nothing is called and the answer is false.
    return opener ? opener(url) : false;
}
