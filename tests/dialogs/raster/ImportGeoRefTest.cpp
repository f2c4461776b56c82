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

TEST(ImportGeoRefTest, RefinePositionsOnThePictureJoinUpToTheLimit)
{
    BlankPicture picture;
    CCalibrationCtrl ctrl;
    ctrl.SetImage(&picture);
    ctrl.AddPoint(Point(0, 0, true));
    ctrl.AddPoint(Point(150, 20, true));
    ctrl.AddPoint(Point(40, 180, true));
    const auto geoRef = BuildImportGeoRef(ctrl, ImportLinear);
    ASSERT_NE(geoRef, nullptr);
    // Two routes of three points (sequence 1-3 and 5-7); one point of the
    // second lies beyond the picture's right edge.
    std::vector<ReferencePoint> positions;
    const int columns[] = {10, 20, 30, 40, 500, 60};
    for (int i = 0; i < 6; ++i) {
        ReferencePoint p = Point(columns[i], 100, false);
        p.x = 0;
        p.y = 0;
        p.sequence = i < 3 ? i + 1 : i + 2;
        positions.push_back(p);
    }
    struct Case {
        int limit;
        int added;
    };
    for (const Case c : {Case{0, 5}, Case{2, 2}}) {
        while (ctrl.GetPointCount() > 3)
            ctrl.RemovePoint(3);
        EXPECT_EQ(AddRefinePoints(ctrl, *geoRef, positions, c.limit, L"", L""), c.added) << c.limit;
        ASSERT_EQ(ctrl.GetPointCount(), 3 + c.added);
    }
    while (ctrl.GetPointCount() > 3)
        ctrl.RemovePoint(3);
    AddRefinePoints(ctrl, *geoRef, positions, 0, L"", L"");
    const std::int64_t sequences[] = {1, 2, 3, 5, 7};
    for (int i = 0; i < 5; ++i) {
        const ReferencePoint* p = ctrl.GetPointPtr(3 + i);
        EXPECT_EQ(p->sequence, sequences[i]) << i;
        EXPECT_FALSE(p->valid);
        EXPECT_FALSE(p->label.empty());
        EXPECT_NEAR(p->y, 100, 1);
    }
    EXPECT_NEAR(ctrl.GetPointPtr(6)->x, 40, 1);
}
