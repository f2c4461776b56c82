/*
 * Walks the directories of a TIFF block and copies out the values of the chosen tags. Read sets
 * the byte order from the header, takes the EXIF and GPS pointers from the first directory and
 * hands each directory to ReadEntries. U16 and U32 check no bounds, so each range must be proved
 * before they are called; DirectoryEntries does this for a whole directory at once. Damage ends in
 * Fail, whose false is passed straight up.
 */
#include "filters/photo/ExifReader.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <utility>

namespace {

// Directory pointers of the first directory.
constexpr std::uint16_t ExifDirectoryTag = 0x8769;
constexpr std::uint16_t GpsDirectoryTag = 0x8825;

// Byte order mark (2), the number 42 (2) and the offset of the first directory (4).
constexpr std::size_t HeaderBytes = 8;
// Tag at 0 (2 bytes), type at 2 (2), count at 4 (4), and at 8 the value or its offset (4).
constexpr std::size_t EntryBytes = 12;

} // namespace

std::size_t ExifReader::TypeSize(std::uint16_t type)
{
    switch (type) {
    case Byte:
    case Ascii:
    case SignedByte:
    case Undefined: return 1;
    case Short:
    case SignedShort: return 2;
    case Long:
    case SignedLong:
    case Float:
    case Directory: return 4;
    case Rational:
    case SignedRational:
    case Double: return 8;
    default: return 0;
    }
}

ExifReader::ExifReader(std::vector<std::uint16_t> exifTags, std::vector<std::uint16_t> gpsTags)
    : m_exifTags(std::move(exifTags)), m_gpsTags(std::move(gpsTags))
{
}

// Clears both lists, so damage in the GPS directory also drops EXIF entries already read.
bool ExifReader::Fail(std::size_t offset)
{
    m_exif.clear();
    m_gps.clear();
    m_offset = offset;
    return false;
}

// The caller must have checked that the bytes at this place lie in the block. Putting them
// together one by one needs no alignment and works on either machine order.
std::uint16_t ExifReader::U16(std::size_t at) const
{
    const auto* p = reinterpret_cast<const unsigned char*>(m_tiff.data() + at);
    return m_bigEndian ? static_cast<std::uint16_t>((p[0] << 8) | p[1])
                       : static_cast<std::uint16_t>((p[1] << 8) | p[0]);
}

std::uint32_t ExifReader::U32(std::size_t at) const
{
    const auto* p = reinterpret_cast<const unsigned char*>(m_tiff.data() + at);
    if (m_bigEndian)
        return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
    return (std::uint32_t{p[3]} << 24) | (std::uint32_t{p[2]} << 16) | (std::uint32_t{p[1]} << 8) | p[0];
}

bool ExifReader::DirectoryEntries(std::uint64_t offset, std::size_t& count)
{
    // The offset is compared first, so that the subtraction cannot wrap below zero. The place
    // reported is held to the block's size.
    if (offset > m_tiff.size() || m_tiff.size() - offset < 2)
        return Fail(static_cast<std::size_t>(std::min<std::uint64_t>(offset, m_tiff.size())));
    const std::size_t at = static_cast<std::size_t>(offset);
    count = U16(at);
    // Divides the room left instead of multiplying the count: a directory at 8 in a block of 38
    // bytes has 28 bytes behind its count, room for 2 entries, so a count of 3 fails.
    if ((m_tiff.size() - at - 2) / EntryBytes < count)
        return Fail(at);
    return true;
}

bool ExifReader::Pointer(std::size_t entry, std::uint32_t& offset)
{
    const std::uint16_t type = U16(entry + 2);
    if ((type != Long && type != Directory) || U32(entry + 4) == 0)
        return Fail(entry);
    offset = U32(entry + 8);
    return true;
}

bool ExifReader::ReadEntries(std::uint32_t offset, const std::vector<std::uint16_t>& chosen,
                             std::vector<ExifEntry>& out)
{
    std::size_t count = 0;
    if (!DirectoryEntries(offset, count))
        return false;
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t entry = offset + 2 + i * EntryBytes;
        const std::uint16_t tag = U16(entry);
        if (std::find(chosen.begin(), chosen.end(), tag) == chosen.end())
            continue;
        const std::uint16_t type = U16(entry + 2);
        const std::size_t size = TypeSize(type);
        // Skipped before its count and offset are looked at, so an unknown type cannot make the
        // block fail.
        if (size == 0)
            continue;
        const std::uint32_t values = U32(entry + 4);
        // At most 8 times 2^32: no overflow in 64 bits.
        const std::uint64_t length = std::uint64_t{values} * size;
        std::uint64_t at = entry + 8;
        // Up to 4 bytes stand in the entry itself, such as two SHORTs; anything longer, such as
        // one RATIONAL of 8, lies at the offset held there.
        if (length > 4) {
            at = U32(entry + 8);
            if (at > m_tiff.size() || length > m_tiff.size() - at)
                return Fail(entry);
        }
        ExifEntry value;
        value.tag = tag;
        value.type = type;
        value.count = values;
        value.value.assign(m_tiff.substr(static_cast<std::size_t>(at), static_cast<std::size_t>(length)));
        // Numbers to the machine's order: a rational is two LONGs.
        const std::size_t unit = type == Rational || type == SignedRational ? 4 : size;
        // Only when block and machine differ in order. Three rationals, 24 bytes, are turned as
        // six units of 4; turning 8 at a time would swap numerator and denominator.
        if (unit > 1 && m_bigEndian != (std::endian::native == std::endian::big)) {
            for (std::size_t n = 0; n + unit <= value.value.size(); n += unit)
                std::reverse(value.value.begin() + static_cast<std::ptrdiff_t>(n),
                             value.value.begin() + static_cast<std::ptrdiff_t>(n + unit));
        }
        // Erased and appended anew rather than overwritten, so a repeated tag stands at the place
        // of its last entry.
        auto same = std::find_if(out.begin(), out.end(), [tag](const ExifEntry& e) { return e.tag == tag; });
        if (same != out.end())
            out.erase(same);
        out.push_back(std::move(value));
    }
    return true;
}

bool ExifReader::Read(std::string_view tiff)
{
    // The view is used only during this call; the entries hold copies, so the caller may free the
    // block afterwards.
    m_tiff = tiff;
    m_exif.clear();
    m_gps.clear();
    m_offset = 0;
    // Covers the reads at 2 and 4 below, which check nothing themselves.
    if (tiff.size() < HeaderBytes)
        return Fail(0);
    if (tiff.substr(0, 2) == "MM")
        m_bigEndian = true;
    else if (tiff.substr(0, 2) == "II")
        m_bigEndian = false;
    else
        return Fail(0);
    // Read in the order just set, so a mark that does not fit the bytes fails here too.
    if (U16(2) != 42)
        return Fail(2);

    const std::uint32_t first = U32(4);
    std::size_t count = 0;
    if (!DirectoryEntries(first, count))
        return false;
    std::uint32_t exif = 0;
    std::uint32_t gps = 0;
    // Both pointers are collected before either directory is read, so the test for repeated
    // directories comes first. Of a pointer tag that appears twice, the last one counts.
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t entry = first + 2 + i * EntryBytes;
        const std::uint16_t tag = U16(entry);
        if (tag == ExifDirectoryTag && !Pointer(entry, exif))
            return false;
        if (tag == GpsDirectoryTag && !Pointer(entry, gps))
            return false;
    }
    // A directory met again would be read as another one, or without end by
    // a reader that follows pointers from there.
    if ((exif != 0 && exif == first) || (gps != 0 && (gps == first || gps == exif)))
        return Fail(first);
    // An offset of 0 means no such directory, and its list stays empty.
    if (exif != 0 && !ReadEntries(exif, m_exifTags, m_exif))
        return false;
    if (gps != 0 && !ReadEntries(gps, m_gpsTags, m_gps))
        return false;
    return true;
}
