#include "filters/photo/FilterJPG.h"

#include "filters/core/FilterTime.h"
#include "geo/base/TextConvert.h"
#include "geo/model/ProjectContent.h"
#include "platform/core/PathBytes.h"
#include "platform/core/RegularFile.h"

#include <FreeImage.h>

#include <charconv>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <unistd.h>

namespace {

// FreeImage's tag types used here.
constexpr WORD TypeByte = FIDT_BYTE;
constexpr WORD TypeAscii = FIDT_ASCII;
constexpr WORD TypeRational = FIDT_RATIONAL;

// GPS tag ids.
constexpr WORD GpsLatitudeRef = 1;
constexpr WORD GpsLatitude = 2;
constexpr WORD GpsLongitudeRef = 3;
constexpr WORD GpsLongitude = 4;
constexpr WORD GpsAltitudeRef = 5;
constexpr WORD GpsAltitude = 6;
constexpr WORD GpsTimeStamp = 7;
constexpr WORD GpsDateStamp = 29;

// EXIF tag ids.
constexpr WORD ExifDateTimeOriginal = 0x9003;
constexpr WORD ExifOffsetTimeOriginal = 0x9011;

// The bytes of a tag's value; empty when it has none.
std::string_view TagBytes(FITAG* tag)
{
    const void* value = FreeImage_GetTagValue(tag);
    const DWORD length = FreeImage_GetTagLength(tag);
    if (!value || length == 0)
        return {};
    return std::string_view(static_cast<const char*>(value), length);
}

// The n-th rational of the value (unsigned numerator and denominator in
// the machine's order, as FreeImage hands them); false for a zero denominator.
bool Rational(std::string_view bytes, std::size_t n, double& value)
{
    std::uint32_t parts[2];
    if (bytes.size() < (n + 1) * 8)
        return false;
    std::memcpy(parts, bytes.data() + n * 8, 8);
    if (parts[1] == 0)
        return false;
    value = static_cast<double>(parts[0]) / static_cast<double>(parts[1]);
    return true;
}

// Degrees, minutes and seconds of a latitude or longitude tag.
bool Angle(FITAG* tag, double limit, double& degrees)
{
    const std::string_view bytes = TagBytes(tag);
    double d = 0.0;
    double m = 0.0;
    double s = 0.0;
    if (FreeImage_GetTagType(tag) != TypeRational || bytes.size() < 24 || !Rational(bytes, 0, d) ||
        !Rational(bytes, 1, m) || !Rational(bytes, 2, s) || m >= 60.0 || s >= 60.0)
        return false;
    const double value = d + m / 60.0 + s / 3600.0;
    if (value > limit)
        return false;
    degrees = value;
    return true;
}

// The sign of a reference tag: 'N'/'E' +1, 'S'/'W' -1.
bool Reference(FITAG* tag, char positive, char negative, double& sign)
{
    const std::string_view bytes = TagBytes(tag);
    if (FreeImage_GetTagType(tag) != TypeAscii || bytes.size() < 2 || bytes[1] != '\0' ||
        (bytes[0] != positive && bytes[0] != negative))
        return false;
    sign = bytes[0] == negative ? -1.0 : 1.0;
    return true;
}

// An ASCII tag of at least the length; its first n characters.
bool AsciiPrefix(FITAG* tag, std::size_t minLength, std::size_t n, std::string& text)
{
    const std::string_view bytes = TagBytes(tag);
    if (FreeImage_GetTagType(tag) != TypeAscii || bytes.size() < minLength)
        return false;
    text.assign(bytes.substr(0, n));
    return true;
}

// "%02.0f" and "%04.1f" without the locale.
void AppendFixed(std::string& text, double value, int width, int decimals)
{
    char digits[64];
    const auto result = std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed, decimals);
    const std::size_t length = static_cast<std::size_t>(result.ptr - digits);
    if (length < static_cast<std::size_t>(width))
        text.append(static_cast<std::size_t>(width) - length, '0');
    text.append(digits, length);
}

// "%Ns" of a field taken from a text: up to its first NUL, padded on the left to the width.
void AppendField(std::string& text, std::string_view field, std::size_t width)
{
    field = field.substr(0, field.find('\0'));
    if (field.size() < width)
        text.append(width - field.size(), ' ');
    text.append(field);
}

} // namespace

FilterJPG::FilterJPG(DeviceTraits* traits)
{
    SetDeviceTraits(traits);
}

std::wstring FilterJPG::GetFileFilter() const
{
    return L"JPG Location Info(*.jpg)|*.jpg|";
}

std::unique_ptr<Filter> FilterJPG::Clone() const
{
    return std::unique_ptr<Filter>(new (std::nothrow) FilterJPG(GetDeviceTraits()));
}

int FilterJPG::GetImageFormat(const std::wstring& path) const
{
    // FreeImage opens the file itself: a pipe or a device never reaches it.
    const std::string bytes = WideToPath(path);
    std::uint64_t size = 0;
    int error = 0;
    const int fd = OpenRegularFile(bytes, AnyFileSize, size, error);
    if (fd < 0)
        return FIF_UNKNOWN;
    ::close(fd);
    FREE_IMAGE_FORMAT format = FreeImage_GetFileType(bytes.c_str(), 0);
    if (format == FIF_UNKNOWN)
        format = FreeImage_GetFIFFromFilename(bytes.c_str());
    return format;
}

FIBITMAP* FilterJPG::LoadHeader(const std::wstring& path) const
{
    const int format = GetImageFormat(path);
    if (format == FIF_UNKNOWN || !FreeImage_FIFSupportsReading(static_cast<FREE_IMAGE_FORMAT>(format)))
        return nullptr;
    return FreeImage_Load(static_cast<FREE_IMAGE_FORMAT>(format), WideToPath(path).c_str(), FIF_LOAD_NOPIXELS);
}

bool FilterJPG::Probe(const wchar_t* path)
{
    if (!path || !*path)
        return false;
    const int format = GetImageFormat(path);
    return format != FIF_UNKNOWN && FreeImage_FIFSupportsReading(static_cast<FREE_IMAGE_FORMAT>(format));
}

bool FilterJPG::Export(const wchar_t* path, ProjectContent* content)
{
    if (!path || !content)
        return false;
    SetLastError(FilterError::NotSupported);
    return false;
}

bool FilterJPG::Import(const wchar_t* path, ProjectContent* content)
{
    if (!path || !content)
        return false;
    FIBITMAP* image = *path ? LoadHeader(path) : nullptr;
    if (!image) {
        SetLastError(FilterError::OpenFailed);
        return false;
    }
    content->Clear();
    if (FreeImage_GetMetadataCount(FIMD_EXIF_GPS, image) > 0) {
        auto point = std::make_unique<Waypoint>();
        if (CreatePhotoWaypoint(image, path, *point))
            content->waypoints.Append(std::move(point));
    }
    FreeImage_Unload(image);
    return true;
}

void FilterJPG::ReadPhotoTime(FIBITMAP* image, std::string& text) const
{
    text.clear();
    std::string date;
    std::string offset;
    bool haveDate = false;
    bool haveOffset = false;
    FITAG* tag = nullptr;
    FIMETADATA* walk = FreeImage_FindFirstMetadata(FIMD_EXIF_EXIF, image, &tag);
    if (!walk)
        return;
    do {
        const WORD id = FreeImage_GetTagID(tag);
        if (id == ExifDateTimeOriginal && !haveDate)
            haveDate = AsciiPrefix(tag, 20, 19, date);
        else if (id == ExifOffsetTimeOriginal && !haveOffset)
            haveOffset = AsciiPrefix(tag, 7, 6, offset);
    } while (!(haveDate && haveOffset) && FreeImage_FindNextMetadata(walk, &tag));
    FreeImage_FindCloseMetadata(walk);
    if (haveDate)
        text = date + (haveOffset ? offset : std::string());
}

bool FilterJPG::CreatePhotoWaypoint(FIBITMAP* image, const std::wstring& path, Waypoint& point) const
{
    double latSign = 0.0, lat = 0.0, lonSign = 0.0, lon = 0.0, altSign = 0.0, alt = 0.0;
    double hms[3] = {0.0, 0.0, 0.0};
    std::string date;
    bool have[30] = {};

    FITAG* tag = nullptr;
    FIMETADATA* walk = FreeImage_FindFirstMetadata(FIMD_EXIF_GPS, image, &tag);
    if (walk) {
        do {
            const WORD id = FreeImage_GetTagID(tag);
            const WORD type = FreeImage_GetTagType(tag);
            const std::string_view bytes = TagBytes(tag);
            switch (id) {
            case GpsLatitudeRef: have[id] = Reference(tag, 'N', 'S', latSign); break;
            case GpsLatitude: have[id] = Angle(tag, 90.0, lat); break;
            case GpsLongitudeRef: have[id] = Reference(tag, 'E', 'W', lonSign); break;
            case GpsLongitude: have[id] = Angle(tag, 180.0, lon); break;
            case GpsAltitudeRef:
                have[id] = type == TypeByte && !bytes.empty() && (bytes[0] == 0 || bytes[0] == 1);
                if (have[id])
                    altSign = bytes[0] == 1 ? -1.0 : 1.0;
                break;
            case GpsAltitude:
                have[id] = type == TypeRational && bytes.size() >= 8 && Rational(bytes, 0, alt);
                break;
            case GpsTimeStamp:
                have[id] = type == TypeRational && bytes.size() >= 24 && Rational(bytes, 0, hms[0]) &&
                           Rational(bytes, 1, hms[1]) && Rational(bytes, 2, hms[2]) && hms[0] < 24.0 &&
                           hms[1] < 60.0 && hms[2] < 60.0;
                break;
            case GpsDateStamp: have[id] = AsciiPrefix(tag, 11, 10, date); break;
            default: break;
            }
        } while (FreeImage_FindNextMetadata(walk, &tag));
        FreeImage_FindCloseMetadata(walk);
    }
    if (!have[GpsLatitudeRef] || !have[GpsLatitude] || !have[GpsLongitudeRef] || !have[GpsLongitude])
        return false;

    point.lat = lat * latSign;
    point.lon = lon * lonSign;
    if (have[GpsAltitudeRef] && have[GpsAltitude])
        point.elevation = alt * altSign;

    std::string stamp;
    if (have[GpsTimeStamp] && have[GpsDateStamp]) {
        AppendField(stamp, std::string_view(date).substr(0, 4), 4);
        stamp += '-';
        AppendField(stamp, std::string_view(date).substr(5, 2), 2);
        stamp += '-';
        AppendField(stamp, std::string_view(date).substr(8, 2), 2);
        stamp += 'T';
        AppendFixed(stamp, hms[0], 2, 0);
        stamp += ':';
        AppendFixed(stamp, hms[1], 2, 0);
        stamp += ':';
        AppendFixed(stamp, hms[2], 4, 1);
        stamp += 'Z';
        point.time = ParseIso8601Time(stamp);
    }

    std::string capture;
    ReadPhotoTime(image, capture);
    point.symbol = PhotoSymbol;

    if (point.time != 0) {
        point.name = AnsiToWideString(std::string_view(stamp).substr(0, 10));
    } else if (capture.size() >= 10) {
        std::string name;
        name.append(capture, 0, 4);
        name += '-';
        name.append(capture, 5, 2);
        name += '-';
        name.append(capture, 8, 2);
        point.name = AnsiToWideString(name.substr(0, name.find('\0')));
    } else {
        point.name = L"Photo";
    }

    point.comment = L"<" + path + L">";
    if (!capture.empty())
        point.comment += L"\nDateTimeOriginal: " + AnsiToWideString(capture.substr(0, capture.find('\0')));
    return true;
}
