#include "geo/calc/CoordinateParse.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cwchar>
#include <iterator>

namespace {

constexpr double Pi = 3.14159265358979323846;
constexpr double Wgs84A = 6378137.0;
constexpr double Wgs84Rf = 298.257223563;

// Digits beyond this many behind the decimal separator are dropped.
constexpr int MaxFractionDigits = 9;

wchar_t Upper(wchar_t c)
{
    return c >= L'a' && c <= L'z' ? static_cast<wchar_t>(c - L'a' + L'A') : c;
}

std::wstring UpperCopy(const std::wstring& text)
{
    std::wstring upper(text);
    for (wchar_t& c : upper)
        c = Upper(c);
    return upper;
}

bool IsDigit(wchar_t c)
{
    return c >= L'0' && c <= L'9';
}

bool IsBlank(wchar_t c)
{
    return c == L' ' || c == L'\t';
}

bool IsMinuteSymbol(wchar_t c)
{
    return c == L'\'' || c == L'`' || c == 0x00B4 || c == 0x02B9 || c == 0x2018 || c == 0x2019 || c == 0x2032 ||
           c == 0x2035;
}

bool IsSecondSymbol(wchar_t c)
{
    return c == L'"' || c == 0x02BA || c == 0x201C || c == 0x201D || c == 0x2033 || c == 0x2036;
}

// ---- latitude/longitude notations ------------------------------------------

enum class Kind { Sign, Float, Integer, LatHemisphere, LonHemisphere, Separator, Degree, Minute, Second, End, Invalid };

struct Token {
    Kind kind = Kind::Invalid;
    double value = 0.0;
};

// An unsigned number from pos: digits and at most one decimal separator.
// An over-long number gives a huge value (or infinity), never an overflow:
// the range checks turn it away.
Token ReadNumber(const std::wstring& text, std::size_t& pos, wchar_t decimal)
{
    double whole = 0.0;
    double fraction = 0.0;
    double scale = 1.0;
    int fractionDigits = 0;
    bool digits = false;
    bool separator = false;
    while (pos < text.size()) {
        const wchar_t c = text[pos];
        if (IsDigit(c)) {
            digits = true;
            if (!separator)
                whole = whole * 10.0 + (c - L'0');
            else if (fractionDigits < MaxFractionDigits) {
                fraction = fraction * 10.0 + (c - L'0');
                scale *= 10.0;
                ++fractionDigits;
            }
        } else if (c == decimal) {
            if (separator)
                return {Kind::Invalid, 0.0};
            separator = true;
        } else {
            break;
        }
        ++pos;
    }
    if (!digits)
        return {Kind::Invalid, 0.0};
    return {separator ? Kind::Float : Kind::Integer, whole + fraction / scale};
}

Token NextToken(const std::wstring& text, std::size_t& pos, wchar_t decimal)
{
    while (pos < text.size() && IsBlank(text[pos]))
        ++pos;
    if (pos >= text.size())
        return {Kind::End, 0.0};
    const wchar_t c = text[pos];
    if (IsDigit(c) || c == L'.')
        return ReadNumber(text, pos, decimal);
    ++pos;
    switch (c) {
    case L'+': return {Kind::Sign, 1.0};
    case L'-': return {Kind::Sign, -1.0};
    case L'N': return {Kind::LatHemisphere, 1.0};
    case L'S': return {Kind::LatHemisphere, -1.0};
    case L'E':
    case L'O': return {Kind::LonHemisphere, 1.0};
    case L'W': return {Kind::LonHemisphere, -1.0};
    case L',':
    case L';': return {Kind::Separator, 0.0};
    case 0x00B0: return {Kind::Degree, 0.0};
    default: break;
    }
    if (IsSecondSymbol(c))
        return {Kind::Second, 0.0};
    if (IsMinuteSymbol(c)) {
        // Two equal minute symbols in a row stand for the second symbol.
        if (pos < text.size() && text[pos] == c) {
            ++pos;
            return {Kind::Second, 0.0};
        }
        return {Kind::Minute, 0.0};
    }
    return {Kind::Invalid, 0.0};
}

struct Notation {
    const wchar_t* pattern;
    const wchar_t* latitudeFormat;
    const wchar_t* longitudeFormat;
};

// Pattern letters: + sign, f float (an integer serves), i integer, n and e
// hemisphere letters, "," the separator between latitude and longitude, and
// the degree, minute and second symbols.
constexpr Notation Notations[] = {
    {L"+f,+f", L"%.8c", L"%.8c"},
    {L"nf,ef", L"%H %011.8d", L"%H %012.8d"},
    {L"fn,fe", L"%011.8d %H", L"%012.8d %H"},
    {L"+f\u00b0,+f\u00b0", L"%.8c\u00b0", L"%.8c\u00b0"},
    {L"nf\u00b0,ef\u00b0", L"%H %011.8d\u00b0", L"%H %012.8d\u00b0"},
    {L"f\u00b0n,f\u00b0e", L"%011.8d\u00b0 %H", L"%012.8d\u00b0 %H"},
    {L"+if,+if", L"%+03C %07.4m", L"%+04C %07.4m"},
    {L"nif,eif", L"%H %02D %07.4m", L"%H %03D %07.4m"},
    {L"ifn,ife", L"%02D %07.4m %H", L"%03D %07.4m %H"},
    {L"+i\u00b0f',+i\u00b0f'", L"%+03C\u00b0%07.4m'", L"%+04C\u00b0%07.4m'"},
    {L"ni\u00b0f',ei\u00b0f'", L"%H %02D\u00b0%07.4m'", L"%H %03D\u00b0%07.4m'"},
    {L"i\u00b0f'n,i\u00b0f'e", L"%02D\u00b0%07.4m' %H", L"%03D\u00b0%07.4m' %H"},
    {L"+iii,+iii", L"%+03C %02M %02S", L"%+04C %02M %02S"},
    {L"niii,eiii", L"%H %02D %02M %02S", L"%H %03D %02M %02S"},
    {L"iiin,iiie", L"%02D %02M %02S %H", L"%03D %02M %02S %H"},
    {L"+iif,+iif", L"%+03C %02M %05.2s", L"%+04C %02M %05.2s"},
    {L"niif,eiif", L"%H %02D %02M %05.2s", L"%H %03D %02M %05.2s"},
    {L"iifn,iife", L"%02D %02M %05.2s %H", L"%03D %02M %05.2s %H"},
    {L"+i\u00b0i'f\",+i\u00b0i'f\"", L"%+03C\u00b0%02M'%05.2s\"", L"%+04C\u00b0%02M'%05.2s\""},
    {L"ni\u00b0i'f\",ei\u00b0i'f\"", L"%H %02D\u00b0%02M'%05.2s\"", L"%H %03D\u00b0%02M'%05.2s\""},
    {L"i\u00b0i'f\"n,i\u00b0i'f\"e", L"%02D\u00b0%02M'%05.2s\" %H", L"%03D\u00b0%02M'%05.2s\" %H"},
    {L"+i\u00b0i'f,+i\u00b0i'f", L"%+03C\u00b0%02M'%05.2s", L"%+04C\u00b0%02M'%05.2s"},
    {L"ni\u00b0i'f,ei\u00b0i'f", L"%H %02D\u00b0%02M'%05.2s", L"%H %03D\u00b0%02M'%05.2s"},
    {L"i\u00b0i'fn,i\u00b0i'fe", L"%02D\u00b0%02M'%05.2s %H", L"%03D\u00b0%02M'%05.2s %H"},
};

// One half of a notation: its sign and up to three numbers.
struct Half {
    double sign = 1.0;
    double numbers[3] = {0.0, 0.0, 0.0};
    int count = 0;

    // Degrees from the numbers; false when a value is out of range. Decimal
    // minutes that end the half may be 60, as whole seconds may: texts of
    // earlier versions round minutes a hair short of a whole degree up to
    // 60.0000 without carrying them.
    bool Value(double limit, double& value) const
    {
        const double d = numbers[0];
        const double m = numbers[1];
        const double s = numbers[2];
        const bool minutesInRange = m < 60.0 || (count == 2 && m == 60.0);
        if (!(sign >= -1.0 && sign <= 1.0 && d >= 0.0 && d <= 180.0 && m >= 0.0 && minutesInRange && s >= 0.0 &&
              s <= 60.0))
            return false;
        value = d + m / 60.0 + s / 3600.0;
        if (sign < 0.0)
            value = -value;
        return value >= -limit && value <= limit;
    }
};

bool MatchVariant(const std::wstring& upper, const wchar_t* pattern, wchar_t decimal, bool withSeparator,
                  Half halves[2])
{
    std::size_t pos = 0;
    Token token = NextToken(upper, pos, decimal);
    int half = 0;
    for (const wchar_t* p = pattern; *p != L'\0'; ++p) {
        const wchar_t letter = *p;
        Half& h = halves[half];
        Kind expected = Kind::Invalid;
        switch (letter) {
        case L'+':
        case L'n':
        case L'e':
            expected = letter == L'+' ? Kind::Sign : (letter == L'n' ? Kind::LatHemisphere : Kind::LonHemisphere);
            // A missing sign or hemisphere counts as plus, north or east.
            if (token.kind == expected) {
                h.sign = token.value;
                token = NextToken(upper, pos, decimal);
            } else {
                h.sign = 1.0;
            }
            continue;
        case L'f':
        case L'i':
            if (token.kind == Kind::Integer || (letter == L'f' && token.kind == Kind::Float)) {
                if (h.count >= 3)
                    return false;
                h.numbers[h.count++] = token.value;
                token = NextToken(upper, pos, decimal);
                continue;
            }
            return false;
        case L',':
            half = 1;
            if (!withSeparator)
                continue;
            expected = Kind::Separator;
            break;
        case 0x00B0: expected = Kind::Degree; break;
        case L'\'': expected = Kind::Minute; break;
        case L'"': expected = Kind::Second; break;
        default: return false;
        }
        if (token.kind != expected)
            return false;
        token = NextToken(upper, pos, decimal);
    }
    return token.kind == Kind::End;
}

// ---- UTM -------------------------------------------------------------------

constexpr wchar_t BandLetters[] = L"CDEFGHJKLMNPQRSTUVWX";

enum class UtmKind { Integer, Float, Letter, End, Invalid };

struct UtmToken {
    UtmKind kind = UtmKind::Invalid;
    double value = 0.0;
    wchar_t letter = 0;
};

UtmToken NextUtmToken(const std::wstring& text, std::size_t& pos)
{
    while (pos < text.size() && IsBlank(text[pos]))
        ++pos;
    if (pos >= text.size())
        return {UtmKind::End, 0.0, 0};
    const wchar_t c = text[pos];
    if (IsDigit(c) || c == L'.') {
        const Token number = ReadNumber(text, pos, L'.');
        if (number.kind == Kind::Invalid)
            return {UtmKind::Invalid, 0.0, 0};
        return {number.kind == Kind::Float ? UtmKind::Float : UtmKind::Integer, number.value, 0};
    }
    ++pos;
    // wcschr finds the terminator too: a NUL in the text is no letter.
    if (c != L'\0' && std::wcschr(BandLetters, c) != nullptr)
        return {UtmKind::Letter, 0.0, c};
    return {UtmKind::Invalid, 0.0, 0};
}

// The index of a band letter in BandLetters; -1 for any other character.
int BandIndex(wchar_t letter)
{
    const wchar_t* found = letter == L'\0' ? nullptr : std::wcschr(BandLetters, letter);
    return found == nullptr ? -1 : static_cast<int>(found - BandLetters);
}

// How far a reference may lie outside its band and zone, in degrees: a
// reference rounded at the edge of its band, or written in the zone beside
// the one its position belongs to (maps near a zone border often are), is
// still taken.
constexpr double BandSlack = 0.001;
constexpr double ZoneSlack = 1.0;

// The latitudes of a band: 8 degrees each from 80 S, the last (X) 12. The
// outer bands reach half a degree further, to 80.5 S and 84.5 N, as far as
// references are written (LatLonToUtm).
bool InBand(double latitude, int band)
{
    const double south = band == 0 ? -80.5 : -80.0 + 8.0 * band;
    const double north = band == 19 ? 84.5 : -80.0 + 8.0 * band + 8.0;
    return latitude >= south - BandSlack && latitude <= north + BandSlack;
}

// The longitudes of a zone: 6 degrees each from 180 W, with the wider zones
// of southern Norway (32V) and Svalbard (31X, 33X, 35X, 37X) taken too.
bool InZone(double longitude, int zone, int band)
{
    double west = -180.0 + 6.0 * (zone - 1);
    double east = west + 6.0;
    if (band == 17 && zone == 32) { // V
        west = 3.0;
    } else if (band == 19 && zone >= 31 && zone <= 37 && zone % 2 == 1) { // X
        west = std::min(west, zone == 31 ? 0.0 : 12.0 * (zone - 31) / 2.0 - 3.0);
        east = std::max(east, zone == 37 ? 42.0 : 12.0 * (zone - 31) / 2.0 + 9.0);
    }
    return longitude >= west - ZoneSlack && longitude <= east + ZoneSlack;
}

} // namespace

bool ParseLatLonText(const std::wstring& text, ParsedPosition& position)
{
    const std::wstring upper = UpperCopy(text);
    for (const Notation& notation : Notations) {
        for (int variant = 0; variant < 4; ++variant) {
            const wchar_t decimal = (variant & 1) == 0 ? L'.' : L',';
            const bool withSeparator = variant < 2;
            Half halves[2];
            if (!MatchVariant(upper, notation.pattern, decimal, withSeparator, halves))
                continue;
            double latitude = 0.0;
            double longitude = 0.0;
            if (!halves[0].Value(90.0, latitude) || !halves[1].Value(180.0, longitude))
                continue;
            position.latitude = latitude;
            position.longitude = longitude;
            position.latitudeFormat = notation.latitudeFormat;
            position.longitudeFormat = notation.longitudeFormat;
            return true;
        }
    }
    return false;
}

bool ParseGeoref(const std::wstring& text, double& latitude, double& longitude)
{
    static const wchar_t* const first = L"ABCDEFGHJKLMNPQRSTUVWXYZ";
    static const wchar_t* const second = L"ABCDEFGHJKLM";
    static const wchar_t* const degrees = L"ABCDEFGHJKLMNPQ";
    std::size_t pos = 0;
    std::size_t end = text.size();
    while (end > 0 && IsBlank(text[end - 1]))
        --end;
    while (pos < end && IsBlank(text[pos]))
        ++pos;
    if (end - pos < 4)
        return false;
    auto index = [](const wchar_t* letters, wchar_t c) -> int {
        if (c == L'\0')
            return -1;
        const wchar_t* found = std::wcschr(letters, c);
        return found == nullptr ? -1 : static_cast<int>(found - letters);
    };
    const int lonBand = index(first, text[pos]);
    const int latBand = index(second, text[pos + 1]);
    const int lonDegree = index(degrees, text[pos + 2]);
    const int latDegree = index(degrees, text[pos + 3]);
    if (lonBand < 0 || latBand < 0 || lonDegree < 0 || latDegree < 0)
        return false;
    pos += 4;
    std::wstring digits;
    for (; pos < end; ++pos) {
        const wchar_t c = text[pos];
        if (IsDigit(c)) {
            digits += c;
            if (digits.size() > 10)
                return false;
        } else if (c == L'S' || c == L'X' || c == L'R' || c == L'H') {
            break;
        } else {
            return false;
        }
    }
    const std::size_t count = digits.size();
    if (count != 4 && count != 6 && count != 8 && count != 10)
        return false;
    const std::size_t half = count / 2;
    // Two digits of whole minutes, then tenths, hundredths and thousandths.
    auto minutes = [&](std::size_t from) {
        double value = 0.0;
        double scale = 10.0;
        for (std::size_t i = 0; i < half; ++i) {
            value += (digits[from + i] - L'0') * scale;
            scale /= 10.0;
        }
        return value;
    };
    const double lonMinutes = minutes(0);
    const double latMinutes = minutes(half);
    if (lonMinutes >= 60.0 || latMinutes >= 60.0)
        return false;
    longitude = -180.0 + 15.0 * lonBand + lonDegree + lonMinutes / 60.0;
    latitude = -90.0 + 15.0 * latBand + latDegree + latMinutes / 60.0;
    return true;
}

bool UtmToLatLon(double northing, double easting, int bandIndex, int zone, double a, double rf, double& latitude,
                 double& longitude)
{
    if (zone < 1 || zone > 60 || bandIndex < 0 || bandIndex > 19)
        return false;
    if (!std::isfinite(northing) || !std::isfinite(easting) || !(a > 0.0) || !(rf > 1.0))
        return false;
    constexpr double k0 = 0.9996;
    const double e2 = (2.0 - 1.0 / rf) / rf;
    const double ep2 = e2 / (1.0 - e2);
    const MeridianArcSeries series(e2);
    const double lambda0 = (6.0 * zone - 183.0) * Pi / 180.0;
    const double y = (bandIndex >= 10 ? northing : northing - 10000000.0) / a;
    const double x = (easting - 500000.0) / a;

    // Footpoint latitude: the latitude whose meridian arc is the northing.
    // A northing of more than half a meridian from the equator names no
    // position (the series would answer a pole for it).
    double phi = y / k0;
    if (std::fabs(phi) > Pi)
        return false;
    bool converged = false;
    for (int i = 0; i < 20; ++i) {
        const double sinPhi = std::sin(phi);
        const double w = std::sqrt(1.0 - e2 * sinPhi * sinPhi);
        const double step = (MeridianArc(series, a, phi) / a - y / k0) * w * w * w / (1.0 - e2);
        phi -= step;
        if (std::fabs(step) < 1e-14) {
            converged = true;
            break;
        }
    }
    if (!converged || !std::isfinite(phi))
        return false;
    if (std::fabs(phi) >= Pi / 2.0) {
        latitude = y < 0.0 ? -90.0 : 90.0;
        longitude = lambda0 * 180.0 / Pi;
        return true;
    }
    const double sinPhi = std::sin(phi);
    const double cosPhi = std::cos(phi);
    const double tanPhi = std::tan(phi);
    const double w2 = 1.0 - e2 * sinPhi * sinPhi;
    const double t = std::fabs(cosPhi) <= 1e-10 ? 0.0 : tanPhi * tanPhi;
    const double c = ep2 * cosPhi * cosPhi;
    const double d = x * std::sqrt(w2) / k0;
    const double d2 = d * d;
    const double lambda = lambda0 + (d - (1.0 + 2.0 * t + c) * d2 * d / 6.0 +
                                     (5.0 + 28.0 * t + 24.0 * t * t + 6.0 * c + 8.0 * t * c) * d2 * d2 * d / 120.0 -
                                     (61.0 + 662.0 * t + 1320.0 * t * t + 720.0 * t * t * t) * d2 * d2 * d2 * d /
                                         5040.0) /
                                        cosPhi;
    const double lat =
        phi - w2 * tanPhi / (1.0 - e2) * (d2 / 2.0) *
                  (1.0 - (5.0 + 3.0 * t + c - 4.0 * c * c - 9.0 * c * t) * d2 / 12.0 +
                   (61.0 + 90.0 * t + 46.0 * c + 45.0 * t * t - 252.0 * c * t) * d2 * d2 / 360.0 -
                   (1385.0 + 3633.0 * t + 4095.0 * t * t + 1574.0 * t * t * t) * d2 * d2 * d2 / 20160.0);
    latitude = lat * 180.0 / Pi;
    longitude = lambda * 180.0 / Pi;
    return std::isfinite(latitude) && std::isfinite(longitude);
}

bool ParseUtm(const std::wstring& text, ParsedPosition& position)
{
    const std::wstring upper = UpperCopy(text);
    // Token kinds: i zone, c a letter, f a number (an integer serves).
    static const wchar_t* const patterns[] = {L"icff", L"icfcfc", L"iccfcf"};
    for (const wchar_t* pattern : patterns) {
        std::size_t pos = 0;
        double numbers[3] = {};
        wchar_t letters[3] = {};
        int numberCount = 0;
        int letterCount = 0;
        bool matched = true;
        for (const wchar_t* p = pattern; *p != L'\0' && matched; ++p) {
            const UtmToken token = NextUtmToken(upper, pos);
            if (*p == L'c' && token.kind == UtmKind::Letter)
                letters[letterCount++] = token.letter;
            else if ((*p == L'i' && token.kind == UtmKind::Integer) ||
                     (*p == L'f' && (token.kind == UtmKind::Integer || token.kind == UtmKind::Float)))
                numbers[numberCount++] = token.value;
            else
                matched = false;
        }
        if (!matched || NextUtmToken(upper, pos).kind != UtmKind::End)
            continue;
        double easting = numbers[1];
        double northing = numbers[2];
        if (letterCount == 3) {
            if (letters[1] == L'N' && letters[2] == L'E')
                std::swap(easting, northing);
            else if (letters[1] != L'E' || letters[2] != L'N')
                return false;
        }
        const double zone = numbers[0];
        if (!(zone >= 1.0 && zone <= 60.0))
            return false;
        const int band = BandIndex(letters[0]);
        if (band < 0)
            return false;
        // No zone reaches eastings beyond 0 to 1000 km, nor northings beyond
        // the pole's 10000 km (UTM ends at 84 N and 80 S anyway).
        if (!(easting >= 0.0 && easting <= 1000000.0) || !(northing >= 0.0 && northing <= 10000000.0))
            return false;
        double latitude = 0.0;
        double longitude = 0.0;
        if (!UtmToLatLon(northing, easting, band, static_cast<int>(zone), Wgs84A, Wgs84Rf, latitude, longitude))
            return false;
        // The band letter and the zone must hold the position the numbers
        // give: a northing outside its band (or beyond the end of written
        // references at 84.5 N and 80.5 S) or an easting outside its zone is
        // a typing error.
        if (!InBand(latitude, band) || !InZone(longitude, static_cast<int>(zone), band))
            return false;
        NormalizeLatLon(latitude, longitude);
        position.latitude = latitude;
        position.longitude = longitude;
        position.latitudeFormat = L"%U";
        position.longitudeFormat = L"%Z";
        return true;
    }
    return false;
}

bool ParsePosition(const std::wstring& text, ParsedPosition& position)
{
    position = ParsedPosition();
    ParsedPosition parsed;
    if (ParseLatLonText(text, parsed)) {
        position = parsed;
        return true;
    }
    if (ParseGeoref(text, parsed.latitude, parsed.longitude)) {
        parsed.latitudeFormat = L"%G";
        parsed.longitudeFormat = L"%Z";
        position = parsed;
        return true;
    }
    if (ParseUtm(text, parsed)) {
        position = parsed;
        return true;
    }
    return false;
}
