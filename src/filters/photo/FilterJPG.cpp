#include "filters/photo/FilterJPG.h"

#include "filters/core/FileFault.h"
#include "filters/core/FilterTime.h"
#include "filters/photo/ExifReader.h"
#include "geo/base/TextConvert.h"
#include "geo/model/ProjectContent.h"
#include "platform/core/FreeImageLibrary.h"
#include "platform/core/JpegSegments.h"
#include "platform/core/PathBytes.h"
#include "platform/core/PictureBytes.h"
#include "platform/core/RegularFile.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <climits>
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

// A photo opened once: FreeImage reads it through FreeImageIO for the
// format test and the header load, and the EXIF block is read from it here.
// All share the descriptor and one 4 KB block of the file kept here (reads
// of a block or more go straight to the caller), so a photo whose tags fit
// in its first 4 KB costs one open and one read. FreeImage gets a JPEG
// without its metadata segments: it needs none of them for the header, and
// its own EXIF walk reads past the end of a segment whose directory claims
// more than the segment holds.
class PhotoReader {
public:
    explicit PhotoReader(const std::string& path) : m_path(path)
    {
        // Only a regular file: a pipe or a device never reaches FreeImage.
        int error = 0;
        m_fd = OpenRegularFile(path, AnyFileSize, m_fileSize, error);
        m_view.push_back({0, m_fileSize});
        m_size = m_fileSize;
    }
    ~PhotoReader()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    PhotoReader(const PhotoReader&) = delete;
    PhotoReader& operator=(const PhotoReader&) = delete;

    bool IsOpen() const { return m_fd >= 0; }

    // The format by content (as FreeImage_GetFileType tells it); FIF_UNKNOWN
    // when unknown or not open.
    FREE_IMAGE_FORMAT ContentFormat()
    {
        const FreeImageLibrary* library = FreeImageLibrary::Get();
        if (!IsOpen() || !library)
            return FIF_UNKNOWN;
        const FREE_IMAGE_FORMAT format = library->getFileTypeFromHandle(&s_io, this, 0);
        m_position = 0;
        return format;
    }

    // The image without pixels (as FreeImage_Load with FIF_LOAD_NOPIXELS);
    // a JPEG without its metadata segments, a WebP or PSD (named as a JPEG)
    // without the metadata the library would walk (PictureBytes).
    FIBITMAP* LoadHeader(FREE_IMAGE_FORMAT format)
    {
        const FreeImageLibrary* library = FreeImageLibrary::Get();
        if (!IsOpen() || !library)
            return nullptr;
        if (format != FIF_JPEG && PictureBytes::DropsMetadataOf(format))
            return PictureBytes::LoadFile(m_path, format, FIF_LOAD_NOPIXELS);
        if (format == FIF_JPEG && !m_viewSet) {
            m_viewSet = true;
            if (ScanJpeg()) {
                m_view.clear();
                m_size = 0;
                for (const JpegSegments::Range& range : m_segments.Kept()) {
                    m_view.push_back(range);
                    m_size += range.length;
                }
            }
        }
        m_position = 0;
        return library->loadFromHandle(format, &s_io, this, FIF_LOAD_NOPIXELS);
    }

    // The file starts as a JPEG does and its header is one every decoder
    // reads (JpegSegments::PlainHeader): the image library would load it.
    bool PlainJpeg() { return IsOpen() && ScanJpeg() && m_segments.PlainHeader(); }

    // The EXIF entries of a JPEG scanned by PlainJpeg or LoadHeader; false when its EXIF
    // block is damaged.
    bool ReadExif(ExifReader& exif)
    {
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

    static unsigned DLL_CALLCONV Read(void* buffer, unsigned size, unsigned count, fi_handle handle)
    {
        auto* self = static_cast<PhotoReader*>(handle);
        if (size == 0 || count == 0)
            return 0;
        if (count > SIZE_MAX / size)
            count = static_cast<unsigned>(SIZE_MAX / size);
        const std::size_t got = self->ReadBytes(static_cast<unsigned char*>(buffer), std::size_t{size} * count);
        return static_cast<unsigned>(got / size);
    }

    static unsigned DLL_CALLCONV Write(void*, unsigned, unsigned, fi_handle) { return 0; }

    // As fseek: a position before the start fails; beyond the end is allowed.
    static int DLL_CALLCONV Seek(fi_handle handle, long offset, int origin)
    {
        auto* self = static_cast<PhotoReader*>(handle);
        long long base = 0;
        if (origin == SEEK_CUR)
            base = static_cast<long long>(self->m_position);
        else if (origin == SEEK_END)
            base = static_cast<long long>(self->m_size);
        else if (origin != SEEK_SET)
            return -1;
        if ((offset < 0 && base < -static_cast<long long>(offset)) ||
            (offset > 0 && base > LLONG_MAX - offset) || base + offset > LONG_MAX)
            return -1;
        self->m_position = static_cast<std::uint64_t>(base + offset);
        return 0;
    }

    static long DLL_CALLCONV Tell(fi_handle handle)
    {
        return static_cast<long>(static_cast<PhotoReader*>(handle)->m_position);
    }

    // Reads up to length bytes at the position of the view FreeImage sees;
    // answers how many were read.
    std::size_t ReadBytes(unsigned char* out, std::size_t length)
    {
        std::size_t done = 0;
        std::uint64_t start = 0;
        for (const JpegSegments::Range& range : m_view) {
            if (done == length)
                break;
            if (m_position < start + range.length) {
                const std::uint64_t at = m_position - start;
                const std::size_t want =
                    static_cast<std::size_t>(std::min<std::uint64_t>(length - done, range.length - at));
                const std::size_t got = ReadFileBytes(range.offset + at, out + done, want);
                done += got;
                m_position += got;
                if (got < want)
                    break;
            }
            start += range.length;
        }
        return done;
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

    static inline FreeImageIO s_io = {&Read, &Write, &Seek, &Tell};

    std::string m_path;
    int m_fd = -1;
    std::uint64_t m_fileSize = 0;
    // What FreeImage sees: these ranges of the file one after the other.
    std::vector<JpegSegments::Range> m_view;
    std::uint64_t m_size = 0;
    std::uint64_t m_position = 0;
    bool m_scanned = false;
    bool m_jpeg = false;
    bool m_viewSet = false;
    JpegSegments m_segments;
    std::uint64_t m_blockStart = 0;
    std::size_t m_blockLength = 0;
    std::array<unsigned char, BlockBytes> m_block;
};

// The format by content, else by the file name.
FREE_IMAGE_FORMAT ImageFormat(PhotoReader& reader, const std::string& path)
{
    const FreeImageLibrary* library = FreeImageLibrary::Get();
    if (!reader.IsOpen() || !library)
        return FIF_UNKNOWN;
    FREE_IMAGE_FORMAT format = reader.ContentFormat();
    if (format == FIF_UNKNOWN)
        format = library->getFIFFromFilename(path.c_str());
    return format;
}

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

// Degrees, minutes and seconds of a latitude or longitude tag.
bool Angle(const ExifEntry& tag, double limit, double& degrees)
{
    const std::string_view bytes = tag.value;
    double d = 0.0;
    double m = 0.0;
    double s = 0.0;
    if (tag.type != TypeRational || bytes.size() < 24 || !Rational(bytes, 0, d) ||
        !Rational(bytes, 1, m) || !Rational(bytes, 2, s) || m >= 60.0 || s >= 60.0)
        return false;
    const double value = d + m / 60.0 + s / 3600.0;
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
    const std::string bytes = WideToPath(path);
    PhotoReader reader(bytes);
    return ImageFormat(reader, bytes);
}

FIBITMAP* FilterJPG::LoadHeader(const std::wstring& path) const
{
    // One open for the format test and the load.
    const std::string bytes = WideToPath(path);
    PhotoReader reader(bytes);
    const FREE_IMAGE_FORMAT format = ImageFormat(reader, bytes);
    if (format == FIF_UNKNOWN || !FreeImageLibrary::Get()->fifSupportsReading(format))
        return nullptr;
    return reader.LoadHeader(format);
}

int FilterJPG::ReadPhoto(const std::wstring& path, PhotoTags& tags) const
{
    tags = {};
    // One open for the format test, the load and the tags.
    const std::string bytes = WideToPath(path);
    PhotoReader reader(bytes);
    // The header only proves a readable image; the tags are read here. A
    // JPEG with a plain header is known to be readable without loading the
    // image library (most photos: a run over a folder of them never loads it).
    if (!reader.PlainJpeg()) {
        const FREE_IMAGE_FORMAT format = ImageFormat(reader, bytes);
        const FreeImageLibrary* library = FreeImageLibrary::Get();
        if (format == FIF_UNKNOWN || !library->fifSupportsReading(format))
            return FilterError::OpenFailed;
        FIBITMAP* image = reader.LoadHeader(format);
        if (!image)
            return FilterError::OpenFailed;
        library->unload(image);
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
    const int format = GetImageFormat(path);
    return format != FIF_UNKNOWN &&
           FreeImageLibrary::Get()->fifSupportsReading(static_cast<FREE_IMAGE_FORMAT>(format));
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
    int error = ReadPhoto(path, tags);
    if (error == FilterError::OpenFailed) {
        // The file was read: either it is no image at all (only its name
        // made the probe take it), or its image is damaged.
        PhotoReader reader(WideToPath(path));
        if (reader.ContentFormat() == FIF_UNKNOWN) {
            FileFault fault = WrongFormatFault({FormatName(GetFileFilter())});
            SetLastError(fault.code, std::move(fault.detail));
            return false;
        }
        error = FilterError::ParseFailed;
    }
    if (error != FilterError::Success) {
        SetLastError(error);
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
        case GpsTimeStamp:
            have[id] = type == TypeRational && bytes.size() >= 24 && Rational(bytes, 0, hms[0]) &&
                       Rational(bytes, 1, hms[1]) && Rational(bytes, 2, hms[2]) && hms[0] < 24.0 && hms[1] < 60.0 &&
                       hms[2] < 60.0;
            break;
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
    ReadPhotoTime(tags, capture);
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
