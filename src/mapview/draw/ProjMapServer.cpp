/*
 * Converts between longitude/latitude, the flat plane of a PROJ projection and client pixels, and
 * draws outline layers and a 30-degree graticule through that chain. SetProjection comes first: it
 * installs the PROJ object, the range, the world copies and a centre that converts both ways, then
 * takes a new plane id. Going out, Forward gives plane coordinates and the plane transform scales
 * and shifts them to pixels; coming back, PixelToGeo undoes the shift and uses Inverse, or solves
 * Forward numerically where Inverse refuses. The drawing keeps its projected points under the
 * plane id, so scrolling and zooming reuse them while a new projection discards them.
 */
#include "mapview/draw/ProjMapServer.h"

#include "geo/base/TextConvert.h"
#include "mapview/core/ProjArgs.h"
#include "platform/qt/QtBridge.h"

#include <QPainter>
#include <QPen>
#include <proj.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

// proj_trans takes and returns these angles in radians, while the ranges, centres and callers here
// use degrees.
constexpr double DegToRad = 0.017453292519943295;
constexpr double RadToDeg = 57.29577951308232;

// The scale ladder, ascending.
constexpr int ScaleTable[] = {2500,    5000,    12500,   25000,    50000,    100000,   200000,
                              500000,  1000000, 2000000, 5000000, 10000000, 50000000};
// Both ends are read by position, so they hold only while ScaleTable stays ascending.
constexpr int SmallestScale = ScaleTable[0];
constexpr int LargestScale = ScaleTable[std::size(ScaleTable) - 1];

// Pixel coordinates are kept within this range along the ray from the client origin.

// The first line of PROJ's description of the projection kind ("eqc" ->
// "Equidistant Cylindrical (Plate Carree)"); empty when PROJ has none.
std::wstring DescribeProjection(PJ* projection)
{
    const PJ_PROJ_INFO info = proj_pj_info(projection);
    if (info.id == nullptr)
        return std::wstring();
    for (const PJ_OPERATIONS* op = proj_list_operations(); op != nullptr && op->id != nullptr; ++op) {
        // Entries without a description are passed over, since the text is read through descr
        // below.
        if (std::strcmp(op->id, info.id) != 0 || op->descr == nullptr || *op->descr == nullptr)
            continue;
        const char* text = *op->descr;
        // strcspn gives the length up to the first line break or tab, which cuts off the parameter
        // notes PROJ puts on further lines.
        return Utf8ToWide(std::string_view(text, std::strcspn(text, "\r\n\t")));
    }
    return std::wstring();
}

// A projection's forward step within its range: positions east or west of
// the range come in by whole world copies; what stays outside is refused.
bool ForwardInRange(PJ* projection, const ProjPlaneRange& range, double longitude, double latitude, double* x,
                    double* y)
{
    // Some projections answer a finite point for a NaN latitude.
    if (!std::isfinite(longitude) || !std::isfinite(latitude))
        return false;
    if (latitude > range.latMax || latitude < range.latMin)
        return false;
    // westCopies is zero or negative, so this moves the longitude west. One jump over the full
    // count is made, not a search: with -540..180 westCopies is -1, and 190 becomes -170.
    if (longitude > range.lonMax)
        longitude += range.westCopies * 360.0;
    if (longitude < range.lonMin) {
        // The mirror case: with 0..360 eastCopies is 1, and -90 becomes 270.
        longitude += range.eastCopies * 360.0;
        if (longitude < range.lonMin)
            return false;
    }
    // Checked after both shifts, because a range narrower than a full turn can still miss the
    // shifted longitude.
    if (longitude > range.lonMax || projection == nullptr)
        return false;
    // PROJ reports a failed conversion as infinite coordinates, which the next test turns into
    // false. The outputs are written after it, so a refused point leaves the caller's values
    // alone.
    const PJ_COORD out = proj_trans(projection, PJ_FWD, proj_coord(longitude * DegToRad, latitude * DegToRad, 0, 0));
    if (!std::isfinite(out.xy.x) || !std::isfinite(out.xy.y))
        return false;
    *x = out.xy.x;
    *y = out.xy.y;
    return true;
}

// Folds a latitude beyond a pole back (as the range allows it) and wraps the
// longitude into -180..180. Both ends stay as they are: the map draws +180 at
// its east edge and -180 at its west edge, and a position found at one edge
// must be drawn there, not at the other.
void FoldAndWrap(double* longitude, double* latitude)
{
    double lon = *longitude;
    double lat = *latitude;
    // Beyond a pole the latitude comes back from the other side.
    if (lat < -90.0 || lat > 90.0) {
        // r is how far the latitude lies past the pole: 100 gives 190 - 180 = 10 and folds to 80;
        // -100 gives -10 and folds to -80.
        const double r = (lat + 90.0) - std::trunc((lat + 90.0) / 180.0) * 180.0;
        lat = lat < -90.0 ? -90.0 - r : 90.0 - r;
    }
    // h measures from the west edge, so cutting whole turns from it wraps the longitude: 190 gives
    // 370, then 10, then -170; -190 gives -10, then 170.
    const double h = lon + 180.0;
    if (lon < -180.0)
        lon = h - std::trunc(h / 360.0) * 360.0 + 180.0;
    else if (lon > 180.0)
        lon = h - std::trunc(h / 360.0) * 360.0 - 180.0;
    *longitude = lon;
    *latitude = lat;
}

// The same projection made anew in a context of its own, for one other thread.
class ProjPlaneProjector : public IPlaneProjector {
public:
    // Takes over both the context and the projection, and copies the range, so a later
    // SetProjection on the map does not reach this object.
    ProjPlaneProjector(PJ_CONTEXT* context, PJ* projection, const ProjPlaneRange& range)
        : m_context(context), m_projection(projection), m_range(range)
    {
    }
    ~ProjPlaneProjector() override
    {
        // The projection was made in the context, so it has to go first.
        proj_destroy(m_projection);
        proj_context_destroy(m_context);
    }
    // A copy would destroy the same PROJ objects a second time.
    ProjPlaneProjector(const ProjPlaneProjector&) = delete;
    ProjPlaneProjector& operator=(const ProjPlaneProjector&) = delete;

    bool GeoToPlane(double longitude, double latitude, double* x, double* y) override
    {
        // Uses the same function as ProjMapServer::Forward, so points projected on another thread
        // are accepted and refused by the same rules as the map's own.
        return ForwardInRange(m_projection, m_range, longitude, latitude, x, y);
    }

private:
    PJ_CONTEXT* m_context;
    PJ* m_projection;
    ProjPlaneRange m_range;
};

// A projection from PROJ's arguments; null when PROJ refuses them.
PJ* CreateProjection(PJ_CONTEXT* context, const std::wstring& text)
{
    std::vector<std::string> args = SplitProjArgs(text);
    if (args.empty())
        return nullptr;
    // The pointers lead into the strings of args, which must stay alive and unmoved until
    // proj_create_argv returns.
    std::vector<char*> argv;
    argv.reserve(args.size());
    for (std::string& arg : args)
        argv.push_back(arg.data());
    return proj_create_argv(context, static_cast<int>(argv.size()), argv.data());
}

} // namespace

ProjMapServer::ProjMapServer()
{
    // Without a context SetProjection refuses everything, and the object stays without a
    // projection; the methods that need one then return false.
    m_context = proj_context_create();
    if (m_context != nullptr)
        proj_log_level(m_context, PJ_LOG_NONE); // refusals are reported through results
    // A null text selects DefaultProjection. This range is exactly one world, so both copy counts
    // become 0.
    SetProjection(nullptr, -180.0, 180.0, -90.0, 90.0);
}

ProjMapServer::~ProjMapServer()
{
    if (m_projection != nullptr)
        proj_destroy(m_projection);
    if (m_context != nullptr)
        proj_context_destroy(m_context);
}

const std::wstring& ProjMapServer::GetTypeId() const
{
    // Static, because the caller gets a reference that must outlive the call.
    static const std::wstring typeId = TypeId;
    return typeId;
}

// Swaps in a new projection and range, or leaves the old state as it was and returns false. The
// new PROJ object is made and checked before a member changes; after that only a failing
// PlaceCentre can undo the swap. A range with its ends reversed is not tested here but fails
// there, as Forward accepts nothing in it.
bool ProjMapServer::SetProjection(const wchar_t* initText, double lonMin, double lonMax, double latMin,
                                  double latMax)
{
    // The drawing walks every world copy the range reaches: a range must be
    // finite, and its copies countable.
    constexpr double LongestLongitude = 1e9;
    // The comparisons are written negated so that a NaN bound is refused too. The limit also keeps
    // the copy counts well inside an int.
    if (m_context == nullptr || !(std::fabs(lonMin) <= LongestLongitude) || !(std::fabs(lonMax) <= LongestLongitude) ||
        !std::isfinite(latMin) || !std::isfinite(latMax))
        return false;
    const std::wstring text = initText != nullptr ? initText : DefaultProjection;
    PJ* projection = CreateProjection(m_context, text);
    if (projection == nullptr)
        return false;
    // Without an inverse neither PlaceCentre nor the way from pixels to positions could work.
    if (!proj_pj_info(projection).has_inverse) {
        proj_destroy(projection);
        return false;
    }

    // The previous state comes back when the new projection shows no centre.
    const std::wstring oldText = std::move(m_initText);
    const std::wstring oldDescription = std::move(m_description);
    // The old projection is not destroyed yet: it is still needed if the new one shows no centre.
    PJ* const oldProjection = m_projection;
    const double oldRange[4] = {m_lonMin, m_lonMax, m_latMin, m_latMax};
    const int oldCopies[2] = {m_westCopies, m_eastCopies};
    const double oldCentre[4] = {m_centerLon, m_centerLat, m_centerX, m_centerY};

    // The text as resolved is kept, default included, because MakePlaneProjector builds its own
    // projection from it later.
    m_initText = text;
    m_projection = projection;
    m_description = DescribeProjection(projection);
    m_lonMin = lonMin;
    m_lonMax = lonMax;
    m_latMin = latMin;
    m_latMax = latMax;

    // Whole world copies reached west and east of -180..180.
    m_westCopies = 0;
    // A lower bound of -540 gives floor(-360 / 360) = -1, one copy to the west; a bound of -180 or
    // more gives none.
    if (lonMin + 180.0 < 0.0)
        m_westCopies = static_cast<int>(std::floor((lonMin + 180.0) / 360.0));
    m_eastCopies = 0;
    // An upper bound of 540 gives ceil(720 / 360) - 1 = 1 copy to the east, and 360 gives
    // ceil(1.5) - 1 = 1 as well, for the part beyond 180.
    if (lonMax + 180.0 > 360.0)
        m_eastCopies = static_cast<int>(std::ceil((lonMax + 180.0) / 360.0)) - 1;

    // Must come after the members above are set, since Forward and Inverse read the new
    // projection, range and copies from them.
    if (!PlaceCentre()) {
        proj_destroy(projection);
        m_projection = oldProjection;
        m_initText = oldText;
        m_description = oldDescription;
        m_lonMin = oldRange[0];
        m_lonMax = oldRange[1];
        m_latMin = oldRange[2];
        m_latMax = oldRange[3];
        m_westCopies = oldCopies[0];
        m_eastCopies = oldCopies[1];
        m_centerLon = oldCentre[0];
        m_centerLat = oldCentre[1];
        m_centerX = oldCentre[2];
        m_centerY = oldCentre[3];
        return false;
    }
    if (oldProjection != nullptr)
        proj_destroy(oldProjection);
    // The new id is what makes the kept outline and graticule coordinates stale. It is taken on
    // success alone, so a refused projection leaves them usable.
    m_planeId = NewMapPlaneId();
    return true;
}

bool ProjMapServer::PlaceCentre()
{
    // A centre counts when it converts both ways: then the middle pixel shows it.
    const auto tryCentre = [this](double lon, double lat) {
        // SetCenter may succeed and the way back still fail, so the centre is saved and put back.
        // Each later attempt therefore starts from the original centre.
        const double before[4] = {m_centerLon, m_centerLat, m_centerX, m_centerY};
        double backLon = 0.0;
        double backLat = 0.0;
        // The order matters: Inverse reads the plane centre that SetCenter has just written.
        if (SetCenter(lon, lat) && Inverse(m_centerX, m_centerY, &backLon, &backLat))
            return true;
        m_centerLon = before[0];
        m_centerLat = before[1];
        m_centerX = before[2];
        m_centerY = before[3];
        return false;
    };
    // The old centre where the new projection shows it; else the nearest
    // position of the range (a hair inside, where the way back stays in it),
    // the position at the projection's origin, the middle of the range, or the
    // position in the middle pixel.
    if (tryCentre(m_centerLon, m_centerLat))
        return true;
    constexpr double Inside = 1e-7;
    // Nested min and max give a defined result even when the range is narrower than twice Inside
    // or reversed, where std::clamp would not.
    if (tryCentre(std::min(std::max(m_centerLon, m_lonMin + Inside), m_lonMax - Inside),
                  std::min(std::max(m_centerLat, m_latMin + Inside), m_latMax - Inside)))
        return true;
    double lon = 0.0;
    double lat = 0.0;
    if (Inverse(0.0, 0.0, &lon, &lat) && tryCentre(lon, lat))
        return true;
    if (tryCentre((m_lonMin + m_lonMax) / 2.0, (m_latMin + m_latMax) / 2.0))
        return true;
    // The failed attempts have restored m_centerX and m_centerY, so this reads the former plane
    // centre through the new projection.
    return Inverse(m_centerX, m_centerY, &lon, &lat) && tryCentre(lon, lat);
}

void ProjMapServer::AddOutlineLayer(std::unique_ptr<Outline> source, double smallestMetresPerPixel,
                                    double largestMetresPerPixel, COLORREF colour)
{
    // Appending leaves the indexes of earlier layers unchanged, so their entries in
    // m_outlinePlane, which are keyed by index, remain right.
    m_layers.push_back(OutlineLayer{std::move(source), smallestMetresPerPixel, largestMetresPerPixel, colour});
}

void ProjMapServer::ClearOutlineLayers()
{
    // The kept coordinates must go with the layers: a new layer 0 would otherwise be drawn with
    // the points of the old one.
    m_layers.clear();
    m_outlinePlane.clear();
}

ProjPlaneRange ProjMapServer::GetRange() const
{
    return {m_lonMin, m_lonMax, m_latMin, m_latMax, m_westCopies, m_eastCopies};
}

bool ProjMapServer::Forward(double longitude, double latitude, double* x, double* y) const
{
    return ForwardInRange(m_projection, GetRange(), longitude, latitude, x, y);
}

// Gives the position for a plane point, or false without touching the outputs when PROJ has no
// answer or the answer lies outside the range.
bool ProjMapServer::Inverse(double x, double y, double* longitude, double* latitude) const
{
    if (m_projection == nullptr || !std::isfinite(x) || !std::isfinite(y))
        return false;
    const PJ_COORD out = proj_trans(m_projection, PJ_INV, proj_coord(x, y, 0, 0));
    if (!std::isfinite(out.lp.lam) || !std::isfinite(out.lp.phi))
        return false;
    double lon = out.lp.lam * RadToDeg;
    double lat = out.lp.phi * RadToDeg;
    // The range is tested on PROJ's own values, before folding, because the range itself may reach
    // past 180.
    if (lat < m_latMin || lat > m_latMax || lon < m_lonMin || lon > m_lonMax)
        return false;
    // The result is in -180..180 even for a range such as 0..360: 270 comes out as -90, and
    // Forward brings it back to 270 through the world copies.
    FoldAndWrap(&lon, &lat);
    *longitude = lon;
    *latitude = lat;
    return true;
}

// Searches for the position that Forward sends to x, y, using Newton's method in two dimensions
// from the given start. Each round estimates the derivatives, solves the linear system for a move
// and accepts it only if the distance shrinks, so the result is never farther off than the start.
bool ProjMapServer::SolvePlanePoint(double x, double y, double longitude, double latitude, double* solvedLongitude,
                                    double* solvedLatitude, double* pixelsAcross, double* pixelsDown) const
{
    // Distances are measured in pixels, so that the limit means the same at any zoom.
    const double across = MetresPerPixelX();
    const double down = MetresPerPixelY();
    const auto distance = [x, y, across, down](double fx, double fy) {
        return std::hypot((fx - x) / across, (fy - y) / down);
    };
    double lon = longitude;
    double lat = latitude;
    double fx = 0.0;
    double fy = 0.0;
    if (!Forward(lon, lat, &fx, &fy))
        return false;
    double error = distance(fx, fy);
    // Close enough when Forward lands within a thousandth of a pixel.
    constexpr double Close = 1e-3;
    constexpr int Rounds = 40;
    for (int round = 0; round < Rounds && error > Close; ++round) {
        // The derivatives from small steps that stay inside the range.
        constexpr double Step = 1e-7;
        // At the upper edge of the range the step goes backwards, as Forward would refuse a
        // position beyond it. The division by the signed step below keeps the derivative's sign
        // right.
        const double stepLon = lon + Step <= m_lonMax ? Step : -Step;
        const double stepLat = lat + Step <= m_latMax ? Step : -Step;
        double ax = 0.0;
        double ay = 0.0;
        double bx = 0.0;
        double by = 0.0;
        if (!Forward(lon + stepLon, lat, &ax, &ay) || !Forward(lon, lat + stepLat, &bx, &by))
            break;
        // a and c are the changes of x and y per degree of longitude, b and d those per degree of
        // latitude.
        const double a = (ax - fx) / stepLon;
        const double c = (ay - fy) / stepLon;
        const double b = (bx - fx) / stepLat;
        const double d = (by - fy) / stepLat;
        const double det = a * d - b * c;
        // With a zero determinant the two directions coincide, as they can at a pole, and there is
        // no single move to solve for. The best position so far is kept.
        if (!std::isfinite(det) || det == 0.0)
            break;
        // Cramer's rule for a * moveLon + b * moveLat = x - fx and c * moveLon + d * moveLat = y -
        // fy.
        double moveLon = (d * (x - fx) - b * (y - fy)) / det;
        double moveLat = (a * (y - fy) - c * (x - fx)) / det;
        // A step that does not bring Forward nearer is halved; the range
        // holds the position at its edge.
        bool nearer = false;
        for (int half = 0; half < 20 && !nearer; ++half, moveLon *= 0.5, moveLat *= 0.5) {
            const double nextLon = std::clamp(lon + moveLon, m_lonMin, m_lonMax);
            const double nextLat = std::clamp(lat + moveLat, m_latMin, m_latMax);
            double nx = 0.0;
            double ny = 0.0;
            // A refused trial also counts as not nearer: continue still runs the loop's halving,
            // so a shorter move is tried next.
            if (!std::isfinite(nextLon) || !std::isfinite(nextLat) || !Forward(nextLon, nextLat, &nx, &ny))
                continue;
            const double e = distance(nx, ny);
            if (e < error) {
                lon = nextLon;
                lat = nextLat;
                fx = nx;
                fy = ny;
                error = e;
                nearer = true;
            }
        }
        // Twenty halvings without gain mean the search is stuck, for instance at the edge of the
        // range.
        if (!nearer)
            break;
    }
    *solvedLongitude = lon;
    *solvedLatitude = lat;
    *pixelsAcross = std::fabs(fx - x) / across;
    *pixelsDown = std::fabs(fy - y) / down;
    // True says that the start could be projected, not that the point was reached; the caller must
    // judge by pixelsAcross and pixelsDown.
    return true;
}

// Rewrites a factor outside 1..10 as another rung of the scale ladder, keeping the product of
// scale and factor. Where no rung fits, both values stay as they were, so callers still have to
// check the factor.
void ProjMapServer::NormalizeZoom(double* factor, int* scale) const
{
    if (*factor >= 1.0 && *factor <= 10.0)
        return;
    const double product = *scale * *factor;
    // Beyond the ends of the ladder the end scale is used and the factor falls outside the zoom
    // limits, which SetZoomFactor then refuses and ZoomToRect clamps.
    if (product < GetMinZoomFactor() * SmallestScale) {
        *scale = SmallestScale;
        *factor = product / SmallestScale;
    } else if (product > GetMaxZoomFactor() * LargestScale) {
        *scale = LargestScale;
        *factor = product / LargestScale;
    } else {
        // The smallest rung that fits wins: scale 100000 with factor 0.6 has the product 60000;
        // 5000 would need 12, so it becomes 12500 with 4.8.
        for (int s : ScaleTable) {
            const double f = product / s;
            if (f >= 1.0 && f <= 10.0) {
                *scale = s;
                *factor = f;
                return;
            }
        }
    }
}

bool ProjMapServer::GetName(std::wstring& name) const
{
    if (m_projection == nullptr)
        return false;
    name = L"World (" + (m_description.empty() ? std::wstring(L"unknown projection") : m_description) + L")";
    return true;
}

bool ProjMapServer::GetInfo(MapInfo& info) const
{
    if (!GetName(info.name))
        return false;
    info.path = L"built in";
    info.width = 0;
    info.height = 0;
    info.scale = m_scale;
    info.bitsPerPixel = 24;
    return true;
}

bool ProjMapServer::SetCenter(double longitude, double latitude)
{
    double x = 0.0;
    double y = 0.0;
    // Nothing is written before Forward has succeeded, so the centre in degrees and the centre on
    // the plane change together or not at all.
    if (!Forward(longitude, latitude, &x, &y))
        return false;
    m_centerX = x;
    m_centerY = y;
    m_centerLon = longitude;
    m_centerLat = latitude;
    return true;
}

bool ProjMapServer::GetCenter(double* longitude, double* latitude) const
{
    *longitude = m_centerLon;
    *latitude = m_centerLat;
    return true;
}

bool ProjMapServer::ZoomToRect(const Rect& rect)
{
    // The client's width and height are divisors below.
    if (m_clientRect.IsEmpty())
        return false;
    // Computed in 64 bits because the difference of two int coordinates can overflow an int.
    const long long width = static_cast<long long>(rect.right) - rect.left;
    const long long height = static_cast<long long>(rect.bottom) - rect.top;
    // An empty rectangle gives no ratio to zoom by.
    if (width == 0 || height == 0)
        return false;
    const Point middle{static_cast<int>((static_cast<long long>(rect.left) + rect.right) / 2),
                       static_cast<int>((static_cast<long long>(rect.top) + rect.bottom) / 2)};
    double lon = 0.0;
    double lat = 0.0;
    // The middle is converted with the old centre and zoom, so this has to precede the zoom
    // change.
    if (!PixelToGeoPt(middle, &lon, &lat, false) || !SetCenter(lon, lat))
        return false;
    const double rx = std::fabs(static_cast<double>(width) / m_clientRect.Width());
    const double ry = std::fabs(static_cast<double>(height) / m_clientRect.Height());
    // The larger ratio decides, so that the whole rectangle fits the window.
    const double m = std::max(rx, ry);
    // A rectangle drawn to the right zooms in, one drawn to the left zooms out. In an 800 x 600
    // window a 400 x 150 rectangle gives m = 0.5: factor 4 becomes 2 to the right and 8 to the
    // left.
    double factor = rect.right > rect.left ? m_zoomFactor * m : m_zoomFactor / m;
    NormalizeZoom(&factor, &m_scale);
    // Clamped rather than refused, since the centre has already moved.
    m_zoomFactor = std::clamp(factor, GetMinZoomFactor(), GetMaxZoomFactor());
    return true;
}

bool ProjMapServer::SetZoomFactor(double factor)
{
    // Works on a copy, so a refused factor leaves m_scale unchanged.
    int scale = m_scale;
    NormalizeZoom(&factor, &scale);
    // Written negated so that a NaN factor is refused as well.
    if (!(factor >= GetMinZoomFactor() && factor <= GetMaxZoomFactor()))
        return false;
    m_zoomFactor = factor;
    m_scale = scale;
    return true;
}

bool ProjMapServer::SetScale(int scale, double factor)
{
    if (scale < 1)
        return false;
    const int previous = m_scale;
    // Set first because SetZoomFactor reads m_scale. It may then choose another rung, so the final
    // scale can differ from the one asked for when factor is outside 1..10.
    m_scale = scale;
    if (!SetZoomFactor(factor)) {
        m_scale = previous;
        return false;
    }
    return true;
}

// Finds the nearest rung strictly above or below. The given scale need not be on the ladder: 30000
// leads up to 50000 and down to 25000. A null next merely asks whether there is one.
bool ProjMapServer::GetNextScale(int scale, bool up, int* next) const
{
    if (up) {
        for (int s : ScaleTable) {
            if (s > scale) {
                if (next != nullptr)
                    *next = s;
                return true;
            }
        }
    } else {
        for (auto it = std::rbegin(ScaleTable); it != std::rend(ScaleTable); ++it) {
            if (*it < scale) {
                if (next != nullptr)
                    *next = *it;
                return true;
            }
        }
    }
    return false;
}

bool ProjMapServer::SetViewState(const MapViewState& state)
{
    // The centre may be accepted and the scale then refused, so the whole view is saved and put
    // back on failure.
    const double lon = m_centerLon, lat = m_centerLat, x = m_centerX, y = m_centerY, zoom = m_zoomFactor;
    const int scale = m_scale;
    if (SetCenter(state.longitude, state.latitude) && SetScale(state.scale, state.zoomFactor))
        return true;
    m_centerLon = lon;
    m_centerLat = lat;
    m_centerX = x;
    m_centerY = y;
    m_zoomFactor = zoom;
    m_scale = scale;
    return false;
}

bool ProjMapServer::GetViewState(MapViewState& state) const
{
    state.latitude = m_centerLat;
    state.longitude = m_centerLon;
    state.zoomFactor = m_zoomFactor;
    state.scale = m_scale;
    state.serverWord = 0;
    return true;
}

// Inverse answers most directly; where it refuses, the position is sought by solving Forward,
// which also covers points at the edge of the range or where PROJ's inverse leaves it.
bool ProjMapServer::PixelToGeo(double px, double py, double* longitude, double* latitude, bool) const
{
    const double x =
        (px - (static_cast<double>(m_clientRect.left) + m_clientRect.right) * 0.5) * MetresPerPixelX() + m_centerX;
    // Pixels grow downwards and the plane's y upwards, hence the subtraction.
    const double y =
        m_centerY - (py - (static_cast<double>(m_clientRect.top) + m_clientRect.bottom) * 0.5) * MetresPerPixelY();
    if (Inverse(x, y, longitude, latitude))
        return true;
    // These two cases have no solution to look for; other refusals of Inverse go on to the search.
    if (m_projection == nullptr || !std::isfinite(x) || !std::isfinite(y))
        return false;
    // Forward is solved for the point, from PROJ's own answer (beyond a pole
    // it lies on the other side of the globe) and from the centre.
    std::array<std::array<double, 2>, 2> starts{};
    std::size_t startCount = 0;
    const PJ_COORD out = proj_trans(m_projection, PJ_INV, proj_coord(x, y, 0, 0));
    if (std::isfinite(out.lp.lam) && std::isfinite(out.lp.phi)) {
        double lon = out.lp.lam * RadToDeg;
        // Brings the latitude into -180..180 first, so that one fold over a pole is enough.
        double lat = std::remainder(out.lp.phi * RadToDeg, 360.0);
        if (lat > 90.0 || lat < -90.0) {
            // Over the pole the position lies on the opposite meridian: latitude 100 at longitude
            // 20 is latitude 80 at longitude 200.
            lat = (lat > 0.0 ? 180.0 : -180.0) - lat;
            lon += 180.0;
        }
        lon = std::remainder(lon, 360.0);
        // Into the range by whole world copies, where one reaches it.
        if (lon > m_lonMax)
            lon -= std::ceil((lon - m_lonMax) / 360.0) * 360.0;
        // With the range 0..360, -90 gives ceil(90 / 360) = 1 turn and becomes 270.
        if (lon < m_lonMin)
            lon += std::ceil((m_lonMin - lon) / 360.0) * 360.0;
        // Clamped because a range narrower than a turn may not be reached by whole copies, and
        // Forward would refuse a start outside it.
        starts[startCount++] = {std::clamp(lon, m_lonMin, m_lonMax), std::clamp(lat, m_latMin, m_latMax)};
    }
    starts[startCount++] = {m_centerLon, m_centerLat};
    double bestLon = 0.0;
    double bestLat = 0.0;
    // Stays infinite when neither start can be solved, and the test after the loop then fails.
    double bestPixels = std::numeric_limits<double>::infinity();
    for (std::size_t i = 0; i < startCount; ++i) {
        double lon = 0.0;
        double lat = 0.0;
        double across = 0.0;
        double down = 0.0;
        if (SolvePlanePoint(x, y, starts[i][0], starts[i][1], &lon, &lat, &across, &down) &&
            std::max(across, down) < bestPixels) {
            bestLon = lon;
            bestLat = lat;
            bestPixels = std::max(across, down);
        }
    }
    // Less than a pixel across and down from the map: on it, as a drawn
    // pixel (truncated) covers that much.
    if (!(bestPixels <= 1.0))
        return false;
    FoldAndWrap(&bestLon, &bestLat);
    *longitude = bestLon;
    *latitude = bestLat;
    return true;
}

bool ProjMapServer::GeoToPixel(double longitude, double latitude, double* px, double* py, bool) const
{
    double x = 0.0;
    double y = 0.0;
    if (!Forward(longitude, latitude, &x, &y))
        return false;
    MapPlaneTransform transform;
    GetPlaneTransform(&transform);
    transform.ToPixel(x, y, px, py);
    return true;
}

// Hands out what turns plane coordinates into pixels for the present view. The plane id tells
// whoever keeps such coordinates whether they still belong to this projection; 0 means there is
// none.
bool ProjMapServer::GetPlaneTransform(MapPlaneTransform* transform) const
{
    transform->planeId = m_planeId;
    transform->centreX = m_centerX;
    transform->centreY = m_centerY;
    transform->unitsPerPixelX = MetresPerPixelX();
    transform->unitsPerPixelY = MetresPerPixelY();
    transform->middleX = (static_cast<double>(m_clientRect.left) + m_clientRect.right) * 0.5;
    transform->middleY = (static_cast<double>(m_clientRect.top) + m_clientRect.bottom) * 0.5;
    return m_planeId != 0;
}

bool ProjMapServer::GeoToPlane(double longitude, double latitude, double* x, double* y) const
{
    return Forward(longitude, latitude, x, y);
}

// Makes a projector that another thread may use while this map goes on drawing: a PROJ context
// must not be used by two threads at once, so it gets its own. Null when there is no projection or
// PROJ cannot make it again.
std::unique_ptr<IPlaneProjector> ProjMapServer::MakePlaneProjector() const
{
    if (m_projection == nullptr || m_planeId == 0)
        return nullptr;
    PJ_CONTEXT* context = proj_context_create();
    if (context == nullptr)
        return nullptr;
    proj_log_level(context, PJ_LOG_NONE);
    PJ* projection = CreateProjection(context, m_initText);
    if (projection == nullptr) {
        // Until the projector exists nobody else owns the context.
        proj_context_destroy(context);
        return nullptr;
    }
    return std::make_unique<ProjPlaneProjector>(context, projection, GetRange());
}

// Moves the centre by whole pixels, positive dx to the right and positive dy down. The new centre
// has to convert back to a position in the range; otherwise the view stays where it was.
bool ProjMapServer::ScrollBy(int dx, int dy)
{
    const double x = m_centerX + MetresPerPixelX() * dx;
    const double y = m_centerY - MetresPerPixelY() * dy;
    double lon = 0.0;
    double lat = 0.0;
    if (!Inverse(x, y, &lon, &lat))
        return false;
    return SetCenter(lon, lat);
}

// Draws the buffered points and widens m_drawnExtent by them. It does not empty the buffer: the
// callers reset m_pointCount, or carry the last point over.
void ProjMapServer::FlushPolyline(QPainter* painter)
{
    if (m_pointCount == 0)
        return;
    for (std::size_t i = 0; i < m_pointCount; ++i) {
        const QPoint& p = m_points[i];
        m_drawnExtent.left = std::min(m_drawnExtent.left, p.x());
        m_drawnExtent.top = std::min(m_drawnExtent.top, p.y());
        m_drawnExtent.right = std::max(m_drawnExtent.right, p.x());
        m_drawnExtent.bottom = std::max(m_drawnExtent.bottom, p.y());
    }
    // A lone point makes no line but has counted for the extent above. Without a painter the
    // extent is the whole result, which ZoomToOutlines relies on.
    if (painter != nullptr && m_pointCount >= 2)
        painter->drawPolyline(m_points.data(), static_cast<int>(m_pointCount));
}

void ProjMapServer::AddPolylinePixel(QPainter* painter, const Point* pixel)
{
    if (pixel == nullptr) {
        // The line breaks here.
        FlushPolyline(painter);
        m_pointCount = 0;
        return;
    }
    const Point& p = *pixel;
    if (m_pointCount == BufferSize) {
        // A full buffer is drawn; its last point starts the next piece.
        FlushPolyline(painter);
        // Without this carried point there would be a gap between the two pieces.
        m_points[0] = m_points[BufferSize - 1];
        m_pointCount = 1;
    }
    m_points[m_pointCount++] = QPoint(p.x, p.y);
}

// Returns the x, y pairs of one layer in one world copy, projecting them on first use. The points
// of the parts follow one another without separators, so a reader must walk the outline in the
// same order.
const std::vector<double>& ProjMapServer::OutlinePlane(std::size_t layer, int copy)
{
    // A changed plane id means another projection or range, for which none of the kept pairs hold.
    if (m_outlinePlaneId != m_planeId) {
        m_outlinePlane.clear();
        m_outlinePlaneId = m_planeId;
    }
    std::vector<double>& xy = m_outlinePlane[{layer, copy}];
    if (!xy.empty())
        return xy;
    const Outline& outline = *m_layers[layer].source;
    for (std::size_t part = 0; part < outline.GetPartCount(); ++part) {
        for (std::size_t i = 0; i < outline.GetPointCount(part); ++i) {
            double lon = 0.0;
            double lat = 0.0;
            outline.GetPoint(part, i, &lon, &lat);
            // Copy 1 turns longitude 10 into 370, copy -1 into -350.
            lon += copy * 360.0;
            // The range is tested before Forward is asked, because Forward would bring a longitude
            // outside it back by world copies and the point would be drawn in the wrong copy.
            double x = std::nan("");
            double y = 0.0;
            // As GeoToPixelPt refuses: outside the range, not finite, not projected.
            if (!(lon >= m_lonMin && lon <= m_lonMax && std::isfinite(lon) && std::isfinite(lat) &&
                  Forward(lon, lat, &x, &y)))
                x = std::nan("");
            // A refused point is stored too, marked by its NaN x, so that the pairs stay in step
            // with the outline's points.
            xy.push_back(x);
            xy.push_back(y);
        }
    }
    return xy;
}

void ProjMapServer::DrawOutlines(QPainter* painter)
{
    MapPlaneTransform transform;
    GetPlaneTransform(&transform);
    const double metresPerPixel = MetresPerPixelX();
    bool penSaved = false;
    QPen previousPen;
    for (int copy = m_westCopies; copy <= m_eastCopies; ++copy) {
        for (const OutlineLayer& layer : m_layers) {
            if (!(layer.smallestMetresPerPixel <= metresPerPixel && metresPerPixel <= layer.largestMetresPerPixel))
                continue;
            if (painter != nullptr) {
                // The pen is saved once, before the first change, so the caller's pen comes back
                // however many layers are drawn.
                if (!penSaved) {
                    previousPen = painter->pen();
                    penSaved = true;
                }
                painter->setPen(QPen(QBrush(ToQColor(layer.colour)), 1.0, Qt::SolidLine));
            }
            // The points' plane coordinates are kept: a paint only scales and shifts them.
            const Outline& outline = *layer.source;
            // The cache is keyed by the layer's index, taken here from its address within
            // m_layers.
            const std::vector<double>& xy = OutlinePlane(static_cast<std::size_t>(&layer - m_layers.data()), copy);
            // Runs on through the parts without a reset, matching the order in which OutlinePlane
            // stored them.
            std::size_t at = 0;
            const std::size_t parts = outline.GetPartCount();
            for (std::size_t part = 0; part < parts; ++part) {
                const std::size_t count = outline.GetPointCount(part);
                m_pointCount = 0;
                for (std::size_t i = 0; i < count; ++i, at += 2) {
                    Point p;
                    // A point without plane coordinates or without a pixel breaks the line, so its
                    // neighbours are not joined across the gap.
                    const bool shown = !std::isnan(xy[at]) && transform.ToPixelPt(xy[at], xy[at + 1], &p);
                    AddPolylinePixel(painter, shown ? &p : nullptr);
                }
                FlushPolyline(painter);
                m_pointCount = 0;
            }
        }
    }
    if (penSaved)
        painter->setPen(previousPen);
}

// Builds the graticule's plane coordinates once per plane id. The lines lie one after another in
// xy, and lineEnds holds the index in xy just past each of them.
const ProjMapServer::GraticulePlane& ProjMapServer::KeptGraticule()
{
    GraticulePlane& kept = m_graticule;
    if (kept.planeId == m_planeId)
        return kept;
    kept.planeId = m_planeId;
    kept.xy.clear();
    kept.lineEnds.clear();
    // A point as GeoToPixelPt refuses it: outside the range or not projected.
    auto add = [this, &kept](double lon, double lat) {
        double x = std::nan("");
        double y = 0.0;
        if (!(lon >= m_lonMin && lon <= m_lonMax && Forward(lon, lat, &x, &y)))
            x = std::nan("");
        kept.xy.push_back(x);
        kept.xy.push_back(y);
    };
    // Rounded outwards to multiples of 30, so -100 starts at -120. Points that thereby fall
    // outside the range are stored as NaN and break the line.
    const double west = std::floor(m_lonMin / 30.0) * 30.0;
    const double east = std::ceil(m_lonMax / 30.0) * 30.0;
    // Meridians: only those at multiples of 90 degrees reach the poles.
    for (double lon = west; lon <= east; lon += 30.0) {
        // -180, -90, 0 and 90 leave no remainder and run from pole to pole; -120 leaves -30 and
        // stops at 60 degrees north and south.
        const double limit = std::fmod(std::trunc(lon), 90.0) == 0.0 ? 90.0 : 60.0;
        for (double lat = -limit; lat <= limit; lat += 5.0)
            add(lon, lat);
        // Counts single values, two per point: a first meridian from -90 to 90 in steps of 5 has
        // 37 points and ends at 74.
        kept.lineEnds.push_back(kept.xy.size());
    }
    for (double lat = -90.0; lat <= 90.0; lat += 30.0) {
        for (double lon = west; lon <= east; lon += 5.0)
            add(lon, lat);
        kept.lineEnds.push_back(kept.xy.size());
    }
    return kept;
}

void ProjMapServer::DrawGraticule(QPainter* painter)
{
    QPen previousPen;
    if (painter != nullptr) {
        previousPen = painter->pen();
        painter->setPen(QPen(QBrush(ToQColor(GraticuleColour)), 1.0, Qt::SolidLine));
    }
    // The lines' plane coordinates are kept: a paint only scales and shifts them.
    MapPlaneTransform transform;
    GetPlaneTransform(&transform);
    const GraticulePlane& graticule = KeptGraticule();
    const std::vector<double>& xy = graticule.xy;
    std::size_t at = 0;
    // at is not reset between lines, as each begins where the one before ended.
    for (const std::size_t end : graticule.lineEnds) {
        m_pointCount = 0;
        for (; at < end; at += 2) {
            Point p;
            const bool shown = !std::isnan(xy[at]) && transform.ToPixelPt(xy[at], xy[at + 1], &p);
            AddPolylinePixel(painter, shown ? &p : nullptr);
        }
        FlushPolyline(painter);
    }
    m_pointCount = 0;
    if (painter != nullptr)
        painter->setPen(previousPen);
}

// Paints what is switched on and records its pixel extent. With a null painter nothing is painted
// and the extent alone is measured.
bool ProjMapServer::Draw(QPainter* painter, bool*)
{
    // Starts inside out, so the first point sets all four sides; if no point is shown it stays
    // that way, which ZoomToOutlines recognises.
    m_drawnExtent = Rect{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
    if (m_outlinesShown)
        DrawOutlines(painter);
    if (m_graticuleShown)
        DrawGraticule(painter);
    return true;
}

// Fits the view to what Draw shows by measuring, centring and zooming in turn. It repeats because
// the extent changes with the view: points may enter it, and layers come and go with the metres
// per pixel.
bool ProjMapServer::ZoomToOutlines()
{
    for (int round = 0; round < 10; ++round) {
        Draw(nullptr, nullptr);
        const Rect& extent = m_drawnExtent;
        // An extent left inside out, or without width or height, gives nothing to fit.
        if (m_clientRect.IsEmpty() || extent.right <= extent.left || extent.bottom <= extent.top)
            return false;
        // The extent is in client pixels already.
        const Point middle{static_cast<int>((static_cast<long long>(extent.left) + extent.right) / 2),
                           static_cast<int>((static_cast<long long>(extent.top) + extent.bottom) / 2)};
        double lon = 0.0;
        double lat = 0.0;
        double x = 0.0;
        double y = 0.0;
        if (!PixelToGeoPt(middle, &lon, &lat, false) || !Forward(lon, lat, &x, &y))
            return false;
        // Set directly, since Forward has just supplied the plane coordinates that SetCenter would
        // compute.
        m_centerLon = lon;
        m_centerLat = lat;
        m_centerX = x;
        m_centerY = y;
        // Aims at nine tenths of the window, leaving a margin. An extent 450 pixels wide in a
        // window of 1000 gives 0.45 / 0.9 = 0.5, which halves the factor if the height asks for no
        // more.
        const double ratio =
            std::max(static_cast<double>(extent.Width()) / m_clientRect.Width() / 0.9,
                     static_cast<double>(extent.Height()) / m_clientRect.Height() / 0.9);
        // Tested after the centre has moved, so a view whose size already fits is still centred.
        if (std::fabs(1.0 - ratio) <= 0.01)
            return true;
        if (!SetZoomFactor(m_zoomFactor * ratio))
            return false;
    }
    // After ten rounds the last view counts as good enough, even if it is not within one percent.
    return true;
}
