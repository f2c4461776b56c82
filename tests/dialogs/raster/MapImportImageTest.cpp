// The sources of the map import: pictures of every depth as the map creator
// needs them, and sheets opened again for re-calibration, whose tiles and
// grid stay as they were.
#include "dialogs/raster/MapDownloadImage.h"
#include "dialogs/raster/RasterMapImportImage.h"
#include "dialogs/raster/Top50MapImportImage.h"

#include "platform/decoderclient/PictureChild.h"
#include "platform/files/PathBytes.h"
#include "raster/format/Top50HeaderIo.h"
#include "raster/format/Top50Sheet.h"
#include "raster/georef/GeoRefPolynomial.h"
#include "raster/georef/GeoRefWebMercator.h"

#include "support/FileBytes.h"
#include "support/TestSupport.h"
#include "support/raster/creator/GridSheets.h"
#include "support/raster/server/RasterSheets.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <set>

using namespace kvtest::raster;

namespace {

std::wstring Picture(const std::string& name)
{
    return PathToWide(kvtest::TestDataPath("data/raster/" + name).string());
}

} // namespace

TEST(RasterMapImportImageTest, PicturesOfEveryDepth)
{
    struct Case {
        const char* file;
        int bits;
        unsigned maxColours;  // palette size at most (0: true colour)
    };
    const Case cases[] = {
        {"bits1.png", 1, 2},    {"bits4.png", 4, 16},   {"bits8.png", 8, 256}, {"grey16.png", 8, 256},
        {"rgb16.bmp", 8, 256},  {"rgb24.png", 24, 0},   {"rgba32.png", 24, 0}, {"colours63.png", 24, 0},
    };
    for (const Case& c : cases) {
        bool notThisKind = true;
        std::wstring error = L"x";
        RasterMapImportImage image(Picture(c.file), notThisKind, error);
        ASSERT_TRUE(image.IsValid()) << c.file;
        EXPECT_FALSE(notThisKind);
        EXPECT_TRUE(error.empty());
        EXPECT_EQ(image.GetBitsPerPixel(), c.bits) << c.file;
        if (c.maxColours) {
            EXPECT_GT(image.GetPaletteSize(), 0u) << c.file;
            EXPECT_LE(image.GetPaletteSize(), c.maxColours) << c.file;
        }
        EXPECT_GT(image.GetWidth(), 0);
        EXPECT_NE(image.GetScanLine(0), nullptr);
        EXPECT_EQ(image.GetScanLine(image.GetHeight()), nullptr);
        EXPECT_EQ(image.GetSourceFile(), PathToWide(std::string(c.file).substr(0, std::string(c.file).find('.'))));
        EXPECT_EQ(image.GetTitle(), image.GetSourceFile());
    }

    // A 1-bit picture opens, but no map is written from it.
    kvtest::TempFolder folder("kv-import");
    bool notThisKind = false;
    std::wstring error;
    RasterMapImportImage one(Picture("bits1.png"), notThisKind, error);
    const GeoRefPoint corners[] = {{50, 10, 0, 0}, {49, 11, 39, 29}};
    const GeoRefWebMercator geoRef(corners, 2, 0, nullptr);
    EXPECT_FALSE(one.CreateMap(PathToWide(folder.Path("one")), &geoRef, false, error, nullptr, nullptr));
    EXPECT_EQ(error, GetMapCreatorErrorText(MapCreatorBadColourDepth));
    // A 4-bit picture cannot be turned; a true-colour one grows to hold the turn.
    RasterMapImportImage four(Picture("bits4.png"), notThisKind, error);
    EXPECT_TRUE(four.CanRotate());
    EXPECT_FALSE(four.Rotate(90));
    EXPECT_EQ(four.GetWidth(), 40);
    RasterMapImportImage colour(Picture("rgb24.png"), notThisKind, error);
    ASSERT_TRUE(colour.Rotate(90));
    EXPECT_EQ(colour.GetWidth(), 30);
    EXPECT_EQ(colour.GetHeight(), 40);
    // A picture written as a map keeps its pixels' depth and title.
    colour.SetTitle(L"Turned");
    colour.SetScale(25000);
    ASSERT_TRUE(colour.CreateMap(PathToWide(folder.Path("turned")), &geoRef, false, error, nullptr, nullptr)) << error;
    Top50Sheet sheet;
    ASSERT_TRUE(sheet.Open(PathToWide(folder.Path("turned.mph"))));
    EXPECT_STREQ(sheet.GetRecord().name, "Turned");
    EXPECT_EQ(sheet.GetRecord().scale, 25000);
    EXPECT_EQ(sheet.GetRecord().bitsPerPixel, 24u);
}

TEST(RasterMapImportImageTest, DrawsItsPixelsAtTheZoom)
{
    bool notThisKind = false;
    std::wstring error;
    RasterMapImportImage image(Picture("crosses.png"), notThisKind, error);
    QImage target(100, 100, QImage::Format_RGB32);
    target.fill(Qt::red);
    QPainter painter(&target);
    // Zoom 2, scrolled so that picture pixel (20, 20) lands on (40 - 10, 40 - 10).
    ASSERT_TRUE(image.Draw(painter, QRect(0, 0, 100, 100), QPoint(10, 10), 2.0));
    painter.end();
    EXPECT_EQ(target.pixel(30, 30), qRgb(0, 0, 0));   // the cross's centre
    EXPECT_EQ(target.pixel(60, 60), qRgb(255, 255, 255));
}

TEST(RasterMapImportImageTest, FilesThatAreNoPicture)
{
    bool notThisKind = false;
    std::wstring error;
    RasterMapImportImage text(Picture("notapicture.png"), notThisKind, error);
    EXPECT_FALSE(text.IsValid());
    EXPECT_TRUE(notThisKind);
    EXPECT_EQ(error, L"Unable to open image.");
    EXPECT_EQ(text.GetWidth(), 0);
    EXPECT_EQ(text.GetBitsPerPixel(), 0);
    Top50MapImportImage sheet(Picture("rgb24.png"), 360, notThisKind, error);
    EXPECT_FALSE(sheet.IsValid());
    EXPECT_TRUE(notThisKind);
    EXPECT_EQ(error, L"Unable to open Top50 map.");
}

// The image library's own EXIF walk read past a block whose first directory
// claims more entries than the block holds, and took the program down: a
// JPEG picture opens without its metadata, and a WebP with that block in its
// EXIF chunk and a PSD with it in its EXIF resource too. Each shows the
// pixels of the same picture with a sound block, or its own.
TEST(RasterMapImportImageTest, DamagedExifBlocksNeverReachTheLibrary)
{
    const struct {
        const char* damaged;
        const char* sound;
        int side;
    } rows[] = {
        {"filters/photo/data/ifd0entries.jpg", "filters/photo/data/full.jpg", 16},
        {"filters/photo/data/exifinwebp.jpg", "fuzz/corpus/tiles/webp-plain", 16},
        {"filters/photo/data/exifinpsd.jpg", nullptr, 2},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.damaged);
        bool notThisKind = true;
        std::wstring error = L"x";
        RasterMapImportImage damaged(PathToWide(kvtest::TestDataPath(row.damaged).string()), notThisKind, error);
        ASSERT_TRUE(damaged.IsValid());
        EXPECT_FALSE(notThisKind);
        EXPECT_TRUE(error.empty());
        ASSERT_EQ(damaged.GetWidth(), row.side);
        ASSERT_EQ(damaged.GetHeight(), row.side);
        if (row.sound == nullptr) {
            // Rows from the bottom: blue, white.
            ASSERT_EQ(damaged.GetBitsPerPixel(), 24);
            const std::uint8_t bottom[] = {255, 0, 0, 255, 255, 255};
            EXPECT_EQ(std::memcmp(damaged.GetScanLine(0), bottom, sizeof bottom), 0);
            continue;
        }
        RasterMapImportImage sound(PathToWide(kvtest::TestDataPath(row.sound).string()), notThisKind, error);
        ASSERT_TRUE(sound.IsValid());
        ASSERT_EQ(damaged.GetBitsPerPixel(), sound.GetBitsPerPixel());
        const std::size_t rowBytes = static_cast<std::size_t>(row.side * damaged.GetBitsPerPixel() / 8);
        for (int y = 0; y < row.side; ++y)
            EXPECT_EQ(std::memcmp(damaged.GetScanLine(y), sound.GetScanLine(y), rowBytes), 0) << y;
    }
}

// The hostile pictures open as a picture or not at all, and the dialog's
// next picture opens: the library meets their faults in the picture
// decoder's process, never in this one.
TEST(RasterMapImportImageTest, HostilePicturesOpenOrAreRefused)
{
    const struct {
        const char* file;
        int width; // 0: refused
        int height;
    } cases[] = {
        {"progressive-exif-after-first-scan.jpg", 64, 48},
        {"jng-with-exif.jng", 0, 0},
        {"progressive-5452-scans-1024.jpg", 0, 0},
        {"progressive-504-scans-8192.jpg", 0, 0},
        {"xpm-over-read.xpm", -1, -1}, // the over-read ends the decoder where it is caught
        {"ppm-claims-16384.ppm", 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        bool notThisKind = false;
        std::wstring error;
        RasterMapImportImage image(PathToWide(kvtest::TestDataPath(std::string("data/hostile/") + c.file).string()),
                                   notThisKind, error);
        if (c.width > 0 || (c.width < 0 && image.IsValid())) {
            ASSERT_TRUE(image.IsValid());
            EXPECT_TRUE(error.empty());
            if (c.width > 0) {
                EXPECT_EQ(image.GetWidth(), c.width);
                EXPECT_EQ(image.GetHeight(), c.height);
            }
            for (int y = 0; y < image.GetHeight(); ++y)
                ASSERT_NE(image.GetScanLine(y), nullptr);
        } else {
            EXPECT_FALSE(image.IsValid());
            EXPECT_TRUE(notThisKind);
            EXPECT_EQ(error, L"Unable to open image.");
        }
        RasterMapImportImage next(Picture("rgb24.png"), notThisKind, error);
        EXPECT_TRUE(next.IsValid());
    }
}

// A decoder that crashes on the picture: the import says it cannot open it,
// and opens it once the decoder is sound.
TEST(RasterMapImportImageTest, ADecoderThatCrashesIsAPictureThatCannotBeOpened)
{
    PictureChild::SetProgram(KV_DECODER_FAULTS_PROGRAM);
    ::setenv("KV_DECODER_FAULT", "abort", 1);
    bool notThisKind = false;
    std::wstring error;
    RasterMapImportImage crashed(Picture("bits8.png"), notThisKind, error);
    ::unsetenv("KV_DECODER_FAULT");
    PictureChild::SetProgram({});
    EXPECT_FALSE(crashed.IsValid());
    EXPECT_TRUE(notThisKind);
    EXPECT_EQ(error, L"Unable to open image.");
    RasterMapImportImage sound(Picture("bits8.png"), notThisKind, error);
    ASSERT_TRUE(sound.IsValid());
    EXPECT_EQ(sound.GetBitsPerPixel(), 8);
}

// The picture's rows are held once, where the decoder put them: drawing it
// makes only what is shown, at any zoom, never the whole picture in another
// depth. A 1-bit picture of 16384 × 8192 is 16 MB of rows and 512 MB as
// 32-bit pixels.
TEST(RasterMapImportImageTest, ThePictureIsHeldOnceAndDrawnFromItsRows)
{
    constexpr int Width = 16384;
    constexpr int Height = 8192;
    kvtest::TempFolder folder("kv-import");
    const std::string path = folder.Path("half.png");
    {
        // The left half black, the right half white; noise in the top rows
        // keeps the file as large as a picture of this size needs to be.
        QImage picture(Width, Height, QImage::Format_Mono);
        picture.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
        for (int y = 0; y < Height; ++y) {
            std::uint8_t* row = picture.scanLine(y);
            std::memset(row, 0, Width / 16);
            std::memset(row + Width / 16, 0xFF, Width / 16);
        }
        std::uint32_t noise = 1;
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < Width / 8; ++x) {
                noise = noise * 1103515245u + 12345u;
                picture.scanLine(y)[x] = static_cast<std::uint8_t>(noise >> 16);
            }
        ASSERT_TRUE(picture.save(QString::fromStdString(path), "PNG"));
    }
    // This test's own growth: the peak of the process is reset here, and
    // what the tests before took does not hide what this one takes.
    const kvtest::ResidentPeakGrowth growth;
    ASSERT_TRUE(growth.Measured());

    bool notThisKind = false;
    std::wstring error;
    RasterMapImportImage image(PathToWide(path), notThisKind, error);
    ASSERT_TRUE(image.IsValid());
    ASSERT_EQ(image.GetBitsPerPixel(), 1);
    ASSERT_EQ(image.GetWidth(), Width);
    for (const double zoom : {1.0 / 256, 0.05, 1.0, 20.0}) {
        SCOPED_TRACE(zoom);
        QImage target(300, 200, QImage::Format_RGB32);
        target.fill(Qt::red);
        QPainter painter(&target);
        // Scrolled so that the middle of the picture's lower half lies in the
        // middle of the target.
        const QPoint scroll(static_cast<int>(Width / 2 * zoom) - 150, static_cast<int>(Height * 3 / 4 * zoom) - 100);
        ASSERT_TRUE(image.Draw(painter, target.rect(), scroll, zoom));
        painter.end();
        EXPECT_EQ(target.pixel(150 - std::max(2, static_cast<int>(zoom)) - 1, 100), qRgb(0, 0, 0));
        EXPECT_EQ(target.pixel(150 + 1, 100), qRgb(255, 255, 255));
    }
    // The rows once (16 MiB) and what the drawing needs (a few MiB): a
    // second copy of the rows goes past it, let alone the picture in 32 bits
    // (512 MiB).
    constexpr std::size_t RowsKiB = std::size_t{Width} / 8 * Height / 1024;
    EXPECT_LT(growth.KiB(), RowsKiB + 12 * 1024) << "KiB";
}

// A turn is refused, before the library is asked, when the turned picture
// would have more pixels than any picture read may have; the memory a turn
// takes is at least its turned picture's.
TEST(RasterMapImportImageTest, ATurnThatCannotFitIsRefused)
{
    const std::uint64_t none = std::numeric_limits<std::uint64_t>::max();
    EXPECT_EQ(RasterMapImportImage::TurnBytes(32768, 32768, 8, 45), none);
    EXPECT_EQ(RasterMapImportImage::TurnBytes(32768, 32768, 8, -315), none);
    EXPECT_LT(RasterMapImportImage::TurnBytes(32768, 32768, 8, 90), std::uint64_t{4} << 30);
    for (const double angle : {30.0, 90.0, 135.0, -10.0}) {
        SCOPED_TRACE(angle);
        bool notThisKind = false;
        std::wstring error;
        RasterMapImportImage colour(Picture("rgb24.png"), notThisKind, error);
        const std::uint64_t needed = RasterMapImportImage::TurnBytes(40, 30, 24, angle);
        ASSERT_TRUE(colour.Rotate(angle));
        EXPECT_GE(needed, std::uint64_t(colour.GetWidth()) * colour.GetHeight() * 3);
        EXPECT_LE(needed, std::uint64_t(colour.GetWidth()) * colour.GetHeight() * 3 * 4);
    }
}

TEST(Top50MapImportImageTest, OpensCalibratedSheetsOnly)
{
    kvtest::TempFolder folder("kv-import");
    bool notThisKind = true;
    std::wstring error;
    const std::string utm = WriteGridSheet(folder.Path(), AdjacentUtmSheet(false));
    Top50MapImportImage grid(PathToWide(utm), 360, notThisKind, error);
    EXPECT_FALSE(grid.IsValid());
    EXPECT_FALSE(notThisKind);
    EXPECT_EQ(error, L"This Top50 map can't be re-calibrated!");

    const std::string mercator = WriteSheet(folder.Path(), "merc", 50, 10, 0.5, 1, 50000);
    Top50MapImportImage web(PathToWide(mercator), 360, notThisKind, error);
    ASSERT_TRUE(web.IsValid());
    EXPECT_EQ(web.GetApproximation(), 3);
    EXPECT_EQ(web.GetRefPointCount(), 2);
    EXPECT_EQ(web.GetScale(), 50000);
    EXPECT_EQ(web.GetTitle(), L"merc");
    EXPECT_DOUBLE_EQ(web.GetMaxZoom(), 5.0);
    EXPECT_DOUBLE_EQ(web.GetMinZoom(), 0.2);

    const std::string affine = WriteSheet(folder.Path(), "poly", 50, 10, 0.5, 1, 50000, 8, true);
    Top50MapImportImage poly(PathToWide(affine), 360, notThisKind, error);
    ASSERT_TRUE(poly.IsValid());
    EXPECT_EQ(poly.GetApproximation(), 0);
    ASSERT_EQ(poly.GetRefPointCount(), 3);
    double lat = 0, lon = 0;
    int x = -1, y = -1;
    ASSERT_TRUE(poly.GetRefPoint(1, &lat, &lon, &x, &y));
    EXPECT_EQ(x, SheetWidth);
    EXPECT_DOUBLE_EQ(lon, 11);

    // The same sheet with its points zeroed: a grid of 25 points computed
    // from its polynomial.
    Top50HeaderRecord record{};
    ASSERT_TRUE(ReadTop50HeaderFile(record, PathToWide(affine)));
    std::memset(record.refPoints, 0, sizeof record.refPoints);
    record.refPointCount = 3;
    ASSERT_TRUE(WriteTop50HeaderFile(record, PathToWide(affine)));
    Top50MapImportImage gridded(PathToWide(affine), 360, notThisKind, error);
    ASSERT_TRUE(gridded.IsValid());
    ASSERT_EQ(gridded.GetRefPointCount(), 25);
    std::set<std::pair<int, int>> pixels;
    for (int i = 0; i < 25; ++i) {
        ASSERT_TRUE(gridded.GetRefPoint(i, &lat, &lon, &x, &y));
        pixels.insert({x, y});
        // The affine sheet: 1 degree of longitude over its width, 0.5 of
        // latitude over its height.
        EXPECT_NEAR(lon, 10 + double(x) / SheetWidth, 1e-6) << i;
        EXPECT_NEAR(lat, 50 - 0.5 * y / SheetHeight, 1e-6) << i;
    }
    const int w = record.width - 1, h = record.height - 1;
    for (const int px : {0, (w * 25 + 50) / 100, (w + 1) / 2, (w * 75 + 50) / 100, w})
        for (const int py : {0, (h * 25 + 50) / 100, (h + 1) / 2, (h * 75 + 50) / 100, h})
            EXPECT_TRUE(pixels.count({px, py})) << px << "," << py;
}

TEST(Top50MapImportImageTest, RecalibrationKeepsTheTilesAndGrid)
{
    kvtest::TempFolder folder("kv-import");
    const std::string path = WriteSheet(folder.Path(), "m", 50, 10, 0.5, 1, 50000, 24, true);
    // Make the grid one of 300-pixel tiles in big-endian order.
    Top50HeaderRecord record{};
    ASSERT_TRUE(ReadTop50HeaderFile(record, PathToWide(path)));
    record.tileWidth = 300;
    record.tileHeight = 300;
    record.tilesAcross = 1;
    record.tilesDown = 1;
    DeriveTop50Sizes(record);
    ASSERT_TRUE(WriteTop50HeaderFile(record, PathToWide(path)));
    const std::string tilePath = folder.Path("m.mpr");
    const std::string tiles = kvtest::ReadFileBytes(tilePath);
    struct stat before {};
    ASSERT_EQ(::stat(tilePath.c_str(), &before), 0);

    bool notThisKind = false;
    std::wstring error;
    Top50MapImportImage image(PathToWide(path), 360, notThisKind, error);
    ASSERT_TRUE(image.IsValid()) << std::string(error.begin(), error.end());
    const GeoRefPoint points[] = {{51, 12, 0, 0}, {51, 13, 300, 0}, {50, 12, 0, 300}};
    const GeoRefPolynomial geoRef(points, 3, 1, nullptr);
    image.SetTitle(L"Recalibrated");
    image.SetScale(25000);
    // Saved over itself (by either file name) and, with the tiles, under a new name.
    ASSERT_TRUE(image.CreateMap(PathToWide(folder.Path("m.mpr")), &geoRef, false, error, nullptr, nullptr));
    ASSERT_TRUE(image.CreateMap(PathToWide(folder.Path("copy")), &geoRef, false, error, nullptr, nullptr));
    for (const std::string name : {"m", "copy"}) {
        Top50HeaderRecord saved{};
        ASSERT_TRUE(ReadTop50HeaderFile(saved, PathToWide(folder.Path(name + ".mph"))));
        EXPECT_EQ(saved.tileWidth, 300) << name;
        EXPECT_EQ(saved.tilesAcross, 1u);
        EXPECT_EQ(saved.bitsPerPixel, 24u);
        EXPECT_EQ(saved.compression, record.compression);
        EXPECT_STREQ(saved.name, "Recalibrated");
        EXPECT_EQ(saved.scale, 25000);
        EXPECT_EQ(saved.refPointCount, 3u);
        EXPECT_DOUBLE_EQ(saved.refPoints[1].second, 13);
        EXPECT_EQ(kvtest::ReadFileBytes(folder.Path(name + ".mpr")), tiles) << name;
    }
    struct stat after {};
    ASSERT_EQ(::stat(tilePath.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
    // The image reopened its sheet with the new calibration.
    EXPECT_TRUE(image.IsValid());
    EXPECT_EQ(image.GetTitle(), L"Recalibrated");
}

TEST(MapDownloadImageTest, TitleIsCopiedCutToTheBuffer)
{
    const MapDownloadImage image(QImage(4, 4, QImage::Format_RGB32), 1, L"Z\u00FCrich");
    EXPECT_EQ(image.GetTitle(nullptr, 0), 7u);
    const struct {
        std::size_t size;
        std::size_t copied;
        const char* text;
    } cases[] = {
        {0, 0, "untouched"},
        {1, 1, ""},
        {4, 4, "Z\xFCr"},
        {7, 7, "Z\xFCrich"},
        {64, 7, "Z\xFCrich"},
    };
    for (const auto& c : cases) {
        char buffer[64] = "untouched";
        EXPECT_EQ(image.GetTitle(buffer, c.size), c.copied) << c.size;
        EXPECT_STREQ(buffer, c.text) << c.size;
    }
}
