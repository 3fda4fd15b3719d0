#pragma once

// The picture workers: a fixed set of worker threads for a run (RunWorkers), each keeping one
// HTTP engine, and so its connections, from one request to the next; and one picture fetch
// (FetchPicture), which the download run queues on them.
//
// Every picture goes through JobFilePath: a job whose entry is not safe is counted as failed
// without a request. A picture that fails (network, time-out, size limits, stop) leaves no file
// and no partial file.

#include "download/DownJobList.h"
#include "net/NetFailure.h"

#include <QtGlobal>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

class CookieStore;
class CUrlSource;

// The download parameters the workers of a run read, copied at the start of the run.
struct PicWorkerParams {
    quint32 minSizeK = 0;    // KiB; 0 = no lower limit
    quint32 maxSizeK = 0;    // KiB; 0 = no upper limit
    quint32 threadCount = 5; // worker slots, 1 to 15 in a run
    quint32 timeoutSec = 30; // read time-out: the longest wait for data
    unsigned retryWaitSeconds = 1;
    int singleWorkerPauseMs = 2000; // pause before each further picture when threadCount is 1
};

// Up to `maxThreads` worker threads that run queued tasks in queue order. A thread is started
// only when a task is queued and no idle worker is left to take it, so a run never has more
// threads than it can keep busy; each thread keeps its CUrlSource (given `cookies` and the
// abort check `stopRequested`) for its whole life.
//
// Threads: Post is called by the owner's thread (one at a time); tasks run on the workers. The
// destructor drops the tasks still queued (each is called with null, on the owner's thread),
// waits for the running ones, and joins every worker. Tasks must not Post.
class RunWorkers {
public:
    // The worker's engine, or null when the task is dropped without running: a stop came
    // before it started, or no worker thread could be started at all.
    using Task = std::function<void(CUrlSource *source)>;

    RunWorkers(unsigned maxThreads, CookieStore *cookies, std::function<bool()> stopRequested);
    ~RunWorkers();
    RunWorkers(const RunWorkers &) = delete;
    RunWorkers &operator=(const RunWorkers &) = delete;

    // Queues `task` at the end. With `pauseMs` > 0 the worker that takes it first waits that
    // long (in 50 ms steps; a stop ends the wait and drops the task).
    void Post(Task task, int pauseMs = 0);

private:
    struct Item {
        Task task;
        int pauseMs = 0;
    };
    void Work();

    const unsigned maxThreads_;
    CookieStore *const cookies_;
    const std::function<bool()> stopRequested_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Item> queue_;
    int idle_ = 0;
    bool closing_ = false;
    std::vector<std::thread> threads_;
};

// Why a fetch left no picture: the address tried last, what the engine said of that attempt
// (kind None when it made none, e.g. a job without a file name), and the errno of a failure
// to write the file (0 when none).
struct PictureFault {
    QString address;
    NetFailure failure;
    int fileError = 0;
};

// Job `jobIndex` of `jobs` with `source`: two tries per address (the part after the first CR LF
// of the job's address is tried when the first part fails or yields no body), the reply written
// whole to the job's file. True when the file was written. The source's abort check cuts the
// transfer off; `shouldAbort` (may be null) keeps the fallback from starting after a stop.
// `fault`, when given, says why when the answer is false (and is cleared when it is true).
bool FetchPicture(CUrlSource &source, const ST_DOWNJOBLIST &jobs, qsizetype jobIndex,
                  const PicWorkerParams &params, const std::function<bool()> &shouldAbort,
                  PictureFault *fault = nullptr);

// The message shown when the picture file `path` cannot be written for the reason `error` (an
// errno value).
QString WriteErrorText(const QString &path, int error);
