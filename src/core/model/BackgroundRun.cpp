/*
 * Runs a derived class's Body on one thread at a time. finished_ is true while no thread runs, and
 * Start joins the finished thread before it calls Prepare.
 */
#include "model/BackgroundRun.h"

#include <system_error>

BackgroundRun::~BackgroundRun()
{
    Wait();
}

BackgroundRun::StartResult BackgroundRun::Start()
{
    if (!finished_.load() || !IsIdle())
        return StartResult::Busy;
    Wait(); // the previous thread has returned; this only reclaims it

    Prepare();
    // This is cleared before the thread exists, so the body's final store(true) can never be
    // overwritten by a late store(false).
    finished_.store(false);
    try {
        thread_ = std::thread([this] {
            Body();
            finished_.store(true);
        });
    } catch (const std::system_error &) {
        finished_.store(true);
        ThreadFailed();
        return StartResult::ThreadFailed;
    }
    return StartResult::Started;
}

void BackgroundRun::Wait()
{
    if (thread_.joinable())
        thread_.join();
}

void BackgroundRun::StopAndWait()
{
    RequestStop();
    Wait();
}
