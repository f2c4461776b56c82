#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>
#include <QSize>

#include <cstddef>
#include <string>

// A picture from outside (a file a markup names, the clipboard of another
// program) read by Qt's readers within bounds. Its size is read from its
// header first, and the pixels are decoded only when both sides are within
// the caller's bound; the readers' allocations are limited (AllocationLimitMB)
// in case a header says less than the data holds. A PNG reaches the reader
// without the ancillary chunks its pixels do not depend on (PngChunks):
// libpng would inflate its text and colour profiles while it reads the
// header, before the size is known.
class BoundedImageReader {
public:
    // The most the image readers of this program allocate for one picture.
    static constexpr int AllocationLimitMB = 128;

    explicit BoundedImageReader(const QByteArray& bytes);
    BoundedImageReader(const BoundedImageReader&) = delete;
    BoundedImageReader& operator=(const BoundedImageReader&) = delete;

    // The bytes of a regular file (UTF-8 path) of at most maxBytes; empty
    // (no picture) for a file that is none, or larger.
    static QByteArray FileBytes(const std::string& path, std::size_t maxBytes);

    // The sides the header claims; invalid when no reader knows the bytes or
    // the header does not tell them.
    QSize Size();
    // The picture; null when it cannot be read or a side of its size is
    // beyond maxSide (nothing is decoded then).
    QImage Read(int maxSide);

    // Whether the last Read refused the picture for its size.
    bool TooLarge() const { return m_tooLarge; }

private:
    QByteArray m_bytes;
    QBuffer m_buffer;
    QImageReader m_reader;
    bool m_sized = false;
    QSize m_size;
    bool m_tooLarge = false;
};
