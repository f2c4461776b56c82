// Photos made by data/make_photos.sh (ImageMagick and exiftool): the tags
// exiftool wrote come back as one waypoint, and every fault in them, in the
// file or in its length leaves the photo without a waypoint or unread, never
// half read.
#include "support/TestSupport.h"

#include "filters/core/DeviceTraits.h"
#include "filters/core/FilterTime.h"
#include "filters/photo/FilterJPG.h"
#include "geo/base/TextConvert.h"
#include "geo/model/ProjectContent.h"

#include <gtest/gtest.h>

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

std::string ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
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
    const std::string whole = ReadBytes(Photo("full.jpg"));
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
    const std::string whole = ReadBytes(Photo("plain.png"));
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
        {"badoffset.jpg", false, L"", 0, 0, false},      // the GPS directory lies beyond the file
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

TEST(FilterJPG, CutPhotosImportOrFailToOpen)
{
    const std::string whole = ReadBytes(Photo("full.jpg"));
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
