#pragma once

#include "garmintools/search/MdrSectionTable.h"

#include <cstddef>
#include <cstdint>

// Walks the records of one MDR section and decodes the current one straight
// from the mapped subfile. A cursor is exhausted when its position is not
// before the section's end. Only whole records inside the section and the
// subfile are decoded: a section with record size 0 has no records, the
// partial last record of a section that is not a whole number of records is
// never read, and a field reaching past its record reads as 0.
class MdrCursor {
public:
    // The bit of a 3-byte label field that flags the record (bit 23).
    static constexpr std::uint32_t LabelFlag = 0x800000;
    static constexpr std::uint32_t LabelOffsetMask = 0x7FFFFF;

    virtual ~MdrCursor() = default;

    bool IsExhausted() const { return position_ >= count_; }
    // Advances to the next record; false once exhausted.
    bool Next();
    // The 0-based record position; the record count when exhausted.
    std::uint64_t GetPosition() const { return position_; }
    std::uint64_t GetRecordCount() const { return count_; }
    const MdrSectionTable& GetTable() const { return *table_; }

protected:
    // Builds a cursor over a section at a 0-based record position (or at the
    // end); the derived class decodes the first record with Load().
    MdrCursor(const MdrSectionTable& table, int section, std::uint64_t position, bool atEnd);
    void Load();

    // Reads the fields of a record in order; fields past the record are 0.
    class Fields {
    public:
        Fields(const std::uint8_t* record, std::size_t size) : p_(record), end_(record + size) {}
        std::uint32_t Read(unsigned width);
        // Bit 0 of the next byte, not consumed (0 past the record).
        bool PeekBit0() const { return p_ < end_ && (*p_ & 1) != 0; }

    private:
        const std::uint8_t* p_;
        const std::uint8_t* end_;
    };

    virtual void Decode(Fields& fields) = 0;
    const MdrSection& Section(int number) const { return table_->GetSection(number); }
    std::uint32_t Flags() const { return section_.flags; }

private:
    const MdrSectionTable* table_;
    MdrSection section_;
    const std::uint8_t* begin_ = nullptr;
    std::uint64_t count_ = 0;
    std::uint64_t position_ = 0;
};

// Section 5: cities.
class MdrCityCursor : public MdrCursor {
public:
    MdrCityCursor(const MdrSectionTable& table, std::uint64_t position = 0, bool atEnd = false)
        : MdrCursor(table, 5, position, atEnd)
    {
        Load();
    }
    std::uint32_t mapIndex = 0;
    std::uint16_t localCityIndex = 0;
    std::uint32_t label = 0;  // with the group flag in bit 23
    std::uint32_t regionIndex = 0;
    std::uint32_t stringOffset = 0;
    std::uint32_t streetListStart = 0;  // 1-based record in section 20

    std::uint32_t GetLabelOffset() const { return label & LabelOffsetMask; }
    bool BeginsGroup() const { return (label & LabelFlag) != 0; }

protected:
    void Decode(Fields& fields) override;
};

// Section 6: ZIP codes.
class MdrZipCursor : public MdrCursor {
public:
    MdrZipCursor(const MdrSectionTable& table, std::uint64_t position = 0, bool atEnd = false)
        : MdrCursor(table, 6, position, atEnd)
    {
        Load();
    }
    std::uint32_t mapIndex = 0;
    std::uint32_t zipIndex = 0;
    std::uint32_t stringOffset = 0;

protected:
    void Decode(Fields& fields) override;
};

// Section 7: streets.
class MdrStreetCursor : public MdrCursor {
public:
    MdrStreetCursor(const MdrSectionTable& table, std::uint64_t position = 0, bool atEnd = false)
        : MdrCursor(table, 7, position, atEnd)
    {
        Load();
    }
    std::uint32_t mapIndex = 0;
    std::uint32_t label = 0;
    std::uint32_t stringOffset = 0;
    std::uint8_t extra = 0;
    bool flag = false;

    std::uint32_t GetLabelOffset() const { return label & LabelOffsetMask; }

protected:
    void Decode(Fields& fields) override;
};

// Section 20: streets by city, either full records (flags & 2) or record
// numbers in section 7.
class MdrCityStreetCursor : public MdrCursor {
public:
    MdrCityStreetCursor(const MdrSectionTable& table, std::uint64_t position = 0, bool atEnd = false)
        : MdrCursor(table, 20, position, atEnd)
    {
        Load();
    }
    bool IsFull() const { return (Flags() & 2) != 0; }
    std::uint32_t mapIndex = 0;
    std::uint32_t label = 0;
    std::uint8_t extra = 0;
    bool flag = false;
    std::uint32_t streetNumber = 0;  // 1-based record in section 7 (not full)

    std::uint32_t GetLabelOffset() const { return label & LabelOffsetMask; }

protected:
    void Decode(Fields& fields) override;
};

// Section 24: countries.
class MdrCountryCursor : public MdrCursor {
public:
    MdrCountryCursor(const MdrSectionTable& table, std::uint64_t position = 0, bool atEnd = false)
        : MdrCursor(table, 24, position, atEnd)
    {
        Load();
    }
    std::uint32_t mapIndex = 0;
    std::uint32_t countryIndex = 0;
    std::uint32_t label = 0;

    std::uint32_t GetLabelOffset() const { return label & LabelOffsetMask; }

protected:
    void Decode(Fields& fields) override;
};

// Section 25: cities by country.
class MdrCountryCityCursor : public MdrCursor {
public:
    MdrCountryCityCursor(const MdrSectionTable& table, std::uint64_t position = 0, bool atEnd = false)
        : MdrCursor(table, 25, position, atEnd)
    {
        Load();
    }
    std::uint32_t cityNumber = 0;  // 1-based record in section 5

protected:
    void Decode(Fields& fields) override;
};

// Section 29: the country index.
class MdrCountryIndexCursor : public MdrCursor {
public:
    MdrCountryIndexCursor(const MdrSectionTable& table, std::uint64_t position = 0, bool atEnd = false)
        : MdrCursor(table, 29, position, atEnd)
    {
        Load();
    }
    std::uint32_t countryNumber = 0;  // 1-based record in section 24
    std::uint32_t stringOffset = 0;
    std::uint32_t number22 = 0;
    std::uint32_t citiesStart = 0;  // 1-based record in section 25
    std::uint32_t number26 = 0;
    std::uint32_t trailing = 0;

protected:
    void Decode(Fields& fields) override;
};
