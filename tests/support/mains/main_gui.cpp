// Test entry for window tests: a QApplication (offscreen platform, set by CTest) exists for the
// whole run, and no proxy variable is set (TestEnvironment.h).
#include "TestEnvironment.h"
#include <QApplication>

#include <gtest/gtest.h>

#if defined(__SANITIZE_THREAD__)
// Thread sanitizer suppressions for the window's test program only, added to those of
// scripts/tsan.supp. With a window shown and events processed, Qt runs threads of its own:
// Qt Gui's raster engine splits image work over a thread pool, and a run's call reaches the
// GUI thread through Qt's posted-event queue. Qt 6's QMutex waits on a futex, which the
// sanitizer cannot see, so every hand-over under such a mutex looks like a race between two
// of Qt's own accesses. Each report below was read in full; none has an access of our code:
//  - QRunnable::create / QThreadPoolPrivate::enqueueTask allocate a pool task on the GUI
//    thread, a pool thread deletes it after running it (operator new / delete, both called
//    from Qt);
//  - two pool threads move the pool's queue (memmove in Qt Core, under the pool's mutex);
//  - QMetaMethod::invoke allocates the queued call event on a run thread, sendPostedEvents
//    deletes it on the GUI thread, and both move the posted-event list (memmove in Qt Core,
//    under the thread data's mutex);
//  - QWaitCondition::~QWaitCondition at exit, after the pool threads ended (joined through a
//    futex);
//  - Qt Gui's raster pool: allocations, frees and copies on both sides inside Qt Gui.
// The accesses are Qt's calls into the allocator and memory functions, so ignoring the calls
// that come from Qt Core and Qt Gui removes exactly these; our own code stays instrumented
// here too, and every other test program runs without them.
extern "C" const char *__tsan_default_suppressions()
{
    return "called_from_lib:libQt6Core.so*\n"
           "called_from_lib:libQt6Gui.so*\n";
}
#endif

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
