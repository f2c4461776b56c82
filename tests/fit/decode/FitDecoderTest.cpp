/*
 * Decodes small FIT files, read from the test data or assembled from byte strings, and checks the
 * messages, definitions and developer field descriptions that come out, or the exact text of the
 * error raised. Most tests go through the helpers Decode, DecodeError, Validate and HasHeader,
 * which each wrap the bytes in a new stream and use a new decoder, so no state passes from one
 * call to the next. Decode gathers everything in a Collector, whose Records picks out the record
 * messages for typed access. The last test bypasses the streams and feeds the decoder single
 * bytes.
 */
#include "fit/decode/FitDecoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "fit/codec/FitException.h"
#include "fit/mesg/FitRecordMesg.h"
#include "support/fit/codec/FitFileBytes.h"

namespace {

using namespace std::string_literals;
using kvtest::MakeFitFile;
using kvtest::ReadFitFile;
using kvtest::WithFileCrc;

// Stores copies of what the decoder reports, in the order of the calls, so the tests can look at
// them after decoding has ended and the decoder is gone.
struct Collector : fit::MesgListener, fit::MesgDefinitionListener,
                   fit::DeveloperFieldDescriptionListener {
    std::vector<fit::Mesg> mesgs;
    std::vector<fit::MesgDefinition> definitions;
    std::vector<fit::FieldDescription> descriptions;

    void OnMesg(const fit::Mesg& mesg) override { mesgs.push_back(mesg); }
    void OnMesgDefinition(const fit::MesgDefinition& definition) override
    {
        definitions.push_back(definition);
    }
    void OnDeveloperFieldDescription(const fit::DeveloperFieldDescription& description) override
    {
        descriptions.push_back(description.GetFieldDescription());
    }

    // Indexes in the result count record messages only: in plain.fit, records[0] is mesgs[1],
    // because a message with number 0 comes first.
    std::vector<fit::RecordMesg> Records() const
    {
        std::vector<fit::RecordMesg> records;
        for (const fit::Mesg& mesg : mesgs) {
            if (mesg.GetNum() == fit::RecordMesg::MesgNum)
                records.emplace_back(mesg);
        }
        return records;
    }
};

// For input that should decode. A fit::RuntimeException is not caught here and fails the calling
// test; use DecodeError where an error is expected.
Collector Decode(const std::string& bytes)
{
    std::istringstream in(bytes);
    FitDecoder decoder;
    Collector collector;
    EXPECT_TRUE(decoder.DecodeStream(in, &collector, &collector, &collector));
    return collector;
}

// The text of the error that decoding raises, or "" when it succeeds.
std::string DecodeError(const std::string& bytes)
{
    std::istringstream in(bytes);
    FitDecoder decoder;
    try {
        decoder.DecodeStream(in, nullptr, nullptr);
    } catch (const fit::RuntimeException& e) {
        return e.what();
    }
    return {};
}

// Broken input gives false here, where DecodeError gets an exception for it. True does not promise
// that decoding succeeds: see the cut file below.
bool Validate(const std::string& bytes)
{
    std::istringstream in(bytes);
    return FitDecoder().ValidateFile(in);
}

bool HasHeader(const std::string& bytes)
{
    std::istringstream in(bytes);
    return FitDecoder().HasFitHeader(in);
}

TEST(FitDecoder, ReadsTheSameRecordsWhateverTheHeaderLength)
{
    for (const char* name : {"fit/data/plain.fit", "fit/data/header12.fit", "fit/data/header13.fit",
                             "fit/data/header20.fit"}) {
        SCOPED_TRACE(name);
        const std::string bytes = ReadFitFile(name);
        ASSERT_FALSE(bytes.empty());
        EXPECT_TRUE(HasHeader(bytes));
        EXPECT_TRUE(Validate(bytes));
        const Collector got = Decode(bytes);
        // One message with number 0 and six records, from one definition each.
        ASSERT_EQ(got.mesgs.size(), 7u);
        EXPECT_EQ(got.mesgs[0].GetNum(), 0);
        EXPECT_EQ(got.definitions.size(), 2u);
        const std::vector<fit::RecordMesg> records = got.Records();
        ASSERT_EQ(records.size(), 6u);
        for (std::size_t i = 0; i < records.size(); ++i) {
            EXPECT_EQ(records[i].GetTimestamp(), 1000 + i);
            EXPECT_EQ(records[i].GetPositionLat(), static_cast<std::int32_t>(600000000 + 1000 * i));
            EXPECT_EQ(records[i].GetPositionLong(), static_cast<std::int32_t>(100000000 - 500 * i));
            // The file stores altitude as (metres + 500) * 5, so a raw 2500 is 0 m and each record
            // lies 1 m higher.
            EXPECT_FLOAT_EQ(records[i].GetAltitude(), 2500.0f / 5 - 500 + static_cast<float>(i));
            EXPECT_EQ(records[i].GetHeartRate(), 100 + i);
            EXPECT_EQ(records[i].GetLocalNum(), 1);
        }
    }
}

// Header bytes changed in a good file (the file CRC made right again): what
// decoding says.
TEST(FitDecoder, ChecksTheHeader)
{
    struct Case {
        const char* what;
        std::size_t offset;
        char value;
        const char* error;
    };
    // Each case changes one byte of a 14-byte header. The protocol byte holds the major version in
    // its high four bits and the minor in the low four: 0x2F is 2.15, the highest accepted, and
    // 0x30 is 3.0. Bytes 8 to 11 are the signature, and 12 and 13 the header's own CRC.
    const Case cases[] = {
        {"a wrong header CRC counts only in the file CRC", 12, 0x11, ""},
        {"protocol 2.15 is still supported", 1, 0x2F, ""},
        {"protocol 3.0 is not", 1, 0x30,
         "FIT decode error: Protocol version 3.0 not supported.  Must be 2.15 or earlier."},
        {"a wrong signature", 9, 'X',
         "FIT decode error: File header signature mismatch.  File is not FIT. Error at byte : 9"},
        {"a header shorter than 12 bytes", 0, 10,
         "FIT decode error: File header size invalid.  File is not FIT. Error at byte : 0"},
    };
    const std::string good = ReadFitFile("fit/data/plain.fit");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string bytes = good;
        bytes[c.offset] = c.value;
        // Without a matching file CRC a changed byte would fail for that reason as well, and the
        // cases that expect no error could not pass.
        bytes = WithFileCrc(bytes);
        EXPECT_EQ(DecodeError(bytes), c.error);
        // The three entry points must agree: a header that decoding rejects is also refused by the
        // validation and by the header check.
        EXPECT_EQ(Validate(bytes), std::string(c.error).empty());
        EXPECT_EQ(HasHeader(bytes), std::string(c.error).empty());
    }

    // The last error recorded is the one raised after byte 11.
    std::string both = good;
    both[0] = 10;
    both[10] = 'X';
    EXPECT_EQ(DecodeError(WithFileCrc(both)),
              "FIT decode error: File header signature mismatch.  File is not FIT. Error at byte : 10");

    // A bare header followed by two bytes for the file CRC. The s suffix is needed, as a plain
    // "\0\0" would end at its first zero and add nothing. Bytes 4 to 7 hold the data size, so the
    // error comes at byte 7, once the whole size is known.
    std::string empty = good.substr(0, 14) + "\0\0"s;
    empty[4] = empty[5] = empty[6] = empty[7] = 0;
    EXPECT_EQ(DecodeError(WithFileCrc(empty)),
              "FIT decode error: File Size is 0. Error at byte : 7");
}

TEST(FitDecoder, NeedsTheWholeHeaderToSeeOne)
{
    const std::string good = ReadFitFile("fit/data/plain.fit");
    // The header alone is enough; neither the records nor the file CRC have to follow.
    EXPECT_TRUE(HasHeader(good.substr(0, 14)));
    EXPECT_FALSE(HasHeader(good.substr(0, 10)));
    EXPECT_FALSE(HasHeader(""));
    EXPECT_FALSE(HasHeader("just some text that is long enough to fill a header"));
}

TEST(FitDecoder, ReportsFilesThatEndEarlyOrLate)
{
    const std::string cut = ReadFitFile("fit/data/cut.fit");
    // Validation accepts this file although decoding it raises an error, so callers must still
    // handle the exception after a successful check.
    EXPECT_TRUE(Validate(cut));
    EXPECT_EQ(DecodeError(cut), "FIT decode error: Unexpected end of input stream at byte: "
                                    + std::to_string(cut.size()));

    // A single byte after a complete file is taken as the start of another file, here one with a
    // header of 14 bytes, which then ends early. The position reported is the length of the whole
    // stream.
    const std::string longer = ReadFitFile("fit/data/plain.fit") + "\x0E";
    EXPECT_EQ(DecodeError(longer), "FIT decode error: Unexpected end of input stream at byte: "
                                       + std::to_string(longer.size()));

    const std::string badCrc = ReadFitFile("fit/data/bad_crc.fit");
    EXPECT_FALSE(Validate(badCrc));
    // Positions count from 0, so size - 1 is the last byte, where the CRC is complete.
    EXPECT_EQ(DecodeError(badCrc), "FIT decode error: File CRC failed. Error at byte: "
                                       + std::to_string(badCrc.size() - 1));

    // An empty stream is a sequence of no files and raises nothing.
    EXPECT_EQ(DecodeError(""), "");
}

TEST(FitDecoder, RaisesTheErrorsOfBrokenRecords)
{
    struct Case {
        const char* what;
        std::string records;
        const char* error;
    };
    // MakeFitFile puts 14 header bytes in front, so the first record byte is byte 14. In a
    // definition the byte order is byte 16 and the message number bytes 17 and 18; an unknown
    // order is reported at 18, after that number. The first field entry starts at byte 20, which
    // puts its size at 21. 0xA5 is a compressed timestamp header for local message 1 with offset
    // 5. The last case gives one byte of a two-byte field, and the error comes at byte 25, just
    // past the data.
    const Case cases[] = {
        {"data before its definition", "\x03\x01"s,
         "FIT decode error: Missing FIT message definition for local message number 3. Error at "
         "byte: 14"},
        {"a compressed timestamp before any definition", "\xA5\x01"s,
         "FIT decode error: Missing FIT message definition for local message number 1. Error at "
         "byte: 14"},
        {"an unknown byte order", "\x40\x00\x02\x14\x00\x00"s,
         "FIT decode error: Architecture 2 not supported. Error at byte: 18"},
        {"a field of size 0", "\x40\x00\x00\x14\x00\x01\x03\x00\x02"s,
         "FIT decode error: Invalid Field Size 0. Error at byte: 21"},
        {"a developer field of size 0", "\x60\x00\x00\x14\x00\x00\x01\x00\x00\x00"s,
         "FIT decode error: Invalid Developer Field Size 0. Error at byte: 22"},
        {"data that ends inside a record", "\x40\x00\x00\x14\x00\x01\x03\x02\x84\x00\x01"s,
         "FIT decode error: Decoder not in correct state after last data byte in file. Check "
         "message definitions. Error at byte: 25"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string file = MakeFitFile(c.records);
        EXPECT_EQ(DecodeError(file), c.error);
        EXPECT_FALSE(Validate(file));
    }
}

TEST(FitDecoder, DecodesChainedFilesAsOneSequence)
{
    // Definitions have to outlast the end of a file in the chain. Clearing them there would make
    // the second file fail with a missing definition.
    const Collector got = Decode(ReadFitFile("fit/data/chained.fit"));
    const std::vector<fit::RecordMesg> records = got.Records();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].GetTimestamp(), 1000u);
    // The second file has no definition: it uses the first file's.
    EXPECT_EQ(records[1].GetTimestamp(), 1001u);
    EXPECT_EQ(records[1].GetHeartRate(), 101);
    EXPECT_TRUE(Validate(ReadFitFile("fit/data/chained.fit")));
}

TEST(FitDecoder, RebuildsCompressedTimestamps)
{
    const std::vector<fit::RecordMesg> records =
        Decode(ReadFitFile("fit/data/compressed_timestamps.fit")).Records();
    ASSERT_EQ(records.size(), 3u);
    // A compressed header carries only the low five bits of the time. 1002 has low bits 10 and
    // 1026 has 2; since 2 is below 10 the counter has rolled over, so the decoder adds (2 - 10)
    // modulo 32 = 24 to 1002.
    const std::uint32_t times[] = {1000, 1002, 1026};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(records[i].GetTimestamp(), times[i]);
        EXPECT_EQ(records[i].GetHeartRate(), 90 + i);
    }
}

TEST(FitDecoder, ReadsBigEndianDefinitions)
{
    const std::vector<fit::RecordMesg> records =
        Decode(ReadFitFile("fit/data/big_endian.fit")).Records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].GetTimestamp(), 1000u);
    // 258 is 0x0102, so the two bytes differ and a wrong order would show up as 513.
    EXPECT_EQ(records[0].GetPower(), 258);
    EXPECT_EQ(records[0].GetHeartRate(), 77);
}

TEST(FitDecoder, KeepsOnlyFieldsThatFitTheProfileType)
{
    const std::vector<fit::RecordMesg> records =
        Decode(ReadFitFile("fit/data/type_mismatch.fit")).Records();
    ASSERT_EQ(records.size(), 1u);
    // uint16 bytes for a uint8 field are dropped; uint8 for uint16 is read.
    EXPECT_FALSE(records[0].HasField(3));
    const fit::Field* power = records[0].GetField(7);
    ASSERT_NE(power, nullptr);
    // The field keeps the type given in the file, not the wider one of the profile.
    EXPECT_EQ(power->GetType(), fit::BaseType::Uint8);
    EXPECT_EQ(power->GetFLOAT64Value(), 200.0);
}

// Fields read as they are and fields that need more (another type than the
// profile's, swapped bytes) side by side in one record: each keeps its
// place, a repeated number keeps the first value, an invalid value no field.
TEST(FitDecoder, ReadsMixedFieldEntriesInTheirOrder)
{
    const std::string records =
        // local 0, little-endian record: heart_rate, power as uint8,
        // heart_rate again, cadence, temperature
        "\x40\x00\x00\x14\x00\x05"
        "\x03\x01\x02\x07\x01\x02\x03\x01\x02\x04\x01\x02\x0D\x01\x01"s
        + "\x00\x64\xC8\x65\xFF\xFD"s
        // local 1, big-endian record: power, heart_rate
        + "\x41\x00\x01\x00\x14\x02\x07\x02\x84\x03\x01\x02"s
        + "\x01\x01\x02\x66"s;
    // In the first record 0x64 is heart rate 100, 0xC8 power 200, 0x65 the repeated heart rate
    // that is dropped, 0xFF an invalid cadence and 0xFD the signed temperature -3. That leaves
    // fields 3, 7 and 13. In the second, 0x01 0x02 is power 258 and 0x66 heart rate 102.
    const std::vector<fit::RecordMesg> decoded = Decode(MakeFitFile(records)).Records();
    ASSERT_EQ(decoded.size(), 2u);
    const auto numbers = [](const fit::Mesg& mesg) {
        std::vector<int> nums;
        for (const fit::Field& field : mesg.GetFields())
            nums.push_back(field.GetNum());
        return nums;
    };
    EXPECT_EQ(numbers(decoded[0]), (std::vector<int>{3, 7, 13}));
    EXPECT_EQ(decoded[0].GetHeartRate(), 100);
    EXPECT_EQ(decoded[0].GetField(7)->GetType(), fit::BaseType::Uint8);
    EXPECT_EQ(decoded[0].GetField(7)->GetFLOAT64Value(), 200.0);
    EXPECT_EQ(decoded[0].GetFieldSINT8Value(13), -3);
    EXPECT_EQ(numbers(decoded[1]), (std::vector<int>{7, 3}));
    EXPECT_EQ(decoded[1].GetPower(), 258);
    EXPECT_EQ(decoded[1].GetHeartRate(), 0x66);
}

TEST(FitDecoder, ReadsDeveloperFieldsWithTheirDescriptions)
{
    const Collector got = Decode(ReadFitFile("fit/data/developer.fit"));
    ASSERT_EQ(got.descriptions.size(), 2u);
    EXPECT_EQ(got.descriptions[0].fieldName, u"Power2");
    EXPECT_EQ(got.descriptions[1].fieldName, u"Mood");

    const std::vector<fit::RecordMesg> records = got.Records();
    ASSERT_EQ(records.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        const fit::RecordMesg& record = records[i];
        // Three fields although the file describes two: a developer field without a description is
        // kept, with an empty name, and not dropped.
        ASSERT_EQ(record.GetDeveloperFields().size(), 3u);
        const fit::DeveloperField* power = record.GetDeveloperField(0, 0);
        ASSERT_NE(power, nullptr);
        EXPECT_EQ(power->GetName(), "Power2");
        EXPECT_EQ(power->GetUnits(), "W");
        EXPECT_EQ(power->GetType(), fit::BaseType::Uint16);
        EXPECT_EQ(power->GetUINT16Value(), 321 + i);
        const fit::DeveloperField* mood = record.GetDeveloperField(0, 1);
        ASSERT_NE(mood, nullptr);
        EXPECT_EQ(mood->GetName(), "Mood");
        EXPECT_EQ(mood->GetUINT8Value(), 7 + i);
        // A developer that never described its field: a plain byte.
        const fit::DeveloperField* unknown = record.GetDeveloperField(5, 9);
        ASSERT_NE(unknown, nullptr);
        EXPECT_EQ(unknown->GetName(), "");
        EXPECT_EQ(unknown->GetUINT8Value(), 9 + i);
    }
    // Every record shares the one description the file gave.
    EXPECT_EQ(records[0].GetDeveloperField(0, 0)->GetDefinition()->GetFieldDescription(),
              records[1].GetDeveloperField(0, 0)->GetDefinition()->GetFieldDescription());
}

TEST(FitDecoder, ExpandsPackedFieldsAndAccumulatesCounters)
{
    const std::vector<fit::RecordMesg> records =
        Decode(ReadFitFile("fit/data/components.fit")).Records();
    ASSERT_EQ(records.size(), 3u);
    // 12-bit distance counter in 1/16 m: 4000, then 100 (wrapped), then 200.
    const float distances[] = {250.0f, 262.25f, 268.5f};
    const float speeds[] = {2.5f, 2.6f, 2.7f};
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        // The counter's steps are taken modulo 4096 and added to a running total. From 4000 to 100
        // is 196 steps, so the total is 4196, or 262.25 m; 100 more steps make 4296, or 268.5 m.
        // Without the total the second record would read 6.25 m.
        EXPECT_FLOAT_EQ(records[i].GetDistance(), distances[i]);
        EXPECT_FLOAT_EQ(records[i].GetSpeed(), speeds[i]);
        // The speed expands in turn into the enhanced speed.
        EXPECT_FLOAT_EQ(records[i].GetFieldFLOAT32Value(73), speeds[i]);
    }
}

// DecodeByte returns a status for every byte, and a message or definition is announced by the byte
// that completes it. The counts must equal those that decoding the same file as a stream gives:
// seven messages and two definitions. The end of the file is reported on the last CRC byte, with
// no further call needed.
TEST(FitDecoder, FeedsBytesOneAtATime)
{
    const std::string bytes = ReadFitFile("fit/data/plain.fit");
    FitDecoder decoder;
    std::vector<int> results;
    for (char c : bytes)
        results.push_back(decoder.DecodeByte(static_cast<std::uint8_t>(c)));
    EXPECT_EQ(results.back(), FitDecoder::EndOfFile);
    EXPECT_EQ(std::count(results.begin(), results.end(), FitDecoder::MesgComplete), 7);
    EXPECT_EQ(std::count(results.begin(), results.end(), FitDecoder::DefinitionComplete), 2);
}

} // namespace
