// Entry point of test programs that need Qt (drawing, widgets).
//
// Sets up the locale as the program does: Qt takes the user's locale, then the
// numeric category goes back to "C".
#include "support/TestSupport.h"

#include <QApplication>
#include <clocale>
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
    // Widget tests draw offscreen unless a platform was chosen explicitly.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    return RUN_ALL_TESTS();
}
