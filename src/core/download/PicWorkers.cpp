#include "download/PicWorkers.h"

#include "download/DownTexts.h"
#include "download/SafeNames.h"
#include "net/CUrlRequest.h"
#include "net/CUrlSource.h"
#include "window/ControlIds.h"
#include "window/WindowPort.h"

#include <QFileInfo>

#include <cstring>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <system_error>
#include <utility>
#include <vector>

namespace {

bool Requested(const std::function<bool()> &check)
{
    return check && check();
}

// Sleeps `ms` in short steps, returning early once a stop is requested.
void PauseUnlessStopped(int ms, const std::function<bool()> &stopRequested)
{
    using namespace std::chrono;
    const auto end = steady_clock::now() + milliseconds(ms);
    while (!Requested(stopRequested)) {
        const auto left = duration_cast<milliseconds>(end - steady_clock::now());
        if (left <= milliseconds(0))
            return;
        std::this_thread::sleep_for(std::min(left, milliseconds(50)));
    }
}

} // namespace

RunWorkers::RunWorkers(unsigned maxThreads, CookieStore *cookies,
                       std::function<bool()> stopRequested)
    : maxThreads_(maxThreads), cookies_(cookies), stopRequested_(std::move(stopRequested))
{
}

RunWorkers::~RunWorkers()
{
    std::deque<Item> dropped;
    {
        std::lock_guard lock(mutex_);
        closing_ = true;
        dropped.swap(queue_);
    }
    wake_.notify_all();
    for (Item &item : dropped)
        item.task(nullptr);
    for (std::thread &thread : threads_)
        thread.join();
}

int RunWorkers::Threads() const
{
    std::lock_guard lock(mutex_);
    return static_cast<int>(threads_.size());
}

void RunWorkers::Post(Task task, int pauseMs, bool first)
{
    std::unique_lock lock(mutex_);
    if (first)
        queue_.push_front(Item{std::move(task), pauseMs});
    else
        queue_.push_back(Item{std::move(task), pauseMs});
    if (std::cmp_greater(queue_.size(), idle_) && threads_.size() < maxThreads_) {
        try {
            threads_.emplace_back([this] { Work(); });
        } catch (const std::system_error &) {
            // Fewer threads than wanted: the ones there take the task. With none at all it is
            // dropped.
            if (threads_.empty()) {
                Item item = std::move(first ? queue_.front() : queue_.back());
                if (first)
                    queue_.pop_front();
                else
                    queue_.pop_back();
                lock.unlock();
                item.task(nullptr);
                return;
            }
        }
    }
    lock.unlock();
    wake_.notify_one();
}

void RunWorkers::Work()
{
    CUrlSource source(cookies_);
    if (stopRequested_)
        source.SetAbortCheck(stopRequested_);
    for (;;) {
        Item item;
        {
            std::unique_lock lock(mutex_);
            ++idle_;
            wake_.wait(lock, [this] { return closing_ || !queue_.empty(); });
            --idle_;
            if (queue_.empty())
                return;
            item = std::move(queue_.front());
            queue_.pop_front();
        }
        if (item.pauseMs > 0)
            PauseUnlessStopped(item.pauseMs, stopRequested_);
        item.task(Requested(stopRequested_) ? nullptr : &source);
    }
}

QString WriteErrorText(const QString &path, int error)
{
    char buffer[256];
    const char *reason = strerror_r(error, buffer, sizeof buffer);
    return QString::asprintf(kMsgWriteFailedFormat, qUtf8Printable(path),
                             qUtf8Printable(QString::fromLocal8Bit(reason)));
}

bool FetchPicture(CUrlSource &source, const ST_DOWNJOBLIST &jobs, qsizetype jobIndex,
                  const PicWorkerParams &params, const std::function<bool()> &shouldAbort,
                  PictureFault *fault)
{
    if (fault)
        *fault = PictureFault{};
    const QString target = JobFilePath(jobs, jobIndex);
    if (target.isEmpty() || jobIndex >= jobs.urls.size())
        return false;

    const QString &address = jobs.urls.at(jobIndex);
    const qsizetype cut = address.indexOf(QLatin1String("\r\n"));
    const QString first = cut < 0 ? address : address.left(cut);
    const QString fallback = cut < 0 ? QString() : address.mid(cut + 2);

    CUrlRequest request(QString(), QString(), 20000);
    request.readTimeoutMs = params.timeoutSec * 1000;
    if (!jobs.headers.isEmpty() && jobIndex < jobs.headers.size())
        request.headers = jobs.headers.at(jobIndex);
    request.minSizeK = static_cast<std::int32_t>(std::min<quint32>(params.minSizeK, INT32_MAX));
    request.maxSizeK = static_cast<std::int32_t>(std::min<quint32>(params.maxSizeK, INT32_MAX));
    request.targetFile = target;
    request.tries = 2;
    request.retryWaitSeconds = static_cast<std::uint8_t>(std::min(params.retryWaitSeconds, 255u));
    request.url = first;

    bool ok = source.Request(request, REQ_ALLOW_CACHE_WRITE | REQ_ALLOW_CACHE_READ);
    // A first address that failed, or answered without a body, hands over to the fallback.
    if ((!ok || source.BodySize() < 1) && !fallback.isEmpty() && !Requested(shouldAbort)) {
        request.url = fallback;
        ok = source.Request(request, REQ_ALLOW_CACHE_WRITE | REQ_ALLOW_CACHE_READ);
    }
    // The engine answers true for a folder that does not exist (nothing written): only a file
    // on disk counts.
    const bool saved = ok && QFileInfo(target).isFile();
    if (fault && !saved) {
        fault->address = request.url;
        fault->failure = source.LastFailure();
        fault->fileError = source.FileError();
    }
    return saved;
}

void DownPicFunc(PicBatch &batch)
{
    batch.result = PicBatchResult{};
    const ST_DOWNJOBLIST &jobs = *batch.jobs;
    const qsizetype n = jobs.Count();
    batch.result.jobs = static_cast<int>(n);
    const qsizetype t = std::min<qsizetype>(batch.params.threadCount, n);
    if (t <= 0)
        return;

    if (batch.workersActive)
        batch.workersActive->store(1);
    const auto started = std::chrono::steady_clock::now();

    // Counted under `mutex` by the tasks; the manager sleeps on `endedCv` until `ended` moves.
    std::mutex mutex;
    std::condition_variable endedCv;
    int ended = 0;
    int done = 0;
    int saved = 0;
    int failed = 0;
    {
        RunWorkers workers(static_cast<unsigned>(t), batch.cookies, batch.stopRequested);
        for (qsizetype job = 0; job < n; ++job) {
            const int pause =
                batch.params.threadCount == 1 && job > 0 ? batch.params.singleWorkerPauseMs : 0;
            workers.Post(
                [&, job](CUrlSource *source) {
                    // A task dropped without a stop (no thread) counts as a failed picture.
                    const bool run = source || !Requested(batch.stopRequested);
                    PictureFault fault;
                    const bool ok = source && FetchPicture(*source, jobs, job, batch.params,
                                                           batch.stopRequested, &fault);
                    if (!ok && fault.fileError != 0 && batch.window && batch.writeErrorShown &&
                        !batch.writeErrorShown->exchange(true))
                        batch.window->MessageBox(
                            WriteErrorText(JobFilePath(jobs, job), fault.fileError));
                    {
                        std::lock_guard lock(mutex);
                        ++ended;
                        if (run) {
                            ++done;
                            ++(ok ? saved : failed);
                        }
                    }
                    endedCv.notify_one();
                },
                pause);
        }

        int seen = 0;
        int lastShown = static_cast<int>(n) + 1;
        for (;;) {
            int shown = 0;
            {
                std::unique_lock lock(mutex);
                endedCv.wait(lock, [&] { return ended != seen; });
                seen = ended;
                shown = done;
            }
            if (Requested(batch.stopRequested)) {
                batch.result.stopped = true;
                break;
            }
            const bool finalPass = seen >= n;
            if ((shown != lastShown || finalPass) && batch.picturesDone)
                batch.picturesDone->store(shown);
            if ((shown != lastShown || finalPass) && batch.window) {
                batch.window->SetControlText(
                    IDC_PIC_STATUS, QString::asprintf(kPicturesProgressFormat, shown, int(n)));
                lastShown = shown;
            }
            if (finalPass)
                break;
        }
        // Leaving the scope drops what was not started and joins the workers: none outlives
        // this album.
    }
    batch.result.saved = saved;
    batch.result.failed = failed;

    if (batch.window) {
        const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(
            std::chrono::steady_clock::now() - started);
        batch.window->PicturesDone(static_cast<int>(seconds.count()), static_cast<int>(n));
    }
    if (batch.workersActive)
        batch.workersActive->store(0);
}

std::thread StartDownPicFunc(PicBatch &batch, std::atomic<std::uint8_t> &stopFlag)
{
    stopFlag.store(0);
    try {
        return std::thread([&batch] { DownPicFunc(batch); });
    } catch (const std::system_error &) {
        return std::thread();
    }
}
