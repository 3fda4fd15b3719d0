#pragma once

#include <atomic>
#include <thread>

// The starter of the program's background runs (the list run, the download run, the thumbnail
// conversion): one run at a time on a thread of its own, a stop request, and a join.
//
// A derived run says when it may start (its state byte is idle), what happens on the owner's
// thread before the thread starts (grid, state bytes), what the thread does, and what a thread
// that cannot be created leaves behind. Start, Wait and destruction happen on the owner's
// thread; RequestStop and IsFinished on any thread.
//
// Joining: Wait blocks until the body has returned. A run calls the window port; a port that
// carries calls out on the owner's thread (the GUI) must therefore not be waited for from that
// thread while the body may still call it, unless the port answers such calls without that
// thread (for example once it is closing).
class BackgroundRun {
public:
    enum class StartResult {
        Started,      // the run's thread runs
        Busy,         // a run is still going (or just ending); nothing was done
        ThreadFailed, // the thread could not be created; the state is idle again
    };

    BackgroundRun(const BackgroundRun &) = delete;
    BackgroundRun &operator=(const BackgroundRun &) = delete;

    // When no run is going (IsIdle() and the previous thread has returned, which is then
    // joined): Prepare() on this thread, then Body() on a new thread. A thread that cannot be
    // created calls ThreadFailed() here and answers StartResult::ThreadFailed.
    StartResult Start();
    // Asks a going run to stop; does nothing when none goes. Any thread.
    virtual void RequestStop() = 0;
    // Blocks until the run started last has returned. Returns at once when there is none.
    void Wait();
    // True when no thread of this object is running.
    bool IsFinished() const { return finished_.load(); }

protected:
    BackgroundRun() = default;
    // A derived class calls StopAndWait in its own destructor: its body uses its members.
    virtual ~BackgroundRun();
    void StopAndWait();

    virtual bool IsIdle() const = 0;
    virtual void Prepare() = 0;
    virtual void Body() = 0;
    virtual void ThreadFailed() = 0;

private:
    std::thread thread_;
    std::atomic<bool> finished_{true};
};
