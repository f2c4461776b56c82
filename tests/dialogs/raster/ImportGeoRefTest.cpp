// The map import's geo-reference: which points it is fitted to and how the
// points laid over the picture follow it.
#include "dialogs/raster/ImportGeoRef.h"

#include "dialogs/raster/CalibrationCtrl.h"

#include <QPainter>

#include <gtest/gtest.h>

#include <cfloat>

namespace {

class BlankPicture : public CCalibrationCtrl::Image {
public:
    int GetHeight() const override { return 200; }
    int GetWidth() const override { return 200; }
    double GetMaxZoom() const override { return 20.0; }
    double GetMinZoom() const override { return 0.05; }
    bool Draw(QPainter&, const QRect&, const QPoint&, double) override { return true; }
};

// Latitude falls by 0.01 a row from 50, longitude rises by 0.01 a column from 10.
ReferencePoint Point(int x, int y, bool valid, bool withCoordinates = true)
{
    ReferencePoint p;
    p.x = x;
    p.y = y;
    p.valid = valid;
    if (withCoordinates) {
        p.latitude = 50 - y * 0.01;
        p.longitude = 10 + x * 0.01;
    }
    return p;
}

} // namespace

TEST(ImportGeoRefTest, FitsTheValidPointsAndMovesPointsLaidOverThePicture)
{
    BlankPicture picture;
    CCalibrationCtrl ctrl;
    ctrl.SetImage(&picture);
    ctrl.AddPoint(Point(0, 0, true));
    ctrl.AddPoint(Point(150, 20, true));
    // Not valid, coordinates of pixel (30, 50) but lying at (0, 0): moved there.
    ReferencePoint laid = Point(30, 50, false);
    laid.x = 0;
    laid.y = 0;
    ctrl.AddPoint(laid);
    // Not valid and without coordinates: stays where it is.
    ctrl.AddPoint(Point(7, 9, false, false));
    // Two valid points fix no plane: nothing moves.
    EXPECT_EQ(BuildImportGeoRef(ctrl, ImportLinear), nullptr);
    EXPECT_EQ(ctrl.GetPointPtr(2)->x, 0);

    ctrl.AddPoint(Point(40, 180, true));
    for (int approximation : {ImportLinear, ImportWebMercator}) {
        ctrl.GetPointPtr(2)->x = 0;
        ctrl.GetPointPtr(2)->y = 0;
        const auto geoRef = BuildImportGeoRef(ctrl, approximation);
        ASSERT_NE(geoRef, nullptr) << approximation;
        EXPECT_EQ(geoRef->GetRefPointCount(), 3u) << approximation;
        EXPECT_EQ(geoRef->GetType(), approximation == ImportWebMercator ? 3 : 1);
        EXPECT_NEAR(ctrl.GetPointPtr(2)->x, 30, 1) << approximation;
        EXPECT_NEAR(ctrl.GetPointPtr(2)->y, 50, 1) << approximation;
        EXPECT_EQ(ctrl.GetPointPtr(3)->x, 7);
        EXPECT_EQ(ctrl.GetPointPtr(3)->y, 9);
        EXPECT_FALSE(ctrl.GetPointPtr(2)->valid);
    }
    // No approximation chosen: none.
    EXPECT_EQ(BuildImportGeoRef(ctrl, -1), nullptr);
}

TEST(ImportGeoRefTest, WebMercatorCentresOnTheFirstValidPoint)
{
    BlankPicture picture;
    CCalibrationCtrl ctrl;
    ctrl.SetImage(&picture);
    ctrl.AddPoint(Point(100, 100, false)); // not valid: not the first
    ctrl.AddPoint(Point(150, 20, true));
    ctrl.AddPoint(Point(0, 0, true));
    ctrl.AddPoint(Point(40, 180, true));
    const auto geoRef = BuildImportGeoRef(ctrl, ImportWebMercator);
    ASSERT_NE(geoRef, nullptr);
    double lat = 0;
    double lon = 0;
    int x = 0;
    int y = 0;
    ASSERT_TRUE(geoRef->GetRefPoint(0, &lat, &lon, &x, &y));
    EXPECT_EQ(x, 150);
    EXPECT_DOUBLE_EQ(lon, 11.5);
}
