/*
 * Feeds NMEA 0183 text to NmeaReader from memory and from files, and checks which sentences it
 * accepts and which values it takes from them. A test opens a source, steps through it with
 * ReadNext or ReadSentence, and may then call ParseSentence on the sentence just read and look at
 * GetValues. ReadAll covers the framing side, where a sentence is either whole or bad, and
 * ParseOne covers the field side, where framing is taken as given. Bad framing, a sentence that
 * gives no fix and a field without a usable value are three separate outcomes, and the tests keep
 * them apart.
 */
#include "NmeaTestSupport.h"

#include "devices/nmea/NmeaReader.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ctime>
#include <string>
#include <utime.h>
#include <vector>

namespace {

using Result = NmeaReader::ReadResult;

// Its checksum digits are upper case and it has no line end, so that tests can add their own. The
// time 12:35:19 is 12 * 3600 + 35 * 60 + 19 = 45319 seconds of the day, and 4807.038 is 48 degrees
// and 7.038 minutes, or 48 + 7.038 / 60 = 48.1173 degrees.
const std::string kRmc = "$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*6A";

// The results of reading the bytes to the end, with the bodies of the sentences.
std::vector<std::string> ReadAll(std::string_view bytes)
{
    NmeaReader reader;
    reader.OpenBytes(bytes);
    std::vector<std::string> results;
    // The bound turns a reader that never reports the end into a failed comparison instead of a
    // test that hangs.
    for (int guard = 0; guard < 1000; ++guard) {
        const Result result = reader.ReadNext();
        if (result == Result::End)
            break;
        // Every result other than Sentence and End becomes "BAD", so an expected list shows the
        // order of faults and good sentences but not the kind of fault.
        results.push_back(result == Result::Sentence ? std::string(reader.GetBody()) : "BAD");
    }
    return results;
}

// Parses one framed sentence read from the bytes.
bool ParseOne(const std::string& body, NmeaFixValues& values)
{
    NmeaReader reader;
    reader.OpenBytes(kvtest::Framed(body) + "\r\n");
    EXPECT_TRUE(reader.ReadSentence()) << body;
    // The values are copied out whatever the answer is, because a sentence that parses to false
    // can still carry a time; the ZDA test depends on this. The copy is also needed because the
    // reader ends with this function.
    const bool parsed = reader.ParseSentence();
    values = reader.GetValues();
    return parsed;
}

} // namespace

TEST(NmeaReader, ReferenceSentenceWithEveryLineEnd)
{
    // The empty string stands for a sentence cut off by the end of the data right after its
    // checksum, which still counts as complete.
    for (const char* lineEnd : {"\r\n", "\n", "\r", ""}) {
        SCOPED_TRACE(testing::PrintToString(lineEnd));
        NmeaReader reader;
        reader.OpenBytes(kRmc + lineEnd);
        std::string copy;
        ASSERT_TRUE(reader.ReadSentence(&copy));
        // The copy is normalised, not the bytes as read: the checksum digits come out in lower
        // case and the line end is CR LF, whichever of the four ends the input had.
        EXPECT_EQ(copy, "$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*6a\r\n");
        ASSERT_TRUE(reader.ParseSentence());
        const NmeaFixValues& v = reader.GetValues();
        ASSERT_TRUE(v.latitude.valid && v.longitude.valid && v.speed.valid && v.course.valid);
        EXPECT_NEAR(v.latitude.value, 48.1173, 1e-12);
        EXPECT_NEAR(v.longitude.value, 11.5166667, 1e-7);
        // The field holds 22.4 knots and the reader gives km/h: 22.4 * 1.852 = 41.4848.
        EXPECT_NEAR(v.speed.value, 41.4848, 1e-9);
        EXPECT_DOUBLE_EQ(v.course.value, 84.4);
        ASSERT_TRUE(v.timeOfDay.valid && v.dateTime.valid);
        EXPECT_EQ(v.timeOfDay.value, 45319.0);
        EXPECT_EQ(v.dateTime.value, 764426119.0);  // 1994-03-23 12:35:19 UTC
        EXPECT_FALSE(v.altitude.valid || v.satellites.valid);
        // The line end left behind by the first sentence must not count as a second sentence.
        EXPECT_FALSE(reader.ReadSentence());
    }
}

// Faults end the sentence at the byte that shows them; reading goes on and a
// '$' that shows a fault starts the next sentence.
TEST(NmeaReader, FaultsAndResynchronisation)
{
    const std::string good = kvtest::Framed("GPGGA,1");
    // With the '$' in front this body makes 512 bytes up to the '*', the longest that is accepted.
    // One more character in the body gives a fault, as the two cases built from it show.
    const std::string body511(511, 'x');
    // An empty list means that the bytes yield neither a sentence nor a fault. This holds for text
    // without a '$' that ends early and for a sentence cut off after its '*'. In "$GPRMC,1235"
    // followed by a good sentence, the second '$' is the faulty byte and also the start of the
    // next sentence, so nothing of the good one is lost. "$*00" is well framed, since the checksum
    // of an empty body is 0.
    struct Case {
        std::string bytes;
        std::vector<std::string> expected;
    } cases[] = {
        {"", {}},
        {"no dollar at all\r\n", {}},
        {std::string(600, 'a'), {"BAD"}},  // 512 bytes without '$', then the end
        {"$GPGGA,1*00\r\n" + good + "\r\n", {"BAD", "GPGGA,1"}},                       // checksum
        {"$GPGGA,1*G1\r\n" + good + "\n", {"BAD", "GPGGA,1"}},                         // not a digit
        {"$GPRMC,1235" + good + "\r\n", {"BAD", "GPGGA,1"}},                            // cut line
        {"$GPRMC,1235\r\n" + good + "\r\n", {"BAD", "GPGGA,1"}},                        // no checksum
        {kvtest::Framed("GPGGA,1") + "x\r\n" + good, {"BAD", "GPGGA,1"}},               // no line end
        {kvtest::Framed("GPGGA,1") + good, {"BAD", "GPGGA,1"}},                          // no line end
        {"$GPGGA,1*6" + good, {"BAD", "GPGGA,1"}},                                      // one digit
        {"$GPGGA,1*", {}},                                                              // cut at the end
        {kvtest::Framed(body511) + "\r\n", {body511}},
        {kvtest::Framed(body511 + "x") + "\r\n" + good, {"BAD", "GPGGA,1"}},
        {"$*00\r\n", {""}},
        {good + "\r\n\r\n" + good + "\n" + good, {"GPGGA,1", "GPGGA,1", "GPGGA,1"}},
        {"$GP\tGGA*00\n" + good, {"BAD", "GPGGA,1"}},
    };
    // The trace is cut to 80 bytes because some inputs are over 500 bytes long.
    for (const Case& c : cases)
        EXPECT_EQ(ReadAll(c.bytes), c.expected) << testing::PrintToString(c.bytes.substr(0, 80));
}

TEST(NmeaReader, ChecksumDigitsInEitherCase)
{
    // The exclusive-or of the characters of "GPGGA,1" is 0x4b, so both spellings are right and
    // only the case of the letter differs.
    EXPECT_EQ(ReadAll("$GPGGA,1*4b\n$GPGGA,1*4B\n"), (std::vector<std::string>{"GPGGA,1", "GPGGA,1"}));
}

TEST(NmeaReader, SentenceTypesAndFieldCounts)
{
    // The number in each name counts the fields with the address as the first. The last field of
    // this sentence is empty, so dropping the final comma leaves 14 fields, one short of what a
    // GGA sentence needs.
    const std::string gga15 = "GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,";
    const std::string rmc12 = "GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W";
    // The address and 126 commas make 127 fields, the most that still parses. The extra fields
    // behind the twelve of RMC do no harm; a further comma makes 128 and the sentence is refused.
    const std::string fields127 = "GPRMC" + std::string(126, ',');
    // All bodies get a right checksum from ParseOne, so a false here comes from the address or the
    // number of fields and not from the framing. The substr(5) calls swap the five-character
    // address and keep the fields.
    struct Case {
        std::string body;
        bool parses;
    } cases[] = {
        {gga15, true},
        {gga15.substr(0, gga15.size() - 1), false},  // 14 fields
        {rmc12, true},
        {rmc12.substr(0, rmc12.rfind(',')), false},  // 11 fields
        {"GNRMC" + rmc12.substr(5), true},           // any talker
        {"BDGGA" + gga15.substr(5), true},
        // A maker's own sentences are neither, whatever their name ends with: the
        // configuration sentence of one maker has 15 fields.
        {"PGRMC,A,218.8,100,6378137.000,298.257223563,0.0,0.0,0.0,A,3,1,1,4,30", false},
        {"PXGGA" + gga15.substr(5), false},
        {"GPRMCX" + rmc12.substr(5), false},  // another sentence's address
        {"GPGSV,3,1,11,03,03,111,00,04,15,270,00,06,01,010,00,13,06,292,00", false},
        {"GPRM", false},
        {"GPRMC", false},
        {fields127, true},
        {fields127 + ",", false},  // 128 fields
    };
    for (const Case& c : cases) {
        NmeaFixValues values;
        EXPECT_EQ(ParseOne(c.body, values), c.parses) << c.body;
    }
}

TEST(NmeaReader, FieldValues)
{
    const NmeaValue none;
    // Builds an RMC body of exactly 12 fields with speed and course left empty. The position has
    // to bring its own three commas, for latitude, hemisphere, longitude and hemisphere; with
    // fewer, the date would land in another field.
    auto rmc = [](std::string_view time, std::string_view position, std::string_view date) {
        return "GPRMC," + std::string(time) + ",V," + std::string(position) + ",,," + std::string(date) + ",,";
    };
    // Each value stands or falls by itself, except that latitude and longitude are valid only
    // together and the date needs a valid time. The date and time drop the fraction of a second:
    // 12:35:19.5 gives 45319.5 for the time of day but 764426119 for the date. Second 60 is
    // accepted, so 23:59:60 on 31 December 1999 is 86400 and runs over into 946684800, the first
    // second of 2000. Year 69 is 2069 and year 70 is 1970. In "48,07.038,N,01131.000" the extra
    // comma shifts the parts, so no hemisphere letter is where it belongs.
    struct Case {
        std::string body;
        NmeaValue timeOfDay, latitude, longitude, dateTime;
    } cases[] = {
        // Status V with a position still gives the position.
        {rmc("123519.5", "4807.038,N,01131.000,E", "230394"), {45319.5, true}, {48.1173, true}, {11.51666667, true},
         {764426119, true}},
        {rmc("123519.10", "4807.038,S,01131.000,W", ""), {45319.1, true}, {-48.1173, true}, {-11.51666667, true}, none},
        {rmc("123519.1", "0000.000,S,18000.000,W", ""), {45319.1, true}, {0, true}, {-180, true}, none},
        {rmc("", ",,,", "230394"), none, none, none, none},
        {rmc("000000", "4807.038,X,01131.000,E", "010169"), {0, true}, none, none, {3124224000, true}},  // 2069
        {rmc("000000", "4807.038,N,01131.000,", "010170"), {0, true}, none, none, {0, true}},  // 1970
        {rmc("235960", "nan,N,inf,E", "311299"), {86400, true}, none, none, {946684800, true}},
        {rmc("240000", "9100.000,N,01131.000,E", "300299"), none, none, none, none},  // no hour 24, no 30 Feb
        {rmc("1235", "4807.038,N,01131.000,E", "2303"), none, {48.1173, true}, {11.51666667, true}, none},
        {rmc("123519", "48,07.038,N,01131.000", "230394"), {45319, true}, none, none, {764426119, true}},
        {rmc("123519", "-4807.038,N,01131.000,E", "320394"), {45319, true}, none, none, none},
        {rmc("123519", "4807.038 ,N,1e3,E", "230394"), {45319, true}, none, none, {764426119, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        NmeaFixValues values;
        // Bad fields do not make the sentence fail: parsing answers true even when no value in it
        // is usable.
        ASSERT_TRUE(ParseOne(c.body, values));
        auto expect = [](const NmeaValue& got, const NmeaValue& want, const char* name) {
            EXPECT_EQ(got.valid, want.valid) << name;
            // The number is compared only when both sides are valid, so these cases do not say
            // what an invalid value holds.
            if (got.valid && want.valid) {
                EXPECT_NEAR(got.value, want.value, 1e-6) << name;
            }
        };
        expect(values.timeOfDay, c.timeOfDay, "time of day");
        expect(values.latitude, c.latitude, "latitude");
        expect(values.longitude, c.longitude, "longitude");
        expect(values.dateTime, c.dateTime, "date and time");
    }

    NmeaFixValues gga;
    // The fix quality here is 0, and position, altitude and satellites are still taken from the
    // sentence. A minus sign is allowed in the altitude, though not in a latitude.
    ASSERT_TRUE(ParseOne("GPGGA,123519,4807.038,N,01131.000,E,0,15,0.9,-12.5,M,46.9,M,,", gga));
    EXPECT_TRUE(gga.satellites.valid);
    EXPECT_EQ(gga.satellites.value, 15);
    EXPECT_TRUE(gga.altitude.valid);
    EXPECT_EQ(gga.altitude.value, -12.5);
    EXPECT_NEAR(gga.latitude.value, 48.1173, 1e-12);
    EXPECT_FALSE(gga.dateTime.valid || gga.speed.valid);
    // Altitude only in metres.
    ASSERT_TRUE(ParseOne("GPGGA,123519,4807.038,N,01131.000,E,1,,0.9,545.4,F,46.9,M,,", gga));
    EXPECT_FALSE(gga.altitude.valid || gga.satellites.valid);
}

// A ZDA sentence holds no fix, so parsing it answers false; it gives the
// time of day and, with a whole date, the date and time.
TEST(NmeaReader, ZdaGivesTheDateWithoutAFix)
{
    const NmeaValue none;
    const NmeaValue at419{259, true};
    // The time 00:04:19 is 4 * 60 + 19 = 259 seconds, and 259 seconds after the start of 9 March
    // 2019 is 1552089859.
    const NmeaValue march9{1552089859, true};  // 2019-03-09T00:04:19Z
    // Five fields are enough, so the zone may be missing altogether, but with four not even the
    // time is taken. Day and month may have one or two digits and the year needs exactly four,
    // which is why 003 and 02019 are refused although their numbers would fit. A refused date
    // leaves the time of day valid, while a missing time takes the date with it.
    struct Case {
        std::string body;
        NmeaValue timeOfDay, dateTime;
    } cases[] = {
        {"GPZDA,000419.000,09,03,2019,00,00", {259.0, true}, march9},
        {"GNZDA,000419.75,09,03,2019,-02,30", {259.75, true}, march9},  // the zone is no part of UTC
        {"GPZDA,000419,9,3,2019,,", at419, march9},
        {"GPZDA,000419,09,03,2019", at419, march9},
        {"GPZDA,000419,09,03,19,00,00", at419, none},  // a year of two digits
        {"GPZDA,000419,30,02,2019,00,00", at419, none},
        {"GPZDA,000419,09,13,2019,00,00", at419, none},
        {"GPZDA,000419,00,03,2019,00,00", at419, none},
        {"GPZDA,000419,09,03,1969,00,00", at419, none},
        {"GPZDA,000419,09,03,02019,00,00", at419, none},
        {"GPZDA,000419,09,003,2019,00,00", at419, none},
        {"GPZDA,,09,03,2019,00,00", none, none},
        {"GPZDA,000419,09,03", none, none},  // too few fields
        {"PGZDA,000419,09,03,2019,00,00", none, none},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        NmeaFixValues values;
        EXPECT_FALSE(ParseOne(c.body, values));
        EXPECT_EQ(values.timeOfDay.valid, c.timeOfDay.valid);
        // The numbers are compared for invalid values too, so a refused time or date must leave
        // the value of a default NmeaValue behind and no half-computed one.
        EXPECT_NEAR(values.timeOfDay.value, c.timeOfDay.value, 1e-9);
        EXPECT_EQ(values.dateTime.valid, c.dateTime.valid);
        EXPECT_EQ(values.dateTime.value, c.dateTime.value);
        EXPECT_FALSE(values.latitude.valid || values.longitude.valid);
    }
}

// Text that begins with a UTF-16 byte-order mark is read as UTF-16, in
// either byte order; a character outside ASCII ends its sentence as any
// byte a sentence cannot hold does.
TEST(NmeaReader, Utf16TextWithAByteOrderMark)
{
    // Widens ASCII text to two bytes a character, with the byte-order mark in front. A '~' in the
    // text stands for U+00E9, the one character here that is outside ASCII.
    const auto utf16 = [](const std::string& text, bool bigEndian) {
        std::string bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
        for (const char c : text) {
            // The unit is put together low byte first and swapped below for big-endian text. The
            // length 2 is needed because the literal holds a zero byte, which would otherwise end
            // the string early.
            const std::string unit = c == '~' ? std::string("\xE9\x00", 2) : std::string{c, '\0'};
            bytes += bigEndian ? std::string{unit[1], unit[0]} : unit;
        }
        return bytes;
    };
    const std::string gga = kvtest::Framed("GPGGA,1") + "\r\n";
    const std::string wpl = kvtest::Framed("GPWPL,4807.038,N,01131.000,E,HUT") + "\r\n";
    // The checksum 00 plays no part, because the sentence already ends as bad at the '~'. The
    // sentence behind it must come out whole again.
    const std::string accented = "$GPWPL,4807.038,N,01131.000,E,H~T*00\r\n";
    for (const bool bigEndian : {false, true}) {
        SCOPED_TRACE(bigEndian);
        EXPECT_EQ(ReadAll(utf16(gga + wpl + accented + gga, bigEndian)),
                  (std::vector<std::string>{"GPGGA,1", "GPWPL,4807.038,N,01131.000,E,HUT", "BAD", "GPGGA,1"}));
        // Half a character at the end is none.
        EXPECT_EQ(ReadAll(utf16(gga, bigEndian) + "$"), (std::vector<std::string>{"GPGGA,1"}));
    }
    // Without the mark the same bytes are no sentences.
    const std::string marked = utf16(gga, false);
    // Read byte by byte, the '$' is followed by a zero byte, which no sentence can hold. That is
    // one fault, and the rest has no further '$' to start from.
    EXPECT_EQ(ReadAll(marked.substr(2)), (std::vector<std::string>{"BAD"}));
    // A UTF-8 signature is passed over as any bytes before a '$' are.
    EXPECT_EQ(ReadAll("\xEF\xBB\xBF" + gga), (std::vector<std::string>{"GPGGA,1"}));
}

TEST(NmeaReader, MinutesOf60OrMoreAreNoPosition)
{
    // Sentences with right checksums: a position whose minutes cannot be
    // minutes is none at all, in either coordinate and either sentence.
    struct Case {
        // This is the four fields from latitude to hemisphere, as they stand in both RMC and GGA.
        // 4759.9999 is 47 + 59.9999 / 60 = 47.999998333 degrees and is the near side of the limit;
        // 4760.000 is the far side. The poles and the 180th meridian themselves are valid, and a
        // thousandth of a minute beyond them is not.
        const char* position;
        bool valid;
        double lat;
        double lon;
    } cases[] = {
        {"4799.999,N,01131.000,E", false, 0, 0},
        {"4760.000,N,01131.000,E", false, 0, 0},
        {"0060.000,S,01131.000,E", false, 0, 0},
        {"4759.9999,N,01131.000,E", true, 47.999998333, 11.516666667},
        {"4807.038,N,01160.000,E", false, 0, 0},
        {"4807.038,N,01199.5,W", false, 0, 0},
        {"4807.038,N,00059.99,W", true, 48.1173, -0.999833333},
        {"9000.000,N,18000.000,E", true, 90, 180},
        {"9000.001,N,01131.000,E", false, 0, 0},
        {"4807.038,N,18000.001,W", false, 0, 0},
    };
    for (const Case& c : cases) {
        for (const std::string& body : {"GPRMC,123519,A," + std::string(c.position) + ",022.4,084.4,230394,003.1,W",
                                       "GPGGA,123519," + std::string(c.position) + ",1,08,0.9,545.4,M,46.9,M,,"}) {
            SCOPED_TRACE(body);
            NmeaFixValues values;
            ASSERT_TRUE(ParseOne(body, values));
            EXPECT_EQ(values.latitude.valid, c.valid);
            // One flag serves both coordinates: a bad longitude also takes away a good latitude,
            // so no caller gets half a position.
            EXPECT_EQ(values.longitude.valid, c.valid);
            if (c.valid && values.latitude.valid && values.longitude.valid) {
                EXPECT_NEAR(values.latitude.value, c.lat, 1e-8);
                EXPECT_NEAR(values.longitude.value, c.lon, 1e-8);
            }
        }
    }
}

TEST(NmeaReader, CourseSpeedAndSatellitesOutsideTheirRangeAreNone)
{
    // Sentences with right checksums; a value outside its range is no
    // reading, the position beside it still is.
    const NmeaValue none;
    // The limits themselves are valid: a course of 0 and of 360, a speed of 0, and 0 and 99
    // satellites. Speeds are written in knots and expected in km/h, hence the factor 1.852. The
    // GGA cases expect no course or speed because that sentence has no such fields.
    struct Case {
        std::string body;
        NmeaValue course, speed, satellites;
    } cases[] = {
        {"GPRMC,123519,A,4807.038,N,01131.000,E,022.4,4248.3,230394,003.1,W", none, {22.4 * 1.852, true}, none},
        {"GPRMC,123519,A,4807.038,N,01131.000,E,-0.5,084.4,230394,003.1,W", {84.4, true}, none, none},
        {"GPRMC,123519,A,4807.038,N,01131.000,E,022.4,-1.0,230394,003.1,W", none, {22.4 * 1.852, true}, none},
        {"GPRMC,123519,A,4807.038,N,01131.000,E,0.0,360.0,230394,003.1,W", {360, true}, {0, true}, none},
        {"GPRMC,123519,A,4807.038,N,01131.000,E,999.9,0.0,230394,003.1,W", {0, true}, {999.9 * 1.852, true}, none},
        {"GPGGA,123519,4807.038,N,01131.000,E,1,99999,0.9,545.4,M,46.9,M,,", none, none, none},
        {"GPGGA,123519,4807.038,N,01131.000,E,1,100,0.9,545.4,M,46.9,M,,", none, none, none},
        {"GPGGA,123519,4807.038,N,01131.000,E,1,99,0.9,545.4,M,46.9,M,,", none, none, {99, true}},
        {"GPGGA,123519,4807.038,N,01131.000,E,1,00,0.9,545.4,M,46.9,M,,", none, none, {0, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        NmeaFixValues values;
        ASSERT_TRUE(ParseOne(c.body, values));
        EXPECT_TRUE(values.latitude.valid && values.longitude.valid);
        auto expect = [](const NmeaValue& got, const NmeaValue& want, const char* name) {
            EXPECT_EQ(got.valid, want.valid) << name << " " << got.value;
            if (got.valid && want.valid) {
                EXPECT_NEAR(got.value, want.value, 1e-9) << name;
            }
        };
        expect(values.course, c.course, "course");
        expect(values.speed, c.speed, "speed");
        expect(values.satellites, c.satellites, "satellites");
    }
}

TEST(NmeaReader, ParsesFromAFileStartFromClearedValues)
{
    kvtest::TempFolder dir;
    const std::string path = dir.Write(
        "a.log", kRmc + "\r\n" + kvtest::Framed("GPGGA,123520,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,") + "\r\n");
    NmeaReader reader;
    // OpenFile takes a wide path. Widening character by character is enough as long as the path is
    // plain ASCII.
    ASSERT_TRUE(reader.OpenFile(std::wstring(path.begin(), path.end()).c_str()));
    ASSERT_TRUE(reader.ReadSentence());
    ASSERT_TRUE(reader.ParseSentence());
    EXPECT_TRUE(reader.GetValues().speed.valid);
    ASSERT_TRUE(reader.ReadSentence());
    ASSERT_TRUE(reader.ParseSentence());
    // The RMC sentence before this one set speed and date. GGA carries neither, so a value still
    // valid here would be left over from the earlier sentence.
    EXPECT_FALSE(reader.GetValues().speed.valid);
    EXPECT_FALSE(reader.GetValues().dateTime.valid);
    EXPECT_TRUE(reader.GetValues().altitude.valid);
    EXPECT_FALSE(reader.ReadSentence());
    EXPECT_FALSE(reader.IsSerial());

    EXPECT_FALSE(reader.OpenFile(L""));
    EXPECT_FALSE(reader.OpenFile(nullptr));
    const std::string missing = dir.Path("missing.log");
    EXPECT_FALSE(reader.OpenFile(std::wstring(missing.begin(), missing.end()).c_str()));
    const std::string folder = dir.Path();
    EXPECT_FALSE(reader.OpenFile(std::wstring(folder.begin(), folder.end()).c_str()));
    // After these failed opens the reader has nothing to read, and asking it for a sentence is
    // still allowed.
    EXPECT_FALSE(reader.ReadSentence());
}

TEST(NmeaReader, FileDateInUtc)
{
    kvtest::TempFolder dir;
    const std::string path = dir.Write("dated.log", kRmc + "\n");
    utimbuf times{};
    // One second before the end of the month, so a date taken in local time would show 1 February
    // in any zone east of UTC, and the hour would differ in zones to the west.
    times.actime = times.modtime = 1706745599;  // 2024-01-31 23:59:59 UTC
    ASSERT_EQ(utime(path.c_str(), &times), 0);
    NmeaReader reader;
    std::tm date{};
    // Without an open file there is no date, and the call says so by its answer.
    EXPECT_FALSE(reader.GetFileDate(date));
    ASSERT_TRUE(reader.OpenFile(std::wstring(path.begin(), path.end()).c_str()));
    ASSERT_TRUE(reader.GetFileDate(date));
    // The fields of std::tm count years from 1900 and months from 0, so 124 and 0 mean January
    // 2024.
    EXPECT_EQ(date.tm_year, 124);
    EXPECT_EQ(date.tm_mon, 0);
    EXPECT_EQ(date.tm_mday, 31);
    EXPECT_EQ(date.tm_hour, 23);
}

// A large log is read block by block: sentences that straddle two blocks
// come out whole, also in UTF-16, where a block may end inside a character.
TEST(NmeaReader, SentencesAcrossBlocks)
{
    kvtest::TempFolder dir;
    std::string log;
    const int count = 4000;
    for (int i = 0; i < count; ++i)
        log += kvtest::Framed("GPGGA," + std::to_string(i) + ",4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,") +
               (i % 2 ? "\n" : "\r\n");
    // Guards the test itself: the log must be longer than 196608 bytes, or shortening the
    // sentences could leave too few block borders to cross.
    ASSERT_GT(log.size(), 3u * 64 * 1024);
    // The mark takes two bytes and each character two more. The line ends alternate between one
    // and two characters, so the sentences do not keep a fixed place relative to the blocks.
    std::string wide = "\xFF\xFE";
    for (const char c : log)
        wide += std::string{c, '\0'};
    // The third input has an odd number of bytes: the single '$' at the end is half a character
    // and must not add a sentence or a fault.
    for (const std::string& bytes : {log, wide, wide + "$"}) {
        const std::string path = dir.Write("big.log", bytes);
        NmeaReader reader;
        ASSERT_TRUE(reader.OpenFile(std::wstring(path.begin(), path.end()).c_str()));
        int read = 0;
        while (reader.ReadSentence()) {
            // Each sentence carries its own index, so a lost, doubled or torn one shows at once.
            // For index 12 the first 6 + 2 characters must be "GPGGA,12".
            ASSERT_EQ(std::string(reader.GetBody()).substr(0, 6 + std::to_string(read).size()),
                      "GPGGA," + std::to_string(read));
            ++read;
        }
        EXPECT_EQ(read, count);
    }
}
