/*
 * Implements the BackgroundRun hooks for download runs: arming the state, running DownAlbumsFunc,
 * and the compare-and-swap stop.
 */
#include "download/DownloadRun.h"

#include "download/DownAlbumsFunc.h"
#include "download/DownTexts.h"

DownloadRun::DownloadRun(GleanerState &state, WindowPort &window) : state_(state), window_(window)
{
}

DownloadRun::~DownloadRun()
{
    StopAndWait();
}

bool DownloadRun::IsIdle() const
{
    return state_.downState.load() == DOWN_IDLE;
}

void DownloadRun::Prepare()
{
    status_.Reset();
    // The run uses this copy, so SetOptions during a run only affects later runs.
    runOptions_ = options_;
    state_.stopFlag.store(0);
    state_.downState.store(DOWN_RUNNING);
}

void DownloadRun::Body()
{
    result_.store(DownAlbumsFunc(state_, window_, runOptions_, status_));
}

void DownloadRun::ThreadFailed()
{
    state_.downState.store(DOWN_IDLE);
    window_.MessageBox(QString::fromLatin1(kMsgRunThreadFailed));
}

void DownloadRun::RequestStop()
{
    std::uint8_t current = state_.downState.load();
    // compare_exchange_weak reloads current on failure; the loop ends once the swap succeeds or
    // the state is already idle or stopping.
    while (current != DOWN_IDLE && current != DOWN_STOP) {
        if (state_.downState.compare_exchange_weak(current, DOWN_STOP)) {
            state_.stopFlag.store(1);
            return;
        }
    }
}
