#pragma once

#include "download/PicWorkers.h"

#include <QString>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>

// Where a download run stands: album `album` of `albums` (1-based; 0 before the first), and
// `picturesDone` of the `picturesTotal` picture jobs of that album finished.
struct DownProgress {
    int album = 0;
    int albums = 0;
    int picturesDone = 0;
    int picturesTotal = 0;

    friend bool operator==(const DownProgress &, const DownProgress &) = default;
};

// What a download run tells its front end while it goes and after it ended: the picture counts,
// whether pictures are being fetched, the folder of the album in hand (the window's "打开"
// button opens it while workers run), and why the first picture the network failed was not
// saved.
//
// Owned by DownloadRun; written by the run thread (and the first picture fault by its
// workers), read by any thread.
class DownRunStatus {
public:
    std::atomic<int> picturesSaved{0};
    std::atomic<int> picturesFailed{0};
    // 1 while pictures of the run are queued or being fetched.
    std::atomic<std::uint8_t> workersActive{0};
    // The figures of Progress(); written by the run thread before the matching status text is
    // shown.
    std::atomic<int> album{0};
    std::atomic<int> albums{0};
    std::atomic<int> picturesDone{0};
    std::atomic<int> picturesTotal{0};

    // Owner's thread, while no run goes.
    void Reset()
    {
        picturesSaved.store(0);
        picturesFailed.store(0);
        album.store(0);
        albums.store(0);
        picturesDone.store(0);
        picturesTotal.store(0);
        std::lock_guard lock(mutex_);
        firstFault_.reset();
    }
    DownProgress Progress() const
    {
        return {album.load(), albums.load(), picturesDone.load(), picturesTotal.load()};
    }

    QString AlbumFolder() const
    {
        std::lock_guard lock(mutex_);
        return albumFolder_;
    }
    void SetAlbumFolder(const QString &folder)
    {
        QString copy(folder);
        std::lock_guard lock(mutex_);
        albumFolder_ = std::move(copy);
    }

    // The first picture of the run that failed for a reason of the network (not a stop, not
    // the disk); nullopt when none did.
    std::optional<PictureFault> FirstPictureFault() const
    {
        std::lock_guard lock(mutex_);
        return firstFault_;
    }
    // Any worker; keeps only the first.
    void NoteFirstPictureFault(const PictureFault &fault)
    {
        std::lock_guard lock(mutex_);
        if (!firstFault_)
            firstFault_ = fault;
    }

private:
    mutable std::mutex mutex_;
    QString albumFolder_;
    std::optional<PictureFault> firstFault_;
};
