#pragma once

#include "platform/core/WebAddress.h"

#include <QUrl>
#include <functional>

// The one way out to the desktop's URL opener, shared by the link buttons
// and the HTML drawer. Tests replace the opener with a recorder; the
// previous opener is returned.
using UrlOpener = std::function<bool(const QUrl&)>;
UrlOpener SetDesktopUrlOpener(UrlOpener opener);
// Hands the address to the opener; false when it is not a valid web or mail
// address (IsWebAddress) or the opener refused it.
bool OpenDesktopUrl(const QUrl& url);
