#pragma once

#include "mapview/widget/PicturePages.h"

#include <QImage>
#include <QSize>

// The pictures a map view keeps between paints: the picture of the map layers
// as the last full paint drew it, the back buffer the view shows, and the
// white halo overlay (kept white between uses), all in memory of their own.
class CKeptPictures {
public:
    // Makes the three pictures the size (the overlay white) unless they are;
    // reserve: up to that size the memory is made ready ahead for a larger
    // window. False without the memory (no picture is kept then).
    bool Prepare(const QSize& size, const QSize& reserve);
    // Makes the memory of the three pictures ready ahead, up to that size.
    void Reserve(const QSize& size) { m_pages.Reserve(size, 3); }

    QImage& MapPicture() { return m_mapPicture; }
    QImage& BackBuffer() { return m_backBuffer; }
    const QImage& BackBuffer() const { return m_backBuffer; }
    QImage& Overlay() { return m_overlay; }
    // Whether the map picture holds the map layers of the view as it is.
    bool IsMapValid() const { return m_mapValid; }
    void SetMapValid(bool valid) { m_mapValid = valid; }

private:
    CPicturePages m_pages; // the memory of the three pictures below
    QImage m_mapPicture;
    QImage m_backBuffer;
    QImage m_overlay;
    bool m_mapValid = false;
};
