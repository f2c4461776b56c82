// The zoom arithmetic of the views, on the world map server.
#include "mapview/core/MapZoom.h"
#include "mapview/draw/ProjMapServer.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// GoogleTest builds a new fixture for each test, so scale, factor and centre set by one test never
// reach the next. The setup uses EXPECT because ASSERT returns from its function, which a
// constructor does not allow.
class ZoomOnWorld : public ::testing::Test {
protected:
    ZoomOnWorld()
    {
        server.SetClientRect({0, 0, 1000, 500});
        EXPECT_TRUE(server.SetScale(50000, 2.0));
        EXPECT_TRUE(server.SetCenter(8, 47));
    }
    ProjMapServer server;
};

TEST_F(ZoomOnWorld, SteppedScale)
{
    // Every call here counts from 50000, so SteppedScale must only compute and leave the server's
    // scale alone.
    EXPECT_EQ(SteppedScale(server, 2, nullptr), 200000);
    EXPECT_EQ(SteppedScale(server, -1, nullptr), 25000);
    EXPECT_EQ(SteppedScale(server, -20, nullptr), 2500); // stops at the last step
    EXPECT_EQ(SteppedScale(server, 0, nullptr), 50000);
    const double position[2] = {8.0, 47.0};
    EXPECT_EQ(SteppedScale(server, 3, position), 500000);
}

TEST_F(ZoomOnWorld, ZoomByScaleStepsKeepsThePointInPlace)
{
    const Point cursor{800, 100};
    double lon = 0.0, lat = 0.0;
    ASSERT_TRUE(server.PixelToGeoPt(cursor, &lon, &lat, false));
    ASSERT_TRUE(ZoomByScaleSteps(server, 1, &cursor));
    EXPECT_EQ(server.GetScale(), 100000);
    EXPECT_EQ(server.GetZoomFactor(), 1.0);
    double x = 0.0, y = 0.0;
    ASSERT_TRUE(server.GeoToPixel(lon, lat, &x, &y, false));
    EXPECT_NEAR(x, cursor.x, 1.0);
    EXPECT_NEAR(y, cursor.y, 1.0);

    ASSERT_TRUE(ZoomByScaleSteps(server, -1, nullptr));
    EXPECT_EQ(server.GetScale(), 50000);
}

TEST_F(ZoomOnWorld, ZoomByStepsKeepsThePointInPlace)
{
    // Far from the window's centre (500, 250), so halving the factor about the centre instead
    // would shift the position by far more than a pixel.
    const Point cursor{120, 420};
    double lon = 0.0, lat = 0.0;
    ASSERT_TRUE(server.PixelToGeoPt(cursor, &lon, &lat, false));
    ASSERT_TRUE(ZoomBySteps(server, -3, &cursor));
    // 10 * log10(2.0) is 3.01, taken as step 3, and 3 - 3 gives step 0. Multiplying 2.0 by 10^-0.3
    // would give about 1.0024 and fail the tolerance.
    EXPECT_NEAR(server.GetZoomFactor(), std::pow(10.0, 0.0), 1e-12); // 2.0 lies on step 3
    EXPECT_EQ(server.GetScale(), 50000);
    double x = 0.0, y = 0.0;
    ASSERT_TRUE(server.GeoToPixel(lon, lat, &x, &y, false));
    EXPECT_NEAR(x, cursor.x, 1.0);
    EXPECT_NEAR(y, cursor.y, 1.0);

    // Past 10 the next step up moves to the next scale.
    ASSERT_TRUE(server.SetScale(50000, 10.0));
    ASSERT_TRUE(ZoomBySteps(server, 1, nullptr));
    EXPECT_EQ(server.GetScale(), 100000);
    // Step 11 is 10^1.1, about 12.59; doubling the scale halves it to about 6.29, so scale times
    // factor stays on the step.
    EXPECT_NEAR(server.GetZoomFactor(), std::pow(10.0, 0.1) * 5, 1e-9);
}

TEST_F(ZoomOnWorld, ZoomByStepsDoesNothingWithoutAChange)
{
    // At the smallest factor of the smallest step there is no step further down.
    ASSERT_TRUE(server.SetScale(2500, 0.1));
    EXPECT_FALSE(ZoomBySteps(server, -1, nullptr));
    EXPECT_EQ(server.GetZoomFactor(), 0.1);
    EXPECT_EQ(server.GetScale(), 2500);
}

} // namespace
