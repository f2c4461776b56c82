/*
 * Steps through a section's index records and turns each into a type code and a pointer to its
 * element. Callers alternate Load and Next: Load decodes without moving, and Next moves without
 * checking. The file is held by reference and has to outlive the cursor.
 */
#include "garmin/typ/TypIndexCursor.h"

TypIndexCursor::TypIndexCursor(const TypFile& file, TypSectionKind kind) : file_(file), kind_(kind)
{
    const TypSection& section = file.GetSection(kind);
    recordSize_ = section.recordSize;
    if (!file.HasData() || recordSize_ < 3 || recordSize_ > 6) {
        ended_ = true;
        return;
    }
    position_ = section.indexOffset;
    end_ = static_cast<std::size_t>(section.indexOffset) + section.indexSize;
    sectionEnd_ = file.GetData() + section.dataOffset + section.dataSize;
}

std::uint64_t TypIndexCursor::PointCode(std::uint16_t word)
{
    const std::uint64_t type = word >> 5;
    const std::uint64_t subtype = word & 0x1F;
    return type << 8 | subtype;
}

// 0x0565 gives 0x2B and loses its subtype 5, while 0x2F06 has type 0x178 and gives 0x17806.
std::uint64_t TypIndexCursor::ShapeCode(std::uint16_t word)
{
    const std::uint64_t type = word >> 5;
    if (type < 0x100)
        return type;
    // Extended types (0x100 and up) carry their subtype: 0x10000 | ... as for points.
    return type << 8 | (word & 0x1F);
}

bool TypIndexCursor::Load()
{
    element_ = nullptr;
    if (ended_ || position_ + recordSize_ > end_)
        return false;
    const std::uint8_t* record = file_.GetData() + position_;
    const std::uint16_t word = static_cast<std::uint16_t>(record[0] | record[1] << 8);
    std::uint64_t offset = 0;
    // The offset is little-endian, so reading starts at the last byte: bytes 34 12 give 0x1234.
    for (std::size_t i = recordSize_ - 1; i >= 2; --i)
        offset = offset << 8 | record[i];
    const TypSection& section = file_.GetSection(kind_);
    if (offset >= section.dataSize) {
        ended_ = true;
        return false;
    }
    code_ = kind_ == TypSectionKind::Points ? PointCode(word) : ShapeCode(word);
    element_ = file_.GetData() + section.dataOffset + offset;
    return true;
}

void TypIndexCursor::Next()
{
    if (!ended_)
        position_ += recordSize_;
}
