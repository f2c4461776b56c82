#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

class GarminSubImage;

// One section of an MDR subfile: where its records lie and how wide the
// numbers are that other records use to point into it.
struct MdrSection {
    std::uint32_t offset = 0;
    std::uint32_t size = 0;
    std::uint16_t recordSize = 0;
    std::uint32_t flags = 0;
    std::uint8_t indexWidth = 0;
};

// The section descriptors of a tile's MDR subfile (sections 1 to 30).
class MdrSectionTable {
public:
    static constexpr int SectionCount = 31;

    // False (and empty) when the tile has no MDR subfile. A descriptor
    // beyond the header's length (the last ends at byte 0x1B8) stays empty:
    // that section is absent.
    bool Read(const GarminSubImage& tile);
    void Clear() { *this = MdrSectionTable(); }
    bool IsEmpty() const { return data_ == nullptr; }

    const MdrSection& GetSection(int number) const { return sections_[static_cast<std::size_t>(number)]; }
    const std::uint8_t* GetData() const { return data_; }
    std::size_t GetSize() const { return size_; }

    // The bytes needed for a count: 1 up to 0xFF, 2, 3, else 4.
    static std::uint8_t ByteWidth(std::uint64_t value);

private:
    std::array<MdrSection, SectionCount> sections_{};
    const std::uint8_t* data_ = nullptr;
    std::size_t size_ = 0;
};
