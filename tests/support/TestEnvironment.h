#pragma once

// The environment every test program runs in, whatever the machine's: no proxy. Loopback
// traffic to the fake service must never go through a proxy configured on the machine.

#include <gtest/gtest.h>

#include <QByteArray>

#include <cstdlib>

namespace testsupport {

// Every variable through which libcurl picks a proxy, or skips one.
inline constexpr const char *kProxyVariables[] = {"http_proxy",  "https_proxy", "HTTP_PROXY",
                                                  "HTTPS_PROXY", "all_proxy",   "ALL_PROXY",
                                                  "no_proxy",    "NO_PROXY"};

// True when `entry` ("NAME=value", as in environ) sets one of kProxyVariables.
inline bool IsProxyEntry(const QByteArray &entry)
{
    for (const char *name : kProxyVariables) {
        if (entry.startsWith(QByteArray(name) + '='))
            return true;
    }
    return false;
}

// Removes kProxyVariables from this process's environment. Call it while no other thread
// reads the environment (before the first request).
inline void ClearProxyEnvironment()
{
    for (const char *name : kProxyVariables)
        unsetenv(name);
}

// Registered by the shared test mains: clears the proxy variables once, before the first test
// of the program.
class CleanEnvironment : public ::testing::Environment {
public:
    void SetUp() override { ClearProxyEnvironment(); }
};

} // namespace testsupport
