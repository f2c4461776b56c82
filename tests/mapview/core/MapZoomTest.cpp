#include "mapview/core/MapZoom.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(MapZoom, SteppedZoomFactorSnapsToTenthsOfADecade)
{
    EXPECT_NEAR(SteppedZoomFactor(1.0, 10), 10.0, 1e-12);
    EXPECT_NEAR(SteppedZoomFactor(1.0, -10), 0.1, 1e-12);
    EXPECT_NEAR(SteppedZoomFactor(3.0, 0), std::pow(10.0, 0.5), 1e-12); // 3 lies on no step
    EXPECT_NEAR(SteppedZoomFactor(3.0, 1), std::pow(10.0, 0.6), 1e-12);
    EXPECT_NEAR(SteppedZoomFactor(3.0, -1), std::pow(10.0, 0.4), 1e-12);
    EXPECT_NEAR(SteppedZoomFactor(100.0, -3), std::pow(10.0, 1.7), 1e-12);

    // One step in from 1 and back lands on 1 exactly: the step is rounded first.
    const double in = SteppedZoomFactor(1.0, -1);
    EXPECT_NEAR(in, 0.794328, 1e-6);
    EXPECT_EQ(SteppedZoomFactor(in, 1), 1.0);
}

} // namespace
