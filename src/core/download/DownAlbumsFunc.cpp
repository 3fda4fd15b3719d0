#include "download/DownAlbumsFunc.h"

#include "download/DownAlbumContext.h"
#include "download/DownFolders.h"
#include "download/DownRecords.h"
#include "download/DownTexts.h"
#include "download/PicFixes.h"
#include "download/PicNaming.h"
#include "download/PicWorkers.h"
#include "download/PostExtractor.h"
#include "download/SafeNames.h"
#include "model/GleanerState.h"
#include "net/PartFile.h"
#include "window/ControlIds.h"
#include "window/WindowPort.h"

#include <QDateTime>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

namespace {

// The controls a download run disables while it goes.
constexpr int kLockedControls[] = {IDC_SITE, IDC_GET_LIST, IDC_SET_PATH, IDC_ADDRESS,
                                   IDC_SAVE_PATH};

bool StopPending(const GleanerState &state)
{
    return state.downState.load() == DOWN_STOP;
}

// DOWN_RUNNING for the next album, unless a stop is pending (which must not be overwritten).
void MarkAlbumRunning(GleanerState &state)
{
    std::uint8_t current = state.downState.load();
    while (current != DOWN_STOP && !state.downState.compare_exchange_weak(current, DOWN_RUNNING)) {
    }
}

// The stored parameters, or the run's override, kept in the ranges a run may use.
PicWorkerParams WorkerParams(const GleanerState &state, const DownRunOptions &options)
{
    const DownParams stored = WithRunRanges(
        options.params ? *options.params : state.settings.GetDownParams(state.siteKind.load()));
    PicWorkerParams params;
    params.minSizeK = stored.minSizeK;
    params.maxSizeK = stored.maxSizeK;
    params.threadCount = stored.threadCount;
    params.timeoutSec = stored.timeoutSec;
    params.retryWaitSeconds = options.retryWaitSeconds;
    params.singleWorkerPauseMs = options.singleWorkerPauseMs;
    return params;
}

} // namespace

QList<qint32> SelectedAlbums(const GridOps &grid, const AlbumViewState &view, int albumCount)
{
    QList<qint32> selection;
    const auto valid = [albumCount](qint32 index) { return index >= 0 && index < albumCount; };
    if (!view.thumbMode) {
        for (int row = grid.NextSelectedRow(grid.FixedRowCount() - 1); row >= 0;
             row = grid.NextSelectedRow(row)) {
            const qint32 index = grid.GetCellData(row, 0);
            if (valid(index))
                selection.append(index);
        }
        return selection;
    }
    int visited = 0;
    for (int row = grid.FixedRowCount(); row < grid.RowCount(); ++row) {
        for (int col = 0; col < grid.ColumnCount(); ++col, ++visited) {
            if (!grid.IsCellSelected(row, col) || visited >= albumCount)
                continue;
            const qint32 index = grid.GetCellData(row, col);
            if (valid(index))
                selection.append(index);
        }
    }
    return selection;
}

void EnterDownState(GleanerState &state, WindowPort &window)
{
    MarkAlbumRunning(state);
    window.SetControlText(IDC_DOWNLOAD, QString::fromUtf16(kStopDownloadText));
    for (int id : kLockedControls)
        window.EnableControl(id, false);
}

void LeaveDownState(GleanerState &state, WindowPort &window)
{
    state.downState.store(DOWN_IDLE);
    window.SetControlText(IDC_DOWNLOAD, QString::fromUtf16(kDownloadText));
    for (int id : kLockedControls)
        window.EnableControl(id, true);
    window.SetControlText(IDC_ALBUM_STATUS, QString::fromUtf16(kDownloadDoneText));
    window.SetControlText(IDC_PIC_STATUS, QString());
}

namespace {

// The window as an album's job-adding step sees it: the two status lines are held back until
// the album is the one in hand, so that the status lines read album after album as in a walk
// one album at a time; every other call goes straight to the window. Run thread only.
class HeldStatusWindow : public WindowPort {
public:
    struct Text {
        int id = 0;
        QString text;
    };

    explicit HeldStatusWindow(WindowPort &window) : window_(window) {}

    QString ControlText(int id) override { return window_.ControlText(id); }
    void SetControlText(int id, const QString &text) override
    {
        if (id == IDC_ALBUM_STATUS || id == IDC_PIC_STATUS)
            held.push_back(Text{id, text});
        else
            window_.SetControlText(id, text);
    }
    bool IsControlEnabled(int id) override { return window_.IsControlEnabled(id); }
    void EnableControl(int id, bool enabled) override { window_.EnableControl(id, enabled); }
    bool IsControlShown(int id) override { return window_.IsControlShown(id); }
    void ShowControl(int id, bool shown) override { window_.ShowControl(id, shown); }
    bool IsChecked(int id) override { return window_.IsChecked(id); }
    void SetChecked(int id, bool checked) override { window_.SetChecked(id, checked); }
    void AppendHistory(int id, const QString &text) override { window_.AppendHistory(id, text); }
    QStringList History(int id) override { return window_.History(id); }
    void MessageBox(const QString &text) override { window_.MessageBox(text); }
    GridOps &Grid() override { return window_.Grid(); }
    void OpenFolder(const QString &path) override { window_.OpenFolder(path); }
    void PicturesDone(int seconds, int jobCount) override
    {
        window_.PicturesDone(seconds, jobCount);
    }

    std::vector<Text> held;

private:
    WindowPort &window_;
};

// One selected album on its way through the run. Created when its post page is queued, dropped
// after its commit (or at the end of a stopped run). The fields under "shared" are written by
// the worker tasks and read by the run thread, both under the pipeline's mutex; everything else
// belongs to the run thread. The job list is written only by the run thread, before the
// album's pictures are queued and after they have all ended.
struct AlbumInFlight {
    int position = 0; // 0-based place in the selection
    qint32 albumIndex = 0;
    bool applied = false; // jobs added (or none to add)
    bool picturesQueued = false;
    ST_DOWNJOBLIST jobs;
    std::chrono::steady_clock::time_point picturesStarted;
    bool shown = false;     // its held status texts have been shown
    bool committed = false; // figures, notice and fixes done (the marker may still be on its way)
    int lastShown = 0;      // the finished count shown last
    std::unique_ptr<HeldStatusWindow> held;
    // shared
    bool pageRead = false;
    QStringList addresses;
    int ended = 0; // picture tasks that ended (run or dropped)
    int done = 0;  // pictures tried
    int saved = 0;
    int failed = 0;
    bool cut = false;           // a picture was cut off or never started because of a stop
    bool markerPending = false; // its marker is being written by a worker
};

// The run's albums between "post page queued" and "committed", in selection order, with the
// workers that read their post pages and fetch their pictures.
//
// Order rules (what makes the overlapped run store exactly what the album-by-album walk
// stores): jobs are added on the run thread strictly in selection order; an album whose folder
// is the folder of an earlier album whose pictures are not committed yet waits for that commit
// (so markers read, files overwritten, name lists and fixes in a shared folder happen in album
// order); the marker, the fixes and the completion notice are done strictly in selection order.
class AlbumPipeline {
public:
    AlbumPipeline(GleanerState &state, WindowPort &window, const DownRunOptions &options,
                  DownRunStatus &status, const PicWorkerParams &params,
                  const QList<qint32> &selection, const QString &root)
        : state_(state), window_(window), options_(options), status_(status), params_(params),
          selection_(selection), root_(root), lastAlbumFolder_(root)
    {
    }

    // Runs every album of the selection (or up to a stop); returns after every worker has been
    // joined.
    void Run();

    qint64 Total() const { return total_; }
    const QString &LastAlbumFolder() const { return lastAlbumFolder_; }

private:
    // RequestStop sets stopFlag only after DOWN_STOP, which nothing overwrites while the
    // pipeline runs: the state alone says it.
    bool Stopped() const { return StopPending(state_); }
    quint16 OptionBits() const { return RunOptionBits(state_, options_); }
    NamingContext Naming(qint32 albumIndex) const;
    void Open(RunWorkers &workers);
    bool ApplyNext(RunWorkers &workers);
    bool FolderBusy(const AlbumInFlight &album) const;
    void Apply(AlbumInFlight &album, RunWorkers &workers);
    void QueuePictures(AlbumInFlight &album, RunWorkers &workers);
    bool Finished(const AlbumInFlight &album) const; // under mutex_
    void Commit(AlbumInFlight &album);
    void ShowAlbum(AlbumInFlight &album);
    void ShowProgress(AlbumInFlight &album);

    GleanerState &state_;
    WindowPort &window_;
    const DownRunOptions &options_;
    DownRunStatus &status_;
    const PicWorkerParams params_;
    const QList<qint32> &selection_;
    const QString root_;
    QString lastAlbumFolder_;
    qint64 total_ = 0;
    qsizetype next_ = 0;         // next selection position to open
    int picturesPending_ = 0;    // albums with queued pictures not yet committed
    RunWorkers *disk_ = nullptr; // the marker writers, while Run goes

    std::deque<std::unique_ptr<AlbumInFlight>> albums_;
    std::mutex mutex_;
    std::condition_variable changed_;
    quint64 changes_ = 0; // under mutex_: bumped by every task that ends
    // Folder names (without "/") of the albums opened so far: no two albums share one. Run
    // thread only.
    QSet<QString> albumFolders_;
    std::atomic<bool> writeErrorShown_{false};
};

NamingContext AlbumPipeline::Naming(qint32 albumIndex) const
{
    NamingContext naming;
    naming.naming = state_.settings.GetNaming(state_.siteKind.load());
    naming.selectedCount = static_cast<qint32>(selection_.size());
    naming.albumCount = state_.albumList.Count();
    naming.blogFolder = state_.BlogFolder();
    naming.album = state_.albumList.At(albumIndex);
    return naming;
}

// Queues the post page of the next album of the selection.
void AlbumPipeline::Open(RunWorkers &workers)
{
    auto album = std::make_unique<AlbumInFlight>();
    album->position = static_cast<int>(next_);
    album->albumIndex = selection_.at(next_++);
    AlbumInFlight *raw = album.get();
    albums_.push_back(std::move(album));

    const ST_PERLISTRECORD record = state_.albumList.At(raw->albumIndex);
    if (state_.siteKind.load() != SITE_KIND_LOFTER || record.listIndex < 0) {
        raw->pageRead = true; // nothing to read: the album adds no job
        return;
    }
    const std::function<QStringList(const QString &)> pictures = options_.postPictures;
    workers.Post([this, raw, url = record.postUrl, pictures](CUrlSource *source) {
        QStringList addresses;
        QString page;
        if (source && ReadPostPage(*source, url, page))
            addresses = pictures ? pictures(page) : LofterPostPictures(page);
        {
            std::lock_guard lock(mutex_);
            raw->addresses = std::move(addresses);
            raw->pageRead = true;
            ++changes_;
        }
        changed_.notify_one();
    });
}

bool AlbumPipeline::FolderBusy(const AlbumInFlight &album) const
{
    const QString folder = root_ + MakeAlbumFolderName(Naming(album.albumIndex));
    for (const auto &earlier : albums_) {
        if (earlier.get() == &album)
            break;
        if (earlier->picturesQueued &&
            earlier->jobs.albumFolder.compare(folder, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// Adds the jobs of the first album not yet applied, when its page has been read and its folder
// is free. False when there is none to apply now.
bool AlbumPipeline::ApplyNext(RunWorkers &workers)
{
    if (Stopped())
        return false;
    for (auto &album : albums_) {
        if (album->applied)
            continue;
        {
            std::lock_guard lock(mutex_);
            if (!album->pageRead)
                return false;
        }
        if (FolderBusy(*album))
            return false;
        Apply(*album, workers);
        return true;
    }
    return false;
}

void AlbumPipeline::Apply(AlbumInFlight &album, RunWorkers &workers)
{
    album.applied = true;
    album.jobs.rootFolder = root_;
    album.jobs.StartAlbum();
    MarkAlbumRunning(state_);
    album.held = std::make_unique<HeldStatusWindow>(window_);
    HeldStatusWindow &window = *album.held;
    window.SetControlText(IDC_ALBUM_STATUS,
                          QString::asprintf(kAlbumProgressFormat, album.position + 1,
                                            static_cast<int>(selection_.size())));
    window.SetControlText(IDC_PIC_STATUS, QString::fromUtf16(kAlbumStartText));

    DownAlbumContext ctx{state_, window,        album.jobs, options_, Naming(album.albumIndex),
                         {},     &albumFolders_};
    const int kind = state_.siteKind.load();
    if (kind > SITE_KIND_LOFTER || kind < 0)
        window.MessageBox(QString::fromLatin1(kMsgBadListType));
    else if (kind == SITE_KIND_LOFTER)
        AddPostPictures(ctx, album.addresses, album.albumIndex);
    album.addresses.clear();
    lastAlbumFolder_ = album.jobs.albumFolder;

    if (album.jobs.Count() < 1 || StopPending(state_))
        return;
    total_ += album.jobs.Count();
    const ST_PERLISTRECORD record = state_.albumList.At(album.albumIndex);
    if (OptionBits() & OPT_URL_LIST_ONLY) {
        WriteUrlList(AlbumRecordPath(album.jobs.albumFolder, record.name, QStringLiteral(".lst")),
                     album.jobs);
        return;
    }
    window.SetControlText(IDC_PIC_STATUS, QString::fromUtf16(kPicturesStartedText));
    QueuePictures(album, workers);
}

void AlbumPipeline::QueuePictures(AlbumInFlight &album, RunWorkers &workers)
{
    album.picturesQueued = true;
    album.picturesStarted = std::chrono::steady_clock::now();
    ++picturesPending_;
    status_.workersActive.store(1);
    const ST_DOWNJOBLIST *jobs = &album.jobs;
    AlbumInFlight *raw = &album;
    for (qsizetype job = 0; job < album.jobs.Count(); ++job) {
        const int pause = params_.threadCount == 1 && job > 0 ? params_.singleWorkerPauseMs : 0;
        workers.Post(
            [this, raw, jobs, job](CUrlSource *source) {
                const auto stopped = [this] { return Stopped(); };
                // A task dropped without a stop (no thread) counts as a failed picture.
                const bool run = source || !Stopped();
                PictureFault fault;
                const bool ok =
                    source && FetchPicture(*source, *jobs, job, params_, stopped, &fault);
                // The first picture of the run that cannot be written (a full disk, no
                // permission) says why, once.
                if (!ok && fault.fileError != 0 && !writeErrorShown_.exchange(true))
                    window_.MessageBox(WriteErrorText(JobFilePath(*jobs, job), fault.fileError));
                const bool cut = !run || Stopped();
                // The first picture that the network failed keeps its reason for the front
                // end's summary; a stop is no failure of the network.
                if (!ok && !cut && fault.fileError == 0 && fault.failure.Failed() &&
                    fault.failure.kind != NetFailureKind::Stopped)
                    status_.NoteFirstPictureFault(fault);
                {
                    std::lock_guard lock(mutex_);
                    ++raw->ended;
                    if (run) {
                        ++raw->done;
                        ++(ok ? raw->saved : raw->failed);
                    }
                    raw->cut = raw->cut || cut;
                    ++changes_;
                }
                changed_.notify_one();
            },
            pause);
    }
}

bool AlbumPipeline::Finished(const AlbumInFlight &album) const
{
    return album.applied && (!album.picturesQueued || album.ended >= album.jobs.Count());
}

// The end of an album whose pictures have all ended: figures, completion notice, marker (only
// when no picture of it was cut off or left unstarted by a stop), fixes.
void AlbumPipeline::Commit(AlbumInFlight &album)
{
    album.committed = true;
    if (!album.jobs.Count())
        return;
    bool cut = false;
    bool failedAny = false;
    if (album.picturesQueued) {
        {
            std::lock_guard lock(mutex_);
            status_.picturesSaved.fetch_add(album.saved);
            status_.picturesFailed.fetch_add(album.failed);
            cut = album.cut;
            failedAny = album.failed > 0;
        }
        const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(
            std::chrono::steady_clock::now() - album.picturesStarted);
        window_.PicturesDone(static_cast<int>(seconds.count()),
                             static_cast<int>(album.jobs.Count()));
        if (--picturesPending_ == 0)
            status_.workersActive.store(0);
    } else {
        return; // URL list only, or stopped before its pictures: no marker, no fix
    }
    // The marker says "downloaded": an album with a picture that failed (a full disk, a broken
    // connection) is not, and "skip downloaded" must not pass it by next time.
    if (!cut && !failedAny) {
        // The marker's flush to disk takes a while: a disk thread writes it while the run goes
        // on (also after a stop).
        // Until it is written the album stays in flight, so no later album of that folder
        // starts.
        album.markerPending = true;
        AlbumInFlight *raw = &album;
        disk_->Post([this, raw, url = album.jobs.urls.at(0),
                     folder = album.jobs.albumFolder](CUrlSource *) {
            WriteFolderMarker(url, folder);
            {
                std::lock_guard lock(mutex_);
                raw->markerPending = false;
                ++changes_;
            }
            changed_.notify_one();
        });
    }
    if (OptionBits() & OPT_FIX_FORMAT)
        FixPicFormats(album.jobs);
    if (OptionBits() & OPT_FIX_ORDER)
        FixPicOrder(album.jobs);
}

// Makes `album`, the oldest one not committed, the one in hand once its jobs have been added:
// its held status texts are shown in order, then its picture count becomes the figure.
void AlbumPipeline::ShowAlbum(AlbumInFlight &album)
{
    if (!album.applied || album.shown)
        return;
    album.shown = true;
    status_.SetAlbumFolder(album.jobs.albumFolder);
    status_.album.store(album.position + 1);
    status_.albums.store(static_cast<int>(selection_.size()));
    status_.picturesDone.store(0);
    // Every text is held before the album's pictures are queued, so it goes with no total.
    status_.picturesTotal.store(0);
    for (const HeldStatusWindow::Text &text : album.held->held)
        window_.SetControlText(text.id, text.text);
    status_.picturesTotal.store(album.picturesQueued ? static_cast<int>(album.jobs.Count()) : 0);
    album.held.reset();
}

// "已下载%d/%d......" for the album in hand whenever its finished count moves (not after a stop).
void AlbumPipeline::ShowProgress(AlbumInFlight &album)
{
    if (!album.shown || !album.picturesQueued || Stopped())
        return;
    int done = 0;
    {
        std::lock_guard lock(mutex_);
        done = album.done;
    }
    if (done == album.lastShown)
        return;
    album.lastShown = done;
    status_.picturesDone.store(done);
    window_.SetControlText(
        IDC_PIC_STATUS, QString::asprintf(kPicturesProgressFormat, done, int(album.jobs.Count())));
}

void AlbumPipeline::Run()
{
    const unsigned threads = params_.threadCount; // 1 to 15 (WorkerParams)
    // Albums between "page queued" and "committed": enough to keep every worker busy, few
    // enough that memory stays flat whatever the selection's size.
    const size_t ahead = threads == 1 || options_.albumByAlbum ? 1 : size_t(threads) * 2 + 2;
    RunWorkers workers(threads, &state_.cookies, [this] { return Stopped(); });
    // Markers are flushed to disk by threads of their own, so that no request slot waits on
    // the disk. Declared after `workers`, so joined before them.
    RunWorkers disk(2, nullptr, {});
    disk_ = &disk;
    quint64 seen = 0;
    for (;;) {
        bool progressed = true;
        while (progressed) {
            progressed = false;
            while (!Stopped() && albums_.size() < ahead && next_ < selection_.size()) {
                Open(workers);
                progressed = true;
            }
            while (ApplyNext(workers))
                progressed = true;
            // Commits in selection order, each album shown as the one in hand first.
            for (auto &album : albums_) {
                if (album->committed)
                    continue;
                ShowAlbum(*album);
                {
                    std::lock_guard lock(mutex_);
                    if (!Finished(*album))
                        break;
                }
                ShowProgress(*album);
                Commit(*album);
                progressed = true;
            }
            while (!albums_.empty() && albums_.front()->committed) {
                {
                    std::lock_guard lock(mutex_);
                    if (albums_.front()->markerPending)
                        break;
                }
                albums_.pop_front();
                progressed = true;
            }
        }
        for (auto &album : albums_) {
            if (!album->committed) {
                ShowProgress(*album);
                break;
            }
        }
        const bool anyApplied = !albums_.empty() && albums_.front()->applied;
        if (albums_.empty() && next_ >= selection_.size())
            break;
        if (Stopped() && !anyApplied)
            break; // what is left was never applied: nothing of it is stored
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return changes_ != seen; });
        seen = changes_;
    }
    // Leaving drops the tasks not started and joins the workers (post pages still in flight
    // after a stop are cut off by the abort check).
}

} // namespace

DownEnd DownAlbumsFunc(GleanerState &state, WindowPort &window, const DownRunOptions &options,
                       DownRunStatus &status)
{
    QString root = window.ControlText(IDC_SAVE_PATH).trimmed();
    if (root.isEmpty()) {
        window.MessageBox(QString::fromUtf16(kMsgNoSavePath));
        state.downState.store(DOWN_IDLE);
        return DownEnd::NoSavePath;
    }
    if (!root.endsWith(QLatin1Char('/')))
        root += QLatin1Char('/');
    root += state.BlogFolder() + state.SubFolder();
    if (!MakeFolderPath(root, window)) {
        window.MessageBox(QString::fromUtf16(kMsgBadSavePath));
        state.downState.store(DOWN_IDLE);
        return DownEnd::FolderFailed;
    }
    SetFolderTimes(root, QDateTime::currentSecsSinceEpoch());
    SweepTempFiles(root); // what a run killed while writing here left behind
    EnterDownState(state, window);
    status.SetAlbumFolder(root);

    const PicWorkerParams params = WorkerParams(state, options);
    const QList<qint32> selection =
        SelectedAlbums(window.Grid(), state.View(), state.albumList.Count());
    state.albumList.selectedCount.store(static_cast<qint32>(selection.size()));

    DownEnd end = DownEnd::Completed;
    if (selection.isEmpty()) {
        window.MessageBox(QString::fromUtf16(kMsgNoAlbumSelected));
        end = DownEnd::NoAlbumSelected;
    }
    AlbumPipeline pipeline(state, window, options, status, params, selection, root);
    pipeline.Run();

    if (StopPending(state))
        end = DownEnd::Stopped;
    LeaveDownState(state, window);
    if (pipeline.Total() > 0 && (RunOptionBits(state, options) & OPT_OPEN_FOLDER))
        window.OpenFolder(pipeline.LastAlbumFolder());
    return end;
}
