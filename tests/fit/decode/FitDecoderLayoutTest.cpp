// Records that lie wholly in the decoder's buffer are read in one step, the
// usual ones into one byte area per message whose fields are built when
// asked for. Fed one byte at a time, the same records are read field by
// field. Both must give the same messages in every respect.
#include "fit/decode/FitDecoder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <ios>
#include <sstream>
#include <string>
#include <vector>

#include "fit/codec/FitText.h"
#include "support/fit/codec/FitFileBytes.h"

namespace {

using kvtest::MakeFitFile;

struct Entry {
    std::uint8_t num;
    std::uint8_t size;
    std::uint8_t type;
};

std::string Definition(std::uint8_t local, std::uint16_t mesgNum, std::initializer_list<Entry> entries)
{
    std::string bytes = {static_cast<char>(0x40 | local), 0, 0, static_cast<char>(mesgNum & 0xFF),
                         static_cast<char>(mesgNum >> 8), static_cast<char>(entries.size())};
    for (const Entry& entry : entries) {
        bytes += static_cast<char>(entry.num);
        bytes += static_cast<char>(entry.size);
        bytes += static_cast<char>(entry.type);
    }
    return bytes;
}

std::string Le(std::uint64_t value, int size)
{
    std::string bytes;
    for (int k = 0; k < size; ++k)
        bytes += static_cast<char>((value >> (8 * k)) & 0xFF);
    return bytes;
}

std::string U8(std::uint64_t v) { return Le(v, 1); }
std::string U16(std::uint64_t v) { return Le(v, 2); }
std::string U32(std::uint64_t v) { return Le(v, 4); }
std::string Header(std::uint8_t byte) { return std::string(1, static_cast<char>(byte)); }

constexpr std::uint8_t Byte = 0x0D;
constexpr std::uint8_t Enum = 0x00;
constexpr std::uint8_t Uint8 = 0x02;
constexpr std::uint8_t Uint16 = 0x84;
constexpr std::uint8_t Uint32 = 0x86;
constexpr std::uint8_t NoBaseType = 0x1F;

// Records of every kind the decoder plans for, and of the kinds it leaves
// to the field-by-field way, one file.
std::string Records()
{
    std::string r;
    // A record with a timestamp, packed fields, running totals, a field the
    // profile does not know (200) and one of no base type.
    r += Definition(0, 20, {{253, 4, Uint32}, {2, 2, Uint16}, {6, 2, Uint16}, {5, 4, Uint32},
                            {3, 1, Uint8}, {18, 1, Uint8}, {28, 2, Uint16}, {200, 1, Uint8},
                            {1, 1, NoBaseType}});
    const auto record0 = [&](std::uint32_t t, std::uint16_t altitude, std::uint16_t speed,
                             std::uint32_t distance, std::uint8_t hr, std::uint8_t cycles,
                             std::uint16_t power) {
        r += Header(0x00) + U32(t) + U16(altitude) + U16(speed) + U32(distance) + U8(hr)
             + U8(cycles) + U16(power) + U8(7) + U8(9);
    };
    record0(1000, 2500, 3000, 100, 120, 250, 65000);
    // Invalid values: no field, no expansion, no running total.
    record0(1001, 0xFFFF, 0xFFFF, 0xFFFFFFFF, 0xFF, 5, 100);
    record0(1002, 3000, 10, 300, 121, 0xFF, 200);
    // A compressed timestamp where the definition has a timestamp field.
    r += Header(0x80 | 0x05) + U32(0xFFFFFFFF) + U16(2600) + U16(20) + U32(400) + U8(122) + U8(10)
         + U16(300) + U8(7) + U8(9);

    // Compressed timestamps on a definition without one.
    r += Definition(1, 20, {{3, 1, Uint8}, {2, 2, Uint16}});
    r += Header(0x01) + U8(90) + U16(2700);
    r += Header(0x80 | 0x20 | 0x08) + U8(91) + U16(2710);
    r += Header(0x80 | 0x20 | 0x02) + U8(92) + U16(0xFFFF);

    // One byte packing two fields; an invalid byte packs none.
    r += Definition(2, 55, {{24, 1, Byte}, {253, 4, Uint32}});
    r += Header(0x02) + U8(0x2B) + U32(2000);
    r += Header(0x02) + U8(0xFF) + U32(2001);

    // A scaled target.
    r += Definition(3, 132, {{1, 1, Uint8}});
    r += Header(0x03) + U8(128);

    // A target that is also an entry, a repeated field, a narrower type:
    // field by field both ways.
    r += Definition(4, 20, {{2, 2, Uint16}, {78, 4, Uint32}, {3, 1, Uint8}, {3, 1, Uint8},
                            {7, 1, Uint8}});
    r += Header(0x04) + U16(2500) + U32(3000) + U8(60) + U8(61) + U8(200);

    // Subfields: field by field.
    r += Definition(5, 21, {{0, 1, Enum}, {1, 1, Enum}, {3, 4, Uint32}, {253, 4, Uint32}});
    r += Header(0x05) + U8(0) + U8(0) + U32(5) + U32(3000);

    // The first definition again, after the others.
    record0(1010, 2550, 3100, 500, 125, 20, 400);
    return r;
}

std::string Hex(const std::string& bytes)
{
    static const char* const digits = "0123456789abcdef";
    std::string text;
    for (unsigned char c : bytes) {
        text += digits[c >> 4];
        text += digits[c & 15];
    }
    return text;
}

// Everything a caller can read of a message, the plain readings first (a
// laid-out message answers them from its bytes), then its fields, what it
// writes, and the same after changing a copy.
std::string Describe(fit::Mesg mesg)
{
    std::ostringstream out;
    out << std::hexfloat;
    out << mesg.GetNum() << " local " << int(mesg.GetLocalNum()) << "\n";
    for (int num : {0, 1, 2, 3, 5, 6, 7, 18, 19, 24, 28, 29, 73, 78, 200, 253}) {
        const auto n = static_cast<std::uint8_t>(num);
        out << num << ": " << int(mesg.GetFieldUINT8Value(n)) << ' ' << int(mesg.GetFieldSINT8Value(n))
            << ' ' << int(mesg.GetFieldUINT8ZValue(n)) << ' ' << mesg.GetFieldUINT16Value(n) << ' '
            << mesg.GetFieldUINT16ZValue(n) << ' ' << mesg.GetFieldUINT32Value(n) << ' '
            << mesg.GetFieldSINT32Value(n) << ' ' << mesg.GetFieldUINT32ZValue(n) << ' '
            << mesg.GetFieldUINT16Value(n, 1) << ' ' << mesg.GetFieldUINT8Value(n, 0, fit::Mesg::ActiveSubField)
            << ' ' << mesg.GetFieldFLOAT32Value(n) << ' ' << mesg.GetFieldFLOAT32Value(n, 1) << "\n";
    }
    const auto fields = [&] {
        for (const fit::Field& field : mesg.GetFields()) {
            std::string bytes;
            for (std::uint8_t i = 0; i < field.GetSize(); ++i)
                bytes += static_cast<char>(field.GetRawByte(i));
            out << ' ' << int(field.GetNum()) << '/' << int(field.GetType()) << '/'
                << field.GetProfileMesg()->num << '/' << field.GetFieldIndex() << '=' << Hex(bytes)
                << '(' << field.GetFLOAT64Value() << ' ' << fit::Utf16ToUtf8(field.GetSTRINGValue())
                << ')';
        }
        std::ostringstream written;
        out << " written " << mesg.Write(written) << ' ' << Hex(written.str()) << "\n";
    };
    fields();
    mesg.SetFieldUINT8Value(3, 99);
    mesg.SetFieldFLOAT32Value(5, 12.5f);
    mesg.SetFieldUINT16Value(73, 7);
    fields();
    return out.str();
}

std::vector<std::string> DecodedWhole(const std::string& file)
{
    struct Collector : fit::MesgListener {
        std::vector<fit::Mesg> mesgs;
        void OnMesg(const fit::Mesg& mesg) override { mesgs.push_back(mesg); }
    } collector;
    std::istringstream in(file);
    FitDecoder decoder;
    EXPECT_TRUE(decoder.DecodeStream(in, &collector, nullptr));
    std::vector<std::string> texts;
    for (const fit::Mesg& mesg : collector.mesgs)
        texts.push_back(Describe(mesg));
    return texts;
}

std::vector<std::string> DecodedByteByByte(const std::string& file)
{
    FitDecoder decoder;
    std::vector<std::string> texts;
    for (char c : file) {
        if (decoder.DecodeByte(static_cast<std::uint8_t>(c)) == FitDecoder::MesgComplete)
            texts.push_back(Describe(decoder.GetMesg()));
    }
    return texts;
}

TEST(FitDecoderLayout, WholeRecordsReadAsRecordsFedByteByByte)
{
    const std::string file = MakeFitFile(Records());
    const std::vector<std::string> whole = DecodedWhole(file);
    const std::vector<std::string> byteByByte = DecodedByteByByte(file);
    ASSERT_EQ(whole.size(), 13u);
    ASSERT_EQ(byteByByte.size(), whole.size());
    for (std::size_t i = 0; i < whole.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(whole[i], byteByByte[i]);
    }
}

TEST(FitDecoderLayout, FilesReadAsFedByteByByte)
{
    for (const char* name : {"fit/data/sdk/activity.fit", "fit/data/sdk/course.fit",
                             "fit/data/sdk/developer.fit", "fit/data/components.fit",
                             "fit/data/compressed_timestamps.fit", "fit/data/plain.fit",
                             "fit/data/type_mismatch.fit", "fit/data/big_endian.fit"}) {
        SCOPED_TRACE(name);
        const std::string file = kvtest::ReadFitFile(name);
        const std::vector<std::string> whole = DecodedWhole(file);
        ASSERT_FALSE(whole.empty());
        EXPECT_EQ(whole, DecodedByteByByte(file));
    }
}

TEST(FitDecoderLayout, LaidOutRecordsHoldTheirExpandedFieldsAndTotals)
{
    struct Collector : fit::MesgListener {
        std::vector<fit::Mesg> mesgs;
        void OnMesg(const fit::Mesg& mesg) override { mesgs.push_back(mesg); }
    } got;
    std::istringstream in(MakeFitFile(Records()));
    FitDecoder decoder;
    ASSERT_TRUE(decoder.DecodeStream(in, &got, nullptr));
    ASSERT_EQ(got.mesgs.size(), 13u);
    const auto numbers = [](const fit::Mesg& mesg) {
        std::vector<int> nums;
        for (const fit::Field& field : mesg.GetFields())
            nums.push_back(field.GetNum());
        return nums;
    };
    const fit::Mesg& first = got.mesgs[0];
    // Read before anything builds the fields.
    EXPECT_FLOAT_EQ(first.GetFieldFLOAT32Value(78), 0.0f);
    EXPECT_FLOAT_EQ(first.GetFieldFLOAT32Value(73), 3.0f);
    EXPECT_EQ(first.GetFieldUINT32Value(19), 250u);
    EXPECT_EQ(first.GetFieldUINT32Value(29), 65000u);
    EXPECT_EQ(numbers(first), (std::vector<int>{253, 2, 6, 5, 3, 18, 28, 78, 73, 19, 29}));
    // Invalid values leave no field and expand into none.
    EXPECT_EQ(numbers(got.mesgs[1]), (std::vector<int>{253, 18, 28, 19, 29}));
    // The 8-bit and 16-bit counters wrapped: 250 -> 5 is 11 more.
    EXPECT_EQ(got.mesgs[1].GetFieldUINT32Value(19), 261u);
    EXPECT_EQ(got.mesgs[1].GetFieldUINT32Value(29), 65636u);
    EXPECT_EQ(got.mesgs[2].GetFieldUINT32Value(29), 65736u);
    // A compressed timestamp comes first and keeps its place against the
    // definition's own: 1002 (offset 10) then offset 5 is 1029.
    EXPECT_EQ(got.mesgs[3].GetFieldUINT32Value(253), 1029u);
    EXPECT_EQ(numbers(got.mesgs[4]), (std::vector<int>{3, 2, 78}));
    EXPECT_EQ(numbers(got.mesgs[5]), (std::vector<int>{253, 3, 2, 78}));
    EXPECT_EQ(numbers(got.mesgs[6]), (std::vector<int>{253, 3}));
    // The packed byte of monitoring: activity type 11, intensity 1.
    EXPECT_EQ(numbers(got.mesgs[7]), (std::vector<int>{24, 253, 5, 28}));
    EXPECT_EQ(got.mesgs[7].GetFieldENUMValue(5), 11);
    EXPECT_FLOAT_EQ(got.mesgs[7].GetFieldFLOAT32Value(28), 1.0f);
    EXPECT_EQ(numbers(got.mesgs[8]), (std::vector<int>{253}));
    // Running totals carry on when the definition comes back.
    EXPECT_EQ(got.mesgs[12].GetFieldUINT32Value(19), 261u + 15u);
}

} // namespace

// Whether a field is there with a valid value is answered from the byte
// area of a laid-out message exactly as the fields built from it answer.
TEST(FitDecoderLayout, FieldValidityAsTheBuiltFieldsTellIt)
{
    struct Checker : fit::MesgListener {
        int valid = 0;
        int mesgs = 0;
        void OnMesg(const fit::Mesg& mesg) override
        {
            ++mesgs;
            // Asked first, while the message is still one byte area.
            std::vector<bool> answers;
            for (int num = 0; num < 256; ++num) {
                for (std::uint8_t index = 0; index < 2; ++index)
                    answers.push_back(mesg.IsFieldValueValid(static_cast<std::uint8_t>(num), index));
            }
            std::size_t k = 0;
            for (int num = 0; num < 256; ++num) {
                for (std::uint8_t index = 0; index < 2; ++index, ++k) {
                    const fit::Field* field = mesg.GetField(static_cast<std::uint8_t>(num));
                    const bool expected = field != nullptr && field->IsValueValid(index);
                    EXPECT_EQ(answers[k], expected) << "mesg " << mesg.GetNum() << " field " << num << "[" << int(index) << "]";
                    valid += expected ? 1 : 0;
                }
            }
            // And the same once the fields are built.
            EXPECT_EQ(mesg.IsFieldValueValid(253), mesg.GetField(253) && mesg.GetField(253)->IsValueValid(0));
        }
    };
    for (const std::string& file : {MakeFitFile(Records()), kvtest::ReadFitFile("fit/data/sdk/activity.fit"),
                                    kvtest::ReadFitFile("fit/data/plain.fit")}) {
        Checker checker;
        std::istringstream in(file);
        FitDecoder decoder;
        ASSERT_TRUE(decoder.DecodeStream(in, &checker, nullptr));
        EXPECT_GT(checker.mesgs, 0);
        EXPECT_GT(checker.valid, checker.mesgs);
    }
}
