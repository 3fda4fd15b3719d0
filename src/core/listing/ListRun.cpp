/*
 * Adapts the list run to BackgroundRun. Prepare resets the grid, album list, listState, site kind
 * and stored failure. Body runs GetListFunc and publishes its ending and failure, and ThreadFailed
 * puts listState back to idle when no thread started. failure_ is written by the run and read by
 * Failure, always under failureLock_.
 */
#include "listing/ListRun.h"

#include "listing/GetListFunc.h"
#include "listing/ListTexts.h"
#include "window/AlbumGridSetup.h"

ListRun::ListRun(GleanerState &state, WindowPort &window) : state_(state), window_(window) {}

ListRun::~ListRun()
{
    // Joins the thread, so state_ and window_ must still be alive here.
    StopAndWait();
}

bool ListRun::IsIdle() const
{
    return state_.listState.load() == LIST_IDLE;
}

void ListRun::Prepare()
{
    RebuildAlbumGrid(window_, state_.View());
    state_.albumList.Clear();
    state_.listState.store(LIST_RUNNING);
    state_.siteKind.store(SITE_KIND_LOFTER);
    {
        std::lock_guard<std::mutex> guard(failureLock_);
        failure_ = NetFailure();
    }
}

void ListRun::Body()
{
    NetFailure failure;
    result_.store(GetListFunc(state_, window_, &failure));
    std::lock_guard<std::mutex> guard(failureLock_);
    failure_ = std::move(failure);
}

void ListRun::ThreadFailed()
{
    state_.listState.store(LIST_IDLE);
    window_.MessageBox(QString::fromLatin1(kThreadFailedText));
}

NetFailure ListRun::Failure() const
{
    std::lock_guard<std::mutex> guard(failureLock_);
    return failure_;
}

void ListRun::RequestStop()
{
    std::uint8_t running = LIST_RUNNING;
    state_.listState.compare_exchange_strong(running, LIST_STOP);
}
