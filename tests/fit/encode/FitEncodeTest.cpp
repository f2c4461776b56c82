/*
 * Writes messages with the encoder into memory and checks the result both byte by byte and by
 * reading it back with the decoder. The usual path is Open, a number of Write calls, then Close;
 * the helpers build the messages, print bytes as hex and collect what the decoder delivers. Data
 * sizes and stream lengths are compared before and after single writes, so a test can tell what
 * one message added. The cases cover when a definition is written again, how missing values are
 * padded, and which messages are dropped without leaving a trace.
 */
#include "fit/encode/FitEncode.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "fit/codec/FitBaseType.h"
#include "fit/decode/FitDecoder.h"
#include "fit/mesg/FitCourseMesg.h"
#include "fit/mesg/FitEventMesg.h"
#include "fit/mesg/FitFileIdMesg.h"
#include "fit/mesg/FitLapMesg.h"
#include "fit/mesg/FitRecordMesg.h"
#include "support/fit/codec/FitFileBytes.h"

namespace {

using namespace std::string_literals;

// A copy of everything written so far. Tests take its length before a Write and cut the text there
// afterwards to get the bytes of that one message.
std::string Bytes(const std::stringstream& stream)
{
    return stream.str();
}

std::string Hex(std::string_view bytes)
{
    std::string out;
    // Two digits, the space and the closing zero fill the four characters exactly.
    char buffer[4];
    for (char c : bytes) {
        // Without the cast a byte from 80 up could be a negative char and print as eight digits
        // starting with FFFFFF.
        std::snprintf(buffer, sizeof buffer, "%02X ", static_cast<unsigned char>(c));
        out += buffer;
    }
    // Drops the space behind the last byte; an empty input has none to drop.
    if (!out.empty())
        out.pop_back();
    return out;
}

// Keeps copies of the messages, and of the definitions just the message numbers, in the order in
// which they come out of the file.
struct Decoded : fit::MesgListener, fit::MesgDefinitionListener {
    std::vector<fit::Mesg> mesgs;
    std::vector<std::uint16_t> definitions;
    void OnMesg(const fit::Mesg& mesg) override { mesgs.push_back(mesg); }
    void OnMesgDefinition(const fit::MesgDefinition& definition) override
    {
        definitions.push_back(definition.GetNum());
    }
};

Decoded Decode(const std::string& bytes)
{
    std::istringstream in(bytes);
    Decoded decoded;
    FitDecoder decoder;
    // Every file read back this way has to pass the file check first, so the tests that use Decode
    // cover the sizes and checksums as well.
    EXPECT_TRUE(decoder.ValidateFile(in));
    decoder.DecodeStream(in, &decoded, &decoded);
    return decoded;
}

fit::RecordMesg Point(std::int32_t lat, std::int32_t lon, std::uint32_t time, float distance,
                      float altitude)
{
    fit::RecordMesg record;
    record.SetPositionLat(lat);
    record.SetPositionLong(lon);
    record.SetTimestamp(time);
    record.SetDistance(distance);
    // NaN is the one value that differs from itself, so passing it leaves the altitude field out
    // of the record.
    if (altitude == altitude)
        record.SetAltitude(altitude);
    return record;
}

// An event on timer event 0; the tests use type 0 for the start and 4 for the stop.
fit::EventMesg Timer(std::uint8_t type, std::uint32_t time)
{
    fit::EventMesg event;
    event.SetTimestamp(time);
    event.SetEvent(0);
    event.SetEventType(type);
    return event;
}

// A course as the export writes it: every message on local number 0.
TEST(FitEncode, WritesACourseWithADefinitionAtEachChange)
{
    std::stringstream out;
    fit::Encode encode(fit::FitProtocolV1);
    encode.Open(out);
    fit::FileIdMesg fileId;
    fileId.SetType(6);
    fileId.SetManufacturer(1);
    fileId.SetProduct(20119);
    fileId.SetTimeCreated(1000000000);
    encode.Write(fileId);
    fit::CourseMesg course;
    course.SetName(u"Loop");
    course.SetSport(0);
    encode.Write(course);
    fit::LapMesg lap;
    lap.SetTotalDistance(200.0f);
    encode.Write(lap);
    encode.Write(Timer(0, 1000));
    const float none = fit::Float32Invalid();
    encode.Write(Point(100, 200, 1000, 0.0f, 500.0f));
    const std::size_t before = Bytes(out).size();
    encode.Write(Point(101, 201, 1001, 100.0f, none));   // no altitude: padded
    const std::string padded = Bytes(out).substr(before);
    fit::RecordMesg withHeartRate = Point(102, 202, 1002, 200.0f, 510.0f);
    withHeartRate.SetHeartRate(90);                       // a new field: new definition
    encode.Write(withHeartRate);
    encode.Write(Timer(4, 1002));
    ASSERT_TRUE(encode.Close());

    // lat, long, timestamp, distance (1/100 m), then the altitude FF FF.
    EXPECT_EQ(Hex(padded), "00 65 00 00 00 C9 00 00 00 E9 03 00 00 10 27 00 00 FF FF");

    const Decoded decoded = Decode(Bytes(out));
    // One entry per definition. The padded record adds none, because it fits the layout of the
    // record before it. The heart rate forces a second 20, and the closing event needs 21 again
    // since the records have replaced its definition on local number 0.
    EXPECT_EQ(decoded.definitions, (std::vector<std::uint16_t>{0, 31, 19, 21, 20, 20, 21}));
    ASSERT_EQ(decoded.mesgs.size(), 8u);
    const fit::RecordMesg second(decoded.mesgs[5]);
    EXPECT_EQ(second.GetPositionLat(), 101);
    // The FF FF written as padding is the invalid value, so the reader sees a missing altitude and
    // not a very high one.
    EXPECT_FALSE(second.HasField(2));
    const fit::RecordMesg third(decoded.mesgs[6]);
    EXPECT_FLOAT_EQ(third.GetAltitude(), 510.0f);
    EXPECT_EQ(third.GetHeartRate(), 90);
    EXPECT_EQ(fit::CourseMesg(decoded.mesgs[1]).GetName(), u"Loop");
    EXPECT_EQ(fit::EventMesg(decoded.mesgs[7]).GetEventType(), 4);
}

TEST(FitEncode, WritesTheHeaderAndTheCrc)
{
    std::stringstream empty;
    fit::Encode encode(fit::FitProtocolV1);
    encode.Open(empty);
    ASSERT_TRUE(encode.Close());
    // A file without messages is the 14-byte header followed by the 2-byte checksum.
    ASSERT_EQ(Bytes(empty).size(), 16u);
    EXPECT_EQ(kvtest::FitCrcOf(Bytes(empty)), 0);
    // A checksum taken over data plus its own stored checksum comes out as 0. The header ends in
    // one of its own, so its 14 bytes alone give 0 too.
    EXPECT_EQ(kvtest::FitCrcOf(Bytes(empty).substr(0, 14)), 0);

    // 9 bytes of definition, 1 + 90 of data.
    std::stringstream out;
    fit::Encode hundred(fit::FitProtocolV1);
    hundred.Open(out);
    fit::FileIdMesg fileId;
    // 89 letters and the closing zero make the 90 bytes of the string field. With one field the
    // definition takes 6 + 3 = 9 bytes, and the data message has 1 header byte, 100 in all.
    fileId.SetProductName(std::u16string(89, u'a'));
    hundred.Write(fileId);
    ASSERT_EQ(hundred.GetDataSize(), 100u);
    ASSERT_TRUE(hundred.Close());
    // 0E is the header length 14 and 10 the protocol version 1.0. After the two bytes of the
    // profile version comes the data size, 64 00 00 00 for 100, and then the letters ".FIT". The
    // size counts neither the header nor the final checksum.
    EXPECT_EQ(Hex(Bytes(out).substr(0, 12)), "0E 10 82 08 64 00 00 00 2E 46 49 54");
    // 14 of header, 100 of data and 2 of checksum.
    EXPECT_EQ(Bytes(out).size(), 116u);
    EXPECT_EQ(kvtest::FitCrcOf(Bytes(out)), 0);

    std::stringstream v2;
    fit::Encode protocol2(fit::FitProtocolV2);
    protocol2.Open(v2);
    ASSERT_TRUE(protocol2.Close());
    // The major version sits in the upper four bits, so 2.0 is 0x20.
    EXPECT_EQ(static_cast<unsigned char>(Bytes(v2)[1]), 0x20);
}

TEST(FitEncode, DoesNothingWithoutAStream)
{
    // Open is never called here, so the write has to be ignored and Close has to report that there
    // is no file.
    fit::Encode encode;
    encode.Write(fit::FileIdMesg());
    EXPECT_EQ(encode.GetDataSize(), 0u);
    EXPECT_FALSE(encode.Close());
}

// Messages that protocol 1.0 does not know are dropped whole; 2.0 keeps them.
TEST(FitEncode, DropsWhatTheProtocolVersionDoesNotAllow)
{
    fit::RecordMesg developer;
    developer.SetHeartRate(90);
    fit::DeveloperField extra(fit::DeveloperFieldDefinition(0, 1, 0));
    extra.SetUINT8Value(5);
    developer.AddDeveloperField(extra);

    fit::RecordMesg wide;
    // Field 3 is the heart rate, which the profile knows; what protocol 1.0 rejects is the 64-bit
    // type given to it.
    fit::Field big(fit::RecordMesg::MesgNum, 3);
    big.SetBaseType(fit::BaseType::Sint64);
    big.SetUINT64Value(5);
    wide.AddField(big);

    fit::RecordMesg plain;
    plain.SetHeartRate(90);

    for (const fit::RecordMesg* mesg : {&developer, &wide}) {
        std::stringstream v1;
        fit::Encode old(fit::FitProtocolV1);
        old.Open(v1);
        old.Write(*mesg);
        EXPECT_EQ(old.GetDataSize(), 0u);
        // Just the header that Open wrote: neither a definition nor data was added for the refused
        // message.
        EXPECT_EQ(Bytes(v1).size(), 14u);

        std::stringstream v2;
        fit::Encode current(fit::FitProtocolV2);
        current.Open(v2);
        current.Write(*mesg);
        EXPECT_GT(current.GetDataSize(), 0u);
    }
    std::stringstream v1;
    fit::Encode old(fit::FitProtocolV1);
    old.Open(v1);
    old.Write(plain);
    // The counterpart to the loop: a plain heart rate passes under 1.0, with 9 bytes of
    // definition, then a header byte and the one value.
    EXPECT_EQ(old.GetDataSize(), 9u + 2u);
}

TEST(FitEncode, PadsFieldsToTheStoredDefinition)
{
    std::stringstream out;
    fit::Encode encode(fit::FitProtocolV1);
    encode.Open(out);
    fit::MesgDefinition wide;
    wide.SetNum(fit::FileIdMesg::MesgNum);
    wide.AddField(fit::FieldDefinition(8, 10, fit::BaseType::String));
    // Four bytes of a 16-bit type are room for two values, although the message below brings one.
    wide.AddField(fit::FieldDefinition(2, 4, fit::BaseType::Uint16));
    encode.WriteMesgDefinition(wide);
    const std::size_t before = Bytes(out).size();
    // After the header come 6 bytes for the definition itself and 3 for each of its two fields.
    EXPECT_EQ(before, 14u + 12u);
    fit::FileIdMesg fileId;
    // Set before the name although the stored definition lists the name first. The bytes must
    // follow the definition and not the order of setting.
    fileId.SetProduct(0x0102);
    fileId.SetProductName(u"Bench");
    encode.Write(fileId);
    // No new definition: the stored one is wide enough.
    EXPECT_EQ(Hex(Bytes(out).substr(before)),
              "00 42 65 6E 63 68 00 00 00 00 00 02 01 FF FF");
    ASSERT_TRUE(encode.Close());
    const Decoded decoded = Decode(Bytes(out));
    ASSERT_EQ(decoded.mesgs.size(), 1u);
    EXPECT_EQ(fit::FileIdMesg(decoded.mesgs[0]).GetProductName(), u"Bench");
}

// A record that cannot be laid out leaves no bytes behind: the file stays
// whole and its data size right.
TEST(FitEncode, WritesARecordWholeOrNotAtAll)
{
    std::stringstream out;
    fit::Encode encode(fit::FitProtocolV2);
    encode.Open(out);
    encode.Write(Point(1, 2, 1000, 0.0f, 100.0f));
    // Taken after a good record, so the broken one is compared with a file that already has a
    // definition and data.
    const std::uint32_t size = encode.GetDataSize();
    const std::size_t length = Bytes(out).size();

    fit::RecordMesg broken = Point(3, 4, 1001, 10.0f, 100.0f);
    fit::Field unknown(fit::RecordMesg::MesgNum, 200);  // no profile row: writes no bytes
    unknown.SetRawValue(7);
    broken.AddField(unknown);
    encode.Write(broken);
    EXPECT_EQ(encode.GetDataSize(), size);
    EXPECT_EQ(Bytes(out).size(), length);

    // Has the layout of the first record. It must decode correctly after the broken one, which
    // would fail if the refused message had changed the definition the encoder remembers without
    // writing it.
    encode.Write(Point(5, 6, 1002, 20.0f, 100.0f));
    ASSERT_TRUE(encode.Close());
    const Decoded decoded = Decode(Bytes(out));
    ASSERT_EQ(decoded.mesgs.size(), 2u);
    EXPECT_EQ(fit::RecordMesg(decoded.mesgs[1]).GetPositionLat(), 5);
}

} // namespace
