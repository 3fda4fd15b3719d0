// Cookies on the command line, as a user runs the built program: `--cookies FILE` with a
// browser's export lets list and download reach a blog that needs a sign-in, for that run only;
// `gleaner cookies` lists and clears the program's own cookie file without showing values.

#include "BlogListing.h"
#include "FakeLofter.h"
#include "QtPrint.h"
#include "RunGleaner.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

using clitest::Lines;
using clitest::Outcome;
using clitest::RunGleaner;
using testsupport::FakeLofter;
using testsupport::WriteRaw;

namespace {

// 2030-03-17T17:46:40Z
constexpr char kLater[] = "1900000000";

// The fixture serves one blog that requires the cookie sid=abc123 and writes browser.txt, a
// browser cookie export of six lines, into the folder the program runs in.
class CookiesOption : public ::testing::Test {
protected:
    void SetUp() override
    {
        lofter.AddBlog(testsupport::PlainBlog(QStringLiteral("/ck/"), QStringLiteral("Ck"), 3, 7));
        address = lofter.Url(QStringLiteral("/ck/"));
        // Every page and picture of the service needs the sign-in; every reply also sets a
        // cookie of the program's own, which the cookie file keeps.
        testsupport::ReplyOptions signedIn;
        // A request without this cookie is refused, which is why a run without the export exits
        // with 1.
        signedIn.requiredCookie = "sid=abc123";
        // The Max-Age makes own a persistent cookie, which the tests later find in cookies.txt.
        signedIn.extraHeaders = {{"Set-Cookie", "own=1; Path=/; Max-Age=86400"}};
        lofter.SetDefaultOptions(signedIn);
        // The trailing numbers count the export's lines, which the expected warnings cite: 1 a
        // header comment, 2 an HttpOnly session cookie, 3 no cookie at all, 4 an expiry of 1000
        // already past, 5 a cookie expiring at kLater, 6 a flag that is neither TRUE nor FALSE;
        // CRLF endings must be accepted.
        WriteRaw(folder.filePath(QStringLiteral("browser.txt")),
                 QByteArray("# Netscape HTTP Cookie File\r\n"                          // 1
                            "#HttpOnly_127.0.0.1\tFALSE\t/\tFALSE\t0\tsid\tabc123\r\n" // 2
                            "this is not a cookie\r\n"                                 // 3
                            "127.0.0.1\tFALSE\t/\tFALSE\t1000\told\tstale\r\n"         // 4
                            "127.0.0.1\tFALSE\t/\tFALSE\t") +
                     kLater + "\tpref\tzh\r\n" +                 // 5
                     "127.0.0.1\tFALSE\t/\tMAYBE\t0\tx\ty\r\n"); // 6
    }

    // The folder holds both browser.txt and the program's own cookies.txt; home is passed to some
    // runs as a third argument.
    QTemporaryDir folder;
    QTemporaryDir home;
    FakeLofter lofter;
    QString address;
};

} // namespace

TEST_F(CookiesOption, ListSeesTheBlogWithTheGivenCookiesOnly)
{
    // Without the export the service refuses the blog: exit 1 and nothing listed.
    const Outcome without = RunGleaner(folder.path(), {QStringLiteral("list"), address});
    EXPECT_EQ(without.exitCode, 1);
    EXPECT_TRUE(without.out.isEmpty()) << without.out.toStdString();

    // Cleared so that only the requests of the run with the export are checked.
    lofter.ClearRequests();
    const Outcome with = RunGleaner(
        folder.path(), {QStringLiteral("list"), address, QStringLiteral("--cookies=browser.txt")});
    ASSERT_EQ(with.exitCode, 0) << with.err.toStdString();
    EXPECT_EQ(Lines(with.out).size(), 3) << with.out.toStdString();
    const QStringList err = Lines(with.err);
    EXPECT_TRUE(err.contains(QStringLiteral(
        "gleaner: browser.txt:3: not a cookie line (not 7 tab-separated fields), skipped")))
        << with.err.toStdString();
    EXPECT_TRUE(err.contains(QStringLiteral(
        "gleaner: browser.txt:6: not a cookie line (a flag is neither TRUE nor FALSE), skipped")))
        << with.err.toStdString();
    // Of the six lines, 1 is a comment, 3 and 6 are rejected and 4 has expired, leaving 2 and 5,
    // hence two cookies for this run.
    EXPECT_TRUE(err.contains(QStringLiteral("gleaner: browser.txt: 1 expired cookie dropped")));
    EXPECT_TRUE(err.contains(QStringLiteral("gleaner: browser.txt: 2 cookies for this run")));
    EXPECT_EQ(with.err.count(QStringLiteral("not a cookie line")), 2);

    const auto requests = lofter.Requests();
    ASSERT_GE(requests.size(), 2u);
    for (const auto &request : requests) {
        const QByteArray sent = request.Header("Cookie");
        EXPECT_TRUE(sent.contains("sid=abc123") && sent.contains("pref=zh")) << sent.constData();
        EXPECT_FALSE(sent.contains("old=")) << sent.constData();
    }

    // The program's cookie file keeps what the service set, never what the user gave.
    const QByteArray kept = testsupport::ReadAll(folder.filePath(QStringLiteral("cookies.txt")));
    // The service's own cookie is saved as tab-separated fields with a LF ending.
    EXPECT_TRUE(kept.contains("\town\t1\n")) << kept.constData();
    EXPECT_FALSE(kept.contains("abc123")) << kept.constData();
    EXPECT_FALSE(kept.contains("pref")) << kept.constData();
    // And so the next run without the file is not signed in.
    const Outcome after = RunGleaner(folder.path(), {QStringLiteral("list"), address});
    EXPECT_EQ(after.exitCode, 1);
}

TEST_F(CookiesOption, DownloadFetchesPicturesWithTheGivenCookies)
{
    const Outcome o =
        RunGleaner(folder.path(),
                   {QStringLiteral("download"), address, QStringLiteral("--cookies"),
                    QStringLiteral("browser.txt"), QStringLiteral("--save"), QStringLiteral("out")},
                   home.path());
    ASSERT_EQ(o.exitCode, 0) << o.err.toStdString();
    // Download parses the export the same way, with the same warnings on stderr.
    EXPECT_TRUE(o.err.contains(QStringLiteral("browser.txt:3: not a cookie line")));
    EXPECT_TRUE(o.err.contains(QStringLiteral("gleaner: 3 pictures saved, 0 failed")))
        << o.err.toStdString();
    for (const auto &request : lofter.Requests())
        EXPECT_TRUE(request.Header("Cookie").contains("sid=abc123")) << request.target.constData();
    const QByteArray kept = testsupport::ReadAll(folder.filePath(QStringLiteral("cookies.txt")));
    EXPECT_FALSE(kept.contains("abc123")) << kept.constData();
}

TEST_F(CookiesOption, AFileThatCannotBeReadIsAUsageError)
{
    // A folder gives a path that exists yet cannot be read as a cookie file.
    ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("adir")));
    for (const QString &command : {QStringLiteral("list"), QStringLiteral("download")}) {
        for (const QString &file : {QStringLiteral("missing.txt"), QStringLiteral("adir")}) {
            SCOPED_TRACE((command + QLatin1Char(' ') + file).toStdString());
            const Outcome o = RunGleaner(
                folder.path(), {command, address, QStringLiteral("--cookies"), file}, home.path());
            // Both a missing file and a folder are usage errors: exit 2, the file named in quotes,
            // and the usage text.
            EXPECT_EQ(o.exitCode, 2);
            EXPECT_TRUE(o.out.isEmpty());
            EXPECT_TRUE(o.err.contains(QStringLiteral("'%1'").arg(file))) << o.err.toStdString();
            EXPECT_TRUE(o.err.contains(QStringLiteral("usage:"))) << o.err.toStdString();
        }
        // --cookies as the last argument, with no value, is a usage error too.
        const Outcome noValue =
            RunGleaner(folder.path(), {command, address, QStringLiteral("--cookies")}, home.path());
        EXPECT_EQ(noValue.exitCode, 2);
    }
    // None of these runs reached the service, and none created cookies.txt.
    EXPECT_EQ(lofter.RequestCount(), 0u);
    EXPECT_FALSE(QFile::exists(folder.filePath(QStringLiteral("cookies.txt"))));
}

namespace {

// Works on the program's own cookies.txt in a fresh folder.
class CookiesCommand : public ::testing::Test {
protected:
    QString CookieFile() const { return folder.filePath(QStringLiteral("cookies.txt")); }

    QTemporaryDir folder;
};

} // namespace

TEST_F(CookiesCommand, ListsDomainNameAndExpiryButNeverTheValue)
{
    // Three cookies: a secure HttpOnly one expiring at kLater, a session cookie (expiry 0) with
    // path /app, and one with an expiry of 1000 that has passed.
    const QByteArray file = QByteArray("# Netscape HTTP Cookie File\n"
                                       "#HttpOnly_.lofter.com\tTRUE\t/\tTRUE\t") +
                            kLater + "\tLOFTER_SESS\tsecret-value-1\n" +
                            "www.lofter.com\tFALSE\t/app\tFALSE\t0\tsess\tsecret-value-2\n" +
                            "other.org\tFALSE\t/\tFALSE\t1000\texpired\tsecret-value-3\n";
    WriteRaw(CookieFile(), file);

    const Outcome text = RunGleaner(folder.path(), {QStringLiteral("cookies")});
    ASSERT_EQ(text.exitCode, 0) << text.err.toStdString();
    // The expired cookie is left out, the session cookie shows "session", and kLater is shown as a
    // UTC time.
    EXPECT_EQ(Lines(text.out), (QStringList{QStringLiteral(".lofter.com\tLOFTER_SESS\t"
                                                           "2030-03-17T17:46:40Z"),
                                            QStringLiteral("www.lofter.com\tsess\tsession")}));
    // The values appear neither on stdout nor on stderr.
    EXPECT_FALSE(text.out.contains(QStringLiteral("secret")));
    EXPECT_FALSE(text.err.contains(QStringLiteral("secret")));

    const Outcome json =
        RunGleaner(folder.path(), {QStringLiteral("cookies"), QStringLiteral("--json")});
    ASSERT_EQ(json.exitCode, 0) << json.err.toStdString();
    EXPECT_FALSE(json.out.contains(QStringLiteral("secret")));
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(json.out.toUtf8(), &error);
    ASSERT_EQ(error.error, QJsonParseError::NoError) << json.out.toStdString();
    const QJsonArray cookies = doc.object().value(QStringLiteral("cookies")).toArray();
    ASSERT_EQ(cookies.size(), 2);
    const QJsonObject first = cookies.at(0).toObject();
    EXPECT_EQ(first.value(QStringLiteral("domain")).toString(), QStringLiteral(".lofter.com"));
    EXPECT_EQ(first.value(QStringLiteral("name")).toString(), QStringLiteral("LOFTER_SESS"));
    EXPECT_EQ(first.value(QStringLiteral("path")).toString(), QStringLiteral("/"));
    EXPECT_EQ(first.value(QStringLiteral("expires")).toString(),
              QStringLiteral("2030-03-17T17:46:40Z"));
    // The defaults are chosen so that a missing key fails the check: false here, true for the
    // second cookie's checks.
    EXPECT_TRUE(first.value(QStringLiteral("secure")).toBool(false));
    EXPECT_TRUE(first.value(QStringLiteral("httpOnly")).toBool(false));
    const QJsonObject second = cookies.at(1).toObject();
    EXPECT_EQ(second.value(QStringLiteral("path")).toString(), QStringLiteral("/app"));
    // A session cookie's expiry is JSON null, and no entry has a value key.
    EXPECT_TRUE(second.value(QStringLiteral("expires")).isNull());
    EXPECT_FALSE(second.value(QStringLiteral("secure")).toBool(true));
    EXPECT_FALSE(second.value(QStringLiteral("httpOnly")).toBool(true));
    EXPECT_FALSE(second.contains(QStringLiteral("value")));

    // Listing writes nothing.
    EXPECT_EQ(testsupport::ReadAll(CookieFile()), file);

    // Without a cookie file: nothing listed, nothing made.
    QTemporaryDir empty;
    const Outcome none = RunGleaner(empty.path(), {QStringLiteral("cookies")});
    EXPECT_EQ(none.exitCode, 0);
    EXPECT_TRUE(none.out.isEmpty());
    // The folder stays empty: listing does not create a cookie file.
    EXPECT_TRUE(QDir(empty.path()).isEmpty());
}

TEST_F(CookiesCommand, ClearForgetsEveryCookieOrOneDomains)
{
    WriteRaw(CookieFile(), QByteArray(".lofter.com\tTRUE\t/\tFALSE\t") + kLater + "\ta\t1\n" +
                               "lofter.com\tFALSE\t/\tFALSE\t" + kLater + "\tb\t2\n" +
                               "www.lofter.com\tFALSE\t/\tFALSE\t" + kLater + "\tc\t3\n" +
                               "other.org\tFALSE\t/\tFALSE\t" + kLater + "\td\t4\n");

    const Outcome one =
        RunGleaner(folder.path(), {QStringLiteral("cookies"), QStringLiteral("clear"),
                                   QStringLiteral("LOFTER.com")});
    EXPECT_EQ(one.exitCode, 0) << one.err.toStdString();
    EXPECT_EQ(Lines(one.err), QStringList{QStringLiteral("gleaner cookies: 2 cookies forgotten")});
    EXPECT_TRUE(one.out.isEmpty());
    const Outcome left = RunGleaner(folder.path(), {QStringLiteral("cookies")});
    EXPECT_EQ(Lines(left.out),
              (QStringList{QStringLiteral("other.org\td\t2030-03-17T17:46:40Z"),
                           QStringLiteral("www.lofter.com\tc\t2030-03-17T17:46:40Z")}));
    QFile saved(CookieFile());
    // The user bits are masked out, since Qt reports them for the current user; the owner must
    // have exactly read and write, and group and others nothing.
    EXPECT_EQ(saved.permissions() & ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
              QFileDevice::ReadOwner | QFileDevice::WriteOwner);

    const Outcome all =
        RunGleaner(folder.path(), {QStringLiteral("cookies"), QStringLiteral("clear")});
    EXPECT_EQ(all.exitCode, 0);
    // Clearing everything forgets the two cookies that were left.
    EXPECT_EQ(Lines(all.err), QStringList{QStringLiteral("gleaner cookies: 2 cookies forgotten")});
    const QByteArray cleared = testsupport::ReadAll(CookieFile());
    // The file remains but holds no cookie line, as every cookie line has tabs.
    EXPECT_FALSE(cleared.contains('\t')) << cleared.constData();
    EXPECT_TRUE(RunGleaner(folder.path(), {QStringLiteral("cookies")}).out.isEmpty());

    // Nothing kept and no file: nothing to forget, no file made.
    QTemporaryDir empty;
    const Outcome none =
        RunGleaner(empty.path(), {QStringLiteral("cookies"), QStringLiteral("clear")});
    EXPECT_EQ(none.exitCode, 0);
    EXPECT_EQ(Lines(none.err), QStringList{QStringLiteral("gleaner cookies: 0 cookies forgotten")});
    // With no cookie file, clear reports 0 and creates nothing.
    EXPECT_TRUE(QDir(empty.path()).isEmpty());
}

TEST_F(CookiesCommand, UsageErrorsAndHelp)
{
    WriteRaw(CookieFile(), QByteArray("lofter.com\tFALSE\t/\tFALSE\t") + kLater + "\tb\t2\n");
    // An unknown option, an unknown subcommand, two domains and an unknown clear option are each a
    // usage error.
    const QList<QStringList> cases{
        {QStringLiteral("cookies"), QStringLiteral("--xml")},
        {QStringLiteral("cookies"), QStringLiteral("list")},
        {QStringLiteral("cookies"), QStringLiteral("clear"), QStringLiteral("a"),
         QStringLiteral("b")},
        {QStringLiteral("cookies"), QStringLiteral("clear"), QStringLiteral("--all")},
    };
    for (const QStringList &args : cases) {
        SCOPED_TRACE(args.join(QLatin1Char(' ')).toStdString());
        const Outcome o = RunGleaner(folder.path(), args);
        EXPECT_EQ(o.exitCode, 2);
        EXPECT_TRUE(o.out.isEmpty());
        EXPECT_TRUE(o.err.contains(QStringLiteral("usage: gleaner cookies")))
            << o.err.toStdString();
    }
    // None of these runs cleared the file.
    EXPECT_TRUE(testsupport::ReadAll(CookieFile()).contains("\tb\t2\n")); // nothing cleared

    const Outcome help = RunGleaner(folder.path(), {QStringLiteral("--help")});
    EXPECT_EQ(help.exitCode, 0);
    // The top-level help names both the cookies subcommand and the --cookies option.
    EXPECT_TRUE(help.out.contains(QStringLiteral("gleaner cookies [--json]")));
    EXPECT_TRUE(help.out.contains(QStringLiteral("[--cookies FILE]")));
    const Outcome own =
        RunGleaner(folder.path(), {QStringLiteral("cookies"), QStringLiteral("--help")});
    EXPECT_EQ(own.exitCode, 0);
    // The subcommand's own help starts with its usage line and exits with 0.
    EXPECT_TRUE(own.out.startsWith(QStringLiteral("usage: gleaner cookies")));
}
