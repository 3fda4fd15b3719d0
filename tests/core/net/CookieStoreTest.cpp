// The shared cookie store: cookies that replies set are sent by later requests on any thread,
// cookies can be handed over from outside, and persistent ones survive in the cookie file.
#include "net/CookieStore.h"
#include "NetTestSupport.h"
#include "net/CUrlSource.h"

#include "FakeLofter.h"
#include "QtPrint.h"
#include "TestFiles.h"

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <latch>
#include <thread>
#include <vector>

using nettest::QuickRequest;
using testsupport::FakeLofter;
using testsupport::RecordedRequest;
using testsupport::Reply;
using testsupport::ReplyOptions;

namespace {

// Builds a reply with only the body set; every other field keeps Reply's defaults. Callers add
// headers or a status where a test needs them.
Reply TextReply(const QByteArray &body)
{
    Reply reply;
    reply.body = body;
    return reply;
}

// Uses the real clock because the store judges expiry against the current time. An hour ahead is
// far enough to outlast any test.
std::int64_t InAnHour()
{
    return QDateTime::currentSecsSinceEpoch() + 3600;
}

// Each test gets a fresh fake server and a fresh temporary folder. QTemporaryDir removes the
// folder and any cookie files in it when the fixture ends.
class CookieStoreTest : public ::testing::Test {
protected:
    // Runs once, before the first test of the suite.
    static void SetUpTestSuite() { nettest::ClearProxyEnvironment(); }

    void SetUp() override
    {
        // "/login" sets a session cookie; "/private" needs it; "/echo" returns the Cookie line.
        Reply login = TextReply("welcome");
        // Set with Path=/ and neither Max-Age nor Expires, so this is a session cookie. The jar
        // records it with expiry 0, and Save leaves it out.
        login.headers = {{"Set-Cookie", "sid=abc123; Path=/"}};
        lofter.ServeFixed("GET", "/login", login);
        lofter.ServeFixed("GET", "/private", TextReply("secret page"));
        ReplyOptions guarded;
        // The test server gives "secret page" for /private only when the request carries this
        // cookie. Otherwise it answers 403, as the store-less test shows.
        guarded.requiredCookie = "sid=abc123";
        lofter.SetOptions("/private", guarded);
        // The Cookie header is wrapped in brackets so that "[]" (nothing sent) cannot be confused
        // with an empty body or with "failed".
        lofter.Serve("GET", "/echo", [](const RecordedRequest &request) {
            return TextReply("[" + request.Header("Cookie") + "]");
        });
    }

    // The Cookie line that a request made through `store` sends.
    QString SentCookies(CookieStore *store)
    {
        // A new source is made for each call, so whatever it sends can only have come from
        // `store`.
        CUrlSource source(store);
        return source.Request(QuickRequest(lofter.Url("/echo")), 0) ? source.GetText(0)
                                                                    : QString("failed");
    }

    // The same as a sorted list of "name=value" (libcurl's order is not part of the contract).
    QStringList SentSorted(CookieStore *store)
    {
        QString sent = SentCookies(store);
        // Strips the brackets: "[a=1; b=2]" becomes "a=1; b=2". A failed request's "failed"
        // becomes "aile" and fails any comparison.
        sent = sent.mid(1, sent.size() - 2);
        // "; " is the Cookie header's separator. SkipEmptyParts turns an empty header into an
        // empty list instead of a list holding one empty string.
        QStringList pairs = sent.split("; ", Qt::SkipEmptyParts);
        pairs.sort();
        return pairs;
    }

    FakeLofter lofter;
    QTemporaryDir folder;
};

TEST_F(CookieStoreTest, CookieSetByOneRequestIsSentByAnotherThread)
{
    CookieStore store;
    // Each thread joins before the next starts, so the two requests run in order. What they share
    // is only the store, which outlives both sources.
    std::thread login([&] {
        CUrlSource source(&store);
        EXPECT_TRUE(source.Request(QuickRequest(lofter.Url("/login")), 0));
    });
    login.join();
    std::thread reader([&] {
        CUrlSource source(&store);
        CUrlRequest request = QuickRequest(lofter.Url("/private"));
        // With targetFile set, the body is written to that file rather than kept for GetText, so
        // the page is checked by reading the file back.
        request.targetFile = folder.filePath("private.html");
        EXPECT_TRUE(source.Request(request, 0));
    });
    reader.join();
    QFile page(folder.filePath("private.html"));
    ASSERT_TRUE(page.open(QIODevice::ReadOnly));
    EXPECT_EQ(page.readAll(), "secret page");
}

TEST_F(CookieStoreTest, WithoutAStoreCookiesDoNotOutliveTheRequest)
{
    // A source with no store keeps no cookies between requests, so the sid from /login is not sent
    // to /private.
    CUrlSource source;
    ASSERT_TRUE(source.Request(QuickRequest(lofter.Url("/login")), 0));
    CUrlRequest request = QuickRequest(lofter.Url("/private"));
    ASSERT_TRUE(source.Request(request, 0)); // the refusal page arrives whole
    EXPECT_TRUE(source.headerText().startsWith("HTTP/1.1 403"));
    EXPECT_NE(source.GetText(0), "secret page");
    request.targetFile = folder.filePath("p.html");
    // The same 403 fails the request once a target file is set, whereas without one the request
    // succeeds with the refusal page as text.
    EXPECT_FALSE(source.Request(request, 0));

    // Two stores are two jars.
    CookieStore first;
    // Cookies live in the store, not in libcurl, so a login made through `first` leaves `second`
    // with nothing to send.
    CookieStore second;
    CUrlSource viaFirst(&first);
    ASSERT_TRUE(viaFirst.Request(QuickRequest(lofter.Url("/login")), 0));
    EXPECT_EQ(SentCookies(&first), "[sid=abc123]");
    EXPECT_EQ(SentCookies(&second), "[]");
}

TEST_F(CookieStoreTest, CookieSetDuringARedirectIsSentToTheTarget)
{
    // The cookie arrives on the 302 itself, so /private is reached only if it is sent to the
    // Location target within the same request.
    Reply hop;
    hop.status = 302;
    hop.headers = {{"Set-Cookie", "sid=abc123; Path=/"},
                   {"Location", lofter.Url("/private").toUtf8()}};
    lofter.ServeFixed("GET", "/hop", hop);
    CUrlSource source; // even without a store
    ASSERT_TRUE(source.Request(QuickRequest(lofter.Url("/hop")), 0));
    EXPECT_EQ(source.GetText(0), "secret page");
}

TEST_F(CookieStoreTest, ImportedCookiesAreSent)
{
    CookieStore store;
    // Only name, value and domain are set. The held record shows the defaults filled in: path "/"
    // and expiry 0, which makes it a session cookie.
    CookieRecord cookie;
    cookie.name = "sid";
    cookie.value = "abc123";
    cookie.domain = "127.0.0.1";
    ASSERT_TRUE(store.ImportCookie(cookie));
    CUrlSource source(&store);
    ASSERT_TRUE(source.Request(QuickRequest(lofter.Url("/private")), 0));
    EXPECT_EQ(source.GetText(0), "secret page");

    const QList<CookieRecord> held = store.Cookies();
    ASSERT_EQ(held.size(), 1);
    EXPECT_EQ(held[0].name, "sid");
    EXPECT_EQ(held[0].value, "abc123");
    EXPECT_EQ(held[0].domain, "127.0.0.1");
    EXPECT_EQ(held[0].path, "/");
    EXPECT_EQ(held[0].expiry, 0);
}

TEST_F(CookieStoreTest, CookieRecordsKeepTheirAttributes)
{
    CookieStore store;
    // The value holds "=", the domain is dotted, the path is not the root, and both secure and
    // httpOnly are set. Every attribute must come back unchanged.
    const CookieRecord given{"token", "x=y", ".example.org", "/app", InAnHour(), true, true};
    ASSERT_TRUE(store.ImportCookie(given));
    const QList<CookieRecord> held = store.Cookies();
    ASSERT_EQ(held.size(), 1);
    EXPECT_EQ(held[0].name, given.name);
    EXPECT_EQ(held[0].value, given.value);
    EXPECT_EQ(held[0].domain, given.domain);
    EXPECT_EQ(held[0].path, given.path);
    EXPECT_EQ(held[0].expiry, given.expiry);
    EXPECT_TRUE(held[0].secure);
    EXPECT_TRUE(held[0].httpOnly);

    // Only for that domain and path, and only over https: none of it goes to the loopback.
    EXPECT_EQ(SentCookies(&store), "[]");
}

TEST_F(CookieStoreTest, RecordsThatCannotBeExpressedAreRefused)
{
    CookieStore store;
    // Each record breaks a tab- or line-based cookie line: an empty name, an empty domain, a tab
    // in the value, a newline in the name, and CR LF in the domain.
    const CookieRecord bad[] = {
        {"", "v", "127.0.0.1", "/", 0, false, false},
        {"n", "v", "", "/", 0, false, false},
        {"n", "v\tw", "127.0.0.1", "/", 0, false, false},
        {"n\n", "v", "127.0.0.1", "/", 0, false, false},
        {"n", "v", "127.0.0.1\r\nevil", "/", 0, false, false},
    };
    for (const CookieRecord &cookie : bad)
        EXPECT_FALSE(store.ImportCookie(cookie)) << cookie.name.constData();
    // A refused import leaves nothing behind: the jar stays empty and nothing is sent.
    EXPECT_TRUE(store.Cookies().isEmpty());
    EXPECT_EQ(SentCookies(&store), "[]");
}

TEST_F(CookieStoreTest, NetscapeLinesAreImported)
{
    CookieStore store;
    // The header and the blank line are skipped. The CR LF line and the HttpOnly line are taken.
    // The tab-less line and the non-numeric expiry are malformed. The 1000 expiry is long past.
    const QByteArray lines = "# Netscape HTTP Cookie File\n"
                             "\n"
                             "127.0.0.1\tFALSE\t/\tFALSE\t0\tsid\tabc123\r\n"
                             "#HttpOnly_127.0.0.1\tFALSE\t/\tFALSE\t0\tlang\tzh\n"
                             "malformed line without tabs\n"
                             "127.0.0.1\tFALSE\t/\tFALSE\tnotanumber\tx\ty\n"
                             "127.0.0.1\tFALSE\t/\tFALSE\t1000\told\tgone\n";
    // The count of 3 is sid, lang and old. The expired line is counted, yet the jar holds only 2
    // cookies.
    EXPECT_EQ(store.ImportNetscapeLines(lines), 3);
    const QString sent = SentCookies(&store);
    EXPECT_TRUE(sent.contains("sid=abc123")) << sent.toStdString();
    EXPECT_TRUE(sent.contains("lang=zh")) << sent.toStdString();
    EXPECT_FALSE(sent.contains("old=")) << sent.toStdString(); // expired in 1970
    EXPECT_EQ(store.Cookies().size(), 2);
}

TEST_F(CookieStoreTest, OnlyPersistentCookiesAreSavedAndLoaded)
{
    const QString file = folder.filePath("cookies.txt");
    {
        CookieStore store;
        // Persistent, because its expiry is an hour away; the record is httpOnly as well.
        ASSERT_TRUE(store.ImportCookie({"keep", "1", "127.0.0.1", "/", InAnHour(), false, true}));
        // Expiry 0 marks a session cookie, which Save must leave out.
        ASSERT_TRUE(store.ImportCookie({"session", "2", "127.0.0.1", "/", 0, false, false}));
        ASSERT_TRUE(store.Save(file));
    }
    QFile saved(file);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QByteArray text = saved.readAll();
    EXPECT_TRUE(text.contains("\tkeep\t1")) << text.constData();
    EXPECT_FALSE(text.contains("session")) << text.constData();
    // Hidden files are listed too, so this proves Save leaves no temporary or backup file next to
    // cookies.txt.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList{"cookies.txt"});

    // Constructing with a path loads that file, so only the persistent cookie comes back.
    CookieStore reloaded(file);
    EXPECT_EQ(SentCookies(&reloaded), "[keep=1]");
}

TEST_F(CookieStoreTest, LoginThatStaysSignedInSurvivesARestart)
{
    const QString file = folder.filePath("cookies.txt");
    Reply login = TextReply("welcome");
    // Max-Age makes sid persistent, while tmp stays a session cookie and is lost at the restart.
    login.headers = {{"Set-Cookie", "sid=abc123; Path=/; Max-Age=86400"},
                     {"Set-Cookie", "tmp=1; Path=/"}};
    lofter.ServeFixed("GET", "/remember", login);
    {
        // Constructing with the path of a missing file is not an error; the store simply starts
        // empty.
        CookieStore store(file); // no file yet: starts empty
        EXPECT_TRUE(store.Cookies().isEmpty());
        CUrlSource source(&store);
        ASSERT_TRUE(source.Request(QuickRequest(lofter.Url("/remember")), 0));
    } // the owner's end writes the file
    CookieStore restarted(file);
    CUrlSource source(&restarted);
    ASSERT_TRUE(source.Request(QuickRequest(lofter.Url("/private")), 0));
    EXPECT_EQ(source.GetText(0), "secret page");
    // Only sid is sent after the restart, so tmp was dropped at the save.
    EXPECT_EQ(SentCookies(&restarted), "[sid=abc123]");
}

TEST_F(CookieStoreTest, SaveWithoutAFileOrIntoAMissingFolderFails)
{
    CookieStore store;
    // A store built without a path has nowhere to save, so a bare Save() fails.
    EXPECT_FALSE(store.Save());
    // Save does not create a missing folder; it reports failure instead.
    EXPECT_FALSE(store.Save(folder.filePath("missing/cookies.txt")));
    // Load of an absent file returns false, unlike the constructor, which just starts empty.
    EXPECT_FALSE(store.Load(folder.filePath("absent.txt")));
}

TEST_F(CookieStoreTest, ClearDropsEverything)
{
    CookieStore store;
    CUrlSource source(&store);
    ASSERT_TRUE(source.Request(QuickRequest(lofter.Url("/login")), 0));
    EXPECT_EQ(store.Cookies().size(), 1);
    // Clear empties the jar held by the store, so later requests send nothing either.
    store.Clear();
    EXPECT_TRUE(store.Cookies().isEmpty());
    EXPECT_EQ(SentCookies(&store), "[]");
}

// Sixteen threads, each with its own record and engine object, share only the store: each sets
// a cookie of its own, then every thread sees all sixteen, while pictures, compressed pages and
// imports go on at the same time.
TEST_F(CookieStoreTest, SixteenThreadsShareOnlyTheStore)
{
    constexpr int kThreads = 16;
    // The handler takes the number after "=" in the target: "/set?n=5" gives "5" and sets c5=v5.
    lofter.Serve("GET", "/set", [](const RecordedRequest &request) {
        const QByteArray n = request.target.mid(request.target.indexOf('=') + 1);
        Reply reply = TextReply("set " + n);
        reply.headers = {{"Set-Cookie", "c" + n + "=v" + n + "; Path=/"}};
        return reply;
    });
    // A 20000-byte body of 'q', sent gzip-compressed, so a decoded transfer runs alongside the
    // cookie traffic.
    lofter.ServeFixed("GET", "/zipped", TextReply(QByteArray(20000, 'q')));
    ReplyOptions gzip;
    gzip.gzip = true;
    lofter.SetOptions("/zipped", gzip);

    CookieStore store;
    // No thread sends /echo until all sixteen have set their server cookie and imported their own.
    // Each echo must then carry all 32 cookies.
    std::latch allSet(kThreads);
    // Each thread counts failures only in its own slot, so no two threads write the same element.
    std::vector<int> failures(kThreads, 0);
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) {
        threads.emplace_back([&, i] {
            int &failed = failures[std::size_t(i)];
            CUrlSource source(&store);
            CUrlRequest request = QuickRequest(lofter.Url(QString("/set?n=%1").arg(i)), 10000);
            // A failed request adds 1, because the bool converts to 0 or 1.
            failed += !source.Request(request, 0);
            store.ImportCookie(
                {"imported" + QByteArray::number(i), "1", "127.0.0.1", "/", 0, false, false});
            allSet.arrive_and_wait();

            request.url = lofter.Url("/echo");
            failed += !source.Request(request, 0);
            const QString sent = source.GetText(0);
            for (int j = 0; j < kThreads; ++j) {
                failed += !sent.contains(QString("c%1=v%1").arg(j));
                failed += !sent.contains(QString("imported%1=1").arg(j));
            }
            const testsupport::PictureSpec spec{.seed = 100 + i, .byteSize = 150000};
            request.url = lofter.PictureUrl(spec);
            request.targetFile = folder.filePath(QString("pic%1.jpg").arg(i));
            // Each thread downloads a different 150000-byte picture, and it must match
            // PictureBytes for the same spec byte for byte.
            failed += !source.Request(request, 3);
            QFile picture(request.targetFile);
            failed += !picture.open(QIODevice::ReadOnly) ||
                      picture.readAll() != testsupport::PictureBytes(spec);

            request.url = lofter.Url("/zipped");
            request.targetFile.clear();
            failed += !source.Request(request, 0);
            // TEXT_INFLATE makes GetText decode the gzip body before it is compared with the 20000
            // 'q'.
            failed += source.GetText(TEXT_INFLATE) != QString(20000, 'q');
            // The jar must hold at least the 16 server cookies plus the 16 imported ones.
            failed += int(store.Cookies().size()) < 2 * kThreads;
        });
    }
    for (std::thread &thread : threads)
        thread.join();
    for (int i = 0; i < kThreads; ++i)
        EXPECT_EQ(failures[std::size_t(i)], 0) << "thread " << i;
}

// Workers set and send cookies while another thread adds and removes some: every worker sends
// its own cookie and the ones that stay, and what the other thread removed stays removed
// unless a server sets it again. Run under the thread sanitizer too.
TEST_F(CookieStoreTest, TransfersAndJarChangesRunConcurrently)
{
    constexpr int kWorkers = 6;
    constexpr int kRounds = 15;
    // The body echoes the Cookie header the request carried, then sets w<n>=<n>. The body
    // therefore shows what was sent before this reply's cookie arrived.
    lofter.Serve("GET", "/set", [](const RecordedRequest &request) {
        const QByteArray n = request.target.mid(request.target.indexOf('=') + 1);
        Reply reply = TextReply("[" + request.Header("Cookie") + "]");
        reply.headers = {{"Set-Cookie", "w" + n + "=" + n + "; Path=/"}};
        return reply;
    });
    CookieStore store;
    // Imported before any thread starts, and never touched by the changer, so every request must
    // carry it.
    ASSERT_TRUE(store.ImportCookie({"stays", "1", "127.0.0.1", "/", 0, false, false}));
    std::atomic<bool> workersDone{false};
    std::vector<int> failures(kWorkers, 0);
    std::vector<std::thread> workers;
    for (int i = 0; i < kWorkers; ++i) {
        workers.emplace_back([&, i] {
            int &failed = failures[std::size_t(i)];
            CUrlSource source(&store);
            for (int round = 0; round < kRounds; ++round) {
                failed += !source.Request(
                    QuickRequest(lofter.Url(QString("/set?n=%1").arg(i)), 10000), 0);
                const QString sent = source.GetText(0);
                failed += !sent.contains("stays=1");
                // In round 0, w<i> is set by that very reply, so it can appear only from round 1
                // onwards.
                if (round > 0)
                    failed += !sent.contains(QString("w%1=%1").arg(i));
            }
        });
    }
    std::thread changer([&] {
        // Cycles through extra0 to extra3, importing and at once removing each one. Every
        // iteration ends with that extra gone, which is why none may survive.
        for (int k = 0; !workersDone.load(); ++k) {
            const QByteArray name = "extra" + QByteArray::number(k % 4);
            store.ImportCookie({name, QByteArray::number(k), "127.0.0.1", "/", 0, false, false});
            store.RemoveCookie("127.0.0.1", "/", name);
            (void)store.Cookies();
        }
    });
    for (std::thread &worker : workers)
        worker.join();
    // Set only after every worker has joined, so the changer runs for the whole of their work.
    workersDone.store(true);
    changer.join();
    for (int i = 0; i < kWorkers; ++i)
        EXPECT_EQ(failures[std::size_t(i)], 0) << "worker " << i;

    QStringList names;
    for (const CookieRecord &cookie : store.Cookies())
        names.append(QString::fromLatin1(cookie.name));
    names.sort();
    QStringList expected{"stays"};
    for (int i = 0; i < kWorkers; ++i)
        expected.append(QString("w%1").arg(i));
    // Sorted, this is "stays" then w0 to w5. No extra cookie is written back by a transfer that
    // happened to send it.
    EXPECT_EQ(names, expected);
}

// A transfer hands back only what its server changed: a cookie that another thread changed
// while the transfer ran keeps the new value, and one the server deleted goes.
TEST_F(CookieStoreTest, ATransferDoesNotClobberChangesMadeMeanwhile)
{
    Reply slow = TextReply("slow");
    // The reply deletes "gone" with Max-Age=0 and sets "fresh". The 300 ms delay below leaves time
    // to change the jar while the transfer is in flight.
    slow.headers = {{"Set-Cookie", "gone=; Path=/; Max-Age=0"},
                    {"Set-Cookie", "fresh=new; Path=/"}};
    lofter.ServeFixed("GET", "/slow", slow);
    ReplyOptions delayed;
    delayed.delay = std::chrono::milliseconds(300);
    lofter.SetOptions("/slow", delayed);

    CookieStore store;
    ASSERT_TRUE(store.ImportCookie({"kept", "old", "127.0.0.1", "/", 0, false, false}));
    ASSERT_TRUE(store.ImportCookie({"gone", "x", "127.0.0.1", "/", 0, false, false}));
    std::thread transfer([&] {
        CUrlSource source(&store);
        EXPECT_TRUE(source.Request(QuickRequest(lofter.Url("/slow")), 0));
    });
    // The request has left with kept=old; another thread changes it meanwhile.
    ASSERT_TRUE(lofter.WaitForRequests(1));
    ASSERT_TRUE(store.ImportCookie({"kept", "new", "127.0.0.1", "/", 0, false, false}));
    transfer.join();

    // kept keeps the value set meanwhile, gone is deleted by the server, and fresh is added by it.
    EXPECT_EQ(SentCookies(&store), "[fresh=new; kept=new]");
}

TEST_F(CookieStoreTest, OneCookieOrOneDomainCanBeRemoved)
{
    CookieStore store;
    ASSERT_TRUE(store.ImportCookie({"a", "1", "127.0.0.1", "/", 0, false, false}));
    ASSERT_TRUE(store.ImportCookie({"b", "2", "127.0.0.1", "/", 0, false, false}));
    // Same name as the first import but a different path. The key is domain, path and name, so
    // both are held.
    ASSERT_TRUE(store.ImportCookie({"a", "3", "127.0.0.1", "/other", 0, false, false}));
    ASSERT_TRUE(store.ImportCookie({"s", "1", ".example.org", "/", InAnHour(), false, false}));
    ASSERT_TRUE(store.ImportCookie({"t", "1", "example.org", "/", 0, false, false}));
    ASSERT_TRUE(store.ImportCookie({"u", "1", "www.example.org", "/", 0, false, false}));

    EXPECT_TRUE(store.RemoveCookie("127.0.0.1", "/", "a"));
    EXPECT_FALSE(store.RemoveCookie("127.0.0.1", "/", "a"));      // already gone
    EXPECT_FALSE(store.RemoveCookie("127.0.0.1", "/", "zz"));     // never there
    // The domain is part of the key, so a cookie on another host is not found.
    EXPECT_FALSE(store.RemoveCookie("127.0.0.2", "/other", "a")); // another host
    EXPECT_EQ(SentCookies(&store), "[b=2]");
    EXPECT_TRUE(store.RemoveCookie("127.0.0.1", "", "b")); // empty path is "/"
    EXPECT_EQ(SentCookies(&store), "[]");

    EXPECT_EQ(store.ClearDomain("EXAMPLE.org"), 2);
    QList<QByteArray> left;
    for (const CookieRecord &cookie : store.Cookies())
        left.append(cookie.domain + cookie.path + cookie.name);
    EXPECT_EQ(left, (QList<QByteArray>{"127.0.0.1/othera", "www.example.org/u"}));
}

TEST_F(CookieStoreTest, CookieFileIsPrivateToItsOwner)
{
    const QString file = folder.filePath("cookies.txt");
    CookieStore store;
    ASSERT_TRUE(store.ImportCookie({"keep", "1", "127.0.0.1", "/", InAnHour(), false, false}));
    // Also when an older file was readable by everyone.
    QFile old(file);
    // An empty file is first created and made world-readable (0644), so the test checks that Save
    // narrows existing permissions rather than relying on a fresh file's mode.
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.close();
    ASSERT_EQ(chmod(file.toLocal8Bit().constData(), 0644), 0);
    ASSERT_TRUE(store.Save(file));
    struct stat info {};
    ASSERT_EQ(stat(file.toLocal8Bit().constData(), &info), 0);
    // Masking with 07777 keeps only the permission bits, including setuid, setgid and sticky, so
    // any extra bit would also fail.
    EXPECT_EQ(info.st_mode & 07777, 0600u);
}

// Whatever the jar takes, the file gives back unchanged; what the file would not give back,
// the jar does not take; of two cookies with one key, the later one stays.
TEST_F(CookieStoreTest, SavedCookiesReloadUnchanged)
{
    const std::int64_t later = InAnHour();
    CookieStore store;
    // The values are kept as given: an empty value, a value with blanks and "=", an upper-case
    // domain, and a path without a leading slash.
    const QList<CookieRecord> good = {
        {"a", "1", "127.0.0.1", "/", later, false, false},
        {"b", "x y=z", ".example.org", "/app", later, true, true},
        {"c", "", "Example.COM", "/", later, false, false},
        {"d", "1", "host", "noslash", later, false, false},
    };
    for (const CookieRecord &cookie : good)
        EXPECT_TRUE(store.ImportCookie(cookie)) << cookie.name.constData();
    const CookieRecord refused[] = {
        {"dots", "1", "...", "/", later, false, false},
        {"twodots", "1", "..", "/", later, false, false},
        {"neg", "1", "127.0.0.1", "/", -5, false, false},
    };
    for (const CookieRecord &cookie : refused)
        EXPECT_FALSE(store.ImportCookie(cookie)) << cookie.name.constData();
    // Duplicates: the later one replaces the earlier, also within one file.
    EXPECT_EQ(store.ImportNetscapeLines("127.0.0.1\tFALSE\t/\tFALSE\t" + QByteArray::number(later) +
                                        "\ta\tfirst\n127.0.0.1\tFALSE\t/\tFALSE\t" +
                                        QByteArray::number(later) + "\ta\tsecond\n"),
              2);
    const QList<CookieRecord> held = store.Cookies();
    // Still 4 cookies (a to d): the duplicates replaced a rather than adding to it.
    ASSERT_EQ(held.size(), 4);
    const auto a =
        std::find_if(held.begin(), held.end(), [](const CookieRecord &c) { return c.name == "a"; });
    ASSERT_NE(a, held.end());
    EXPECT_EQ(a->value, "second");

    const QString file = folder.filePath("cookies.txt");
    ASSERT_TRUE(store.Save(file));
    CookieStore reloaded(file);
    // Same records in the same order, so saving and loading changes neither content nor order.
    EXPECT_EQ(reloaded.Cookies(), held);
    // And once more: saving what was loaded gives the same file.
    QFile first(file);
    ASSERT_TRUE(first.open(QIODevice::ReadOnly));
    const QByteArray firstText = first.readAll();
    first.close();
    ASSERT_TRUE(reloaded.Save(file));
    QFile second(file);
    ASSERT_TRUE(second.open(QIODevice::ReadOnly));
    // Saving what was loaded reproduces the file byte for byte, so the output depends only on the
    // jar's contents.
    EXPECT_EQ(second.readAll(), firstText);
}

// Cookies given for this run only are sent like any other, but neither Save() nor the
// destructor writes them, also after a reply replaced them; the program's own cookies are
// saved as usual, and a cookie of the file that a run-only one shadows is kept as it was.
TEST_F(CookieStoreTest, RunOnlyCookiesAreSentButNeverSaved)
{
    const QString file = folder.filePath("cookies.txt");
    const std::int64_t later = InAnHour();
    {
        // No file exists yet. The destructor writes "mine" and "own" because both are persistent.
        CookieStore earlier(file);
        ASSERT_TRUE(earlier.ImportCookie({"mine", "kept", "127.0.0.1", "/", later, false, false}));
        ASSERT_TRUE(earlier.ImportCookie({"own", "1", "127.0.0.1", "/", later, false, false}));
    }
    Reply remember = TextReply("welcome");
    remember.headers = {{"Set-Cookie", "sid=fromserver; Path=/; Max-Age=86400"},
                        {"Set-Cookie", "set=byserver; Path=/; Max-Age=86400"}};
    lofter.ServeFixed("GET", "/remember", remember);
    {
        CookieStore store(file);
        ASSERT_TRUE(
            store.ImportRunOnlyCookie({"sid", "abc123", "127.0.0.1", "/", later, false, false}));
        ASSERT_TRUE(store.ImportRunOnlyCookie({"tmp", "1", "127.0.0.1", "/", 0, false, false}));
        // Same key as the file's "mine", so while the store runs it sends "browser", yet the
        // file's "kept" must be saved unchanged.
        ASSERT_TRUE(
            store.ImportRunOnlyCookie({"mine", "browser", "127.0.0.1", "/", later, false, false}));
        // Run-only imports follow ImportCookie's rules, so an empty name is refused here too.
        EXPECT_FALSE(store.ImportRunOnlyCookie({"", "x", "127.0.0.1", "/", 0, false, false}));
        EXPECT_EQ(SentSorted(&store),
                  QStringList({"mine=browser", "own=1", "sid=abc123", "tmp=1"}));
        CUrlSource source(&store);
        ASSERT_TRUE(source.Request(QuickRequest(lofter.Url("/private")), 0));
        EXPECT_EQ(source.GetText(0), "secret page");

        // The server replaces the run-only sid: sent from now on, still never saved.
        ASSERT_TRUE(source.Request(QuickRequest(lofter.Url("/remember")), 0));
        // sid now holds the server's value, and set is new and persistent. set is the program's
        // own cookie, while sid stays marked run-only.
        EXPECT_EQ(SentSorted(&store), QStringList({"mine=browser", "own=1", "set=byserver",
                                                   "sid=fromserver", "tmp=1"}));
        ASSERT_TRUE(store.Save());
        const QByteArray saved = testsupport::ReadAll(file);
        EXPECT_FALSE(saved.contains("sid")) << saved.constData();
        EXPECT_FALSE(saved.contains("browser")) << saved.constData();
        // The file still holds the value loaded from it, not the run-only "browser" that shadowed
        // it.
        EXPECT_TRUE(saved.contains("\tmine\tkept\n")) << saved.constData();
        EXPECT_TRUE(saved.contains("\town\t1\n")) << saved.constData();
        EXPECT_TRUE(saved.contains("\tset\tbyserver\n")) << saved.constData();
    } // the destructor saves once more
    const QByteArray atEnd = testsupport::ReadAll(file);
    EXPECT_FALSE(atEnd.contains("sid")) << atEnd.constData();
    CookieStore restarted(file);
    // After a restart only the file's cookies come back; the run-only values of sid and mine are
    // gone.
    EXPECT_EQ(SentSorted(&restarted), QStringList({"mine=kept", "own=1", "set=byserver"}));
}

// With only run-only cookies and no file yet, no file is made; a cookie deleted by a server
// and set again stays run-only; ImportCookie makes a key the program's own again.
TEST_F(CookieStoreTest, RunOnlyMarkOutlivesDeletionUntilTheProgramTakesTheKey)
{
    const QString file = folder.filePath("cookies.txt");
    const std::int64_t later = InAnHour();
    Reply drop = TextReply("bye");
    // Max-Age=0 deletes sid from the jar, and the next reply sets it again, persistent this time.
    drop.headers = {{"Set-Cookie", "sid=; Path=/; Max-Age=0"}};
    lofter.ServeFixed("GET", "/drop", drop);
    Reply again = TextReply("hello");
    again.headers = {{"Set-Cookie", "sid=again; Path=/; Max-Age=86400"}};
    lofter.ServeFixed("GET", "/again", again);
    {
        CookieStore store(file);
        ASSERT_TRUE(
            store.ImportRunOnlyCookie({"sid", "abc123", "127.0.0.1", "/", later, false, false}));
        CUrlSource source(&store);
        ASSERT_TRUE(source.Request(QuickRequest(lofter.Url("/drop")), 0));
        // The server's deletion removed the run-only cookie like any other.
        EXPECT_EQ(SentCookies(&store), "[]");
        ASSERT_TRUE(source.Request(QuickRequest(lofter.Url("/again")), 0));
        // Sent again, but it keeps the run-only mark, so the destructor has nothing of its own to
        // write.
        EXPECT_EQ(SentCookies(&store), "[sid=again]");
    }
    // With only run-only cookies and no file to start from, the store creates no file.
    EXPECT_FALSE(QFile::exists(file));
    {
        CookieStore store(file);
        ASSERT_TRUE(
            store.ImportRunOnlyCookie({"sid", "run", "127.0.0.1", "/", later, false, false}));
        // The same key imported through ImportCookie becomes the program's own, so its value is
        // saved.
        ASSERT_TRUE(store.ImportCookie({"sid", "login", "127.0.0.1", "/", later, false, false}));
    }
    EXPECT_TRUE(testsupport::ReadAll(file).contains("\tsid\tlogin\n"));
}

// Run-only imports, server replies that replace them and saves on several threads at once:
// no run-only key ever reaches the file. Run under the thread sanitizer too.
TEST_F(CookieStoreTest, RunOnlyCookiesStayUnsavedUnderConcurrentUse)
{
    constexpr int kWorkers = 4;
    lofter.Serve("GET", "/set", [](const RecordedRequest &request) {
        const QByteArray n = request.target.mid(request.target.indexOf('=') + 1);
        Reply reply = TextReply("ok");
        // Each reply sets both a key the worker imported as run-only and one of the program's own.
        // Saves run on all workers at once.
        reply.headers = {{"Set-Cookie", "run" + n + "=server; Path=/; Max-Age=86400"},
                         {"Set-Cookie", "own" + n + "=server; Path=/; Max-Age=86400"}};
        return reply;
    });
    const QString file = folder.filePath("cookies.txt");
    CookieStore store(file);
    std::vector<std::thread> threads;
    std::vector<int> failures(kWorkers, 0);
    for (int i = 0; i < kWorkers; ++i) {
        threads.emplace_back([&, i] {
            const QByteArray n = QByteArray::number(i);
            // The bool result is negated and added, so a refused import counts one failure.
            failures[std::size_t(i)] += !store.ImportRunOnlyCookie(
                {"run" + n, "given", "127.0.0.1", "/", InAnHour(), false, false});
            CUrlSource source(&store);
            for (int round = 0; round < 5; ++round) {
                failures[std::size_t(i)] += !source.Request(
                    QuickRequest(lofter.Url(QString("/set?n=%1").arg(i)), 10000), 0);
                // Every concurrent Save must succeed, even while other threads save to the same
                // file.
                failures[std::size_t(i)] += !store.Save();
            }
        });
    }
    for (std::thread &thread : threads)
        thread.join();
    for (int i = 0; i < kWorkers; ++i)
        EXPECT_EQ(failures[std::size_t(i)], 0) << "thread " << i;
    // A final save after all threads have stopped, so the file read below holds the settled jar.
    ASSERT_TRUE(store.Save());
    const QByteArray saved = testsupport::ReadAll(file);
    for (int i = 0; i < kWorkers; ++i) {
        // The surrounding tabs make this match only the name column, so "run0" cannot be found
        // inside another field.
        EXPECT_FALSE(saved.contains("\trun" + QByteArray::number(i) + "\t")) << saved.constData();
        EXPECT_TRUE(saved.contains("\town" + QByteArray::number(i) + "\tserver\n"))
            << saved.constData();
    }
}

} // namespace
