#pragma once

#include "app/doc/Clipboard.h"

#include <string>

class QImage;

// The document's clipboard on the system clipboard of Qt (QClipboard): the
// formats of the program travel as their MIME types, text as text. Without a
// Qt application object every call fails.
class QtClipboard : public IDocClipboard {
public:
    bool Write(const ClipboardFormatSet& formats, const std::string& bytes, bool append) override;
    bool Read(ClipboardFormat format, std::string& bytes) override;
    bool HasFormat(ClipboardFormat format) override;
};

// Puts the text on the clipboard. False for an empty text or without a
// clipboard. Without append whatever the clipboard held goes.
bool CopyTextToClipboard(const std::wstring& text, bool append = false);

// Puts the picture on the clipboard. False for a null picture or without a
// clipboard. Without append whatever the clipboard held goes.
bool CopyBitmapToClipboard(const QImage& bitmap, bool append = false);
