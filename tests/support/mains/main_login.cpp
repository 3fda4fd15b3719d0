// Test entry for the login browser's tests: the browser engine prepared as the window program
// prepares it, then a QApplication (offscreen platform, set by CTest) for the whole run, and
// no proxy variable set (TestEnvironment.h).
#include "LoginProfile.h"
#include "TestEnvironment.h"

#include <QApplication>

#include <gtest/gtest.h>

#if defined(__SANITIZE_THREAD__)
// Thread sanitizer suppressions for this program only, added to those of scripts/tsan.supp.
// The browser engine (Chromium inside Qt WebEngine) runs a dozen threads of its own in this
// process. Neither it nor the libraries it drives on them (libevent, fontconfig) are
// instrumented, and they hand data over through atomics and futexes the sanitizer cannot see:
// every report from inside them is a pair of their own accesses. Their calls into the C++
// library (string copies on two engine threads) show no frame of the engine, since it has no
// frame pointers to unwind, so races inside libstdc++ are ignored in this program too. Its threads
// also outlive main() (Chromium never joins them), which the sanitizer reports as leaks. Qt Core
// and Qt Gui are ignored for the reasons given in main_gui.cpp. Our own code stays instrumented.
extern "C" const char *__tsan_default_suppressions()
{
    return "called_from_lib:libQt6Core.so*\n"
           "called_from_lib:libQt6Gui.so*\n"
           "called_from_lib:libQt6WebEngineCore.so*\n"
           "race:libQt6WebEngineCore.so*\n"
           "thread:libQt6WebEngineCore.so*\n"
           "called_from_lib:libevent-2.1.so*\n"
           "race:libevent-2.1.so*\n"
           "called_from_lib:libfontconfig.so*\n"
           "race:libfontconfig.so*\n"
           "race:libstdc++.so*\n";
}
#endif

#if defined(__SANITIZE_ADDRESS__)
// Chromium's own code deletes some objects through a base whose size differs from the
// allocated one (its allocator does not mind); the check reports only that, from inside
// libQt6WebEngineCore.
extern "C" const char *__asan_default_options()
{
    return "new_delete_type_mismatch=0";
}
#endif

int main(int argc, char **argv)
{
    // gtest_discover_tests runs this program at build time without CTest's environment.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    PrepareBrowserEngine();
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    // Owned by GoogleTest.
    ::testing::AddGlobalTestEnvironment(new testsupport::CleanEnvironment);
    return RUN_ALL_TESTS();
}
