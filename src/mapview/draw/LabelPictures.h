#pragma once

#include "platform/core/Colour.h"
#include "platform/core/Geometry.h"

#include <QFont>
#include <QImage>
#include <QPainter>

#include <cstddef>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

// Pictures of framed label texts: a label looks the same at every paint, so
// its frame and text are drawn once into a picture and copied at the next
// paints. A picture is only used where copying gives the pixels that drawing
// would: onto an image of the same format and resolution, without scaling,
// and only when the drawing covers every pixel of its rectangle with opaque
// colour (the label's white background does) and nothing outside it, so that
// neither what lies below nor what lies around can differ. Everything else
// is drawn as before. Used on one thread at a time.
class LabelPictures {
public:
    // What the framed text looks like, apart from the painter's font and
    // hints, which are compared too.
    struct Look {
        std::wstring text;
        COLORREF colour = 0;
        int frameWidth = 1;
        bool link = false;
        Rect area; // the rectangle drawn, relative to the text's top left
    };

    // Draws onto painter what draw draws in area (client pixels), through a
    // kept picture where one gives the same pixels.
    void Draw(QPainter* painter, const Look& look, const Rect& area, const std::function<void(QPainter*)>& draw);

    // The pictures of the calling thread.
    static LabelPictures& ForThread();

    // How many pictures are kept, and how many Draw calls copied one.
    std::size_t GetKeptCount() const { return m_count; }
    std::size_t GetCopyCount() const { return m_copies; }

private:
    // Pictures kept at most; once that many are kept new labels are drawn
    // directly, and after as many such misses (the view has moved on) the
    // pictures are dropped and made anew.
    static constexpr std::size_t MostKept = 1024;

    struct Kept {
        Look look;
        QFont font;
        QPainter::RenderHints hints;
        Qt::LayoutDirection direction = Qt::LeftToRight;
        QImage::Format format = QImage::Format_Invalid;
        int dotsPerMeterX = 0;
        int dotsPerMeterY = 0;
        QImage picture; // null: the drawing lets the background show, draw it each time
    };
    // The picture of what draw draws in area, or a null image when it does
    // not cover area with opaque colour.
    static QImage MakePicture(const QPainter* painter, const QImage& target, const Rect& area,
                              const std::function<void(QPainter*)>& draw);

    std::unordered_map<std::wstring, std::vector<Kept>> m_kept;
    std::size_t m_count = 0;
    std::size_t m_missesWhileFull = 0;
    std::size_t m_copies = 0;
};
