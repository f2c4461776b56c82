// Pictures of the HTML drawer: the "bmp", "icon" and "ilst" tags.
#include "controls/html/PPHtmlDrawer.h"

#include "controls/html/HtmlPictureCache.h"
#include "platform/files/PathBytes.h"
#include "platform/qt/QtBridge.h"

#include <QImage>
#include <QPainter>
#include <algorithm>

namespace {

// The system's icon size.
constexpr int kIconSide = 32;
// Larger pictures are refused: a tip has no use for them and a hostile
// size would take the memory.
constexpr int kMaxImageSide = HtmlPictureCache::MaxSide;

} // namespace

// Each value is read with the field's present content as its fallback, so the caller's presets
// stand for whatever the tag leaves out. Names that match no branch are passed over.
void CPPHtmlDrawer::ParseImageAttributes(const std::wstring& attributes, HtmlImage& image) const
{
    ForEachAttribute(attributes, [&](const std::wstring& name, const std::wstring& value) {
        if (name == L"index") {
            image.frameIndex = LengthToPixels(value, image.frameIndex, 0);
        } else if (name == L"idres") {
            image.appResourceId = LengthToPixels(value, image.appResourceId, 0);
        } else if (name == L"iddll") {
            image.moduleResourceId = LengthToPixels(value, image.moduleResourceId, 0);
        } else if (name == L"handle") {
            image.handle = LengthToPixels(value, image.handle, 0);
        } else if (name == L"file") {
            image.filePath = ValueOrDefault(value, image.filePath);
        } else if (name == L"srcdll") {
            image.modulePath = ValueOrDefault(value, image.modulePath);
        } else if (name == L"mask") {
            image.maskColour = ParseColour(value, image.maskColour);
            // The presence of the attribute turns masking on, whatever colour ParseColour makes of
            // the value.
            image.useMask = 1;
        } else if (name == L"style") {
            image.effects = ParseImageEffects(value);
            // The normal effects also serve as the hovered ones until "hotstyle" replaces them.
            // The order within the tag counts: a "style" that follows "hotstyle" overwrites it.
            image.hotEffects = image.effects;
        } else if (name == L"hotstyle") {
            image.hotEffects = ParseImageEffects(value);
        } else if (name == L"cx") {
            image.frameWidth = LengthToPixels(value, image.frameWidth, 0);
        } else if (name == L"cy") {
            image.frameHeight = LengthToPixels(value, image.frameHeight, 0);
        } else if (name == L"width") {
            // The flag tells DrawImage how to read the number stored next: as a percentage of the
            // picture, frame or icon size, or as plain pixels.
            image.widthPercent = EndsWithPercent(value) ? 1 : 0;
            image.width = LengthToPixels(value, image.width, 0);
        } else if (name == L"height") {
            image.heightPercent = EndsWithPercent(value) ? 1 : 0;
            image.height = LengthToPixels(value, image.height, 0);
        } else if (name == L"speed") {
            image.ticksPerFrame = LengthToPixels(value, image.ticksPerFrame, 0);
        }
    });
}

// Normal and hovered effects are tested together, so the room kept for a shadow does not change
// when the pointer enters a link and the text around the picture stays put.
bool CPPHtmlDrawer::HasShadowEffect(const HtmlImage& image)
{
    constexpr std::uint32_t shadow = CPPDrawManager::IMAGE_EFFECT_SHADOW | CPPDrawManager::IMAGE_EFFECT_GRADIENT_SHADOW;
    return ((image.effects | image.hotEffects) & shadow) != 0;
}

// An application resource number wins over a file name: with both given the result is a null
// image, for which DrawImage draws nothing and takes no room.
QImage CPPHtmlDrawer::LoadImage(const HtmlImage& image) const
{
    // Resource numbers and handles name pictures of another kind of
    // program: this one carries none, so only files give a picture.
    if (image.appResourceId != 0 || image.filePath.empty())
        return {};
    return LoadPictureFile(image.filePath);
}

// Shared by the image tags and by DrawBackgroundImage, so both get their files through the same
// cache instance.
QImage CPPHtmlDrawer::LoadPictureFile(const std::wstring& path)
{
    if (path.empty())
        return {};
    return HtmlPictureCache::Instance().Picture(WideToPath(path));
}

// Runs in the measuring and the drawing pass, which must take the same decisions on size and line
// breaks. Code 17 is a bitmap, 18 an icon and 19 a strip of frames. On return x stands behind the
// picture, and after a line break the other references describe the new line.
void CPPHtmlDrawer::DrawImage(int code, const std::wstring& attributes, int& x, int& y, int& lineStart,
                              int& spacesLeft, int& widthLeft, int& widest)
{
    HtmlImage image;
    // A frame size below 0 stands for one not given.
    image.frameWidth = -1;
    image.frameHeight = -1;
    ParseImageAttributes(attributes, image);
    // This test precedes the animation count and depends on the markup alone, so a tag without a
    // source is left out of the numbering in both passes.
    if (image.appResourceId == 0 && image.moduleResourceId == 0 && image.handle == 0 && image.filePath.empty())
        return;
    QImage picture = LoadImage(image);
    const bool strip = code == 19;
    const bool animated = strip && image.ticksPerFrame != 0;
    // An animation is counted even when its picture is missing, so the
    // passes stay in step.
    int frame = image.frameIndex;
    int animation = -1;
    if (animated) {
        if (Measuring()) {
            m_animations.push_back({image.frameIndex, 0, 0, image.ticksPerFrame});
            animation = static_cast<int>(m_animations.size()) - 1;
        } else {
            // The counter is stepped before use, so the first animation of a drawing pass finds
            // entry 0 only if the counter stood at -1. An index past the recorded entries leaves
            // the frame given in the tag.
            animation = ++m_animationCounter;
            if (animation < static_cast<int>(m_animations.size()))
                frame = m_animations[static_cast<std::size_t>(animation)].frame;
        }
    }
    if (picture.isNull())
        return;

    const bool shadow = HasShadowEffect(image);
    const bool hot = m_style.linkKind != 0 && m_linkCounter == m_hoveredLink;
    std::uint32_t effects = hot ? image.hotEffects : image.effects;
    const bool colours = ColoursEnabled() != 0;
    // Without colours only bits 8 to 15 of the chosen effects survive, and the monochrome effect
    // is added to them.
    if (!colours)
        effects = (effects & 0xFF00u) | CPPDrawManager::IMAGE_EFFECT_MONOCHROME;
    const COLORREF shade = colours ? m_shadowColour : DisabledColour();
    const int dx = ImageShadowDx();
    const int dy = ImageShadowDy();

    int w = 0;
    int h = 0;
    int frameWidth = 0;
    int frameHeight = 0;
    if (code == 17 || strip) {
        const QSize natural = CPPDrawManager::BitmapSize(picture);
        int baseW = natural.width();
        int baseH = natural.height();
        if (strip) {
            frameWidth = image.frameWidth;
            frameHeight = image.frameHeight;
            // With no frame size given, frames are squares of the strip's shorter side: a 128 by
            // 16 picture gives 16 by 16 frames. With one side given, the other copies it.
            if (frameWidth < 0 && frameHeight < 0)
                frameWidth = frameHeight = std::min(natural.width(), natural.height());
            else if (frameHeight < 0)
                frameHeight = frameWidth;
            else if (frameWidth < 0)
                frameWidth = frameHeight;
            // A frame of no size has no place in the strip.
            if (frameWidth <= 0 || frameHeight <= 0)
                return;
            // Integer division counts whole frames only: a 100 by 16 strip with 16 by 16 frames
            // has 6, and the last 4 columns of pixels are unused.
            const int count = (natural.width() / frameWidth) * (natural.height() / frameHeight);
            if (animated && Measuring())
                m_animations[static_cast<std::size_t>(animation)].frameCount = count;
            if (frame < 0 || frame >= count)
                return;
            baseW = frameWidth;
            baseH = frameHeight;
        }
        // A percentage applies to one frame for a strip and to the whole picture for a bitmap: 200
        // percent of a 16 pixel frame is 32.
        w = image.widthPercent != 0 ? MulDiv(baseW, image.width, 100) : image.width;
        h = image.heightPercent != 0 ? MulDiv(baseH, image.height, 100) : image.height;
    } else {
        w = image.widthPercent != 0 ? MulDiv(kIconSide, image.width, 100) : image.width;
        h = image.heightPercent != 0 ? MulDiv(kIconSide, image.height, 100) : image.height;
        picture = CPPDrawManager::StretchIcon(picture, std::clamp(w, 0, kMaxImageSide), std::clamp(h, 0, kMaxImageSide));
        // The size is read back from the stretched icon, so the layout follows the picture that is
        // really drawn.
        const QSize size = CPPDrawManager::IconSize(picture);
        w = size.width();
        h = size.height();
    }
    w = std::clamp(w, 0, kMaxImageSide);
    h = std::clamp(h, 0, kMaxImageSide);
    const bool sized = w != 0 && h != 0;
    // The shadow widens the box the text flows around: 32 pixels with an offset of 2 take 34. A
    // picture without size gets no shadow room either.
    const int bw = sized && shadow ? w + dx : w;
    const int bh = sized && shadow ? h + dy : h;

    const int k = m_area.width();
    // Breaks the line when the box would pass the right edge: with the area from 0 to 100 and x at
    // 80, 20 pixels are left and a box of 34 moves down.
    if (m_maxWidth != 0 && k != 0 && bw > m_areaLeft + k - x) {
        m_line.justify = 1;
        NewLine(x, y, 1, widest);
        // These are the caller's running copies of the line's state. They must be taken again
        // after NewLine, or the text that follows would be laid out with the previous line's
        // values.
        lineStart = x;
        spacesLeft = m_line.spaces;
        widthLeft = m_line.width;
    }
    widthLeft -= bw;
    if (Measuring())
        m_line.alignment = m_style.horizontalAlign;
    const int top = ObjectTop(y, strip ? bh : h);
    if (!Measuring() && sized) {
        // The clickable area covers the shadow as well as the picture.
        AddLinkArea(x, top, x + bw, top + bh);
        if (code == 17)
            m_drawManager.DrawBitmapWithEffects(*m_dc, x, top, w, h, picture, image.useMask != 0, image.maskColour,
                                                effects, shadow, dx, dy, m_shadowBlurX, m_shadowBlurY, shade);
        else if (code == 18)
            m_drawManager.DrawIconWithEffects(*m_dc, x, top, w, h, picture, effects, shadow, dx, dy, m_shadowBlurX,
                                              m_shadowBlurY, shade);
        else
            m_drawManager.DrawImageStripFrame(*m_dc, x, top, w, h, picture, frame, frameWidth, frameHeight,
                                              image.useMask != 0, image.maskColour, effects, shadow, dx, dy,
                                              m_shadowBlurX, m_shadowBlurY, shade);
    }
    // Both passes advance by the same box width, shadow included, so later text lands where it was
    // measured.
    x += bw;
}
