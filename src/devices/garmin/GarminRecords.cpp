/*
 * Converts waypoints to and from the byte layouts of the waypoint records, with numbers stored low
 * byte first. EncodeWaypoint takes the size from FormatSize, zeroes the record and fills fields by
 * offset, so whatever a format leaves unset travels as zero. DecodeWaypoint checks the size
 * against the same table before it reads at the same offsets. The Put and Get helpers check no
 * bounds themselves, so a change to an offset has to be made in both switches and stay within
 * FormatSize.
 */
#include "devices/garmin/GarminRecords.h"

#include "devices/tables/GarminTables.h"
#include "geo/base/TextConvert.h"
#include "geo/base/WorldPosition.h"
#include "geo/model/Waypoint.h"
#include "geo/base/Semicircles.h"

#include <cmath>
#include <cstring>

namespace GarminRecords {

namespace {

// Built on the first call and kept until the program ends, so decoding a long list does not build
// the table again for each point.
const GarminSymbolTable& Symbols()
{
    static const GarminSymbolTable table;
    return table;
}

struct CodePair {
    int number;
    int code;
};
// Both directions search this list, so a number or a code may appear only once. Code 10 is left
// out because it is the answer for a number not listed, and it reads back as DefaultSymbol.
constexpr CodePair kSymbolCodes[] = {{0, 6},    {7, 4},     {8, 2},     {10, 1},    {14, 9},
                                     {19, 7},   {36, 0},    {151, 11},  {156, 14},  {170, 3},
                                     {171, 13}, {177, 8},   {179, 12},  {8196, 15}};

// A negative answer from the table becomes DefaultSymbol, so callers can cast the result to
// unsigned.
int SymbolNumber(const Waypoint& point)
{
    const int number = GarminSymbolTable::GetNumber(point.symbol);
    return number < 0 ? DefaultSymbol : number;
}

int SymbolIndex(int number)
{
    return Symbols().FindByNumber(number);
}

// Takes 8 bytes, latitude first. The cast to unsigned keeps the two's complement bits of southern
// and western values, and GetPosition casts them back to signed.
void PutPosition(std::vector<std::uint8_t>& out, std::size_t at, const Waypoint& point)
{
    Put32(out, at, static_cast<std::uint32_t>(DegreesToSemicircles(point.lat)));
    Put32(out, at + 4, static_cast<std::uint32_t>(DegreesToSemicircles(point.lon)));
}

// Both coordinates are checked before either is stored, so a refused position leaves the point as
// it was. The check matters because 32-bit semicircles reach 180 degrees, twice what a latitude
// may be.
bool GetPosition(const std::uint8_t* p, Waypoint& point)
{
    const double lat = SemicirclesToDegrees(static_cast<std::int32_t>(Get32(p)));
    const double lon = SemicirclesToDegrees(static_cast<std::int32_t>(Get32(p + 4)));
    if (!IsWorldPosition(lat, lon))
        return false;
    point.lat = lat;
    point.lon = lon;
    return true;
}

// Display mode 1 (symbol only) is 1 on every format; anything else is the
// format's "symbol with name".
unsigned DisplayToWire(const Waypoint& point, unsigned withName)
{
    return point.displayMode == 1 ? 1u : withName;
}

// The formats use different values for "symbol with name", such as 0 in D103 and 3 in D104, so
// everything except 1 maps to the same -1.
std::int16_t DisplayFromWire(unsigned value)
{
    return value == 1 ? 1 : -1;
}

// Cuts toward zero to whole metres: -12.7 becomes -12, stored as F4 FF. The range test is written
// as a negation so that NaN fails it too and becomes 0; converting a value outside the 16-bit
// range would be undefined.
void PutSmallAltitude(std::vector<std::uint8_t>& out, std::size_t at, const Waypoint& point)
{
    double metres = point.HasElevation() ? std::trunc(point.elevation) : 0.0;
    if (!(metres >= -32768.0 && metres <= 32767.0))
        metres = 0.0;
    Put16(out, at, static_cast<unsigned>(static_cast<std::int16_t>(metres)) & 0xFFFFu);
}

// The 58 bytes with which D101 to D103, D107 and D151 to D155 also begin: name at 0, position at
// 6, comment at 18. Bytes 14 to 17 stay zero.
void PutD100(std::vector<std::uint8_t>& out, const Waypoint& point)
{
    PutFixed(out, 0, 6, point.name);
    PutPosition(out, 6, point);
    PutFixed(out, 18, 40, point.comment);
}

// The whole record for most formats, but for D108 to D110 only the fixed part, after which the
// texts follow. 0 marks an unknown format, which is how IsWaypointFormat, EncodeWaypoint and
// DecodeWaypoint recognise one.
std::size_t FormatSize(int format)
{
    switch (format) {
    case 100: return 58;
    case 101: return 63;
    case 102: return 64;
    case 103: return 60;
    case 104: return 65;
    case 105: return 138;
    case 106: return 152;
    case 107: return 65;
    case 108: return 48;
    case 109: return 52;
    case 110: return 62;
    case 150: return 115;
    case 151:
    case 152: return 124;
    case 154: return 126;
    case 155: return 127;
    default: return 0;
    }
}

// The name of a fixed field that holds a NUL-terminated string.
std::wstring GetFixedString(const std::uint8_t* p, std::size_t length)
{
    // Cutting at the first NUL comes before GetFixed, which trims only the end and would keep any
    // bytes left over behind the NUL. A field without NUL is used in full.
    const void* nul = std::memchr(p, 0, length);
    const std::size_t n = nul != nullptr ? static_cast<std::size_t>(static_cast<const std::uint8_t*>(nul) - p) : length;
    return GetFixed(p, n);
}

} // namespace

bool IsWaypointFormat(int format)
{
    return FormatSize(format) != 0;
}

// Loses detail for numbers not listed: 8196 gives 15 and comes back as 8196, while 150 gives 10
// and comes back as 178.
int SymbolNumberToCode(int number)
{
    for (const CodePair& pair : kSymbolCodes) {
        if (pair.number == number)
            return pair.code;
    }
    return 10;
}

int SymbolCodeToNumber(int code)
{
    for (const CodePair& pair : kSymbolCodes) {
        if (pair.code == code)
            return pair.number;
    }
    return DefaultSymbol;
}

// Writes the low 16 bits only, into bytes that must already exist: 0x1234 is stored as 34 12.
void Put16(std::vector<std::uint8_t>& out, std::size_t at, unsigned value)
{
    out[at] = static_cast<std::uint8_t>(value);
    out[at + 1] = static_cast<std::uint8_t>(value >> 8);
}

void Put32(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (8 * i));
}

// Copies the bit pattern with memcpy, since reading a float through an integer pointer would break
// the aliasing rules.
void PutFloat(std::vector<std::uint8_t>& out, std::size_t at, float value)
{
    std::uint32_t bits = 0;
    std::memcpy(&bits, &value, 4);
    Put32(out, at, bits);
}

unsigned Get16(const std::uint8_t* p)
{
    return static_cast<unsigned>(p[0] | p[1] << 8);
}

std::uint32_t Get32(const std::uint8_t* p)
{
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

float GetFloat(const std::uint8_t* p)
{
    const std::uint32_t bits = Get32(p);
    float value = 0;
    std::memcpy(&value, &bits, 4);
    return value;
}

// Converts first, so that length counts bytes on the wire. Only a-z change case; accented letters
// stay as they are. "ab" in a field of 6 becomes 41 42 00 00 00 00, and a text that fills the
// field has no NUL.
void PutFixed(std::vector<std::uint8_t>& out, std::size_t at, std::size_t length, const std::wstring& text)
{
    const std::string ansi = WideToAnsiString(text);
    for (std::size_t i = 0; i < length; ++i) {
        std::uint8_t c = i < ansi.size() ? static_cast<std::uint8_t>(ansi[i]) : 0;
        if (c >= 'a' && c <= 'z')
            c = static_cast<std::uint8_t>(c - 'a' + 'A');
        out[at + i] = c;
    }
}

std::wstring GetFixed(const std::uint8_t* p, std::size_t length)
{
    // Masking with 0xDF clears bit 0x20, so one test matches both the zero byte and the space.
    // Blanks at the start or inside the text stay, and a field of blanks gives an empty string.
    while (length > 0 && (p[length - 1] & 0xDF) == 0)
        --length;
    return AnsiToWideString(std::string_view(reinterpret_cast<const char*>(p), length));
}

std::vector<std::wstring> GetStrings(const std::uint8_t* data, std::size_t size, std::size_t from)
{
    std::vector<std::wstring> strings;
    std::size_t at = from;
    while (at < size && strings.size() < 6) {
        const void* nul = std::memchr(data + at, 0, size - at);
        const std::size_t end = nul != nullptr ? static_cast<std::size_t>(static_cast<const std::uint8_t*>(nul) - data) : size;
        strings.push_back(AnsiToWideString(std::string_view(reinterpret_cast<const char*>(data + at), end - at)));
        // Steps over the NUL. After a last string without one, at passes size and the loop ends; a
        // NUL as the very last byte adds no extra empty string.
        at = end + 1;
    }
    return strings;
}

void AppendString(std::vector<std::uint8_t>& out, const std::wstring& text)
{
    const std::string ansi = WideToAnsiString(text);
    // A NUL inside the text would end it early on the device.
    for (const char c : ansi) {
        if (c == '\0')
            break;
        out.push_back(static_cast<std::uint8_t>(c));
    }
    out.push_back(0);
}

// The limit of 1.0e7 lies far below the 1.0e24 where IsWireValue stops, so an elevation that is
// sent as a value also reads back as one.
float AltitudeToWire(double elevation)
{
    if (!HasValue(elevation) || !std::isfinite(elevation) || std::fabs(elevation) > 1.0e7)
        return NoFloat;
    return static_cast<float>(elevation);
}

bool IsWireValue(float value)
{
    // Compares with a bound below NoFloat instead of testing for equality, so a marker that
    // differs slightly from 1.0e25 still counts as not set.
    return std::isfinite(value) && std::fabs(value) < 1.0e24f;
}

std::uint32_t TimeToWire(std::int64_t time)
{
    // Both limits are strict because 0 and 0xFFFFFFFF mean "no time" to TimeFromWire. The earliest
    // time that can be sent is 631065601, as 1.
    if (time <= TimeOffset || time - TimeOffset >= 0xFFFFFFFF)
        return 0;
    return static_cast<std::uint32_t>(time - TimeOffset);
}

std::int64_t TimeFromWire(std::uint32_t time)
{
    return time == 0 || time == 0xFFFFFFFFu ? 0 : static_cast<std::int64_t>(time) + TimeOffset;
}

bool EncodeWaypoint(int format, const Waypoint& point, std::uint32_t maxData, std::vector<std::uint8_t>& record)
{
    const std::size_t size = FormatSize(format);
    if (size == 0)
        return false;
    record.assign(size, 0);
    const int number = SymbolNumber(point);
    // D101 has one byte for the symbol. A larger number falls back to the default, because cutting
    // it would name another symbol: 8196 would turn into 4.
    const unsigned byteSymbol = number > 255 ? static_cast<unsigned>(DefaultSymbol) : static_cast<unsigned>(number);
    switch (format) {
    case 100:
        PutD100(record, point);
        break;
    case 101:
        PutD100(record, point);
        record[62] = static_cast<std::uint8_t>(byteSymbol);
        break;
    case 102:
        PutD100(record, point);
        Put16(record, 62, static_cast<unsigned>(number));
        break;
    // The two formats agree up to byte 59; D107 adds a float at 60, sent as not set.
    case 103:
    case 107:
        PutD100(record, point);
        record[58] = static_cast<std::uint8_t>(SymbolNumberToCode(number));
        record[59] = static_cast<std::uint8_t>(DisplayToWire(point, 0));
        if (format == 107)
            PutFloat(record, 60, NoFloat);
        break;
    case 104:
        PutFixed(record, 0, 6, point.name);
        PutPosition(record, 6, point);
        PutFloat(record, 58, NoFloat);
        Put16(record, 62, static_cast<unsigned>(number));
        record[64] = static_cast<std::uint8_t>(DisplayToWire(point, 3));
        break;
    case 105:
        PutPosition(record, 0, point);
        Put16(record, 8, static_cast<unsigned>(number));
        PutFixed(record, 10, 128, point.name);
        break;
    case 106:
        PutPosition(record, 14, point);
        Put16(record, 22, static_cast<unsigned>(number));
        PutFixed(record, 24, 128, point.name);
        break;
    case 108:
    case 109:
    case 110: {
        const unsigned display = DisplayToWire(point, 0);
        if (format == 108) {
            record[1] = 255;
            record[2] = static_cast<std::uint8_t>(display);
            record[3] = 0x60;
        } else {
            record[0] = 1;
            // The display value sits above five low bits that are all set: 0 gives 0x1F and 1
            // gives 0x3F. DecodeWaypoint shifts right by 5 to get it back.
            record[2] = static_cast<std::uint8_t>(display * 32 + 31);
            record[3] = format == 109 ? 0x70 : 0x80;
            Put32(record, 48, 0xFFFFFFFFu);
        }
        Put16(record, 4, static_cast<unsigned>(number));
        PutPosition(record, 24, point);
        PutFloat(record, 32, AltitudeToWire(point.elevation));
        PutFloat(record, 36, NoFloat);
        PutFloat(record, 40, NoFloat);
        if (format == 110) {
            PutFloat(record, 52, NoFloat);
            Put32(record, 56, 0xFFFFFFFFu);
        }
        AppendString(record, point.name);
        AppendString(record, point.comment);
        // The name comes first, so a long comment is what gets cut. With maxData 255, a D108
        // record has 207 bytes left for both texts and their NULs.
        if (record.size() > maxData)
            record.resize(maxData);
        break;
    }
    case 150:
        PutFixed(record, 0, 6, point.name);
        PutPosition(record, 9, point);
        PutSmallAltitude(record, 17, point);
        PutFixed(record, 75, 40, point.comment);
        break;
    // These share the D100 start and the altitude at 118. D154 and D155 add the symbol at 124, and
    // D155 the display mode at 126.
    case 151:
    case 152:
    case 154:
    case 155:
        PutD100(record, point);
        PutSmallAltitude(record, 118, point);
        if (format >= 154)
            Put16(record, 124, static_cast<unsigned>(number));
        if (format == 155)
            record[126] = static_cast<std::uint8_t>(DisplayToWire(point, 3));
        break;
    default:
        return false;
    }
    return true;
}

// Accepts records longer than the format needs, since D108 to D110 carry their texts there. Fields
// that a format lacks, or marks as not set, keep the values the caller's point already had.
bool DecodeWaypoint(int format, const std::uint8_t* data, std::size_t size, Waypoint& point)
{
    const std::size_t need = FormatSize(format);
    if (need == 0 || size < need)
        return false;
    switch (format) {
    case 100:
    case 101:
    case 102:
    case 103:
    case 107:
    case 151:
    case 152:
    case 154:
    case 155:
        if (!GetPosition(data + 6, point))
            return false;
        point.name = GetFixed(data, 6);
        if (format != 102 && format != 103 && format != 107)
            point.comment = GetFixed(data + 18, 40);
        if (format == 101)
            point.symbol = static_cast<std::int16_t>(SymbolIndex(data[62]));
        else if (format == 102)
            point.symbol = static_cast<std::int16_t>(SymbolIndex(static_cast<int>(Get16(data + 62))));
        else if (format == 103 || format == 107) {
            point.symbol = static_cast<std::int16_t>(SymbolIndex(SymbolCodeToNumber(data[58])));
            point.displayMode = DisplayFromWire(data[59]);
        } else if (format >= 151) {
            // The cast to 16 signed bits restores depths: FFF4 reads as -12. This field has no
            // "not set" marker, so a point sent without elevation comes back with 0.
            point.elevation = static_cast<std::int16_t>(Get16(data + 118));
            if (format >= 154)
                point.symbol = static_cast<std::int16_t>(SymbolIndex(static_cast<int>(Get16(data + 124))));
            if (format == 155)
                point.displayMode = DisplayFromWire(data[126]);
        }
        return true;
    case 104:
        if (!GetPosition(data + 6, point))
            return false;
        point.name = GetFixed(data, 6);
        point.symbol = static_cast<std::int16_t>(SymbolIndex(static_cast<int>(Get16(data + 62))));
        point.displayMode = DisplayFromWire(data[64]);
        return true;
    case 105:
        if (!GetPosition(data, point))
            return false;
        point.symbol = static_cast<std::int16_t>(SymbolIndex(static_cast<int>(Get16(data + 8))));
        point.name = GetFixedString(data + 10, 128);
        return true;
    case 106:
        if (!GetPosition(data + 14, point))
            return false;
        point.symbol = static_cast<std::int16_t>(SymbolIndex(static_cast<int>(Get16(data + 22))));
        point.name = GetFixedString(data + 24, 128);
        return true;
    case 108:
    case 109:
    case 110: {
        if (!GetPosition(data + 24, point))
            return false;
        const float altitude = GetFloat(data + 32);
        // A float marked as not set leaves the elevation alone instead of storing 1.0e25 metres.
        if (IsWireValue(altitude))
            point.elevation = altitude;
        point.symbol = static_cast<std::int16_t>(SymbolIndex(static_cast<int>(Get16(data + 4))));
        point.displayMode = DisplayFromWire(format == 108 ? data[2] : (data[2] >> 5) & 3u);
        // The offsets equal FormatSize of each format. A record that ends there yields no strings,
        // and of several only the first two are used.
        const std::vector<std::wstring> texts = GetStrings(data, size, format == 108 ? 48 : format == 109 ? 52 : 62);
        if (!texts.empty())
            point.name = texts[0];
        if (texts.size() > 1)
            point.comment = texts[1];
        return true;
    }
    case 150:
        if (!GetPosition(data + 9, point))
            return false;
        point.name = GetFixed(data, 6);
        point.elevation = static_cast<std::int16_t>(Get16(data + 17));
        point.comment = GetFixedString(data + 75, 40);
        return true;
    default:
        return false;
    }
}

} // namespace GarminRecords
