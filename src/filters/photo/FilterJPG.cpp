#include "filters/photo/FilterJPG.h"

#include "filters/core/FileFault.h"
#include "filters/core/FilterTime.h"
#include "filters/photo/ExifReader.h"
#include "geo/base/TextConvert.h"
#include "geo/model/ProjectContent.h"
#include "platform/core/FreeImageLibrary.h"
#include "platform/decoderclient/PictureChild.h"
#include "platform/files/PathBytes.h"
#include "platform/files/RegularFile.h"
#include "platform/picturebytes/JpegSegments.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <unistd.h>
#include <vector>

namespace {

// The EXIF field types used here.
constexpr std::uint16_t TypeByte = ExifReader::Byte;
constexpr std::uint16_t TypeAscii = ExifReader::Ascii;
constexpr std::uint16_t TypeRational = ExifReader::Rational;

// GPS tag ids.
constexpr std::uint16_t GpsLatitudeRef = 1;
constexpr std::uint16_t GpsLatitude = 2;
constexpr std::uint16_t GpsLongitudeRef = 3;
constexpr std::uint16_t GpsLongitude = 4;
constexpr std::uint16_t GpsAltitudeRef = 5;
constexpr std::uint16_t GpsAltitude = 6;
constexpr std::uint16_t GpsTimeStamp = 7;
constexpr std::uint16_t GpsDateStamp = 29;

// EXIF tag ids.
constexpr std::uint16_t ExifDateTimeOriginal = 0x9003;
constexpr std::uint16_t ExifOffsetTimeOriginal = 0x9011;

constexpr std::int64_t Day = 24 * 60 * 60;

// A photo opened once: the JPEG segment scan and the EXIF block are read
// from it here. Both share the descriptor and one 4 KB block of the file
// kept here (reads of a block or more go straight to the caller), so a
// photo whose tags fit in its first 4 KB costs one open and one read.
class PhotoReader {
public:
    explicit PhotoReader(const std::string& path)
    {
        // Only a regular file: a pipe or a device is never read.
        int error = 0;
        m_fd = OpenRegularFile(path, AnyFileSize, m_fileSize, error);
    }
    ~PhotoReader()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    PhotoReader(const PhotoReader&) = delete;
    PhotoReader& operator=(const PhotoReader&) = delete;

    bool IsOpen() const { return m_fd >= 0; }

    // The file starts as a JPEG does and its header is one every decoder
    // reads (JpegSegments::PlainHeader): the image library would load it.
    bool PlainJpeg() { return IsOpen() && ScanJpeg() && m_segments.PlainHeader(); }

    // The EXIF entries of a JPEG scanned by PlainJpeg; false when its EXIF
    // block is damaged.
    bool ReadExif(ExifReader& exif)
    {
        if (IsOpen())
            ScanJpeg();
        const JpegSegments::Range& range = m_segments.Exif();
        if (!m_scanned || range.length == 0)
            return true;
        std::string block(static_cast<std::size_t>(range.length), '\0');
        if (m_segments.ExifCut() ||
            ReadFileBytes(range.offset, reinterpret_cast<unsigned char*>(block.data()), block.size()) != block.size())
            return false;
        return exif.Read(block);
    }

private:
    static constexpr std::size_t BlockBytes = 4096;

    // Scans the segments once; true when the file starts as a JPEG.
    bool ScanJpeg()
    {
        if (!m_scanned) {
            m_scanned = true;
            const auto read = [this](std::uint64_t offset, void* out, std::size_t length) {
                return ReadFileBytes(offset, static_cast<unsigned char*>(out), length);
            };
            m_jpeg = m_segments.Scan(m_fileSize, read);
        }
        return m_jpeg;
    }

    // Reads up to length bytes at the file offset; answers how many were read.
    std::size_t ReadFileBytes(std::uint64_t offset, unsigned char* out, std::size_t length)
    {
        std::size_t done = 0;
        while (done < length) {
            if (offset >= m_blockStart && offset < m_blockStart + m_blockLength) {
                const std::size_t at = static_cast<std::size_t>(offset - m_blockStart);
                const std::size_t n = std::min(length - done, m_blockLength - at);
                std::memcpy(out + done, m_block.data() + at, n);
                done += n;
                offset += n;
                continue;
            }
            // Long reads go past the block; short ones fill it first.
            const bool direct = length - done >= BlockBytes;
            unsigned char* target = direct ? out + done : m_block.data();
            const std::size_t want = direct ? length - done : BlockBytes;
            const std::size_t got = offset < m_fileSize ? ReadFileAt(m_fd, offset, target, want) : 0;
            if (got == 0)
                break;
            if (direct) {
                done += got;
                offset += got;
            } else {
                m_blockStart = offset;
                m_blockLength = got;
            }
        }
        return done;
    }

    int m_fd = -1;
    std::uint64_t m_fileSize = 0;
    bool m_scanned = false;
    bool m_jpeg = false;
    JpegSegments m_segments;
    std::uint64_t m_blockStart = 0;
    std::size_t m_blockLength = 0;
    std::array<unsigned char, BlockBytes> m_block;
};

// The n-th rational of the value (unsigned numerator and denominator in
// the machine's order); false for a zero denominator.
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

// The three rationals of a position or time tag: degrees (or hours),
// minutes and seconds. Minutes stay below 60; seconds may be 60, as writers
// round them (47.3 degrees is written 47 17 60).
bool Sexagesimal(const ExifEntry& tag, double (&parts)[3])
{
    const std::string_view bytes = tag.value;
    return tag.type == TypeRational && bytes.size() >= 24 && Rational(bytes, 0, parts[0]) &&
           Rational(bytes, 1, parts[1]) && Rational(bytes, 2, parts[2]) && parts[1] < 60.0 && parts[2] <= 60.0;
}

// Degrees, minutes and seconds of a latitude or longitude tag.
bool Angle(const ExifEntry& tag, double limit, double& degrees)
{
    double dms[3] = {0.0, 0.0, 0.0};
    if (!Sexagesimal(tag, dms))
        return false;
    const double value = dms[0] + dms[1] / 60.0 + dms[2] / 3600.0;
    if (value > limit)
        return false;
    degrees = value;
    return true;
}

// The sign of a reference tag: 'N'/'E' +1, 'S'/'W' -1.
bool Reference(const ExifEntry& tag, char positive, char negative, double& sign)
{
    const std::string_view bytes = tag.value;
    if (tag.type != TypeAscii || bytes.size() < 2 || bytes[1] != '\0' ||
        (bytes[0] != positive && bytes[0] != negative))
        return false;
    sign = bytes[0] == negative ? -1.0 : 1.0;
    return true;
}

// An ASCII tag of at least the length; its first n characters.
bool AsciiPrefix(const ExifEntry& tag, std::size_t minLength, std::size_t n, std::string& text)
{
    const std::string_view bytes = tag.value;
    if (tag.type != TypeAscii || bytes.size() < minLength)
        return false;
    text.assign(bytes.substr(0, n));
    return true;
}

// The two digits of a number 0-99.
void AppendTwoDigits(std::string& text, std::int64_t value)
{
    text += static_cast<char>('0' + value / 10);
    text += static_cast<char>('0' + value % 10);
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
    const std::string bytes = WideToPath(path);
    PhotoReader reader(bytes);
    if (!reader.IsOpen())
        return FIF_UNKNOWN;
    if (reader.PlainJpeg())
        return FIF_JPEG;
    PictureHeader header;
    PictureChild::ReadHeader(bytes, header);
    return header.format;
}

FIBITMAP* FilterJPG::LoadHeader(const std::wstring& path) const
{
    PictureHeader header;
    const FreeImageLibrary* library = FreeImageLibrary::Get();
    if (!library || PictureChild::ReadHeader(WideToPath(path), header) != DecodeResult::Ok)
        return nullptr;
    return library->allocateHeaderT(TRUE, static_cast<FREE_IMAGE_TYPE>(header.type), static_cast<int>(header.width),
                                    static_cast<int>(header.height), static_cast<int>(header.bpp), 0, 0, 0);
}

int FilterJPG::ReadPhoto(const std::wstring& path, PhotoTags& tags, bool* pictureKnown, std::wstring* cause) const
{
    tags = {};
    if (pictureKnown)
        *pictureKnown = true;
    if (cause)
        cause->clear();
    // One open for the JPEG scan and the tags.
    const std::string bytes = WideToPath(path);
    PhotoReader reader(bytes);
    // The header only proves a readable image; the tags are read here. A
    // JPEG with a plain header is known to be readable without the image
    // library (most photos: a run over a folder of them never starts the
    // picture decoder); any other picture is read by the decoder.
    if (!reader.PlainJpeg()) {
        PictureHeader header;
        DecodeDetail detail;
        const DecodeResult result =
            reader.IsOpen() ? PictureChild::ReadHeader(bytes, header, &detail) : DecodeResult::NoFile;
        if (result != DecodeResult::Ok) {
            if (pictureKnown)
                *pictureKnown = header.contentFormat != FIF_UNKNOWN;
            // Of a file whose content is no picture, only that is said.
            if (cause && reader.IsOpen() &&
                (result != DecodeResult::Unreadable || header.contentFormat != FIF_UNKNOWN))
                *cause = DecodeFailureText(result, detail);
            return FilterError::OpenFailed;
        }
    }
    ExifReader exif({ExifDateTimeOriginal, ExifOffsetTimeOriginal},
                    {GpsLatitudeRef, GpsLatitude, GpsLongitudeRef, GpsLongitude, GpsAltitudeRef, GpsAltitude,
                     GpsTimeStamp, GpsDateStamp});
    if (!reader.ReadExif(exif))
        return FilterError::ParseFailed;
    tags.exif = exif.ExifEntries();
    tags.gps = exif.GpsEntries();
    return FilterError::Success;
}

bool FilterJPG::Probe(const wchar_t* path)
{
    if (!path || !*path)
        return false;
    const std::string bytes = WideToPath(path);
    PhotoReader reader(bytes);
    if (!reader.IsOpen())
        return false;
    if (reader.PlainJpeg())
        return true;
    // A format the library reads, whether or not this picture of it is whole.
    PictureHeader header;
    const DecodeResult result = PictureChild::ReadHeader(bytes, header);
    return header.format != FIF_UNKNOWN && result != DecodeResult::UnknownFormat;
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
    // A file that cannot be read at all says why (and is never handed to the
    // image library).
    if (FileFault fault = FindFileFault(path)) {
        SetLastError(fault.code, std::move(fault.detail));
        return false;
    }
    PhotoTags tags;
    bool pictureKnown = true;
    std::wstring cause;
    int error = ReadPhoto(path, tags, &pictureKnown, &cause);
    if (error == FilterError::OpenFailed) {
        // The file was read: either it is no image at all (only its name
        // made the probe take it), or its image is damaged, or the decoder
        // failed on it (which the cause says).
        if (!pictureKnown && cause.empty()) {
            FileFault fault = WrongFormatFault({FormatName(GetFileFilter())});
            SetLastError(fault.code, std::move(fault.detail));
            return false;
        }
        error = FilterError::ParseFailed;
    }
    if (error != FilterError::Success) {
        SetLastError(error, std::move(cause));
        return false;
    }
    content->Clear();
    NameAfterFile(*content, path);
    if (!tags.gps.empty()) {
        auto point = std::make_unique<Waypoint>();
        if (CreatePhotoWaypoint(tags, path, *point))
            content->waypoints.Append(std::move(point));
    }
    return true;
}

void FilterJPG::ReadPhotoTime(const PhotoTags& tags, std::string& text) const
{
    text.clear();
    std::string date;
    std::string offset;
    bool haveDate = false;
    bool haveOffset = false;
    for (const ExifEntry& tag : tags.exif) {
        if (haveDate && haveOffset)
            break;
        if (tag.tag == ExifDateTimeOriginal && !haveDate)
            haveDate = AsciiPrefix(tag, 20, 19, date);
        else if (tag.tag == ExifOffsetTimeOriginal && !haveOffset)
            haveOffset = AsciiPrefix(tag, 7, 6, offset);
    }
    if (haveDate)
        text = date + (haveOffset ? offset : std::string());
}

bool FilterJPG::CreatePhotoWaypoint(const PhotoTags& tags, const std::wstring& path, Waypoint& point) const
{
    double latSign = 0.0, lat = 0.0, lonSign = 0.0, lon = 0.0, altSign = 0.0, alt = 0.0;
    double hms[3] = {0.0, 0.0, 0.0};
    std::string date;
    bool have[30] = {};

    for (const ExifEntry& tag : tags.gps) {
        const std::uint16_t id = tag.tag;
        const std::uint16_t type = tag.type;
        const std::string_view bytes = tag.value;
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
        case GpsAltitude: have[id] = type == TypeRational && bytes.size() >= 8 && Rational(bytes, 0, alt); break;
        case GpsTimeStamp: have[id] = Sexagesimal(tag, hms) && hms[0] < 24.0; break;
        case GpsDateStamp: have[id] = AsciiPrefix(tag, 11, 10, date); break;
        default: break;
        }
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
        // Hours and minutes may have fractions, as the degrees and minutes
        // of a position: the time is what the three parts add up to (to the
        // millisecond, which the rationals' binary fractions miss by a
        // little), its fraction of a second dropped. Seconds of 60, or the
        // fractions, may carry it into the next day.
        const double milliseconds = std::round((hms[0] * 3600.0 + hms[1] * 60.0 + hms[2]) * 1000.0);
        const auto seconds = static_cast<std::int64_t>(milliseconds) / 1000;
        const std::int64_t days = seconds / Day;
        const std::int64_t ofDay = seconds % Day;
        stamp += 'T';
        AppendTwoDigits(stamp, ofDay / 3600);
        stamp += ':';
        AppendTwoDigits(stamp, ofDay / 60 % 60);
        stamp += ':';
        AppendTwoDigits(stamp, ofDay % 60);
        stamp += 'Z';
        // The day after 9999-12-31 has no text: such a photo has no time.
        const std::int64_t time = ParseIso8601Time(stamp);
        point.time = time != 0 && time <= LastIso8601Time - days * Day ? time + days * Day : 0;
    }

    std::string capture;
    ReadPhotoTime(tags, capture);
    point.symbol = PhotoSymbol;

    if (point.time != 0) {
        // The date of the time: a second of 60, or the fractions, may have
        // carried it into the day after the stamp's.
        point.name = AnsiToWideString(FormatIso8601Time(point.time).substr(0, 10));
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
