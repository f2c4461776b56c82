/*
 * Checks a field from its profile row to its stored bytes. Most tests build a field with typed(),
 * fill it through Read() or a setter, and look at the result through several getters, so that
 * stored bytes, scaled values, text and validity have to agree. Two rules recur: a value that is
 * absent or does not fit reads as the invalid value of its type, and a field never grows beyond
 * 255 bytes.
 */
#include "fit/codec/FitBaseType.h"
#include "fit/codec/FitField.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

using fit::Field;
using fit::FieldBase;
namespace BaseType = fit::BaseType;

namespace {

constexpr std::uint16_t kRecord = 20;
constexpr std::uint8_t kAltitude = 2;  // uint16, scale 5, offset 500
constexpr std::uint8_t kHeartRate = 3; // uint8, scale 1
constexpr std::uint8_t kGrade = 9;     // sint16, scale 100

// A record field of scale 1 and offset 0 that holds the given base type.
Field typed(std::uint8_t type)
{
    // Heart rate serves as the carrier because its scale and offset change nothing; only the base
    // type is then replaced.
    Field field(kRecord, kHeartRate);
    field.SetBaseType(type);
    return field;
}

// Takes the field by value and returns the filled copy. The size is passed as one byte, so at most
// 255 bytes can be given.
Field readFrom(Field field, const std::vector<std::uint8_t>& bytes)
{
    field.Read(bytes.data(), static_cast<std::uint8_t>(bytes.size()));
    return field;
}

TEST(FitField, KnowsItsProfileRow)
{
    const Field altitude(kRecord, kAltitude);
    EXPECT_TRUE(altitude.IsValid());
    EXPECT_EQ(altitude.GetName(), "altitude");
    EXPECT_EQ(altitude.GetUnits(), "m");
    EXPECT_EQ(altitude.GetType(), BaseType::Uint16);
    EXPECT_EQ(altitude.GetScale(), 5.0);
    EXPECT_EQ(altitude.GetOffset(), 500.0);
    EXPECT_EQ(altitude.GetNumComponents(), 1);
    EXPECT_NE(altitude.GetComponent(0), nullptr);
    EXPECT_EQ(altitude.GetComponent(1), nullptr);

    const Field byIndex = Field::FromIndex(fit::Profile::RecordIndex, altitude.GetFieldIndex());
    EXPECT_EQ(byIndex.GetName(), "altitude");
    EXPECT_EQ(byIndex.GetNum(), kAltitude);

    // Four ways to miss the profile: an unknown field number, an unknown message number, a message
    // index one past the end and a field index out of range. All give the same unnamed field,
    // which writes nothing.
    for (const Field& unknown : {Field(kRecord, 200), Field(0xFFFE, 0),
                                 Field::FromIndex(fit::Profile::NumMesgs, 0),
                                 Field::FromIndex(fit::Profile::RecordIndex, 0xFFF0)}) {
        EXPECT_FALSE(unknown.IsValid());
        EXPECT_EQ(unknown.GetName(), "unknown");
        EXPECT_EQ(unknown.GetNum(), 255);
        EXPECT_EQ(unknown.GetType(), BaseType::Unknown);
        EXPECT_EQ(unknown.GetScale(), 1.0);
        EXPECT_EQ(unknown.GetSubField(0), nullptr);
        std::ostringstream out;
        EXPECT_EQ(unknown.Write(out), 0);
        EXPECT_TRUE(out.str().empty());
    }
}

TEST(FitField, InvalidMarkersDependOnTheBaseType)
{
    struct Case {
        std::uint8_t type;
        std::vector<std::uint8_t> bytes;
        bool valid;
    };
    // The bytes are little-endian, so {0xFF, 0x7F} is 0x7FFF, the invalid sint16. The second
    // element is valid in each case because Read drops a field whose elements are all invalid, and
    // there would be no element left to ask about. For sint8 only 0x7F is invalid; 0x80 is the
    // ordinary value -128.
    const Case cases[] = {
        {BaseType::Uint8z, {0x00, 0x01}, false}, {BaseType::Uint8, {0x00, 0x01}, true},
        {BaseType::Uint8, {0xFF, 0x01}, false},  {BaseType::Sint8, {0x7F, 0x01}, false},
        {BaseType::Sint8, {0x80, 0x01}, true},   {BaseType::Sint16, {0xFF, 0x7F, 1, 1}, false},
        {BaseType::Uint16z, {0, 0, 1, 1}, false}, {BaseType::Uint32z, {0, 0, 0, 0, 1, 1, 1, 1}, false},
        {BaseType::Float32, {0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0}, false},
    };
    for (const Case& c : cases) {
        const Field field = readFrom(typed(c.type), c.bytes);
        SCOPED_TRACE(testing::Message() << "type " << unsigned{c.type});
        EXPECT_EQ(field.IsValueValid(0), c.valid);
        EXPECT_EQ(!fit::IsFloat64Invalid(field.GetFLOAT64Value(0)), c.valid);
        EXPECT_TRUE(field.IsValueValid(1)); // the second element is always a real value
    }
}

TEST(FitField, ScaleAndOffsetApplyBothWays)
{
    Field altitude(kRecord, kAltitude);
    altitude.SetFLOAT64Value(100.0);
    // The offset is added before scaling: (100 + 500) × 5 = 3000. Reading divides first and then
    // subtracts: 3000 / 5 - 500 = 100. GetRawValue skips both steps.
    EXPECT_EQ(altitude.GetUINT16Value(0), 3000);
    EXPECT_DOUBLE_EQ(altitude.GetFLOAT64Value(0), 100.0);
    EXPECT_FLOAT_EQ(altitude.GetFLOAT32Value(0), 100.0f);
    EXPECT_EQ(altitude.GetRawValue(0), 3000.0);

    Field grade(kRecord, kGrade);
    // The integer setter stores 1234 unscaled, and the text getter shows 1234 / 100.
    // SetFLOAT64Value does scale, so -3.0 is stored as -300 and reads back as "-3".
    grade.SetUINT16Value(1234);
    EXPECT_EQ(grade.GetSTRINGValue(0), u"12.34");
    grade.SetFLOAT64Value(-3.0);
    EXPECT_EQ(grade.GetSTRINGValue(0), u"-3");
    // The field has one element, so asking for the text of a second gives an empty string.
    EXPECT_EQ(grade.GetSTRINGValue(1), u"");
}

TEST(FitField, ASubFieldChoosesScaleAndOffsetButNotTheLayout)
{
    Field data(21, 3); // event.data: uint32 with one subfield per event kind
    std::uint16_t battery = Field::NoSubField;
    // The subfield is looked up by name, so the test does not depend on its position in the
    // profile.
    for (std::uint16_t k = 0; k < data.GetNumSubFields(); ++k) {
        if (std::wstring(data.GetSubField(k)->name) == L"battery_level")
            battery = k;
    }
    ASSERT_NE(battery, Field::NoSubField);
    EXPECT_EQ(data.GetSubFieldScale(battery), 1000.0);
    EXPECT_EQ(data.GetSubFieldType(battery), BaseType::Uint16);
    // The subfield supplies the scale, 3.7 × 1000 = 3700, while the width stays that of the field:
    // four bytes, although the subfield's own type is uint16.
    data.SetFLOAT64Value(3.7, 0, battery);
    EXPECT_EQ(data.GetSize(), 4); // still the field's own uint32
    EXPECT_EQ(data.GetUINT32Value(0), 3700u);
    EXPECT_DOUBLE_EQ(data.GetFLOAT64Value(0, battery), 3.7);
    EXPECT_EQ(data.GetSTRINGValue(0, battery), u"3.7");
    // NoSubField and an index one past the last subfield both fall back to the field itself, whose
    // scale is 1, so the same bytes read as 3700.
    for (std::uint16_t own : {Field::NoSubField, data.GetNumSubFields()}) {
        EXPECT_EQ(data.GetFLOAT64Value(0, own), 3700.0);
        EXPECT_EQ(data.GetSubFieldType(own), BaseType::Uint32);
    }
}

TEST(FitField, SettersRoundHalfAwayFromZero)
{
    // The halves tell the rounding mode: rounding to even would turn 2.5 into 2, and plain
    // truncation would turn -0.6 into 0.
    const std::pair<double, std::int16_t> cases[] = {
        {-0.1, 0}, {-0.6, -1}, {2.5, 3}, {-2.5, -3}, {0.49, 0}, {32767.4, 32767},
    };
    for (const auto& [value, stored] : cases) {
        Field field = typed(BaseType::Sint16);
        field.SetFLOAT64Value(value);
        EXPECT_EQ(static_cast<std::int16_t>(field.GetUINT16Value(0)), stored) << value;
        // With scale 1 and offset 0 the raw setter has to store the same number as the scaling
        // one.
        Field raw = typed(BaseType::Sint16);
        raw.SetRawValue(value);
        EXPECT_EQ(static_cast<std::int16_t>(raw.GetUINT16Value(0)), stored) << value;
    }
}

// A value the type cannot hold must not wrap into a different, plausible
// number (nor be converted at all: that is undefined behaviour).
TEST(FitField, ValuesOutOfRangeStoreTheInvalidValue)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        std::uint8_t type;
        double value;
        std::uint64_t stored;
    };
    // The last column is the stored bit pattern, zero-extended to 64 bits. 300 in a uint8 has to
    // give 0xFF, where wrapping would give 44. The limits are tried from both sides: sint8 takes
    // -128 as 0x80 but not -129, and 2^63 fits uint64 but is one too many for sint64. Infinity and
    // NaN become the invalid value in the floating-point types too.
    const Case cases[] = {
        {BaseType::Uint8, 300, 0xFF},        {BaseType::Uint8, -2, 0xFF},
        {BaseType::Uint8, 254, 254},         {BaseType::Sint8, 128, 0x7F},
        {BaseType::Sint8, -128, 0x80},       {BaseType::Sint8, -129, 0x7F},
        {BaseType::Uint8z, 256, 0},          {BaseType::Enum, nan, 0xFF},
        {BaseType::Uint16, 65536, 0xFFFF},   {BaseType::Uint16, inf, 0xFFFF},
        {BaseType::Uint16z, -inf, 0},        {BaseType::Sint16, 1e300, 0x7FFF},
        {BaseType::Uint32, 4294967296.0, 0xFFFFFFFF},
        {BaseType::Uint32, 4294967294.0, 0xFFFFFFFE},
        {BaseType::Sint32, -2147483649.0, 0x7FFFFFFF},
        {BaseType::Sint32, -2147483648.0, 0x80000000},
        {BaseType::Uint32z, nan, 0},
        {BaseType::Float32, 1e300, 0xFFFFFFFF}, {BaseType::Float32, nan, 0xFFFFFFFF},
        {BaseType::Float32, 1.25, 0x3FA00000},
        {BaseType::Float64, nan, ~std::uint64_t{0}}, {BaseType::Float64, -inf, ~std::uint64_t{0}},
        {BaseType::Uint64, 1e20, ~std::uint64_t{0}},
        {BaseType::Uint64, 9223372036854775808.0, 0x8000000000000000},
        {BaseType::Sint64, 9223372036854775808.0, 0x7FFFFFFFFFFFFFFF},
        {BaseType::Sint64, -9223372036854775808.0, 0x8000000000000000},
        {BaseType::Uint64z, -1, 0},
    };
    for (const Case& c : cases) {
        Field field = typed(c.type);
        field.SetFLOAT64Value(c.value);
        const unsigned size = fit::BaseTypeSize(c.type);
        // The size has to be checked first: GetRawByte gives 0xFF past the end, so an empty field
        // would otherwise pass for one that stores an all-ones invalid value.
        ASSERT_EQ(field.GetSize(), size) << "type " << unsigned{c.type} << " value " << c.value;
        std::uint64_t stored = 0;
        // Puts the little-endian bytes together, byte k at bit 8 × k.
        for (unsigned k = 0; k < size; ++k)
            stored |= std::uint64_t{field.GetRawByte(static_cast<std::uint8_t>(k))} << (8 * k);
        EXPECT_EQ(stored, c.stored) << "type " << unsigned{c.type} << " value " << c.value;
    }

    // An altitude above 12606.8 m does not fit uint16 with scale 5, offset 500.
    Field altitude(kRecord, kAltitude);
    // (12606.8 + 500) × 5 = 65534, the largest valid uint16, as 65535 is the invalid value. 13000
    // m would need 67500.
    altitude.SetFLOAT64Value(12606.8);
    EXPECT_EQ(altitude.GetUINT16Value(0), 65534);
    altitude.SetFLOAT64Value(13000.0);
    EXPECT_FALSE(altitude.IsValueValid(0));
    // A speed over no time (0 m / 0 s).
    Field speed(kRecord, 6);
    speed.SetFLOAT64Value(nan);
    EXPECT_FALSE(speed.IsValueValid(0));
    speed.SetRawValue(inf);
    EXPECT_FALSE(speed.IsValueValid(0));
}

TEST(FitField, ElementsGrowWithZerosAndNeverBeyondTheField)
{
    Field field = typed(BaseType::Uint16);
    // Setting element 2 of an empty field creates elements 0 and 1 as zeros, not as invalid
    // values: 3 × 2 = 6 bytes. Reading beyond them gives the invalid value and does not grow the
    // field.
    field.SetUINT16Value(0x1234, 2);
    EXPECT_EQ(field.GetSize(), 6);
    EXPECT_EQ(field.GetNumValues(), 3);
    EXPECT_EQ(field.GetUINT16Value(0), 0);
    EXPECT_EQ(field.GetUINT16Value(1), 0);
    EXPECT_EQ(field.GetUINT16Value(2), 0x1234);
    EXPECT_EQ(field.GetUINT16Value(5), 0xFFFF);
    EXPECT_TRUE(fit::IsFloat64Invalid(field.GetFLOAT64Value(5)));
    EXPECT_FALSE(field.IsValueValid(5));

    Field wide = typed(BaseType::Uint64);
    wide.SetUINT64Value(1, 30); // bytes 240..247
    EXPECT_EQ(wide.GetSize(), 248);
    // A field size has to fit one byte, so 255 is the limit. The setter ignores an element that
    // would cross it and leaves the field as it was.
    wide.SetUINT64Value(1, 31); // would end at byte 256
    EXPECT_EQ(wide.GetSize(), 248);
}

// A file is untrusted: whatever its bytes and declared types, no reading may
// go past the bytes the field holds.
TEST(FitField, ReadingsStayWithinTheBytes)
{
    // A uint16 field of three bytes: one whole element and a broken one.
    const Field odd = readFrom(typed(BaseType::Uint16), {0x01, 0x02, 0x03});
    EXPECT_EQ(odd.GetNumValues(), 1);
    EXPECT_EQ(odd.GetUINT16Value(0), 0x0201);
    EXPECT_EQ(odd.GetUINT16Value(1), 0xFFFF);
    EXPECT_FALSE(odd.IsValueValid(1));
    // GetValueBytes refuses the broken second element even with ample room, and the whole first
    // one when the buffer is smaller than the element.
    std::uint8_t buffer[8] = {};
    EXPECT_TRUE(odd.GetValueBytes(0, buffer, 2));
    EXPECT_FALSE(odd.GetValueBytes(1, buffer, sizeof buffer));
    EXPECT_FALSE(odd.GetValueBytes(0, buffer, 1));

    // Wider readings than the element.
    const Field narrow = readFrom(typed(BaseType::Uint8), {0x05});
    // The stored 5 is not widened. A reading wider than the element gives the invalid value of the
    // field's own type, hence 0xFF and not 0xFFFFFFFF.
    EXPECT_EQ(narrow.GetUINT32Value(0), 0xFFu);
    EXPECT_EQ(narrow.GetUINT64Value(0), 0xFFu);
    EXPECT_EQ(narrow.GetRawByte(1), 0xFF);

    // A string field counts strings, not bytes.
    const Field text = readFrom(typed(BaseType::String), {'H', 'i'});
    EXPECT_EQ(text.GetNumValues(), 1);
    EXPECT_EQ(text.GetUINT64Value(0), 0u);  // invalid of a string: zero bytes
    EXPECT_EQ(text.GetUINT32Value(0), 0u);

    // A float64 declared over four bytes.
    const Field shortDouble = readFrom(typed(BaseType::Float64), {1, 2, 3, 4});
    // Four bytes hold no whole float64, so each floating-point getter answers with the invalid
    // value of its own return type.
    EXPECT_TRUE(fit::IsFloat64Invalid(shortDouble.GetFLOAT64Value(0)));
    EXPECT_TRUE(fit::IsFloat64Invalid(shortDouble.GetRawValue(0)));
    EXPECT_TRUE(fit::IsFloat32Invalid(shortDouble.GetFLOAT32Value(0)));
}

TEST(FitField, ReadKeepsNoValueWhenEveryElementIsInvalid)
{
    struct Case {
        std::uint8_t type;
        std::vector<std::uint8_t> bytes;
        std::uint8_t size;
    };
    // The third column is the size left after Read, 0 meaning that the bytes were dropped. One
    // byte that differs from the invalid pattern is enough to keep them all, including a partial
    // element: {0xFF, 0xFF, 0x01} stays three bytes long.
    const Case cases[] = {
        {BaseType::Uint16, {0xFF, 0xFF, 0xFF, 0xFF}, 0},
        {BaseType::Uint16, {0xFF, 0xFF, 0xFF}, 0}, // a partial element is compared as far as it goes
        {BaseType::Uint16, {0xFF, 0xFF, 0x01}, 3},
        {BaseType::Uint16, {0xFF, 0xFF, 0x01, 0x00}, 4},
        {BaseType::Uint32z, {0, 0, 0, 0}, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(readFrom(typed(c.type), c.bytes).GetSize(), c.size);
}

TEST(FitField, StringsAreSplitAtTheirZeroBytes)
{
    std::vector<std::uint8_t> hi = {'H', 'i'};
    hi.resize(16, 0);
    const Field field = readFrom(typed(BaseType::String), hi);
    // "Hi" and its zero take 3 of the 16 bytes. Of the 13 zeros left, each but the last counts as
    // an empty string: 1 + 12 = 13.
    ASSERT_EQ(field.GetNumValues(), 13);
    EXPECT_EQ(field.GetSTRINGValue(0), u"Hi");
    for (std::uint8_t i = 1; i < 13; ++i)
        EXPECT_EQ(field.GetSTRINGValue(i), u"");
    EXPECT_TRUE(field.IsValueValid(0));
    EXPECT_FALSE(field.IsValueValid(1));

    // Zero is the invalid byte of a string, so a field of nothing but zeros is dropped like any
    // other wholly invalid one.
    const Field zeros = readFrom(typed(BaseType::String), std::vector<std::uint8_t>(16, 0));
    EXPECT_EQ(zeros.GetSize(), 0);
    EXPECT_FALSE(zeros.IsValueValid(0));

    const Field three = readFrom(typed(BaseType::String), {'A', 'B', 0, 'C', 'D', 0, 0, 0});
    ASSERT_EQ(three.GetNumValues(), 3);
    EXPECT_EQ(three.GetSTRINGValue(1), u"CD");
    EXPECT_EQ(three.GetSTRINGValue(2), u"");

    // Unterminated text gets a zero byte, and bad UTF-8 is dropped.
    const Field open = readFrom(typed(BaseType::String), {'H', 0xC3, 'A'});
    EXPECT_EQ(open.GetSize(), 4);
    EXPECT_EQ(open.GetSTRINGValue(0), u"H");
}

TEST(FitField, AFullUnterminatedStringStaysWithinTheFieldSize)
{
    // At 255 bytes there is no room to add a terminating zero. The field keeps its size, and one
    // character fewer reads back.
    const Field full = readFrom(typed(BaseType::String), std::vector<std::uint8_t>(255, 'x'));
    EXPECT_EQ(full.GetSize(), 255);
    EXPECT_EQ(full.GetSTRINGValue(0), std::u16string(254, u'x'));
    std::ostringstream out;
    EXPECT_EQ(full.Write(out), 255);
    EXPECT_EQ(out.str().size(), 255u);
}

TEST(FitField, SetStringReplacesOrAppends)
{
    Field field = readFrom(typed(BaseType::String), {'A', 'B', 0, 'C', 'D', 0, 'E', 0});
    field.SetSTRINGValue(u"\u00E9t\u00E9", 1); // 5 bytes in UTF-8
    ASSERT_EQ(field.GetNumValues(), 3);
    EXPECT_EQ(field.GetSTRINGValue(0), u"AB");
    EXPECT_EQ(field.GetSTRINGValue(1), u"\u00E9t\u00E9");
    EXPECT_EQ(field.GetSTRINGValue(2), u"E");
    // The old "CD" took 3 bytes with its zero and the new text takes 6, so 8 - 3 + 6 = 11. The
    // strings behind it have to move, and their recorded starts with them.
    EXPECT_EQ(field.GetSize(), 11);
    // An empty text keeps its place as a lone zero byte, so the later strings keep their indexes.
    field.SetSTRINGValue(u"", 0);
    EXPECT_EQ(field.GetSTRINGValue(0), u"");
    EXPECT_EQ(field.GetSTRINGValue(2), u"E");
    // Index 9 is far past the end. The text becomes the next string, number 3, with no empty ones
    // put in between.
    field.SetSTRINGValue(u"new", 9);
    ASSERT_EQ(field.GetNumValues(), 4);
    EXPECT_EQ(field.GetSTRINGValue(3), u"new");

    // Text longer than a field is cut at a character boundary.
    Field longText = typed(BaseType::String);
    longText.SetSTRINGValue(u"a" + std::u16string(200, u'\u00E9'));
    EXPECT_LE(longText.GetSize(), 255);
    // 'a' and 126 two-byte characters are 253 bytes, 254 with the zero. One more character would
    // need 256, so the cut comes before it and not in its middle.
    EXPECT_EQ(longText.GetSTRINGValue(0), u"a" + std::u16string(126, u'\u00E9'));
    longText.SetSTRINGValue(u"more");
    EXPECT_EQ(longText.GetNumValues(), 1); // no room left for another string

    // Text never lands in a numeric field.
    Field number = typed(BaseType::Uint16);
    number.SetSTRINGValue(u"12");
    EXPECT_EQ(number.GetSize(), 0);
}

// Copies keep their own bytes and string starts whatever they held before:
// inline and heap bytes, strings and numbers, in every direction.
TEST(FitField, CopiesAreWholeAndIndependent)
{
    const std::vector<Field> samples = {
        readFrom(typed(BaseType::Uint16), {0x34, 0x12, 0x78, 0x56}),
        readFrom(typed(BaseType::String), {'A', 'B', 0, 'C', 'D', 0, 'E', 0}),
        readFrom(typed(BaseType::String), std::vector<std::uint8_t>(40, 'x')),  // beyond the inline bytes
        typed(BaseType::Uint8),
    };
    // Equal raw bytes are not enough: the strings are compared too, because a copy with wrong
    // string starts would still have the right bytes.
    auto sameAs = [](const Field& a, const Field& b) {
        if (a.GetType() != b.GetType() || a.GetSize() != b.GetSize()
            || a.GetNumValues() != b.GetNumValues())
            return false;
        for (std::uint8_t i = 0; i < a.GetSize(); ++i) {
            if (a.GetRawByte(i) != b.GetRawByte(i))
                return false;
        }
        for (std::uint8_t i = 0; i < a.GetNumValues(); ++i) {
            if (a.GetSTRINGValue(i) != b.GetSTRINGValue(i))
                return false;
        }
        return true;
    };
    for (std::size_t from = 0; from < samples.size(); ++from) {
        for (std::size_t to = 0; to < samples.size(); ++to) {
            // The target first holds another sample, so each assignment has to clear away old
            // contents of a different kind or length.
            Field target = samples[to];
            target = samples[from];
            EXPECT_TRUE(sameAs(target, samples[from])) << from << " -> " << to;
            Field copy(target);
            EXPECT_TRUE(sameAs(copy, samples[from])) << from << " -> " << to;
            // Changing the copy leaves the original as it was.
            const Field original = samples[from];
            // A uint16 field ignores text, so a number is set as well to change that sample.
            target.SetSTRINGValue(u"changed", 0);
            target.SetUINT16Value(0xBEEF, 0);
            EXPECT_TRUE(sameAs(samples[from], original)) << from << " -> " << to;
        }
    }
}

TEST(FitField, BitsAreTakenLeastSignificantFirst)
{
    const Field field = readFrom(typed(BaseType::Byte), {0xAB, 0xCD, 0xEF, 0x12, 0xF0});
    struct Case {
        std::uint16_t offset;
        std::uint8_t count;
        std::uint32_t bits;
        std::int32_t signedBits;
    };
    // Bit 0 is the lowest bit of the first byte. Offset 4, count 8 takes the high half of 0xAB as
    // the low digit and the low half of 0xCD as the high one: 0xDA. Its top bit is set, so the
    // signed reading is 0xDA - 256 = -38. Five bits from 36 would end at bit 41 of 40, and 33 bits
    // exceed the 32-bit result; both give the invalid value.
    const Case cases[] = {
        {0, 4, 0xB, -5},
        {4, 8, 0xDA, -38},
        {8, 16, 0xEFCD, -4147},
        {0, 32, 0x12EFCDAB, 0x12EFCDAB},
        {8, 32, 0xF012EFCD, static_cast<std::int32_t>(0xF012EFCD)},
        {36, 4, 0xF, -1},
        {12, 0, 0, 0},
        {36, 5, 0xFFFFFFFF, 0x7FFFFFFF}, // past the last byte
        {0, 33, 0xFFFFFFFF, 0x7FFFFFFF},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(field.GetBits(c.offset, c.count), c.bits) << c.offset << "+" << unsigned{c.count};
        EXPECT_EQ(field.GetBitsSigned(c.offset, c.count), c.signedBits)
            << c.offset << "+" << unsigned{c.count};
    }
    const Field empty = typed(BaseType::Byte);
    // Zero bits give 0 inside the bytes, as at offset 12 above, but the invalid value when the
    // field is empty.
    EXPECT_EQ(empty.GetBits(0, 0), 0xFFFFFFFFu);
}

TEST(FitField, Float32SetAndReadBack)
{
    Field field = typed(BaseType::Float32);
    field.SetFLOAT64Value(1.25);
    // The integer getter shows the bit pattern of the float, not its numeric value.
    EXPECT_EQ(field.GetUINT32Value(0), 0x3FA00000u);
    EXPECT_EQ(field.GetFLOAT32Value(0), 1.25f);
    EXPECT_EQ(field.GetFLOAT64Value(0), 1.25);
    EXPECT_EQ(field.GetSTRINGValue(0), u"1.25");
    field.SetRawValue(2.5);
    // SetRawValue rounds to a whole number even for a float type, so 2.5 becomes 3.
    // SetFLOAT64Value kept the fraction of 1.25.
    EXPECT_EQ(field.GetFLOAT32Value(0), 3.0f);
    // The quiet-NaN pattern some writers use counts as invalid as well.
    field.SetUINT32Value(0x7FFFFFFF);
    EXPECT_TRUE(fit::IsFloat32Invalid(field.GetFLOAT32Value(0)));
    EXPECT_TRUE(fit::IsFloat64Invalid(field.GetFLOAT64Value(0)));
}

} // namespace
