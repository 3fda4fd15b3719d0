#pragma once

#include "listing/ListEnd.h"
#include "model/BackgroundRun.h"
#include "model/GleanerState.h"
#include "net/NetFailure.h"
#include "window/WindowPort.h"

#include <atomic>
#include <mutex>

// Starts list runs on a thread of their own and joins them: what the "获取相册" button does
// (rebuild the grid empty, clear the album list, start GetListFunc) without the window.
//
// Owned by the front end next to the state and the window, both of which must outlive it.
// Threads and joining as BackgroundRun says. One run at a time; any number of runs in a row.
class ListRun : public BackgroundRun {
public:
    ListRun(GleanerState &state, WindowPort &window);
    // Requests a stop and joins the run.
    ~ListRun() override;

    // Start (BackgroundRun): when no run is going, rebuilds the album grid empty for the
    // current view, clears the album list, sets listState to LIST_RUNNING and the site kind to
    // LOFTER, and starts GetListFunc on a new thread. A thread that cannot be created shows
    // "Create thread:GetListFunc failed." and puts listState back to LIST_IDLE.

    // Asks a going run to stop (LIST_RUNNING becomes LIST_STOP); the run ends after the album
    // in hand or before its next archive call. Does nothing when no run is going.
    void RequestStop() override;
    // Why the run started last ended; Completed before the first run.
    ListEnd Result() const { return result_.load(); }
    // The reason of the request that made the run started last fail (kind None when no
    // request failed, and before the first run). Meaningful once IsFinished().
    NetFailure Failure() const;

protected:
    bool IsIdle() const override;
    void Prepare() override;
    void Body() override;
    void ThreadFailed() override;

private:
    GleanerState &state_;
    WindowPort &window_;
    std::atomic<ListEnd> result_{ListEnd::Completed};
    mutable std::mutex failureLock_; // guards failure_
    NetFailure failure_;
};
