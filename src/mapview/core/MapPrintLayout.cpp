/*
 * Works out how many pages a map print needs and how much of the map each page shows. The tighter
 * page direction fixes the size of one page in client pixels, and the other follows from the
 * page's proportions.
 */
#include "mapview/core/MapPrintLayout.h"

#include "mapview/core/MapNavigation.h"

#include <algorithm>

namespace {

// Rounds up for a >= 0 and b > 0, so that a partly filled last page counts.
int CeilDiv(int a, int b)
{
    return (a + b - 1) / b;
}

} // namespace

bool CalcMapPrintLayout(const Rect& client, const Rect& drawRect, const MapPrintDevice& printer, int screenDpiX,
                        int screenDpiY, int tilesAcross, int tilesDown, bool keepAspect, MapPrintLayout* layout)
{
    const int cw = client.Width();
    const int ch = client.Height();
    if (layout == nullptr || cw <= 0 || ch <= 0 || printer.width <= 0 || printer.height <= 0 ||
        printer.dpiX <= 0 || printer.dpiY <= 0 || screenDpiX <= 0 || screenDpiY <= 0)
        return false;
    // A drawing rectangle without width or height would divide by nothing.
    Rect page = drawRect;
    if (page.Width() < 1 || page.Height() < 1 || page.Width() > printer.width)
        page = Rect{0, 0, printer.width, printer.height};
    const int pw = page.Width();
    const int ph = page.Height();
    int nx = std::max(tilesAcross, 1);
    int ny = std::max(tilesDown, 1);

    int tw = 0;
    int th = 0;
    Size map{};
    // ph·ny / ch ≤ pw·nx / cw, exactly: the height limits the scale.
    if (static_cast<long long>(ph) * ny * cw <= static_cast<long long>(pw) * nx * ch) {
        th = CeilDiv(ch, ny);
        // At least 1, because the page count below divides by it. A 1000x800 client on 2x1 pages
        // of 2000x3000 gives th 800 and tw 533, thus 2 pages across; without keepAspect the map
        // widens to 1066.
        tw = std::max(MulDiv(th, pw, ph), 1);
        map.cy = ch;
        if (keepAspect) {
            map.cx = cw;
            nx = CeilDiv(cw, tw);
        } else {
            map.cx = nx * tw;
        }
    } else {
        tw = CeilDiv(cw, nx);
        th = std::max(MulDiv(tw, ph, pw), 1);
        map.cx = cw;
        if (keepAspect) {
            map.cy = ch;
            ny = CeilDiv(ch, th);
        } else {
            map.cy = ny * th;
        }
    }
    // Same physical size on the screen: 4800 pixels at 600 dpi become 768 at 96 dpi.
    const int psw = MulDiv(pw, screenDpiX, printer.dpiX);
    const int psh = MulDiv(ph, screenDpiY, printer.dpiY);
    MapPrintLayout result;
    result.pagesAcross = nx;
    result.pagesDown = ny;
    result.page = page;
    result.mapExtent = map;
    result.pageWindow = Size{tw, th};
    result.itemExtent = keepAspect ? Size{MulDiv(cw, psw, tw), MulDiv(ch, psh, th)} : Size{nx * psw, ny * psh};
    result.pageScreen = Size{psw, psh};
    *layout = result;
    return true;
}
