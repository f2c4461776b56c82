#pragma once

#include "app/doc/Clipboard.h"

#include <QStringList>

#include <functional>
#include <memory>
#include <string>

class ClipboardTargets;
class QImage;

// The document's clipboard on the system clipboard of Qt (QClipboard): the
// formats of the program travel as their MIME types, text as text. Without a
// Qt application object every call fails.
//
// HasFormat never waits for another program: on X11 what another owner
// offers is asked in the background after each change notice
// (ClipboardTargets), and until it answered nothing counts as offered.
// Read, the user's paste, asks the owner itself unless its answer said
// that the format is not there.
class QtClipboard : public IDocClipboard {
public:
    QtClipboard();
    ~QtClipboard() override;
    QtClipboard(const QtClipboard&) = delete;
    QtClipboard& operator=(const QtClipboard&) = delete;

    bool Write(const ClipboardFormatSet& formats, const std::string& bytes, bool append) override;
    bool Read(ClipboardFormat format, std::string& bytes) override;
    bool HasFormat(ClipboardFormat format) override;

    // Whether the background answer about another owner's formats is there
    // (always true where no background question is needed).
    bool IsOfferKnown();
    // Called when that answer arrives.
    void SetOnOfferKnown(std::function<void()> handler);

private:
    // What another program that owns the clipboard offers, as last
    // answered; null when this program owns it or no background question
    // is needed (the platform answers at once).
    const QStringList* ForeignTargets();

    std::unique_ptr<ClipboardTargets> m_targets;
    bool m_started = false;
};

// Puts the text on the clipboard. False for an empty text or without a
// clipboard. Without append whatever the clipboard held goes.
bool CopyTextToClipboard(const std::wstring& text, bool append = false);

// Puts the picture on the clipboard. False for a null picture or without a
// clipboard. Without append whatever the clipboard held goes.
bool CopyBitmapToClipboard(const QImage& bitmap, bool append = false);
