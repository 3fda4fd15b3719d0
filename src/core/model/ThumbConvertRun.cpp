/*
 * Switches the album grid between the list view and the thumbnail view. Prepare runs on the
 * owner's thread: it sets thumbState and the view's thumbMode and rebuilds the grid empty. Body
 * then refills the grid through ShowAllAlbums, which sets THUMB_IDLE as its last step.
 */
#include "model/ThumbConvertRun.h"

#include "model/AlbumView.h"
#include "window/AlbumGridSetup.h"

ThumbConvertRun::ThumbConvertRun(GleanerState &state, WindowPort &window)
    : state_(state), window_(window)
{
}

ThumbConvertRun::~ThumbConvertRun()
{
    StopAndWait();
}

bool ThumbConvertRun::IsIdle() const
{
    return state_.thumbState.load() == THUMB_IDLE;
}

void ThumbConvertRun::Prepare()
{
    state_.thumbState.store(THUMB_RUNNING);
    AlbumViewState view = state_.View();
    view.thumbMode = target_.load();
    state_.SetView(view);
    RebuildAlbumGrid(window_, view);
}

void ThumbConvertRun::Body()
{
    ThumbConvertFunc(state_, window_);
}

void ThumbConvertRun::ThreadFailed()
{
    state_.thumbState.store(THUMB_IDLE);
}

void ThumbConvertRun::RequestStop()
{
    std::uint8_t running = THUMB_RUNNING;
    // The compare-exchange only turns THUMB_RUNNING into THUMB_STOP, so a request on an idle or
    // already stopping conversion changes nothing.
    state_.thumbState.compare_exchange_strong(running, THUMB_STOP);
}

void ThumbConvertFunc(GleanerState &state, WindowPort &window)
{
    ShowAllAlbums(state, window, state.View(),
                  [&state] { return state.thumbState.load() == THUMB_STOP; });
}
