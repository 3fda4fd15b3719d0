// The picture workers and the picture fetch, driven directly with job lists of many pictures as
// the download run queues them: the number of workers in flight, the single-worker pause, the
// read time-out, the fallback address, the size limits, unsafe names and the stop.

#include "download/PicWorkers.h"
#include "FakeLofter.h"
#include "QtPrint.h"
#include "TestFiles.h"
#include "WaitFor.h"
#include "download/PicFixes.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/stat.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

using testsupport::FakeLofter;
using testsupport::PictureBytes;
using testsupport::PictureSpec;
using testsupport::ReadAll;

namespace {

PictureSpec Picture(int seed, std::int64_t bytes = 0)
{
    PictureSpec spec;
    spec.seed = seed;
    spec.byteSize = bytes;
    return spec;
}

class PicWorkersTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        jobs.rootFolder = dir.path() + QStringLiteral("/");
        jobs.StartAlbum();
        params.threadCount = 5;
        params.timeoutSec = 10;
        params.retryWaitSeconds = 0;
        params.singleWorkerPauseMs = 0;
    }

    // Job i fetches picture seed i into "<i>.jpg".
    void AddPictures(int count, std::int64_t bytes = 0)
    {
        for (int i = 0; i < count; ++i)
            jobs.Append(lofter.PictureUrl(Picture(i, bytes)), QStringLiteral("%1.jpg").arg(i),
                        QString());
    }

    // What became of the pictures: tried (ended with an engine, or dropped without a stop),
    // of those saved and failed. Pictures never started because of a stop count in none.
    struct Fetched {
        int done = 0;
        int saved = 0;
        int failed = 0;
    };

    // The album's jobs as the download run fetches them: each a task of one RunWorkers of
    // `params.threadCount` workers, in job order, with the one-worker pause before each further
    // picture, fetched by FetchPicture. Returns once every task ended, or once a stop is
    // requested and the pictures in flight were cut off; the workers are joined by then.
    Fetched FetchAll()
    {
        const std::function<bool()> stopRequested = [this] { return stop.load() != 0; };
        std::mutex mutex;
        std::condition_variable endedCv;
        qsizetype ended = 0;
        Fetched fetched;
        {
            RunWorkers workers(params.threadCount, nullptr, stopRequested);
            for (qsizetype job = 0; job < jobs.Count(); ++job) {
                const int pause =
                    params.threadCount == 1 && job > 0 ? params.singleWorkerPauseMs : 0;
                workers.Post(
                    [&, job](CUrlSource *source) {
                        const bool run = source || !stopRequested();
                        const bool ok =
                            source && FetchPicture(*source, jobs, job, params, stopRequested);
                        {
                            std::lock_guard lock(mutex);
                            ++ended;
                            if (run) {
                                ++fetched.done;
                                ++(ok ? fetched.saved : fetched.failed);
                            }
                        }
                        endedCv.notify_one();
                    },
                    pause);
            }
            std::unique_lock lock(mutex);
            endedCv.wait(lock, [&] { return ended >= jobs.Count() || stopRequested(); });
        } // drops the tasks not started (after a stop) and joins the workers
        return fetched;
    }

    QStringList Files() const
    {
        return QDir(jobs.albumFolder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }

    QTemporaryDir dir;
    FakeLofter lofter;
    ST_DOWNJOBLIST jobs;
    PicWorkerParams params;
    std::atomic<int> stop{0};
};

// Counts the requests in flight. Each request is held until `expected` requests are in flight
// at once (or a 20 s watchdog passes), so the maximum is reached whatever the timing; once it
// has been reached every request passes at once.
struct ConcurrencyProbe {
    std::mutex mutex;
    std::condition_variable reached;
    int expected = 0;
    int inFlight = 0;
    int maxInFlight = 0;
    bool released = false;

    void Hold()
    {
        std::unique_lock lock(mutex);
        maxInFlight = std::max(maxInFlight, ++inFlight);
        if (inFlight >= expected) {
            released = true;
            reached.notify_all();
        }
        reached.wait_for(lock, std::chrono::seconds(20), [this] { return released; });
        --inFlight;
    }
};

} // namespace

TEST_F(PicWorkersTest, WorkersInFlightNeverExceedTheThreadCount)
{
    struct Case {
        quint32 threads;
        int jobs;
        int expectedMax;
    };
    for (const Case c : {Case{5, 3, 3}, Case{15, 30, 15}, Case{2, 7, 2}}) {
        SCOPED_TRACE(c.threads);
        jobs.StartAlbum();
        auto probe = std::make_shared<ConcurrencyProbe>();
        probe->expected = c.expectedMax;
        for (int i = 0; i < c.jobs; ++i) {
            const QString path = QStringLiteral("/slow/%1_%2.jpg").arg(c.threads).arg(i);
            lofter.Serve("GET", path, [probe, i](const testsupport::RecordedRequest &) {
                probe->Hold();
                return testsupport::Reply{200, "image/jpeg", PictureBytes(Picture(i)), {}};
            });
            jobs.Append(lofter.Url(path), QStringLiteral("%1_%2.jpg").arg(c.threads).arg(i),
                        QString());
        }
        params.threadCount = c.threads;
        const Fetched fetched = FetchAll();
        {
            std::lock_guard lock(probe->mutex);
            EXPECT_EQ(probe->maxInFlight, c.expectedMax);
        }
        EXPECT_EQ(fetched.done, c.jobs);
        EXPECT_EQ(fetched.saved, c.jobs);
        EXPECT_EQ(fetched.failed, 0);
        for (int i = 0; i < c.jobs; ++i) {
            EXPECT_EQ(ReadAll(jobs.albumFolder + QStringLiteral("%1_%2.jpg").arg(c.threads).arg(i)),
                      PictureBytes(Picture(i)));
        }
    }
}

TEST_F(PicWorkersTest, OneWorkerFetchesInJobOrderWithThePauseBetween)
{
    AddPictures(3);
    params.threadCount = 1;
    params.singleWorkerPauseMs = 300;
    const Fetched fetched = FetchAll();
    const auto requests = lofter.Requests();
    ASSERT_EQ(requests.size(), 3u);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(QString::fromUtf8(requests[i].path), testsupport::PicturePath(Picture(i)));
    EXPECT_EQ(fetched.saved, 3);
    EXPECT_EQ(fetched.done, 3);
}

// No jobs fetch nothing; tasks that no worker thread takes are dropped, called without an
// engine, when the workers go.
TEST_F(PicWorkersTest, NoJobsOrNoWorkersDoNothing)
{
    EXPECT_EQ(FetchAll().done, 0);
    AddPictures(2);
    std::vector<bool> withoutEngine;
    {
        RunWorkers workers(0, nullptr, {});
        for (qsizetype job = 0; job < jobs.Count(); ++job) {
            workers.Post([&, job](CUrlSource *source) {
                withoutEngine.push_back(source == nullptr);
                if (source)
                    FetchPicture(*source, jobs, job, params, {});
            });
        }
        EXPECT_TRUE(withoutEngine.empty());
    }
    EXPECT_EQ(withoutEngine, (std::vector<bool>{true, true}));
    EXPECT_EQ(lofter.RequestCount(), 0u);
    EXPECT_TRUE(Files().isEmpty());
}

TEST_F(PicWorkersTest, FailuresLeaveNoFileAndCountAsFinished)
{
    // 0: stalls past the read time-out; 1: 404; 2: closed mid-body; 3: below the minimum;
    // 4: exactly the minimum; 5: above the maximum; 6: empty address; 7: an unsafe file name;
    // 8: first address empty reply (404), the fallback after CR LF delivers.
    const std::int64_t kib = 1024;
    const QString stallPath = QStringLiteral("/stall.jpg");
    testsupport::ReplyOptions stall;
    stall.stallAfterBytes = 100;
    stall.stallFor = std::chrono::seconds(20);
    lofter.Serve("GET", stallPath, [](const testsupport::RecordedRequest &) {
        return testsupport::Reply{200, "image/jpeg", PictureBytes(Picture(50, 4096)), {}};
    });
    lofter.SetOptions(stallPath, stall);
    testsupport::ReplyOptions cut;
    cut.closeAfterBytes = 500;
    lofter.SetOptions(testsupport::PicturePath(Picture(52, 4096)), cut);

    jobs.Append(lofter.Url(stallPath), QStringLiteral("0.jpg"), QString());
    jobs.Append(lofter.Url(QStringLiteral("/missing.jpg")), QStringLiteral("1.jpg"), QString());
    jobs.Append(lofter.PictureUrl(Picture(52, 4096)), QStringLiteral("2.jpg"), QString());
    jobs.Append(lofter.PictureUrl(Picture(53, 3 * kib - 1)), QStringLiteral("3.jpg"), QString());
    jobs.Append(lofter.PictureUrl(Picture(54, 3 * kib)), QStringLiteral("4.jpg"), QString());
    jobs.Append(lofter.PictureUrl(Picture(55, 6 * kib)), QStringLiteral("5.jpg"), QString());
    jobs.Append(QString(), QStringLiteral("6.jpg"), QString());
    jobs.Append(lofter.PictureUrl(Picture(57, 4 * kib)), QStringLiteral("../7.jpg"), QString());
    jobs.Append(lofter.Url(QStringLiteral("/missing2.jpg")) + QStringLiteral("\r\n") +
                    lofter.PictureUrl(Picture(58, 4 * kib)),
                QStringLiteral("8.jpg"), QString());
    params.threadCount = 9;
    params.timeoutSec = 1;
    params.minSizeK = 3;
    params.maxSizeK = 5;
    const Fetched fetched = FetchAll();

    EXPECT_EQ(Files(), (QStringList{QStringLiteral("4.jpg"), QStringLiteral("8.jpg")}));
    EXPECT_EQ(ReadAll(jobs.albumFolder + QStringLiteral("4.jpg")),
              PictureBytes(Picture(54, 3 * kib)));
    EXPECT_EQ(ReadAll(jobs.albumFolder + QStringLiteral("8.jpg")),
              PictureBytes(Picture(58, 4 * kib)));
    EXPECT_FALSE(QFileInfo::exists(dir.path() + QStringLiteral("/../7.jpg")));
    EXPECT_EQ(fetched.saved, 2);
    EXPECT_EQ(fetched.failed, 7);
    // Two tries per address: the stalled picture was asked twice, the unsafe one never.
    EXPECT_EQ(lofter.RequestsFor(stallPath).size(), 2u);
    EXPECT_EQ(lofter.RequestsFor(QStringLiteral("/missing2.jpg")).size(), 2u);
    EXPECT_TRUE(lofter.RequestsFor(testsupport::PicturePath(Picture(57, 4 * kib))).empty());
    EXPECT_EQ(fetched.done, 9); // every picture finished, failed ones included
}

TEST_F(PicWorkersTest, StopStartsNoFurtherWorkerAndCutsRunningOnesOff)
{
    // 30 pictures that each stall after their first bytes; two workers.
    testsupport::ReplyOptions stall;
    stall.stallAfterBytes = 10;
    stall.stallFor = std::chrono::seconds(30);
    lofter.SetDefaultOptions(stall);
    AddPictures(30, 2048);
    params.threadCount = 2;
    Fetched fetched;
    std::thread fetcher([&] { fetched = FetchAll(); });
    const bool twoInFlight = lofter.WaitForRequests(2);
    stop.store(1);
    fetcher.join();
    ASSERT_TRUE(twoInFlight);

    // The two pictures in flight were cut off; the other 28 never started.
    EXPECT_EQ(fetched.done, 2);
    EXPECT_EQ(fetched.failed, 2);
    EXPECT_EQ(lofter.RequestCount(), 2u);
    EXPECT_TRUE(Files().isEmpty());
    EXPECT_EQ(
        QDir(jobs.albumFolder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
        QStringList());
    EXPECT_EQ(fetched.saved, 0);
}

TEST_F(PicWorkersTest, HeadersAndAbsoluteNamesInsideTheRoot)
{
    jobs.albumFolder = jobs.rootFolder + QStringLiteral("album/");
    ASSERT_TRUE(QDir().mkpath(jobs.albumFolder));
    jobs.Append(lofter.PictureUrl(Picture(1)), jobs.rootFolder + QStringLiteral("abs.jpg"),
                QStringLiteral("X-Test: one"));
    jobs.Append(lofter.PictureUrl(Picture(2)), QStringLiteral("rel.jpg"), QString());
    EXPECT_EQ(FetchAll().saved, 2);
    EXPECT_EQ(ReadAll(jobs.rootFolder + QStringLiteral("abs.jpg")), PictureBytes(Picture(1)));
    EXPECT_EQ(ReadAll(jobs.albumFolder + QStringLiteral("rel.jpg")), PictureBytes(Picture(2)));
    const auto first = lofter.RequestsFor(testsupport::PicturePath(Picture(1)));
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0].Header("X-Test"), QByteArray("one"));
}

TEST_F(PicWorkersTest, OrderFixAfterTheWorkersStampsDescendingMinutes)
{
    AddPictures(3);
    ASSERT_EQ(FetchAll().saved, 3);
    const qint64 before = QDateTime::currentSecsSinceEpoch();
    FixPicOrder(jobs);
    const qint64 after = QDateTime::currentSecsSinceEpoch();
    qint64 times[3] = {};
    for (int i = 0; i < 3; ++i) {
        struct stat info {};
        ASSERT_EQ(
            ::stat(
                QFile::encodeName(jobs.albumFolder + QStringLiteral("%1.jpg").arg(i)).constData(),
                &info),
            0);
        times[i] = info.st_mtime;
    }
    EXPECT_GE(times[0], before);
    EXPECT_LE(times[0], after);
    EXPECT_EQ(times[1], times[0] - 60);
    EXPECT_EQ(times[2], times[0] - 120);
}
