#pragma once

#include "download/DownEnd.h"
#include "download/DownRunOptions.h"
#include "download/DownRunStatus.h"
#include "model/BackgroundRun.h"
#include "model/GleanerState.h"
#include "window/WindowPort.h"

#include <QString>

#include <atomic>

// Starts download runs on a thread of their own and joins them: what the "下载" button does
// while no run goes, and what "终止下载" does while one goes.
//
// Owned by the front end next to the state and the window, both of which must outlive it.
// Threads and joining as BackgroundRun says; the getters may be called on any thread. One run
// at a time; any number of runs in a row.
//
// Threads: the run thread (DownAlbumsFunc) owns the run's workers (RunWorkers), which read the
// post pages and fetch the pictures of every album, and joins them. Every thread is joined
// before the run returns, so after Wait nothing of the run is left running.
class DownloadRun : public BackgroundRun {
public:
    DownloadRun(GleanerState &state, WindowPort &window);
    // Requests a stop and joins the run.
    ~DownloadRun() override;

    // Settings used instead of the stored ones by the runs started from now on (never saved).
    // Owner's thread.
    void SetOptions(const DownRunOptions &options) { options_ = options; }

    // Start (BackgroundRun): when no run is going, sets downState to DOWN_RUNNING, clears
    // stopFlag and starts DownAlbumsFunc on a new thread with a copy of the options. A thread
    // that cannot be created shows "Create thread:DownAlbumsFunc failed." and puts the state
    // back to DOWN_IDLE.

    // While a run goes: downState becomes DOWN_STOP and stopFlag 1. No further album is
    // visited, no further picture is started, the pictures in flight are cut off, and the run
    // ends through "下载完毕". Does nothing when no run goes.
    void RequestStop() override;
    // Why the run started last ended; Completed before the first run.
    DownEnd Result() const { return result_.load(); }

    // Figures of the run started last (of the one going, while it goes).
    int PicturesSaved() const { return status_.picturesSaved.load(); }
    int PicturesFailed() const { return status_.picturesFailed.load(); }
    // Why the first picture that the network failed was not saved; nullopt when none was.
    std::optional<PictureFault> FirstPictureFault() const { return status_.FirstPictureFault(); }
    // Where the run started last stands: the album in hand and the pictures of that album.
    DownProgress Progress() const { return status_.Progress(); }
    // True while pictures of the run are queued or being fetched; the window's "打开" button then
    // opens CurrentAlbumFolder() instead of the save folder.
    bool WorkersActive() const { return status_.workersActive.load() != 0; }
    // The folder of the album in hand (the root folder before the first album); empty before
    // the first run.
    QString CurrentAlbumFolder() const { return status_.AlbumFolder(); }

protected:
    bool IsIdle() const override;
    void Prepare() override;
    void Body() override;
    void ThreadFailed() override;

private:
    GleanerState &state_;
    WindowPort &window_;
    DownRunOptions options_;
    DownRunOptions runOptions_; // the copy the run going uses
    DownRunStatus status_;
    std::atomic<DownEnd> result_{DownEnd::Completed};
};
