#pragma once

#include "platform/picturebytes/JpegHeaderCheck.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

// The marker segments of a JPEG file up to its first scan, found by their
// heads alone, skipping from marker to marker as a JPEG decoder does: where
// the EXIF block lies, and the file without its application segments APP1
// to APP13 and APP15 and its comments. What is left (the JFIF and Adobe
// segments, the tables, the frame header and the scan) is all a decoder
// needs, and it never sees metadata it would otherwise parse on its own.
class JpegSegments {
public:
    struct Range {
        std::uint64_t offset = 0;
        std::uint64_t length = 0;
        bool operator==(const Range&) const = default;
    };
    // Reads up to length bytes at the offset; answers how many were read.
    using ReadAt = std::function<std::size_t(std::uint64_t offset, void* out, std::size_t length)>;

    // Scans a file of the size. False when it does not start with a JPEG's
    // start-of-image marker: then nothing is kept.
    bool Scan(std::uint64_t size, const ReadAt& read);

    // The TIFF structure of the first APP1 segment that begins "Exif\0\0"
    // (without those six bytes); length 0 without one.
    const Range& Exif() const { return m_exif; }
    // The file ends inside that segment: the range holds what there is.
    bool ExifCut() const { return m_exifCut; }
    // The file as a decoder is to see it: these ranges one after the other.
    // A segment that runs past the end of the file, or whose length is
    // below 2, ends the ranges: before it when it is one of the dropped
    // ones, else with it as far as the file goes (the decoder then fails on
    // it as it would on the file). A header broken into more than MaxRanges
    // pieces is cut there.
    const std::vector<Range>& Kept() const { return m_kept; }

    // The header up to the first scan is of the plain kind every decoder
    // reads (see JpegHeaderCheck).
    bool PlainHeader() const { return m_header.Plain(); }

    // The width and height of the first frame header (of any coding) before
    // the scan, as a decoder takes them; 0 without one.
    unsigned FrameWidth() const { return m_frameWidth; }
    unsigned FrameHeight() const { return m_frameHeight; }

    static constexpr std::size_t MaxRanges = 1024;

    // The scans of a whole JPEG in memory (its start-of-scan markers),
    // counted up to stopAt, where the walk ends. Markers are found as a
    // decoder finds them: from segment to segment by their lengths, and
    // through a scan's coded data to the next 0xFF that is neither a
    // stuffed zero nor a restart marker. 0 for bytes that do not start as a
    // JPEG does. A progressive JPEG repeats its scans over the whole
    // picture; the count bounds the work before a decoder sees it.
    static std::size_t CountScans(const std::uint8_t* data, std::size_t size, std::size_t stopAt);

private:
    void Keep(std::uint64_t offset, std::uint64_t length);

    Range m_exif;
    bool m_exifCut = false;
    unsigned m_frameWidth = 0;
    unsigned m_frameHeight = 0;
    std::vector<Range> m_kept;
    JpegHeaderCheck m_header;
};
