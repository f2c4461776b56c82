/*
 * Tests a point against a closed polygon by converting the vertices to pixels one after the other
 * and trying the segment between each two neighbours, and supplies the default caption.
 */
#include "mapview/core/Sheetline.h"

#include "platform/core/HitTest.h"
#include "mapview/core/IMapServer.h"

bool Sheetline::HitTest(const IMapServer* server, const Point& point, int tolerance) const
{
    const std::size_t count = GetVertexCount();
    if (server == nullptr || count < 2)
        return false;
    auto pixelOf = [&](std::size_t i, Point* p) {
        double latitude = 0.0;
        double longitude = 0.0;
        return GetVertex(i, &latitude, &longitude) && server->GeoToPixelPt(longitude, latitude, p, true);
    };
    Point first;
    const bool firstOk = pixelOf(0, &first);
    Point previous = first;
    bool previousOk = firstOk;
    // The round i == count takes the first vertex again, which gives the closing edge: 4 vertices
    // give 0-1, 1-2, 2-3 and 3-0.
    for (std::size_t i = 1; i <= count; ++i) {
        Point current = first;
        bool currentOk = firstOk;
        if (i < count)
            currentOk = pixelOf(i, &current);
        if (previousOk && currentOk && HitTestSegment(point, previous, current, tolerance, nullptr))
            return true;
        previous = current;
        previousOk = currentOk;
    }
    return false;
}

const std::wstring& Sheetline::GetCaption() const
{
    // Static, since the caller gets a reference that must outlive the call.
    static const std::wstring none;
    return none;
}
