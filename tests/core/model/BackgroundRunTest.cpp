// The starter of background runs: one run at a time, the order of its steps, the stop request,
// the join.

#include "model/BackgroundRun.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

// A run whose body waits until it is told to stop; its steps are logged.
class HeldRun : public BackgroundRun {
public:
    ~HeldRun() override { StopAndWait(); }

    void RequestStop() override { stop.store(true); }

    std::vector<std::string> Log()
    {
        std::lock_guard lock(mutex);
        return log;
    }

    std::atomic<bool> idle{true};
    std::atomic<bool> stop{false};
    std::atomic<bool> entered{false};
    std::atomic<bool> *ended = nullptr; // set when the body returns; outlives the run

protected:
    bool IsIdle() const override { return idle.load(); }
    void Prepare() override
    {
        Add("prepare");
        stop.store(false);
    }
    void Body() override
    {
        Add("body");
        entered.store(true);
        while (!stop.load())
            std::this_thread::yield();
        Add("body end");
        if (ended)
            ended->store(true);
    }
    void ThreadFailed() override { Add("thread failed"); }

private:
    void Add(const char *step)
    {
        std::lock_guard lock(mutex);
        log.emplace_back(step);
    }

    std::mutex mutex;
    std::vector<std::string> log;
};

TEST(BackgroundRun, OneRunAtATimeThenAnother)
{
    HeldRun run;
    EXPECT_TRUE(run.IsFinished());
    ASSERT_EQ(run.Start(), BackgroundRun::StartResult::Started);
    EXPECT_FALSE(run.IsFinished());
    EXPECT_EQ(run.Start(), BackgroundRun::StartResult::Busy);
    while (!run.entered.load())
        std::this_thread::yield();
    run.RequestStop();
    run.Wait();
    EXPECT_TRUE(run.IsFinished());
    EXPECT_EQ(run.Log(), (std::vector<std::string>{"prepare", "body", "body end"}));

    ASSERT_EQ(run.Start(), BackgroundRun::StartResult::Started);
    run.RequestStop();
    run.Wait();
    EXPECT_EQ(run.Log().size(), 6u);
}

TEST(BackgroundRun, ARunWhoseStateIsNotIdleDoesNotStart)
{
    HeldRun run;
    run.idle.store(false);
    EXPECT_EQ(run.Start(), BackgroundRun::StartResult::Busy);
    EXPECT_TRUE(run.IsFinished());
    EXPECT_TRUE(run.Log().empty());
}

TEST(BackgroundRun, DestructionStopsAndJoinsAGoingRun)
{
    std::atomic<bool> ended{false};
    auto run = std::make_unique<HeldRun>();
    run->ended = &ended;
    ASSERT_EQ(run->Start(), BackgroundRun::StartResult::Started);
    while (!run->entered.load())
        std::this_thread::yield();
    run.reset(); // returns only once the body has seen the stop and returned
    EXPECT_TRUE(ended.load());
}

} // namespace
