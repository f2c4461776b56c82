#include "raster/format/ProjContext.h"
#include "raster/format/ProjWarmUp.h"

#include <gtest/gtest.h>

#include <optional>

// Projections made while the warm-up opens PROJ's database (unless a test run
// before it in this program has opened it already) give the same positions
// as those made after it has ended.
TEST(ProjWarmUpTest, ProjectionsDuringAndAfterTheWarmUpAgree)
{
    const char* const parameters[] = {"+proj=utm +zone=32 +ellps=WGS84", "+proj=eqc +ellps=WGS84 +over +lon_0=-90",
                                      "+proj=merc +datum=WGS84"};
    double during[3][2] = {};
    {
        ProjWarmUp warmUp;
        for (int i = 0; i < 3; ++i) {
            ProjPtr pj = CreateProjection(parameters[i]);
            ASSERT_TRUE(pj);
            ASSERT_TRUE(ProjectForward(pj.get(), 9.5, 47.25, during[i][0], during[i][1]));
        }
    } // waits for the warm-up's end
    for (int i = 0; i < 3; ++i) {
        ProjPtr pj = CreateProjection(parameters[i]);
        ASSERT_TRUE(pj);
        double x = 0.0;
        double y = 0.0;
        ASSERT_TRUE(ProjectForward(pj.get(), 9.5, 47.25, x, y));
        EXPECT_EQ(x, during[i][0]);
        EXPECT_EQ(y, during[i][1]);
    }
    // As cs2cs answers for UTM zone 32.
    EXPECT_NEAR(during[0][0], 537'835.1, 0.1);
    EXPECT_NEAR(during[0][1], 5'233'067.5, 0.1);

    // Several warm-ups one after another and side by side end cleanly.
    std::optional<ProjWarmUp> first;
    first.emplace();
    ProjWarmUp second;
    first.reset();
}
