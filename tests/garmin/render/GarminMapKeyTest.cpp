/*
 * Checks the Markdown page that BuildGarminMapKey writes from the styles of a GarminTyp, by
 * searching its text and decoding its pictures. A table row names its picture by a label such as
 * pln_01, and a reference line elsewhere gives that label a PNG as base64 data; the prefixes pln,
 * pgn and poi mark lines, areas and points. The styles come from a fresh GarminTyp, from a TYP
 * loaded through TypFile, or from one style replaced by hand. EncodeBitmapPngBase64 is also tested
 * by itself, and a null library pointer plays the system without the image library.
 */
#include "garmin/render/GarminMapKey.h"
#include "garmin/typ/GarminTyp.h"
#include "garmin/typ/TypFile.h"
#include "platform/core/FreeImageLibrary.h"

#include "support/TestSupport.h"
#include "support/garmin/typ/TypBuilder.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QImage>
#include <QString>

#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <vector>

TEST(GarminMapKeyTest, BuiltInStyles)
{
    GarminTyp typ;
    std::wstring key;
    BuildGarminMapKey(typ, key);
    ASSERT_EQ(key.rfind(L"# Garmin Map Key\n\n<style>", 0), 0u);
    // The line breaks at both ends of the pattern make it match a whole row, so an extra cell or a
    // longer name fails.
    EXPECT_NE(key.find(L"\n|![pln_01]|Major highway|`0x01`|\n"), std::wstring::npos);
    EXPECT_NE(key.find(L"\n|![pgn_4b]|Map background|`0x4b`|\n"), std::wstring::npos);
    EXPECT_NE(key.find(L"\n|![pln_3f]||`0x3f`|\n"), std::wstring::npos);

    // Slot 0 counts lines, 1 areas and 2 every other row, which are the points.
    std::size_t counts[3] = {0, 0, 0};
    std::vector<std::wstring> points;
    std::vector<std::wstring> references;
    std::wistringstream lines(key);
    for (std::wstring line; std::getline(lines, line);) {
        if (line.rfind(L"|![", 0) == 0) {
            const std::wstring kind = line.substr(3, 3);
            ++counts[kind == L"pln" ? 0 : kind == L"pgn" ? 1 : 2];
            // In "|![poi_0100]|" the kind fills positions 3 to 5 and the type starts at 7, so the
            // text up to the bracket is "0100".
            if (kind == L"poi")
                points.push_back(line.substr(7, line.find(L']') - 7));
        } else if (line.rfind(L"[", 0) == 0) {
            const std::wstring marker = L"]: data:image/png;base64,";
            const std::size_t at = line.find(marker);
            ASSERT_NE(at, std::wstring::npos);
            references.push_back(line.substr(at + marker.size()));
        }
    }
    EXPECT_EQ(counts[0], 34u);
    EXPECT_EQ(counts[1], 55u);
    EXPECT_EQ(counts[2], 20u);
    ASSERT_FALSE(points.empty());
    EXPECT_EQ(points.front(), L"0100");
    EXPECT_EQ(points.back(), L"1500");
    // Lines, then areas, then points.
    EXPECT_LT(key.find(L"__Lines__"), key.find(L"__Areas__"));
    EXPECT_LT(key.find(L"__Areas__"), key.find(L"__Points__"));

    // Every reference is a 50 x 20 PNG of 24 bits per pixel.
    std::size_t images = 0;
    for (const std::wstring& data : references) {
        // fromBase64 skips characters outside the alphabet without an error, so stray ones must be
        // caught before decoding.
        ASSERT_EQ(data.find_first_not_of(L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/="), std::wstring::npos);
        const QByteArray png = QByteArray::fromBase64(QString::fromStdWString(data).toLatin1());
        // The signature (8 bytes) and the IHDR chunk (4 length, 4 type, 13 data, 4 checksum) take
        // 33 bytes, so the reads at 24 and 25 stay inside.
        ASSERT_GT(png.size(), 33);
        EXPECT_EQ(png.mid(1, 3), QByteArray("PNG"));
        // IHDR: width, height, bit depth 8, colour type 2 (RGB).
        EXPECT_EQ(static_cast<unsigned char>(png[24]), 8u);
        EXPECT_EQ(static_cast<unsigned char>(png[25]), 2u);
        const QImage image = QImage::fromData(png, "PNG");
        EXPECT_EQ(image.size(), QSize(50, 20));
        ++images;
    }
    // One picture for each row: 34 + 55 + 20 = 109. The sum also fails if the loop above found
    // nothing to check.
    EXPECT_EQ(images, 109u);
}

TEST(GarminMapKeyTest, SamplesShowTheStyles)
{
    GarminTyp typ;
    std::wstring key;
    BuildGarminMapKey(typ, key);
    const auto sample = [&](const std::wstring& name) {
        const std::wstring marker = L"\n[" + name + L"]: data:image/png;base64,";
        const std::size_t at = key.find(marker);
        // An ASSERT cannot stand here, as it returns without a value and this lambda returns an
        // image.
        EXPECT_NE(at, std::wstring::npos) << std::string(name.begin(), name.end());
        const std::size_t start = at + marker.size();
        const std::wstring data = key.substr(start, key.find(L'\n', start) - start);
        return QImage::fromData(QByteArray::fromBase64(QString::fromStdWString(data).toLatin1()), "PNG");
    };
    // The major highway: its blue inner pen across the middle.
    EXPECT_EQ(sample(L"pln_01").pixel(25, 10), qRgb(0x00, 0x80, 0xFF));
    // Eight rows above the middle the sample is already white, so the pen does not fill the
    // picture.
    EXPECT_EQ(sample(L"pln_01").pixel(25, 2), qRgb(255, 255, 255));
    // An area: its fill inside a black frame.
    EXPECT_EQ(sample(L"pgn_3c").pixel(25, 10), qRgb(0xA9, 0xEF, 0xFF));
    // A city: a black dot in the middle.
    EXPECT_EQ(sample(L"poi_0100").pixel(25, 10), qRgb(0, 0, 0));
    EXPECT_EQ(sample(L"poi_0100").pixel(2, 2), qRgb(255, 255, 255));
}

TEST(GarminMapKeyTest, EncodingKeepsOrDropsTheDepth)
{
    QImage image(3, 2, QImage::Format_ARGB32);
    image.fill(qRgba(10, 20, 30, 255));
    std::wstring text;
    // The last argument chooses whether the image's own depth is kept; with false the ARGB source
    // must come out as 24-bit RGB.
    ASSERT_TRUE(EncodeBitmapPngBase64(text, image, true));
    EXPECT_EQ(text.find(L'\n'), std::wstring::npos);
    QByteArray png = QByteArray::fromBase64(QString::fromStdWString(text).toLatin1());
    EXPECT_EQ(QImage::fromData(png, "PNG").pixel(0, 0), qRgb(10, 20, 30));
    ASSERT_TRUE(EncodeBitmapPngBase64(text, image, false));
    png = QByteArray::fromBase64(QString::fromStdWString(text).toLatin1());
    EXPECT_EQ(static_cast<unsigned char>(png[25]), 2u);  // RGB
    EXPECT_EQ(QImage::fromData(png, "PNG").pixel(2, 1), qRgb(10, 20, 30));
    // A null image fails and also clears the text, which still holds the encoding from the call
    // before.
    EXPECT_FALSE(EncodeBitmapPngBase64(text, QImage(), false));
    EXPECT_TRUE(text.empty());
}

TEST(GarminMapKeyTest, StylesOfATypFile)
{
    std::ifstream in(kvtest::TestDataPath("data/garmin/typ/styles.typ"), std::ios::binary);
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    TypFile file;
    ASSERT_TRUE(file.Attach(bytes.data(), bytes.size()));
    GarminTyp typ;
    ASSERT_TRUE(typ.Load(file));
    std::wstring key;
    BuildGarminMapKey(typ, key);
    EXPECT_NE(key.find(L"\n|![pln_01]|Highway|`0x01`|\n"), std::wstring::npos);
    EXPECT_NE(key.find(L"\n|![pgn_3c]|Lake|`0x3c`|\n"), std::wstring::npos);
    // The type is written in hex with as many digits as it needs beyond the usual width: two for
    // 0x3c, four for the point 0x2a00, five here.
    EXPECT_NE(key.find(L"\n|![pgn_10101]|Extended|`0x10101`|\n"), std::wstring::npos);
    EXPECT_NE(key.find(L"\n|![poi_2a00]|Dining|`0x2a00`|\n"), std::wstring::npos);
    EXPECT_NE(key.find(L"\n|![poi_2f06]|Bank|`0x2f06`|\n"), std::wstring::npos);
    // Built-in styles the file leaves alone stay in the key.
    EXPECT_NE(key.find(L"\n|![pln_02]|Principal highway|`0x02`|\n"), std::wstring::npos);

    // A TYP element without a name gets an empty name cell.
    kvtest::garmin::TypBuilder builder;
    builder.sections[2].push_back({kvtest::garmin::TypeWord(0x3C), {0x06, 0xFF, 0x00, 0x00}});
    const kvtest::garmin::Bytes unnamed = builder.Build();
    // The same file and typ objects are used again, so this also shows that a second Load does not
    // leave the name "Lake" from the first one behind.
    ASSERT_TRUE(file.Attach(unnamed.data(), unnamed.size()));
    ASSERT_TRUE(typ.Load(file));
    BuildGarminMapKey(typ, key);
    EXPECT_NE(key.find(L"\n|![pgn_3c]||`0x3c`|\n"), std::wstring::npos);
}

TEST(GarminMapKeyTest, StyleNamesShowAsTheyStand)
{
    // A TYP file names its styles as it likes; a name must not become
    // markup, end its table cell or its row, nor nest quotes without end.
    GarminTyp typ;
    // Copying the built-in style keeps its look, so the name is the one thing that differs;
    // SetPolygonStyle then takes ownership of the copy.
    auto style = std::make_unique<GarminTypStyle>(*typ.FindPolygonStyle(0x3c));
    style->name = L"Lake | *deep* _water_ [x](y) <b>\n> > >";
    typ.SetPolygonStyle(0x3c, std::move(style));
    std::wstring key;
    BuildGarminMapKey(typ, key);
    // Markup characters become decimal character references, as "|" becomes &#124;, and the line
    // break becomes a blank so that the row stays on one line. The round brackets may stay, since
    // without square brackets they form no link.
    EXPECT_NE(key.find(L"\n|![pgn_3c]|Lake &#124; &#42;deep&#42; &#95;water&#95; &#91;x&#93;(y) "
                       L"&#60;b&#62; &#62; &#62; &#62;|`0x3c`|\n"),
              std::wstring::npos);
}

TEST(GarminMapKeyTest, WithoutTheImageLibraryThePageSaysSo)
{
    // The library is loaded when the key is first made; a system without it
    // gets a page that names it, and no picture is encoded.
    GarminTyp typ;
    std::wstring key;
    BuildGarminMapKey(typ, key, nullptr);
    // The whole page is compared, so neither the style block nor a table may follow the message.
    EXPECT_EQ(key, L"# Garmin Map Key\n\nThe map key cannot be shown: the image library libfreeimage.so.3 could "
                   L"not be loaded.\n");
    QImage image(3, 2, QImage::Format_RGB32);
    image.fill(qRgb(10, 20, 30));
    // Starts with old content so that the failing call can be seen to clear it.
    std::wstring text = L"old";
    EXPECT_FALSE(EncodeBitmapPngBase64(text, image, false, nullptr));
    EXPECT_TRUE(text.empty());

    // With the library the same calls make the key.
    ASSERT_NE(FreeImageLibrary::Get(), nullptr);
    // The key still holds the message page; finding the heading and style block at position 0
    // shows that the text is replaced, not appended to.
    BuildGarminMapKey(typ, key, FreeImageLibrary::Get());
    EXPECT_EQ(key.rfind(L"# Garmin Map Key\n\n<style>", 0), 0u);
    EXPECT_TRUE(EncodeBitmapPngBase64(text, image, false, FreeImageLibrary::Get()));
}
