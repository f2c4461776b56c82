/*
 * Connects the reference points of the calibration control with the geo-references fitted through
 * them. Valid points determine the fit; points not yet valid only follow it, being placed at the
 * pixel it gives for their coordinates. PointsOnPicture prepares stored points so that they lie on
 * the picture, BuildImportGeoRef makes the fit and moves the followers, and AddRefinePoints adds
 * new followers using a geo-reference already made.
 */
#include "dialogs/raster/ImportGeoRef.h"

#include "dialogs/raster/CalibrationCtrl.h"
#include "geo/calc/CoordinateText.h"
#include "raster/georef/GeoRefPolynomial.h"
#include "raster/georef/GeoRefWebMercator.h"

#include <algorithm>
#include <vector>

namespace {

// The fit of the approximation through the points; null when it is none.
std::unique_ptr<IGeoRef> Fit(const std::vector<GeoRefPoint>& points, int approximation)
{
    const auto count = static_cast<unsigned>(points.size());
    int error = 0;
    std::unique_ptr<IGeoRef> geoRef;
    switch (approximation) {
    case ImportLinear:
    case ImportQuadratic:
    case ImportCubic:
        // The list values start at 0 and the degrees at 1, so ImportQuadratic (1) becomes degree
        // 2.
        geoRef = std::make_unique<GeoRefPolynomial>(points.data(), count, static_cast<unsigned>(approximation) + 1,
                                                    &error);
        break;
    case ImportWebMercator:
        // The check for an empty list is needed because front() must not be called on one.
        geoRef = std::make_unique<GeoRefWebMercator>(points.data(), count,
                                                     points.empty() ? 0.0 : points.front().longitude, &error);
        break;
    default:
        return nullptr;
    }
    // IsValid alone decides whether a fit is handed out, so callers need to test only for null.
    return geoRef->IsValid() ? std::move(geoRef) : nullptr;
}

} // namespace

std::vector<GeoRefPoint> PointsOnPicture(const std::vector<GeoRefPoint>& points, int approximation, int width,
                                         int height)
{
    std::vector<GeoRefPoint> shown = points;
    // Without at least one pixel there is nowhere to move a point, and the limits for clamp would
    // be reversed.
    if (width < 1 || height < 1)
        return shown;
    std::unique_ptr<IGeoRef> fit;
    bool fitted = false;
    for (GeoRefPoint& p : shown) {
        // The last pixel is width - 1: in a picture 1000 wide, a point at x = 1000 moves to 999,
        // while one at 999 stays.
        const int x = std::clamp(p.x, 0, width - 1);
        const int y = std::clamp(p.y, 0, height - 1);
        if (x == p.x && y == p.y)
            continue;
        // The fit is made when the first point has to move, and once at most, even if it fails. It
        // uses the points as passed in, not the copy being changed, so points already moved do not
        // influence the rest.
        if (!fitted) {
            fit = Fit(points, approximation);
            fitted = true;
        }
        double latitude = p.latitude;
        double longitude = p.longitude;
        // When there is no fit, or it gives no position for the pixel, the point still moves to
        // the edge but keeps its stored coordinates.
        if (fit != nullptr && fit->PixelToGeo(x, y, &latitude, &longitude)) {
            p.latitude = latitude;
            p.longitude = longitude;
        }
        p.x = x;
        p.y = y;
    }
    return shown;
}

// Works in two passes: the first collects the valid points for the fit, the second places the
// others by it. If the fit fails, the control is left untouched.
std::unique_ptr<IGeoRef> BuildImportGeoRef(CCalibrationCtrl& ctrl, int approximation)
{
    std::vector<GeoRefPoint> points;
    for (int i = 0; i < ctrl.GetPointCount(); ++i) {
        const ReferencePoint* p = ctrl.GetPointPtr(i);
        if (p && p->valid)
            points.push_back({p->latitude, p->longitude, p->x, p->y});
    }
    std::unique_ptr<IGeoRef> geoRef = Fit(points, approximation);
    if (geoRef == nullptr)
        return nullptr;
    bool moved = false;
    for (int i = 0; i < ctrl.GetPointCount(); ++i) {
        ReferencePoint* p = ctrl.GetPointPtr(i);
        int x = 0;
        int y = 0;
        // Valid points are skipped because they are the input of the fit; moving them to its
        // result would change the next calibration.
        if (p && !p->valid && p->HasCoordinates() && geoRef->GeoToPixel(p->latitude, p->longitude, &x, &y)) {
            p->x = x;
            p->y = y;
            moved = true;
        }
    }
    if (moved)
        ctrl.Invalidate();
    return geoRef;
}

int AddRefinePoints(CCalibrationCtrl& ctrl, const IGeoRef& geoRef, const std::vector<ReferencePoint>& positions,
                    int limit, const std::wstring& latTemplate, const std::wstring& lonTemplate)
{
    int added = 0;
    for (const ReferencePoint& position : positions) {
        // Only points really added count towards the limit. With a limit of 2 and a first position
        // off the picture, the second and third can still be added.
        if (limit > 0 && added >= limit)
            break;
        int x = 0;
        int y = 0;
        if (!geoRef.GeoToPixel(position.latitude, position.longitude, &x, &y))
            continue;
        ReferencePoint point = position;
        point.x = x;
        point.y = y;
        // Not valid means that the point has no say in the fit and is moved along by the next
        // BuildImportGeoRef.
        point.valid = false;
        point.label = FormatLatLon(position.latitude, position.longitude, false, latTemplate, lonTemplate);
        if (ctrl.AddPoint(point) >= 0) // off the picture: refused
            ++added;
    }
    ctrl.Invalidate();
    return added;
}
