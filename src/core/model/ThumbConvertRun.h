#pragma once

#include "model/BackgroundRun.h"
#include "model/GleanerState.h"
#include "window/WindowPort.h"

#include <atomic>

// The view conversion of check box 1014: rebuilds the album grid for the list view or the
// thumbnail view and shows every album again on a thread of its own (ThumbConvertFunc), so that
// loading covers never holds up the window.
//
// Owned by the front end next to the state and the window, both of which must outlive it.
// Threads and joining as BackgroundRun says; the state byte is GleanerState::thumbState.
class ThumbConvertRun : public BackgroundRun {
public:
    ThumbConvertRun(GleanerState &state, WindowPort &window);
    // Requests a stop and joins the run.
    ~ThumbConvertRun() override;

    // The view the next Start converts to: true thumbnail view, false list view. Owner's
    // thread, before Start.
    void SetTargetThumbMode(bool thumbMode) { target_.store(thumbMode); }

    // Start (BackgroundRun): when thumbState is THUMB_IDLE and no thread is left, thumbState
    // becomes THUMB_RUNNING, the view's thumbMode the target, the grid is rebuilt empty for it
    // (on the owner's thread), and ThumbConvertFunc runs on a new thread. A thread that cannot
    // be created puts thumbState back to THUMB_IDLE, silently; the grid stays empty.

    // THUMB_RUNNING becomes THUMB_STOP: the conversion ends after the album in hand.
    void RequestStop() override;

protected:
    bool IsIdle() const override;
    void Prepare() override;
    void Body() override;
    void ThreadFailed() override;

private:
    GleanerState &state_;
    WindowPort &window_;
    std::atomic<bool> target_{false};
};

// The conversion thread's body: ShowAllAlbums over the current view, stopping when thumbState
// reads THUMB_STOP.
void ThumbConvertFunc(GleanerState &state, WindowPort &window);
