// The JPEG segment scan on headers built here: which bytes a decoder gets,
// and where the EXIF block is, also when the header is odd (fill bytes,
// stray bytes between segments, a segment that runs past the end).
#include "platform/picturebytes/JpegSegments.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

std::string Segment(unsigned char marker, const std::string& body)
{
    const std::size_t length = body.size() + 2;
    return std::string{'\xFF', static_cast<char>(marker), static_cast<char>(length >> 8),
                       static_cast<char>(length & 0xFF)} +
           body;
}

// What a decoder reads, and the EXIF block.
struct Scanned {
    bool jpeg = false;
    std::string kept;
    std::string exif;
    bool cut = false;
};

Scanned Scan(const std::string& file)
{
    JpegSegments segments;
    Scanned result;
    result.jpeg = segments.Scan(file.size(), [&file](std::uint64_t offset, void* out, std::size_t length) {
        const std::size_t n = offset < file.size() ? std::min<std::size_t>(length, file.size() - offset) : 0;
        std::memcpy(out, file.data() + offset, n);
        return n;
    });
    for (const JpegSegments::Range& range : segments.Kept())
        result.kept += file.substr(range.offset, range.length);
    result.exif = file.substr(segments.Exif().offset, segments.Exif().length);
    result.cut = segments.ExifCut();
    return result;
}

const std::string Soi = "\xFF\xD8";
const std::string Scan0 = "\xFF\xDA\x00\x02pixels\xFF\xD9";

} // namespace

TEST(JpegSegments, DecoderGetsNoMetadata)
{
    const std::string jfif = Segment(0xE0, std::string("JFIF\0", 5));
    const std::string exif = Segment(0xE1, std::string("Exif\0\0", 6) + "MM tiff");
    const std::string xmp = Segment(0xE1, "http://ns.adobe.com/xap/1.0/");
    const std::string icc = Segment(0xE2, "ICC_PROFILE");
    const std::string iptc = Segment(0xED, "Photoshop 3.0");
    const std::string adobe = Segment(0xEE, "Adobe");
    const std::string comment = Segment(0xFE, "a comment");
    const std::string tables = Segment(0xDB, "quant") + Segment(0xC0, "frame");

    struct Case {
        const char* what;
        std::string file;
        std::string kept;
        std::string exif;
        bool cut;
    };
    const Case cases[] = {
        {"every kind", Soi + jfif + exif + xmp + icc + iptc + adobe + comment + tables + Scan0,
         Soi + jfif + adobe + tables + Scan0, "MM tiff", false},
        // The first EXIF block counts.
        {"two EXIF blocks", Soi + exif + Segment(0xE1, std::string("Exif\0\0", 6) + "II") + tables + Scan0,
         Soi + tables + Scan0, "MM tiff", false},
        // A decoder skips to the next 0xFF and over fill bytes: so does the scan.
        {"stray and fill bytes", Soi + "xy" + exif + "\xFF\xFF\xFF" + tables + Scan0, Soi + tables + Scan0,
         "MM tiff", false},
        {"EXIF past the end", Soi + jfif + exif.substr(0, exif.size() - 2), Soi + jfif, "MM ti", true},
        {"table past the end", Soi + exif + tables.substr(0, 6), Soi + tables.substr(0, 6), "MM tiff", false},
        {"length below 2", Soi + jfif + "\xFF\xE1\x00\x01" + "rest", Soi + jfif, "", false},
        {"end of image first", Soi + "\xFF\xD9" + exif, Soi + "\xFF\xD9", "", false},
        {"too short for a length", Soi + "\xFF\xDB\x00", Soi + "\xFF\xDB\x00", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Scanned scanned = Scan(c.file);
        EXPECT_TRUE(scanned.jpeg);
        EXPECT_EQ(scanned.kept, c.kept);
        EXPECT_EQ(scanned.exif, c.exif);
        EXPECT_EQ(scanned.cut, c.cut);
    }

    for (const std::string& file : {std::string(), std::string("\xFF"), std::string("\x89PNG\r\n", 6), jfif}) {
        const Scanned scanned = Scan(file);
        EXPECT_FALSE(scanned.jpeg);
        EXPECT_TRUE(scanned.kept.empty());
    }
}

// A header of thousands of pieces (kept and dropped segments taking turns)
// stops at the limit instead of growing without bound.
TEST(JpegSegments, PiecesAreBounded)
{
    std::string file = Soi;
    const std::string pair = Segment(0xDB, "q") + Segment(0xE1, "x");
    for (std::size_t i = 0; i < 2 * JpegSegments::MaxRanges; ++i)
        file += pair;
    file += Scan0;
    JpegSegments segments;
    ASSERT_TRUE(segments.Scan(file.size(), [&file](std::uint64_t offset, void* out, std::size_t length) {
        const std::size_t n = offset < file.size() ? std::min<std::size_t>(length, file.size() - offset) : 0;
        std::memcpy(out, file.data() + offset, n);
        return n;
    }));
    EXPECT_EQ(segments.Kept().size(), JpegSegments::MaxRanges);
}

// Scans are counted as a decoder meets them: past a scan's coded data,
// whose 0xFF bytes are stuffed zeros, restart markers or fill, and past
// segments (tables, metadata) between scans; the count stops at its bound
// and at the end of the picture.
TEST(JpegSegments, CountsTheScansOfAWholePicture)
{
    const std::string head = Soi + Segment(0xDB, "quant") + Segment(0xC2, "frame") + Segment(0xC4, "huff");
    const std::string scan = Segment(0xDA, "scan head") + std::string("\x12\xFF\x00\x34\xFF\xD3\x56\xFF\xFF\x00", 10);
    std::string many = head;
    for (int i = 0; i < 12; ++i)
        many += scan + (i % 3 == 0 ? Segment(0xC4, "huff") : "") + (i == 5 ? Segment(0xE1, "Exif") : "");
    const struct {
        const char* what;
        std::string file;
        std::size_t stopAt;
        std::size_t scans;
    } cases[] = {
        {"one scan", head + scan + "\xFF\xD9", 100, 1},
        {"twelve scans with tables and metadata between", many + "\xFF\xD9", 100, 12},
        {"the count stops at its bound", many, 5, 5},
        {"nothing after the end of the picture", head + scan + "\xFF\xD9" + scan + scan, 100, 1},
        {"a scan head that runs past the end", head + Segment(0xDA, "scan head").substr(0, 6), 100, 1},
        {"a segment length below 2", head + "\xFF\xC4\x00\x01" + scan, 100, 0},
        {"no JPEG", "GIF89a" + scan, 100, 0},
        {"nothing", "", 100, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(JpegSegments::CountScans(reinterpret_cast<const std::uint8_t*>(c.file.data()), c.file.size(),
                                           c.stopAt),
                  c.scans);
    }
}
