// Photos made by data/make_photos.sh (ImageMagick and exiftool) and
// data/make_damaged_photos.py: the tags exiftool wrote come back as one
// waypoint, and every fault in them, in the file or in its length leaves the
// photo without a waypoint or unread, never half read.
#include "support/FileBytes.h"
#include "support/TestSupport.h"

#include "filters/core/DeviceTraits.h"
#include "filters/core/FilterTime.h"
#include "filters/photo/FilterJPG.h"
#include "geo/base/TextConvert.h"
#include "geo/model/ProjectContent.h"
#include "platform/decoderclient/PictureChild.h"

#include <FreeImage.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iomanip>
#include <iterator>
#include <memory>
#include <random>
#include <sstream>
#include <string>

namespace {

std::string Photo(const char* name)
{
    return kvtest::TestDataPath(std::string("filters/photo/data/") + name).string();
}

// The output of a command; empty when it fails.
std::string CommandOutput(const std::string& command)
{
    std::string output;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[512];
        std::size_t got = 0;
        while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
            output.append(buffer, got);
        if (::pclose(pipe) != 0)
            output.clear();
    }
    return output;
}

} // namespace

TEST(FilterJPG, GpsTagsBecomeOneWaypoint)
{
    const std::string path = Photo("full.jpg");
    const std::wstring wide = Utf8ToWide(path);
    Geko201 traits;
    FilterJPG filter(&traits);
    ASSERT_TRUE(filter.Probe(wide.c_str()));
    ProjectContent content;
    content.name = L"old";
    ASSERT_TRUE(filter.Import(wide.c_str(), &content));
    ASSERT_EQ(content.waypoints.size(), 1u);
    EXPECT_TRUE(content.tracks.empty());
    const Waypoint& point = *content.waypoints[0];
    EXPECT_NEAR(point.lat, -33.8568, 1e-12);
    EXPECT_NEAR(point.lon, 151.2153, 1e-12);
    EXPECT_DOUBLE_EQ(point.elevation, -12.5); // altitude reference 1: below sea level
    EXPECT_EQ(point.time, ParseIso8601Time("2021-05-03T13:07:59Z")); // the fraction is dropped
    EXPECT_EQ(point.name, L"2021-05-03");
    EXPECT_EQ(point.symbol, 48);
    EXPECT_EQ(point.comment, L"<" + wide + L">\nDateTimeOriginal: 2019:07:14 10:00:00+02:00");
}

namespace {

// A JPEG segment (marker, big-endian length counting itself, the bytes).
std::string Segment(unsigned char marker, std::size_t length, char fill)
{
    std::string segment = {'\xFF', static_cast<char>(marker), static_cast<char>((length + 2) >> 8),
                           static_cast<char>((length + 2) & 0xFF)};
    segment.append(length, fill);
    return segment;
}

// A copy of full.jpg whose header is far longer than what is read at once:
// a 40,000-byte comment and a 20,000-byte APP2 segment, either in front of
// the EXIF data (which then starts beyond the first 60 KB) or behind it.
std::string LongHeaderPhoto(bool infront)
{
    const std::string whole = kvtest::ReadFileBytes(Photo("full.jpg"));
    const std::string filler = Segment(0xFE, 40000, 'x') + Segment(0xE2, 20000, '\0');
    // SOI, APP0 (JFIF, 18 bytes), APP1 (EXIF), then the tables.
    const std::size_t exif = 2 + 18;
    const std::size_t afterExif = exif + 2 + ((static_cast<unsigned char>(whole[exif + 2]) << 8) |
                                              static_cast<unsigned char>(whole[exif + 3]));
    const std::size_t at = infront ? exif : afterExif;
    return whole.substr(0, at) + filler + whole.substr(at);
}

// A copy of plain.png with a 60,000-byte text chunk in front of the pixels:
// the PNG reader takes a chunk in one read.
std::string LongChunkPng()
{
    const std::string whole = kvtest::ReadFileBytes(Photo("plain.png"));
    std::string chunk = "tEXtComment";
    chunk += '\0';
    chunk.append(60000, 'y');
    std::uint32_t crc = 0xFFFFFFFFu;
    for (const char c : chunk) {
        crc ^= static_cast<unsigned char>(c);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    crc = ~crc;
    auto bigEndian = [](std::uint32_t v) {
        return std::string{static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
                           static_cast<char>(v)};
    };
    // Signature (8 bytes) and IHDR (25 bytes), then the new chunk.
    const std::size_t at = 8 + 25;
    return whole.substr(0, at) + bigEndian(static_cast<std::uint32_t>(chunk.size() - 4)) + chunk + bigEndian(crc) +
           whole.substr(at);
}

} // namespace

TEST(FilterJPG, PositionAgreesWithOtherReaders)
{
    kvtest::TempFolder dir("kv-photo");
    const std::string front = dir.Write("exif-behind-60k.jpg", LongHeaderPhoto(true));
    const std::string behind = dir.Write("exif-before-60k.jpg", LongHeaderPhoto(false));
    const std::string photos[] = {Photo("full.jpg"), Photo("notime.jpg"), Photo("nodate.jpg"), front, behind};
    if (CommandOutput("exiftool -ver 2>/dev/null").empty())
        GTEST_SKIP() << "exiftool is not installed (apt-get install libimage-exiftool-perl)";
    for (const std::string& path : photos) {
        SCOPED_TRACE(path);
        FilterJPG filter;
        ProjectContent content;
        ASSERT_TRUE(filter.Import(Utf8ToWide(path).c_str(), &content));
        ASSERT_EQ(content.waypoints.size(), 1u);
        const Waypoint& point = *content.waypoints[0];

        const std::string exiftool = CommandOutput("exiftool -n -s3 -GPSPosition '" + path + "' 2>/dev/null");
        std::istringstream position(exiftool);
        double lat = 0.0;
        double lon = 0.0;
        position.imbue(std::locale::classic());
        ASSERT_TRUE(position >> lat >> lon) << exiftool;
        EXPECT_NEAR(point.lat, lat, 1e-9);
        EXPECT_NEAR(point.lon, lon, 1e-9);

        const std::string gpsbabel = CommandOutput("gpsbabel -i exif -f '" + path + "' -o unicsv -F - 2>/dev/null");
        if (gpsbabel.empty())
            continue;
        // No,Latitude,Longitude,Name,...
        std::ostringstream prefix;
        prefix.imbue(std::locale::classic());
        prefix << std::fixed << std::setprecision(6) << "\n1," << point.lat << ',' << point.lon << ',';
        EXPECT_NE(gpsbabel.find(prefix.str()), std::string::npos) << gpsbabel;
        if (path == photos[0] || path == front || path == behind) {
            EXPECT_NE(gpsbabel.find(",-12.5,2021/05/03,13:07:59"), std::string::npos) << gpsbabel;
        }
    }
}

// However the header is laid out, the photo reads as the plain one does.
TEST(FilterJPG, LongHeadersReadAsTheShortOne)
{
    kvtest::TempFolder dir("kv-photo");
    FilterJPG filter;
    ProjectContent plain;
    const std::wstring full = Utf8ToWide(Photo("full.jpg"));
    ASSERT_TRUE(filter.Import(full.c_str(), &plain));
    ASSERT_EQ(plain.waypoints.size(), 1u);
    for (const bool infront : {true, false}) {
        const std::wstring path = Utf8ToWide(dir.Write("long.jpg", LongHeaderPhoto(infront)));
        ProjectContent content;
        ASSERT_TRUE(filter.Probe(path.c_str()));
        ASSERT_TRUE(filter.Import(path.c_str(), &content)) << infront;
        ASSERT_EQ(content.waypoints.size(), 1u) << infront;
        const Waypoint& a = *plain.waypoints[0];
        const Waypoint& b = *content.waypoints[0];
        EXPECT_EQ(b.lat, a.lat);
        EXPECT_EQ(b.lon, a.lon);
        EXPECT_EQ(b.elevation, a.elevation);
        EXPECT_EQ(b.time, a.time);
        EXPECT_EQ(b.name, a.name);
        EXPECT_EQ(b.comment, L"<" + path + L">\nDateTimeOriginal: 2019:07:14 10:00:00+02:00");
    }
    const std::wstring png = Utf8ToWide(dir.Write("long.png", LongChunkPng()));
    ProjectContent content;
    content.name = L"old";
    EXPECT_TRUE(filter.Probe(png.c_str()));
    EXPECT_TRUE(filter.Import(png.c_str(), &content));
    EXPECT_TRUE(content.waypoints.empty());
    EXPECT_EQ(content.name, L"long"); // read and named after the file, as the short one
}

TEST(FilterJPG, PhotosWithoutAUsablePositionOrDate)
{
    struct Case {
        const char* file;
        bool waypoint;
        const wchar_t* name;
        double lat;
        double lon;
        bool captureNote;
    };
    const Case cases[] = {
        {"plain.jpg", false, L"", 0, 0, false},          // no metadata at all
        {"nogps.jpg", false, L"", 0, 0, false},          // a capture time, no GPS tags
        {"plain.png", false, L"", 0, 0, false},          // any image FreeImage reads
        {"lat95.jpg", false, L"", 0, 0, false},          // beyond the pole: no latitude
        {"minutes60.jpg", false, L"", 0, 0, false},      // minutes must stay below 60
        {"zerodenominator.jpg", false, L"", 0, 0, false},
        {"notime.jpg", true, L"2019-07-14", 47.5, -8.25, true}, // named by the capture date
        {"nodate.jpg", true, L"Photo", 47.5, 8.25, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::wstring path = Utf8ToWide(Photo(c.file));
        FilterJPG filter;
        EXPECT_TRUE(filter.Probe(path.c_str()));
        ProjectContent content;
        ASSERT_TRUE(filter.Import(path.c_str(), &content));
        EXPECT_EQ(filter.GetLastError(), FilterError::Success);
        ASSERT_EQ(content.waypoints.size(), c.waypoint ? 1u : 0u);
        if (!c.waypoint)
            continue;
        const Waypoint& point = *content.waypoints[0];
        EXPECT_EQ(point.name, c.name);
        EXPECT_DOUBLE_EQ(point.lat, c.lat);
        EXPECT_DOUBLE_EQ(point.lon, c.lon);
        EXPECT_FALSE(point.HasTime());
        EXPECT_FALSE(point.HasElevation());
        EXPECT_EQ(point.comment, L"<" + path + L">" +
                                     (c.captureNote ? L"\nDateTimeOriginal: 2019:07:14 10:00:00" : L""));
    }
}

// exiftool writes the seconds of a position as 60 where rounding lands
// there (47.3 degrees as 47 17 60): such a position, and a GPS time of
// 13:07:60, count as they add up. Seconds beyond 60 still drop their tag.
TEST(FilterJPG, SecondsOf60Count)
{
    struct Case {
        const char* file;
        bool waypoint;
        double lat;
        double lon;
        const char* time; // GPS time, or nullptr for none
        const wchar_t* name;
    };
    const Case cases[] = {
        {"seconds60.jpg", true, 47.3, 9.7, "2021-05-03T13:08:00Z", L"2021-05-03"},
        {"seconds60southwest.jpg", true, -13.45, -13.45, nullptr, L"Photo"},
        {"latseconds60.5.jpg", false, 0, 0, nullptr, L""},
        {"timeseconds60.5.jpg", true, 47.3, 9.7, nullptr, L"Photo"}, // the position without the time
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        FilterJPG filter;
        ProjectContent content;
        ASSERT_TRUE(filter.Import(Utf8ToWide(Photo(c.file)).c_str(), &content));
        ASSERT_EQ(content.waypoints.size(), c.waypoint ? 1u : 0u);
        if (!c.waypoint)
            continue;
        const Waypoint& point = *content.waypoints[0];
        EXPECT_NEAR(point.lat, c.lat, 1e-6);
        EXPECT_NEAR(point.lon, c.lon, 1e-6);
        EXPECT_EQ(point.time, c.time ? ParseIso8601Time(c.time) : 0);
        EXPECT_EQ(point.name, c.name);
    }
}

// A GPS time is three rationals; the hours and the minutes may have
// fractions, as the degrees and minutes of a position do. The time is what
// they add up to, as exiftool reads it too; neither part is rounded alone.
TEST(FilterJPG, FractionsOfHoursAndMinutesAddUp)
{
    const bool exiftool = !CommandOutput("exiftool -ver 2>/dev/null").empty();
    const struct {
        const char* file;  // its GPS time stamp as written: hours, minutes, seconds
        const char* time;
    } cases[] = {
        {"time12.5-0-0.jpg", "2021-05-03T12:30:00Z"},
        {"time12-34.5-0.jpg", "2021-05-03T12:34:30Z"},
        {"time23.9-0-0.jpg", "2021-05-03T23:54:00Z"},   // not hour 24
        {"time23-59.9-0.jpg", "2021-05-03T23:59:54Z"},  // not minute 60
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        FilterJPG filter;
        ProjectContent content;
        ASSERT_TRUE(filter.Import(Utf8ToWide(Photo(c.file)).c_str(), &content));
        ASSERT_EQ(content.waypoints.size(), 1u);
        const Waypoint& point = *content.waypoints[0];
        EXPECT_EQ(point.time, ParseIso8601Time(c.time));
        EXPECT_EQ(point.name, L"2021-05-03");
        if (exiftool) {
            std::string read = CommandOutput("exiftool -s3 -Composite:GPSDateTime '" + Photo(c.file) + "'");
            EXPECT_EQ(read, std::string(c.time).replace(4, 1, ":").replace(7, 1, ":").replace(10, 1, " ") + "\n");
        }
    }
}

// A GPS time of 23:59:60, or seconds that round up at midnight, carry the
// time into the next day, month or year: the photo is named by the date of
// its time, not by the date stamp it was written with.
TEST(FilterJPG, APhotoIsNamedByTheDateOfItsTime)
{
    const struct {
        const char* file;  // its GPS date and time stamp as written
        const char* time;
    } cases[] = {
        {"carry20210503-23-59-60.jpg", "2021-05-04T00:00:00Z"},
        {"carry20210531-23-59-60.jpg", "2021-06-01T00:00:00Z"},
        {"carry20201231-23-59-60.jpg", "2021-01-01T00:00:00Z"},
        {"carry20210503-23-59-59.9996.jpg", "2021-05-04T00:00:00Z"},
        {"time23-59.9-0.jpg", "2021-05-03T23:59:54Z"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        FilterJPG filter;
        ProjectContent content;
        ASSERT_TRUE(filter.Import(Utf8ToWide(Photo(c.file)).c_str(), &content));
        ASSERT_EQ(content.waypoints.size(), 1u);
        const Waypoint& point = *content.waypoints[0];
        EXPECT_EQ(point.time, ParseIso8601Time(c.time));
        EXPECT_EQ(point.name, Utf8ToWide(std::string(c.time, 10)));
    }
}

TEST(FilterJPG, CutPhotosImportOrFailToOpen)
{
    const std::string whole = kvtest::ReadFileBytes(Photo("full.jpg"));
    ASSERT_GT(whole.size(), 500u);
    kvtest::TempFolder dir("kv-photo");
    const std::wstring wide = Utf8ToWide(dir.Path("cut.jpg"));
    for (std::size_t length = 0; length < whole.size(); ++length) {
        SCOPED_TRACE(length);
        dir.Write("cut.jpg", std::string_view(whole).substr(0, length));
        FilterJPG filter;
        ProjectContent content;
        if (filter.Import(wide.c_str(), &content)) {
            ASSERT_LE(content.waypoints.size(), 1u);
            // What is read of a cut file is what the whole file says, or nothing.
            if (!content.waypoints.empty()) {
                EXPECT_NEAR(content.waypoints[0]->lat, -33.8568, 1e-12);
            }
        } else {
            // An empty file says so; a cut image does not parse.
            EXPECT_EQ(filter.GetLastError(), length == 0 ? FilterError::ReadFailed : FilterError::ParseFailed);
        }
    }
}

TEST(FilterJPG, NoImageAndNoExport)
{
    kvtest::TempFolder dir("kv-photo");
    std::mt19937 random(7);
    std::string noise(4096, '\0');
    for (char& c : noise)
        c = static_cast<char>(random() & 0xFF);
    noise[0] = 'x'; // no image signature by chance
    const std::wstring bin = Utf8ToWide(dir.Write("noise.bin", noise));

    FilterJPG filter;
    EXPECT_FALSE(filter.Probe(bin.c_str()));
    ProjectContent content;
    // A file that opens but holds no image does not parse.
    EXPECT_FALSE(filter.Import(bin.c_str(), &content));
    EXPECT_EQ(filter.GetLastError(), FilterError::ParseFailed);
    EXPECT_EQ(filter.GetLastErrorDetail(), L"The file is not in the format its name says (JPG Location Info).");
    EXPECT_FALSE(filter.Import(L"", &content));
    EXPECT_EQ(filter.GetLastError(), FilterError::OpenFailed);
    EXPECT_FALSE(filter.Import(Utf8ToWide(dir.Path("missing.jpg")).c_str(), &content));
    EXPECT_EQ(filter.GetLastError(), FilterError::OpenFailed);
    // A folder is no image, whatever its name says.
    EXPECT_FALSE(filter.Probe(Utf8ToWide(dir.Path()).c_str()));

    EXPECT_TRUE(filter.CanImport());
    EXPECT_FALSE(filter.CanExport());
    EXPECT_FALSE(filter.Export(Utf8ToWide(dir.Path("out.jpg")).c_str(), &content));
    EXPECT_EQ(filter.GetLastError(), FilterError::NotSupported);
    EXPECT_EQ(filter.GetFileFilter(), L"JPG Location Info(*.jpg)|*.jpg|");
    Geko201 traits;
    FilterJPG withTraits(&traits);
    EXPECT_EQ(withTraits.Clone()->GetDeviceTraits(), &traits);
}

// Every photo of make_damaged_photos.py has an EXIF block that leads the
// reader outside itself or back into itself: the photo is refused as a file
// that does not parse, and the content stays as it was. The image library's
// own EXIF walk read past the segment of ifd0entries.jpg and took the
// program down.
TEST(FilterJPG, DamagedExifBlocksAreRefused)
{
    const char* const damaged[] = {
        "ifd0entries.jpg",   // the first directory claims 65535 entries
        "entries.jpg",       // the GPS directory claims 4095 entries
        "badoffset.jpg",     // the GPS directory lies beyond the file
        "pastsegment.jpg",   // the latitude runs 16 bytes past the segment, into the next one
        "hugecount.jpg",     // 2^29+1 rationals: 8 bytes in 32-bit arithmetic
        "short.jpg",         // 582 bytes: the segment ends inside the GPS date
        "loop.jpg",          // the EXIF directory pointer leads back to the first directory
        "gpsisexif.jpg",     // the GPS directory pointer leads to the EXIF directory
        "littlebadifd0.jpg", // little-endian, the first directory beyond the segment
    };
    for (const char* file : damaged) {
        SCOPED_TRACE(file);
        const std::wstring path = Utf8ToWide(Photo(file));
        FilterJPG filter;
        EXPECT_TRUE(filter.Probe(path.c_str()));
        ProjectContent content;
        content.name = L"old";
        content.waypoints.Append(std::make_unique<Waypoint>());
        EXPECT_FALSE(filter.Import(path.c_str(), &content));
        EXPECT_EQ(filter.GetLastError(), FilterError::ParseFailed);
        EXPECT_EQ(content.name, L"old");
        EXPECT_EQ(content.waypoints.size(), 1u);
    }

    // The chain behind the first directory (the thumbnail's) is not followed:
    // a loop there harms nothing that is read.
    FilterJPG filter;
    ProjectContent full;
    ProjectContent loop;
    ASSERT_TRUE(filter.Import(Utf8ToWide(Photo("full.jpg")).c_str(), &full));
    ASSERT_TRUE(filter.Import(Utf8ToWide(Photo("nextloop.jpg")).c_str(), &loop));
    ASSERT_EQ(loop.waypoints.size(), 1u);
    EXPECT_EQ(loop.waypoints[0]->lat, full.waypoints[0]->lat);
    EXPECT_EQ(loop.waypoints[0]->lon, full.waypoints[0]->lon);
    EXPECT_EQ(loop.waypoints[0]->time, full.waypoints[0]->time);
}

// A picture of another format named as a photo reaches the image library
// without the metadata it would walk: the damaged EXIF block of
// ifd0entries.jpg in a WebP's EXIF chunk or a PSD's EXIF resource took the
// program down. Such a picture imports as any picture without a position.
TEST(FilterJPG, OtherFormatsWithDamagedExifImportWithoutAWaypoint)
{
    for (const char* file : {"exifinwebp.jpg", "exifinpsd.jpg"}) {
        SCOPED_TRACE(file);
        const std::wstring path = Utf8ToWide(Photo(file));
        FilterJPG filter;
        ProjectContent content;
        ASSERT_TRUE(filter.Import(path.c_str(), &content));
        EXPECT_EQ(filter.GetLastError(), FilterError::Success);
        EXPECT_TRUE(content.waypoints.empty());
        FIBITMAP* image = filter.LoadHeader(path);
        ASSERT_NE(image, nullptr);
        EXPECT_GT(FreeImage_GetWidth(image), 0u);
        for (const FREE_IMAGE_MDMODEL model : {FIMD_EXIF_MAIN, FIMD_EXIF_EXIF, FIMD_EXIF_GPS, FIMD_XMP, FIMD_IPTC})
            EXPECT_EQ(FreeImage_GetMetadataCount(model, image), 0u) << model;
        FreeImage_Unload(image);
    }
}

// FreeImage reads a JPEG's header without the metadata segments: it has
// nothing of them to walk.
TEST(FilterJPG, TheImageLibrarySeesNoMetadata)
{
    for (const char* file : {"full.jpg", "ifd0entries.jpg"}) {
        SCOPED_TRACE(file);
        FilterJPG filter;
        FIBITMAP* image = filter.LoadHeader(Utf8ToWide(Photo(file)));
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(FreeImage_GetWidth(image), 16u);
        EXPECT_EQ(FreeImage_GetHeight(image), 16u);
        for (const FREE_IMAGE_MDMODEL model :
             {FIMD_COMMENTS, FIMD_EXIF_MAIN, FIMD_EXIF_EXIF, FIMD_EXIF_GPS, FIMD_EXIF_RAW, FIMD_XMP, FIMD_IPTC})
            EXPECT_EQ(FreeImage_GetMetadataCount(model, image), 0u) << model;
        FreeImage_Unload(image);
    }
}

// Photos with random positions, altitudes and times in both byte orders,
// written by exiftool and read back by it: the waypoint says what exiftool
// reads.
TEST(FilterJPG, RandomPhotosAgreeWithExiftool)
{
    if (CommandOutput("exiftool -ver 2>/dev/null").empty())
        GTEST_SKIP() << "exiftool is not installed (apt-get install libimage-exiftool-perl)";
    kvtest::TempFolder dir("kv-photo");
    const std::string plain = kvtest::ReadFileBytes(Photo("plain.jpg"));
    std::mt19937 random(43);
    const auto uniform = [&random](double low, double high) {
        return std::uniform_real_distribution<double>(low, high)(random);
    };
    const auto whole = [&random](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    for (int n = 0; n < 6; ++n) {
        const std::string path = dir.Write("photo" + std::to_string(n) + ".jpg", plain);
        SCOPED_TRACE(path);
        std::ostringstream tags;
        tags.imbue(std::locale::classic());
        char date[32];
        std::snprintf(date, sizeof date, "%04d:%02d:%02d", whole(1990, 2037), whole(1, 12), whole(1, 28));
        char time[32];
        std::snprintf(time, sizeof time, "%02d:%02d:%02d.%02d", whole(0, 23), whole(0, 59), whole(0, 59),
                      25 * whole(0, 3));
        char capture[64];
        std::snprintf(capture, sizeof capture, "%04d:%02d:%02d %02d:%02d:%02d", whole(1990, 2037), whole(1, 12),
                      whole(1, 28), whole(0, 23), whole(0, 59), whole(0, 59));
        char offset[16];
        std::snprintf(offset, sizeof offset, "%c%02d:%02d", whole(0, 1) ? '+' : '-', whole(0, 14), 15 * whole(0, 3));
        tags << std::setprecision(10) << "exiftool -q -overwrite_original -ExifByteOrder=" << (n % 2 ? "MM" : "II")
             << " -GPSLatitude=" << uniform(0, 89.99) << " -GPSLatitudeRef=" << (whole(0, 1) ? 'N' : 'S')
             << " -GPSLongitude=" << uniform(0, 179.99) << " -GPSLongitudeRef=" << (whole(0, 1) ? 'E' : 'W')
             << " -GPSAltitude=" << uniform(0, 8000) << " '-GPSAltitudeRef#=" << whole(0, 1) << "'"
             << " -GPSDateStamp=" << date << " -GPSTimeStamp=" << time << " '-DateTimeOriginal=" << capture << "'"
             << " -OffsetTimeOriginal=" << offset << " '" << path << "' && echo ok";
        ASSERT_EQ(CommandOutput(tags.str()), "ok\n") << tags.str();

        FilterJPG filter;
        ProjectContent content;
        ASSERT_TRUE(filter.Import(Utf8ToWide(path).c_str(), &content));
        ASSERT_EQ(content.waypoints.size(), 1u);
        const Waypoint& point = *content.waypoints[0];

        // Latitude, longitude, altitude (signed), then the GPS date and time
        // and the capture time with its offset, one a line.
        const std::string read =
            CommandOutput("exiftool -n -s3 -GPSPosition -Composite:GPSAltitude -Composite:GPSDateTime "
                          "-DateTimeOriginal -OffsetTimeOriginal '" + path + "' 2>/dev/null");
        std::istringstream in(read);
        in.imbue(std::locale::classic());
        double lat = 0.0;
        double lon = 0.0;
        double alt = 0.0;
        std::string gpsDate;
        std::string gpsTime;
        std::string captureDate;
        std::string captureTime;
        std::string captureOffset;
        ASSERT_TRUE(in >> lat >> lon >> alt >> gpsDate >> gpsTime >> captureDate >> captureTime >> captureOffset)
            << read;
        EXPECT_NEAR(point.lat, lat, 1e-9);
        EXPECT_NEAR(point.lon, lon, 1e-9);
        // exiftool prints the altitude with ten digits.
        EXPECT_NEAR(point.elevation, alt, 1e-9 * std::abs(alt) + 1e-9);
        // 2021:05:03 and 13:07:59.25Z: the fraction is dropped.
        std::string iso = gpsDate.substr(0, 4) + '-' + gpsDate.substr(5, 2) + '-' + gpsDate.substr(8, 2);
        EXPECT_EQ(point.name, Utf8ToWide(iso));
        iso += 'T' + gpsTime.substr(0, 8) + 'Z';
        EXPECT_EQ(point.time, ParseIso8601Time(iso)) << iso;
        EXPECT_NE(point.time, 0);
        EXPECT_EQ(point.comment, L"<" + Utf8ToWide(path) + L">\nDateTimeOriginal: " +
                                     Utf8ToWide(captureDate + ' ' + captureTime + captureOffset));
    }
}

// The hostile pictures, each also named as a photo: the photo import ends
// with a picture (without a position) or refuses it as damaged, and goes on
// to the next photo. The library meets their faults in the picture
// decoder's process, never in this one.
TEST(FilterJPG, HostilePicturesEndInARefusalOrAPicture)
{
    kvtest::TempFolder dir("kv-photo");
    const struct {
        const char* file;
        bool imports;
    } cases[] = {
        {"progressive-exif-after-first-scan.jpg", true},
        {"jng-with-exif.jng", false},
        {"progressive-5452-scans-1024.jpg", false},
        {"progressive-504-scans-8192.jpg", false},
        {"xpm-over-read.xpm", false},
        {"ppm-claims-16384.ppm", false},
    };
    const std::string good = Photo("full.jpg");
    for (const auto& c : cases) {
        const std::string bytes = kvtest::ReadFileBytes(kvtest::TestDataPath(std::string("data/hostile/") + c.file));
        for (const std::string& name : {std::string(c.file), std::string(c.file) + ".jpg"}) {
            SCOPED_TRACE(name);
            const std::wstring path = Utf8ToWide(dir.Write(name, bytes));
            FilterJPG filter;
            ProjectContent content;
            const bool imported = filter.Import(path.c_str(), &content);
            // The XPM's over-read ends the decoder only where it is caught.
            if (std::string(c.file) != "xpm-over-read.xpm") {
                EXPECT_EQ(imported, c.imports);
            }
            if (!imported) {
                EXPECT_EQ(filter.GetLastError(), FilterError::ParseFailed);
            } else {
                EXPECT_TRUE(content.waypoints.empty());
            }
            ProjectContent next;
            ASSERT_TRUE(filter.Import(Utf8ToWide(good).c_str(), &next));
            EXPECT_EQ(next.waypoints.size(), 1u);
        }
    }
}

// A photo that is a plain JPEG is read without the picture decoder: with
// none to start, it imports all the same, while any other picture cannot.
TEST(FilterJPG, PlainJpegsNeedNoDecoder)
{
    PictureChild::SetProgram("/nonexistent/korvalinde-decoder");
    FilterJPG filter;
    ProjectContent content;
    EXPECT_TRUE(filter.Probe(Utf8ToWide(Photo("full.jpg")).c_str()));
    EXPECT_EQ(filter.GetImageFormat(Utf8ToWide(Photo("full.jpg"))), FIF_JPEG);
    EXPECT_TRUE(filter.Import(Utf8ToWide(Photo("full.jpg")).c_str(), &content));
    EXPECT_EQ(content.waypoints.size(), 1u);
    EXPECT_FALSE(filter.Import(Utf8ToWide(Photo("exifinwebp.jpg")).c_str(), &content));
    PictureChild::SetProgram({});
    EXPECT_TRUE(filter.Import(Utf8ToWide(Photo("exifinwebp.jpg")).c_str(), &content));
}

// A picture the decoder fails on is refused as a file that does not parse,
// with the cause after the error's text: the decoder missing, the size a
// header claims beyond its bytes. A file whose content is no picture says
// only that its format is not the one its name says.
TEST(FilterJPG, ARefusedPictureNamesItsCause)
{
    kvtest::TempFolder dir("kv-photo");
    const std::string missing = dir.Path("no-such/korvalinde-decoder");
    const std::string claims =
        kvtest::ReadFileBytes(kvtest::TestDataPath("data/hostile/ppm-claims-16384.ppm"));
    const struct {
        const char* name;
        std::string path;
        std::string program; // the decoder started; empty for this build's
        std::wstring detail;
    } cases[] = {
        {"decoder missing", Photo("exifinwebp.jpg"), missing,
         L"The picture decoder is missing: it was looked for as " + Utf8ToWide(missing) + L"."},
        {"claims more than its bytes hold", dir.Write("claims.jpg", claims), {},
         L"The picture claims 16384 \u00D7 16384 pixels, more than its 19 bytes can hold."},
        {"text", dir.Write("text.jpg", "This is no picture."), {},
         L"The file is not in the format its name says (JPG Location Info)."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PictureChild::SetProgram(c.program);
        FilterJPG filter;
        ProjectContent content;
        EXPECT_FALSE(filter.Import(Utf8ToWide(c.path).c_str(), &content));
        PictureChild::SetProgram({});
        EXPECT_EQ(filter.GetLastError(), FilterError::ParseFailed);
        EXPECT_EQ(filter.GetLastErrorDetail(), c.detail);
    }
}
