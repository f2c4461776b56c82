#pragma once

#include "raster/georef/IGeoRef.h"

#include <memory>
#include <string>
#include <vector>

class CCalibrationCtrl;
struct ReferencePoint;

// The fits the map import offers, in the order of its approximation list.
enum ImportApproximation : int {
    ImportLinear = 0,      // polynomial of degree 1
    ImportQuadratic = 1,   // degree 2
    ImportCubic = 2,       // degree 3
    ImportWebMercator = 3, // central meridian at the first valid point
};

// The geo-reference of the control's valid reference points, in their order,
// for an approximation of the list (any other value: none). When it is valid,
// every point not yet valid but with coordinates is moved to the pixel those
// coordinates give, so points laid over the picture follow the calibration.
// Null when no valid geo-reference results.
std::unique_ptr<IGeoRef> BuildImportGeoRef(CCalibrationCtrl& ctrl, int approximation);

// The stored calibration points of a sheet as the control can show them:
// a point on the far edge or beyond (a sheet's corners are often given at
// x = width, y = height) moves to the nearest picture pixel and takes the
// coordinates the fit of all stored points gives there, so the calibration
// stays the same. Points on the picture are kept as they are.
std::vector<GeoRefPoint> PointsOnPicture(const std::vector<GeoRefPoint>& points, int approximation, int width,
                                         int height);

// Lays the refine dialog's positions over the picture, in order: each whose
// pixel the geo-reference gives and which lies on the picture is added as a
// point not yet valid, its sequence number kept and labelled with its
// coordinates in the templates given. Stops after limit points (0: no
// limit). Returns the number added.
int AddRefinePoints(CCalibrationCtrl& ctrl, const IGeoRef& geoRef, const std::vector<ReferencePoint>& positions,
                    int limit, const std::wstring& latTemplate, const std::wstring& lonTemplate);
