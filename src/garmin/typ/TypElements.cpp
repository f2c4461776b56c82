/*
 * Turns the bytes of point, line and polygon elements into records, and turns icons and patterns
 * back into bitmaps. Each element decoder reads its fixed bytes, then the colours and pixels, then
 * the optional texts and label block, with one cursor handed from helper to helper. No field
 * stores where the next part begins, so each part must be consumed in full and in this order. The
 * bitmap side builds a packed DIB in memory, which WriteBmpFile can prefix with a file header and
 * save.
 */
#include "garmin/typ/TypElements.h"

#include "garmin/img/LabelText.h"
#include "platform/files/AtomicFile.h"
#include "platform/files/PathBytes.h"

#include <algorithm>
#include <cstring>

namespace {

// Compares n with the bytes left instead of forming p + n, which could point beyond the buffer.
// The p <= end test comes first because a negative difference would turn into a huge unsigned
// number.
bool Has(const std::uint8_t* p, const std::uint8_t* end, std::size_t n) { return p <= end && static_cast<std::size_t>(end - p) >= n; }

// Colours are stored blue, green, red.
bool ReadColor(const std::uint8_t*& p, const std::uint8_t* end, TypColor& colour)
{
    if (!Has(p, end, 3))
        return false;
    // The third byte becomes the top one: FF 80 00 gives 0x0080FF, a blue with some green.
    colour = static_cast<TypColor>(p[2]) << 16 | static_cast<TypColor>(p[1]) << 8 | p[0];
    p += 3;
    return true;
}

// When a colour does not fit, p stays behind the ones already read, so a caller has to give up the
// element rather than read on.
bool ReadColors(const std::uint8_t*& p, const std::uint8_t* end, TypColor* colours, int n)
{
    for (int i = 0; i < n; ++i)
        if (!ReadColor(p, end, colours[i]))
            return false;
    return true;
}

bool ReadByte(const std::uint8_t*& p, const std::uint8_t* end, int& value)
{
    if (!Has(p, end, 1))
        return false;
    value = *p++;
    return true;
}

bool ReadPatternRows(const std::uint8_t*& p, const std::uint8_t* end, int rows, std::uint32_t* out)
{
    // One check covers the whole block, so the loop reads freely. The words are stored low byte
    // first, which puts pixel x at bit x.
    if (!Has(p, end, static_cast<std::size_t>(rows) * 4))
        return false;
    for (int r = 0; r < rows; ++r, p += 4)
        out[r] = static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
                 static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
    return true;
}

void Put16(std::vector<std::uint8_t>& out, std::uint32_t v)
{
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}
void Put32(std::vector<std::uint8_t>& out, std::uint32_t v)
{
    // Low half first, to match the little-endian order of bitmap headers.
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}
void PutPaletteEntry(std::vector<std::uint8_t>& out, TypColor c)
{
    // Bitmap palettes hold blue, green, red and a reserved zero, so the low byte of the colour
    // goes first.
    out.push_back(static_cast<std::uint8_t>(c));
    out.push_back(static_cast<std::uint8_t>(c >> 8));
    out.push_back(static_cast<std::uint8_t>(c >> 16));
    out.push_back(0);
}
void PutInfoHeader(std::vector<std::uint8_t>& out, int width, int height, int bits, std::uint32_t imageSize, std::uint32_t colours)
{
    // The fields of a 40-byte BITMAPINFOHEADER in their fixed order: one plane, no compression, no
    // stated resolution. A positive height means that the rows follow bottom-up.
    Put32(out, 40);
    Put32(out, static_cast<std::uint32_t>(width));
    Put32(out, static_cast<std::uint32_t>(height));
    Put16(out, 1);
    Put16(out, static_cast<std::uint32_t>(bits));
    Put32(out, 0);
    Put32(out, imageSize);
    Put32(out, 0);
    Put32(out, 0);
    Put32(out, colours);
    Put32(out, 0);
}

} // namespace

unsigned TypIconBitsPerPixel(unsigned colourCount, unsigned mode)
{
    // With mode bits 0x10 one more index value is needed, the one just beyond the palette, which
    // reads as transparent. Three colours thus count as 4 and take 4 bits per pixel, while without
    // that mode they fit in 2.
    const unsigned n = colourCount + ((mode & 0x30) == 0x10 ? 1 : 0);
    if (n <= 1)
        return 1;
    if (n <= 3)
        return 2;
    if (n < 16)
        return 4;
    return 8;
}

bool TypIcon::IsTransparent(int x, int y) const
{
    // The caller must keep x and y inside the icon; they are not checked here.
    const std::uint8_t index = indices[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)];
    // The size test must come first, as transparentEntry has just one flag per palette colour.
    return index >= palette.size() || transparentEntry[index];
}

TypColor TypIcon::ColorAt(int x, int y) const
{
    if (IsTransparent(x, y))
        return TypNoColor;
    return palette[indices[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)]];
}

bool TypIcon::AllTransparent() const
{
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (!IsTransparent(x, y))
                return false;
    return true;
}

std::vector<std::uint8_t> TypIcon::ToPackedDib() const
{
    const std::size_t colours = palette.size();
    // Ten colours give 12 entries, with black at 10 and white at 11. From 254 colours on, the
    // table is fixed at 256 entries, since an index must fit in a byte.
    const std::uint32_t entries = colours >= 254 ? 256 : static_cast<std::uint32_t>(colours + 2);
    const std::uint8_t black = static_cast<std::uint8_t>(colours >= 254 ? 254 : colours);
    const std::uint8_t white = static_cast<std::uint8_t>(colours >= 254 ? 255 : colours + 1);
    // Bitmap rows are padded to a multiple of four bytes: a width of 5 takes 8.
    const std::size_t stride = (static_cast<std::size_t>(width) + 3) & ~std::size_t{3};
    std::vector<std::uint8_t> out;
    PutInfoHeader(out, width, 2 * height, 8, static_cast<std::uint32_t>(stride * 2 * static_cast<std::size_t>(height)), entries);
    // Black and white are tested before the palette, so their slots hold these colours whatever
    // the icon has there.
    for (std::uint32_t i = 0; i < entries; ++i)
        PutPaletteEntry(out, i == black ? 0x000000 : i == white ? 0xFFFFFF : i < colours ? palette[i] : 0);
    // Bottom-up: the last row of each half comes first.
    for (int half = 0; half < 2; ++half) {
        for (int y = height - 1; y >= 0; --y) {
            std::vector<std::uint8_t> row(stride, 0);
            for (int x = 0; x < width; ++x) {
                const bool clear = IsTransparent(x, y);
                // A clear pixel is white in both halves; an opaque one is black in the mask and
                // keeps its own index in the picture, which works because the icon's colours stay
                // at their old positions.
                if (half == 0)
                    row[static_cast<std::size_t>(x)] = clear ? white : black;
                else
                    row[static_cast<std::size_t>(x)] = clear ? white : indices[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)];
            }
            out.insert(out.end(), row.begin(), row.end());
        }
    }
    return out;
}

bool DecodeTypIcon(const std::uint8_t*& p, const std::uint8_t* end, int width, int height, TypIcon& icon)
{
    if (!Has(p, end, 2))
        return false;
    const unsigned n = p[0];
    const unsigned mode = p[1];
    const std::uint8_t* q = p + 2;
    // The icon is overwritten from here on, even if decoding fails later, whereas the caller's p
    // does not move until the end.
    icon = TypIcon{};
    icon.width = width;
    icon.height = height;
    icon.colourCount = static_cast<std::uint8_t>(n);
    icon.mode = static_cast<std::uint8_t>(mode);
    icon.palette.resize(n);
    icon.transparentEntry.assign(n, false);
    if (mode & 0x20) {
        // 28 bits per colour, least significant bit first: blue, green, red
        // and a transparency of 4 bits.
        const std::size_t bytes = (28 * static_cast<std::size_t>(n) + 7) / 8;
        // The colour table is padded to a whole byte: 3 colours are 84 bits and take 11 bytes.
        if (!Has(q, end, bytes))
            return false;
        std::size_t bit = 0;
        // Each call continues at the bit where the last one stopped, so a colour may start in the
        // middle of a byte: the second one begins at bit 28, in byte 3.
        const auto take = [&](unsigned count) {
            unsigned value = 0;
            for (unsigned i = 0; i < count; ++i, ++bit)
                value |= static_cast<unsigned>((q[bit / 8] >> (bit % 8)) & 1u) << i;
            return value;
        };
        for (unsigned i = 0; i < n; ++i) {
            // The calls must run in this order. Separate declarators guarantee it; arguments of
            // one function call would not.
            const unsigned b = take(8), g = take(8), r = take(8), alpha = take(4);
            icon.palette[i] = r << 16 | g << 8 | b;
            // Transparency becomes a yes or no: 0 to 7 is opaque, 8 to 15 is clear.
            icon.transparentEntry[i] = alpha > 7;
        }
        q += bytes;
    } else {
        for (unsigned i = 0; i < n; ++i)
            if (!ReadColor(q, end, icon.palette[i]))
                return false;
    }
    const unsigned bits = TypIconBitsPerPixel(n, mode);
    icon.bitsPerPixel = static_cast<std::uint8_t>(bits);
    // Every row starts on a fresh byte: 5 pixels of 2 bits are 10 bits and take 2 bytes.
    const std::size_t rowBytes = (static_cast<std::size_t>(width) * bits + 7) / 8;
    if (!Has(q, end, rowBytes * static_cast<std::size_t>(height)))
        return false;
    icon.indices.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    // The depth is 1, 2, 4 or 8, all divisors of 8, so a pixel never straddles two bytes. At 2
    // bits, pixel 5 starts at bit 10, which is byte 1 shifted by 2.
    const unsigned mask = (1u << bits) - 1;
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* row = q + rowBytes * static_cast<std::size_t>(y);
        for (int x = 0; x < width; ++x) {
            const std::size_t at = static_cast<std::size_t>(x) * bits;
            icon.indices[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)] =
                static_cast<std::uint8_t>((row[at / 8] >> (at % 8)) & mask);
        }
    }
    // Moved only on success, so the next part of the element starts right behind the last row.
    p = q + rowBytes * static_cast<std::size_t>(height);
    return true;
}

bool DecodeTypTexts(const std::uint8_t*& p, const std::uint8_t* end, unsigned codePage, std::wstring& name)
{
    name.clear();
    if (!Has(p, end, 1))
        return false;
    // The stored byte is twice the block's length, and its lowest bit is dropped: 20 and 21 both
    // mean 10 bytes, and 127 is the most.
    const std::size_t length = p[0] / 2;
    const std::uint8_t* q = p + 1;
    if (!Has(q, end, length))
        return false;
    const std::uint8_t* blockEnd = q + length;
    bool found = false;
    while (q < blockEnd) {
        const unsigned language = *q++;
        // A last text without its zero ends at the end of the block, and find then answers
        // blockEnd.
        const std::uint8_t* zero = std::find(q, blockEnd, std::uint8_t{0});
        const std::size_t n = static_cast<std::size_t>(zero - q);
        // The first text is taken in any language and may be replaced by a later one of language 0
        // or 4. Language 4 ends the search, so a language 0 text behind it cannot replace it. Of
        // several language 0 texts the last one wins.
        if (!found || language == 0 || language == 4) {
            std::wstring text;
            ConvertLabelText(text, reinterpret_cast<const char*>(q), std::min(n, MaxLabelBytes), codePage);
            name = std::move(text);
            found = true;
            if (language == 4)
                break;
        }
        // Without this test an unterminated text would put q one past the block's end.
        q = zero == blockEnd ? blockEnd : zero + 1;
    }
    // Set from the length, not from q, because the loop may have stopped before the end. An empty
    // block succeeds with an empty name.
    p = blockEnd;
    return true;
}

bool DecodeTypLabelBlock(const std::uint8_t*& p, const std::uint8_t* end, TypLabelBlock& label)
{
    label = TypLabelBlock{};
    if (!Has(p, end, 1))
        return false;
    const unsigned flags = *p;
    const std::uint8_t* q = p + 1;
    label.present = true;
    label.font = static_cast<std::uint8_t>(flags & 7);
    if (label.font > 4)
        label.font = 0;
    if ((flags & 0x08) && !ReadColor(q, end, label.dayColor))
        return false;
    // The night colour is read only to step over it; the record keeps just the day colour.
    if (flags & 0x10) {
        TypColor night = 0;
        if (!ReadColor(q, end, night))
            return false;
    }
    p = q;
    return true;
}

bool DecodeTypPoint(const std::uint8_t* element, const std::uint8_t* end, unsigned codePage, TypPointElement& out)
{
    // The record is reset first and filled as the reading goes on, so after a false answer it may
    // be half filled and should not be used.
    out = TypPointElement{};
    const std::uint8_t* p = element;
    if (!Has(p, end, 3))
        return false;
    out.flags = p[0];
    out.width = p[1];
    out.height = p[2];
    p += 3;
    // The flag bits are tested in the order in which the parts are stored: day icon, night icon,
    // texts, label. Both icons share the size read above.
    if (out.flags & 0x01) {
        if (!DecodeTypIcon(p, end, out.width, out.height, out.dayIcon))
            return false;
        out.hasDayIcon = true;
    }
    if (out.flags & 0x02) {
        if (!DecodeTypIcon(p, end, out.width, out.height, out.nightIcon))
            return false;
        out.hasNightIcon = true;
    }
    if ((out.flags & 0x04) && !DecodeTypTexts(p, end, codePage, out.name))
        return false;
    if ((out.flags & 0x08) && !DecodeTypLabelBlock(p, end, out.label))
        return false;
    return true;
}

bool DecodeTypLine(const std::uint8_t* element, const std::uint8_t* end, unsigned codePage, TypLineElement& out)
{
    out = TypLineElement{};
    const std::uint8_t* p = element;
    if (!Has(p, end, 2))
        return false;
    // Three low bits for the type and five for the rows: 0x2B is type 3 with 5 rows, and 31 rows
    // is the most.
    out.colourType = p[0] & 7;
    out.patternRows = p[0] >> 3;
    out.flags = p[1];
    p += 2;
    TypColor c[4] = {TypNoColor, TypNoColor, TypNoColor, TypNoColor};
    const unsigned type = out.colourType;
    // Refused before the count tables are used, whose zeros at 2 and 4 are mere fillers.
    if (type == 2 || type == 4)
        return false;
    if (out.patternRows > 0) {
        // Colours before the pattern, and whether its background is clear.
        static const int counts[8] = {2, 4, 0, 3, 0, 3, 1, 2};
        // All colours of the type are consumed although at most two are kept; type 1 reads four.
        // Skipping the rest would shift everything that follows. No count exceeds the four places
        // of c.
        if (!ReadColors(p, end, c, counts[type]))
            return false;
        out.colour = c[0];
        out.transparent = type == 3 || type == 6 || type == 7;
        out.border = out.transparent ? TypNoColor : c[1];
        out.pattern.resize(static_cast<std::size_t>(out.patternRows));
        if (!ReadPatternRows(p, end, out.patternRows, out.pattern.data()))
            return false;
        // A patterned line stores no width, since each row is one pixel thick.
        out.lineWidth = out.patternRows;
        out.flatEnds = true;
    } else {
        static const int counts[8] = {2, 4, 0, 3, 0, 3, 1, 2};
        if (!ReadColors(p, end, c, counts[type]))
            return false;
        out.colour = c[0];
        // The day border: types 0, 1 and 5 carry one; 3, 6 and 7 have none.
        out.border = (type == 0 || type == 1 || type == 5) ? c[1] : TypNoColor;
        if (!ReadByte(p, end, out.lineWidth))
            return false;
        // Type 3 has no day border yet still stores this byte. Left unread, it would be taken for
        // the start of the texts.
        if (type != 6 && type != 7 && !ReadByte(p, end, out.borderWidth))
            return false;
        out.flatEnds = type == 0 || type == 1 || type == 5;
    }
    if ((out.flags & 0x01) && !DecodeTypTexts(p, end, codePage, out.name))
        return false;
    if ((out.flags & 0x04) && !DecodeTypLabelBlock(p, end, out.label))
        return false;
    return true;
}

bool DecodeTypPolygon(const std::uint8_t* element, const std::uint8_t* end, unsigned codePage, TypPolygonElement& out)
{
    out = TypPolygonElement{};
    const std::uint8_t* p = element;
    if (!Has(p, end, 1))
        return false;
    const unsigned flags = p[0];
    // The low half is the colour type; bits 0x10 and 0x20 of the same byte announce texts and
    // label.
    out.colourType = static_cast<std::uint8_t>(flags & 0x0F);
    ++p;
    TypColor c[4] = {TypNoColor, TypNoColor, TypNoColor, TypNoColor};
    switch (out.colourType) {
    case 6:
        if (!ReadColors(p, end, c, 1))
            return false;
        out.colour = c[0];
        break;
    // The second colour is read and dropped, so that p reaches the next part.
    case 7:
        if (!ReadColors(p, end, c, 2))
            return false;
        out.colour = c[0];
        break;
    // Here the second colour fills the unset bits of the pattern. Types 8, 9 and 13 store two,
    // four and three colours.
    case 8:
    case 9:
    case 13:
        if (!ReadColors(p, end, c, out.colourType == 8 ? 2 : out.colourType == 9 ? 4 : 3))
            return false;
        out.colour = c[0];
        out.background = c[1];
        out.hasPattern = true;
        break;
    // These types leave the unset bits clear, so background keeps TypNoColor even where more than
    // one colour is stored.
    case 11:
    case 14:
    case 15:
        if (!ReadColors(p, end, c, out.colourType == 11 ? 3 : out.colourType == 14 ? 1 : 2))
            return false;
        out.colour = c[0];
        out.transparent = true;
        out.hasPattern = true;
        break;
    default:
        return false;
    }
    if (out.hasPattern && !ReadPatternRows(p, end, 32, out.pattern.data()))
        return false;
    if ((flags & 0x10) && !DecodeTypTexts(p, end, codePage, out.name))
        return false;
    if ((flags & 0x20) && !DecodeTypLabelBlock(p, end, out.label))
        return false;
    return true;
}

std::vector<std::uint8_t> MakePatternDib(const std::uint32_t* rows, int rowCount, TypColor foreground, TypColor background)
{
    std::vector<std::uint8_t> out;
    // A row of 32 one-bit pixels is exactly 4 bytes, so no padding is needed.
    PutInfoHeader(out, 32, rowCount, 1, static_cast<std::uint32_t>(4 * rowCount), 2);
    // Entry 0 is the background and entry 1 the foreground, to match unset and set bits. A missing
    // colour is written as white, as the bitmap cannot express none.
    PutPaletteEntry(out, background == TypNoColor ? 0xFFFFFF : background);
    PutPaletteEntry(out, foreground == TypNoColor ? 0xFFFFFF : foreground);
    // Bottom-up rows, most significant bit first.
    for (int r = rowCount - 1; r >= 0; --r) {
        // Our rows have pixel 0 in the lowest bit, while a bitmap wants it in the highest of the
        // first byte: the row 0x00000001 is written as 80 00 00 00.
        std::uint32_t reversed = 0;
        for (int x = 0; x < 32; ++x)
            if (rows[r] >> x & 1u)
                reversed |= 1u << (31 - x);
        out.push_back(static_cast<std::uint8_t>(reversed >> 24));
        out.push_back(static_cast<std::uint8_t>(reversed >> 16));
        out.push_back(static_cast<std::uint8_t>(reversed >> 8));
        out.push_back(static_cast<std::uint8_t>(reversed));
    }
    return out;
}

bool WriteBmpFile(const std::wstring& path, const std::vector<std::uint8_t>& packedDib)
{
    // The header fields below are read without further checks, so all 40 bytes must be there.
    if (packedDib.size() < 40)
        return false;
    const std::uint8_t* h = packedDib.data();
    const std::uint32_t headerSize = static_cast<std::uint32_t>(h[0] | h[1] << 8 | h[2] << 16) | static_cast<std::uint32_t>(h[3]) << 24;
    const unsigned bits = static_cast<unsigned>(h[14] | h[15] << 8);
    std::uint32_t colours = static_cast<std::uint32_t>(h[32] | h[33] << 8 | h[34] << 16) | static_cast<std::uint32_t>(h[35]) << 24;
    // Zero is the format's short form for a full palette, 256 entries at 8 bits.
    if (colours == 0 && bits <= 8)
        colours = 1u << bits;
    // The pixels follow the 14-byte file header, the info header and the palette: with 12 entries
    // at 14 + 40 + 48 = 102. The sum is 64-bit so that a huge colour count cannot wrap and pass
    // the next test.
    const std::uint64_t pixelOffset = 14 + static_cast<std::uint64_t>(headerSize) + 4ull * colours;
    if (headerSize != 40 || pixelOffset - 14 > packedDib.size())
        return false;
    const std::uint64_t total = 14 + packedDib.size();
    std::vector<std::uint8_t> fileHeader{'B', 'M'};
    Put32(fileHeader, static_cast<std::uint32_t>(total));
    Put32(fileHeader, 0);
    Put32(fileHeader, static_cast<std::uint32_t>(pixelOffset));
    AtomicFile file;
    if (!file.Open(WideToPath(path)))
        return false;
    file.Stream().write(reinterpret_cast<const char*>(fileHeader.data()), static_cast<std::streamsize>(fileHeader.size()));
    file.Stream().write(reinterpret_cast<const char*>(packedDib.data()), static_cast<std::streamsize>(packedDib.size()));
    // The answer comes from Commit alone; the two writes are not tested one by one.
    return file.Commit();
}
