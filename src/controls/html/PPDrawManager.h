#pragma once

#include "platform/core/Colour.h"

#include <QImage>
#include <QRect>
#include <QRgb>
#include <cstdint>
#include <vector>

class QPainter;

// A small device-independent bitmap with a palette: the canvas the draw
// manager renders its textures into. Rows are stored bottom-up, as the
// texture formulas count them.
class CCeXDib {
public:
    CCeXDib() = default;
    ~CCeXDib() { Release(); }
    CCeXDib(const CCeXDib&) = delete;
    CCeXDib& operator=(const CCeXDib&) = delete;

    // False when the size is not positive or too large; releases first.
    bool Allocate(int width, int height, int bitsPerPixel);
    void Release();
    // Copies an 8-bit image 1:1 to the painter.
    void BlitTo(QPainter& painter, int x, int y) const;

    std::uint8_t* PixelData() { return m_pixels.empty() ? nullptr : m_pixels.data(); }
    const std::uint8_t* PixelData() const { return m_pixels.empty() ? nullptr : m_pixels.data(); }
    int RowBytes() const { return m_rowBytes; }
    int PaletteBytes() const { return static_cast<int>(m_palette.size()) * 4; }
    int TotalBytes() const { return 40 + PaletteBytes() + m_rowBytes * m_height; }
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    QRgb PaletteEntry(int index) const;

    void SetPaletteEntry(int index, std::uint8_t red, std::uint8_t green, std::uint8_t blue);
    // y counts from the top.
    void SetPixel(int x, int y, std::uint8_t index);
    void FillBytes(std::uint8_t value);
    void TintPalette(COLORREF colour, int percent);
    // The picture as it is shown (top row first).
    QImage ToImage() const;

private:
    std::vector<std::uint8_t> m_pixels;
    std::vector<QRgb> m_palette;
    int m_width = 0;
    int m_height = 0;
    int m_bitsPerPixel = 0;
    int m_rowBytes = 0;
};

// The drawing toolbox of the HTML drawer and its tip window: fill effects
// (gradients and generated textures), pictures with colour effects and soft
// shadows, blends, styled lines and frames. Pictures are QImages whose
// 32-bit pixels are 0xAARRGGBB; colours passed in are COLORREFs (0x00BBGGRR)
// and are swapped where they meet a pixel. A "device context" is a QPainter;
// the operations that read back what is drawn need one painting on a QImage
// and draw nothing on other devices.
class CPPDrawManager {
public:
    enum ImageEffect : std::uint32_t {
        IMAGE_EFFECT_GRAYEN = 0x0001,
        IMAGE_EFFECT_DARKEN = 0x0002,
        IMAGE_EFFECT_LIGHTEN = 0x0004,
        IMAGE_EFFECT_MONOCHROME = 0x0008,
        IMAGE_EFFECT_SHADOW = 0x0100,
        IMAGE_EFFECT_GRADIENT_SHADOW = 0x0200,
        IMAGE_EFFECT_INVERT = 0x8000,
    };
    static constexpr int kMaxTextureSide = 32767;

    CPPDrawManager() = default;

    void FillEffect(QPainter& painter, int effect, const QRect& rect, COLORREF begin, COLORREF middle,
                    COLORREF end, std::uint8_t granularity, std::uint8_t tint);
    void FillLinearGradient(QPainter& painter, const QRect& rect, COLORREF from, COLORREF to, bool horizontal);
    // Renders effect 7..15 into the work image; false (and nothing rendered)
    // for a size outside 2..kMaxTextureSide.
    bool RenderTexture(int width, int height, int effect, std::uint8_t granularity, std::uint8_t tint,
                       COLORREF begin, COLORREF middle, COLORREF end);
    const CCeXDib& WorkImage() const { return m_dib; }

    void DrawBitmapWithEffects(QPainter& painter, int x, int y, int cx, int cy, const QImage& bitmap, bool useMask,
                               COLORREF maskColour, std::uint32_t effects, bool shadow, int dx, int dy,
                               int blurX, int blurY, COLORREF shadeColour);
    void DrawImageStripFrame(QPainter& painter, int x, int y, int cx, int cy, const QImage& strip, int index,
                             int frameWidth, int frameHeight, bool useMask, COLORREF maskColour,
                             std::uint32_t effects, bool shadow, int dx, int dy, int blurX, int blurY,
                             COLORREF shadeColour);
    // Icons are pictures whose alpha is their mask.
    void DrawIconWithEffects(QPainter& painter, int x, int y, int cx, int cy, const QImage& icon,
                             std::uint32_t effects, bool shadow, int dx, int dy, int blurX, int blurY,
                             COLORREF shadeColour);
    QImage MakeEffectBitmap(const QImage& bitmap, int cx, int cy, std::uint32_t effects, bool useMask,
                            COLORREF maskColour, COLORREF shadeColour);
    void DrawShadowMask(QPainter& painter, int x, int y, int cx, int cy, const QImage& mask, bool blurred,
                        int blurX, int blurY);
    void BlendRect(QPainter& painter, int x, int y, int cx, int cy, const QImage& source, int sx, int sy,
                   int percent);
    void BlendRectPerPixel(QPainter& painter, int x, int y, int cx, int cy, const QImage& source, int sx, int sy);
    void DrawStyledLine(QPainter& painter, int x1, int y1, int x2, int y2, COLORREF colour, int style, int width);
    void DrawStyledFrame(QPainter& painter, int left, int top, int right, int bottom, COLORREF light,
                         COLORREF dark, int style, int width);
    void DrawStyledFrame(QPainter& painter, const QRect& rect, COLORREF light, COLORREF dark, int style, int width);
    void TileBitmap(QPainter& painter, int x, int y, int width, int height, const QImage& source, int sx, int sy,
                    int tileWidth, int tileHeight);
    static QSize BitmapSize(const QImage& bitmap);
    static QSize IconSize(const QImage& icon);
    static QImage StretchIcon(const QImage& icon, int width, int height);

    bool HasAlpha() const { return m_hasAlpha; }

    // Pixel colour operations on 0x00RRGGBB values.
    static QRgb GreyColour(QRgb c);
    static QRgb InvertColour(QRgb c);
    static QRgb ScaleColour(QRgb c, double f);
    static QRgb LightenColour(QRgb c, double f);
    static QRgb MixColours(QRgb a, double fa, QRgb b, double fb);
    // A COLORREF as a pixel (red and blue swapped, alpha 0) and back.
    static QRgb SwapRB(COLORREF c) { return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF); }

    // The manager's own generator of 0..32767; seeding it makes a texture
    // repeatable.
    int Random();
    void SeedRandom(std::uint32_t seed) { m_random = seed; }

private:
    CCeXDib m_dib;
    bool m_hasAlpha = false;
    std::uint32_t m_random = 1;
};
