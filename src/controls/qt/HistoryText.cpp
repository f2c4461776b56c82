/*
 * Replaces the caller's string with the decoded resource text; clearing it first means a failed
 * open leaves no old content.
 */
#include "controls/qt/HistoryText.h"

#include "geo/base/TextConvert.h"

#include <QFile>

void LoadHistoryText(std::wstring& out)
{
    out.clear();
    QFile file(QStringLiteral(":/text/history.txt"));
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QByteArray bytes = file.readAll();
    out = AnsiToWideString(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}
