// Test entry for window tests: a QApplication (offscreen platform, set by CTest) exists for the
// whole run, and no proxy variable is set (TestEnvironment.h).
#include "TestEnvironment.h"
#include <QApplication>

#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    // gtest_discover_tests runs this program at build time without CTest's environment; with
    // no platform chosen, use the offscreen one rather than look for a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    // Owned by GoogleTest.
    ::testing::AddGlobalTestEnvironment(new testsupport::CleanEnvironment);
    return RUN_ALL_TESTS();
}
