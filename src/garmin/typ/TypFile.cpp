/*
 * Reads the header of TYP data and hands out the places of its sections and its draw order. Open
 * maps a file and passes the bytes to Attach, which also serves data already in memory and does
 * all the checking. Nothing is copied: the object keeps a pointer, so the bytes must stay in place
 * until Close or the next Attach.
 */
#include "garmin/typ/TypFile.h"

#include "platform/files/PathBytes.h"

#include <cstring>

namespace {

std::uint32_t U16(const std::uint8_t* p) { return static_cast<std::uint32_t>(p[0] | p[1] << 8); }
std::uint32_t U32(const std::uint8_t* p)
{
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

// Both values come from 32-bit fields, so the 64-bit sum cannot wrap round and look small.
bool Inside(std::uint64_t offset, std::uint64_t size, std::size_t total) { return offset + size <= total; }

} // namespace

bool TypFile::Open(const std::wstring& path)
{
    Close();
    if (!file_.Open(WideToPath(path), CMemMapFile::Access::WholeFile)) {
        lastErrno_ = file_.GetLastErrno();
        return false;
    }
    // Cleared before the header is checked, so a false answer with errno 0 means the content was
    // refused.
    lastErrno_ = 0;
    const char* view = file_.Lock();
    if (!Attach(reinterpret_cast<const std::uint8_t*>(view), file_.GetSize())) {
        file_.Close();
        return false;
    }
    return true;
}

bool TypFile::Attach(const std::uint8_t* data, std::size_t size)
{
    data_ = nullptr;
    size_ = 0;
    for (TypSection& section : sections_)
        section = TypSection{};
    drawOrderOffset_ = drawOrderSize_ = 0;
    drawOrderRecordSize_ = 0;
    if (!data || size < HeaderSize || std::memcmp(data + 2, "GARMIN TYP", 10) != 0)
        return false;
    // Collected in locals and stored only after every range has passed, so a refused header never
    // leaves half a set of sections.
    TypSection sections[3];
    for (int i = 0; i < 3; ++i) {
        // Data areas repeat every 8 bytes and index records every 10, so the lines' index offset
        // is at 0x3D. The last field read, at 0x57, ends at byte 91, within HeaderSize.
        sections[i].dataOffset = U32(data + 0x17 + 8 * i);
        sections[i].dataSize = U32(data + 0x1B + 8 * i);
        sections[i].indexOffset = U32(data + 0x33 + 10 * i);
        sections[i].recordSize = static_cast<std::uint16_t>(U16(data + 0x37 + 10 * i));
        sections[i].indexSize = U32(data + 0x39 + 10 * i);
        if (!Inside(sections[i].dataOffset, sections[i].dataSize, size) ||
            !Inside(sections[i].indexOffset, sections[i].indexSize, size))
            return false;
    }
    const std::uint32_t drawOrderOffset = U32(data + 0x51);
    const std::uint32_t drawOrderSize = U32(data + 0x57);
    if (!Inside(drawOrderOffset, drawOrderSize, size))
        return false;
    data_ = data;
    size_ = size;
    codePage_ = U16(data + 0x15);
    for (int i = 0; i < 3; ++i)
        sections_[i] = sections[i];
    drawOrderOffset_ = drawOrderOffset;
    drawOrderSize_ = drawOrderSize;
    drawOrderRecordSize_ = static_cast<std::uint16_t>(U16(data + 0x55));
    return true;
}

void TypFile::Close()
{
    file_.Close();
    // Null data makes Attach clear the sections and then refuse, which serves as the reset.
    Attach(nullptr, 0);
    codePage_ = 0;
}

std::size_t TypFile::GetDrawOrderCount() const
{
    // Records shorter than a type byte and its subtype set cannot be read.
    if (!data_ || drawOrderRecordSize_ < 5)
        return 0;
    // Rounds down, so a cut-off last record is not counted: 23 bytes of 5-byte records give 4.
    return drawOrderSize_ / drawOrderRecordSize_;
}

bool TypFile::GetDrawOrderEntry(std::size_t index, TypDrawOrderRecord& record) const
{
    // The count is 0 without data, so this also guards the pointer below.
    if (index >= GetDrawOrderCount())
        return false;
    // Steps by the stored record size; bytes beyond the first five are passed over.
    const std::uint8_t* p = data_ + drawOrderOffset_ + index * drawOrderRecordSize_;
    record.type = p[0];
    record.subtypes = U32(p + 1);
    return true;
}
