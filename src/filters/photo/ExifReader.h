#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// One entry of an EXIF directory: its tag, type and count, and its value
// bytes (count times the type's size) with every number in the machine's
// byte order: a SHORT as 2 bytes, a LONG as 4, a RATIONAL as two LONGs.
struct ExifEntry {
    std::uint16_t tag = 0;
    std::uint16_t type = 0;
    std::uint32_t count = 0;
    std::string value;
};

// Reads chosen entries of the EXIF and GPS directories from the TIFF
// structure of an EXIF block (what follows "Exif\0\0" in a JPEG's APP1
// segment), both byte orders. Everything it follows is checked against the
// block's end: the header, the first directory and its pointers to the EXIF
// and GPS directories, each directory's entry count, and the offset and
// length (count times type size, without overflow) of each chosen entry's
// value. A directory reached twice is refused. Entries not chosen are not
// looked at; the chain of directories behind the first one (the thumbnail's)
// is not followed.
class ExifReader {
public:
    // EXIF field types.
    enum Type : std::uint16_t {
        Byte = 1,
        Ascii = 2,
        Short = 3,
        Long = 4,
        Rational = 5,
        SignedByte = 6,
        Undefined = 7,
        SignedShort = 8,
        SignedLong = 9,
        SignedRational = 10,
        Float = 11,
        Double = 12,
        Directory = 13,
    };

    // The bytes of one value of the type; 0 for an unknown type.
    static std::size_t TypeSize(std::uint16_t type);

    // The tags to keep of the EXIF and of the GPS directory.
    ExifReader(std::vector<std::uint16_t> exifTags, std::vector<std::uint16_t> gpsTags);

    // Reads the block. False when it is damaged: then Offset() tells where
    // in the block reading stopped and the entries are empty. A block
    // without an EXIF or a GPS directory (pointer missing or 0) is no damage.
    // An entry of an unknown type is left out.
    bool Read(std::string_view tiff);

    // The chosen entries in the order of their directory; of a tag that
    // appears twice, the last entry.
    const std::vector<ExifEntry>& ExifEntries() const { return m_exif; }
    const std::vector<ExifEntry>& GpsEntries() const { return m_gps; }
    // Where a damaged block stopped reading (a byte offset into the block).
    std::size_t Offset() const { return m_offset; }

private:
    bool Fail(std::size_t offset);
    std::uint16_t U16(std::size_t at) const;
    std::uint32_t U32(std::size_t at) const;
    // The entry count of the directory at the offset, when all its entries
    // lie within the block.
    bool DirectoryEntries(std::uint64_t offset, std::size_t& count);
    // The offset of a directory pointer entry (0: none) at the entry's place.
    bool Pointer(std::size_t entry, std::uint32_t& offset);
    // Keeps the chosen entries of the directory.
    bool ReadEntries(std::uint32_t offset, const std::vector<std::uint16_t>& chosen, std::vector<ExifEntry>& out);

    std::vector<std::uint16_t> m_exifTags;
    std::vector<std::uint16_t> m_gpsTags;
    std::string_view m_tiff;
    bool m_bigEndian = false;
    std::vector<ExifEntry> m_exif;
    std::vector<ExifEntry> m_gps;
    std::size_t m_offset = 0;
};
