#include "dialogs/raster/ImportGeoRef.h"

#include "dialogs/raster/CalibrationCtrl.h"
#include "geo/calc/CoordinateText.h"
#include "raster/georef/GeoRefPolynomial.h"
#include "raster/georef/GeoRefWebMercator.h"

#include <vector>

std::unique_ptr<IGeoRef> BuildImportGeoRef(CCalibrationCtrl& ctrl, int approximation)
{
    std::vector<GeoRefPoint> points;
    for (int i = 0; i < ctrl.GetPointCount(); ++i) {
        const ReferencePoint* p = ctrl.GetPointPtr(i);
        if (p && p->valid)
            points.push_back({p->latitude, p->longitude, p->x, p->y});
    }
    const auto count = static_cast<unsigned>(points.size());
    int error = 0;
    std::unique_ptr<IGeoRef> geoRef;
    switch (approximation) {
    case ImportLinear:
    case ImportQuadratic:
    case ImportCubic:
        geoRef = std::make_unique<GeoRefPolynomial>(points.data(), count, static_cast<unsigned>(approximation) + 1,
                                                    &error);
        break;
    case ImportWebMercator:
        geoRef = std::make_unique<GeoRefWebMercator>(points.data(), count,
                                                     points.empty() ? 0.0 : points.front().longitude, &error);
        break;
    default:
        return nullptr;
    }
    if (!geoRef->IsValid())
        return nullptr;
    bool moved = false;
    for (int i = 0; i < ctrl.GetPointCount(); ++i) {
        ReferencePoint* p = ctrl.GetPointPtr(i);
        int x = 0;
        int y = 0;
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
        if (limit > 0 && added >= limit)
            break;
        int x = 0;
        int y = 0;
        if (!geoRef.GeoToPixel(position.latitude, position.longitude, &x, &y))
            continue;
        ReferencePoint point = position;
        point.x = x;
        point.y = y;
        point.valid = false;
        point.label = FormatLatLon(position.latitude, position.longitude, false, latTemplate, lonTemplate);
        if (ctrl.AddPoint(point) >= 0) // off the picture: refused
            ++added;
    }
    ctrl.Invalidate();
    return added;
}
