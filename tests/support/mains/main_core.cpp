// Test entry for core tests: a QCoreApplication exists for the whole run, and no proxy
// variable is set (TestEnvironment.h).
#include "TestEnvironment.h"
#include <QCoreApplication>

#include <gtest/gtest.h>

#if defined(__SANITIZE_THREAD__) && defined(GLEANER_TSAN_QT_POOLS)
// Thread sanitizer suppressions for the covers' test program only (tests/CMakeLists.txt sets
// GLEANER_TSAN_QT_POOLS there), added to those of scripts/tsan.supp. Qt Gui's smooth scaling
// splits image work over Qt's own thread pool: a pool thread writes the scaled image's pixels
// (memcpy inside Qt Gui) and the test thread frees the image afterwards
// (QImageData::~QImageData), and QWaitCondition::~QWaitCondition at exit follows a pool
// thread's timed wait. The hand-overs go through Qt's QMutex, which waits on a futex the
// sanitizer cannot see, and none of the reports has an access of our code; the same reports
// and reasons as in main_gui.cpp.
extern "C" const char *__tsan_default_suppressions()
{
    return "called_from_lib:libQt6Core.so*\n"
           "called_from_lib:libQt6Gui.so*\n";
}
#endif

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    // Owned by GoogleTest.
    ::testing::AddGlobalTestEnvironment(new testsupport::CleanEnvironment);
    return RUN_ALL_TESTS();
}
