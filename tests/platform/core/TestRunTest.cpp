// The test runs themselves: a locale run must really run in its locale.
#include "support/TestSupport.h"

#include <clocale>
#include <cstdio>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>

TEST(TestRun, LocaleRunUsesItsDecimalSeparator)
{
    const std::string requested(kvtest::RequestedTestLocale());
    char text[16];
    std::snprintf(text, sizeof text, "%.1f", 1.5);
    if (requested.rfind("de_DE", 0) == 0) {
        EXPECT_STREQ(text, "1,5");
    } else if (requested.rfind("C", 0) == 0) {
        EXPECT_STREQ(text, "1.5");
    }
}

TEST(TestRun, FindsCommittedTestData)
{
    EXPECT_TRUE(std::filesystem::is_regular_file(kvtest::TestDataPath("support/TestSupport.h")));
}
