#include "geo/calc/CoordinateText.h"

#include "geo/base/CNumericScope.h"

#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <iterator>
#include <limits>
#include <locale.h>
#include <string>

namespace {

constexpr double Pi = 3.14159265358979323846;
constexpr wchar_t CodeLetters[] = L"HDMSChdmscpGUZ%";
constexpr wchar_t PrintfLetters[] = L"iouxXeEfgGnp";

// printf of one value in the "C" number format, whatever the process locale.
std::wstring PrintC(const char* spec, ...)
{
    const CNumericScope numbers;
    char small[128];
    std::va_list args;
    va_start(args, spec);
    std::va_list copy;
    va_copy(copy, args);
    const int length = std::vsnprintf(small, sizeof small, spec, args);
    va_end(args);
    std::string text;
    if (length >= static_cast<int>(sizeof small)) {
        text.resize(static_cast<std::size_t>(length) + 1);
        std::vsnprintf(text.data(), text.size(), spec, copy);
        text.resize(static_cast<std::size_t>(length));
    } else if (length > 0) {
        text.assign(small, static_cast<std::size_t>(length));
    }
    va_end(copy);
    return std::wstring(text.begin(), text.end());
}

// The flags, width and precision between "%" and the code letter as a printf
// spec for the conversion; false when they hold anything else (the code is
// then copied as it stands). Widths and precisions stay below 100.
bool MakeSpec(const std::wstring& between, char conversion, std::string& spec)
{
    spec = "%";
    std::size_t i = 0;
    while (i < between.size() && std::wcschr(L"-+ #0", between[i]) != nullptr)
        spec += static_cast<char>(between[i++]);
    int digits = 0;
    while (i < between.size() && between[i] >= L'0' && between[i] <= L'9') {
        if (++digits > 2)
            return false;
        spec += static_cast<char>(between[i++]);
    }
    if (i < between.size() && between[i] == L'.') {
        spec += static_cast<char>(between[i++]);
        digits = 0;
        while (i < between.size() && between[i] >= L'0' && between[i] <= L'9') {
            if (++digits > 2)
                return false;
            spec += static_cast<char>(between[i++]);
        }
    }
    // Length modifiers would not match the value passed: dropped.
    while (i < between.size() && std::wcschr(L"hlLqjzt", between[i]) != nullptr)
        ++i;
    if (i != between.size())
        return false;
    spec += conversion;
    return true;
}

// A whole number (a double without fraction) printed as printf's %d prints
// an int, for any size: the spec is one MakeSpec made for 'd'.
std::wstring PrintWhole(const std::string& spec, double whole)
{
    if (std::fabs(whole) < 2147483647.0)
        return PrintC(spec.c_str(), static_cast<int>(whole));
    std::string flags;
    std::size_t i = 1;
    while (i < spec.size() && std::strchr("-+ #0", spec[i]) != nullptr)
        flags += spec[i++];
    int width = 0;
    for (; i < spec.size() && spec[i] >= '0' && spec[i] <= '9'; ++i)
        width = width * 10 + (spec[i] - '0');
    int precision = -1;
    if (i < spec.size() && spec[i] == '.') {
        precision = 0;
        for (++i; i < spec.size() && spec[i] >= '0' && spec[i] <= '9'; ++i)
            precision = precision * 10 + (spec[i] - '0');
    }
    const std::wstring digitsText = PrintC("%.0f", std::fabs(whole));
    std::wstring digits = digitsText;
    if (precision > static_cast<int>(digits.size()))
        digits.insert(0, static_cast<std::size_t>(precision) - digits.size(), L'0');
    std::wstring sign;
    if (whole < 0.0)
        sign = L"-";
    else if (flags.find('+') != std::string::npos)
        sign = L"+";
    else if (flags.find(' ') != std::string::npos)
        sign = L" ";
    const std::size_t length = sign.size() + digits.size();
    const std::size_t pad = width > static_cast<int>(length) ? static_cast<std::size_t>(width) - length : 0;
    if (flags.find('-') != std::string::npos)
        return sign + digits + std::wstring(pad, L' ');
    if (flags.find('0') != std::string::npos && precision < 0)
        return sign + std::wstring(pad, L'0') + digits;
    return std::wstring(pad, L' ') + sign + digits;
}

} // namespace

MeridianArcSeries::MeridianArcSeries(double e2)
    : e2(e2)
{
    // w(i) = ((2i-1)!!)^2 e^(2i) / (4^i (i!)^2 (2i-1)); A0 = 1 - sum w(i), the
    // terms taken until one no longer changes the sum.
    double w[MaxTerms] = {};
    double ratio = 1.0; // ((2i-1)!!)^2 / (4^i (i!)^2), i.e. ((2i-1)!! / (2i)!!)^2
    double power = 1.0;
    double sum = 0.0;
    terms = 0;
    for (int i = 1; i <= MaxTerms; ++i) {
        const double q = (2.0 * i - 1.0) / (2.0 * i);
        ratio *= q * q;
        power *= e2;
        const double term = ratio * power / (2.0 * i - 1.0);
        if (1.0 - (sum + term) == 1.0 - sum)
            break;
        w[i - 1] = term;
        sum += term;
        terms = i;
    }
    a0 = 1.0 - sum;
    // c(k) = (sum of w(i) for i > k) * (2k)!! / (2k+1)!!
    double tail = sum;
    double factor = 1.0;
    for (int k = 0; k < terms; ++k) {
        if (k > 0) {
            tail -= w[k - 1];
            factor *= (2.0 * k) / (2.0 * k + 1.0);
        }
        c[k] = tail * factor;
    }
}

double MeridianArc(const MeridianArcSeries& series, double a, double phi)
{
    const double sinPhi = std::sin(phi);
    const double cosPhi = std::cos(phi);
    const double sin2 = sinPhi * sinPhi;
    // Horner over c(k) sin^(2k).
    double poly = 0.0;
    for (int k = series.terms - 1; k >= 0; --k)
        poly = poly * sin2 + series.c[k];
    return a * (series.a0 * phi - series.e2 * sinPhi * cosPhi / std::sqrt(1.0 - series.e2 * sin2) +
                sinPhi * cosPhi * poly);
}

namespace {

constexpr LatLonFormat LatLonFormats[] = {
    {L"user defined format", L"", L""},
    {L"decimal degrees", L"%.8c", L"%.8c"},
    {L"decimal degrees with permanent hemisphere sign", L"%+.8c", L"%+.8c"},
    {L"decimal degrees with hemisphere character", L"%011.8d %H", L"%012.8d %H"},
    {L"degrees and minutes", L"%C %07.4m", L"%C %07.4m"},
    {L"degrees and minutes with permanent hemisphere sign", L"%+03C %07.4m", L"%+04C %07.4m"},
    {L"degrees and minutes with hemisphere character", L"%02D %07.4m %H", L"%03D %07.4m %H"},
    {L"degrees, minutes and seconds", L"%02C %02M %05.2s", L"%03C %02M %05.2s"},
    {L"degrees, minutes and decimal seconds with permanent hemisphere sign", L"%+03C %02M %05.2s",
     L"%+04C %02M %05.2s"},
    {L"degrees, minutes and decimal seconds with hemisphere character", L"%02D %02M %05.2s %H",
     L"%03D %02M %05.2s %H"},
    {L"degrees, minutes and integer seconds with hemisphere character", L"%02D %02M %02S %H",
     L"%03D %02M %02S %H"},
    {L"degrees and minutes with hemisphere character and unit", L"%02D\u00b0 %07.4m' %H",
     L"%03D\u00b0 %07.4m' %H"},
    {L"degrees, minutes and seconds with hemisphere character and unit", L"%02D\u00b0 %02M' %02S\" %H",
     L"%03D\u00b0 %02M' %02S\" %H"},
    {L"World Geographic Reference System (GEOREF)", L"%G", L"%Z"},
    {L"Universal Transverse Mercator (UTM)", L"%U", L"%Z"},
};

} // namespace

int GetLatLonFormatCount()
{
    return static_cast<int>(std::size(LatLonFormats));
}

const LatLonFormat& GetLatLonFormat(int index)
{
    if (index < 0 || index >= GetLatLonFormatCount())
        index = 0;
    return LatLonFormats[index];
}

void NormalizeLatLon(double& latitude, double& longitude)
{
    // fmod is exact, so that far-out values also land in range.
    if (latitude > 90.0)
        latitude = 90.0 - std::fmod(latitude + 90.0, 180.0);
    else if (latitude < -90.0)
        latitude = -90.0 - std::fmod(latitude + 90.0, 180.0);
    if (longitude < -180.0)
        longitude = std::fmod(longitude + 180.0, 360.0) + 180.0;
    else if (longitude >= 180.0)
        longitude = std::fmod(longitude + 180.0, 360.0) - 180.0;
    // Rounding of the sums above may leave an end value just outside.
    if (latitude > 90.0)
        latitude = 90.0;
    else if (latitude < -90.0)
        latitude = -90.0;
    if (longitude >= 180.0 || longitude < -180.0)
        longitude = -180.0;
}

std::wstring FormatGeoref(double latitude, double longitude, int digits)
{
    if (!std::isfinite(latitude) || !std::isfinite(longitude))
        return L"---";
    NormalizeLatLon(latitude, longitude);
    const int n = digits < 2 ? 2 : (digits > 4 ? 4 : digits);
    if (longitude >= 180.0)
        longitude -= 1e-12;
    if (latitude >= 90.0)
        latitude -= 1e-12;
    const double x = longitude + 180.0;
    const double y = latitude + 90.0;
    static const wchar_t* const first = L"ABCDEFGHJKLMNPQRSTUVWXYZ";
    static const wchar_t* const second = L"ABCDEFGHJKLM";
    static const wchar_t* const degrees = L"ABCDEFGHJKLMNPQ";
    auto pick = [](const wchar_t* letters, double value, int count) {
        const double i = std::floor(value);
        return letters[i < 0.0 ? 0 : (i >= count ? count - 1 : static_cast<int>(i))];
    };
    // Count in units of the last digit. The value is taken a hair (2e-13
    // degrees, some rounding steps of a sum near 360) high, so that the
    // corner of a cell read back from its text writes the same text again.
    const double unitsPerDegree = 6.0 * std::pow(10.0, n - 1);
    auto units = [unitsPerDegree](double value, double range) {
        const double count = std::floor((value + 2e-13) * unitsPerDegree);
        const double last = range * unitsPerDegree - 1.0;
        return count < 0.0 ? 0.0 : (count > last ? last : count);
    };
    const double unitsX = units(x, 360.0);
    const double unitsY = units(y, 180.0);
    const double degreesX = std::floor(unitsX / unitsPerDegree);
    const double degreesY = std::floor(unitsY / unitsPerDegree);
    const int minutesX = static_cast<int>(unitsX - degreesX * unitsPerDegree);
    const int minutesY = static_cast<int>(unitsY - degreesY * unitsPerDegree);
    std::wstring text;
    text += pick(first, degreesX / 15.0, 24);
    text += pick(second, degreesY / 15.0, 12);
    text += pick(degrees, std::fmod(degreesX, 15.0), 15);
    text += pick(degrees, std::fmod(degreesY, 15.0), 15);
    text += PrintC("%0*i%0*i", n, minutesX, n, minutesY);
    return text;
}

bool LatLonToUtm(double latitude, double longitude, double a, double rf, double& northing, double& easting,
                 int& bandIndex, int& zone)
{
    if (!std::isfinite(latitude) || !std::isfinite(longitude))
        return false;
    NormalizeLatLon(latitude, longitude);
    if (latitude > 84.5 || latitude < -80.5)
        return false;
    zone = 1 + static_cast<int>(std::trunc((longitude + 180.0) / 6.0));
    if (zone > 60)
        zone = 60;
    if (latitude >= 56.0 && latitude < 64.0 && longitude >= 3.0 && longitude < 12.0)
        zone = 32;
    if (latitude >= 72.0 && latitude < 84.0) {
        if (longitude >= 0.0 && longitude < 9.0)
            zone = 31;
        else if (longitude >= 9.0 && longitude < 21.0)
            zone = 33;
        else if (longitude >= 21.0 && longitude < 33.0)
            zone = 35;
        else if (longitude >= 33.0 && longitude < 42.0)
            zone = 37;
    }
    bandIndex = latitude >= 80.0 ? 19 : static_cast<int>(std::trunc(std::trunc(latitude + 80.0) / 8.0));
    if (bandIndex < 0)
        bandIndex = 0;

    const double k0 = 0.9996;
    const double e2 = (2.0 - 1.0 / rf) / rf;
    const double ep2 = e2 / (1.0 - e2);
    const double phi = latitude * Pi / 180.0;
    const double lambda0 = (6.0 * zone - 183.0) * Pi / 180.0;
    const double sinPhi = std::sin(phi);
    const double cosPhi = std::cos(phi);
    const double n = a / std::sqrt(1.0 - e2 * sinPhi * sinPhi);
    const double t = std::fabs(cosPhi) <= 1e-10 ? 0.0 : std::tan(phi) * std::tan(phi);
    const double c = ep2 * cosPhi * cosPhi;
    const double aa = (longitude * Pi / 180.0 - lambda0) * cosPhi;
    const double m = MeridianArc(MeridianArcSeries(e2), a, phi);
    const double a2 = aa * aa;
    easting = k0 * n *
                  (aa + (1.0 - t + c) * a2 * aa / 6.0 +
                   (5.0 - 18.0 * t + t * t + 14.0 * c - 58.0 * t * c) * a2 * a2 * aa / 120.0 +
                   (61.0 - 479.0 * t + 179.0 * t * t - t * t * t) * a2 * a2 * a2 * aa / 5040.0) +
              500000.0;
    northing = k0 * (m + n * std::tan(phi) * a2 / 2.0 *
                             (1.0 + (5.0 - t + 9.0 * c + 4.0 * c * c) * a2 / 12.0 +
                              (61.0 - 58.0 * t + t * t + 270.0 * c - 330.0 * t * c) * a2 * a2 / 360.0 +
                              (1385.0 - 3111.0 * t + 543.0 * t * t - t * t * t) * a2 * a2 * a2 / 20160.0)) +
               (latitude < 0.0 ? 10000000.0 : 0.0);
    return true;
}

std::wstring FormatUtm(double latitude, double longitude, double semiMajorAxis, double inverseFlattening)
{
    double northing = 0.0;
    double easting = 0.0;
    int band = 0;
    int zone = 0;
    if (!LatLonToUtm(latitude, longitude, semiMajorAxis, inverseFlattening, northing, easting, band, zone))
        return L"---";
    static const char* const bands = "CDEFGHJKLMNPQRSTUVWX";
    return PrintC("%02i%c %.0lfE %.0lfN", zone, bands[band], easting, northing);
}

namespace {

// Walks a template: literal text goes to text(from, count), each code to
// code(letter, between) with what stands between the "%" and the letter; a
// code that answers false (its spec cannot be used) is copied as it stands.
template <typename Text, typename Code>
void WalkTemplate(const std::wstring& templ, Text&& text, Code&& code)
{
    std::size_t pos = 0;
    while (pos < templ.size()) {
        const std::size_t percent = templ.find(L'%', pos);
        if (percent == std::wstring::npos) {
            text(pos, templ.size() - pos);
            break;
        }
        text(pos, percent - pos);
        if (percent + 1 >= templ.size()) {
            text(percent, 1);
            break;
        }
        const std::size_t letterPos = templ.find_first_of(CodeLetters, percent + 1);
        if (letterPos == std::wstring::npos) {
            text(percent, templ.size() - percent);
            break;
        }
        pos = letterPos + 1;
        const wchar_t letter = templ[letterPos];
        const std::wstring between = templ.substr(percent + 1, letterPos - percent - 1);
        if (between.find_first_of(PrintfLetters) != std::wstring::npos || !code(letter, between))
            text(percent, letterPos + 1 - percent);
    }
}

// The digits an 'f' conversion with these flags, width and precision prints
// after the point (6 without a precision).
int SpecPrecision(const std::wstring& between)
{
    const std::size_t point = between.find(L'.');
    if (point == std::wstring::npos)
        return 6;
    int precision = 0;
    for (std::size_t i = point + 1; i < between.size() && between[i] >= L'0' && between[i] <= L'9'; ++i)
        precision = precision * 10 + (between[i] - L'0');
    return precision;
}

// Powers of ten down to the finest digit a long double still resolves in a
// value below 2^64.
constexpr long double TenthPowers[] = {1e0L,  1e-1L,  1e-2L,  1e-3L,  1e-4L,  1e-5L,  1e-6L,  1e-7L,  1e-8L,
                                       1e-9L, 1e-10L, 1e-11L, 1e-12L, 1e-13L, 1e-14L, 1e-15L, 1e-16L, 1e-17L};

// A decimal part below 60 printed through an 'f' spec made by MakeSpec,
// correctly rounded to the precision. printf of a long double is several
// times slower than of a double, and the double nearest the value (within
// 4e-15) prints the same digits unless the value lies within 1e-4 of the
// last digit's rounding boundary; there, and for more than ten digits, the
// long double is printed.
std::wstring PrintDecimal(std::string spec, int precision, long double value)
{
    if (precision <= 10 && value < 64.0L) {
        const long double scaled = value / TenthPowers[precision];
        const long double rest = scaled - std::floor(scaled);
        if (std::fabs(rest - 0.5L) > 1e-4L)
            return PrintC(spec.c_str(), static_cast<double>(value));
    }
    spec.insert(spec.size() - 1, 1, 'L');
    return PrintC(spec.c_str(), value);
}

// The whole and decimal parts of one coordinate's absolute value.
struct CoordinateParts {
    double wholeDegrees = 0.0;
    double wholeMinutes = 0.0;
    double wholeSeconds = 0.0;
    long double minutes = 0.0L; // past the whole degrees
    long double seconds = 0.0L; // past the whole minute
};

// Degrees times 60 or 3600 are exact in a long double of 64 bits (53 bits
// times 15 or 225), and so are their differences from whole numbers: the
// decimal parts are the value's own, and printf rounds them correctly.
static_assert(std::numeric_limits<long double>::digits >= 64, "decimal parts need a 64-bit long double");

// The parts of a value whose template prints decimal minutes or seconds: the
// whole parts are those of the value rounded to the finest decimal it
// prints, so that 47.9999999 prints as 48 00.0000, not 47 60.0000, and the
// last digit is the correctly rounded one. unitsPerDegree is 60 for minutes,
// 3600 for seconds.
CoordinateParts RoundedParts(double absolute, long double unitsPerDegree, int precision)
{
    CoordinateParts parts;
    const long double degrees = absolute;
    // Beyond 2^52 a double has no fraction (and 2^52 * 3600 seconds still
    // fit 64 bits below).
    if (absolute >= 4503599627370496.0) {
        parts.wholeDegrees = absolute;
        return parts;
    }
    const long double total = degrees * unitsPerDegree;
    // The whole units of the rounded value: those of the value unless its
    // fraction comes within a unit of the last digit of 1, where printf,
    // which rounds correctly, decides.
    const long double whole = std::floor(total);
    unsigned long long units = static_cast<unsigned long long>(whole);
    if (precision >= static_cast<int>(std::size(TenthPowers)) || total - whole >= 1.0L - TenthPowers[precision]) {
        const std::wstring rounded = PrintC("%.*Lf", precision, total);
        units = std::wcstoull(rounded.c_str(), nullptr, 10);
    }
    const unsigned long long minutesTotal = unitsPerDegree == 60.0L ? units : units / 60;
    parts.wholeDegrees = static_cast<double>(minutesTotal / 60);
    parts.wholeMinutes = static_cast<double>(minutesTotal % 60);
    // Past a carry the exact rest is a hair below 0; it prints as 0.
    const long double minuteStart = static_cast<long double>(minutesTotal);
    parts.minutes = std::fmax(0.0L, degrees * 60.0L - static_cast<long double>(parts.wholeDegrees) * 60.0L);
    parts.seconds = std::fmax(0.0L, (degrees * 60.0L - minuteStart) * 60.0L);
    return parts;
}

// The parts of a value whose template prints no decimal minutes or seconds:
// whole degrees floor(|v| + 1e-8), whole minutes counted from them with the
// same 1e-8 degrees, and whole seconds rounded without carrying into the
// minutes (so 59.5 seconds and more print as 60). A hair short of a whole
// minute the minutes have moved on already, and the seconds start from 0.
CoordinateParts WholeParts(double absolute)
{
    CoordinateParts parts;
    parts.wholeDegrees = std::floor(absolute + 1e-8);
    parts.wholeMinutes = std::floor((absolute + 1e-8 - parts.wholeDegrees) * 60.0);
    double minuteStart = std::floor(absolute * 60.0 + 1e-8);
    if (parts.wholeDegrees * 60.0 + parts.wholeMinutes > minuteStart)
        minuteStart += 1.0;
    const long double degrees = absolute;
    parts.minutes = std::fmax(0.0L, degrees * 60.0L - static_cast<long double>(parts.wholeDegrees) * 60.0L);
    parts.seconds = std::fmax(0.0L, (degrees * 60.0L - static_cast<long double>(minuteStart)) * 60.0L);
    return parts;
}

} // namespace

std::wstring FormatCoordinate(double latitude, double longitude, bool isLatitude, const std::wstring& format)
{
    const std::wstring& templ = format.empty() ? std::wstring(L"%H%D %m") : format;
    const double v = isLatitude ? latitude : longitude;
    if (!std::isfinite(v))
        return L"---";
    const wchar_t hemisphere = isLatitude ? (v < 0.0 ? L'S' : L'N') : (v < 0.0 ? L'W' : L'E');
    const double absolute = std::fabs(v);

    // The finest decimal minutes or seconds the template prints decide where
    // the value is rounded.
    int minutesPrecision = -1;
    int secondsPrecision = -1;
    if (templ.find_first_of(L"ms") != std::wstring::npos) {
        WalkTemplate(
            templ, [](std::size_t, std::size_t) {},
            [&](wchar_t letter, const std::wstring& between) {
                std::string spec;
                if ((letter == L'm' || letter == L's') && MakeSpec(between, 'f', spec)) {
                    int& precision = letter == L'm' ? minutesPrecision : secondsPrecision;
                    precision = std::max(precision, SpecPrecision(between));
                }
                return true;
            });
    }
    CoordinateParts parts;
    if (secondsPrecision >= 0)
        parts = RoundedParts(absolute, 3600.0L, secondsPrecision);
    else if (minutesPrecision >= 0)
        parts = RoundedParts(absolute, 60.0L, minutesPrecision);
    else
        parts = WholeParts(absolute);
    parts.wholeSeconds = std::floor(static_cast<double>(parts.seconds));
    if (parts.seconds - static_cast<long double>(parts.wholeSeconds) >= 0.5L)
        parts.wholeSeconds += 1.0;
    const double signedWholeDegrees = std::copysign(parts.wholeDegrees, v);

    std::wstring out;
    WalkTemplate(
        templ, [&](std::size_t from, std::size_t count) { out.append(templ, from, count); },
        [&](wchar_t letter, const std::wstring& between) {
            std::string spec;
            switch (letter) {
            case L'%':
                if (!between.empty())
                    return false;
                out += L'%';
                return true;
            case L'H':
            case L'h': out += hemisphere; return true;
            case L'C':
                // Whole degrees with their sign, also for -0 (just south or
                // west of 0). They are the degrees the minutes and seconds
                // count from.
                if (between.find(L'.') == std::wstring::npos) {
                    if (!MakeSpec(between + L".0", 'f', spec))
                        return false;
                    out += PrintC(spec.c_str(), signedWholeDegrees);
                    return true;
                }
                if (!MakeSpec(between, 'd', spec))
                    return false;
                out += PrintWhole(spec, signedWholeDegrees);
                return true;
            case L'D':
            case L'M':
            case L'S':
                if (!MakeSpec(between, 'd', spec))
                    return false;
                out += PrintWhole(spec, letter == L'D'   ? parts.wholeDegrees
                                        : letter == L'M' ? parts.wholeMinutes
                                                         : parts.wholeSeconds);
                return true;
            case L'c':
            case L'd':
                if (!MakeSpec(between, 'f', spec))
                    return false;
                out += PrintC(spec.c_str(), letter == L'c' ? v : absolute);
                return true;
            case L'p':
                if (!MakeSpec(between, 'g', spec))
                    return false;
                out += PrintC(spec.c_str(), v);
                return true;
            case L'm':
            case L's':
                if (!MakeSpec(between, 'f', spec))
                    return false;
                out += PrintDecimal(spec, SpecPrecision(between), letter == L'm' ? parts.minutes : parts.seconds);
                return true;
            case L'G':
            case L'U': {
                if (!MakeSpec(between, 's', spec))
                    return false;
                const std::wstring grid =
                    letter == L'G' ? FormatGeoref(latitude, longitude, 4) : FormatUtm(latitude, longitude);
                out += PrintC(spec.c_str(), std::string(grid.begin(), grid.end()).c_str());
                return true;
            }
            default: return true; // Z: nothing
            }
        });
    return out;
}

std::wstring FormatLatLon(double latitude, double longitude, bool longitudeFirst, const std::wstring& latFormat,
                          const std::wstring& lonFormat)
{
    const std::wstring lat = FormatLatitude(latitude, longitude, latFormat);
    const std::wstring lon = FormatLongitude(latitude, longitude, lonFormat);
    if (lat.empty())
        return lon;
    if (lon.empty())
        return lat;
    return longitudeFirst ? lon + L", " + lat : lat + L", " + lon;
}
