// Why a request failed: each kind of failure, its host and port, and the words both front ends
// use for it.
#include "NetTestSupport.h"
#include "net/CUrlSource.h"
#include "net/NetFailure.h"

#include "FakeLofter.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include <functional>

using nettest::QuickRequest;
using testsupport::FakeLofter;
using testsupport::RawBehaviour;
using testsupport::RawServer;
using testsupport::Reply;
using testsupport::ReplyOptions;

namespace {

class CUrlSourceFailureTest : public ::testing::Test {
public:
    static void SetUpTestSuite() { nettest::ClearProxyEnvironment(); }

    QString HostPort(const QString &url) const { return QUrl(url).authority(); }

    FakeLofter lofter;
    QTemporaryDir folder;
};

struct FailureCase {
    const char *name;
    // Makes the request (and the servers it needs, kept alive by the case); answers it.
    std::function<CUrlRequest(CUrlSourceFailureTest &, std::unique_ptr<RawServer> &)> make;
    NetFailureKind kind;
    bool answer = false; // what Request answers
    bool hasHost = true; // the reason names host:port
    int httpStatus = -1; // checked when >= 0
    const char *english; // the start of the command line's text
    const char *chinese; // the start of the window's text
    bool stop = false;   // the abort check answers true
};

TEST_F(CUrlSourceFailureTest, EachKindOfFailureIsNamed)
{
    Reply big;
    big.body = QByteArray(5000, 'b');
    lofter.ServeFixed("GET", "/big", big);
    Reply small;
    small.body = "tiny";
    lofter.ServeFixed("GET", "/small", small);
    ReplyOptions toB;
    toB.redirectTo = "/loop-b";
    lofter.SetOptions("/loop-a", toB);
    ReplyOptions toA;
    toA.redirectTo = "/loop-a";
    lofter.SetOptions("/loop-b", toA);

    const std::vector<FailureCase> cases = {
        {"address that cannot be split",
         [](auto &, auto &) { return QuickRequest("ftp://127.0.0.1/file"); },
         NetFailureKind::BadAddress, false, false, -1, "not a usable http or https address",
         "地址无效"},
        {"connection refused",
         [](auto &, auto &) { return QuickRequest(testsupport::RefusingUrl()); },
         NetFailureKind::CouldNotConnect, false, true, -1,
         "connection refused (127.0.0.1:", "无法连接服务器（127.0.0.1:"},
        {"time-out",
         [](auto &, auto &raw) {
             raw = std::make_unique<RawServer>(RawBehaviour::NeverAnswer);
             return QuickRequest(raw->Url("/"), 300);
         },
         NetFailureKind::TimedOut, false, true, -1,
         "timed out (127.0.0.1:", "连接超时（127.0.0.1:"},
        {"connection closed without a reply",
         [](auto &, auto &raw) {
             raw = std::make_unique<RawServer>(RawBehaviour::CloseAtOnce);
             return QuickRequest(raw->Url("/"));
         },
         NetFailureKind::Transport, false, true, -1,
         "transfer failed (127.0.0.1:", "网络传输出错（127.0.0.1:"},
        {"404 for a file",
         [](auto &t, auto &) {
             CUrlRequest r = QuickRequest(t.lofter.Url("/no/such/picture.jpg"));
             r.targetFile = t.folder.filePath("p.jpg");
             return r;
         },
         NetFailureKind::HttpStatus, false, true, 404,
         "HTTP status 404 (127.0.0.1:", "服务器回答状态404（127.0.0.1:"},
        {"announced size above the limit",
         [](auto &t, auto &) {
             CUrlRequest r = QuickRequest(t.lofter.Url("/big"));
             r.maxSizeK = 4;
             return r;
         },
         NetFailureKind::SizeOutsideLimits, false, true, 200,
         "larger than the size limit of 4096 bytes (127.0.0.1:",
         "文件超过上限4096字节（127.0.0.1:"},
        {"body below the lower limit",
         [](auto &t, auto &) {
             CUrlRequest r = QuickRequest(t.lofter.Url("/small"));
             r.minSizeK = 1;
             return r;
         },
         NetFailureKind::SizeOutsideLimits, false, true, 200,
         "smaller than the lower size limit of 1024 bytes (127.0.0.1:",
         "文件小于下限1024字节（127.0.0.1:"},
        {"file that cannot be written",
         [](auto &t, auto &) {
             CUrlRequest r = QuickRequest(t.lofter.Url("/small"));
             r.targetFile = t.folder.filePath("missing/folder/p.jpg");
             return r;
         },
         NetFailureKind::FileNotWritable, true, false, -1, "cannot write the file ",
         "无法写入文件"},
        {"redirect loop", [](auto &t, auto &) { return QuickRequest(t.lofter.Url("/loop-a")); },
         NetFailureKind::TooManyRedirects, false, true, -1,
         "too many redirects (127.0.0.1:", "重定向次数过多（127.0.0.1:"},
        {"stopped",
         [](auto &, auto &raw) {
             raw = std::make_unique<RawServer>(RawBehaviour::NeverAnswer);
             return QuickRequest(raw->Url("/"), 20000);
         },
         NetFailureKind::Stopped, false, false, -1, "stopped", "已终止", true},
    };

    for (const FailureCase &c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<RawServer> raw;
        const CUrlRequest request = c.make(*this, raw);
        CUrlSource source;
        if (c.stop)
            source.SetAbortCheck([] { return true; });
        EXPECT_EQ(source.Request(request, 0), c.answer);
        const NetFailure &failure = source.LastFailure();
        EXPECT_EQ(failure.kind, c.kind);
        if (c.hasHost) {
            EXPECT_EQ(failure.Where(), HostPort(request.url));
        }
        if (c.httpStatus >= 0) {
            EXPECT_EQ(failure.httpStatus, c.httpStatus);
        }
        EXPECT_TRUE(NetFailureText(failure).startsWith(QString::fromUtf8(c.english)))
            << NetFailureText(failure).toStdString();
        EXPECT_TRUE(NetFailureTextZh(failure).startsWith(QString::fromUtf8(c.chinese)))
            << NetFailureTextZh(failure).toStdString();
        if (!request.targetFile.isEmpty()) {
            EXPECT_FALSE(QFile::exists(request.targetFile));
        }
    }
}

// The reason belongs to the latest request: a success after a failure clears it, and a stop
// during the pause between tries is a stop, not the failure of the try before it.
TEST_F(CUrlSourceFailureTest, TheReasonIsTheLatestRequests)
{
    CUrlSource source;
    ASSERT_FALSE(source.Request(QuickRequest(testsupport::RefusingUrl()), 0));
    ASSERT_EQ(source.LastFailure().kind, NetFailureKind::CouldNotConnect);
    ASSERT_TRUE(source.Request(QuickRequest(lofter.Url("/")), 0)); // a whole 404 page
    EXPECT_EQ(source.LastFailure().kind, NetFailureKind::None);
    EXPECT_FALSE(source.LastFailure().Failed());
    EXPECT_EQ(NetFailureText(source.LastFailure()), QString());

    std::atomic<int> checks{0};
    source.SetAbortCheck([&checks] { return checks.fetch_add(1) >= 3; });
    CUrlRequest retried = QuickRequest(testsupport::RefusingUrl());
    retried.tries = 2;
    retried.retryWaitSeconds = 5;
    EXPECT_FALSE(source.Request(retried, 0));
    EXPECT_EQ(source.LastFailure().kind, NetFailureKind::Stopped);
}

TEST(NetFailureWhere, HostAndPortAsShown)
{
    NetFailure f;
    EXPECT_EQ(f.Where(), QString());
    f.host = "example.test";
    EXPECT_EQ(f.Where(), "example.test");
    f.port = 8080;
    EXPECT_EQ(f.Where(), "example.test:8080");
    f.host = "::1";
    EXPECT_EQ(f.Where(), "[::1]:8080");
    f.host = "[::1]";
    EXPECT_EQ(f.Where(), "[::1]:8080");
}

} // namespace
