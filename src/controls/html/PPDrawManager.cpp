/*
 * Draws gradients, textures, pictures with effects, shadows, lines, frames and tiles through a
 * caller's QPainter. Textured fills are computed as palette indices in the shared 8-bit picture
 * m_dib and then copied to the painter, so each one replaces the last. Pictures go through
 * MakeEffectBitmap, which recolours a copy and raises m_hasAlpha; the drawing methods clear that
 * flag first, and for bitmaps it decides how the result is painted. Shadows and partial blends
 * need the pixels already drawn: they read them back, change them and write them again, which
 * works only when the painter paints on a QImage.
 */
#include "controls/html/PPDrawManager.h"

#include "platform/qt/QtBridge.h"

#include <QPainter>
#include <QPen>
#include <algorithm>
#include <cmath>

namespace {

// The part of the painter's picture at (x, y), in device coordinates after
// the painter's translation; null when the painter does not paint on a
// QImage.
const QImage* TargetImage(QPainter& painter)
{
    return dynamic_cast<const QImage*>(painter.device());
}

// Only the corner goes through the painter's transform; cx and cy are taken as device pixels, so
// the caller's painter may be shifted but not scaled. A null result means that the background
// cannot be read, and the callers then draw nothing.
QImage ReadBack(QPainter& painter, int x, int y, int cx, int cy)
{
    const QImage* target = TargetImage(painter);
    if (target == nullptr)
        return {};
    const QPoint at = painter.transform().map(QPoint(x, y));
    QImage part(cx, cy, QImage::Format_ARGB32);
    part.fill(Qt::white);
    // The copy is a separate image, so the caller can change it while the painter is still active
    // on the target.
    const QImage source = target->copy(QRect(at, QSize(cx, cy))).convertToFormat(QImage::Format_ARGB32);
    QPainter copy(&part);
    copy.setCompositionMode(QPainter::CompositionMode_Source);
    copy.drawImage(0, 0, source);
    return part;
}

// The counterpart of ReadBack. It takes logical coordinates, since the painter applies its own
// transform here. Source mode replaces the pixels instead of blending them: the image already
// holds the background mixed in, and blending would count it twice.
void WriteBack(QPainter& painter, int x, int y, const QImage& image)
{
    painter.save();
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(x, y, image);
    painter.restore();
}

// One 8-bit part of a QRgb: shift 16 is red, 8 green, 0 blue.
constexpr std::uint8_t Channel(QRgb c, int shift) { return static_cast<std::uint8_t>((c >> shift) & 0xFF); }

// Styles 0 (nothing drawn) and 6 (a double line) are dealt with by the callers before or beside
// this call; whatever is not listed counts as solid.
Qt::PenStyle PenStyleOf(int style)
{
    switch (style) {
    case 2: return Qt::DashLine;
    case 3: return Qt::DotLine;
    case 4: return Qt::DashDotLine;
    case 5: return Qt::DashDotDotLine;
    default: return Qt::SolidLine;
    }
}

// A line as the Windows LineTo draws it: the last point is left out, and
// a wide pen covers width rows (or columns) centred on the line.
void DrawLineTo(QPainter& painter, int x1, int y1, int x2, int y2)
{
    // With the last point left out, a line of no length has no pixels.
    if (x1 == x2 && y1 == y2)
        return;
    const QPen pen = painter.pen();
    const int width = std::max(1, static_cast<int>(pen.widthF()));
    if (pen.style() == Qt::SolidLine && (y1 == y2 || x1 == x2)) {
        // The + 1 makes the start point count in both directions. From x = 2 to 7 the columns 2 to
        // 6 are filled; from 7 to 2, min(7, 3) gives the columns 3 to 7. Across the line, width 3
        // at y = 10 covers the rows 9 to 11, and width 2 the rows 9 and 10.
        if (y1 == y2)
            painter.fillRect(QRect(std::min(x1, x2 + 1), y1 - width / 2, std::abs(x2 - x1), width), pen.color());
        else
            painter.fillRect(QRect(x1 - width / 2, std::min(y1, y2 + 1), width, std::abs(y2 - y1)), pen.color());
        return;
    }
    // Sloped and dashed lines go through drawLine with the end pulled back one pixel along the
    // longer axis: (0, 0) to (10, 3) is drawn to (9, 3).
    const int dx = x2 > x1 ? -1 : x2 < x1 ? 1 : 0;
    const int dy = y2 > y1 ? -1 : y2 < y1 ? 1 : 0;
    if (std::abs(x2 - x1) >= std::abs(y2 - y1))
        painter.drawLine(x1, y1, x2 + dx, y2);
    else
        painter.drawLine(x1, y1, x2, y2 + dy);
}

} // namespace

// ---------------------------------------------------------------------------
// CCeXDib

bool CCeXDib::Allocate(int width, int height, int bitsPerPixel)
{
    // Releasing first means that a refused size or depth leaves an empty picture, never the
    // previous one.
    Release();
    if (width <= 0 || height <= 0 || width > CPPDrawManager::kMaxTextureSide ||
        height > CPPDrawManager::kMaxTextureSide)
        return false;
    if (bitsPerPixel != 1 && bitsPerPixel != 4 && bitsPerPixel != 8 && bitsPerPixel != 24 && bitsPerPixel != 32)
        return false;
    m_width = width;
    m_height = height;
    m_bitsPerPixel = bitsPerPixel;
    // Rows are padded to a multiple of four bytes: 5 pixels at 8 bits are 40 bits, (40 + 31) / 32
    // = 2 words, so 8 bytes. Code that walks the rows must step by m_rowBytes and not by the
    // width.
    m_rowBytes = ((width * bitsPerPixel + 31) / 32) * 4;
    // Depths of 24 and 32 bits get no palette, and with an empty palette the entry and pixel
    // setters do nothing.
    const int entries = bitsPerPixel == 1 ? 2 : bitsPerPixel == 4 ? 16 : bitsPerPixel == 8 ? 256 : 0;
    m_palette.assign(static_cast<std::size_t>(entries), 0);
    m_pixels.assign(static_cast<std::size_t>(m_rowBytes) * static_cast<std::size_t>(height), 0);
    return true;
}

void CCeXDib::Release()
{
    m_pixels.clear();
    m_pixels.shrink_to_fit();
    m_palette.clear();
    m_width = m_height = m_bitsPerPixel = m_rowBytes = 0;
}

// An index outside the palette, negative ones included, reads as 0.
QRgb CCeXDib::PaletteEntry(int index) const
{
    return index >= 0 && static_cast<std::size_t>(index) < m_palette.size() ? m_palette[static_cast<std::size_t>(index)]
                                                                            : 0;
}

void CCeXDib::SetPaletteEntry(int index, std::uint8_t red, std::uint8_t green, std::uint8_t blue)
{
    if (index < 0 || static_cast<std::size_t>(index) >= m_palette.size())
        return;
    // Entries are stored without alpha; ToImage puts the opaque byte in.
    m_palette[static_cast<std::size_t>(index)] = qRgb(red, green, blue) & 0x00FFFFFF;
}

// Here y counts from the top, while the rows are stored bottom first, so y = 0 lands in the last
// stored row. PixelData has no such turn. Points outside the picture are dropped, which the
// strokes of RenderTexture rely on.
void CCeXDib::SetPixel(int x, int y, std::uint8_t index)
{
    if (m_palette.empty() || m_bitsPerPixel != 8 || x < 0 || x >= m_width || y < 0 || y >= m_height)
        return;
    m_pixels[static_cast<std::size_t>(m_height - 1 - y) * static_cast<std::size_t>(m_rowBytes) +
             static_cast<std::size_t>(x)] = index;
}

// Fills the padding at the row ends too.
void CCeXDib::FillBytes(std::uint8_t value)
{
    std::fill(m_pixels.begin(), m_pixels.end(), value);
}

// Moves each palette entry towards the colour by the percentage: 25 percent of 200 over an entry
// of 100 gives (25 * 200 + 75 * 100) / 100 = 125. Zero percent leaves the palette as it is, and
// the pixel indices are not touched.
void CCeXDib::TintPalette(COLORREF colour, int percent)
{
    percent = std::clamp(percent, 0, 100);
    for (QRgb& entry : m_palette) {
        const int r = (percent * RedOf(colour) + (100 - percent) * qRed(entry)) / 100;
        const int g = (percent * GreenOf(colour) + (100 - percent) * qGreen(entry)) / 100;
        const int b = (percent * BlueOf(colour) + (100 - percent) * qBlue(entry)) / 100;
        entry = qRgb(r, g, b) & 0x00FFFFFF;
    }
}

// Only 8-bit pictures are converted; another depth or an empty picture gives a null image, which
// BlitTo then skips.
QImage CCeXDib::ToImage() const
{
    if (m_bitsPerPixel != 8 || m_pixels.empty())
        return {};
    QImage image(m_width, m_height, QImage::Format_RGB32);
    for (int y = 0; y < m_height; ++y) {
        const std::uint8_t* row = m_pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(m_rowBytes);
        // Stored row 0 is the bottom one, so it goes to the last scan line.
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(m_height - 1 - y));
        // No range check is needed: an 8-bit picture has 256 entries and the index is one byte.
        for (int x = 0; x < m_width; ++x)
            line[x] = 0xFF000000u | m_palette[row[x]];
    }
    return image;
}

void CCeXDib::BlitTo(QPainter& painter, int x, int y) const
{
    const QImage image = ToImage();
    if (!image.isNull())
        painter.drawImage(x, y, image);
}

// ---------------------------------------------------------------------------
// Colours

QRgb CPPDrawManager::GreyColour(QRgb c)
{
    const int g = static_cast<int>(Channel(c, 16) * 0.299 + Channel(c, 8) * 0.587 + Channel(c, 0) * 0.114) & 0xFF;
    return static_cast<QRgb>((g << 16) | (g << 8) | g);
}

QRgb CPPDrawManager::InvertColour(QRgb c)
{
    return static_cast<QRgb>(((255 - Channel(c, 16)) << 16) | ((255 - Channel(c, 8)) << 8) | (255 - Channel(c, 0)));
}

// Multiplies each channel and cuts the fraction: 200 at 0.75 becomes 150. A factor outside 0 up to
// but not including 1 returns the colour unchanged, with its top byte; otherwise the top byte is
// dropped.
QRgb CPPDrawManager::ScaleColour(QRgb c, double f)
{
    if (f < 0.0 || f >= 1.0)
        return c;
    const auto s = [&](int shift) { return static_cast<QRgb>(static_cast<int>(Channel(c, shift) * f)) << shift; };
    return s(16) | s(8) | s(0);
}

// Raises each channel by the fraction f, up to 255: at 0.25, 200 becomes 250 and 220 stops at 255.
// Since it multiplies, black stays black.
QRgb CPPDrawManager::LightenColour(QRgb c, double f)
{
    if (f <= 0.0 || f > 1.0)
        return c;
    const auto s = [&](int shift) {
        return static_cast<QRgb>(static_cast<int>(std::min(Channel(c, shift) * (1.0 + f), 255.0))) << shift;
    };
    return s(16) | s(8) | s(0);
}

// The weights are not brought to a sum of 1; only the result is clamped. 200 at 0.25 with 100 at
// 0.75 gives 125. Alpha is ignored on both sides.
QRgb CPPDrawManager::MixColours(QRgb a, double fa, QRgb b, double fb)
{
    const auto s = [&](int shift) {
        const int v = static_cast<int>(Channel(a, shift) * fa + Channel(b, shift) * fb);
        return static_cast<QRgb>(std::clamp(v, 0, 255)) << shift;
    };
    return s(16) | s(8) | s(0);
}

// A linear congruential generator giving 0 to 32767. Its state stays in m_random, so a second fill
// with the same arguments carries on the sequence and gets different noise.
int CPPDrawManager::Random()
{
    m_random = m_random * 214013u + 2531011u;
    return static_cast<int>((m_random >> 16) & 0x7FFF);
}

// ---------------------------------------------------------------------------
// Fills

void CPPDrawManager::FillLinearGradient(QPainter& painter, const QRect& rect, COLORREF from, COLORREF to,
                                        bool horizontal)
{
    const int span = horizontal ? rect.width() : rect.height();
    if (span <= 0 || rect.isEmpty())
        return;
    // The fill is made of 64 bands of one colour each. The last has i = 63, so the end colour is
    // approached but not reached: from 0 to 255 it is 255 * 63 / 64 = 251.
    for (int i = 0; i < 64; ++i) {
        const auto mix = [&](std::uint8_t f, std::uint8_t t) { return (t * i + f * (64 - i)) >> 6; };
        const QColor colour(mix(RedOf(from), RedOf(to)), mix(GreenOf(from), GreenOf(to)),
                            mix(BlueOf(from), BlueOf(to)));
        // Each band ends where the next begins, so no pixel is missed or painted twice. For a span
        // of 100 the first bands are 0 to 1 and 1 to 3. For a span of 10 most bands are empty and
        // skipped, and the product is taken in 64 bits so that a long span cannot overflow.
        const long long a = (static_cast<long long>(i) * span) >> 6;
        const long long b = (static_cast<long long>(i + 1) * span) >> 6;
        if (b <= a)
            continue;
        if (horizontal)
            painter.fillRect(QRect(rect.left() + static_cast<int>(a), rect.top(), static_cast<int>(b - a),
                                   rect.height()),
                             colour);
        else
            painter.fillRect(QRect(rect.left(), rect.top() + static_cast<int>(a), rect.width(),
                                   static_cast<int>(b - a)),
                             colour);
    }
}

// Effects 1 to 6 are drawn directly as one or two gradients, 7 to 15 through a texture. Any other
// number, and a texture that RenderTexture refuses, ends in a solid fill with the begin colour.
void CPPDrawManager::FillEffect(QPainter& painter, int effect, const QRect& rect, COLORREF begin, COLORREF middle,
                                COLORREF end, std::uint8_t granularity, std::uint8_t tint)
{
    if (rect.isEmpty())
        return;
    const int w = rect.width();
    const int h = rect.height();
    switch (effect) {
    case 1:
    case 2:
        FillLinearGradient(painter, rect, begin, end, effect == 1);
        return;
    case 3:
        // The second half takes w - w / 2, so an odd pixel goes to it: a width of 7 is split into
        // 3 and 4. With a width of 1 the first half is empty and its gradient returns at once.
        FillLinearGradient(painter, QRect(rect.left(), rect.top(), w / 2, h), begin, end, true);
        FillLinearGradient(painter, QRect(rect.left() + w / 2, rect.top(), w - w / 2, h), end, begin, true);
        return;
    case 4:
        FillLinearGradient(painter, QRect(rect.left(), rect.top(), w, h / 2), begin, end, false);
        FillLinearGradient(painter, QRect(rect.left(), rect.top() + h / 2, w, h - h / 2), end, begin, false);
        return;
    case 5:
        FillLinearGradient(painter, QRect(rect.left(), rect.top(), w / 2, h), begin, middle, true);
        FillLinearGradient(painter, QRect(rect.left() + w / 2, rect.top(), w - w / 2, h), middle, end, true);
        return;
    case 6:
        FillLinearGradient(painter, QRect(rect.left(), rect.top(), w, h / 2), begin, middle, false);
        FillLinearGradient(painter, QRect(rect.left(), rect.top() + h / 2, w, h - h / 2), middle, end, false);
        return;
    default:
        break;
    }
    if (effect >= 7 && effect <= 15 && RenderTexture(w, h, effect, granularity, tint, begin, middle, end)) {
        m_dib.BlitTo(painter, rect.left(), rect.top());
        return;
    }
    painter.fillRect(rect, ToQColor(begin));
}

// Leaves the texture in m_dib and returns true, or returns false when the caller must fill solid.
// The palette runs from the end colour (index 0) through the middle colour to the begin colour
// (index 255); the effects then compute only indices.
bool CPPDrawManager::RenderTexture(int w, int h, int effect, std::uint8_t granularity, std::uint8_t tint,
                                   COLORREF begin, COLORREF middle, COLORREF end)
{
    // The formulas divide by the sides and by a quarter of the height's
    // square: a side of 1 pixel, or one past what they were written for,
    // is filled solid by the caller instead.
    if (w < 2 || h < 2 || w > kMaxTextureSide || h > kMaxTextureSide || effect < 7 || effect > 15)
        return false;
    if (!m_dib.Allocate(w, h, 8))
        return false;
    for (int i = 0; i <= 128; ++i) {
        const auto mix = [&](std::uint8_t e, std::uint8_t m) { return static_cast<std::uint8_t>(((128 - i) * e + i * m) / 128); };
        m_dib.SetPaletteEntry(i, mix(RedOf(end), RedOf(middle)), mix(GreenOf(end), GreenOf(middle)),
                              mix(BlueOf(end), BlueOf(middle)));
    }
    // The upper half of the palette. Its first step, j = 1, writes entry 128 again, which the loop
    // above had set to the pure middle colour; j = 128 gives entry 255, the pure begin colour.
    for (int j = 1; j <= 128; ++j) {
        const auto mix = [&](std::uint8_t b, std::uint8_t m) { return static_cast<std::uint8_t>((j * b + (128 - j) * m) / 128); };
        m_dib.SetPaletteEntry(127 + j, mix(RedOf(begin), RedOf(middle)), mix(GreenOf(begin), GreenOf(middle)),
                              mix(BlueOf(begin), BlueOf(middle)));
    }
    // Must follow both loops, since they would overwrite the tinted entries.
    m_dib.TintPalette(begin, tint);

    const int g = granularity;
    // Divides the generator's range into steps for a noise of about -g to g: with g = 10, d is
    // 1638 and r / d runs from 0 to 20.
    const int d = g == 0 ? 32767 : 32767 / (2 * g);
    // What the pattern may use once g is kept free at both ends. With g = 10, k is 235: the
    // pattern plus g spans 10 to 245, and the noise can then move it without wrapping the byte.
    const int k = 255 - 2 * g;
    // Without granularity there is no noise at all: the generator's top
    // value would otherwise lift single pixels of a flat fill by one entry.
    const auto noise = [&] {
        // A number is drawn even without granularity, so the sequence advances by one for each
        // pixel either way.
        const int r = Random();
        return g == 0 ? 0 : r / d - g;
    };
    std::uint8_t* bits = m_dib.PixelData();
    const int stride = m_dib.RowBytes();
    // Raw access without a bounds check, and y = 0 is the bottom row: a value that grows with y
    // grows upwards on the screen.
    const auto at = [&](int x, int y) -> std::uint8_t& {
        return bits[static_cast<std::size_t>(y) * static_cast<std::size_t>(stride) + static_cast<std::size_t>(x)];
    };
    // A curve that is flat near the centre and steep towards the ends: 0 gives 0, 64 gives 16, 127
    // gives 125. The colour in the middle therefore takes up a broad band. The 64-bit argument
    // also keeps the products below in 64 bits.
    const auto cube = [](long long t) { return t * t * t / 16384; };
    switch (effect) {
    case 7:
        // A flat fill at index 128, close to the middle colour, with nothing but the noise to vary
        // it.
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                at(x, y) = static_cast<std::uint8_t>(128 + noise());
        break;
    case 8: {
        // Each direction gets half the range, so that their sum stays within k. The begin colour
        // ends up at the top left and the end colour at the bottom right.
        const int k2 = k / 2;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                at(x, y) = static_cast<std::uint8_t>((y * k2) / h + ((w - x) * k2) / w + g + noise());
        break;
    }
    case 9:
        // From the end colour at the bottom to the begin colour at the top.
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                at(x, y) = static_cast<std::uint8_t>((y * k) / h + g + noise());
        break;
    case 10:
        // From the begin colour at the left to the end colour at the right.
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                at(x, y) = static_cast<std::uint8_t>(((w - x) * k) / w + g + noise());
        break;
    case 11:
    case 12:
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                // Brings the position to a scale centred on 0 for the cube: for h = 100, y = 0
                // gives -127 and y = 50 gives 0. Effect 11 varies by height, 12 by width.
                const long long t = effect == 11 ? (255LL * y) / h - 127 : (255LL * (w - x)) / w - 127;
                at(x, y) = static_cast<std::uint8_t>((cube(t) * (128 - g)) / 128 + 128 + noise());
            }
        }
        break;
    case 13:
        for (int y = 0; y < h; ++y) {
            const long long ty = (255LL * y) / h - 127;
            for (int x = 0; x < w; ++x) {
                const long long tx = (255LL * (w - x)) / w - 127;
                long long v = ((cube(ty) + cube(tx)) * (128 - g)) / 128 + 128;
                // Two cubes together can reach about twice the range that one has, so the sum is
                // clamped before it becomes a byte. The margin g leaves room for the noise added
                // after it.
                v = std::clamp<long long>(v, g, 255 - g);
                at(x, y) = static_cast<std::uint8_t>(v + noise());
            }
        }
        break;
    case 14: {
        for (int y = 0; y < h; ++y) {
            const long long t = (255LL * y) / h - 127;
            // The range is narrowed by 2 * g and not by g, because noise is added to these pixels
            // a second time at the end of the effect.
            for (int x = 0; x < w; ++x)
                at(x, y) = static_cast<std::uint8_t>((cube(t) * (128 - 2 * g)) / 128 + 128 + noise());
        }
        // A bevel needs at least one pixel of width to divide by.
        const long long l = std::max(1, std::min(w / 6, 16));
        const long long m = -(h / 2);
        const long long quarter = (static_cast<long long>(h) * h) / 4;
        for (int y = 0; y < h; ++y) {
            // The distance from the centre column at which the bevel starts, a parabola over the
            // height. For w = 120 and h = 100, l is 16: at half height e is 60 - 16 = 44, and on
            // the bottom row 60, where the bevel has shrunk to nothing. The division needs quarter
            // above 0, hence the least height of 2.
            const long long e = ((m + y) * (m + y) * l) / quarter + w / 2 - l;
            for (int x = 0; x < w; ++x) {
                const long long dx = x - w / 2;
                // The right bevel darkens towards the edge and the left one brightens towards it:
                // with l = 16 and g = 0, the last column gets 8 and the first 255. Both replace
                // the index of the face, its noise included.
                if (dx > e)
                    at(x, y) = static_cast<std::uint8_t>((128 * (w - x)) / l + g);
                if (dx + e < 0)
                    at(x, y) = static_cast<std::uint8_t>((255 - g) - (128 * x) / l);
            }
            // Bevel pixels get their only noise here, so this pass has to come after they are set.
            for (int x = 0; x < w; ++x)
                at(x, y) = static_cast<std::uint8_t>(at(x, y) + noise());
        }
        break;
    }
    case 15: {
        m_dib.FillBytes(0);
        const int side = std::min(w, h);
        for (int stroke = 0; stroke < 200; ++stroke) {
            // The quotient can reach the side itself: for w = 100 the divisor is 327, and 32767 /
            // 327 is 100. SetPixel drops such points. The divisor would be 0 for a side above
            // 32767, so kMaxTextureSide must not exceed that.
            const int x0 = Random() / (32767 / w);
            const int y0 = Random() / (32767 / h);
            const int n = (Random() / (32767 / side)) / 2;
            // A stroke index of 0 to 40. Strokes replace one another where they cross and do not
            // add up, so 40 stays the limit that the ramps below count on.
            const auto s = static_cast<std::uint8_t>(Random() / 819);
            for (int i = 0; i < n; ++i) {
                if (x0 - i > 0 && y0 + i < h)
                    m_dib.SetPixel(x0 - i, y0 + i, s);
                if (x0 + i < w && y0 - i > 0)
                    m_dib.SetPixel(w - x0 + i, y0 - i, s);
            }
        }
        // Leaves room for the strokes: with g = 0, k is 255 and q is 107, so 40 + 107 + 107 stays
        // below 255. The noise here is Random() / d, about 0 to 2 * g, which stands for the g +
        // noise() of the other effects.
        const int q = (k - 40) / 2;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                at(x, y) = static_cast<std::uint8_t>(at(x, y) + (y * q) / h + ((w - x) * q) / w + Random() / d);
        break;
    }
    default:
        break;
    }
    return true;
}

// ---------------------------------------------------------------------------
// Pictures

QImage CPPDrawManager::MakeEffectBitmap(const QImage& bitmap, int cx, int cy, std::uint32_t effects, bool useMask,
                                        COLORREF maskColour, COLORREF shadeColour)
{
    if (bitmap.isNull() || cx <= 0 || cy <= 0)
        return {};
    QImage image(cx, cy, QImage::Format_ARGB32);
    image.fill(0);
    {
        // The block ends the painter before the rows are written directly. Source mode copies the
        // alpha as it is instead of blending onto the empty image.
        QPainter copy(&image);
        copy.setCompositionMode(QPainter::CompositionMode_Source);
        copy.drawImage(QRect(0, 0, cx, cy), bitmap.convertToFormat(QImage::Format_ARGB32));
    }
    // A COLORREF holds red in its low byte and a QRgb blue, so both colours are turned once before
    // they meet pixels.
    const QRgb mask = SwapRB(maskColour);
    const QRgb shade = SwapRB(shadeColour);
    for (int y = 0; y < cy; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < cx; ++x) {
            const QRgb p = line[x];
            const QRgb alpha = p & 0xFF000000u;
            // Only partial alpha counts. A picture whose alpha bytes are all 0 or 255 does not
            // raise the flag.
            if (alpha != 0 && alpha != 0xFF000000u)
                m_hasAlpha = true;
            QRgb result;
            if (useMask && (p & 0x00FFFFFFu) == mask) {
                result = 0;
            } else {
                // The effects apply in this order, each on the result of the one before: 200
                // darkened is 150, then lightened 187. Monochrome discards them for the shade
                // colour, and inversion comes last, so it changes the shade colour too.
                QRgb e = (effects & IMAGE_EFFECT_GRAYEN) ? GreyColour(p) : (p & 0x00FFFFFFu);
                if (effects & IMAGE_EFFECT_DARKEN)
                    e = ScaleColour(e, 0.75);
                if (effects & IMAGE_EFFECT_LIGHTEN)
                    e = LightenColour(e, 0.25);
                result = (effects & IMAGE_EFFECT_MONOCHROME) ? shade : e;
            }
            if (effects & IMAGE_EFFECT_INVERT)
                result = InvertColour(result);
            // Tested against the source pixel, as the effects may have changed the result: an
            // inverted masked pixel is white by now and must still get alpha 0.
            const bool transparent = useMask && (p & 0x00FFFFFFu) == mask;
            line[x] = (transparent ? 0u : alpha) | (result & 0x00FFFFFFu);
        }
    }
    return image;
}

void CPPDrawManager::DrawBitmapWithEffects(QPainter& painter, int x, int y, int cx, int cy, const QImage& bitmap,
                                           bool useMask, COLORREF maskColour, std::uint32_t effects, bool shadow,
                                           int dx, int dy, int blurX, int blurY, COLORREF shadeColour)
{
    // Cleared even before the early return, so that no value from an earlier picture is left over.
    m_hasAlpha = false;
    if (bitmap.isNull() || cx <= 0 || cy <= 0)
        return;
    // scaled uses its fast mode by default, which picks existing pixels. Smoothing would mix the
    // mask colour into its neighbours, and those pixels would no longer match it.
    const QImage copy = bitmap.size() == QSize(cx, cy) ? bitmap : bitmap.scaled(cx, cy);
    const QImage image = MakeEffectBitmap(copy, cx, cy, effects, useMask, maskColour, shadeColour);
    if (shadow) {
        if (effects & (IMAGE_EFFECT_SHADOW | IMAGE_EFFECT_GRADIENT_SHADOW)) {
            // The shape in the shade colour on white.
            const QImage shape = MakeEffectBitmap(copy, cx, cy, IMAGE_EFFECT_INVERT | IMAGE_EFFECT_MONOCHROME,
                                                  useMask, maskColour, shadeColour ^ 0xFFFFFF);
            QImage mask(cx, cy, QImage::Format_ARGB32);
            mask.fill(Qt::white);
            QPainter over(&mask);
            over.drawImage(0, 0, shape);
            // The painter has to finish before the mask is read. White stands for no shadow, and
            // transparent pixels of the shape leave it white.
            over.end();
            DrawShadowMask(painter, x + dx, y + dy, cx, cy, mask, (effects & IMAGE_EFFECT_GRADIENT_SHADOW) != 0,
                           blurX, blurY);
        } else {
            // A shadow without either shadow effect draws none; the picture itself moves by the
            // offset instead.
            x += dx;
            y += dy;
        }
    }
    // Opaque pictures keep their full alpha outside the mask colour.
    if (!m_hasAlpha) {
        // Without partial alpha the alpha byte is taken as unused: pixels with alpha 0 are made
        // opaque too, so that a picture with an empty alpha channel is still visible. The mask is
        // looked up in the unchanged copy, because the effects have altered the colours in image.
        QImage opaque = image;
        const QImage sourceImage = copy.convertToFormat(QImage::Format_ARGB32);
        for (int row = 0; row < cy; ++row) {
            auto* line = reinterpret_cast<QRgb*>(opaque.scanLine(row));
            const auto* source = reinterpret_cast<const QRgb*>(sourceImage.constScanLine(row));
            for (int col = 0; col < cx; ++col) {
                const bool transparent = useMask && (source[col] & 0x00FFFFFFu) == SwapRB(maskColour);
                line[col] = transparent ? 0u : (line[col] | 0xFF000000u);
            }
        }
        painter.drawImage(x, y, opaque);
        return;
    }
    BlendRectPerPixel(painter, x, y, cx, cy, image, 0, 0);
}

void CPPDrawManager::DrawImageStripFrame(QPainter& painter, int x, int y, int cx, int cy, const QImage& strip,
                                         int index, int frameWidth, int frameHeight, bool useMask,
                                         COLORREF maskColour, std::uint32_t effects, bool shadow, int dx, int dy,
                                         int blurX, int blurY, COLORREF shadeColour)
{
    if (strip.isNull() || frameWidth <= 0 || frameHeight <= 0)
        return;
    const int columns = strip.width() / frameWidth;
    const int rows = strip.height() / frameHeight;
    if (columns == 0 || rows == 0 || index < 0 || index >= columns * rows)
        return;
    // Frames are numbered row by row: in a strip of 64 by 32 with frames of 16 by 16, index 5 is
    // column 1 of row 1, at (16, 16). A rest narrower than a frame at the right or bottom is not
    // counted.
    const QImage frame = strip.copy((index % columns) * frameWidth, (index / columns) * frameHeight, frameWidth,
                                    frameHeight);
    DrawBitmapWithEffects(painter, x, y, cx, cy, frame, useMask, maskColour, effects, shadow, dx, dy, blurX, blurY,
                          shadeColour);
}

// An icon has no mask colour: its alpha alone gives the shape. Unlike a bitmap it is always
// blended, so pixels with alpha 0 stay invisible even when no pixel has partial alpha.
void CPPDrawManager::DrawIconWithEffects(QPainter& painter, int x, int y, int cx, int cy, const QImage& icon,
                                         std::uint32_t effects, bool shadow, int dx, int dy, int blurX, int blurY,
                                         COLORREF shadeColour)
{
    m_hasAlpha = false;
    if (icon.isNull() || cx <= 0 || cy <= 0)
        return;
    const QImage copy = IconSize(icon) == QSize(cx, cy) ? icon.convertToFormat(QImage::Format_ARGB32)
                                                         : StretchIcon(icon, cx, cy);
    const QImage image = MakeEffectBitmap(copy, cx, cy, effects, false, 0, shadeColour);
    if (shadow) {
        if (effects & (IMAGE_EFFECT_SHADOW | IMAGE_EFFECT_GRADIENT_SHADOW)) {
            QImage mask(cx, cy, QImage::Format_ARGB32);
            mask.fill(Qt::white);
            const QRgb shade = SwapRB(shadeColour);
            for (int row = 0; row < cy; ++row) {
                auto* line = reinterpret_cast<QRgb*>(mask.scanLine(row));
                const auto* source = reinterpret_cast<const QRgb*>(copy.constScanLine(row));
                for (int col = 0; col < cx; ++col) {
                    // A faint pixel casts as strong a shadow as an opaque one.
                    if (qAlpha(source[col]) != 0)
                        line[col] = 0xFF000000u | shade;
                }
            }
            DrawShadowMask(painter, x + dx, y + dy, cx, cy, mask, (effects & IMAGE_EFFECT_GRADIENT_SHADOW) != 0,
                           blurX, blurY);
        } else {
            x += dx;
            y += dy;
        }
    }
    BlendRectPerPixel(painter, x, y, cx, cy, image, 0, 0);
}

// Darkens what is already drawn by the mask, optionally blurred. Only the mask's blue channel
// counts: 255 leaves the background alone and 0 makes it black, so the blue part of the shade
// colour sets the strength.
void CPPDrawManager::DrawShadowMask(QPainter& painter, int x, int y, int cx, int cy, const QImage& mask,
                                    bool blurred, int blurX, int blurY)
{
    if (mask.isNull() || cx <= 0 || cy <= 0)
        return;
    QImage a(cx, cy, QImage::Format_ARGB32);
    int bx = 1;
    int by = 1;
    if (blurred) {
        // An odd box has a middle pixel, so the blur does not shift the shadow. Without blur both
        // sizes stay 1 and each sum below is a single pixel.
        bx = std::clamp(blurX, 1, 255) | 1; // an even size is raised to the next odd one
        by = std::clamp(blurY, 1, 255) | 1;
        a.fill(Qt::white);
        // The mask is shrunk by the blur size and centred, so that its soft edge still fits into
        // cx by cy. A shadow no larger than the blur leaves the mask white and darkens nothing.
        if (cx > bx && cy > by) {
            QPainter into(&a);
            into.drawImage(QRect(bx / 2, by / 2, cx - bx, cy - by), mask);
        }
    } else {
        a = mask.scaled(cx, cy).convertToFormat(QImage::Format_ARGB32);
    }
    QImage b = ReadBack(painter, x, y, cx, cy);
    if (b.isNull())
        return;
    // Running box sums over a grid padded with white by half the blur.
    const int hx = bx / 2;
    const int hy = by / 2;
    // The padding gives each pixel a full box, even at the edges: cx = 100 with bx = 5 needs 104
    // columns, and white there lets the shadow fade out.
    const int pw = cx + 2 * hx;
    const int ph = cy + 2 * hy;
    std::vector<int> blue(static_cast<std::size_t>(pw) * static_cast<std::size_t>(ph), 255);
    for (int row = 0; row < cy; ++row) {
        const auto* line = reinterpret_cast<const QRgb*>(a.constScanLine(row));
        for (int col = 0; col < cx; ++col)
            blue[static_cast<std::size_t>(row + hy) * static_cast<std::size_t>(pw) + static_cast<std::size_t>(col + hx)] =
                qBlue(line[col]);
    }
    // As narrow as the shadow but as tall as the padded grid, since the vertical pass still needs
    // the padding rows.
    std::vector<int> horizontal(static_cast<std::size_t>(cx) * static_cast<std::size_t>(ph));
    for (int row = 0; row < ph; ++row) {
        const int* src = blue.data() + static_cast<std::size_t>(row) * static_cast<std::size_t>(pw);
        int sum = 0;
        for (int i = 0; i < bx; ++i)
            sum += src[i];
        for (int col = 0; col < cx; ++col) {
            horizontal[static_cast<std::size_t>(row) * static_cast<std::size_t>(cx) + static_cast<std::size_t>(col)] = sum;
            // Slides the box by one: the new column enters and the oldest leaves, so the cost does
            // not depend on the blur size. The test stops the slide after the last pixel, where no
            // further column exists.
            if (col + bx < pw)
                sum += src[col + bx] - src[col];
        }
    }
    // Turns a box sum into a factor from 0 to 1. With a 3 by 3 box holding six white and three
    // black pixels the factor is 2/3, and a background channel of 200 becomes 133.
    const double scale = 1.0 / (static_cast<double>(bx) * by * 255.0);
    for (int col = 0; col < cx; ++col) {
        int sum = 0;
        for (int i = 0; i < by; ++i)
            sum += horizontal[static_cast<std::size_t>(i) * static_cast<std::size_t>(cx) + static_cast<std::size_t>(col)];
        for (int row = 0; row < cy; ++row) {
            auto* line = reinterpret_cast<QRgb*>(b.scanLine(row));
            line[col] = 0xFF000000u | ScaleColour(line[col] & 0x00FFFFFFu, sum * scale);
            if (row + by < ph)
                sum += horizontal[static_cast<std::size_t>(row + by) * static_cast<std::size_t>(cx) + static_cast<std::size_t>(col)] -
                       horizontal[static_cast<std::size_t>(row) * static_cast<std::size_t>(cx) + static_cast<std::size_t>(col)];
        }
    }
    WriteBack(painter, x, y, b);
}

void CPPDrawManager::BlendRect(QPainter& painter, int x, int y, int cx, int cy, const QImage& source, int sx, int sy,
                               int percent)
{
    if (source.isNull() || cx <= 0 || cy <= 0)
        return;
    // From 100 percent on this is a plain draw that respects the source's alpha and works on any
    // device. Below that the source's alpha is ignored and the background must be readable.
    if (percent >= 100) {
        painter.drawImage(QPoint(x, y), source, QRect(sx, sy, cx, cy));
        return;
    }
    QImage dest = ReadBack(painter, x, y, cx, cy);
    if (dest.isNull())
        return;
    const QImage src = source.copy(sx, sy, cx, cy).convertToFormat(QImage::Format_ARGB32);
    // A negative percentage counts as 0 and leaves the colours as they were. At 25 percent, 200
    // over 100 gives 125.
    const double p = std::max(percent, 0) / 100.0;
    for (int row = 0; row < cy; ++row) {
        auto* line = reinterpret_cast<QRgb*>(dest.scanLine(row));
        const auto* from = reinterpret_cast<const QRgb*>(src.constScanLine(row));
        for (int col = 0; col < cx; ++col)
            line[col] = 0xFF000000u | MixColours(from[col], p, line[col], 1.0 - p);
    }
    WriteBack(painter, x, y, dest);
}

void CPPDrawManager::BlendRectPerPixel(QPainter& painter, int x, int y, int cx, int cy, const QImage& source, int sx,
                                       int sy)
{
    if (source.isNull() || cx <= 0 || cy <= 0)
        return;
    // Straight alpha over the destination: what QPainter's default
    // composition does with a non-premultiplied picture.
    painter.drawImage(QPoint(x, y), source.convertToFormat(QImage::Format_ARGB32), QRect(sx, sy, cx, cy));
}

// ---------------------------------------------------------------------------
// Lines, frames, tiles, sizes

void CPPDrawManager::DrawStyledLine(QPainter& painter, int x1, int y1, int x2, int y2, COLORREF colour, int style,
                                    int width)
{
    if (style == 0 || width <= 0)
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    QPen pen(ToQColor(colour), width, style == 6 ? Qt::SolidLine : PenStyleOf(style), Qt::FlatCap);
    painter.setPen(pen);
    DrawLineTo(painter, x1, y1, x2, y2);
    if (style == 6) {
        const int shift = 2 * width;
        // The second line of a double one is moved across it by twice the width, which leaves a
        // gap as wide as the line: with width 2 they lie 4 apart. A horizontal line moves only
        // down, a vertical one only right, a sloped one both ways.
        const int ox = y1 == y2 ? 0 : shift;
        const int oy = x1 == x2 ? 0 : shift;
        DrawLineTo(painter, x1 + ox, y1 + oy, x2 + ox, y2 + oy);
    }
    painter.restore();
}

void CPPDrawManager::DrawStyledFrame(QPainter& painter, int left, int top, int right, int bottom, COLORREF light,
                                     COLORREF dark, int style, int width)
{
    if (style == 0 || width <= 0)
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    const Qt::PenStyle penStyle = style == 6 ? Qt::SolidLine : PenStyleOf(style);
    const auto strokes = [&](int inset) {
        // Moves the centre of the stroke inwards by half its width, because DrawLineTo spreads a
        // wide line to both sides.
        const int l = left + width / 2 + inset;
        const int t = top + width / 2 + inset;
        const int r = right - width / 2 - inset;
        const int b = bottom - width / 2 - inset;
        painter.setPen(QPen(ToQColor(light), width, penStyle, Qt::FlatCap));
        // The strokes run head to tail because DrawLineTo leaves out each end point, which the
        // next stroke then paints. For width 1 this makes the bottom left corner light and the top
        // right one dark.
        DrawLineTo(painter, l, b, l, t);
        DrawLineTo(painter, l, t, r, t);
        painter.setPen(QPen(ToQColor(dark), width, penStyle, Qt::FlatCap));
        DrawLineTo(painter, r, t, r, b);
        DrawLineTo(painter, r, b, l, b);
    };
    strokes(0);
    // The inner frame of a double one, inset so that a gap of one line width remains.
    if (style == 6)
        strokes(2 * width);
    painter.restore();
}

void CPPDrawManager::DrawStyledFrame(QPainter& painter, const QRect& rect, COLORREF light, COLORREF dark, int style,
                                     int width)
{
    // Passes left + width and top + height, since QRect::right() and bottom() are one less.
    DrawStyledFrame(painter, rect.left(), rect.top(), rect.left() + rect.width(), rect.top() + rect.height(), light,
                    dark, style, width);
}

void CPPDrawManager::TileBitmap(QPainter& painter, int x, int y, int width, int height, const QImage& source, int sx,
                                int sy, int tileWidth, int tileHeight)
{
    if (source.isNull() || tileWidth <= 0 || tileHeight <= 0)
        return;
    // Only the tiles that can reach the device: a box far larger than the
    // view, under a tiny picture, would otherwise take billions of steps.
    int firstX = 0;
    int firstY = 0;
    int endX = width;
    int endY = height;
    if (const QPaintDevice* device = painter.device()) {
        bool invertible = false;
        // Brings the device's area into the painter's own coordinates, in which x and y are given.
        // When the transform cannot be inverted, all tiles are drawn.
        const QTransform toLogical = painter.deviceTransform().inverted(&invertible);
        if (invertible) {
            QRectF visible = toLogical.mapRect(QRectF(0, 0, device->width(), device->height()));
            if (painter.hasClipping())
                visible &= painter.clipBoundingRect();
            const QRect reach = visible.toAlignedRect();
            // Starts on a whole multiple of the tile size, so the pattern does not shift with the
            // visible part. One tile is taken off as a margin: with x = 0, tiles of 16 and a left
            // edge at 100, 100 / 16 - 1 = 5, so tiling starts at 80.
            firstX = std::max(0, (reach.left() - x) / tileWidth - 1) * tileWidth;
            firstY = std::max(0, (reach.top() - y) / tileHeight - 1) * tileHeight;
            // Computed in 64 bits, since the sum could pass the int range, and clamped so that a
            // box outside the view gives no steps.
            endX = static_cast<int>(std::clamp<long long>(static_cast<long long>(reach.right()) + 1 - x, 0, width));
            endY = static_cast<int>(std::clamp<long long>(static_cast<long long>(reach.bottom()) + 1 - y, 0, height));
        }
    }
    for (int ty = firstY; ty < endY; ty += tileHeight) {
        const int h = std::min(tileHeight, height - ty);
        for (int tx = firstX; tx < endX; tx += tileWidth) {
            // The last tile is cut at the box: for a width of 50 and tiles of 16, the one at 48 is
            // 2 wide.
            const int w = std::min(tileWidth, width - tx);
            painter.drawImage(QPoint(x + tx, y + ty), source, QRect(sx, sy, w, h));
        }
    }
}

QSize CPPDrawManager::BitmapSize(const QImage& bitmap)
{
    return bitmap.isNull() ? QSize(0, 0) : bitmap.size();
}

QSize CPPDrawManager::IconSize(const QImage& icon)
{
    return icon.isNull() ? QSize(0, 0) : icon.size();
}

// Converted to ARGB32 first, so that the scaled icon has an alpha channel for the callers to read.
// The proportions are not kept, and bad sizes give a null image.
QImage CPPDrawManager::StretchIcon(const QImage& icon, int width, int height)
{
    if (icon.isNull() || width <= 0 || height <= 0)
        return {};
    return icon.convertToFormat(QImage::Format_ARGB32).scaled(width, height);
}
