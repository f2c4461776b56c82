/*
 * Passes map server calls on to another server through two wrappers that differ in how they
 * convert coordinates. The snapping one looks up its current server at call time, so a SetServer
 * takes effect with the next call, and it hands pixel-to-position conversions to a callback. The
 * printing one keeps the same server for life and scales between its page rectangle and that
 * server's client rectangle, in opposite directions for the two conversions. The snapping wrapper
 * can do without a server, while the printing one relies on having one.
 */
#include "mapview/core/MapServerDecorators.h"

namespace {

// Static objects, because GetTypeId and GetClientRect return references: a temporary made in the
// method would be gone before the caller could read it.
const std::wstring NoTypeId;
const Rect NoClientRect;

} // namespace

// ---------------------------------------------------------------------------
// SnappingMapServer

void SnappingMapServer::SetSnapCallback(SnapCallback callback, void* user)
{
    // The user pointer is only stored and handed back with each call, so whatever the callback
    // reads through it must live as long as the callback stays installed. A null callback turns
    // PixelToGeo off.
    m_callback = callback;
    m_user = user;
}

const std::wstring& SnappingMapServer::GetTypeId() const
{
    return m_server ? m_server->GetTypeId() : NoTypeId;
}

void SnappingMapServer::Close()
{
    if (m_server)
        m_server->Close();
}

bool SnappingMapServer::GetName(std::wstring& name) const
{
    return m_server && m_server->GetName(name);
}

bool SnappingMapServer::GetInfo(MapInfo& info) const
{
    return m_server && m_server->GetInfo(info);
}

bool SnappingMapServer::GetToolTip(const Point& clientPoint, std::wstring& text)
{
    return m_server && m_server->GetToolTip(clientPoint, text);
}

bool SnappingMapServer::SetCenter(double longitude, double latitude)
{
    return m_server && m_server->SetCenter(longitude, latitude);
}

bool SnappingMapServer::GetCenter(double* longitude, double* latitude) const
{
    return m_server && m_server->GetCenter(longitude, latitude);
}

bool SnappingMapServer::MoveTo(double longitude, double latitude)
{
    return m_server && m_server->MoveTo(longitude, latitude);
}

void SnappingMapServer::SetClientRect(const Rect& rect)
{
    if (m_server)
        m_server->SetClientRect(rect);
}

const Rect& SnappingMapServer::GetClientRect() const
{
    return m_server ? m_server->GetClientRect() : NoClientRect;
}

bool SnappingMapServer::ZoomToRect(const Rect& rect)
{
    return m_server && m_server->ZoomToRect(rect);
}

bool SnappingMapServer::SetZoomFactor(double factor)
{
    return m_server && m_server->SetZoomFactor(factor);
}

double SnappingMapServer::GetZoomFactor() const
{
    // Without a server the zoom factor and both limits are 0. ZoomBySteps then computes 0 again
    // (log10 gives minus infinity, pow gives 0), sees no change and returns false.
    return m_server ? m_server->GetZoomFactor() : 0.0;
}

double SnappingMapServer::GetMaxZoomFactor() const
{
    return m_server ? m_server->GetMaxZoomFactor() : 0.0;
}

double SnappingMapServer::GetMinZoomFactor() const
{
    return m_server ? m_server->GetMinZoomFactor() : 0.0;
}

bool SnappingMapServer::SetScale(int scale, double factor)
{
    return m_server && m_server->SetScale(scale, factor);
}

int SnappingMapServer::GetScale() const
{
    // A scale of 0 together with the false of GetNextScale keeps SteppedScale at 0, so
    // ZoomByScaleSteps finds nothing to change.
    return m_server ? m_server->GetScale() : 0;
}

bool SnappingMapServer::GetNextScale(int scale, bool up, int* next) const
{
    return m_server && m_server->GetNextScale(scale, up, next);
}

bool SnappingMapServer::GetNextScaleAt(double longitude, double latitude, int scale, bool up, int* next) const
{
    return m_server && m_server->GetNextScaleAt(longitude, latitude, scale, up, next);
}

bool SnappingMapServer::SetViewState(const MapViewState& state)
{
    return m_server && m_server->SetViewState(state);
}

bool SnappingMapServer::GetViewState(MapViewState& state) const
{
    return m_server && m_server->GetViewState(state);
}

// The callback has to convert through the server from GetServer, not through this wrapper, or the
// two would call each other without end. It must also cope with having no server, since m_server
// is not tested here.
bool SnappingMapServer::PixelToGeo(double x, double y, double* longitude, double* latitude, bool unbounded) const
{
    return m_callback && m_callback(x, y, longitude, latitude, unbounded, m_user);
}

// Not snapped: after PixelToGeo has moved a position to a target, converting it back gives the
// target's pixel, not the pixel that was asked for.
bool SnappingMapServer::GeoToPixel(double longitude, double latitude, double* x, double* y, bool unbounded) const
{
    return m_server && m_server->GeoToPixel(longitude, latitude, x, y, unbounded);
}

// The planeId in the transform is the current server's own, so plane coordinates kept from a
// previous server can be told apart after a SetServer.
bool SnappingMapServer::GetPlaneTransform(MapPlaneTransform* transform) const
{
    return m_server && m_server->GetPlaneTransform(transform);
}

bool SnappingMapServer::GeoToPlane(double longitude, double latitude, double* x, double* y) const
{
    return m_server && m_server->GeoToPlane(longitude, latitude, x, y);
}

// The caller must be ready for a null projector, which is the answer when no server is set.
std::unique_ptr<IPlaneProjector> SnappingMapServer::MakePlaneProjector() const
{
    return m_server ? m_server->MakePlaneProjector() : nullptr;
}

void SnappingMapServer::Refresh()
{
    if (m_server)
        m_server->Refresh();
}

bool SnappingMapServer::Draw(QPainter* painter, bool* incomplete)
{
    return m_server && m_server->Draw(painter, incomplete);
}

bool SnappingMapServer::ScrollBy(int dx, int dy)
{
    return m_server && m_server->ScrollBy(dx, dy);
}

bool SnappingMapServer::CanExportBitmap() const
{
    return m_server && m_server->CanExportBitmap();
}

// Keep the same server until EndPixelAccess: each call goes to whichever server is current, so a
// SetServer in between would end the access on a server that never began it.
void SnappingMapServer::BeginPixelAccess()
{
    if (m_server)
        m_server->BeginPixelAccess();
}

bool SnappingMapServer::GetImageRect(Rect* rect) const
{
    return m_server && m_server->GetImageRect(rect);
}

bool SnappingMapServer::GetVisibleImageRect(Rect* rect) const
{
    return m_server && m_server->GetVisibleImageRect(rect);
}

int SnappingMapServer::GetPalette(std::uint32_t* entries, int capacity)
{
    return m_server ? m_server->GetPalette(entries, capacity) : 0;
}

bool SnappingMapServer::GetPixelIndex(unsigned column, unsigned row, std::uint8_t* index)
{
    return m_server && m_server->GetPixelIndex(column, row, index);
}

bool SnappingMapServer::GetPixelColor(unsigned column, unsigned row, std::uint32_t* colour)
{
    return m_server && m_server->GetPixelColor(column, row, colour);
}

void SnappingMapServer::EndPixelAccess()
{
    if (m_server)
        m_server->EndPixelAccess();
}

int SnappingMapServer::GetSheetlines(std::vector<std::unique_ptr<Sheetline>>& sheetlines)
{
    return m_server ? m_server->GetSheetlines(sheetlines) : 0;
}

bool SnappingMapServer::ShowSheet(const Top50Header* sheet)
{
    return m_server && m_server->ShowSheet(sheet);
}

RouteResult SnappingMapServer::Route(const double from[2], const double to[2], IPathProfile* profile,
                                     RouteContinueCallback callback, void* user)
{
    // The status tells the caller why there is no route; neither the profile nor the callback has
    // been used at this point.
    if (!m_server)
        return RouteResult(RouteStatus::NoRouting);
    return m_server->Route(from, to, profile, callback, user);
}

// ---------------------------------------------------------------------------
// PrintMapServer

PrintMapServer::PrintMapServer(const Rect& pageRect, IMapServer* inner) : m_inner(inner), m_page(pageRect) {}

// Like the other forwarding methods below, this one uses m_inner without a test: it must not be
// null and must outlive this object.
const std::wstring& PrintMapServer::GetTypeId() const
{
    return m_inner->GetTypeId();
}

void PrintMapServer::Close()
{
    m_inner->Close();
}

bool PrintMapServer::GetName(std::wstring& name) const
{
    return m_inner->GetName(name);
}

bool PrintMapServer::GetInfo(MapInfo& info) const
{
    return m_inner->GetInfo(info);
}

bool PrintMapServer::GetToolTip(const Point& clientPoint, std::wstring& text)
{
    return m_inner->GetToolTip(clientPoint, text);
}

bool PrintMapServer::GetCenter(double* longitude, double* latitude) const
{
    return m_inner->GetCenter(longitude, latitude);
}

// The wrapped server's own factor; the stretch between page rectangle and client rectangle is not
// counted in.
double PrintMapServer::GetZoomFactor() const
{
    return m_inner->GetZoomFactor();
}

double PrintMapServer::GetMaxZoomFactor() const
{
    return m_inner->GetMaxZoomFactor();
}

double PrintMapServer::GetMinZoomFactor() const
{
    return m_inner->GetMinZoomFactor();
}

int PrintMapServer::GetScale() const
{
    return m_inner->GetScale();
}

bool PrintMapServer::GetNextScale(int scale, bool up, int* next) const
{
    return m_inner->GetNextScale(scale, up, next);
}

bool PrintMapServer::GetNextScaleAt(double longitude, double latitude, int scale, bool up, int* next) const
{
    return m_inner->GetNextScaleAt(longitude, latitude, scale, up, next);
}

bool PrintMapServer::GetViewState(MapViewState& state) const
{
    return m_inner->GetViewState(state);
}

bool PrintMapServer::PixelToGeo(double x, double y, double* longitude, double* latitude, bool unbounded) const
{
    const Rect& c = m_inner->GetClientRect();
    const double pageWidth = m_page.Width();
    const double pageHeight = m_page.Height();
    // The page size is the divisor below, so an empty page rectangle has to be turned away first.
    if (pageWidth == 0.0 || pageHeight == 0.0)
        return false;
    // The division is done in doubles and keeps fractions of a pixel. With a page from 100 to 1100
    // and a client from 0 to 5000, x = 600 becomes 5000 * 500 / 1000 = 2500.
    const double ix = c.left + c.Width() * (x - m_page.left) / pageWidth;
    const double iy = c.top + c.Height() * (y - m_page.top) / pageHeight;
    return m_inner->PixelToGeo(ix, iy, longitude, latitude, unbounded);
}

// Exact reverse of the mapping in PixelToGeo: with the same rectangles, the inner pixel 2500
// becomes 1000 * 2500 / 5000 + 100 = 600. Both must change together, or items would land beside
// the positions read back from the page.
bool PrintMapServer::GeoToPixel(double longitude, double latitude, double* x, double* y, bool unbounded) const
{
    const Rect& c = m_inner->GetClientRect();
    const double clientWidth = c.Width();
    const double clientHeight = c.Height();
    if (clientWidth == 0.0 || clientHeight == 0.0)
        return false;
    // The inner result goes into locals first, so that x and y stay untouched when the conversion
    // fails.
    double ix = 0.0;
    double iy = 0.0;
    if (!m_inner->GeoToPixel(longitude, latitude, &ix, &iy, unbounded))
        return false;
    *x = m_page.Width() * (ix - c.left) / clientWidth + m_page.left;
    *y = m_page.Height() * (iy - c.top) / clientHeight + m_page.top;
    return true;
}

void PrintMapServer::Refresh()
{
    m_inner->Refresh();
}

int PrintMapServer::GetSheetlines(std::vector<std::unique_ptr<Sheetline>>& sheetlines)
{
    return m_inner->GetSheetlines(sheetlines);
}
