/*
 * Runs a download's picture fetches on a small pool of threads, and performs one fetch. Post
 * queues a task and starts a new thread only when the queue is longer than the number of idle
 * workers. Each thread, in Work, builds one CUrlSource and takes tasks in queue order; it pauses
 * when a task asks for it, and passes null instead of its source once a stop is requested. The
 * destructor closes the pool, calls every task still queued with null and joins the threads.
 * FetchPicture turns one job into a CUrlRequest, can try a fallback address, and fills a
 * PictureFault when no file is left on disk.
 */
#include "download/PicWorkers.h"

#include "download/DownTexts.h"
#include "download/SafeNames.h"
#include "net/CUrlRequest.h"
#include "net/CUrlSource.h"

#include <QFileInfo>

#include <cstring>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <deque>
#include <mutex>
#include <system_error>
#include <utility>
#include <vector>

namespace {

// An empty check means no stop can ever be requested, so it answers false without calling
// anything.
bool Requested(const std::function<bool()> &check)
{
    return check && check();
}

// Sleeps `ms` in short steps, returning early once a stop is requested.
void PauseUnlessStopped(int ms, const std::function<bool()> &stopRequested)
{
    using namespace std::chrono;
    // The wait goes in steps of at most 50 ms, so a stop ends it within about that long. For
    // example, 120 ms is slept as 50, 50 and 20.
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
        // The queue is emptied under the lock before the workers wake. Each worker then finds
        // closing_ set with nothing queued and returns, and the dropped tasks are called here,
        // outside the lock.
        dropped.swap(queue_);
    }
    wake_.notify_all();
    for (Item &item : dropped)
        item.task(nullptr);
    for (std::thread &thread : threads_)
        thread.join();
}

void RunWorkers::Post(Task task, int pauseMs)
{
    std::unique_lock lock(mutex_);
    queue_.push_back(Item{std::move(task), pauseMs});
    // For example, with two tasks queued and one idle worker, 2 > 1, so a thread is started if
    // fewer than maxThreads_ exist. With two idle workers, no thread is started.
    if (std::cmp_greater(queue_.size(), idle_) && threads_.size() < maxThreads_) {
        try {
            threads_.emplace_back([this] { Work(); });
        } catch (const std::system_error &) {
            // Fewer threads than wanted: the ones there take the task. With none at all it is
            // dropped.
            if (threads_.empty()) {
                Item item = std::move(queue_.back());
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
            // idle_ counts the threads parked in this wait. Post compares it with the queue length
            // to decide whether another thread is needed.
            wake_.wait(lock, [this] { return closing_ || !queue_.empty(); });
            --idle_;
            // The queue is empty here only when the pool is closing, because otherwise the wait
            // needs a queued task to end.
            if (queue_.empty())
                return;
            item = std::move(queue_.front());
            queue_.pop_front();
        }
        if (item.pauseMs > 0)
            PauseUnlessStopped(item.pauseMs, stopRequested_);
        // A stop that comes during the pause, or before the task starts, drops the task by passing
        // null instead of the source.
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
    // JobFilePath answers empty for a negative index or an unsafe entry. The second test keeps
    // urls.at in range when urls is shorter than fileNames.
    if (target.isEmpty() || jobIndex >= jobs.urls.size())
        return false;

    const QString &address = jobs.urls.at(jobIndex);
    // Example: "a\r\nb" gives cut 1, first "a" and fallback "b" (from cut + 2 = 3). Text without
    // CR LF gives the whole address and no fallback.
    const qsizetype cut = address.indexOf(QLatin1String("\r\n"));
    const QString first = cut < 0 ? address : address.left(cut);
    const QString fallback = cut < 0 ? QString() : address.mid(cut + 2);

    CUrlRequest request(QString(), QString(), 20000);
    request.readTimeoutMs = params.timeoutSec * 1000;
    if (!jobs.headers.isEmpty() && jobIndex < jobs.headers.size())
        request.headers = jobs.headers.at(jobIndex);
    // The unsigned limits are capped at INT32_MAX so the cast never turns them negative.
    // retryWaitSeconds is capped at 255 to fit its byte.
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
        // request.url holds the address tried last: the fallback when one was tried, otherwise the
        // first address.
        fault->address = request.url;
        fault->failure = source.LastFailure();
        fault->fileError = source.FileError();
    }
    return saved;
}
