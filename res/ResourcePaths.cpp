/*
 * Builds resource paths such as ":/toolbar/file_new.png" from a bare image name.
 */
#include "ResourcePaths.h"

QString ToolbarImagePath(const char* name)
{
    return QStringLiteral(":/toolbar/") + QString::fromLatin1(name) + QStringLiteral(".png");
}
