// Test entry for core tests: a QCoreApplication exists for the whole run, and no proxy
// variable is set (TestEnvironment.h).
#include "TestEnvironment.h"
#include <QCoreApplication>

#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    // Owned by GoogleTest.
    ::testing::AddGlobalTestEnvironment(new testsupport::CleanEnvironment);
    return RUN_ALL_TESTS();
}
