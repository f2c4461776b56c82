/*
 * Stands in for a map server with a linear projection: a pixel is the origin plus scale times
 * degrees, separately for each axis. SetLinear, SetCenter and ScrollBy change that origin, and
 * both conversions read it, so a move shows in the next conversion. Drawing only fills the client
 * area, with switches for failure, incompleteness and lack of memory. Queries about images,
 * palettes, sheets and zoom steps answer that there is nothing.
 */
#include "LinearMapServer.h"

#include "platform/qt/QtBridge.h"

#include <QPainter>

#include <cmath>
#include <new>

// Until the origin is moved, longitude 0 and latitude 0 lie in the middle of the client area.
LinearMapServer::LinearMapServer(const Rect& client)
    : m_client(client)
{
    m_originX = (client.left + client.right) / 2;
    m_originY = (client.top + client.bottom) / 2;
}

// Scales are pixels per degree. As y grows downwards, north is up only with a negative scaleY: at
// -10, latitude 1 lies 10 pixels above the origin.
void LinearMapServer::SetLinear(double originX, double originY, double scaleX, double scaleY)
{
    m_originX = originX;
    m_originY = originY;
    m_scaleX = scaleX;
    m_scaleY = scaleY;
}

const std::wstring& LinearMapServer::GetTypeId() const
{
    static const std::wstring id = L"LinearTestServer";
    return id;
}

bool LinearMapServer::GetName(std::wstring& name) const
{
    name = L"Linear";
    return true;
}

bool LinearMapServer::GetInfo(MapInfo& /*info*/) const
{
    return false;
}

bool LinearMapServer::GetToolTip(const Point& /*clientPoint*/, std::wstring& /*text*/)
{
    return false;
}

bool LinearMapServer::SetCenter(double longitude, double latitude)
{
    // Keeps the scale and moves the origin so that the position lands in the middle.
    const double cx = (m_client.left + m_client.right) / 2.0;
    const double cy = (m_client.top + m_client.bottom) / 2.0;
    // Solves the GeoToPixel formula for the origin. With the middle at 100, a scale of 10 and
    // longitude 8, the origin becomes 20, and 20 + 10 * 8 is 100 again.
    m_originX = cx - m_scaleX * longitude;
    m_originY = cy - m_scaleY * latitude;
    return true;
}

// Goes through PixelToGeo, so it fails when that does and then leaves both outputs untouched.
bool LinearMapServer::GetCenter(double* longitude, double* latitude) const
{
    const double cx = (m_client.left + m_client.right) / 2.0;
    const double cy = (m_client.top + m_client.bottom) / 2.0;
    return PixelToGeo(cx, cy, longitude, latitude, true);
}

bool LinearMapServer::MoveTo(double longitude, double latitude)
{
    return SetCenter(longitude, latitude);
}

bool LinearMapServer::ZoomToRect(const Rect& /*rect*/)
{
    return false;
}

bool LinearMapServer::SetZoomFactor(double factor)
{
    return factor == 1.0;
}

// Only records the scale number; the pixels per degree stay as they are, so conversions give the
// same results afterwards. A factor other than 1 is refused before anything changes.
bool LinearMapServer::SetScale(int scale, double factor)
{
    if (factor != 1.0)
        return false;
    m_scale = scale;
    return true;
}

bool LinearMapServer::GetNextScale(int /*scale*/, bool /*up*/, int* /*next*/) const
{
    return false;
}

bool LinearMapServer::GetNextScaleAt(double /*longitude*/, double /*latitude*/, int /*scale*/, bool /*up*/,
                                     int* /*next*/) const
{
    return false;
}

bool LinearMapServer::SetViewState(const MapViewState& /*state*/)
{
    return false;
}

bool LinearMapServer::GetViewState(MapViewState& /*state*/) const
{
    return false;
}

bool LinearMapServer::PixelToGeo(double x, double y, double* longitude, double* latitude, bool /*unbounded*/) const
{
    // A zero scale has no inverse and would divide by zero below. GeoToPixel needs no such check,
    // since it only multiplies.
    if (!m_convertible || m_scaleX == 0.0 || m_scaleY == 0.0)
        return false;
    // Either output may be null when the caller wants just one coordinate.
    if (longitude)
        *longitude = (x - m_originX) / m_scaleX;
    if (latitude)
        *latitude = (y - m_originY) / m_scaleY;
    return true;
}

bool LinearMapServer::GeoToPixel(double longitude, double latitude, double* x, double* y, bool /*unbounded*/) const
{
    // Refuses NaN, infinities and magnitudes above 1e9 degrees, but not positions merely off the
    // globe, whatever the unbounded argument says.
    if (!m_convertible || !std::isfinite(longitude) || !std::isfinite(latitude) || std::abs(longitude) > 1e9 ||
        std::abs(latitude) > 1e9)
        return false;
    if (x)
        *x = m_originX + m_scaleX * longitude;
    if (y)
        *y = m_originY + m_scaleY * latitude;
    return true;
}

bool LinearMapServer::Draw(QPainter* painter, bool* incomplete)
{
    // Counted before any exit, so draws that throw or fail are included.
    ++m_drawCount;
    if (m_outOfMemory)
        throw std::bad_alloc();
    if (!m_drawResult)
        return false;
    painter->fillRect(ToQRect(m_client), ToQColor(m_background));
    // The flag is only ever raised, so the caller must clear it before the call.
    if (incomplete && m_incomplete)
        *incomplete = true;
    return true;
}

// Moves the content against the scroll: after ScrollBy(10, 0), pixel 100 shows what was at pixel
// 110.
bool LinearMapServer::ScrollBy(int dx, int dy)
{
    m_originX -= dx;
    m_originY -= dy;
    return true;
}

bool LinearMapServer::GetImageRect(Rect* /*rect*/) const
{
    return false;
}

bool LinearMapServer::GetVisibleImageRect(Rect* /*rect*/) const
{
    return false;
}

int LinearMapServer::GetPalette(std::uint32_t* /*entries*/, int /*capacity*/)
{
    return 0;
}

bool LinearMapServer::GetPixelIndex(unsigned /*column*/, unsigned /*row*/, std::uint8_t* /*index*/)
{
    return false;
}

bool LinearMapServer::GetPixelColor(unsigned /*column*/, unsigned /*row*/, std::uint32_t* /*colour*/)
{
    return false;
}

int LinearMapServer::GetSheetlines(std::vector<std::unique_ptr<Sheetline>>& /*sheetlines*/)
{
    return 0;
}

bool LinearMapServer::ShowSheet(const Top50Header* /*sheet*/)
{
    return false;
}

// A test's script decides the result when one is set and gets the callback with its user pointer,
// but not the profile. Without a script, the answer is that routing is unavailable.
RouteResult LinearMapServer::Route(const double* from, const double* to, IPathProfile* /*profile*/,
                                   RouteContinueCallback callback, void* user)
{
    if (routeScript)
        return routeScript(from, to, callback, user);
    return RouteResult(RouteStatus::NoRouting);
}
