// Label pictures stand in for drawing only where the copy gives the same
// pixels: every case below must come out as drawing directly does, over a
// background that shows any pixel the drawing leaves alone.
#include "mapview/draw/LabelPictures.h"
#include "mapview/draw/MapItem.h"
#include "platform/qt/QtBridge.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QPolygon>

#include <functional>
#include <string>

namespace {

// Stripes of two colours, so that a pixel left alone differs from both
// white and black.
QImage Background(int width, int height)
{
    // Along a row three pixels of one colour follow four of the other: (0,0) to (2,0) are brown
    // and (3,0) to (6,0) green. Each row starts one pixel further into the pattern, so the stripes
    // run diagonally.
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, (x + y) % 7 < 3 ? qRgb(200, 120, 40) : qRgb(30, 160, 90));
    }
    return image;
}

using Drawing = std::function<void(QPainter*, const Rect&)>;

// A framed text as a label draws it in area (right and bottom exclusive).
void Framed(QPainter* painter, const Rect& area, int frameWidth, const std::wstring& text)
{
    // The square cap and miter join fill the corner pixels, so frame and white brush together
    // cover the area without a gap. A gap would make the label one that may not be copied, as the
    // hole case below shows.
    QPen pen(QColor(0, 0, 255));
    pen.setWidth(frameWidth);
    pen.setCapStyle(Qt::SquareCap);
    pen.setJoinStyle(Qt::MiterJoin);
    painter->setPen(pen);
    painter->setBrush(Qt::white);
    // A pen is centred on its line, so the corners move inwards until the stroke stays within the
    // area. For 100 to 170 across, width 1 puts them at x 100 and 169. Width 2 puts them at 101
    // and 169, where the stroke covers columns 100, 101, 168 and 169.
    const int inset = frameWidth / 2;
    QPolygon frame;
    frame << QPoint(area.left + inset, area.top + inset) << QPoint(area.right - 1 - (frameWidth - 1) / 2, area.top + inset)
          << QPoint(area.right - 1 - (frameWidth - 1) / 2, area.bottom - 1 - (frameWidth - 1) / 2)
          << QPoint(area.left + inset, area.bottom - 1 - (frameWidth - 1) / 2);
    painter->drawPolygon(frame);
    painter->setPen(QColor(0, 0, 255));
    painter->drawText(QRect(area.left + 4, area.top + 4, area.Width() - 8, area.Height() - 8), Qt::AlignLeft | Qt::AlignTop,
                      ToQString(text));
}

// One way of drawing a label and the painter state it meets. The pixels must match direct drawing
// in either case; copied only says whether a picture is expected to have been used.
struct Case {
    const char* name;
    Rect area;
    Drawing drawing;
    std::function<void(QPainter*)> setUp; // painter state before the drawing
    bool copied;                          // the second paint copies a picture
};

TEST(LabelPictures, CopiesGiveThePixelsOfDrawing)
{
    const Rect area{100, 60, 170, 84};
    const Drawing label = [](QPainter* p, const Rect& a) { Framed(p, a, 1, L"WPT12"); };
    const Case cases[] = {
        {"framed text", area, label, {}, true},
        {"framed text elsewhere", Rect{301, 177, 371, 201}, label, {}, true},
        {"other text", area, [](QPainter* p, const Rect& a) { Framed(p, a, 1, L"Gipfel"); }, {}, true},
        {"wide frame", area, [](QPainter* p, const Rect& a) { Framed(p, a, 2, L"WPT12"); }, {}, true},
        {"larger font", area, label, [](QPainter* p) {
             // The look filled in below says nothing of the font. The size is known to the painter
             // alone, so a picture matches only if it is drawn with that painter's font.
             QFont font = p->font();
             font.setPixelSize(17);
             p->setFont(font);
         }, true},
        {"translated painter", area, label, [](QPainter* p) { p->translate(13, -7); }, true},
        // Not copied: what lies below or around would differ.
        {"hole in the middle", area, [](QPainter* p, const Rect& a) {
             // Only 35 of the 70 columns are painted, so the stripes must stay visible in the
             // right half.
             p->fillRect(QRect(a.left, a.top, a.Width() / 2, a.Height()), Qt::white);
         }, {}, false},
        {"text beyond the area", area, [](QPainter* p, const Rect& a) {
             // The area itself is filled completely here. It is the text, starting ten pixels
             // before the right edge, that runs out over the background.
             p->fillRect(ToQRect(a), Qt::white);
             p->setPen(Qt::black);
             p->drawText(QPoint(a.right - 10, a.top + 12), QStringLiteral("overhang"));
         }, {}, false},
        {"half transparent", area, [](QPainter* p, const Rect& a) {
             // Each resulting pixel mixes in the stripe below it, so it cannot be kept apart from
             // its background.
             p->fillRect(ToQRect(a), QColor(255, 255, 255, 128));
         }, {}, false},
        {"cut by the edge", Rect{-20, 60, 50, 84}, label, {}, false},
        {"cut by a clip", area, label, [](QPainter* p) { p->setClipRect(QRect(0, 0, 130, 400)); }, false},
        {"scaled painter", area, label, [](QPainter* p) { p->scale(1.5, 1.5); }, false},
        {"shifted by half a pixel", area, label, [](QPainter* p) { p->translate(0.5, 0.0); }, false},
        {"opaque background mode", area, label, [](QPainter* p) { p->setBackgroundMode(Qt::OpaqueMode); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new object for each case starts the copy count at zero. It also keeps cases apart that
        // share a look: all use the text "label", and most the same size, though their drawings
        // differ.
        LabelPictures pictures;
        LabelPictures::Look look;
        look.text = L"label";
        // The look holds the area moved to the origin, here 0, 0, 70, 24 for most cases. The place
        // on the painter goes to Draw separately.
        look.area = Rect{0, 0, c.area.Width(), c.area.Height()};
        const std::function<void(QPainter*)> draw = [&c](QPainter* p) { c.drawing(p, c.area); };

        QImage direct = Background(480, 300);
        {
            // The inner block ends the painter before the image is compared.
            QPainter painter(&direct);
            if (c.setUp)
                c.setUp(&painter);
            draw(&painter);
        }
        // The first paint makes the picture, the second finds it.
        for (int paint = 0; paint < 2; ++paint) {
            // Every paint starts on an untouched background; otherwise the second could pass
            // merely because the first one's pixels were still there.
            QImage viaPictures = Background(480, 300);
            {
                QPainter painter(&viaPictures);
                if (c.setUp)
                    c.setUp(&painter);
                pictures.Draw(&painter, look, c.area, draw);
            }
            EXPECT_TRUE(viaPictures == direct) << "paint " << paint;
        }
        // The paint that makes the picture counts as a copy too, so two paints give 2, not 1. A
        // label that may not be copied gives 0 however often it is painted.
        EXPECT_EQ(pictures.GetCopyCount(), c.copied ? 2u : 0u);
    }
}

// The same text in another look (colour, frame) is another picture.
TEST(LabelPictures, EveryLookHasItsPicture)
{
    LabelPictures pictures;
    QImage image = Background(300, 200);
    QPainter painter(&image);
    const Rect area{20, 20, 90, 44};
    // The look's text stays the same in every call, so only colour, frame width and link can tell
    // the pictures apart. The small square brings the colour into the pixels, since Framed itself
    // always draws in blue.
    auto drawWith = [&](COLORREF colour, int frameWidth, bool link) {
        LabelPictures::Look look;
        look.text = L"WPT1";
        look.colour = colour;
        look.frameWidth = frameWidth;
        look.link = link;
        look.area = Rect{0, 0, area.Width(), area.Height()};
        pictures.Draw(&painter, look, area, [&](QPainter* p) {
            Framed(p, area, frameWidth, link ? L"link" : L"WPT1");
            p->fillRect(QRect(area.left + 1, area.top + 1, 3, 3), ToQColor(colour));
        });
    };
    drawWith(0x0000FF, 1, false);
    drawWith(0x0000FF, 1, false);
    // The second call has the same look and must find the first picture rather than add another.
    EXPECT_EQ(pictures.GetKeptCount(), 1u);
    drawWith(0x00FF00, 1, false);
    drawWith(0x0000FF, 2, false);
    drawWith(0x0000FF, 1, true);
    // Three calls, each differing from the first look in one field, add one picture each: 1 + 3 =
    // 4. All five calls were served by copies.
    EXPECT_EQ(pictures.GetKeptCount(), 4u);
    EXPECT_EQ(pictures.GetCopyCount(), 5u);
}

} // namespace
