/*
 * Builds a Markdown page that shows the styles of a Garmin type set as small pictures with name
 * and hex code, and turns a QImage into Base64 PNG text. Each style is drawn into a fresh 50 x 20
 * image; AddRow then puts the table row into the body and the picture's data into a separate
 * reference list, which joins the page after the last row. Row and data find each other by a name
 * made of prefix and code. Encoding runs from QImage through a FreeImage bitmap and an in-memory
 * PNG to Base64. The overloads without a library argument pass on FreeImageLibrary::Get().
 */
#include "garmin/render/GarminMapKey.h"

#include "garmin/render/TypPrimitives.h"
#include "garmin/render/TypQt.h"
#include "garmin/typ/GarminTyp.h"
#include "geo/base/TextConvert.h"
#include "geo/base/MarkdownText.h"
#include "platform/core/FreeImageLibrary.h"

#include <QPainter>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int SampleWidth = 50;
constexpr int SampleHeight = 20;

std::wstring Hex(std::uint64_t code, int width)
{
    // The width is a minimum: code 0x6 with width 2 gives "06", while 0x10e04 with width 4 keeps
    // its five digits.
    wchar_t buffer[32];
    std::swprintf(buffer, 32, L"%0*llx", width, static_cast<unsigned long long>(code));
    return buffer;
}

QImage BlankSample()
{
    QImage image(SampleWidth, SampleHeight, QImage::Format_RGB32);
    image.fill(Qt::white);
    return image;
}

void AddRow(std::wstring& body, std::wstring& references, const wchar_t* prefix, int width, std::uint64_t code,
            const GarminTypStyle& style, const QImage& sample, const FreeImageLibrary* images)
{
    // The name must be the same in row and reference. Code 0x2a00 with prefix "poi" and width 4
    // gives "poi_2a00"; the prefix keeps a line and an area of equal code apart.
    const std::wstring name = std::wstring(prefix) + L"_" + Hex(code, width);
    body += L"|![" + name + L"]|" + MarkdownLiteral(style.name) + L"|`0x" + Hex(code, width) + L"`|\n";
    std::wstring png;
    // A sample that cannot be encoded is replaced by a white one, so that the row still has a
    // reference to point to.
    if (!EncodeBitmapPngBase64(png, sample, false, images))
        EncodeBitmapPngBase64(png, BlankSample(), false, images);
    references += L"[" + name + L"]: data:image/png;base64," + png + L"\n";
}

} // namespace

bool EncodeBitmapPngBase64(std::wstring& text, const QImage& image, bool keepDepth)
{
    return EncodeBitmapPngBase64(text, image, keepDepth, FreeImageLibrary::Get());
}

bool EncodeBitmapPngBase64(std::wstring& text, const QImage& image, bool keepDepth, const FreeImageLibrary* images)
{
    // Clearing first means that a failed call leaves an empty text, not the result of an earlier
    // one.
    text.clear();
    if (image.isNull() || images == nullptr)
        return false;
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    // QImage rows are top-down; FreeImage's are bottom-up unless told otherwise.
    std::unique_ptr<FIBITMAP, decltype(images->unload)> picture(
        images->convertFromRawBits(const_cast<BYTE*>(argb.constBits()), argb.width(), argb.height(),
                                   static_cast<int>(argb.bytesPerLine()), 32, FI_RGBA_RED_MASK, FI_RGBA_GREEN_MASK,
                                   FI_RGBA_BLUE_MASK, TRUE),
        images->unload);
    if (!picture)
        return false;
    if (!keepDepth) {
        FIBITMAP* const converted = images->convertTo24Bits(picture.get());
        if (!converted)
            return false;
        // Resetting unloads the 32-bit bitmap and takes over the 24-bit one, so one bitmap is
        // owned at a time.
        picture.reset(converted);
    }
    // Both depths are ones PNG writes.
    std::unique_ptr<FIMEMORY, decltype(images->closeMemory)> memory(images->openMemory(nullptr, 0),
                                                                    images->closeMemory);
    if (!memory || !images->saveToMemory(FIF_PNG, picture.get(), memory.get(), 0))
        return false;
    // The acquired bytes belong to the memory stream, so they have to be encoded before it is
    // closed at the end of the function.
    BYTE* data = nullptr;
    DWORD size = 0;
    if (!images->acquireMemory(memory.get(), &data, &size) || !data || size == 0)
        return false;
    text = EncodeBase64(data, size, 2);
    return !text.empty();
}

void BuildGarminMapKey(const GarminTyp& typ, std::wstring& text)
{
    BuildGarminMapKey(typ, text, FreeImageLibrary::Get());
}

void BuildGarminMapKey(const GarminTyp& typ, std::wstring& text, const FreeImageLibrary* images)
{
    if (images == nullptr) {
        text = L"# Garmin Map Key\n\nThe map key cannot be shown: the image library " +
               Utf8ToWide(FreeImageLibrary::FileName) + L" could not be loaded.\n";
        return;
    }
    TypQt qt(typ);
    std::wstring body = L"# Garmin Map Key\n\n";
    body += L"<style>tbody tr:nth-child(odd){background-color:transparent;}</style>\n";
    body += L"| | | |\n|:--|:--|:--|\n";
    std::wstring references;

    body += L"|<br> __Lines__| |<br> __Type__|\n";
    for (const auto& [code, style] : typ.ListLineStyles()) {
        QImage sample = BlankSample();
        {
            // The inner block ends the painter before AddRow reads the image.
            QPainter painter(&sample);
            const Point line[2] = {{0, 10}, {50, 10}};
            DrawTypLineRun(qt, painter, Rect{0, 0, SampleWidth, SampleHeight}, *style, line, 2);
        }
        AddRow(body, references, L"pln", 2, code, *style, sample, images);
    }

    body += L"|<br> __Areas__| |<br> __Type__|\n";
    for (const auto& [code, style] : typ.ListPolygonStyles()) {
        QImage sample = BlankSample();
        {
            QPainter painter(&sample);
            painter.setPen(QPen(Qt::black, 1));
            painter.setBrush(qt.GetBrush(*style));
            // A one pixel pen adds a pixel to the rectangle's size: 49 x 19 covers the full 50 x
            // 20 sample, border included.
            painter.drawRect(QRect(0, 0, SampleWidth - 1, SampleHeight - 1));
        }
        AddRow(body, references, L"pgn", 2, code, *style, sample, images);
    }

    body += L"|<br> __Points__| |<br> __Type__|\n";
    for (const auto& [code, style] : typ.ListPointStyles()) {
        QImage sample = BlankSample();
        {
            QPainter painter(&sample);
            const Point centre{SampleWidth / 2, SampleHeight / 2};
            if (style->HasIcon())
                DrawTypIcon(qt, code, painter, centre);
            else
                DrawTypDot(painter, centre, *style, false);
        }
        AddRow(body, references, L"poi", 4, code, *style, sample, images);
    }
    text = body + L"\n" + references;
}
