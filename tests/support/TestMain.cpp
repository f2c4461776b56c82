// Entry point of every engine test program.
//
// The program runs with the user's locale: Qt applies it at start-up and only
// the numeric category is put back to "C". Engine tests keep the whole locale,
// so the run under a German locale catches any engine that formats or parses
// numbers through it.
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    if (!kvtest::ApplyTestLocale())
        return 2;
#ifdef KV_PICTURE_DECODER
    // The picture decoder of this build, unless the run names another.
    ::setenv("KV_PICTURE_DECODER", KV_PICTURE_DECODER, 0);
#endif
    return RUN_ALL_TESTS();
}
