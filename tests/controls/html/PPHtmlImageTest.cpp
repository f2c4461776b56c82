#include "controls/html/PPHtmlDrawer.h"

#include "controls/html/HtmlPictureCache.h"
#include "platform/decoderclient/PictureChild.h"
#include "platform/decoderprotocol/DecoderProtocol.h"
#include "support/TestSupport.h"
#include "support/services/PictureChunks.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>

namespace {

QImage Canvas(int width, int height)
{
    QImage image(std::max(width, 1), std::max(height, 1), QImage::Format_ARGB32);
    image.fill(Qt::white);
    image.setDotsPerMeterX(3780);
    image.setDotsPerMeterY(3780);
    return image;
}

struct Drawn {
    QSize size;
    QImage image;
};

Drawn MeasureAndDraw(CPPHtmlDrawer& drawer, const std::wstring& text)
{
    Drawn drawn;
    QImage probe = Canvas(1, 1);
    {
        QPainter painter(&probe);
        drawn.size = drawer.PrepareAndMeasure(painter, text);
    }
    drawn.image = Canvas(drawn.size.width(), drawn.size.height());
    QPainter painter(&drawn.image);
    drawer.Draw(painter, QRect(0, 0, drawn.size.width(), drawn.size.height()));
    return drawn;
}

// Pictures written for the test: a 40 × 20 green one, a 64 × 16 strip of
// four coloured frames, a magenta one with a black middle, and a red one
// at half opacity.
class HtmlDrawerImages : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        QImage green(40, 20, QImage::Format_RGB32);
        green.fill(qRgb(0, 160, 0));
        ASSERT_TRUE(green.save(Path(L"green.png")));
        QImage strip(64, 16, QImage::Format_RGB32);
        const QRgb colours[] = {qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255), qRgb(255, 255, 0)};
        for (int f = 0; f < 4; ++f)
            for (int y = 0; y < 16; ++y)
                for (int x = 0; x < 16; ++x)
                    strip.setPixel(16 * f + x, y, colours[f]);
        ASSERT_TRUE(strip.save(Path(L"strip.png")));
        QImage magenta(8, 8, QImage::Format_RGB32);
        magenta.fill(qRgb(255, 0, 255));
        magenta.setPixel(4, 4, qRgb(0, 0, 0));
        ASSERT_TRUE(magenta.save(Path(L"magenta.png")));
        QImage half(8, 8, QImage::Format_ARGB32);
        half.fill(qRgba(255, 0, 0, 128));
        ASSERT_TRUE(half.save(Path(L"half.png")));
    }
    QString Path(const std::wstring& name) const { return m_dir.filePath(QString::fromStdWString(name)); }
    std::wstring File(const std::wstring& name) const { return L"\"" + Path(name).toStdWString() + L"\""; }

    QTemporaryDir m_dir;
};

} // namespace

TEST_F(HtmlDrawerImages, BitmapsScaleByPercentAndTakeTheirDrawnRoom)
{
    CPPHtmlDrawer drawer;
    const Drawn whole = MeasureAndDraw(drawer, L"<bmp file=" + File(L"green.png") + L">");
    EXPECT_EQ(whole.size, QSize(41, 21));
    const Drawn half = MeasureAndDraw(drawer, L"<bmp file=" + File(L"green.png") + L" width=50%>");
    EXPECT_EQ(half.size, QSize(21, 21)) << "half the width, the room of the drawn size";
    EXPECT_EQ(half.image.pixel(19, 10) & 0xFFFFFF, 0x00A000u);
    EXPECT_EQ(half.image.pixel(20, 10) & 0xFFFFFF, 0xFFFFFFu);

    // No source, a missing file: no room (an empty text measures 1 × 1).
    EXPECT_EQ(MeasureAndDraw(drawer, L"<bmp width=50>").size, QSize(1, 1));
    EXPECT_EQ(MeasureAndDraw(drawer, L"<bmp file=" + File(L"missing.png") + L">").size, QSize(1, 1));
}

TEST_F(HtmlDrawerImages, StripFramesAndTheirAnimation)
{
    CPPHtmlDrawer drawer;
    const std::wstring strip = L"<ilst file=" + File(L"strip.png");
    struct Case {
        const wchar_t* attributes;
        QSize size;
        QRgb colour; // of the frame drawn
    };
    const Case cases[] = {
        {L">", {17, 17}, qRgb(255, 0, 0)},
        {L" index=2>", {17, 17}, qRgb(0, 0, 255)},
        {L" index=3>", {17, 17}, qRgb(255, 255, 0)},
        {L" index=4>", {1, 1}, 0},
        {L" cx=0>", {1, 1}, 0},
        {L" cx=0 cy=0>", {1, 1}, 0},
        {L" cx=32>", {1, 1}, 0}, // 32 × 32 frames do not fit a strip 16 high
        {L" cx=32 cy=16 index=1>", {33, 17}, qRgb(0, 0, 255)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attributes);
        const Drawn drawn = MeasureAndDraw(drawer, strip + c.attributes);
        EXPECT_EQ(drawn.size, c.size);
        if (c.size.width() > 1) {
            EXPECT_EQ(drawn.image.pixel(8, 8) & 0xFFFFFF, c.colour & 0xFFFFFF);
        }
    }

    // "speed=2": the frame changes on every second step and wraps to 0.
    MeasureAndDraw(drawer, strip + L" index=2 speed=2>");
    ASSERT_EQ(drawer.Animations().size(), 1u);
    EXPECT_EQ(drawer.Animations()[0].frameCount, 4);
    std::vector<int> frames;
    for (int step = 0; step < 5; ++step) {
        drawer.StepAnimations();
        frames.push_back(drawer.Animations()[0].frame);
    }
    EXPECT_EQ(frames, (std::vector<int>{2, 3, 3, 0, 0}));
    QImage image = Canvas(17, 17);
    QPainter painter(&image);
    drawer.Draw(painter, QRect(0, 0, 17, 17));
    EXPECT_EQ(image.pixel(8, 8) & 0xFFFFFF, 0xFF0000u) << "a repaint draws the current frame";
}

TEST_F(HtmlDrawerImages, MaskColourAndAlpha)
{
    CPPHtmlDrawer drawer;
    const Drawn plain = MeasureAndDraw(drawer, L"<bmp file=" + File(L"magenta.png") + L">");
    EXPECT_EQ(plain.image.pixel(1, 1) & 0xFFFFFF, 0xFF00FFu) << "without \"mask\" magenta is drawn";
    const Drawn masked = MeasureAndDraw(drawer, L"<bmp file=" + File(L"magenta.png") + L" mask=#ff00ff>");
    EXPECT_EQ(masked.image.pixel(1, 1) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(masked.image.pixel(4, 4) & 0xFFFFFF, 0x000000u);

    const Drawn blended = MeasureAndDraw(drawer, L"<bmp file=" + File(L"half.png") + L">");
    const QColor c = blended.image.pixelColor(2, 2);
    EXPECT_EQ(c.red(), 255);
    EXPECT_NEAR(c.green(), 127, 2) << "blended over white per pixel";
}

TEST_F(HtmlDrawerImages, ShadowWidensTheBoxByItsOffset)
{
    CPPHtmlDrawer drawer;
    drawer.SetImageShadow(4, 3, 50, 0, 7, 7);
    const Drawn drawn = MeasureAndDraw(drawer, L"<bmp file=" + File(L"green.png") + L" style=s>");
    // The box is wider by the offset; the line takes the picture's height.
    EXPECT_EQ(drawn.size, QSize(41 + 4, 21));
}

// Pictures from outside named by the markup: the size is read before the
// pixels, a pipe is never opened (it would block the drawing until a
// writer came), and a PNG's text chunks never reach the reader. What
// cannot be read takes no room, for an image tag and a table's background
// alike.
TEST_F(HtmlDrawerImages, PicturesFromOutsideAreReadWithinBounds)
{
    // The green picture's header made to claim 60000 × 60000.
    QFile green(Path(L"green.png"));
    ASSERT_TRUE(green.open(QIODevice::ReadOnly));
    QByteArray huge = green.readAll();
    std::string header = huge.mid(16, 13).toStdString();
    header.replace(0, 8, std::string("\0\0\xEA\x60\0\0\xEA\x60", 8));
    huge.replace(8, 25, QByteArray::fromStdString(kvtest::PngChunk("IHDR", header)));
    QFile hugeFile(Path(L"huge.png"));
    ASSERT_TRUE(hugeFile.open(QIODevice::WriteOnly));
    hugeFile.write(huge);
    hugeFile.close();
    ASSERT_EQ(::mkfifo(Path(L"pipe.png").toLocal8Bit().constData(), 0600), 0);
    // The green picture with a text chunk after its header.
    green.seek(0);
    QByteArray text = green.readAll();
    text.insert(33, QByteArray::fromStdString(kvtest::PngChunk("tEXt", std::string("Comment\0hello", 13))));
    QFile textFile(Path(L"text.png"));
    ASSERT_TRUE(textFile.open(QIODevice::WriteOnly));
    textFile.write(text);
    textFile.close();

    const struct {
        const wchar_t* file;
        QSize size;
    } cases[] = {
        {L"huge.png", {1, 1}},
        {L"pipe.png", {1, 1}},
        {L"text.png", {41, 21}},
    };
    CPPHtmlDrawer drawer;
    for (const auto& c : cases) {
        SCOPED_TRACE(QString::fromStdWString(c.file).toStdString());
        EXPECT_EQ(MeasureAndDraw(drawer, L"<bmp file=" + File(c.file) + L">").size, c.size);
        const Drawn table = MeasureAndDraw(drawer, L"<table border=1 cellspacing=3 background=\"file:" +
                                                       Path(c.file).toStdWString() + L"\"><tr><td>x</td></tr></table>");
        EXPECT_EQ(table.image.pixel(2, 2) & 0xFFFFFF, c.size.width() > 1 ? 0x00A000u : 0xFFFFFFu);
    }
}

namespace {

// The cache with another bound for the time of a test, emptied before and
// after.
class CacheBound {
public:
    explicit CacheBound(std::size_t bytes) { HtmlPictureCache::Instance().SetMaxBytes(bytes); }
    ~CacheBound() { HtmlPictureCache::Instance().SetMaxBytes(0); }
    CacheBound(const CacheBound&) = delete;
    CacheBound& operator=(const CacheBound&) = delete;
};

std::uint64_t Decodes()
{
    return HtmlPictureCache::Instance().Decodes();
}

} // namespace

// A tip draws at every paint: a picture is decoded once as its file
// stands, however often it is drawn, and once more when the file changes
// (its size, or its time alone). A picture the decoder refuses is refused
// once too, and draws nothing.
TEST_F(HtmlDrawerImages, APictureIsDecodedOnceAsItsFileStands)
{
    const CacheBound bound(0);
    // Bitmaps, whose size is that of their pixels.
    const auto save = [&](int height, QRgb colour) {
        QImage image(40, height, QImage::Format_RGB32);
        image.fill(colour);
        return image.save(Path(L"flag.bmp"), "BMP");
    };
    ASSERT_TRUE(save(20, qRgb(0, 160, 0)));
    CPPHtmlDrawer drawer;
    const std::wstring page = L"<bmp file=" + File(L"flag.bmp") + L"> <bmp file=" + File(L"flag.bmp") + L">";
    const std::uint64_t before = Decodes();
    for (int paint = 0; paint < 100; ++paint) {
        const Drawn drawn = MeasureAndDraw(drawer, page);
        ASSERT_EQ(drawn.image.pixel(5, 5) & 0xFFFFFF, 0x00A000u);
    }
    EXPECT_EQ(Decodes() - before, 1u) << "a page with one picture drawn 100 times";

    // Another picture under the same name: larger, then of the same size
    // and only of another time (the same file, written over).
    ASSERT_TRUE(save(24, qRgb(255, 0, 0)));
    EXPECT_EQ(MeasureAndDraw(drawer, page).image.pixel(5, 5) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(Decodes() - before, 2u);
    const std::string path = Path(L"flag.bmp").toStdString();
    struct stat red {};
    ASSERT_EQ(::stat(path.c_str(), &red), 0);
    QFile file(Path(L"flag.bmp"));
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    QByteArray bytes = file.readAll();
    // The rows' red bytes become blue ones (blue, green, red a pixel, 24
    // bits as Qt writes them).
    ASSERT_EQ(bytes.size(), 54 + 40 * 24 * 3);
    for (qsizetype at = 54; at < bytes.size(); at += 3)
        std::swap(bytes[at], bytes[at + 2]);
    ASSERT_TRUE(file.seek(0));
    ASSERT_EQ(file.write(bytes), bytes.size());
    file.close();
    const timespec times[2] = {{0, UTIME_OMIT}, {red.st_mtim.tv_sec + 10, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    struct stat blue {};
    ASSERT_EQ(::stat(path.c_str(), &blue), 0);
    ASSERT_EQ(blue.st_size, red.st_size);
    ASSERT_EQ(blue.st_ino, red.st_ino);
    for (int paint = 0; paint < 10; ++paint)
        EXPECT_EQ(MeasureAndDraw(drawer, page).image.pixel(5, 5) & 0xFFFFFF, 0x0000FFu);
    EXPECT_EQ(Decodes() - before, 3u);

    QFile text(Path(L"text.png"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("no picture at all");
    text.close();
    for (int paint = 0; paint < 100; ++paint)
        EXPECT_EQ(MeasureAndDraw(drawer, L"<bmp file=" + File(L"text.png") + L">").size, QSize(1, 1));
    EXPECT_EQ(Decodes() - before, 4u) << "a refused picture is refused once";
}

// The pictures kept take no more than the bound: the one drawn longest ago
// goes first and is decoded again when it is drawn again.
TEST_F(HtmlDrawerImages, TheCacheKeepsWithinItsBound)
{
    // Room for one 40 × 20 picture (3,200 bytes and its keeping), not two.
    const CacheBound bound(6000);
    QImage other(40, 20, QImage::Format_RGB32);
    other.fill(qRgb(0, 0, 255));
    ASSERT_TRUE(other.save(Path(L"other.png")));
    CPPHtmlDrawer drawer;
    const std::uint64_t before = Decodes();
    for (int turn = 0; turn < 3; ++turn) {
        MeasureAndDraw(drawer, L"<bmp file=" + File(L"green.png") + L">");
        MeasureAndDraw(drawer, L"<bmp file=" + File(L"green.png") + L">");
        EXPECT_LE(HtmlPictureCache::Instance().Bytes(), 6000u);
        MeasureAndDraw(drawer, L"<bmp file=" + File(L"other.png") + L">");
        EXPECT_LE(HtmlPictureCache::Instance().Bytes(), 6000u);
    }
    EXPECT_EQ(Decodes() - before, 6u) << "each turn decodes both: one pushes the other out";
}

// The decoder's pictures are what the drawer drew from Qt's readers before:
// each depth, palettes with transparent entries and alpha kept.
TEST_F(HtmlDrawerImages, DecodedPicturesKeepTheirColoursAndAlpha)
{
    QImage argb(6, 4, QImage::Format_ARGB32);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x)
            argb.setPixel(x, y, qRgba(40 * x, 60 * y, 200, 40 * x + 20 * y));
    QImage indexed(5, 3, QImage::Format_Indexed8);
    indexed.setColorTable({qRgba(255, 0, 0, 255), qRgba(0, 0, 0, 0), qRgba(0, 128, 255, 128)});
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            indexed.setPixel(x, y, static_cast<unsigned>((x + y) % 3));
    QImage grey(7, 2, QImage::Format_Grayscale8);
    for (int x = 0; x < 7; ++x)
        for (int y = 0; y < 2; ++y)
            grey.setPixel(x, y, qRgb(30 * x, 30 * x, 30 * x));
    QImage mono(9, 3, QImage::Format_Mono);
    mono.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 9; ++x)
            mono.setPixel(x, y, static_cast<unsigned>((x + y) & 1));
    QImage rgb(3, 5, QImage::Format_RGB32);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 3; ++x)
            rgb.setPixel(x, y, qRgb(80 * x, 50 * y, 7));
    const struct {
        const wchar_t* name;
        const QImage& image;
        const char* format;
    } cases[] = {
        {L"argb.png", argb, "PNG"}, {L"indexed.png", indexed, "PNG"}, {L"grey.png", grey, "PNG"},
        {L"mono.png", mono, "PNG"}, {L"rgb.bmp", rgb, "BMP"},         {L"mono.bmp", mono, "BMP"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QString::fromStdWString(c.name).toStdString());
        ASSERT_TRUE(c.image.save(Path(c.name), c.format, 100));
        const QImage expected = QImage(Path(c.name)).convertToFormat(QImage::Format_ARGB32);
        const QImage decoded = HtmlPictureCache::Instance().Picture(Path(c.name).toStdString());
        ASSERT_FALSE(decoded.isNull());
        const QImage drawn = decoded.convertToFormat(QImage::Format_ARGB32);
        ASSERT_EQ(drawn.size(), expected.size());
        for (int y = 0; y < drawn.height(); ++y)
            for (int x = 0; x < drawn.width(); ++x)
                EXPECT_EQ(drawn.pixel(x, y), expected.pixel(x, y)) << x << "," << y;
    }
}

// A picture longer than a tip takes is refused from the size it claims,
// before the decoder decodes a pixel; one whose decoding the decoder's
// bounds refuse (a lossless WebP of 65,536 groups of prefix codes, whose
// tables take more memory than its 1024² pixels allow) draws nothing. Each
// is refused once.
TEST_F(HtmlDrawerImages, HostilePicturesAreRefusedOnce)
{
    QImage tall(2, 5000, QImage::Format_RGB32);
    tall.fill(Qt::black);
    ASSERT_TRUE(tall.save(Path(L"tall.png")));
    PictureHeader header;
    DecodedPicture decoded;
    DecodeDetail detail;
    ImageBounds bounds;
    bounds.maxSide = HtmlPictureCache::MaxSide;
    ASSERT_EQ(PictureChild::ReadImage(Path(L"tall.png").toStdString(), bounds, header, decoded, &detail),
              DecodeResult::TooLarge);
    EXPECT_EQ(DecodeFailureText(DecodeResult::TooLarge, detail),
              L"The picture is 2 × 5000 pixels, more than the 4096 × 4096 taken.");

    const std::string groups = kvtest::TestDataPath("data/hostile/webp-vp8l-1024sq-65536-huffman-groups.webp").string();
    const std::wstring webp(groups.begin(), groups.end());
    CPPHtmlDrawer drawer;
    const std::uint64_t before = Decodes();
    for (int paint = 0; paint < 3; ++paint) {
        EXPECT_EQ(MeasureAndDraw(drawer, L"<bmp file=" + File(L"tall.png") + L">").size, QSize(1, 1));
        const QSize size = MeasureAndDraw(drawer, L"<bmp file=\"" + webp + L"\">").size;
        // Under AddressSanitizer the decoder's memory is bounded by the
        // sanitizer's resident limit instead, which the tables fit.
        if (!decoder::AddressSanitizer) {
            EXPECT_EQ(size, QSize(1, 1));
        }
    }
    EXPECT_EQ(Decodes() - before, 2u);
}
