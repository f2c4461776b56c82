/*
 * Checks the functions that write GPRMC and GPGGA sentences and the helpers that convert degrees
 * and hex digits. A Fix holds the values a test knows, and Rmc and Gga hand them to the writers as
 * pointers, null for a value that is not known. The expected texts are compared whole, checksum
 * and line end included. ReadBack then sends written sentences through NmeaReader, so that writer
 * and reader are held to the same units and formats.
 */
#include "devices/nmea/NmeaReader.h"
#include "devices/nmea/NmeaSentences.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>

namespace {

// The pointer leads into the optional itself, so the optional must live until the call that uses
// it has returned.
template <class T>
const T* Ptr(const std::optional<T>& value)
{
    return value ? &*value : nullptr;
}

// Every value starts as unknown, and each setter returns the object so that calls can be chained.
// Speed is in metres per second: 41.4848 / 3.6 is 11.52 m/s, which is written as 22.4 knots. The
// error is written divided by 100, so 90.0 becomes 0.9.
struct Fix {
    std::optional<double> lat, lon;
    std::optional<std::int64_t> time;
    std::optional<double> course, speed;
    std::optional<unsigned> satellites;
    std::optional<double> error, altitude, geoid;

    Fix& Pos(double a, double b)
    {
        lat = a;
        lon = b;
        return *this;
    }
    Fix& At(std::int64_t t)
    {
        time = t;
        return *this;
    }
    Fix& Motion(double c, double s)
    {
        course = c;
        speed = s;
        return *this;
    }
    Fix& Quality(unsigned count, double e)
    {
        satellites = count;
        error = e;
        return *this;
    }
    Fix& Heights(double a, double g)
    {
        altitude = a;
        geoid = g;
        return *this;
    }
};

std::string Rmc(const Fix& f)
{
    char buffer[NmeaSentenceBufferSize];
    const std::size_t length = FormatGprmcSentence(buffer, sizeof buffer, Ptr(f.lat), Ptr(f.lon), Ptr(f.time),
                                                   Ptr(f.course), Ptr(f.speed));
    // The returned length leaves out the terminating zero, and a buffer of NmeaSentenceBufferSize
    // has room for both.
    EXPECT_EQ(length, std::char_traits<char>::length(buffer));
    return buffer;
}

std::string Gga(const Fix& f)
{
    char buffer[NmeaSentenceBufferSize];
    const std::size_t length = FormatGpggaSentence(buffer, sizeof buffer, Ptr(f.lat), Ptr(f.lon), Ptr(f.time),
                                                   Ptr(f.satellites), Ptr(f.error), Ptr(f.altitude), Ptr(f.geoid));
    EXPECT_EQ(length, std::char_traits<char>::length(buffer));
    return buffer;
}

// The values our reader takes from the sentence.
NmeaFixValues ReadBack(const std::string& sentence)
{
    NmeaReader reader;
    reader.OpenBytes(sentence);
    EXPECT_TRUE(reader.ReadSentence()) << sentence;
    EXPECT_TRUE(reader.ParseSentence()) << sentence;
    return reader.GetValues();
}

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

} // namespace

TEST(NmeaSentences, RmcText)
{
    // Rounding to four decimals must carry into the degrees: 47.99999999 becomes 4800.0000 and not
    // 4760.0000, which the reader would refuse. One unusable coordinate empties both and sets the
    // status to V. Time 0 is a known time and gives 000000 and 010170, unlike a null pointer,
    // which leaves the fields empty. The year has two digits, so 2100 is written as 00.
    struct Case {
        Fix fix;
        const char* expected;
    } cases[] = {
        {Fix().Pos(48.1173, 11.5166667), "$GPRMC,,A,4807.0380,N,01131.0000,E,,,,,,*33\r\n"},
        {Fix(), "$GPRMC,,V,,,,,,,,,,*1d\r\n"},
        {Fix().Pos(48.1173, 11.5166667).At(764426119).Motion(84.4, 41.4848 / 3.6),
         "$GPRMC,123519,A,4807.0380,N,01131.0000,E,22.4,84.4,230394,,,*3d\r\n"},
        {Fix().Pos(-0.5, -179.99999999), "$GPRMC,,A,0030.0000,S,18000.0000,W,,,,,,*34\r\n"},
        {Fix().Pos(47.99999999, 8.0), "$GPRMC,,A,4800.0000,N,00800.0000,E,,,,,,*35\r\n"},
        // A value that is no number or outside the world counts as unknown.
        {Fix().Pos(NaN, 8.0).At(0).Motion(NaN, std::numeric_limits<double>::infinity()), "$GPRMC,000000,V,,,,,,,010170,,,*1a\r\n"},
        {Fix().Pos(91.0, 8.0).At(4102444800), "$GPRMC,000000,V,,,,,,,010100,,,*1d\r\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Rmc(c.fix), c.expected);
}

TEST(NmeaSentences, GgaText)
{
    // The fix quality is 1 with a position and 0 without. The satellite count is capped at 12, so
    // 15 is written as 12, and an unknown count is written as 00. An unknown height leaves its
    // field empty but keeps the unit M.
    struct Case {
        Fix fix;
        const char* expected;
    } cases[] = {
        {Fix(), "$GPGGA,,,,,,0,00,,,M,,M,,*66\r\n"},
        {Fix().Pos(48.1173, 11.5166667).At(764426119).Quality(15, 90.0).Heights(545.44, 46.9),
         "$GPGGA,123519,4807.0380,N,01131.0000,E,1,12,0.9,545.4,M,46.9,M,,*4c\r\n"},
        {[] { Fix f; f.satellites = 7; f.altitude = -12.25; return f; }(), "$GPGGA,,,,,,0,07,,-12.2,M,,M,,*53\r\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Gga(c.fix), c.expected);
}

// What the writers write, the reader reads back.
TEST(NmeaSentences, ReaderTakesWhatTheWritersWrite)
{
    const Fix fix = Fix().Pos(-33.86882, 151.20929).At(1433152801).Motion(271.5, 5.0).Quality(9, 120.0).Heights(58.5, -20.0);
    const NmeaFixValues rmc = ReadBack(Rmc(fix));
    // Four decimals of a minute are off by at most 0.00005 / 60, about 8.3e-7 degrees, which just
    // fits the tolerance.
    EXPECT_NEAR(rmc.latitude.value, -33.86882, 1e-6);
    EXPECT_NEAR(rmc.longitude.value, 151.20929, 1e-6);
    EXPECT_EQ(rmc.dateTime.value, 1433152801);
    EXPECT_EQ(rmc.timeOfDay.value, 10 * 3600 + 1);
    // 5 m/s is 9.72 knots and is written as 9.7, which reads back as 17.96 km/h.
    EXPECT_NEAR(rmc.speed.value, 18.0, 0.1);
    EXPECT_EQ(rmc.course.value, 271.5);
    const NmeaFixValues gga = ReadBack(Gga(fix));
    EXPECT_NEAR(gga.latitude.value, -33.86882, 1e-6);
    EXPECT_EQ(gga.satellites.value, 9);
    EXPECT_EQ(gga.altitude.value, 58.5);
    EXPECT_EQ(gga.timeOfDay.value, 10 * 3600 + 1);
}

TEST(NmeaSentences, ShortBufferGetsWhatFits)
{
    const double lat = 48.1173;
    const double lon = 11.5166667;
    char buffer[12];
    std::fill(std::begin(buffer), std::end(buffer), '#');
    // The answer is the length of the whole sentence, not of the part that was stored. A caller
    // has to compare it with the buffer size to notice a cut.
    EXPECT_EQ(FormatGprmcSentence(buffer, 10, &lat, &lon, nullptr, nullptr, nullptr), 45u);
    // All 10 bytes hold text and there is no terminating zero, so a cut result must not be used as
    // a C string. The two '#' show that nothing is written past the given size.
    EXPECT_EQ(std::string(buffer, 12), "$GPRMC,,A,##");
    // 45 characters and the terminating zero fill this buffer exactly.
    char exact[46];
    EXPECT_EQ(FormatGprmcSentence(exact, sizeof exact, &lat, &lon, nullptr, nullptr, nullptr), 45u);
    EXPECT_EQ(exact[45], '\0');
}

TEST(NmeaSentences, NumberForms)
{
    struct Case {
        double nmea, degrees;
    } cases[] = {{4807.038, 48.1173}, {1131.0, 11.5166666667}, {0.0, 0.0}, {18000.0, 180.0}, {59.9999, 0.99999833}};
    for (const Case& c : cases) {
        EXPECT_NEAR(NmeaToDegrees(c.nmea), c.degrees, 1e-8) << c.nmea;
        EXPECT_NEAR(DegreesToNmea(c.degrees), c.nmea, 1e-6) << c.degrees;
    }
    for (unsigned c = 0; c < 256; ++c) {
        const unsigned expected = c >= '0' && c <= '9'   ? c - '0'
                                  : c >= 'a' && c <= 'f' ? c - 'a' + 10
                                  : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                         : 16;
        // Any value of 16 or more means that the character is no hex digit. The minimum folds them
        // all into 16, so the test does not fix which one is returned.
        EXPECT_EQ(std::min(HexDigitValue(static_cast<unsigned char>(c)), 16u), expected) << c;
    }
}
