#include "geo/calc/CoordinateText.h"

#include <clocale>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <iterator>
#include <locale.h>
#include <string>

namespace {

constexpr double Pi = 3.14159265358979323846;
constexpr wchar_t CodeLetters[] = L"HDMSChdmscpGUZ%";
constexpr wchar_t PrintfLetters[] = L"iouxXeEfgGnp";

// printf of one value in the "C" number format, whatever the process locale.
std::wstring PrintC(const char* spec, ...)
{
    static const locale_t cLocale = newlocale(LC_NUMERIC_MASK, "C", static_cast<locale_t>(nullptr));
    const locale_t previous = cLocale != static_cast<locale_t>(nullptr) ? uselocale(cLocale) : nullptr;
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
    if (previous != nullptr)
        uselocale(previous);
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

std::wstring FormatCoordinate(double latitude, double longitude, bool isLatitude, const std::wstring& format)
{
    const std::wstring& templ = format.empty() ? std::wstring(L"%H%D %m") : format;
    const double v = isLatitude ? latitude : longitude;
    if (!std::isfinite(v))
        return L"---";
    const wchar_t hemisphere = isLatitude ? (v < 0.0 ? L'S' : L'N') : (v < 0.0 ? L'W' : L'E');
    const double absolute = std::fabs(v);
    const double wholeDegrees = std::floor(absolute + 1e-8);
    const double signedWholeDegrees = std::copysign(wholeDegrees, v);
    const double minutes = (absolute + 1e-8 - wholeDegrees) * 60.0;
    const double wholeMinutes = std::floor(minutes);
    const double scaledMinutes = absolute * 60.0 + 1e-8;
    double seconds = (scaledMinutes - std::floor(scaledMinutes)) * 60.0;
    // The minutes are cut after 1e-8 degrees are added, the seconds after
    // 1e-8 minutes: a hair short of a whole minute the minutes have moved on
    // already, and the seconds start again from 0 instead of standing at 60
    // of the minute before.
    if (wholeDegrees * 60.0 + wholeMinutes > std::floor(scaledMinutes))
        seconds = std::fmax(0.0, seconds - 60.0);
    const double wholeSeconds = std::floor(seconds + 0.5);

    std::wstring out;
    std::size_t pos = 0;
    while (pos < templ.size()) {
        const std::size_t percent = templ.find(L'%', pos);
        if (percent == std::wstring::npos) {
            out.append(templ, pos, std::wstring::npos);
            break;
        }
        out.append(templ, pos, percent - pos);
        if (percent + 1 >= templ.size()) {
            out += L'%';
            break;
        }
        const std::size_t letterPos = templ.find_first_of(CodeLetters, percent + 1);
        if (letterPos == std::wstring::npos) {
            out.append(templ, percent, std::wstring::npos);
            break;
        }
        pos = letterPos + 1;
        const wchar_t letter = templ[letterPos];
        const std::wstring between = templ.substr(percent + 1, letterPos - percent - 1);
        if (between.find_first_of(PrintfLetters) != std::wstring::npos) {
            out.append(templ, percent, letterPos + 1 - percent);
            continue;
        }
        if (letter == L'%') {
            if (between.empty())
                out += L'%';
            else
                out.append(templ, percent, letterPos + 1 - percent);
            continue;
        }
        std::string spec;
        bool ok = true;
        switch (letter) {
        case L'H':
        case L'h': out += hemisphere; break;
        case L'C':
            // Whole degrees with their sign, also for -0 (just south or west
            // of 0). They are the degrees the minutes and seconds count from:
            // a hair short of a whole degree the minutes start again at 0.
            if (between.find(L'.') == std::wstring::npos && (ok = MakeSpec(between + L".0", 'f', spec)))
                out += PrintC(spec.c_str(), signedWholeDegrees);
            else if (ok && (ok = MakeSpec(between, 'd', spec)))
                out += PrintWhole(spec, signedWholeDegrees);
            break;
        case L'D':
            if ((ok = MakeSpec(between, 'd', spec)))
                out += PrintWhole(spec, wholeDegrees);
            break;
        case L'M':
            if ((ok = MakeSpec(between, 'd', spec)))
                out += PrintWhole(spec, wholeMinutes);
            break;
        case L'S':
            if ((ok = MakeSpec(between, 'd', spec)))
                out += PrintWhole(spec, wholeSeconds);
            break;
        case L'c':
            if ((ok = MakeSpec(between, 'f', spec)))
                out += PrintC(spec.c_str(), v);
            break;
        case L'p':
            if ((ok = MakeSpec(between, 'g', spec)))
                out += PrintC(spec.c_str(), v);
            break;
        case L'd':
            if ((ok = MakeSpec(between, 'f', spec)))
                out += PrintC(spec.c_str(), absolute);
            break;
        case L'm':
            if ((ok = MakeSpec(between, 'f', spec)))
                out += PrintC(spec.c_str(), minutes);
            break;
        case L's':
            if ((ok = MakeSpec(between, 'f', spec)))
                out += PrintC(spec.c_str(), seconds);
            break;
        case L'G':
            if ((ok = MakeSpec(between, 's', spec))) {
                const std::wstring georef = FormatGeoref(latitude, longitude, 4);
                out += PrintC(spec.c_str(), std::string(georef.begin(), georef.end()).c_str());
            }
            break;
        case L'U':
            if ((ok = MakeSpec(between, 's', spec))) {
                const std::wstring utm = FormatUtm(latitude, longitude);
                out += PrintC(spec.c_str(), std::string(utm.begin(), utm.end()).c_str());
            }
            break;
        default: break; // Z: nothing
        }
        if (!ok)
            out.append(templ, percent, letterPos + 1 - percent);
    }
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
