/*
 * Puts document data, text and pictures on the system clipboard as QMimeData and reads them back.
 * The writing functions build a complete new object with StartData and hand it to the clipboard.
 * For questions about the contents, ForeignTargets chooses the source: the target list fetched in
 * the background when another program owns the clipboard on X11, or Qt's own mime data when it
 * returns null. HasFormat relies on that list alone when there is one, while Read uses it only to
 * refuse early and then fetches the data through Qt.
 */
#include "app/qt/QtClipboard.h"

#include "app/qt/ClipboardTargets.h"

#include "platform/qt/ImageOfThisProgram.h"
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
    // QGuiApplication::clipboard needs a GUI application object; with a plain QCoreApplication or
    // none the cast gives null, which the callers check.
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr ? QGuiApplication::clipboard()
                                                                                   : nullptr;
}

// New data for the clipboard: empty, or with append a copy of what it holds.
std::unique_ptr<QMimeData> StartData(QClipboard& clipboard, bool append)
{
    auto data = std::make_unique<QMimeData>();
    if (!append)
        return data;
    // Setting mime data replaces the whole contents of the clipboard, so appending means copying
    // what is held into the new object first. The held object belongs to the clipboard and cannot
    // be handed back to it.
    if (const QMimeData* held = clipboard.mimeData()) {
        const QStringList formats = held->formats();
        for (const QString& format : formats)
            data->setData(format, held->data(format));
        // A picture of this program's own is kept as its image; another
        // program's is kept in the bytes of its formats above, never decoded
        // here (ImageOfThisProgram).
        if (const QImage image = ImageOfThisProgram(*held); !image.isNull())
            data->setImageData(image);
    }
    return data;
}

QString MimeType(ClipboardFormat format)
{
    // The enum value is the index into ClipboardFormats, so the two must keep the same order.
    return QString::fromLatin1(ClipboardFormats[static_cast<std::size_t>(format)].mimeType);
}

// Whether an X11 clipboard owner's target list offers the format.
bool TargetsOffer(const QStringList& targets, ClipboardFormat format)
{
    // The program's own formats have one exact name each, but text goes by several; the prefix
    // test also accepts "text/plain;charset=utf-8".
    if (format != ClipboardFormat::Text)
        return targets.contains(MimeType(format));
    for (const QString& target : targets) {
        if (target == QLatin1String("UTF8_STRING") || target == QLatin1String("STRING") ||
            target == QLatin1String("TEXT") || target == QLatin1String("COMPOUND_TEXT") ||
            target.startsWith(QLatin1String("text/plain")))
            return true;
    }
    return false;
}

} // namespace

QtClipboard::QtClipboard() = default;

QtClipboard::~QtClipboard() = default;

const QStringList* QtClipboard::ForeignTargets()
{
    QClipboard* clipboard = SystemClipboard();
    if (clipboard == nullptr)
        return nullptr;
    // The watcher is tried once, at the first call that finds a clipboard. An inactive one is
    // discarded and not tried again, and from then on null is returned.
    if (!m_started) {
        m_started = true;
        auto targets = std::make_unique<ClipboardTargets>();
        if (targets->IsActive())
            m_targets = std::move(targets);
    }
    if (m_targets == nullptr || clipboard->ownsClipboard())
        return nullptr;
    // Points to the live list, which Refresh empties and an answer replaces, so it should not be
    // kept across a return to the event loop.
    return &m_targets->GetTargets();
}

bool QtClipboard::IsOfferKnown()
{
    // The order matters: ForeignTargets may create m_targets, and a non-null result means that
    // m_targets is set.
    return ForeignTargets() == nullptr || m_targets->IsAnswered();
}

void QtClipboard::SetOnOfferKnown(std::function<void()> handler)
{
    // Called only to create the watcher if need be; its result is not used. Without a watcher the
    // handler is dropped, as no answer will come.
    ForeignTargets();
    if (m_targets != nullptr)
        m_targets->onAnswer = std::move(handler);
}

bool QtClipboard::Write(const ClipboardFormatSet& formats, const std::string& bytes, bool append)
{
    QClipboard* clipboard = SystemClipboard();
    if (clipboard == nullptr || formats.empty())
        return false;
    std::unique_ptr<QMimeData> data = StartData(*clipboard, append);
    // Each format gets the same bytes, and for text they must be UTF-8. When appending, a format
    // that was already held is replaced by the new data.
    for (ClipboardFormat format : formats) {
        if (format == ClipboardFormat::Text) {
            data->setText(QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size())));
        } else {
            data->setData(QString::fromLatin1(ClipboardFormats[static_cast<std::size_t>(format)].mimeType),
                          QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
        }
    }
    // The clipboard takes ownership of the data, hence the release.
    clipboard->setMimeData(data.release());
    return true;
}

bool QtClipboard::HasFormat(ClipboardFormat format)
{
    // Before the owner has answered the list is empty, so the result is false rather than a wait.
    if (const QStringList* offered = ForeignTargets())
        return TargetsOffer(*offered, format);
    QClipboard* clipboard = SystemClipboard();
    const QMimeData* data = clipboard != nullptr ? clipboard->mimeData() : nullptr;
    if (data == nullptr)
        return false;
    if (format == ClipboardFormat::Text)
        return data->hasText();
    return data->hasFormat(QString::fromLatin1(ClipboardFormats[static_cast<std::size_t>(format)].mimeType));
}

// bytes is changed only when the result is true. Text comes back as UTF-8, the encoding Write
// expects.
bool QtClipboard::Read(ClipboardFormat format, std::string& bytes)
{
    // What the owner said it does not offer is not asked for. Before its
    // answer came (a paste right after the start) the owner is asked.
    if (const QStringList* offered = ForeignTargets();
        offered != nullptr && m_targets->IsAnswered() && !TargetsOffer(*offered, format))
        return false;
    // Reached when this program owns the clipboard, when no background list is used, when the
    // owner's answer is still open, or when it offers the format.
    QClipboard* clipboard = SystemClipboard();
    const QMimeData* data = clipboard != nullptr ? clipboard->mimeData() : nullptr;
    if (data == nullptr)
        return false;
    QByteArray held;
    if (format == ClipboardFormat::Text) {
        // Tests for the presence of text, not its length: an empty text that is present gives true
        // and empty bytes.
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
    // Checked before anything is built, so a refused call leaves the clipboard as it was.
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
    // When appending, this takes the place of a picture that StartData carried over, while the
    // other formats stay.
    data->setImageData(bitmap);
    clipboard->setMimeData(data.release());
    return true;
}
