// Pictures from outside read by Qt's readers within bounds, on pictures made
// here: text chunks that libpng would inflate never reach it, a size beyond
// the bound is refused from the header, and only a regular file of a
// bounded size is read.
#include "platform/qt/BoundedImageReader.h"

#include "support/TestSupport.h"
#include "support/services/PictureChunks.h"

#include <QBuffer>
#include <QImage>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <string>

namespace {

std::string Png(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.save(&buffer, "PNG"));
    return bytes.toStdString();
}

// The PNG with the chunk put after its header chunk.
std::string WithChunk(const std::string& png, const std::string& chunk)
{
    const std::size_t afterHeader = 8 + 25;
    return png.substr(0, afterHeader) + chunk + png.substr(afterHeader);
}

// A zlib stream of the text.
std::string Deflated(const std::string& text)
{
    return qCompress(QByteArray::fromStdString(text)).mid(4).toStdString(); // without qCompress's length
}

QByteArray Q(const std::string& bytes)
{
    return QByteArray::fromStdString(bytes);
}

} // namespace

TEST(BoundedImageReader, TextChunksNeverReachTheReader)
{
    QImage red(3, 2, QImage::Format_RGB32);
    red.fill(qRgb(255, 0, 0));
    const std::string png = Png(red);
    const std::string text = "a comment the reader would keep";
    const struct {
        const char* kind;
        std::string chunk;
    } cases[] = {
        {"tEXt", kvtest::PngChunk("tEXt", std::string("Comment\0", 8) + text)},
        {"zTXt", kvtest::PngChunk("zTXt", std::string("Comment\0\0", 9) + Deflated(text))},
        {"iTXt", kvtest::PngChunk("iTXt", std::string("Comment\0\1\0\0\0", 12) + Deflated(text))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        const QByteArray hostile = Q(WithChunk(png, c.chunk));
        // Qt's reader itself takes the text: the chunk is one it reads.
        ASSERT_EQ(QImage::fromData(hostile).text(QStringLiteral("Comment")), QString::fromStdString(text));
        BoundedImageReader reader(hostile);
        EXPECT_EQ(reader.Size(), QSize(3, 2));
        const QImage image = reader.Read(32);
        ASSERT_FALSE(image.isNull());
        EXPECT_TRUE(image.text().isEmpty());
        EXPECT_EQ(image.pixel(2, 1), qRgb(255, 0, 0));
    }
    EXPECT_GT(QImageReader::allocationLimit(), 0);
    EXPECT_LE(QImageReader::allocationLimit(), BoundedImageReader::AllocationLimitMB);
}

TEST(BoundedImageReader, SizesBeyondTheBoundAreRefusedFromTheHeader)
{
    QImage small(40, 20, QImage::Format_RGB32);
    small.fill(qRgb(0, 0, 255));
    std::string huge = Png(small);
    // The header claims 60000 × 60000: 13 GB as a picture, in a few bytes.
    std::string header;
    kvtest::BigEndian32(header, 60000);
    kvtest::BigEndian32(header, 60000);
    header += huge.substr(24, 5);
    huge = huge.substr(0, 8) + kvtest::PngChunk("IHDR", header) + huge.substr(33);
    std::string bmp(54, '\0');
    bmp[0] = 'B';
    bmp[1] = 'M';
    bmp[10] = 54;
    bmp[14] = 40;
    // 16000 × 16000 (Qt's reader takes no more than 16384² from a header).
    bmp[18] = bmp[22] = static_cast<char>(0x80);
    bmp[19] = bmp[23] = 0x3E;
    bmp[26] = 1;
    bmp[28] = 24;

    const struct {
        const char* name;
        std::string bytes;
        int bound;
        QSize size;
        bool tooLarge;
    } cases[] = {
        {"within", Png(small), 40, {40, 20}, false},
        {"one pixel wider than the bound", Png(small), 39, {40, 20}, true},
        {"a PNG that claims 60000²", huge, 4096, {60000, 60000}, true},
        {"a BMP that claims 16000²", bmp, 4096, {16000, 16000}, true},
        {"no picture", "just some text", 4096, {}, false},
        {"nothing", "", 4096, {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        BoundedImageReader reader(Q(c.bytes));
        EXPECT_EQ(reader.Size(), c.size);
        const QImage image = reader.Read(c.bound);
        EXPECT_EQ(image.isNull(), c.size.isEmpty() || c.tooLarge);
        EXPECT_EQ(reader.TooLarge(), c.tooLarge);
    }
}

TEST(BoundedImageReader, OnlyARegularFileOfTheSizeIsRead)
{
    kvtest::TempFolder folder("kv-bounded");
    const std::string file = folder.Write("picture.bin", std::string(100, 'x'));
    const std::string pipe = folder.Path("pipe");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    EXPECT_EQ(BoundedImageReader::FileBytes(file, 100).size(), 100);
    EXPECT_TRUE(BoundedImageReader::FileBytes(file, 99).isEmpty());
    // A pipe without a writer would block a reader that opened it.
    EXPECT_TRUE(BoundedImageReader::FileBytes(pipe, 100).isEmpty());
    EXPECT_TRUE(BoundedImageReader::FileBytes(folder.Path(), 100).isEmpty());
    EXPECT_TRUE(BoundedImageReader::FileBytes(folder.Path("missing"), 100).isEmpty());
}
