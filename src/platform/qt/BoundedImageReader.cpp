/*
 * Gives Qt's image reader a filtered private copy of the bytes and asks it for the size before any
 * pixels. Read goes through Size, refuses sides beyond the caller's bound, and only then decodes,
 * under the process-wide allocation limit.
 */
#include "platform/qt/BoundedImageReader.h"

#include "platform/core/PngChunks.h"
#include "platform/core/RegularFile.h"

#include <mutex>

namespace {

QByteArray ReaderBytes(QByteArray bytes)
{
    // The non-const data() detaches the shared array, so the caller's bytes stay unchanged.
    const auto size = PngChunks::DropAncillary(reinterpret_cast<std::uint8_t*>(bytes.data()),
                                               static_cast<std::size_t>(bytes.size()));
    bytes.truncate(static_cast<qsizetype>(size));
    return bytes;
}

// Qt's limit holds for every reader of the process; it is set once, never
// raised above what it was.
void LimitAllocations()
{
    static std::once_flag once;
    std::call_once(once, [] {
        // Qt takes 0 as no limit, so that is lowered too: 0 or 256 becomes 128, while 64 stays.
        const int current = QImageReader::allocationLimit();
        if (current == 0 || current > BoundedImageReader::AllocationLimitMB)
            QImageReader::setAllocationLimit(BoundedImageReader::AllocationLimitMB);
    });
}

} // namespace

BoundedImageReader::BoundedImageReader(const QByteArray& bytes) : m_bytes(ReaderBytes(bytes))
{
    // The buffer points at m_bytes and the reader at the buffer; both are declared before the
    // reader and so outlive it.
    m_buffer.setBuffer(&m_bytes);
    m_buffer.open(QIODevice::ReadOnly);
    m_reader.setDevice(&m_buffer);
    m_reader.setDecideFormatFromContent(true);
}

QByteArray BoundedImageReader::FileBytes(const std::string& path, std::size_t maxBytes)
{
    std::string bytes;
    if (ReadRegularFile(path, maxBytes, bytes) != RegularFileRead::Ok)
        return {};
    return QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

QSize BoundedImageReader::Size()
{
    if (!m_sized) {
        // Set even when no size comes out, so the header is asked only once.
        m_sized = true;
        if (!m_bytes.isEmpty())
            m_size = m_reader.size();
    }
    return m_size;
}

QImage BoundedImageReader::Read(int maxSide)
{
    m_tooLarge = false;
    const QSize size = Size();
    if (!size.isValid() || size.isEmpty())
        return {};
    if (size.width() > maxSide || size.height() > maxSide) {
        m_tooLarge = true;
        return {};
    }
    LimitAllocations();
    QImage image = m_reader.read();
    // A reader whose pixels come out larger than its header said.
    if (image.width() > maxSide || image.height() > maxSide) {
        m_tooLarge = true;
        return {};
    }
    return image;
}
