/*
 * Walks the marker segments of a JPEG without decoding its pixels. The member scan reads through a
 * callback and gathers in one pass the byte ranges to keep, the place of the Exif data, the
 * frame's size and the input of the header check. It clears these results first, so an object can
 * be used again, and it ends at the first scan header at the latest. The count of scans works on
 * bytes in memory instead, keeps no state, and goes on through the coded data to the scan headers
 * after it.
 */
#include "platform/picturebytes/JpegSegments.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace {

// Marker codes.
constexpr int Soi = 0xD8;
constexpr int Eoi = 0xD9;
constexpr int Sos = 0xDA;
constexpr int Tem = 0x01;
constexpr int Rst0 = 0xD0;
constexpr int Rst7 = 0xD7;
constexpr int App0 = 0xE0;
constexpr int App1 = 0xE1;
constexpr int App13 = 0xED;
constexpr int App15 = 0xEF;
constexpr int Com = 0xFE;

// A frame header: SOF0 to SOF15 but for the table markers among them (DHT,
// JPG, DAC).
bool IsFrame(int marker)
{
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

// Single bytes of the file through a block buffer.
class ByteReader {
public:
    ByteReader(std::uint64_t size, const JpegSegments::ReadAt& read) : m_size(size), m_read(read) {}

    // The byte at the offset; -1 past the end or when reading fails.
    int At(std::uint64_t offset)
    {
        if (offset >= m_size)
            return -1;
        // A refill starts at the offset asked for, so a walk forward costs one read a block. A
        // short read is enough: the first offset past it starts the next one.
        if (offset < m_start || offset >= m_start + m_length) {
            m_start = offset;
            m_length = m_read(offset, m_block.data(), static_cast<std::size_t>(std::min<std::uint64_t>(
                                                         m_block.size(), m_size - offset)));
            if (m_length == 0)
                return -1;
        }
        return m_block[static_cast<std::size_t>(offset - m_start)];
    }

    // The bytes from the offset up to the end offset, all inside the file.
    void Copy(std::uint64_t offset, std::uint64_t end, std::vector<unsigned char>& out)
    {
        out.clear();
        for (; offset < end; ++offset)
            out.push_back(static_cast<unsigned char>(At(offset)));
    }

private:
    std::uint64_t m_size;
    const JpegSegments::ReadAt& m_read;
    std::array<unsigned char, 4096> m_block{};
    std::uint64_t m_start = 0;
    std::size_t m_length = 0;
};

} // namespace

void JpegSegments::Keep(std::uint64_t offset, std::uint64_t length)
{
    // Ranges that touch become one: the start marker (0, 2) and a segment (2, 18) give (0, 20).
    // Only a gap, such as a dropped segment, begins a new range and counts towards MaxRanges.
    if (!m_kept.empty() && m_kept.back().offset + m_kept.back().length == offset)
        m_kept.back().length += length;
    else
        m_kept.push_back({offset, length});
}

bool JpegSegments::Scan(std::uint64_t size, const ReadAt& read)
{
    m_exif = {};
    m_exifCut = false;
    m_frameWidth = 0;
    m_frameHeight = 0;
    m_kept.clear();
    m_header = {};
    ByteReader bytes(size, read);
    if (bytes.At(0) != 0xFF || bytes.At(1) != Soi)
        return false;
    Keep(0, 2);
    std::uint64_t pos = 2;
    std::vector<unsigned char> body;
    bool frame = false;
    while (m_kept.size() < MaxRanges) {
        // Anything up to the next 0xFF is no marker, nor are fill bytes
        // (more 0xFF) and a stuffed zero after one.
        const std::uint64_t after = pos;
        while (bytes.At(pos) >= 0 && bytes.At(pos) != 0xFF)
            ++pos;
        while (bytes.At(pos) == 0xFF)
            ++pos;
        const int marker = bytes.At(pos);
        if (marker < 0)
            break;
        ++pos;
        // The last 0xFF before the code begins the segment, so skipped bytes stay out of the kept
        // ranges. It differs from where the previous segment ended exactly when something was
        // skipped.
        const std::uint64_t start = pos - 2;
        if (start != after)
            m_header.Odd();
        if (marker == 0) {
            m_header.Odd();
            continue;
        }
        // These markers have no length field; reading one would take the bytes of the next marker
        // for a length.
        if (marker == Eoi || marker == Soi || marker == Tem || (marker >= Rst0 && marker <= Rst7)) {
            m_header.Odd();
            Keep(start, 2);
            if (marker == Eoi)
                break;
            continue;
        }
        const int high = bytes.At(pos);
        const int low = bytes.At(pos + 1);
        // The length counts its own two bytes: 0x00 0x10 is 16, so 14 bytes of body follow. A
        // missing byte gives 0, which the tests for less than 2 catch.
        const std::uint64_t length = high < 0 || low < 0 ? 0 : static_cast<std::uint64_t>((high << 8) | low);
        const std::uint64_t end = pos + length;
        // The tables, the frame and the scan headers are looked at; what the
        // application segments and comments hold is not.
        const bool app = (marker >= App0 && marker <= App15) || marker == Com;
        if (length < 2 || end > size) {
            m_header.Odd();
        } else {
            if (!app)
                bytes.Copy(pos + 2, end, body);
            // Precision, then height and width.
            if (IsFrame(marker) && !frame && body.size() >= 5) {
                frame = true;
                m_frameHeight = (unsigned{body[1]} << 8) | body[2];
                m_frameWidth = (unsigned{body[3]} << 8) | body[4];
            }
            // The check accepts application segments and comments by their marker alone, so they
            // need no body.
            m_header.Segment(marker, app ? nullptr : body.data(), app ? 0 : body.size());
        }
        if (marker == Sos) {
            // Coded data has no length to step over, so everything from the scan header on is
            // kept.
            Keep(start, size - start);
            break;
        }
        if (high < 0 || low < 0) {
            Keep(start, size - start);
            break;
        }
        // APP0 and APP14 stay, since decoders may take the form of the colours from them.
        const bool dropped = (marker >= App1 && marker <= App13) || marker == App15 || marker == Com;
        // Only the first Exif segment counts; 8 is the length field and the six signature bytes.
        if (marker == App1 && m_exif.offset == 0 && length >= 8) {
            static constexpr unsigned char Signature[] = {'E', 'x', 'i', 'f', 0, 0};
            bool exif = true;
            for (std::size_t i = 0; i < sizeof Signature && exif; ++i)
                exif = bytes.At(pos + 2 + i) == Signature[i];
            if (exif) {
                m_exif.offset = pos + 8;
                // Cut to the file: with pos 4, length 5000 and size 1000, the data starts at 12
                // and has 988 bytes.
                m_exif.length = std::min(end, size) - std::min(pos + 8, size);
                m_exifCut = end > size;
            }
        }
        if (length < 2 || end > size) {
            if (!dropped)
                Keep(start, size - start);
            break;
        }
        if (!dropped)
            Keep(start, end - start);
        pos = end;
    }
    return true;
}

std::size_t JpegSegments::CountScans(const std::uint8_t* data, std::size_t size, std::size_t stopAt)
{
    if (data == nullptr || size < 2 || data[0] != 0xFF || data[1] != Soi)
        return 0;
    std::size_t scans = 0;
    std::size_t at = 2;
    while (at < size && scans < stopAt) {
        // Coded data, or bytes between segments a decoder passes over.
        if (data[at] != 0xFF) {
            const void* found = std::memchr(data + at, 0xFF, size - at);
            if (found == nullptr)
                break;
            at = static_cast<std::size_t>(static_cast<const std::uint8_t*>(found) - data);
        }
        while (at < size && data[at] == 0xFF)
            ++at;
        if (at == size)
            break;
        const int marker = data[at++];
        // In coded data these are stuffed zeros and restart markers, which have no length to skip.
        if (marker == 0 || marker == Tem || marker == Soi || (marker >= Rst0 && marker <= Rst7))
            continue;
        if (marker == Eoi || size - at < 2)
            break;
        const std::size_t length = (std::size_t{data[at]} << 8) | data[at + 1];
        if (length < 2)
            break;
        if (marker == Sos)
            ++scans;
        // The clamp ends the loop at a segment that runs past the data; its scan header has been
        // counted by then.
        at += std::min(length, size - at);
    }
    return scans;
}
