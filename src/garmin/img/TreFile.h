#pragma once

#include "garmin/img/ImgBytes.h"

#include <array>
#include <cstddef>
#include <cstdint>

// The TRE subfile of a tile: its bounds, its zoom levels and the
// subdivisions of each level. Parses at construction and never fails: what
// is missing or lies outside the subfile is left out. Every table is used
// only as far as whole records of it lie inside the subfile.
class TreFile {
public:
    static constexpr unsigned LevelCount = 16;

    TreFile(const std::uint8_t* data, std::size_t size);
    // The same, reading the tables it parses here from head, a copy of the
    // subfile's first headSize bytes, as far as they lie in it; only what
    // lies beyond is read from data (so a mapped subfile need not be touched).
    TreFile(const std::uint8_t* data, std::size_t size, const std::uint8_t* head, std::size_t headSize);

    const std::uint8_t* GetData() const { return data_; }
    std::size_t GetSize() const { return size_; }

    double GetNorth() const { return north_; }
    double GetEast() const { return east_; }
    double GetSouth() const { return south_; }
    double GetWest() const { return west_; }

    // The most general level that holds objects (0 when none does).
    std::uint8_t GetFirstLevel() const { return firstLevel_; }
    // Whether a level record of the table names the level number; the other
    // numbers answer with the entry of a neighbour.
    bool HasLevel(unsigned level) const { return level < LevelCount && defined_[level]; }
    // Degrees of one coordinate unit at the level; 0 without level.
    double GetLevelUnit(unsigned level) const { return level < LevelCount ? levels_[level].unit : 0.0; }
    // Bits per coordinate at the level.
    unsigned GetLevelBits(unsigned level) const;
    // Subdivisions of the level (as far as the table holds them).
    unsigned GetSubdivisionCount(unsigned level) const { return level < LevelCount ? levels_[level].count : 0; }
    // Subdivisions of the table before those of the level.
    unsigned GetSubdivisionsBefore(unsigned level) const { return level < LevelCount ? levels_[level].before : 0; }
    // Bytes of one subdivision record of the level: 14 in the table's last
    // level, which has no child field, else 16.
    unsigned GetSubdivisionRecordSize(unsigned level) const;

    // The record of a subdivision (index from 0 within its level), or null.
    const std::uint8_t* GetSubdivision(unsigned level, unsigned index) const;
    bool GetSubdivisionBounds(unsigned level, unsigned index, double& north, double& east, double& south,
        double& west) const;
    bool GetSubdivisionCentreAndSize(unsigned level, unsigned index, double& centreLat, double& centreLon,
        double& width, double& height) const;
    // The level and index of the subdivision with the 0-based number.
    bool FindSubdivision(unsigned number, unsigned& level, unsigned& index) const;
    // The 13-byte record of the extended types of a subdivision, or null.
    const std::uint8_t* GetExtendedRecord(unsigned level, unsigned index) const;
    // The same by the 0-based number of the subdivision in the table.
    const std::uint8_t* GetExtendedRecordAt(std::uint64_t number) const;
    // The level after this one in table order (more detailed), or -1.
    int GetNextLevel(unsigned level) const { return level < LevelCount ? levels_[level].next : -1; }

private:
    struct Level {
        double unit = 0.0;
        bool hasRecord = false;                // a level record stands for the level
        unsigned bits = 0;                     // bits per coordinate of the record
        std::uint64_t first = 0;               // position of the first subdivision record
        unsigned count = 0;                    // records of the level inside the table
        unsigned before = 0;                   // subdivisions before the level
        int next = -1;                         // level number of the next level in table order
        unsigned recordSize = 16;
    };

    const std::uint8_t* data_;
    std::size_t size_;
    std::uint32_t headerLength_ = 0;
    double north_ = 0.0, east_ = 0.0, south_ = 0.0, west_ = 0.0;
    std::array<Level, LevelCount> levels_{};
    std::array<bool, LevelCount> defined_{};
    ByteArea subdivisions_;
    ByteArea extended_;
    std::uint8_t firstLevel_ = 0;
};
