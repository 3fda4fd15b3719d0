// `gleaner list` as a user runs it: the built program run as a process in a temporary working
// folder against the fake service on loopback. Standard output (lines and JSON), standard error
// (status texts, messages, reasons), exit status, and soft.dat.

#include "BlogListing.h"
#include "FakeLofter.h"
#include "QtPrint.h"
#include "RunGleaner.h"
#include "settings/SettingsBlock.h"
#include "window/GridFind.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QUrl>

using clitest::Lines;
using clitest::Outcome;
using clitest::RunGleaner;
using testsupport::FakeBlog;
using testsupport::FakeLofter;

namespace {

// Every blog in these tests is built here, so each is made by TitledBlog with the same last
// argument and differs only in its path, title and post titles.
FakeBlog Blog(const QString &path, const QString &title, const QStringList &titles)
{
    return testsupport::TitledBlog(path, title, titles, 555);
}

// Each test gets a fresh temporary working folder, which is where the program writes soft.dat and
// cookies.txt, and its own fake service. There is no SetUp, so every test adds the blogs it needs.
class ListCommand : public ::testing::Test {
protected:
    QTemporaryDir folder;
    FakeLofter lofter;
};

} // namespace

TEST_F(ListCommand, PrintsOneLinePerAlbumAndRemembersTheAddress)
{
    // The titles hold a duplicate and a slash. The expected lines show "a/b" listed as "ab", and
    // the second "第一" listed as "第一 (1)" so that no two names collide.
    const FakeBlog blog =
        Blog(QStringLiteral("/cli/"), QStringLiteral("小明的博客"),
             {QStringLiteral("第一"), QStringLiteral("a/b"), QStringLiteral("第一")});
    lofter.AddBlog(blog);
    const QString address = lofter.Url(QStringLiteral("/cli/"));

    // The address is padded with a space on each side. The lines and the saved history below hold
    // it without them, so the program trims what it is given.
    const Outcome o =
        RunGleaner(folder.path(),
                   {QStringLiteral("list"), QStringLiteral(" ") + address + QStringLiteral(" ")});
    EXPECT_EQ(o.exitCode, 0) << o.err.toStdString();
    // Each line is a four-digit number counted from 0001, a tab, the album name, a tab, and the
    // blog address followed by "post/" and the post's permalink.
    const QStringList expected{
        QStringLiteral("0001\t第一\t") + address + QStringLiteral("post/") +
            blog.posts[0].permalink,
        QStringLiteral("0002\tab\t") + address + QStringLiteral("post/") + blog.posts[1].permalink,
        QStringLiteral("0003\t第一 (1)\t") + address + QStringLiteral("post/") +
            blog.posts[2].permalink,
    };
    EXPECT_EQ(Lines(o.out), expected);
    // Standard error holds exactly the two status texts, with the album count, 3, in the second.
    EXPECT_EQ(Lines(o.err), (QStringList{QStringLiteral("正在获取相册列表，请稍等..."),
                                         QStringLiteral("获取相册列表完成，共3个")}));

    // soft.dat is read back with the same SettingsBlock the program uses. FileRead means the file
    // existed and was read, not that defaults were used.
    SettingsBlock saved(folder.filePath(QStringLiteral("soft.dat")));
    ASSERT_EQ(saved.LoadSettings(), SettingsBlock::LoadOutcome::FileRead);
    EXPECT_EQ(saved.History(HISTORY_ADDRESS), QStringList{address});

    // Again: the history is read back, not repeated.
    const Outcome again = RunGleaner(folder.path(), {QStringLiteral("list"), address});
    EXPECT_EQ(again.exitCode, 0);
    EXPECT_EQ(Lines(again.out), expected);
    // After a second run with the same address, the history still has one entry, so a repeated
    // address is not added twice.
    SettingsBlock savedAgain(folder.filePath(QStringLiteral("soft.dat")));
    savedAgain.LoadSettings();
    EXPECT_EQ(savedAgain.History(HISTORY_ADDRESS), QStringList{address});
}

TEST_F(ListCommand, JsonHoldsTheGridTexts)
{
    // The colon and the quotes in the blog title are expected to be dropped from blogFolder ("Json
    // quoted/"). The empty second title makes that album's name fall back to its permalink (see
    // names below).
    const FakeBlog blog = Blog(QStringLiteral("/json/"), QStringLiteral("Json: \"quoted\""),
                               {QStringLiteral("one"), QString(), QStringLiteral("中文")});
    lofter.AddBlog(blog);
    const QString address = lofter.Url(QStringLiteral("/json/"));

    const Outcome o =
        RunGleaner(folder.path(), {QStringLiteral("list"), address, QStringLiteral("--json")});
    ASSERT_EQ(o.exitCode, 0) << o.err.toStdString();
    QJsonParseError error;
    // The parse error is kept so that a failure can print the raw stdout.
    const QJsonDocument doc = QJsonDocument::fromJson(o.out.toUtf8(), &error);
    ASSERT_EQ(error.error, QJsonParseError::NoError) << o.out.toStdString();
    const QJsonObject root = doc.object();
    EXPECT_EQ(root.value(QStringLiteral("blogFolder")).toString(), QStringLiteral("Json quoted/"));
    const QJsonArray albums = root.value(QStringLiteral("albums")).toArray();
    ASSERT_EQ(albums.size(), 3);
    const QStringList names{QStringLiteral("one"), blog.posts[1].permalink, QStringLiteral("中文")};
    for (int i = 0; i < 3; ++i) {
        const QJsonObject album = albums.at(i).toObject();
        // Here index counts from 0 and number counts from 1 as four digits: i = 0 gives index 0
        // and "0001". toInt(-1) makes a missing key fail instead of reading as 0.
        EXPECT_EQ(album.value(QStringLiteral("index")).toInt(-1), i);
        EXPECT_EQ(album.value(QStringLiteral("number")).toString(),
                  QString::asprintf("%04d", i + 1));
        EXPECT_EQ(album.value(QStringLiteral("name")).toString(), names[i]);
        EXPECT_EQ(album.value(QStringLiteral("postUrl")).toString(),
                  address + QStringLiteral("post/") + blog.posts[static_cast<size_t>(i)].permalink);
        EXPECT_EQ(album.value(QStringLiteral("count")).toString(), QStringLiteral("未知"));
        // isString separates an empty string from a missing or null value; toString alone would
        // give an empty string for all three.
        EXPECT_TRUE(album.value(QStringLiteral("remark")).isString());
        EXPECT_EQ(album.value(QStringLiteral("remark")).toString(), QString());
    }
}

// An empty blog still succeeds: albums is an empty array and not missing, and the status text
// gives a count of 0.
TEST_F(ListCommand, EmptyBlogCompletes)
{
    lofter.AddBlog(Blog(QStringLiteral("/empty/"), QStringLiteral("Empty"), {}));
    const Outcome o =
        RunGleaner(folder.path(), {QStringLiteral("list"), lofter.Url(QStringLiteral("/empty/")),
                                   QStringLiteral("--json")});
    EXPECT_EQ(o.exitCode, 0) << o.err.toStdString();
    const QJsonObject root = QJsonDocument::fromJson(o.out.toUtf8()).object();
    EXPECT_EQ(root.value(QStringLiteral("blogFolder")).toString(), QStringLiteral("Empty/"));
    EXPECT_TRUE(root.value(QStringLiteral("albums")).isArray());
    EXPECT_EQ(root.value(QStringLiteral("albums")).toArray().size(), 0);
    EXPECT_TRUE(Lines(o.err).endsWith(QStringLiteral("获取相册列表完成，共0个")));
    SettingsBlock saved(folder.filePath(QStringLiteral("soft.dat")));
    ASSERT_EQ(saved.LoadSettings(), SettingsBlock::LoadOutcome::FileRead);
    // Unlike the first test, the address of a blog with no albums is not added to the history,
    // although soft.dat is still written.
    EXPECT_TRUE(saved.History(HISTORY_ADDRESS).isEmpty());
}

// Failures: exit status 1, the message box's text or a reason on stderr, nothing on stdout.
TEST_F(ListCommand, FailuresExitWithOneAndSayWhy)
{
    FakeBlog notArchive = Blog(QStringLiteral("/na/"), QStringLiteral("x"), {QStringLiteral("p")});
    // The archive page is replaced by one without the expected content; the message for it is
    // expected to mention LOFTER.
    notArchive.archivePageOverride = QByteArray("<title>Welcome</title>");
    lofter.AddBlog(notArchive);
    // /blank/view answers 200 with an empty body. Only the "gleaner: " prefix of the reason is
    // checked for it.
    lofter.ServeFixed("GET", QStringLiteral("/blank/view"),
                      testsupport::Reply{200, "text/html", "", {}});
    struct Case {
        QString address;
        QString errPart;
    };
    const Case cases[] = {
        {QString(), QStringLiteral("请输入博客地址。")},
        {QStringLiteral("lofter.com/blog"), QStringLiteral("http://")},
        {lofter.Url(QStringLiteral("/na/")), QStringLiteral("LOFTER")},
        {lofter.Url(QStringLiteral("/blank/")), QStringLiteral("gleaner: ")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.address.toStdString());
        const Outcome o = RunGleaner(folder.path(), {QStringLiteral("list"), c.address});
        EXPECT_EQ(o.exitCode, 1);
        EXPECT_TRUE(o.out.isEmpty()) << o.out.toStdString();
        EXPECT_TRUE(o.err.contains(c.errPart)) << o.err.toStdString();
        // Whatever the message, the last line of stderr is the program's own reason, starting with
        // "gleaner: ".
        EXPECT_TRUE(Lines(o.err).last().startsWith(QStringLiteral("gleaner: ")))
            << o.err.toStdString();
    }
}

TEST_F(ListCommand, UsageErrorsExitWithTwo)
{
    // The cases are no address, two addresses, an unknown option and a misspelled command. Each
    // must be refused as a usage error with exit status 2.
    const QList<QStringList> cases{
        {QStringLiteral("list")},
        {QStringLiteral("list"), QStringLiteral("http://a/"), QStringLiteral("http://b/")},
        {QStringLiteral("list"), QStringLiteral("--xml"), QStringLiteral("http://a/")},
        {QStringLiteral("lsit"), QStringLiteral("http://a/")},
    };
    for (const QStringList &args : cases) {
        SCOPED_TRACE(args.join(QLatin1Char(' ')).toStdString());
        const Outcome o = RunGleaner(folder.path(), args);
        EXPECT_EQ(o.exitCode, 2);
        EXPECT_TRUE(o.out.isEmpty());
        EXPECT_TRUE(o.err.contains(QStringLiteral("usage:"))) << o.err.toStdString();
    }
    // No request reached the service and soft.dat was not created, so every usage check comes
    // before any network access or settings write.
    EXPECT_EQ(lofter.RequestCount(), 0u);
    EXPECT_FALSE(QFile::exists(folder.filePath(QStringLiteral("soft.dat"))));
}

TEST_F(ListCommand, HelpNamesTheListCommand)
{
    // --help succeeds and prints its usage to stdout, not stderr.
    const Outcome o = RunGleaner(folder.path(), {QStringLiteral("--help")});
    EXPECT_EQ(o.exitCode, 0);
    EXPECT_TRUE(o.out.contains(QStringLiteral("gleaner list ADDRESS [--json]")));
}

// An unreachable blog: the reason on stderr says what could not be read and why, with the
// address that refused.
TEST_F(ListCommand, UnreachableBlogSaysWhy)
{
    const QString address = testsupport::RefusingUrl(QStringLiteral("/gone/"));
    // authority() is host:port. Both messages must name exactly that, so that the user sees which
    // address refused.
    const QString where = QUrl(address).authority();
    const Outcome o = RunGleaner(folder.path(), {QStringLiteral("list"), address});
    EXPECT_EQ(o.exitCode, 1);
    EXPECT_TRUE(o.out.isEmpty()) << o.out.toStdString();
    const QStringList err = Lines(o.err);
    ASSERT_FALSE(err.isEmpty());
    EXPECT_EQ(err.last(),
              QStringLiteral("gleaner: the blog's archive page could not be read: connection "
                             "refused (%1)")
                  .arg(where));
    // Besides the English reason on the last line, the window's status text with the same
    // host:port is among the stderr lines.
    EXPECT_TRUE(err.contains(QStringLiteral("获取相册列表失败：无法连接服务器（%1）").arg(where)))
        << o.err.toStdString();
}

// A cookie the service sets during `gleaner list` is kept in the program folder's cookie file
// (the window's), readable by its owner only, and sent by the next run; a session cookie is
// sent by no later run.
TEST_F(ListCommand, CookiesCarryOverBetweenRuns)
{
    lofter.AddBlog(Blog(QStringLiteral("/ck/"), QStringLiteral("Ck"), {QStringLiteral("a")}));
    testsupport::ReplyOptions setsCookies;
    // sid has Max-Age and so is persistent; tmp has no expiry and so is a session cookie. This
    // difference decides which one the file keeps.
    setsCookies.extraHeaders = {{"Set-Cookie", "sid=abc123; Path=/; Max-Age=86400"},
                                {"Set-Cookie", "tmp=1; Path=/"}};
    lofter.SetOptions(QStringLiteral("/ck/view"), setsCookies);
    const QString address = lofter.Url(QStringLiteral("/ck/"));

    const Outcome first = RunGleaner(folder.path(), {QStringLiteral("list"), address});
    ASSERT_EQ(first.exitCode, 0) << first.err.toStdString();
    // Within the run, the archive call already carries both.
    const auto firstRequests = lofter.Requests();
    // The run makes exactly two requests. The second, sent after a reply that carried the
    // Set-Cookie headers, must already send both cookies.
    ASSERT_EQ(firstRequests.size(), 2u);
    const QByteArray sentFirst = firstRequests[1].Header("Cookie");
    EXPECT_TRUE(sentFirst.contains("sid=abc123") && sentFirst.contains("tmp=1"))
        << sentFirst.constData();

    const QString cookieFile = folder.filePath(QStringLiteral("cookies.txt"));
    QFile file(cookieFile);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    // The saved line has the name and value separated by tabs. tmp is absent because session
    // cookies are not written.
    EXPECT_TRUE(text.contains("\tsid\tabc123\n")) << text.constData();
    EXPECT_FALSE(text.contains("tmp")) << text.constData();
    // The ReadUser/WriteUser bits are masked out, since they depend on who runs the test. What
    // remains must be owner read and write only, with no group or other bits.
    EXPECT_EQ(file.permissions() & ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
              QFileDevice::ReadOwner | QFileDevice::WriteOwner);

    lofter.ClearRequests();
    // The options are reset so the second run's replies set no cookie. Each request must then send
    // sid alone, read from the file, and never tmp.
    lofter.SetOptions(QStringLiteral("/ck/view"), testsupport::ReplyOptions());
    const Outcome second = RunGleaner(folder.path(), {QStringLiteral("list"), address});
    ASSERT_EQ(second.exitCode, 0) << second.err.toStdString();
    const auto secondRequests = lofter.Requests();
    ASSERT_FALSE(secondRequests.empty());
    for (const auto &request : secondRequests)
        EXPECT_EQ(request.Header("Cookie"), "sid=abc123") << request.target.constData();
}

TEST_F(ListCommand, FilterKeepsNamesHoldingTheWordNumberedFromOne)
{
    // With "cat", the expected result keeps "cat one" and "bobcat" but not "Cat two". So the
    // filter is a case-sensitive substring match, and the kept albums are renumbered 0001 and
    // 0002.
    const FakeBlog blog = Blog(QStringLiteral("/f/"), QStringLiteral("B"),
                               {QStringLiteral("cat one"), QStringLiteral("dog"),
                                QStringLiteral("Cat two"), QStringLiteral("bobcat")});
    lofter.AddBlog(blog);
    const QString address = lofter.Url(QStringLiteral("/f/"));
    const Outcome o =
        RunGleaner(folder.path(), {QStringLiteral("list"), address, QStringLiteral("--filter"),
                                   QStringLiteral("cat")});
    EXPECT_EQ(o.exitCode, 0) << o.err.toStdString();
    const QStringList lines = Lines(o.out);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("0001\tcat one\t")));
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("0002\tbobcat\t")));
    const Outcome all =
        RunGleaner(folder.path(), {QStringLiteral("list"), address, QStringLiteral("--filter=")});
    EXPECT_EQ(Lines(all.out).size(), 4);
}

// The export of the list view as the window makes it: the same list run on an in-memory window,
// then the same function.
TEST_F(ListCommand, CsvBytesEqualTheWindowsExportOfTheSameList)
{
    const FakeBlog blog =
        Blog(QStringLiteral("/c/"), QStringLiteral("B"),
             {QStringLiteral("a,b"), QStringLiteral("it's"), QStringLiteral("中文"),
              QStringLiteral("x\u20ac"), QStringLiteral("a,b")});
    lofter.AddBlog(blog);
    const QString address = lofter.Url(QStringLiteral("/c/"));

    // BlogListing runs the same list on an in-memory window. Exporting its grid gives the
    // reference bytes that every CLI export here must equal.
    testsupport::BlogListing listing;
    listing.Run(address);
    const QByteArray expected = ExportCsvBytes(listing.window.Grid());
    // This checks the reference itself first: the first row starts with number 0001, and the comma
    // inside "a,b" is written as "','".
    ASSERT_TRUE(expected.startsWith("0001,a','b,")) << expected.toStdString();

    const Outcome toFile =
        RunGleaner(folder.path(), {QStringLiteral("list"), address, QStringLiteral("--csv"),
                                   QStringLiteral("x.csv")});
    EXPECT_EQ(toFile.exitCode, 0) << toFile.err.toStdString();
    QFile file(folder.path() + QStringLiteral("/x.csv"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), expected);
    // Writing the CSV to a file does not replace the usual stdout: the five album lines are still
    // printed.
    EXPECT_EQ(Lines(toFile.out).size(), 5); // the album lines as usual

    const Outcome toStdout =
        RunGleaner(folder.path(),
                   {QStringLiteral("list"), address, QStringLiteral("--csv"), QStringLiteral("-")});
    EXPECT_EQ(toStdout.exitCode, 0);
    // stdout holds the export alone (read back as UTF-8 on both sides).
    EXPECT_EQ(toStdout.out, QString::fromUtf8(expected));

    // Filtered: the rows the filter leaves, numbered from 0001.
    const Outcome filtered = RunGleaner(
        folder.path(), {QStringLiteral("list"), address, QStringLiteral("--filter"),
                        QStringLiteral(","), QStringLiteral("--csv"), QStringLiteral("f.csv")});
    EXPECT_EQ(filtered.exitCode, 0);
    QFile filteredFile(folder.path() + QStringLiteral("/f.csv"));
    ASSERT_TRUE(filteredFile.open(QIODevice::ReadOnly));
    EXPECT_EQ(filteredFile.readAll(),
              QByteArray("0001,a','b,\xce\xb4\xd6\xaa,,,,\r\n" // 未知 in GBK
                         "0002,a','b (1),\xce\xb4\xd6\xaa,,,,\r\n"));

    // A file that cannot be written: reported, exit 1.
    const Outcome bad =
        RunGleaner(folder.path(), {QStringLiteral("list"), address, QStringLiteral("--csv"),
                                   QStringLiteral("no/such/dir/x.csv")});
    EXPECT_EQ(bad.exitCode, 1);
    EXPECT_TRUE(bad.err.contains(QStringLiteral("could not be written")));
}
