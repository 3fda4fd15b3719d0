// Size limits, time-outs and hostile replies: every attempt ends, with false or a bounded
// result, within its time-outs. Time bounds here are watchdogs, not speed requirements.
#include "NetTestSupport.h"
#include "net/CUrlSource.h"

#include "FakeLofter.h"

#include <QTemporaryDir>

#include <atomic>
#include <thread>

#include <gtest/gtest.h>
#include <zlib.h>

using nettest::QuickRequest;
using nettest::Stopwatch;
using testsupport::FakeLofter;
using testsupport::RawBehaviour;
using testsupport::RawServer;
using testsupport::Reply;
using testsupport::ReplyOptions;
using namespace std::chrono_literals;

namespace {

// Builds a binary reply of exactly `size` bytes, all 'b', so later BodySize and GetText checks can
// compare against a known length and content.
Reply Bytes(qsizetype size)
{
    Reply reply;
    reply.contentType = "application/octet-stream";
    reply.body = QByteArray(size, 'b');
    return reply;
}

// A reply without Content-Length whose end is the closing of the connection.
QByteArray CloseDelimited(qsizetype size)
{
    // With Connection: close and no Content-Length, the body ends only when the socket closes. The
    // client cannot know the length in advance and has to count bytes as they arrive.
    return "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nConnection: "
           "close\r\n\r\n" +
           QByteArray(size, 'c');
}

// Each test gets a fresh fake service and engine. One CUrlSource is reused across a test's cases,
// so each case checks the state its own Request left behind.
class CUrlSourceLimitsTest : public ::testing::Test {
protected:
    // Proxy variables are cleared once for the whole suite, so a proxy set in the environment
    // cannot reroute the loopback requests these tests make.
    static void SetUpTestSuite() { nettest::ClearProxyEnvironment(); }

    FakeLofter lofter;
    CUrlSource source;
};

TEST_F(CUrlSourceLimitsTest, AnnouncedLengthIsCheckedBeforeTheBody)
{
    struct Case {
        qsizetype size;
        int minK;
        int maxK;
        bool ok;
    };
    // The limits are in KiB, and 0 means no limit. {4096,0,4} passes because 4096 ≤ 4·1024, while
    // 4097 fails by one byte. {4095,4,0} falls one byte short of the 4096 floor. An empty body
    // fails a 1 KiB floor, and 100000 bytes pass when neither limit is set.
    const Case cases[] = {
        {5000, 0, 4, false}, {4096, 0, 4, true}, {4097, 0, 4, false}, {4096, 4, 0, true},
        {4095, 4, 0, false}, {0, 0, 0, true},    {0, 1, 0, false},    {100000, 0, 0, true},
    };
    for (const Case &c : cases) {
        const QString path = QString("/len%1").arg(c.size);
        lofter.ServeFixed("GET", path, Bytes(c.size));
        CUrlRequest request = QuickRequest(lofter.Url(path));
        request.minSizeK = c.minK;
        request.maxSizeK = c.maxK;
        EXPECT_EQ(source.Request(request, 0), c.ok) << c.size << " " << c.minK << " " << c.maxK;
        // A refused length refuses before any body byte is read.
        EXPECT_EQ(source.BodySize(), c.ok ? c.size : 0) << c.size;
    }
}

TEST_F(CUrlSourceLimitsTest, WithoutLengthTheBodyIsMeasuredAsItComes)
{
    struct Case {
        int minK;
        int maxK;
        bool ok;
    };
    // All cases read the same 5000-byte body. {0,4} passes the 4096 ceiling partway through. {5,0}
    // needs 5120 bytes and gets 5000. {4,5} fits between 4096 and 5120.
    const Case cases[] = {{0, 0, true}, {0, 4, false}, {5, 0, false}, {4, 5, true}};
    for (const Case &c : cases) {
        RawServer server(RawBehaviour::Scripted, CloseDelimited(5000));
        CUrlRequest request = QuickRequest(server.Url("/x"));
        request.minSizeK = c.minK;
        request.maxSizeK = c.maxK;
        EXPECT_EQ(source.Request(request, 0), c.ok) << c.minK << " " << c.maxK;
        // This confirms the reply really has no announced length, so the measuring path is the one
        // being exercised.
        EXPECT_FALSE(source.headerText().contains("Content-Length"));
        // The floor is checked at the end, over everything that arrived.
        if (c.minK == 5)
            EXPECT_EQ(source.BodySize(), 5000);
        else if (c.maxK == 4)
            EXPECT_GT(source.BodySize(), 4096);
        else
            EXPECT_EQ(source.BodySize(), 5000);
    }
}

TEST_F(CUrlSourceLimitsTest, EndlessBodyStopsRightAfterPassingTheCeiling)
{
    // The 1000-byte body is what the endless option repeats. With endless set, the service never
    // finishes the body.
    lofter.ServeFixed("GET", "/endless", Bytes(1000));
    ReplyOptions endless;
    endless.endless = true;
    lofter.SetOptions("/endless", endless);
    CUrlRequest request = QuickRequest(lofter.Url("/endless"));
    request.maxSizeK = 64;
    Stopwatch watch;
    EXPECT_FALSE(source.Request(request, 0));
    // The size must exceed 65536 bytes, so the ceiling was passed, but by no more than 102400.
    // This shows the check runs as data arrives rather than once at the end.
    EXPECT_GT(source.BodySize(), 64 * 1024);
    EXPECT_LE(source.BodySize(), 64 * 1024 + 102400);
    EXPECT_LT(watch.Elapsed(), 10s);
}

TEST_F(CUrlSourceLimitsTest, EndlessBodyWithoutLimitsEndsAtTheMemoryBound)
{
    lofter.ServeFixed("GET", "/endless", Bytes(64 * 1024));
    ReplyOptions endless;
    endless.endless = true;
    lofter.SetOptions("/endless", endless);
    Stopwatch watch;
    EXPECT_FALSE(source.Request(QuickRequest(lofter.Url("/endless")), 0));
    // With no limits set, kMaxMemoryBodyBytes alone stops the transfer. More than half of it must
    // have been filled, so the stop comes from the bound and not from an early failure.
    EXPECT_LE(source.BodySize(), CUrlSource::kMaxMemoryBodyBytes);
    EXPECT_GT(source.BodySize(), CUrlSource::kMaxMemoryBodyBytes / 2);
    EXPECT_LT(watch.Elapsed(), 60s);
}

TEST_F(CUrlSourceLimitsTest, GzipBombInflatesToABoundedText)
{
    // 80 MiB of one letter, compressed to well under 1 MiB.
    QByteArray packed;
    {
        z_stream zs{};
        // windowBits 31 (15 + 16) makes zlib write a gzip wrapper, matching the Content-Encoding:
        // gzip sent later. Level Z_BEST_SPEED with memLevel 9 still shrinks repeated letters
        // enormously.
        ASSERT_EQ(deflateInit2(&zs, Z_BEST_SPEED, Z_DEFLATED, 31, 9, Z_DEFAULT_STRATEGY), Z_OK);
        const QByteArray chunk(1 << 20, 'a');
        char out[1 << 16];
        for (int i = 0; i < 80; ++i) {
            zs.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(chunk.constData()));
            zs.avail_in = uInt(chunk.size());
            // Only the 80th chunk finishes the stream. Earlier chunks are fed with Z_NO_FLUSH, so
            // output comes only when zlib has a full block.
            const int flush = i == 79 ? Z_FINISH : Z_NO_FLUSH;
            do {
                zs.next_out = reinterpret_cast<Bytef *>(out);
                zs.avail_out = sizeof(out);
                deflate(&zs, flush);
                packed.append(out, qsizetype(sizeof(out) - zs.avail_out));
            } while (zs.avail_out == 0);
        }
        deflateEnd(&zs);
    }
    // This guards the premise that the payload is small on the wire, so any large text can only
    // come from inflation.
    ASSERT_LT(packed.size(), 1 << 20);
    Reply bomb = Bytes(0);
    bomb.body = packed;
    bomb.headers = {{"Content-Encoding", "gzip"}};
    lofter.ServeFixed("GET", "/bomb", bomb);
    ASSERT_TRUE(source.Request(QuickRequest(lofter.Url("/bomb")), 0));
    const QString text = source.GetText(TEXT_INFLATE | TEXT_UTF8);
    // Inflation stops at exactly kMaxInflatedBytes and keeps that prefix. Every character must
    // still be 'a', so the cap truncates rather than corrupts.
    EXPECT_EQ(text.size(), CUrlSource::kMaxInflatedBytes);
    EXPECT_EQ(text.count(QChar('a')), text.size());
}

TEST_F(CUrlSourceLimitsTest, ServerThatNeverAnswersFailsAfterTheConnectTimeOut)
{
    RawServer silent(RawBehaviour::NeverAnswer);
    ReplyOptions never;
    never.neverAnswer = true;
    lofter.SetOptions("/never", never);
    // The same expectations hold for a raw socket that never sends anything and for a fake-service
    // path that never answers.
    for (const QString &url : {silent.Url("/x"), lofter.Url("/never")}) {
        CUrlRequest request = QuickRequest(url, 30000);
        request.connectTimeoutMs = 400;
        Stopwatch watch;
        EXPECT_FALSE(source.Request(request, 0)) << url.toStdString();
        // The engine must wait at least about the 400 ms connect time-out and then give up well
        // under the 30000 given to QuickRequest. So, while no head has arrived, the connect
        // time-out is the one that applies.
        EXPECT_GE(watch.Elapsed(), 350ms);
        EXPECT_LT(watch.Elapsed(), 10s);
    }
}

TEST_F(CUrlSourceLimitsTest, SlowHeadIsBoundedByTheConnectTimeOut)
{
    lofter.ServeFixed("GET", "/slow", Bytes(10));
    ReplyOptions slow;
    slow.delay = 1500ms;
    lofter.SetOptions("/slow", slow);
    CUrlRequest request = QuickRequest(lofter.Url("/slow"), 30000);
    request.connectTimeoutMs = 300;
    Stopwatch watch;
    EXPECT_FALSE(source.Request(request, 0));
    // Because the head comes after 1500 ms, failing before 1400 ms shows the 300 ms connect
    // time-out, not the longer one, ended the wait.
    EXPECT_LT(watch.Elapsed(), 1400ms); // given up before the head could come
    request.connectTimeoutMs = 5000;
    request.readTimeoutMs = 300; // the read time-out does not bound the wait for the head
    // With a 5000 ms connect time-out the 1500 ms delay fits, even though the 300 ms read time-out
    // is shorter than the delay.
    EXPECT_TRUE(source.Request(request, 0));
}

TEST_F(CUrlSourceLimitsTest, StallAfterTheHeadFailsAfterTheReadTimeOut)
{
    lofter.ServeFixed("GET", "/stall", Bytes(5000));
    // A stall right after the head and one after 1000 body bytes must both fail after about the
    // 500 ms read time-out, far short of the 8 s stall.
    for (const std::int64_t after : {std::int64_t(0), std::int64_t(1000)}) {
        ReplyOptions stall;
        stall.stallAfterBytes = after;
        stall.stallFor = 8s;
        lofter.SetOptions("/stall", stall);
        CUrlRequest request = QuickRequest(lofter.Url("/stall"), 30000);
        request.readTimeoutMs = 500;
        Stopwatch watch;
        EXPECT_FALSE(source.Request(request, 0)) << after;
        EXPECT_GE(watch.Elapsed(), 450ms);
        EXPECT_LT(watch.Elapsed(), 6s);
        // BodySize equals the bytes sent before the stall, 0 or 1000, and the head that did arrive
        // stays in headerText.
        EXPECT_EQ(source.BodySize(), after);
        EXPECT_TRUE(source.headerText().startsWith("HTTP/1.1 200"));
    }
    // What had arrived stays readable.
    EXPECT_EQ(source.GetText(0), QString(1000, 'b'));
}

TEST_F(CUrlSourceLimitsTest, ShortStallWithinTheReadTimeOutIsNotCutOff)
{
    lofter.ServeFixed("GET", "/pause", Bytes(3000));
    ReplyOptions pause;
    pause.stallAfterBytes = 100;
    // The 1500 ms pause is longer than the 1000 ms connect time-out but shorter than
    // QuickRequest's 4000. Success therefore shows the body is timed only by the read time-out.
    pause.stallFor = 1500ms;
    lofter.SetOptions("/pause", pause);
    CUrlRequest request = QuickRequest(lofter.Url("/pause"), 4000);
    request.connectTimeoutMs = 1000; // only the read time-out applies to the body
    EXPECT_TRUE(source.Request(request, 0));
    EXPECT_EQ(source.BodySize(), 3000);
}

TEST_F(CUrlSourceLimitsTest, TrickleWithinTheReadTimeOutIsNotCutOff)
{
    lofter.ServeFixed("GET", "/trickle", Bytes(6));
    ReplyOptions trickle;
    // The six bytes come about 350 ms apart. Each gap is under the 1000 ms read time-out, but
    // together the gaps take longer than it.
    trickle.trickleInterval = 350ms;
    lofter.SetOptions("/trickle", trickle);
    CUrlRequest request = QuickRequest(lofter.Url("/trickle"));
    request.readTimeoutMs = 1000; // shorter than the whole body takes
    request.connectTimeoutMs = 1000;
    Stopwatch watch;
    EXPECT_TRUE(source.Request(request, 0));
    EXPECT_EQ(source.body(), QByteArray(6, 'b'));
    // An elapsed time above 1000 ms proves the read time-out limits idle gaps, not the whole
    // transfer.
    EXPECT_GT(watch.Elapsed(), 1000ms);
}

TEST_F(CUrlSourceLimitsTest, BrokenBodiesFail)
{
    lofter.ServeFixed("GET", "/short", Bytes(4000));
    ReplyOptions longer;
    // The service announces 500 bytes more than the 4000 it sends. The shortfall fails the attempt
    // while keeping the 4000 bytes that did arrive.
    longer.extraContentLength = 500;
    lofter.SetOptions("/short", longer);
    EXPECT_FALSE(source.Request(QuickRequest(lofter.Url("/short")), 0));
    EXPECT_EQ(source.BodySize(), 4000);

    lofter.ServeFixed("GET", "/cut", Bytes(4000));
    ReplyOptions cut;
    // The connection closes after 1234 of 4000 bytes. The attempt fails, and the partial body
    // stays readable through GetText.
    cut.closeAfterBytes = 1234;
    lofter.SetOptions("/cut", cut);
    EXPECT_FALSE(source.Request(QuickRequest(lofter.Url("/cut")), 0));
    EXPECT_EQ(source.BodySize(), 1234);
    EXPECT_EQ(source.GetText(0), QString(1234, 'b'));
}

TEST_F(CUrlSourceLimitsTest, HugeHeaderBlockFails)
{
    lofter.ServeFixed("GET", "/huge", Bytes(10));
    ReplyOptions huge;
    // A 1 MiB header block must be refused, and headerText must keep no more than
    // kMaxHeaderBlockBytes of it.
    huge.hugeHeaderBytes = 1 << 20;
    lofter.SetOptions("/huge", huge);
    Stopwatch watch;
    EXPECT_FALSE(source.Request(QuickRequest(lofter.Url("/huge")), 0));
    EXPECT_LE(source.headerText().size(), CUrlSource::kMaxHeaderBlockBytes);
    EXPECT_LT(watch.Elapsed(), 10s);
    // A large but reasonable block is fine.
    huge.hugeHeaderBytes = 64 * 1024;
    lofter.SetOptions("/huge", huge);
    // Accepting a 64 KiB block shows kMaxHeaderBlockBytes lies above that size.
    EXPECT_TRUE(source.Request(QuickRequest(lofter.Url("/huge")), 0));
    EXPECT_GT(source.headerText().size(), 64 * 1024);
}

TEST_F(CUrlSourceLimitsTest, RedirectLoopFails)
{
    ReplyOptions toB;
    toB.redirectTo = "/b";
    ReplyOptions toA;
    toA.redirectTo = "/a";
    lofter.SetOptions("/a", toB);
    // /a and /b redirect to each other forever, so only the redirect limit can end the chain.
    lofter.SetOptions("/b", toA);
    Stopwatch watch;
    EXPECT_FALSE(source.Request(QuickRequest(lofter.Url("/a")), 0));
    EXPECT_LT(watch.Elapsed(), 10s);
    const std::size_t hops = lofter.RequestCount();
    // The service sees between kMaxRedirects and kMaxRedirects + 1 requests, so the loop stops at
    // the limit instead of running to a time-out.
    EXPECT_GE(hops, std::size_t(CUrlSource::kMaxRedirects));
    EXPECT_LE(hops, std::size_t(CUrlSource::kMaxRedirects + 1));
}

TEST_F(CUrlSourceLimitsTest, ContinueBlockIsNotTheHeaderText)
{
    RawServer server(RawBehaviour::Scripted,
                     "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK\r\nContent-Length: 2\r\n"
                     "X-Final: yes\r\n\r\nok");
    ASSERT_TRUE(source.Request(QuickRequest(server.Url("/x")), 0));
    // The interim 100 Continue block is dropped. headerText holds only the final head, ending in
    // one CRLF with the blank terminator line removed.
    EXPECT_EQ(source.headerText(), "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nX-Final: yes\r\n");
    EXPECT_EQ(source.GetText(0), "ok");
}

} // namespace

namespace {

// Sets `flag` from another thread after `delay`; joined on destruction.
class LateFlag {
public:
    // The flag is captured by reference, so it must outlive this object. Both tests' flags are
    // locals in the enclosing loop body, declared before the LateFlag.
    LateFlag(std::atomic<bool> &flag, std::chrono::milliseconds delay)
        : thread_([&flag, delay] {
              std::this_thread::sleep_for(delay);
              flag.store(true);
          })
    {
    }
    // Joining blocks until the delay has passed and the flag is set, even if Request returned
    // earlier.
    ~LateFlag() { thread_.join(); }

private:
    std::thread thread_;
};

} // namespace

TEST_F(CUrlSourceLimitsTest, AbortCheckEndsTransfersAndRetryPausesAtOnce)
{
    RawServer silent(RawBehaviour::NeverAnswer);
    ReplyOptions stall;
    stall.stallAfterBytes = 10;
    stall.stallFor = 60s;
    lofter.ServeFixed("GET", "/stall", Bytes(1000));
    lofter.SetOptions("/stall", stall);

    struct Case {
        const char *name;
        QString url;
        std::uint8_t tries;
        std::uint8_t retryWaitSeconds;
    };
    // The cases cover a head that never comes, a body stalled for 60 s, and a refused address
    // whose three tries each wait 30 s before retrying.
    const Case cases[] = {
        {"silent server", silent.Url("/x"), 1, 0},
        {"stalled body", lofter.Url("/stall"), 1, 0},
        {"retry pause", testsupport::RefusingUrl(), 3, 30},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CUrlRequest request = QuickRequest(c.url, 60000);
        request.tries = c.tries;
        request.retryWaitSeconds = c.retryWaitSeconds;
        std::atomic<bool> abort{false};
        source.SetAbortCheck([&abort] { return abort.load(); });
        Stopwatch watch;
        {
            // The inner scope makes the LateFlag join before the elapsed time is read, so a stray
            // store cannot reach the next iteration.
            LateFlag late(abort, 300ms);
            EXPECT_FALSE(source.Request(request, 0));
        }
        // Without the check each case would wait 60 s (time-outs) or 30 s per pause.
        EXPECT_LT(watch.Elapsed(), 10s);
        // The check captures this iteration's `abort` by reference. It is removed before that
        // atomic goes out of scope, so no later Request calls into a destroyed object.
        source.SetAbortCheck({});
    }
}

TEST_F(CUrlSourceLimitsTest, RaisedAbortCheckSendsNothing)
{
    lofter.ServeFixed("GET", "/any", Bytes(10));
    // A check that is already raised must stop the attempt before anything is sent, so the service
    // records no request at all.
    source.SetAbortCheck([] { return true; });
    EXPECT_FALSE(source.Request(QuickRequest(lofter.Url("/any")), 0));
    EXPECT_EQ(lofter.RequestCount(), 0u);
    source.SetAbortCheck({});
    // Once the check is cleared, the same object works normally again.
    EXPECT_TRUE(source.Request(QuickRequest(lofter.Url("/any")), 0));
}
