#pragma once

#include "model/AlbumList.h"
#include "net/CookieStore.h"
#include "settings/SettingsBlock.h"
#include "settings/SiteKind.h"
#include "window/AlbumViewState.h"
#include "window/WindowPort.h"

#include <QString>

#include <atomic>
#include <cstdint>
#include <mutex>

// The name of the cookie file in the program folder, shared by the window and the command line.
inline constexpr char kCookieFileName[] = "cookies.txt";

// The notice that a settings file cannot be written, with the file's path (%1).
inline constexpr char16_t kSettingsNotSavedFormat[] = u"设置无法保存：%1 不能写入";

// States of the list run (GleanerState::listState).
inline constexpr std::uint8_t LIST_IDLE = 0;
inline constexpr std::uint8_t LIST_RUNNING = 1;
inline constexpr std::uint8_t LIST_STOP = 2; // stop requested, the run has not ended yet

// States of the download run (GleanerState::downState).
inline constexpr std::uint8_t DOWN_IDLE = 0;
inline constexpr std::uint8_t DOWN_RUNNING = 1;
inline constexpr std::uint8_t DOWN_ALBUM_DONE = 2;
inline constexpr std::uint8_t DOWN_STOP = 3;

// States of the thumbnail conversion (GleanerState::thumbState).
inline constexpr std::uint8_t THUMB_IDLE = 0;
inline constexpr std::uint8_t THUMB_RUNNING = 1;
inline constexpr std::uint8_t THUMB_STOP = 2; // stop requested, the conversion has not ended yet

class CoverSource;

// What the runs of the program share: the album list, the settings block, the cookie store,
// the view of the album grid, the folder pieces and blog id of the latest list run, the site
// kind, and the state bytes with which a front end starts and stops the runs.
//
// One object per program, owned by the front end (the window program's application object, or the
// command line) for the program's whole life and passed by reference to every run; there is no
// global instance. It must outlive every run thread and every CUrlSource that uses `cookies`.
//
// Threads: any thread may use it.
// - The state bytes and `siteKind` are atomics: a front end writes stop requests, the runs
//   write their state changes and poll for stops.
// - The texts (blog folder, sub-folder, blog id) and the view state are guarded by one
//   internal mutex and handed out as copies, so a front end may read them while a run writes
//   them; a reader during a run sees either the old or the new value, never a torn one.
// - AlbumList, SettingsBlock and CookieStore carry their own locks.
// - The program folder is fixed at construction.
class GleanerState {
public:
    // `programFolder`: the folder of soft.dat (the working folder at start-up); a "/" is
    // appended when it lacks one. `cookieFile`: the file that keeps persistent cookies, or
    // empty to keep cookies in memory only. Nothing is read from soft.dat until
    // settings.LoadSettings().
    explicit GleanerState(const QString &programFolder, const QString &cookieFile = QString());
    GleanerState(const GleanerState &) = delete;
    GleanerState &operator=(const GleanerState &) = delete;

    // Ends with "/".
    QString ProgramFolder() const { return programFolder_; }
    // The cookie file of `programFolder` (kCookieFileName in it).
    static QString CookieFileIn(const QString &programFolder);

    // Writes the settings block (settings.SaveSettings). When the file cannot be written, the
    // first such failure in this state's life shows kSettingsNotSavedFormat on the service
    // status line (IDC_SERVICE_STATUS, made visible) of `window`; later failures show nothing
    // more, so a read-only folder does not flood the window. Answers the save's result. Any
    // thread.
    bool SaveSettings(WindowPort &window);

    // Folder piece of the current list: the cleaned blog title followed by "/", or empty. The
    // download run appends it to the save folder.
    QString BlogFolder() const;
    void SetBlogFolder(const QString &text);
    // Second folder piece, appended after the blog folder; emptied by every list run.
    QString SubFolder() const;
    void SetSubFolder(const QString &text);
    // The blog's numeric id as read from its archive page (text, as read).
    QString BlogId() const;
    void SetBlogId(const QString &text);

    // How the album grid shows the list (list or thumbnail view, filter text).
    AlbumViewState View() const;
    void SetView(const AlbumViewState &view);

    AlbumList albumList;
    SettingsBlock settings;
    CookieStore cookies;

    // Site kind of the current list; 0 until start-up or a list run sets it.
    std::atomic<int> siteKind{0};
    // LIST_IDLE, LIST_RUNNING or LIST_STOP.
    std::atomic<std::uint8_t> listState{LIST_IDLE};
    // DOWN_IDLE, DOWN_RUNNING, DOWN_ALBUM_DONE or DOWN_STOP.
    std::atomic<std::uint8_t> downState{DOWN_IDLE};
    // 1 once a stop of the download run is requested (DownloadRun::RequestStop sets it after
    // DOWN_STOP), 0 from the start of the next run; the run itself reads downState.
    std::atomic<std::uint8_t> stopFlag{0};
    // THUMB_IDLE, THUMB_RUNNING or THUMB_STOP: the view conversion (ThumbConvertRun).
    std::atomic<std::uint8_t> thumbState{THUMB_IDLE};
    // Where the thumbnail view gets album covers; null (the command line) shows text-only
    // cells. Set by the front end before any run starts; the source must outlive the runs.
    std::atomic<CoverSource *> covers{nullptr};

private:
    // A copy of `field`, read under the lock.
    template <typename T> T Read(const T &field) const
    {
        std::lock_guard lock(mutex_);
        return field;
    }
    // `field` becomes `value`. The copy is made before the lock and moved in, because Qt's
    // out-of-line copy assignment is not instrumented and the thread sanitizer would report
    // a false race on it.
    template <typename T> void Write(T &field, const T &value)
    {
        T copy(value);
        std::lock_guard lock(mutex_);
        field = std::move(copy);
    }

    const QString programFolder_;
    std::atomic<bool> saveFailureReported_{false};
    mutable std::mutex mutex_; // guards the texts and view_
    QString blogFolder_;
    QString subFolder_;
    QString blogId_;
    AlbumViewState view_;
};
