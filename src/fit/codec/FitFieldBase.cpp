/*
 * Keeps a field's elements as little-endian bytes and converts them to and from integers,
 * floating-point numbers, text and bit ranges. Readings go through element, which checks bounds,
 * then drop the type's invalid pattern and apply scale and offset. Number setters run the other
 * way: NumberBits turns a value into element bits and store writes them, growing the field. String
 * fields also keep the start of each string, which must stay in step with the bytes. The type and
 * validity set through SetKind steer all this, so they have to be in place before Read or a typed
 * setter.
 */
#include "fit/codec/FitFieldBase.h"

#include "fit/codec/FitBaseType.h"
#include "fit/codec/FitText.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <ostream>

namespace fit {

namespace {

bool isSigned(std::uint8_t type)
{
    return type == BaseType::Sint8 || type == BaseType::Sint16 || type == BaseType::Sint32
           || type == BaseType::Sint64;
}

bool isInteger(std::uint8_t type)
{
    // Enum and Byte count as integers too. Strings, floats and unknown types do not, and callers
    // rely on that to leave them to other branches.
    switch (type) {
    case BaseType::Enum: case BaseType::Sint8: case BaseType::Uint8: case BaseType::Uint8z:
    case BaseType::Byte: case BaseType::Sint16: case BaseType::Uint16: case BaseType::Uint16z:
    case BaseType::Sint32: case BaseType::Uint32: case BaseType::Uint32z:
    case BaseType::Sint64: case BaseType::Uint64: case BaseType::Uint64z:
        return true;
    default:
        return false;
    }
}

// 2 to the power of n, for n up to 64, exactly.
double powerOfTwo(int n)
{
    return n < 64 ? static_cast<double>(std::uint64_t{1} << n) : 18446744073709551616.0;
}

// The bits of an integer element of the type, when a rounded value r lies in
// its range. Out of range, NaN and infinities have no bits: converting them
// would be undefined or wrap to a different number.
std::optional<std::uint64_t> integerBits(double r, std::uint8_t type)
{
    if (!std::isfinite(r))
        return std::nullopt;
    const int bits = 8 * BaseTypeSize(type);
    if (isSigned(type)) {
        // The upper bound is exclusive because the power of two is exact as a double, while 2^63 -
        // 1 is not and would round up to 2^63, letting an overflowing value through.
        const double limit = powerOfTwo(bits - 1);
        if (r < -limit || r >= limit)
            return std::nullopt;
        // Going through int64 keeps the two's complement bits of a negative number; converting a
        // negative double straight to unsigned would be undefined.
        return static_cast<std::uint64_t>(static_cast<std::int64_t>(r));
    }
    if (r < 0 || r >= powerOfTwo(bits))
        return std::nullopt;
    return static_cast<std::uint64_t>(r);
}

// A double narrowed to float; none when it is finite but beyond float.
std::optional<float> narrow(double value)
{
    // NaN and infinity pass through to the cast, so callers that must not store them check for
    // finite values first.
    if (std::isfinite(value) && std::fabs(value) > std::numeric_limits<float>::max())
        return std::nullopt;
    return static_cast<float>(value);
}

std::u16string printNumber(double value)
{
    // Fixed, 9 decimals, then trailing zeros and a bare point removed; to_chars
    // ignores the locale.
    char buffer[400];
    // The buffer holds the longest case: a sign, 309 digits, the point and 9 decimals make 320
    // characters.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value,
                                      std::chars_format::fixed, 9);
    if (result.ec != std::errc())
        return {};
    std::string text(buffer, result.ptr);
    // Zeros are stripped only behind a point, so 12.500000000 becomes 12.5 and 100.000000000
    // becomes 100, not 1.
    if (text.find('.') != std::string::npos) {
        while (!text.empty() && text.back() == '0')
            text.pop_back();
        if (!text.empty() && text.back() == '.')
            text.pop_back();
    }
    return std::u16string(text.begin(), text.end());
}

} // namespace

std::uint8_t FieldBase::GetSize() const
{
    return valid_ ? static_cast<std::uint8_t>(values_.size()) : 0;
}

std::uint8_t FieldBase::GetRawByte(std::uint8_t i) const
{
    return i < GetSize() ? values_[i] : 0xFF;
}

bool FieldBase::GetValueBytes(std::uint8_t i, std::uint8_t* buffer, std::size_t length) const
{
    const std::size_t size = BaseTypeSize(type_);
    // An incomplete last element is refused: 7 bytes of a two-byte type hold elements 0 to 2 only.
    // The buffer is untouched when this returns false.
    if (size == 0 || length < size || (std::size_t{i} + 1) * size > GetSize())
        return false;
    std::memcpy(buffer, values_.data() + std::size_t{i} * size, size);
    return true;
}

std::optional<std::uint64_t> FieldBase::element(std::uint8_t i, std::size_t width) const
{
    // Bounded by the bytes as well as by the count: a string field counts its
    // strings, and a reader may ask for a width other than the type's.
    const std::size_t end = (std::size_t{i} + 1) * width;
    // Reading a four-byte field of a one-byte type as 32 bits works for i = 0. For i = 1 the count
    // still allows it, but the end at byte 8 does not. A field that is not valid counts no values,
    // so it gives none here.
    if (i >= GetNumValues() || end > values_.size())
        return std::nullopt;
    return LoadLittleEndian(values_.data() + std::size_t{i} * width, width);
}

std::uint64_t FieldBase::invalidInWidth(std::size_t width) const
{
    const std::uint8_t* invalid = BaseTypeInvalidBytes(type_);
    // Without a known pattern the answer is all ones. Width 8 is handled apart because shifting a
    // 64-bit one by 64 would be undefined.
    if (invalid == nullptr)
        return width >= 8 ? ~std::uint64_t{0} : (std::uint64_t{1} << (8 * width)) - 1;
    std::uint64_t value = 0;
    // A narrower reading takes the low bytes of the pattern, and a wider one is filled with zeros:
    // a two-byte pattern 0xFFFF read in four bytes gives 0x0000FFFF, not 0xFFFFFFFF.
    const std::size_t n = std::min<std::size_t>(width, BaseTypeSize(type_));
    for (std::size_t k = 0; k < n; ++k)
        value |= std::uint64_t{invalid[k]} << (8 * k);
    return value;
}

std::uint8_t FieldBase::GetUINT8Value(std::uint8_t i) const
{
    return static_cast<std::uint8_t>(element(i, 1).value_or(invalidInWidth(1)));
}

std::uint16_t FieldBase::GetUINT16Value(std::uint8_t i) const
{
    return static_cast<std::uint16_t>(element(i, 2).value_or(invalidInWidth(2)));
}

std::uint32_t FieldBase::GetUINT32Value(std::uint8_t i) const
{
    return static_cast<std::uint32_t>(element(i, 4).value_or(invalidInWidth(4)));
}

std::uint64_t FieldBase::GetUINT64Value(std::uint8_t i) const
{
    return element(i, 8).value_or(invalidInWidth(8));
}

std::uint8_t FieldBase::GetSubFieldType(std::uint16_t sub) const
{
    // NoSubField ends up here as well, being beyond any real count.
    if (sub >= GetNumSubFields())
        return type_;
    const ProfileSubField* entry = GetSubField(sub);
    return entry != nullptr ? entry->type : BaseType::Unknown;
}

double FieldBase::GetSubFieldScale(std::uint16_t sub) const
{
    if (sub >= GetNumSubFields())
        return GetScale();
    const ProfileSubField* entry = GetSubField(sub);
    return entry != nullptr ? entry->scale : 1.0;
}

double FieldBase::GetSubFieldOffset(std::uint16_t sub) const
{
    if (sub >= GetNumSubFields())
        return GetOffset();
    const ProfileSubField* entry = GetSubField(sub);
    return entry != nullptr ? entry->offset : 0.0;
}

std::optional<std::int64_t> FieldBase::integerElement(std::uint8_t i, std::uint8_t type) const
{
    // The caller must pass an integer type of at most 4 bytes, since the size and invalid pattern
    // are used unchecked and the default case below assumes an unsigned value that fits int64.
    const std::size_t size = BaseTypeSize(type);
    const std::optional<std::uint64_t> raw = element(i, size);
    if (!raw)
        return std::nullopt;
    const std::uint8_t* invalid = BaseTypeInvalidBytes(type);
    if (std::memcmp(values_.data() + std::size_t{i} * size, invalid, size) == 0)
        return std::nullopt;
    // The raw bits arrive zero-extended, so the cast to the type's own width has to come first to
    // restore the sign: 0xFE as Sint8 is -2, not 254.
    switch (type) {
    case BaseType::Sint8: return static_cast<std::int8_t>(*raw);
    case BaseType::Sint16: return static_cast<std::int16_t>(*raw);
    case BaseType::Sint32: return static_cast<std::int32_t>(*raw);
    default: return static_cast<std::int64_t>(*raw); // unsigned up to 32 bits
    }
}

double FieldBase::GetFLOAT64Value(std::uint8_t i, std::uint16_t sub) const
{
    if (!valid_)
        return Float64Invalid();
    const std::uint8_t type = type_;
    double x = 0;
    if (type == BaseType::Float32) {
        const float value = GetFLOAT32Value(i, sub);
        // GetFLOAT32Value has already applied scale and offset, so this returns at once instead of
        // falling through to the division below. It does not call back for this type, so the two
        // methods cannot loop.
        return IsFloat32Invalid(value) ? Float64Invalid() : double{value};
    } else if (type == BaseType::Float64) {
        const std::optional<std::uint64_t> raw = element(i, 8);
        if (!raw || *raw == ~std::uint64_t{0})
            return Float64Invalid();
        // Only the all-ones pattern counts as invalid; any other bits go through the formula as
        // they are.
        x = std::bit_cast<double>(*raw);
    } else if (isInteger(type) && BaseTypeSize(type) <= 4) {
        const std::optional<std::int64_t> value = integerElement(i, type);
        if (!value)
            return Float64Invalid();
        x = static_cast<double>(*value);
    } else {
        return Float64Invalid();
    }
    // With scale 5 and offset 500, a stored 3000 reads as 3000 / 5 - 500 = 100. SetFLOAT64Value is
    // the inverse, and the two must change together.
    return x / GetSubFieldScale(sub) - GetSubFieldOffset(sub);
}

float FieldBase::GetFLOAT32Value(std::uint8_t i, std::uint16_t sub) const
{
    if (!valid_)
        return Float32Invalid();
    const std::uint8_t type = type_;
    float x = 0;
    if (type == BaseType::Float64) {
        // The field's own scale and offset, whatever sub says.
        const double value = GetFLOAT64Value(i, NoSubField);
        if (IsFloat64Invalid(value))
            return Float32Invalid();
        return narrow(value).value_or(Float32Invalid());
    } else if (type == BaseType::Float32) {
        const std::optional<std::uint64_t> raw = element(i, 4);
        // Two bit patterns mean no value here, and both are NaNs. Testing the bits rather than the
        // float avoids NaN comparisons, which are never equal.
        if (!raw || *raw == 0xFFFFFFFF || *raw == 0x7FFFFFFF)
            return Float32Invalid();
        x = std::bit_cast<float>(static_cast<std::uint32_t>(*raw));
    } else if (type == BaseType::Sint64 || type == BaseType::Uint64 || type == BaseType::Uint64z) {
        const std::optional<std::uint64_t> raw = element(i, 8);
        // The pattern is compared before the conversion, because a float keeps only 24 significant
        // bits and neighbouring large integers would become indistinguishable from it.
        if (!raw || std::memcmp(values_.data() + std::size_t{i} * 8, BaseTypeInvalidBytes(type), 8) == 0)
            return Float32Invalid();
        x = type == BaseType::Sint64 ? static_cast<float>(static_cast<std::int64_t>(*raw))
                                     : static_cast<float>(*raw);
    } else if (isInteger(type)) {
        const std::optional<std::int64_t> value = integerElement(i, type);
        if (!value)
            return Float32Invalid();
        x = static_cast<float>(*value);
    } else {
        return Float32Invalid();
    }
    // The arithmetic is done in double and narrowed last, so a result beyond the float range
    // becomes the invalid value instead of an undefined conversion.
    return narrow(double{x} / GetSubFieldScale(sub) - GetSubFieldOffset(sub))
        .value_or(Float32Invalid());
}

double FieldBase::GetRawValue(std::uint8_t i) const
{
    if (!valid_)
        return Float64Invalid();
    const std::uint8_t type = type_;
    if (type == BaseType::Float32) {
        const float value = GetFLOAT32Value(i, NoSubField);
        return IsFloat32Invalid(value) ? Float64Invalid() : double{value};
    }
    if (type == BaseType::Float64) {
        const std::optional<std::uint64_t> raw = element(i, 8);
        return raw ? std::bit_cast<double>(*raw) : Float64Invalid();
    }
    if (isInteger(type) && BaseTypeSize(type) <= 4) {
        const std::optional<std::int64_t> value = integerElement(i, type);
        return value ? static_cast<double>(*value) : Float64Invalid();
    }
    return Float64Invalid();
}

std::u16string FieldBase::GetSTRINGValue(std::uint8_t i, std::uint16_t sub) const
{
    if (!valid_)
        return {};
    if (type_ == BaseType::String) {
        if (i >= stringStarts_.size())
            return {};
        const std::size_t begin = stringStarts_[i];
        // A string runs up to the start of the next one, or to the end of the bytes for the last.
        // The search for a zero then drops the terminator and any padding: for starts 0 and 3 over
        // "ab", 0, "cd", 0, string 1 is "cd".
        const std::size_t end = std::size_t{i} + 1 < stringStarts_.size() ? stringStarts_[i + 1]
                                                                          : values_.size();
        const auto first = values_.begin() + static_cast<std::ptrdiff_t>(begin);
        const auto last = std::find(first, values_.begin() + static_cast<std::ptrdiff_t>(end), 0);
        return Utf8ToUtf16(std::string(first, last));
    }
    const double value = GetFLOAT64Value(i, sub);
    if (IsFloat64Invalid(value))
        return {};
    return printNumber(value);
}

bool FieldBase::IsValueValid(std::uint8_t i, std::uint16_t sub) const
{
    // A subfield may give the bytes another type, whose width and invalid pattern then decide. One
    // of unknown type is judged by the field's own type.
    std::uint8_t type = GetSubFieldType(sub);
    if (type == BaseType::Unknown)
        type = type_;
    if (type == BaseType::String)
        return !GetSTRINGValue(i, NoSubField).empty();
    const std::size_t size = BaseTypeSize(type);
    if (size == 0 || (std::size_t{i} + 1) * size > GetSize())
        return false;
    return std::memcmp(values_.data() + std::size_t{i} * size, BaseTypeInvalidBytes(type), size) != 0;
}

bool FieldBase::IsSignedInteger(std::uint16_t sub) const
{
    // Sint64 answers false here, unlike in isSigned above.
    const std::uint8_t type = GetSubFieldType(sub);
    return type == BaseType::Sint8 || type == BaseType::Sint16 || type == BaseType::Sint32;
}

// For example 0xE in 4 bits has its top bit set and becomes 0xFFFFFFFE, which is -2. Bits above
// bitCount must be zero on entry, as FieldBits leaves them, because a value with a clear sign bit
// is returned unchanged.
std::int32_t SignExtendBits(std::uint32_t value, std::uint8_t bitCount)
{
    // All 32 bits already carry the sign; shifting by 32 would be undefined.
    if (bitCount > 0 && bitCount < 32 && ((value >> (bitCount - 1)) & 1) != 0)
        value |= ~std::uint32_t{0} << bitCount;
    return static_cast<std::int32_t>(value);
}

std::optional<std::uint32_t> FieldBase::GetBitsIfPresent(std::uint16_t bitOffset, std::uint8_t bitCount) const
{
    return FieldBits(values_.data(), values_.size(), bitOffset, bitCount);
}

std::uint32_t FieldBase::GetBits(std::uint16_t bitOffset, std::uint8_t bitCount) const
{
    // A genuine 32-bit value of all ones looks the same as missing bits here; GetBitsIfPresent
    // tells them apart.
    return GetBitsIfPresent(bitOffset, bitCount).value_or(0xFFFFFFFF);
}

std::int32_t FieldBase::GetBitsSigned(std::uint16_t bitOffset, std::uint8_t bitCount) const
{
    const std::optional<std::uint32_t> value = GetBitsIfPresent(bitOffset, bitCount);
    return value ? SignExtendBits(*value, bitCount) : 0x7FFFFFFF;
}

bool FieldBase::store(std::uint8_t i, std::size_t width, std::uint64_t value)
{
    // Skipped elements are filled with zeros, not with the invalid value: writing two-byte element
    // 2 into an empty field makes 6 bytes, the first 4 of them zero. Index 127 would end at byte
    // 256 and is refused, so 126 is the last one in that width.
    const std::size_t end = (std::size_t{i} + 1) * width;
    if (end > MaxSize)
        return false;
    if (values_.size() < end)
        values_.resize(end, 0);
    StoreLittleEndian(values_.data() + std::size_t{i} * width, width, value);
    return true;
}

void FieldBase::SetUINT8Value(std::uint8_t value, std::uint8_t i)
{
    // This and the next three setters take the width from the method, not from the field's type,
    // so i counts elements of that width. They apply no scale and do not look at validity.
    store(i, 1, value);
}

void FieldBase::SetUINT16Value(std::uint16_t value, std::uint8_t i)
{
    store(i, 2, value);
}

void FieldBase::SetUINT32Value(std::uint32_t value, std::uint8_t i)
{
    store(i, 4, value);
}

void FieldBase::SetUINT64Value(std::uint64_t value, std::uint8_t i)
{
    store(i, 8, value);
}

namespace {

std::uint64_t invalidBits(std::uint8_t type)
{
    // Assembled lowest byte first, the order in which store writes it back, so the field ends up
    // with exactly the type's pattern.
    const std::size_t size = BaseTypeSize(type);
    const std::uint8_t* invalid = BaseTypeInvalidBytes(type);
    std::uint64_t value = 0;
    for (std::size_t k = 0; k < size; ++k)
        value |= std::uint64_t{invalid[k]} << (8 * k);
    return value;
}

} // namespace

bool NumberBits(double value, std::uint8_t type, bool raw, std::uint64_t& bits)
{
    const std::size_t size = BaseTypeSize(type);
    // Limited to 4 bytes because RoundedIntegerBits shifts by the full width, which would be
    // undefined for an unsigned 64-bit type. A value out of range still returns true with the
    // invalid bits: 300 for a Uint8 stores the invalid value, not the wrapped 44.
    if (size <= 4 && isInteger(type)) {
        // Half away from zero by truncating value +- 0.5, exactly as below.
        if (!RoundedIntegerBits(value, size, isSigned(type), bits))
            bits = invalidBits(type);
        return true;
    }
    // Half away from zero.
    const double rounded = value >= 0 ? std::trunc(value + 0.5) : std::trunc(value - 0.5);
    if (type == BaseType::Float32) {
        // Rounding is to whole numbers, 2.5 to 3 and -2.5 to -3, and for Float32 applies only to
        // raw values. Float64 below is never rounded.
        const double stored = raw ? rounded : value;
        const std::optional<float> f = std::isfinite(stored) ? narrow(stored) : std::nullopt;
        bits = f ? std::bit_cast<std::uint32_t>(*f) : invalidBits(type);
        return true;
    }
    if (type == BaseType::Float64) {
        bits = std::isfinite(value) ? std::bit_cast<std::uint64_t>(value) : invalidBits(type);
        return true;
    }
    // Only 8-byte integers get this far, so raw ones fall through to false and the field keeps its
    // old bytes.
    if (isInteger(type) && (!raw || size <= 4)) {
        const std::optional<std::uint64_t> integer = integerBits(rounded, type);
        bits = integer ? *integer : invalidBits(type);
        return true;
    }
    // Strings and unknown types store nothing.
    return false;
}

void FieldBase::storeNumber(double value, std::uint8_t i, bool raw)
{
    std::uint64_t bits = 0;
    if (NumberBits(value, type_, raw, bits))
        store(i, BaseTypeSize(type_), bits);
}

void FieldBase::SetFLOAT64Value(double value, std::uint8_t i, std::uint16_t sub)
{
    if (!valid_)
        return;
    // The offset is added before scaling, undoing the reading: 5 * (100 + 500) stores 3000. A
    // subfield changes scale and offset only; the element is still stored in the field's own type.
    storeNumber(GetSubFieldScale(sub) * (value + GetSubFieldOffset(sub)), i, false);
}

void FieldBase::SetFLOAT32Value(float value, std::uint8_t i, std::uint16_t sub)
{
    SetFLOAT64Value(double{value}, i, sub);
}

void FieldBase::SetRawValue(double value, std::uint8_t i)
{
    storeNumber(value, i, true);
}

void FieldBase::SetSTRINGValue(const std::u16string& text, std::uint8_t i)
{
    // Only a string field takes text: elsewhere the bytes would corrupt the
    // elements of the field's own type.
    if (!valid_ || type_ != BaseType::String)
        return;
    std::string utf8 = Utf16ToUtf8(text);
    // An index past the end appends directly after the last string: i = 5 on a field with two
    // strings creates string 2.
    const bool replace = i < stringStarts_.size();
    const std::size_t begin = replace ? stringStarts_[i] : values_.size();
    const std::size_t end = !replace ? begin
                            : std::size_t{i} + 1 < stringStarts_.size() ? stringStarts_[i + 1]
                                                                        : values_.size();
    // Counts the bytes of all other strings, which are never shortened to make room. If not even a
    // terminator fits beside them, nothing changes.
    const std::size_t others = values_.size() - (end - begin);
    if (others + 1 > MaxSize)
        return;
    const std::size_t room = MaxSize - others - 1;
    if (utf8.size() > room) {
        // The byte at the cut is the first one dropped, so while it is a UTF-8 continuation byte
        // the cut moves back to the start of that character. With room for 4 bytes, "abc" followed
        // by a two-byte character keeps just "abc".
        std::size_t cut = room;
        while (cut > 0 && (static_cast<unsigned char>(utf8[cut]) & 0xC0) == 0x80)
            --cut;
        utf8.resize(cut);
    }
    const std::size_t length = utf8.size() + 1;
    if (replace) {
        values_.erase(values_.begin() + static_cast<std::ptrdiff_t>(begin),
                      values_.begin() + static_cast<std::ptrdiff_t>(end));
        // The zeros inserted here include the terminator, since the copy at the end fills all but
        // the last of them.
        values_.insert(values_.begin() + static_cast<std::ptrdiff_t>(begin), length, 0);
        // Later strings shift by the difference in length, which can be negative: replacing 3
        // bytes with 5 moves each following start up by 2. The total stays within MaxSize, so the
        // starts still fit in one byte.
        const std::ptrdiff_t moved = static_cast<std::ptrdiff_t>(length)
                                     - static_cast<std::ptrdiff_t>(end - begin);
        for (std::size_t k = std::size_t{i} + 1; k < stringStarts_.size(); ++k)
            stringStarts_[k] = static_cast<std::uint8_t>(stringStarts_[k] + moved);
    } else {
        stringStarts_.push_back(static_cast<std::uint8_t>(begin));
        values_.insert(values_.end(), length, 0);
    }
    std::copy(utf8.begin(), utf8.end(), values_.begin() + static_cast<std::ptrdiff_t>(begin));
}

void FieldBase::readElements(const std::uint8_t* bytes, std::uint8_t size)
{
    // Several elements, a part of one, or a type without size: kept unless
    // every element is the invalid value.
    const std::size_t typeSize = BaseTypeSize(type_);
    // A type without size starts out as valid, which skips the loop and so never touches its
    // invalid pattern.
    bool anyValid = typeSize == 0;
    const std::uint8_t* invalid = BaseTypeInvalidBytes(type_);
    // j walks the pattern again for each element. For a two-byte pattern FF FF, the bytes FF FF FF
    // FF are dropped, while FF FF 01 00 are kept whole, invalid first element included. Zero bytes
    // of input leave the field empty.
    for (std::size_t k = 0, j = 0; k < size && !anyValid; ++k) {
        anyValid = bytes[k] != invalid[j];
        if (++j == typeSize)
            j = 0;
    }
    if (anyValid)
        values_.assign(bytes, bytes + size);
}

void FieldBase::readStrings(const std::uint8_t* bytes, std::uint8_t size)
{
    // This also returns for size 0, so the look at the last byte below always finds one.
    if (std::all_of(bytes, bytes + size, [](std::uint8_t b) { return b == 0; }))
        return;
    stringStarts_.push_back(0);
    // For 'a', 0, 'b', 0 the zero at 1 opens a string at 2, and the zero at 3 opens none. With
    // 'a', 0, 0, 0 the padding opens an empty string at 2, which is counted as well.
    for (std::size_t k = 0; k < size; ++k) {
        values_.push_back(bytes[k]);
        // A new string after a zero byte with at least two bytes behind it.
        if (bytes[k] == 0 && k + 2 < size)
            stringStarts_.push_back(static_cast<std::uint8_t>(k + 1));
    }
    if (values_.back() != 0) {
        // The terminator must fit in MaxSize: a full field loses its last
        // byte to it.
        if (values_.size() < MaxSize)
            values_.push_back(0);
        else
            values_.back() = 0;
    }
}

std::uint8_t FieldBase::Write(std::ostream& out) const
{
    if (!valid_)
        return 0;
    out.write(reinterpret_cast<const char*>(values_.data()),
              static_cast<std::streamsize>(values_.size()));
    // The result is the number of bytes handed to the stream, not a sign that writing succeeded.
    return static_cast<std::uint8_t>(values_.size());
}

} // namespace fit
