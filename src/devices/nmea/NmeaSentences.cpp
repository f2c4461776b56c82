/*
 * Builds RMC and GGA sentences from optional values and converts between degrees and the ddmm.mmmm
 * form. Each writer appends its fields in sentence order to a Sentence, which gathers the text
 * from "$" on, and Finish then adds the checksum and line end and copies the result out. A missing
 * or unusable value leaves its field empty but keeps its commas, because readers find fields by
 * position. The conversions and the hexadecimal helper keep no state.
 */
#include "devices/nmea/NmeaSentences.h"

#include "filters/core/FilterTime.h"
#include "geo/base/NumberText.h"

#include <cmath>
#include <cstring>
#include <ctime>
#include <string>

namespace {

// Values beyond this are no measurement a receiver gives; they would only
// make sentences longer than any reader takes.
constexpr double kLargestValue = 1e9;

// Hands the pointer back so that a call serves as a condition. The null test must stay first, and
// a magnitude of exactly 1e9 already counts as unknown.
const double* Known(const double* value)
{
    return value && std::isfinite(*value) && std::fabs(*value) < kLargestValue ? value : nullptr;
}

class Sentence {
public:
    explicit Sentence(const char* start) : text_(start) {}

    void Put(const char* text) { text_ += text; }
    void Put(char c) { text_ += c; }
    // Width is a minimum, not a limit: 7 at width 2 gives "07", 123 gives "123". The digits come
    // lowest first and are written out backwards.
    void Digits(unsigned value, int width)
    {
        char digits[16];
        int count = 0;
        // The body runs at least once, so that 0 still yields a digit.
        do {
            digits[count++] = static_cast<char>('0' + value % 10);
            value /= 10;
        } while (value > 0 && count < 16);
        for (int i = count; i < width; ++i)
            text_ += '0';
        while (count > 0)
            text_ += digits[--count];
    }
    void Fixed(double value, int decimals)
    {
        // Sized for one decimal, which is what both writers ask for; the bound in Known limits the
        // digits before the point.
        char digits[MaxFixedLength(1) + 8];
        text_.append(digits, WriteFixed(digits, value, decimals));
    }
    // ddmm.mmmm or dddmm.mmmm of the absolute value, rounded to a ten
    // thousandth of a minute (60 minutes carry into the degrees).
    void Angle(double degrees, int degreeDigits)
    {
        // One degree is 60 * 10000 = 600000 units. Rounding before the split makes the carry work:
        // 47.9999999 becomes 28800000 units and prints "4800.0000", not "4760.0000".
        const auto units = static_cast<unsigned long long>(std::llround(std::fabs(degrees) * 600000.0));
        Digits(static_cast<unsigned>(units / 600000), degreeDigits);
        const auto minutes = static_cast<unsigned>(units % 600000);
        Digits(minutes / 10000, 2);
        Put('.');
        Digits(minutes % 10000, 4);
    }
    // The fields of a position: "ddmm.mmmm,N,dddmm.mmmm,E".
    void Position(double latitude, double longitude)
    {
        Angle(latitude, 2);
        // The hemisphere comes from the signed value, as Angle drops the sign; zero counts as
        // north, and likewise as east below.
        Put(latitude < 0 ? ",S," : ",N,");
        Angle(longitude, 3);
        Put(longitude < 0 ? ",W" : ",E");
    }
    // "*cs" with the XOR of everything between '$' and '*', then CR LF;
    // copies as much as fits.
    std::size_t Finish(char* buffer, std::size_t size)
    {
        unsigned checksum = 0;
        // Starts behind the '$', and must run before the '*' is appended.
        for (std::size_t i = 1; i < text_.size(); ++i)
            checksum ^= static_cast<unsigned char>(text_[i]);
        static constexpr char Hex[] = "0123456789abcdef";
        Put('*');
        Put(Hex[(checksum >> 4) & 0xF]);
        Put(Hex[checksum & 0xF]);
        Put("\r\n");
        if (buffer && size > 0) {
            // The extra byte is the NUL. A smaller buffer is filled to its last byte without one,
            // which a returned length of at least size reveals.
            const std::size_t copied = text_.size() + 1 < size ? text_.size() + 1 : size;
            std::memcpy(buffer, text_.c_str(), copied);
        }
        return text_.size();
    }

private:
    std::string text_;
};

// Both coordinates count or neither does; the limits themselves, such as 90 degrees, are allowed.
bool HasPosition(const double* latitude, const double* longitude)
{
    return Known(latitude) && Known(longitude) && std::fabs(*latitude) <= 90.0 && std::fabs(*longitude) <= 180.0;
}

} // namespace

std::size_t FormatGprmcSentence(char* buffer, std::size_t size, const double* latitude, const double* longitude,
                                const std::int64_t* time, const double* course, const double* speed)
{
    Sentence s("$GPRMC,");
    std::tm fields{};
    // A time that does not convert is treated like a missing one, leaving both the time and the
    // date field empty.
    const bool hasTime = time && UtcTimeToTm(&fields, time);
    if (hasTime) {
        s.Digits(static_cast<unsigned>(fields.tm_hour), 2);
        s.Digits(static_cast<unsigned>(fields.tm_min), 2);
        s.Digits(static_cast<unsigned>(fields.tm_sec), 2);
    }
    s.Put(',');
    if (HasPosition(latitude, longitude)) {
        s.Put("A,");
        s.Position(*latitude, *longitude);
        s.Put(',');
    } else {
        // The status and four empty position fields, with as many commas as the branch above
        // writes.
        s.Put("V,,,,,");
    }
    // Metres per second to knots of 1852 m an hour: 10 m/s gives "19.4".
    if (Known(speed))
        s.Fixed(*speed * 3600.0 / 1852.0, 1);
    s.Put(',');
    if (Known(course))
        s.Fixed(*course, 1);
    s.Put(',');
    if (hasTime) {
        s.Digits(static_cast<unsigned>(fields.tm_mday), 2);
        s.Digits(static_cast<unsigned>(fields.tm_mon + 1), 2);
        // The second remainder keeps years before 0 from giving a negative number; 2024 gives 24.
        s.Digits(static_cast<unsigned>(((fields.tm_year + 1900) % 100 + 100) % 100), 2);
    }
    // Ends the date and adds three empty fields, making 13; NmeaReader::ParseSentence wants at
    // least 12.
    s.Put(",,,");
    return s.Finish(buffer, size);
}

std::size_t FormatGpggaSentence(char* buffer, std::size_t size, const double* latitude, const double* longitude,
                                const std::int64_t* time, const unsigned* satellites, const double* horizontalError,
                                const double* altitude, const double* geoidSeparation)
{
    Sentence s("$GPGGA,");
    std::tm fields{};
    if (time && UtcTimeToTm(&fields, time)) {
        s.Digits(static_cast<unsigned>(fields.tm_hour), 2);
        s.Digits(static_cast<unsigned>(fields.tm_min), 2);
        s.Digits(static_cast<unsigned>(fields.tm_sec), 2);
    }
    s.Put(',');
    if (HasPosition(latitude, longitude)) {
        s.Position(*latitude, *longitude);
        s.Put(",1,");
    } else {
        s.Put(",,,,0,");
    }
    // An unknown count is written as "00", so unlike its neighbours this field is never empty.
    s.Digits(satellites ? (*satellites > 12 ? 12 : *satellites) : 0, 2);
    s.Put(',');
    if (Known(horizontalError))
        s.Fixed(*horizontalError / 100.0, 1);
    s.Put(',');
    if (Known(altitude))
        s.Fixed(*altitude, 1);
    s.Put(",M,");
    if (Known(geoidSeparation))
        s.Fixed(*geoidSeparation, 1);
    // The two empty fields at the end bring the count to the 15 that NmeaReader::ParseSentence
    // requires.
    s.Put(",M,,");
    return s.Finish(buffer, size);
}

// Expects a value that is not negative and checks nothing: 4807.038 gives 48 + 7.038 / 60 =
// 48.1173.
double NmeaToDegrees(double value)
{
    const double degrees = std::floor(value / 100.0);
    return degrees + (value - 100.0 * degrees) / 60.0;
}

bool NmeaToDegrees(double value, double& degrees)
{
    // The negated comparison also turns NaN away; infinity passes it and needs the second test.
    if (!(value >= 0.0) || !std::isfinite(value))
        return false;
    const double whole = std::floor(value / 100.0);
    const double minutes = value - 100.0 * whole;
    if (!(minutes < 60.0))
        return false;
    degrees = whole + minutes / 60.0;
    return true;
}

// The fraction of a degree becomes minutes: 48.5 gives 4830. Nothing is rounded here, unlike in
// Sentence::Angle.
double DegreesToNmea(double degrees)
{
    const double whole = std::floor(degrees);
    return whole * 100.0 + (degrees - whole) * 60.0;
}

unsigned HexDigitValue(unsigned char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10u;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10u;
    // One more than the largest digit, so a caller can tell a bad byte by a single comparison.
    return 16;
}
