#pragma once

#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "fit/codec/FitBaseType.h"
#include "fit/codec/FitFieldBytes.h"
#include "fit/profile/FitProfile.h"

namespace fit {

class Mesg;

// bitCount (at most 32) bits from bitOffset of size little-endian bytes,
// least significant first; none when they are not all there. Inline: the
// decoder takes every component through it.
inline std::optional<std::uint32_t> FieldBits(const std::uint8_t* bytes, std::size_t size,
                                              std::uint16_t bitOffset, std::uint8_t bitCount)
{
    if (size == 0 || bitCount > 32)
        return std::nullopt;
    if (bitCount == 0)
        return 0;
    if (std::size_t{bitOffset} + bitCount > 8 * size)
        return std::nullopt;
    // At most 39 bits from the first byte on: one 64-bit word of the bytes
    // that are there.
    const std::size_t first = bitOffset / 8;
    const std::size_t count = size - first < 8 ? size - first : 8;
    std::uint64_t word = 0;
    if (count == 8 && std::endian::native == std::endian::little) {
        std::memcpy(&word, bytes + first, 8);
    } else {
        for (std::size_t k = 0; k < count; ++k)
            word |= std::uint64_t{bytes[first + k]} << (8 * k);
    }
    const std::uint64_t mask = (std::uint64_t{1} << bitCount) - 1;
    return static_cast<std::uint32_t>((word >> (bitOffset % 8)) & mask);
}
// The bits of value rounded half away from zero as an integer of size
// bytes (1, 2 or 4), signed or not; false when NaN, infinite or out of
// that range. Inline: the decoder stores every component through it.
inline bool RoundedIntegerBits(double value, std::size_t size, bool isSigned, std::uint64_t& bits)
{
    // No library calls: anything beyond 2^62 is out of range anyway.
    if (!std::isfinite(value) || std::fabs(value) >= 4.0e18)
        return false;
    const auto r = static_cast<std::int64_t>(value >= 0 ? value + 0.5 : value - 0.5);
    const std::int64_t limit = std::int64_t{1} << (8 * size - (isSigned ? 1 : 0));
    if (isSigned ? r < -limit || r >= limit : r < 0 || r >= limit)
        return false;
    bits = static_cast<std::uint64_t>(r);
    return true;
}
// value, bitCount bits wide, with its top bit spread over the 32.
std::int32_t SignExtendBits(std::uint32_t value, std::uint8_t bitCount);
// The element bits that storing value in a field of type gives: rounded
// half away from zero for the integer types (and for float32 when raw), the
// type's invalid value when the type cannot hold it. False for the types
// that store nothing (strings, unknown types, 64-bit integers when raw).
bool NumberBits(double value, std::uint8_t type, bool raw, std::uint64_t& bits);

// One field of a FIT message: its elements as the raw little-endian bytes a
// file holds, back to back in the width of the base type, and every
// conversion between those bytes and values. What the bytes mean (type,
// scale, offset, name) comes from the derived class: a profile field or a
// developer field.
//
// A field holds at most 255 bytes (a definition gives its size in one byte).
// Nothing here throws: a reading that cannot be satisfied gives the invalid
// value of what was asked for, and a setter that cannot apply leaves the
// field as it was.
class FieldBase {
public:
    // A subfield index that selects the field itself (so does any index at or
    // beyond GetNumSubFields).
    static constexpr std::uint16_t NoSubField = 0xFFFF;
    static constexpr std::size_t MaxSize = 255;

    virtual ~FieldBase() = default;

    virtual std::string GetName() const = 0;   // UTF-8
    virtual std::uint8_t GetType() const = 0;  // base type code, BaseType::Unknown when none
    virtual std::string GetUnits() const = 0;  // UTF-8
    virtual double GetScale() const = 0;
    virtual double GetOffset() const = 0;
    virtual bool IsAccumulated() const = 0;
    virtual bool IsValid() const = 0;
    virtual std::uint8_t GetNum() const = 0;
    virtual const ProfileSubField* GetSubField(std::uint16_t index) const = 0;
    virtual std::uint16_t GetNumSubFields() const = 0;
    virtual const ProfileComponent* GetComponent(std::uint16_t index) const = 0;
    virtual std::uint16_t GetNumComponents() const = 0;

    // Number of value bytes; 0 when the field is not valid.
    std::uint8_t GetSize() const;
    // Strings for a string field, whole elements otherwise; 0 when not valid.
    std::uint8_t GetNumValues() const
    {
        if (!valid_)
            return 0;
        if (type_ == BaseType::String)
            return static_cast<std::uint8_t>(stringStarts_.size());
        // Sizes are powers of two: a shift instead of a division.
        switch (BaseTypeSize(type_)) {
        case 1:
            return static_cast<std::uint8_t>(values_.size());
        case 2:
            return static_cast<std::uint8_t>(values_.size() >> 1);
        case 4:
            return static_cast<std::uint8_t>(values_.size() >> 2);
        case 8:
            return static_cast<std::uint8_t>(values_.size() >> 3);
        default:
            return 0;
        }
    }
    // Byte i, or 0xFF beyond GetSize.
    std::uint8_t GetRawByte(std::uint8_t i) const;
    // The bytes of element i; false when the buffer is too short or the
    // element is not wholly present.
    bool GetValueBytes(std::uint8_t i, std::uint8_t* buffer, std::size_t length) const;

    // Element i read in 1, 2, 4 or 8 bytes; the base type's invalid value in
    // that width when the element is not wholly present.
    std::uint8_t GetUINT8Value(std::uint8_t i = 0) const;
    std::uint16_t GetUINT16Value(std::uint8_t i = 0) const;
    std::uint32_t GetUINT32Value(std::uint8_t i = 0) const;
    std::uint64_t GetUINT64Value(std::uint8_t i = 0) const;

    std::uint8_t GetSubFieldType(std::uint16_t sub) const;
    double GetSubFieldScale(std::uint16_t sub) const;
    double GetSubFieldOffset(std::uint16_t sub) const;

    // The physical value stored / scale - offset (scale and offset of the
    // subfield); Float64Invalid / Float32Invalid when there is none.
    double GetFLOAT64Value(std::uint8_t i = 0, std::uint16_t sub = NoSubField) const;
    float GetFLOAT32Value(std::uint8_t i = 0, std::uint16_t sub = NoSubField) const;
    // Element i without scale and offset (for the running totals of
    // accumulated fields).
    double GetRawValue(std::uint8_t i = 0) const;
    // A string element, or a number printed with up to 9 decimals.
    std::u16string GetSTRINGValue(std::uint8_t i = 0, std::uint16_t sub = NoSubField) const;
    bool IsValueValid(std::uint8_t i = 0, std::uint16_t sub = NoSubField) const;
    bool IsSignedInteger(std::uint16_t sub = NoSubField) const;

    // bitCount (at most 32) bits from bitOffset, least significant first.
    // 0xFFFFFFFF (signed: 0x7FFFFFFF) when they are not all present.
    std::uint32_t GetBits(std::uint16_t bitOffset, std::uint8_t bitCount) const;
    // The same bits; none when they are not all present.
    std::optional<std::uint32_t> GetBitsIfPresent(std::uint16_t bitOffset, std::uint8_t bitCount) const;
    std::int32_t GetBitsSigned(std::uint16_t bitOffset, std::uint8_t bitCount) const;

    // Store the low bytes of v as element i, growing the field with zero
    // bytes; refused when the element would end beyond MaxSize.
    void SetUINT8Value(std::uint8_t value, std::uint8_t i = 0);
    void SetUINT16Value(std::uint16_t value, std::uint8_t i = 0);
    void SetUINT32Value(std::uint32_t value, std::uint8_t i = 0);
    void SetUINT64Value(std::uint64_t value, std::uint8_t i = 0);

    // Store (value + offset) * scale, rounded half away from zero for the
    // integer types. A value that the type cannot hold (NaN, infinite, out of
    // range) stores the type's invalid value instead of a wrapped number.
    void SetFLOAT64Value(double value, std::uint8_t i = 0, std::uint16_t sub = NoSubField);
    void SetFLOAT32Value(float value, std::uint8_t i = 0, std::uint16_t sub = NoSubField);
    // Store value without scale and offset (rounded for the integer types);
    // also on a field that is not valid.
    void SetRawValue(double value, std::uint8_t i = 0);
    // Replace string i, or append a string when i is not below the count. The
    // text is cut at a character boundary so that the field keeps to MaxSize.
    void SetSTRINGValue(const std::u16string& text, std::uint8_t i = 0);

    // Fill the field from size bytes of a data record. A field whose elements
    // are all invalid keeps no value.
    bool Read(const std::uint8_t* bytes, std::uint8_t size);
    // Write the value bytes as they are; 0 and nothing written when the field
    // is not valid.
    std::uint8_t Write(std::ostream& out) const;

protected:
    FieldBase() = default;
    FieldBase(const FieldBase&) = default;
    FieldBase& operator=(const FieldBase&) = default;

    // What GetType and IsValid answer, kept here so that the conversions
    // below need no virtual call: a derived class sets it whenever either
    // answer changes.
    void SetKind(std::uint8_t type, bool valid)
    {
        type_ = type;
        valid_ = valid;
    }
    std::uint8_t KindType() const { return type_; }
    bool KindValid() const { return valid_; }

private:
    // A message kept as one byte area builds its fields from it.
    friend class Mesg;
    // The bytes as they are, for a field of a number type.
    void assignBytes(const std::uint8_t* bytes, std::uint8_t size)
    {
        stringStarts_.clear();
        values_.assign(bytes, bytes + size);
    }

    std::optional<std::uint64_t> element(std::uint8_t i, std::size_t width) const;
    std::uint64_t invalidInWidth(std::size_t width) const;
    std::optional<std::int64_t> integerElement(std::uint8_t i, std::uint8_t type) const;
    void readStrings(const std::uint8_t* bytes, std::uint8_t size);
    void readElements(const std::uint8_t* bytes, std::uint8_t size);
    bool store(std::uint8_t i, std::size_t width, std::uint64_t value);
    void storeNumber(double value, std::uint8_t i, bool round);

    FieldBytes values_;
    FieldStringStarts stringStarts_;  // string fields only
    std::uint8_t type_ = 0xFF;                 // BaseType::Unknown
    bool valid_ = false;
};

namespace detail {

// Whether the sizeof(Word) bytes at a and b are equal, in one comparison.
template <typename Word>
bool SameWord(const std::uint8_t* a, const std::uint8_t* b)
{
    Word x;
    Word y;
    std::memcpy(&x, a, sizeof x);
    std::memcpy(&y, b, sizeof y);
    return x == y;
}

} // namespace detail

// Inline for its usual case, a single number, which decoders call for
// nearly every field.
inline bool FieldBase::Read(const std::uint8_t* bytes, std::uint8_t size)
{
    values_.clear();
    stringStarts_.clear();
    if (type_ == BaseType::String) {
        readStrings(bytes, size);
        return true;
    }
    if (size == 0 || size != BaseTypeSize(type_)) {
        readElements(bytes, size);
        return true;
    }
    // One element: kept unless it is the invalid value. Comparing equal
    // widths of bytes needs no byte order.
    const std::uint8_t* invalid = BaseTypeInvalidBytes(type_);
    bool isInvalid = false;
    switch (size) {
    case 1:
        isInvalid = bytes[0] == invalid[0];
        break;
    case 2:
        isInvalid = detail::SameWord<std::uint16_t>(bytes, invalid);
        break;
    case 4:
        isInvalid = detail::SameWord<std::uint32_t>(bytes, invalid);
        break;
    default:
        isInvalid = detail::SameWord<std::uint64_t>(bytes, invalid);
        break;
    }
    if (!isInvalid)
        values_.assign(bytes, bytes + size);
    return true;
}

} // namespace fit
