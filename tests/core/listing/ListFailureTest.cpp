// Every way a list run can end without albums: the message it shows (or none), why it
// reports ending, and the window it leaves behind: labels, button text, enabled and shown
// states, no address remembered.

#include "ListHarness.h"
#include "listing/ListTexts.h"

#include <functional>

using listtest::ListHarness;
using testsupport::FakeBlog;
using testsupport::FakeLofter;

namespace {

// One row of the ending table, read by the loop in EveryEndingWithoutAlbumsLeavesAnIdleWindow: the
// name goes to SCOPED_TRACE and the other fields are compared with what the run leaves behind.
struct FailureCase {
    const char *name;
    // Prepares the service and answers the address to type.
    std::function<QString(FakeLofter &)> prepare;
    ListEnd end;
    QString message; // empty: no message box
    QString blogFolder;
    // Status line 1009 after a run that could not fetch what it needed ("%1": the service's
    // port); empty: the count, as after every other ending.
    QString failedStatus = QString();
};

// The empty string for the message and blogFolder fields. An empty message means no message box is
// expected, and an empty folder means the run never set one.
const QString kNone;

// A blog with three posts whose archive page is replaced by the given bytes, so the page alone
// decides how the run ends. Where a folder is expected, it comes from the page's title: "归档 - Bob"
// gives "Bob/".
FakeBlog BlogWithPage(const QString &path, const QByteArray &page)
{
    FakeBlog blog = listtest::PlainBlog(path, QStringLiteral("unused"), 3);
    blog.archivePageOverride = page;
    return blog;
}

// Builds the table anew on each call. Every lambda receives the same FakeLofter, so each case uses
// its own path ("/cut/", "/empty/", "/noid/", …) and no blog added by an earlier case can answer a
// later one.
std::vector<FailureCase> Cases()
{
    // The expected message texts are read from the same UTF-16 constants, so the comparison is
    // exact.
    const QString m2 = QString::fromUtf16(kMsgNotWebAddress);
    const QString m3 = QString::fromUtf16(kMsgNotLofterBlog);
    const QString m4 = QString::fromUtf16(kMsgNoBlogId);
    return {
        {"no web address", [](FakeLofter &) { return QStringLiteral("  www.lofter.com/blog/  "); },
         ListEnd::NotWebAddress, m2, kNone},
        {"archive page unreachable",
         [](FakeLofter &f) {
             // Closing the reply after 0 bytes on the archive page's path ("/cut/view") makes the
             // page fetch fail as a transport error. The status line then names host and port.
             testsupport::ReplyOptions cut;
             cut.closeAfterBytes = 0;
             f.SetOptions(QStringLiteral("/cut/view"), cut);
             f.AddBlog(listtest::PlainBlog(QStringLiteral("/cut/"), QStringLiteral("Cut"), 3));
             return f.Url(QStringLiteral("/cut/"));
         },
         ListEnd::ArchivePageNotFetched, kNone, kNone,
         QStringLiteral("获取相册列表失败：网络传输出错（127.0.0.1:%1）")},
        {"archive page empty",
         [](FakeLofter &f) {
             // The page is answered with status 200 but an empty body. This is a different failure
             // from a cut connection and has its own status text.
             f.ServeFixed("GET", QStringLiteral("/empty/view"),
                          testsupport::Reply{200, "text/html", "", {}});
             return f.Url(QStringLiteral("/empty/"));
         },
         ListEnd::ArchivePageNotFetched, kNone, kNone,
         QStringLiteral("获取相册列表失败：博客的归档页是空的")},
        {"title without the archive prefix",
         [](FakeLofter &f) {
             // The title holds the archive word only after the name, not as a prefix. The run ends
             // NotArchivePage even though a blogId follows.
             f.AddBlog(BlogWithPage(QStringLiteral("/other/"),
                                    "<html><title>Hello - 归档</title>blogId=5\"</html>"));
             return f.Url(QStringLiteral("/other/"));
         },
         ListEnd::NotArchivePage, m3, kNone},
        {"error page of an unknown blog",
         [](FakeLofter &f) { return f.Url(QStringLiteral("/nobody/")); }, ListEnd::NotArchivePage,
         m3, kNone},
        {"no blog id",
         [](FakeLofter &f) {
             // The title is read before the id is looked for: the run ends NoBlogId but has
             // already set the folder "Bob/".
             f.AddBlog(BlogWithPage(QStringLiteral("/noid/"),
                                    "<html><title>归档 - Bob</title><p>no id</p></html>"));
             return f.Url(QStringLiteral("/noid/"));
         },
         ListEnd::NoBlogId, m4, QStringLiteral("Bob/")},
        {"blog id only before the title",
         [](FakeLofter &f) {
             // The only blogId comes before the title, and it is not taken; the folder "Eve/" is
             // still set from the title.
             f.AddBlog(BlogWithPage(QStringLiteral("/early/"),
                                    "<a href=\"x?blogId=5\"></a><title>归档 - Eve</title>"));
             return f.Url(QStringLiteral("/early/"));
         },
         ListEnd::NoBlogId, m4, QStringLiteral("Eve/")},
        {"blog id too long for the call",
         [](FakeLofter &f) {
             // A 2000-digit id counts as no id at all; the folder "Lo/" from the title stays.
             f.AddBlog(BlogWithPage(QStringLiteral("/longid/"), "<title>归档 - Lo</title>blogId=" +
                                                                    QByteArray(2000, '9') + "\""));
             return f.Url(QStringLiteral("/longid/"));
         },
         ListEnd::NoBlogId, m4, QStringLiteral("Lo/")},
        {"archive call fails",
         [](FakeLofter &f) {
             // The archive page is served normally and only the later archive call is cut. The run
             // ends ArchiveCallFailed with the folder "Carol/" already set.
             f.AddBlog(listtest::PlainBlog(QStringLiteral("/carol/"), QStringLiteral("Carol"), 3));
             testsupport::ReplyOptions cut;
             cut.closeAfterBytes = 0;
             f.SetOptions(QStringLiteral("/carol/") + listtest::kArchiveCallTail, cut);
             return f.Url(QStringLiteral("/carol/"));
         },
         ListEnd::ArchiveCallFailed, kNone, QStringLiteral("Carol/"),
         QStringLiteral("获取相册列表失败：网络传输出错（127.0.0.1:%1）")},
        {"archive answer empty",
         [](FakeLofter &f) {
             FakeBlog blog = listtest::PlainBlog(QStringLiteral("/dan/"), QStringLiteral("Dan"), 3);
             // An empty archive answer ends as a failed call, with its own status text rather than
             // a transport error.
             blog.archiveAnswerOverride = QByteArray();
             f.AddBlog(blog);
             return f.Url(QStringLiteral("/dan/"));
         },
         ListEnd::ArchiveCallFailed, kNone, QStringLiteral("Dan/"),
         QStringLiteral("获取相册列表失败：归档接口的回答是空的")},
        {"archive answer without posts marker",
         [](FakeLofter &f) {
             FakeBlog blog = listtest::PlainBlog(QStringLiteral("/fay/"), QStringLiteral("Fay"), 3);
             // An answer with no posts marker is not a failure: the run completes with zero albums
             // and the ordinary count text.
             blog.archiveAnswerOverride =
                 QByteArray("dwr.engine._remoteHandleCallback('1','0',[]);");
             f.AddBlog(blog);
             return f.Url(QStringLiteral("/fay/"));
         },
         ListEnd::Completed, kNone, QStringLiteral("Fay/")},
        {"blog without posts",
         [](FakeLofter &f) {
             f.AddBlog(listtest::PlainBlog(QStringLiteral("/gus/"), QStringLiteral("Gus"), 0));
             return f.Url(QStringLiteral("/gus/"));
         },
         ListEnd::Completed, kNone, QStringLiteral("Gus/")},
    };
}

} // namespace

// Each case gets a fresh harness but shares the one service, so requestsBefore is taken after
// prepare and after every earlier case.
TEST(ListFailure, EveryEndingWithoutAlbumsLeavesAnIdleWindow)
{
    FakeLofter lofter;
    for (const FailureCase &c : Cases()) {
        SCOPED_TRACE(c.name);
        ListHarness h;
        const QString address = c.prepare(lofter);
        const std::size_t requestsBefore = lofter.RequestCount();

        EXPECT_EQ(h.Run(address), c.end);

        const QStringList expectedMessages =
            c.message.isEmpty() ? QStringList() : QStringList{c.message};
        EXPECT_EQ(h.window.Messages(), expectedMessages);
        EXPECT_EQ(h.window.ControlText(IDC_ALBUM_FRAME), QStringLiteral("相册列表(共0个)"));
        EXPECT_EQ(h.window.ControlText(IDC_ALBUM_STATUS),
                  c.failedStatus.isEmpty()
                      ? QStringLiteral("获取相册列表完成，共0个")
                      : QString(c.failedStatus)
                            .replace(QStringLiteral("%1"), QString::number(lofter.Port())));
        EXPECT_EQ(h.window.ControlText(IDC_GET_LIST), QStringLiteral("获取相册"));
        EXPECT_EQ(h.window.ControlText(IDC_PIC_STATUS), QString());
        EXPECT_FALSE(h.window.IsControlEnabled(IDC_DOWNLOAD));
        // Every one of these is enabled again whatever the ending, including endings that never
        // reached the service.
        for (int id : {IDC_SITE, IDC_ADDRESS, IDC_THUMBNAILS, IDC_FIND_LINK, IDC_FILTER_LINK,
                       IDC_EXPORT_LINK})
            EXPECT_TRUE(h.window.IsControlEnabled(id)) << id;
        EXPECT_FALSE(h.window.IsControlShown(IDC_NOTICE));
        EXPECT_EQ(h.state->listState.load(), LIST_IDLE);
        EXPECT_EQ(h.state->siteKind.load(), SITE_KIND_LOFTER);
        EXPECT_EQ(h.state->albumList.Count(), 0);
        EXPECT_EQ(h.window.Grid().RowCount(), 1); // the header row alone
        EXPECT_EQ(h.state->BlogFolder(), c.blogFolder);
        EXPECT_EQ(h.state->SubFolder(), QString());
        // A failed or empty run remembers no address, neither in the window's history nor in the
        // settings.
        EXPECT_TRUE(h.window.History(IDC_ADDRESS).isEmpty());
        EXPECT_TRUE(h.state->settings.History(HISTORY_ADDRESS).isEmpty());
        // A text that is no web address must be rejected before any request is sent.
        if (c.end == ListEnd::NotWebAddress) {
            EXPECT_EQ(lofter.RequestCount(), requestsBefore);
        }
    }
}

// An empty address: the message, and nothing else changes (the grid was rebuilt before the
// thread started, which clears "全选").
TEST(ListFailure, EmptyAddressShowsTheMessageAndTouchesNoControl)
{
    // Both the empty text and one made only of white space end as EmptyAddress.
    for (const QString &address : {QString(), QStringLiteral(" \t \r\n ")}) {
        SCOPED_TRACE(address.toStdString());
        ListHarness h;
        // Checking "全选" and then clearing the recorded calls leaves only the run's own calls in
        // Changes. The expected uncheck shows that the grid rebuild still happens.
        h.window.SetChecked(IDC_SELECT_ALL, true);
        h.window.SetControlText(IDC_ADDRESS, address);
        h.window.ClearCalls();
        ListRun run(*h.state, h.window);
        ASSERT_EQ(run.Start(), ListRun::StartResult::Started);
        run.Wait();
        EXPECT_EQ(run.Result(), ListEnd::EmptyAddress);

        const QString m1 = QString::fromUtf16(kMsgEmptyAddress);
        EXPECT_EQ(h.window.Changes(),
                  (QStringList{QStringLiteral("check 1012 0"), QStringLiteral("message ") + m1}));
        EXPECT_EQ(h.window.Messages(), QStringList{m1});
        // The status line and frame keep the texts they had before the run, since this ending
        // touches neither.
        EXPECT_EQ(h.window.ControlText(IDC_ALBUM_STATUS), QStringLiteral("state1"));
        EXPECT_EQ(h.window.ControlText(IDC_ALBUM_FRAME), QStringLiteral("相册列表"));
        EXPECT_EQ(h.window.ControlText(IDC_GET_LIST), QStringLiteral("获取相册"));
        // The notice stays shown here, while every ending in the table above leaves it hidden.
        EXPECT_TRUE(h.window.IsControlShown(IDC_NOTICE));
        EXPECT_TRUE(h.window.IsControlEnabled(IDC_ADDRESS));
        EXPECT_FALSE(h.window.IsControlEnabled(IDC_DOWNLOAD));
        EXPECT_EQ(h.state->listState.load(), LIST_IDLE);
        EXPECT_EQ(h.state->BlogFolder(), QString());
    }
}

// The controls while the run is going, in the order the window receives them.
TEST(ListFailure, EnterAndLeaveStateChangeTheControlsInOrder)
{
    // "not an address" ends as NotWebAddress after the run has entered its busy state, so both the
    // entering and the leaving calls are recorded.
    ListHarness h;
    h.window.SetControlText(IDC_ADDRESS, QStringLiteral("not an address"));
    h.window.ClearCalls();
    ListRun run(*h.state, h.window);
    ASSERT_EQ(run.Start(), ListRun::StartResult::Started);
    run.Wait();

    const QString m2 = QString::fromUtf16(kMsgNotWebAddress);
    // "check 1012 0" appears twice: once from the grid rebuild before the thread starts and once
    // when the busy state is entered. The message comes before the count texts and before the
    // controls are enabled again.
    const QStringList expected{
        QStringLiteral("check 1012 0"), // the grid rebuilt empty
        QStringLiteral("enable 1002 0"),
        QStringLiteral("enable 1005 0"),
        QStringLiteral("enable 1001 0"),
        QStringLiteral("enable 1014 0"),
        QStringLiteral("check 1012 0"),
        QStringLiteral("text 1004 终止获取"),
        QStringLiteral("text 1011 相册列表"),
        QStringLiteral("text 1009 正在获取相册列表，请稍等..."),
        QStringLiteral("text 1006 "),
        QStringLiteral("show 1013 0"),
        QStringLiteral("enable 1034 0"),
        QStringLiteral("enable 1036 0"),
        QStringLiteral("enable 1037 0"),
        QStringLiteral("message ") + m2,
        QStringLiteral("text 1011 相册列表(共0个)"),
        QStringLiteral("text 1009 获取相册列表完成，共0个"),
        QStringLiteral("enable 1002 1"),
        QStringLiteral("text 1004 获取相册"),
        QStringLiteral("enable 1001 1"),
        QStringLiteral("enable 1014 1"),
        QStringLiteral("enable 1034 1"),
        QStringLiteral("enable 1036 1"),
        QStringLiteral("enable 1037 1"),
    };
    // The whole list is compared, so any added, dropped or reordered window call fails the test.
    EXPECT_EQ(h.window.Changes(), expected);
}
