/*
 * Paints labels by copying kept pictures of them where a copy equals the drawing. Draw first turns
 * away painters and places where a copy could differ, then searches the pictures kept under the
 * label's text, and on a miss has MakePicture draw the label twice to prove it opaque. A failed
 * proof is kept too, as a null picture, so that it is not tried again at each paint. Nothing is
 * locked, because ForThread gives each thread an instance of its own.
 */
#include "mapview/draw/LabelPictures.h"

#include <QPaintDevice>
#include <QTransform>

#include <cmath>

namespace {

bool SameLook(const LabelPictures::Look& a, const LabelPictures::Look& b)
{
    return a.text == b.text && a.colour == b.colour && a.frameWidth == b.frameWidth && a.link == b.link &&
           a.area == b.area;
}

} // namespace

LabelPictures& LabelPictures::ForThread()
{
    thread_local LabelPictures pictures;
    return pictures;
}

QImage LabelPictures::MakePicture(const QPainter* painter, const QImage& target, const Rect& area,
                                  const std::function<void(QPainter*)>& draw)
{
    // Drawn over black and over white, with room around: where the two
    // differ inside the area the background shows through, and anything
    // drawn around the area would be lost by a copy of it.
    constexpr int Around = 16;
    Rect room = area;
    room.Inflate(Around, Around);
    QImage pictures[2];
    const QRgb backgrounds[2] = {qRgb(0, 0, 0), qRgb(255, 255, 255)};
    for (int i = 0; i < 2; ++i) {
        QImage& picture = pictures[i];
        // The target's format and resolution are used because both affect the pixels drawn, text
        // size included.
        picture = QImage(room.Width(), room.Height(), target.format());
        if (picture.isNull())
            return QImage();
        picture.setDotsPerMeterX(target.dotsPerMeterX());
        picture.setDotsPerMeterY(target.dotsPerMeterY());
        picture.fill(backgrounds[i]);
        QPainter onPicture(&picture);
        onPicture.setRenderHints(painter->renderHints());
        onPicture.setLayoutDirection(painter->layoutDirection());
        onPicture.setFont(painter->font());
        // Puts the area's top left at (16, 16) of the picture, so draw can go on using its client
        // coordinates.
        onPicture.translate(-room.left, -room.top);
        draw(&onPicture);
    }
    const QRect inside(Around, Around, area.Width(), area.Height());
    for (int i = 0; i < 2; ++i) {
        const QImage& picture = pictures[i];
        for (int y = 0; y < picture.height(); ++y) {
            for (int x = 0; x < picture.width(); ++x) {
                const QRgb pixel = picture.pixel(x, y);
                // Inside the area both pictures must agree; half-transparent black, for example,
                // gives 0 over black but about 127 over white and is refused. In the margin each
                // pixel must still have its background's colour, alpha left out.
                if (inside.contains(x, y) ? pixel != pictures[1 - i].pixel(x, y) : qRgb(qRed(pixel), qGreen(pixel), qBlue(pixel)) != backgrounds[i])
                    return QImage();
            }
        }
    }
    return pictures[0].copy(inside);
}

void LabelPictures::Draw(QPainter* painter, const Look& look, const Rect& area,
                         const std::function<void(QPainter*)>& draw)
{
    // Only a copy onto an image, pixel for pixel, gives what drawing gives.
    QPaintDevice* device = painter->device();
    const QTransform transform = painter->deviceTransform();
    // A shift by whole pixels is the only transform let through: dx = 3 maps pixels onto pixels,
    // while dx = 3.5 would blend neighbours.
    if (device == nullptr || device->devType() != QInternal::Image || area.IsEmpty() ||
        transform.type() > QTransform::TxTranslate || transform.dx() != std::trunc(transform.dx()) ||
        transform.dy() != std::trunc(transform.dy()) || painter->compositionMode() != QPainter::CompositionMode_SourceOver ||
        painter->opacity() != 1.0 || painter->backgroundMode() != Qt::TransparentMode) {
        draw(painter);
        return;
    }
    const QImage& target = *static_cast<const QImage*>(device);
    // Lines that the device's edge or a clip cuts are drawn a little
    // differently from whole ones: only areas well inside both are copied.
    constexpr int Inside = 2;
    QRect reach(area.left - Inside, area.top - Inside, area.Width() + 2 * Inside, area.Height() + 2 * Inside);
    reach.translate(static_cast<int>(transform.dx()), static_cast<int>(transform.dy()));
    // The clip's bounds come in the painter's logical coordinates, so they are shifted like reach
    // before the two are compared in device pixels.
    if (!target.rect().contains(reach) ||
        (painter->hasClipping() && !painter->clipBoundingRect().toAlignedRect().translated(
                                        static_cast<int>(transform.dx()), static_cast<int>(transform.dy())).contains(reach))) {
        draw(painter);
        return;
    }
    const Kept* found = nullptr;
    if (const auto candidates = m_kept.find(look.text); candidates != m_kept.end()) {
        for (const Kept& kept : candidates->second) {
            // The area in look is relative to the text, so a label that has only moved still finds
            // its picture.
            if (SameLook(kept.look, look) && kept.font == painter->font() && kept.hints == painter->renderHints() &&
                kept.direction == painter->layoutDirection() && kept.format == target.format() &&
                kept.dotsPerMeterX == target.dotsPerMeterX() && kept.dotsPerMeterY == target.dotsPerMeterY()) {
                found = &kept;
                break;
            }
        }
    }
    if (found == nullptr && m_count >= MostKept) {
        // Hits in between do not reset this count: the first 1023 misses while full are drawn
        // directly, and the 1024th empties the store and is kept as its first new picture.
        if (++m_missesWhileFull < MostKept) {
            draw(painter);
            return;
        }
        m_kept.clear();
        m_count = 0;
        m_missesWhileFull = 0;
    }
    if (found == nullptr) {
        Kept kept;
        kept.look = look;
        kept.font = painter->font();
        kept.hints = painter->renderHints();
        kept.direction = painter->layoutDirection();
        kept.format = target.format();
        kept.dotsPerMeterX = target.dotsPerMeterX();
        kept.dotsPerMeterY = target.dotsPerMeterY();
        kept.picture = MakePicture(painter, target, area, draw);
        std::vector<Kept>& list = m_kept[look.text];
        list.push_back(std::move(kept));
        ++m_count;
        // Taken after push_back, which may move the list's elements. The pointer is used only
        // within this call, before the store can change again.
        found = &list.back();
    }
    // Null also when the picture could not be allocated; such a label is drawn directly until the
    // store is emptied.
    if (found->picture.isNull()) {
        draw(painter);
        return;
    }
    painter->drawImage(QPoint(area.left, area.top), found->picture);
    ++m_copies;
}
