#pragma once

#include "garmin/typ/TypFile.h"

#include <cstddef>
#include <cstdint>

// Walks the index of one section of a TYP file. Each record is a type word
// (bits 5-15 the type, bits 0-4 the subtype) and the element's offset in
// the section's data in the remaining 1 to 4 bytes; records of other sizes
// make the section empty. The walk ends at the first record whose element
// lies outside the section's data.
class TypIndexCursor {
public:
    TypIndexCursor(const TypFile& file, TypSectionKind kind);

    // Decodes the record at the current position; false at the end.
    bool Load();
    // Moves to the next record.
    void Next();

    // Type code: points (type << 8) | subtype; lines and polygons the bare
    // type below 0x100, else (type << 8) | subtype as for points.
    std::uint64_t GetCode() const { return code_; }
    const std::uint8_t* GetElement() const { return element_; }
    // The end of the section's data: no element read may pass it.
    const std::uint8_t* GetSectionEnd() const { return sectionEnd_; }

    static std::uint64_t PointCode(std::uint16_t word);
    static std::uint64_t ShapeCode(std::uint16_t word);

private:
    const TypFile& file_;
    TypSectionKind kind_;
    std::size_t position_ = 0;
    std::size_t end_ = 0;
    std::size_t recordSize_ = 0;
    bool ended_ = false;
    std::uint64_t code_ = 0;
    const std::uint8_t* element_ = nullptr;
    const std::uint8_t* sectionEnd_ = nullptr;
};
