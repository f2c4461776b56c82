#pragma once

#include "platform/memory/MemMapFile.h"

#include <cstddef>
#include <cstdint>
#include <string>

// The sections of TYP style data: a header of at least 92 bytes with the
// signature "GARMIN TYP", then for points, lines and polygons an element
// area and an index of (type word, element offset) records, and the
// polygons' draw order. The data come from a ".typ" file (mapped by Open)
// or from the TYP subfile of a map (Attach; the caller keeps it mapped).
// Every area the header names lies inside the data once Attach succeeded.
enum class TypSectionKind { Points = 0, Lines = 1, Polygons = 2 };

struct TypSection {
    std::uint32_t dataOffset = 0;
    std::uint32_t dataSize = 0;
    std::uint32_t indexOffset = 0;
    std::uint32_t indexSize = 0;
    std::uint16_t recordSize = 0;
};

// One record of the draw order: a type with an empty set separates draw
// levels (type 0) or names a standard polygon; a set names the extended
// polygons 0x10000 | type << 8 | bit for every bit set.
struct TypDrawOrderRecord {
    std::uint8_t type = 0;
    std::uint32_t subtypes = 0;
};

class TypFile {
public:
    static constexpr std::size_t HeaderSize = 92;

    TypFile() = default;
    TypFile(const TypFile&) = delete;
    TypFile& operator=(const TypFile&) = delete;

    // Maps the whole file and reads its header; false (closed, with the
    // errno in GetLastErrno when the file could not be opened) otherwise.
    bool Open(const std::wstring& path);
    // Reads the header of TYP data in memory; the bytes must outlive this use.
    bool Attach(const std::uint8_t* data, std::size_t size);
    void Close();

    bool HasData() const { return data_ != nullptr; }
    const std::uint8_t* GetData() const { return data_; }
    std::size_t GetSize() const { return size_; }
    unsigned GetCodePage() const { return codePage_; }
    const TypSection& GetSection(TypSectionKind kind) const { return sections_[static_cast<int>(kind)]; }

    std::size_t GetDrawOrderCount() const;
    bool GetDrawOrderEntry(std::size_t index, TypDrawOrderRecord& record) const;

    int GetLastErrno() const { return lastErrno_; }

private:
    CMemMapFile file_;
    const std::uint8_t* data_ = nullptr;
    std::size_t size_ = 0;
    unsigned codePage_ = 0;
    TypSection sections_[3];
    std::uint32_t drawOrderOffset_ = 0;
    std::uint32_t drawOrderSize_ = 0;
    std::uint16_t drawOrderRecordSize_ = 0;
    int lastErrno_ = 0;
};
