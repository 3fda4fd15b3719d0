// A list run that cannot fetch what it needs says so and why: on status line 1009 (in the
// window's words) and as a typed reason for the front end; and a settings file that cannot be
// written is reported once.

#include "ListHarness.h"
#include "listing/GetListFunc.h"
#include "listing/ListTexts.h"

#include <QFile>

using listtest::ListHarness;
using testsupport::FakeLofter;

namespace {

TEST(ListFailureReason, RefusedArchivePageSaysWhyOnTheStatusLine)
{
    ListHarness h;
    h.window.SetControlText(IDC_ADDRESS, QStringLiteral("http://127.0.0.1:1/blog/"));
    ListRun run(*h.state, h.window);
    ASSERT_EQ(run.Start(), ListRun::StartResult::Started);
    run.Wait();

    EXPECT_EQ(run.Result(), ListEnd::ArchivePageNotFetched);
    const NetFailure failure = run.Failure();
    EXPECT_EQ(failure.kind, NetFailureKind::CouldNotConnect);
    EXPECT_EQ(failure.Where(), QStringLiteral("127.0.0.1:1"));
    EXPECT_EQ(h.window.ControlText(IDC_ALBUM_STATUS),
              QStringLiteral("获取相册列表失败：无法连接服务器（127.0.0.1:1）"));
    EXPECT_EQ(h.window.ControlText(IDC_ALBUM_FRAME), QStringLiteral("相册列表(共0个)"));
    EXPECT_TRUE(h.window.Messages().isEmpty());
    EXPECT_EQ(h.window.ControlText(IDC_GET_LIST), QStringLiteral("获取相册"));
}

// The archive call is cut off after the page was read: the reason names the call's failure
// and the hop that failed; a later successful run shows its count and leaves no reason behind.
TEST(ListFailureReason, FailedArchiveCallAndALaterSuccess)
{
    FakeLofter lofter;
    lofter.AddBlog(listtest::PlainBlog(QStringLiteral("/amy/"), QStringLiteral("Amy"), 2));
    testsupport::ReplyOptions cut;
    cut.closeAfterBytes = 0;
    lofter.SetOptions(QStringLiteral("/amy/") + listtest::kArchiveCallTail, cut);
    lofter.AddBlog(listtest::PlainBlog(QStringLiteral("/bo/"), QStringLiteral("Bo"), 2));

    ListHarness h;
    h.window.SetControlText(IDC_ADDRESS, lofter.Url(QStringLiteral("/amy/")));
    ListRun run(*h.state, h.window);
    ASSERT_EQ(run.Start(), ListRun::StartResult::Started);
    run.Wait();
    EXPECT_EQ(run.Result(), ListEnd::ArchiveCallFailed);
    EXPECT_EQ(run.Failure().kind, NetFailureKind::Transport);
    EXPECT_EQ(run.Failure().port, lofter.Port());
    EXPECT_EQ(h.window.ControlText(IDC_ALBUM_STATUS),
              QStringLiteral("获取相册列表失败：网络传输出错（127.0.0.1:%1）").arg(lofter.Port()));

    h.window.SetControlText(IDC_ADDRESS, lofter.Url(QStringLiteral("/bo/")));
    ASSERT_EQ(run.Start(), ListRun::StartResult::Started);
    run.Wait();
    EXPECT_EQ(run.Result(), ListEnd::Completed);
    EXPECT_EQ(run.Failure().kind, NetFailureKind::None);
    EXPECT_EQ(h.window.ControlText(IDC_ALBUM_STATUS), QStringLiteral("获取相册列表完成，共2个"));
}

TEST(ListFailureReason, StatusTextForEachEnding)
{
    NetFailure refused;
    refused.kind = NetFailureKind::CouldNotConnect;
    refused.host = QStringLiteral("127.0.0.1");
    refused.port = 1;
    NetFailure timedOut;
    timedOut.kind = NetFailureKind::TimedOut;
    timedOut.host = QStringLiteral("example.test");
    timedOut.port = 80;
    const NetFailure none;
    struct Case {
        ListEnd end;
        NetFailure failure;
        QString text;
    } cases[] = {
        {ListEnd::ArchivePageNotFetched, refused,
         QStringLiteral("获取相册列表失败：无法连接服务器（127.0.0.1:1）")},
        {ListEnd::ArchiveCallFailed, timedOut,
         QStringLiteral("获取相册列表失败：连接超时（example.test:80）")},
        {ListEnd::ArchivePageNotFetched, none,
         QStringLiteral("获取相册列表失败：博客的归档页是空的")},
        {ListEnd::ArchiveCallFailed, none,
         QStringLiteral("获取相册列表失败：归档接口的回答是空的")},
        {ListEnd::Completed, none, QString()},
        {ListEnd::NotArchivePage, refused, QString()},
        {ListEnd::Stopped, none, QString()},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ListFailedStatusText(c.end, c.failure), c.text) << int(c.end);
}

// soft.dat cannot be written (a folder stands in its place): the list run still completes and
// shows its count; the notice goes to the service status line once, however often it fails.
TEST(ListFailureReason, UnwritableSettingsAreReportedOnce)
{
    FakeLofter lofter;
    lofter.AddBlog(listtest::PlainBlog(QStringLiteral("/cy/"), QStringLiteral("Cy"), 1));
    lofter.AddBlog(listtest::PlainBlog(QStringLiteral("/di/"), QStringLiteral("Di"), 1));
    ListHarness h;
    const QString settingsPath = h.state->settings.FilePath();
    QFile::remove(settingsPath);
    ASSERT_TRUE(QDir().mkpath(settingsPath));

    EXPECT_EQ(h.Run(lofter.Url(QStringLiteral("/cy/"))), ListEnd::Completed);
    EXPECT_EQ(h.window.ControlText(IDC_ALBUM_STATUS), QStringLiteral("获取相册列表完成，共1个"));
    const QString notice = QString::fromUtf16(kSettingsNotSavedFormat).arg(settingsPath);
    EXPECT_EQ(h.window.ControlText(IDC_SERVICE_STATUS), notice);
    EXPECT_TRUE(h.window.IsControlShown(IDC_SERVICE_STATUS));

    h.window.ClearCalls();
    EXPECT_EQ(h.Run(lofter.Url(QStringLiteral("/di/"))), ListEnd::Completed);
    EXPECT_FALSE(h.window.Changes().join(QLatin1Char('\n')).contains(QStringLiteral("text 1031")));
    EXPECT_FALSE(h.state->SaveSettings(h.window));
    EXPECT_FALSE(h.window.Changes().join(QLatin1Char('\n')).contains(QStringLiteral("text 1031")));
}

} // namespace
