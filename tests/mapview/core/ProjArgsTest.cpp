#include "mapview/core/ProjArgs.h"

#include <gtest/gtest.h>

namespace {

TEST(ProjArgs, SplitAtWhiteSpace)
{
    EXPECT_EQ(SplitProjArgs(L"+proj=eqc +ellps=WGS84 +over +lat_0=0 +lon_0=-90"),
              (std::vector<std::string>{"+proj=eqc", "+ellps=WGS84", "+over", "+lat_0=0", "+lon_0=-90"}));
    EXPECT_EQ(SplitProjArgs(L"  +proj=moll\t\t+lon_0=0\r\n"), (std::vector<std::string>{"+proj=moll", "+lon_0=0"}));
    EXPECT_TRUE(SplitProjArgs(L"").empty());
    EXPECT_TRUE(SplitProjArgs(L" \t ").empty());
    // Text outside the ANSI code page does not survive as it was.
    EXPECT_EQ(SplitProjArgs(L"+units=\u00b5m"), (std::vector<std::string>{"+units=\xb5m"}));
}

} // namespace
