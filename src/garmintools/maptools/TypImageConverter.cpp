/*
 * Turns a small picture into two text blocks in which one character stands for each pixel. Convert
 * checks the sides and the pixel count, has the colours reduced when there are more than the
 * symbols can name, and then lets CompactPalette renumber them by use. Both blocks are written
 * from that one palette, so a symbol means the same colour in each. Errors go into the same report
 * as the result, and the return value only tells which of the two it was.
 */
#include "garmintools/maptools/TypImageConverter.h"

#include "garmintools/maptools/ReportText.h"
#include "platform/core/FreeImageLibrary.h"

#include <algorithm>
#include <unordered_map>

namespace {

// The distinct values in first-met order, and each pixel's index among them.
void IndexByFirstUse(TypPicture& picture)
{
    // For the values A, B, A the palette becomes A, B and the pixels 0, 1, 0. Values are compared
    // in all 32 bits, so equal colours with different fourth bytes get entries of their own.
    std::vector<std::uint32_t> palette;
    std::unordered_map<std::uint32_t, std::uint32_t> index;
    for (std::uint32_t& pixel : picture.pixels) {
        // The candidate index is the palette size before the push, which is where a new value will
        // land. For a value already known emplace changes nothing and gives back the first index.
        auto [it, added] = index.emplace(pixel, static_cast<std::uint32_t>(palette.size()));
        if (added)
            palette.push_back(pixel);
        pixel = it->second;
    }
    picture.palette = std::move(palette);
    picture.indexed = true;
}

} // namespace

// The search is linear, which stays cheap because Convert calls this only for pictures within
// MaxSize, at most 1024 pixels. In an indexed picture, two used indices count as two even when
// their palette colours are equal, and unused entries don't count.
int TypImageConverter::CountColours(const TypPicture& picture)
{
    std::vector<std::uint32_t> seen;
    for (std::uint32_t pixel : picture.pixels)
        if (std::find(seen.begin(), seen.end(), pixel) == seen.end())
            seen.push_back(pixel);
    return static_cast<int>(seen.size());
}

// Counts each palette entry's use, then picks the entries one by one from the most used down. With
// three palette entries and the pixels 2, 0, 2 the counts are 1, 0, 2: old index 2 becomes 0, old
// 0 becomes 1, entry 1 is dropped, and the pixels end as 0, 1, 0.
void TypImageConverter::CompactPalette(TypPicture& picture)
{
    if (!picture.indexed)
        IndexByFirstUse(picture);
    // Pixels that point past the palette are left out of the counts here and become index 0 in the
    // last loop, so no index outside the old palette is ever looked up.
    std::vector<std::size_t> counts(picture.palette.size(), 0);
    for (std::uint32_t pixel : picture.pixels)
        if (pixel < counts.size())
            ++counts[pixel];
    std::vector<std::uint32_t> newIndex(counts.size(), 0);
    std::vector<std::uint32_t> palette;
    for (;;) {
        // The highest count; the lowest index among equal counts.
        std::size_t best = counts.size();
        for (std::size_t i = 0; i < counts.size(); ++i)
            if (counts[i] != 0 && (best == counts.size() || counts[i] > counts[best]))
                best = i;
        if (best == counts.size())
            break;
        newIndex[best] = static_cast<std::uint32_t>(palette.size());
        palette.push_back(picture.palette[best]);
        // A zero count marks the entry as taken. This also ends the loop, since entries that were
        // never used start at zero and are passed over in the same way.
        counts[best] = 0;
    }
    for (std::uint32_t& pixel : picture.pixels)
        pixel = pixel < newIndex.size() ? newIndex[pixel] : 0;
    picture.palette = std::move(palette);
}

// Works on a 24-bit copy and writes to the picture only once the reduced bitmap and its palette
// are there, so a false return leaves it unchanged. The pixel vector must already hold width *
// height entries, which Convert has checked.
bool TypImageConverter::QuantizeWu(TypPicture& picture)
{
    const FreeImageLibrary* fi = FreeImageLibrary::Get();
    if (!fi || picture.width <= 0 || picture.height <= 0)
        return false;
    // 24 bits per pixel, blue first; the alpha byte goes.
    const int pitch = (picture.width * 3 + 3) & ~3;
    std::vector<BYTE> bits(static_cast<std::size_t>(pitch) * static_cast<std::size_t>(picture.height), 0);
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x) {
            std::uint32_t value = picture.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(picture.width) +
                static_cast<std::size_t>(x)];
            // Indices are resolved to colours first, so indexed and deep pictures take the same
            // path; an index past the palette becomes black.
            if (picture.indexed)
                value = value < picture.palette.size() ? picture.palette[value] : 0;
            BYTE* p = &bits[static_cast<std::size_t>(y) * static_cast<std::size_t>(pitch) + static_cast<std::size_t>(x) * 3];
            p[FI_RGBA_BLUE] = static_cast<BYTE>(value);
            p[FI_RGBA_GREEN] = static_cast<BYTE>(value >> 8);
            p[FI_RGBA_RED] = static_cast<BYTE>(value >> 16);
        }
    // The last argument says that the first row in the buffer is the top one.
    FIBITMAP* deep = fi->convertFromRawBits(bits.data(), picture.width, picture.height, pitch, 24, FI_RGBA_RED_MASK,
        FI_RGBA_GREEN_MASK, FI_RGBA_BLUE_MASK, TRUE);
    if (!deep)
        return false;
    FIBITMAP* reduced = fi->colorQuantizeEx(deep, FIQ_WUQUANT, MaxColours, 0, nullptr);
    // The deep bitmap is released before the result is checked, so neither outcome leaks it.
    fi->unload(deep);
    if (!reduced)
        return false;
    const RGBQUAD* palette = fi->getPalette(reduced);
    if (!palette) {
        fi->unload(reduced);
        return false;
    }
    // All 256 entries are copied, although at most MaxColours are asked for; CompactPalette later
    // drops those no pixel uses.
    picture.palette.resize(256);
    for (int i = 0; i < 256; ++i)
        picture.palette[static_cast<std::size_t>(i)] = static_cast<std::uint32_t>(palette[i].rgbRed) << 16 |
            static_cast<std::uint32_t>(palette[i].rgbGreen) << 8 | palette[i].rgbBlue;
    for (int y = 0; y < picture.height; ++y) {
        // The image library's rows run bottom-up.
        const BYTE* row = fi->getScanLine(reduced, picture.height - 1 - y);
        for (int x = 0; x < picture.width; ++x)
            picture.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(picture.width) +
                static_cast<std::size_t>(x)] = row[x];
    }
    picture.indexed = true;
    fi->unload(reduced);
    return true;
}

// The picture is taken by value because reducing and renumbering rewrite its pixels; the caller's
// own picture stays as it was.
bool TypImageConverter::Convert(TypPicture picture, std::wstring& report, Quantizer quantizer)
{
    AppendFormat(report, L"Image size: %ix%i\n", picture.width, picture.height);
    if (picture.width <= 0 || picture.height <= 0) {
        report += L"Error: Image is empty.\n";
        return false;
    }
    // Known by its sides alone: a picture too large to be converted needs
    // no pixels.
    if (picture.width > MaxSize || picture.height > MaxSize) {
        AppendFormat(report, L"Error: Image size is to large (WxH:%ix%i, allowed:32x32).\n", picture.width,
            picture.height);
        return false;
    }
    // This test has to follow the size test: an oversized picture that comes without pixels would
    // otherwise be reported as empty.
    if (picture.pixels.size() != static_cast<std::size_t>(picture.width) * static_cast<std::size_t>(picture.height)) {
        report += L"Error: Image is empty.\n";
        return false;
    }
    const int colours = CountColours(picture);
    if (colours > MaxColours) {
        AppendFormat(report, L"Info: Too many colors (%i), reducing color depth.\n", colours);
        // A null quantizer counts as one that failed.
        if (!quantizer || !quantizer(picture)) {
            report += L"Error: Reducing color depth failed.\n";
            return false;
        }
    }
    CompactPalette(picture);
    // The quantizer can be supplied by the caller, so its result is checked again. Symbols has 62
    // characters, and a larger index would read past them.
    if (picture.palette.size() > static_cast<std::size_t>(MaxColours)) {
        report += L"Error: Reducing color depth failed.\n";
        return false;
    }
    const int count = static_cast<int>(picture.palette.size());
    auto symbol = [](std::uint32_t index) { return static_cast<wchar_t>(Symbols[index]); };
    auto row = [&](int y) {
        std::wstring text;
        for (int x = 0; x < picture.width; ++x)
            text += symbol(picture.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(picture.width) +
                static_cast<std::size_t>(x)]);
        return text;
    };
    auto red = [](std::uint32_t c) { return static_cast<unsigned>(c >> 16 & 0xFF); };
    auto green = [](std::uint32_t c) { return static_cast<unsigned>(c >> 8 & 0xFF); };
    auto blue = [](std::uint32_t c) { return static_cast<unsigned>(c & 0xFF); };

    report += L"\n-- XPM (mkgmap) --\n[_point/_line/_polygon]\nType=0x????\nString1=0x04,English description\n"
              L"String2=0x02,German description\nExtendedLabels=N\n";
    // The four numbers are width, height, colour count and characters per pixel.
    AppendFormat(report, L"Xpm=\"%i %i %i %i\"\n", picture.width, picture.height, count, 1);
    for (int i = 0; i < count; ++i) {
        const std::uint32_t c = picture.palette[static_cast<std::size_t>(i)];
        AppendFormat(report, L"\"%lc c #%02x%02x%02x\"\n", symbol(static_cast<std::uint32_t>(i)), red(c), green(c),
            blue(c));
    }
    for (int y = 0; y < picture.height; ++y)
        report += L"\"" + row(y) + L"\"\n";
    report += L";";
    // A ruler under the rows, giving each column's last digit: a width of 12 gives ;012345678901.
    for (int x = 0; x < picture.width; ++x)
        report += static_cast<wchar_t>(L'0' + x % 10);
    report += L"\n[end]\n\n";

    report += L"-- MapTk --\n[POI/Polyline/Polygon]\nType=0x????\nString=4,English description\n"
              L"String=4,German description\n";
    for (int i = 0; i < count; ++i) {
        const std::uint32_t c = picture.palette[static_cast<std::size_t>(i)];
        AppendFormat(report, L"Color=%lc,0x%02x%02x%02x\n", symbol(static_cast<std::uint32_t>(i)), red(c), green(c),
            blue(c));
    }
    for (int y = 0; y < picture.height; ++y)
        report += L"Line=" + row(y) + L"\n";
    report += L"[END]\n";
    return true;
}
