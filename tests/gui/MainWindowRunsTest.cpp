// The window's states through a real list run and a real download run against the fake
// service: texts and enabled states of the controls at each step, and closing the window while
// a run is going.

#include "CComboBox2.h"
#include "CMyGridCtrl.h"
#include "GuiHarness.h"
#include "QtPrint.h"
#include "WaitFor.h"
#include "download/DownloadRun.h"
#include "listing/ListRun.h"
#include "window/ControlIds.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

using guitest::Gate;
using guitest::GuiHarness;
using testsupport::FakeBlog;
using testsupport::FakeLofter;
using testsupport::WaitFor;

// Builds a blog at "/b/" titled "Blog" with `posts` generated posts. A list run of Blog(3) gives a
// grid of 4 rows (the header row plus one per post), and a download saves into a folder named
// after the title, "Blog", under the save path.
FakeBlog Blog(int posts)
{
    FakeBlog blog;
    blog.address = QStringLiteral("/b/");
    blog.title = QStringLiteral("Blog");
    testsupport::GenerateOptions options;
    options.count = posts;
    blog.posts = FakeLofter::GeneratePosts(options);
    return blog;
}

// Clicks the control as a push button; the id must name a QPushButton, because qobject_cast gives
// null for any other widget.
void Press(CGleanerDlg &w, int id)
{
    qobject_cast<QPushButton *>(w.Control(id))->click();
}

// Controls that a list run disables, and those it leaves alone.
const std::vector<int> kListDisabled = {IDC_SITE,       IDC_DOWNLOAD,  IDC_ADDRESS,
                                        IDC_THUMBNAILS, IDC_FIND_LINK, IDC_FILTER_LINK,
                                        IDC_EXPORT_LINK};
// Controls that a download run disables. IDC_DOWNLOAD stays enabled because it becomes the stop
// button, and IDC_OPEN_PATH stays enabled too; both are checked after the download starts.
const std::vector<int> kDownDisabled = {IDC_SITE, IDC_GET_LIST, IDC_SET_PATH, IDC_ADDRESS,
                                        IDC_SAVE_PATH};

// Gates hold one reply in each run, so the running state can be read while the run is past its
// start but not yet finished.
TEST(MainWindowRuns, ListRunThenDownloadRunWalkTheStateTable)
{
    FakeLofter lofter;
    const FakeBlog blog = Blog(3);
    lofter.AddBlog(blog);
    Gate listGate;
    testsupport::Reply archive;
    archive.body = FakeLofter::ArchivePageText(blog);
    // The archive page answers only after listGate opens, so the list run stays in LIST_RUNNING
    // while the test reads the controls.
    lofter.Serve("GET", QStringLiteral("/b/view"), listGate.Hold(archive));

    GuiHarness h;
    h.Init();
    CGleanerDlg &w = *h.window;
    const QString save = h.dir.path() + QStringLiteral("/save/");
    h.Port().SetControlText(IDC_SAVE_PATH, save);
    h.Port().SetControlText(IDC_ADDRESS, lofter.Url(QStringLiteral("/b/")));
    // Checked before the run so the test can see that a list run clears it.
    qobject_cast<QCheckBox *>(w.Control(IDC_SELECT_ALL))->setChecked(true);

    // Listing.
    Press(w, IDC_GET_LIST);
    // A request has reached the fake service, so the run thread has started; it cannot end while
    // the gate is shut.
    ASSERT_TRUE(WaitFor([&] { return lofter.RequestCount() >= 1; }));
    EXPECT_EQ(w.State().listState.load(), LIST_RUNNING);
    EXPECT_EQ(h.Text(IDC_GET_LIST), QStringLiteral("终止获取"));
    EXPECT_EQ(h.Text(IDC_ALBUM_FRAME), QStringLiteral("相册列表"));
    EXPECT_EQ(h.Text(IDC_ALBUM_STATUS), QStringLiteral("正在获取相册列表，请稍等..."));
    EXPECT_EQ(h.Text(IDC_PIC_STATUS), QString());
    EXPECT_FALSE(h.Port().IsControlShown(IDC_NOTICE));
    EXPECT_FALSE(h.Port().IsChecked(IDC_SELECT_ALL));
    for (int id : kListDisabled)
        EXPECT_FALSE(h.Enabled(id)) << id;
    for (int id : {IDC_GET_LIST, IDC_SAVE_PATH, IDC_SET_PATH, IDC_OPEN_PATH})
        EXPECT_TRUE(h.Enabled(id)) << id;

    // Idle after listing.
    listGate.Open();
    ASSERT_TRUE(WaitFor([&] { return w.IsListFinished(); }));
    EXPECT_EQ(w.List().Result(), ListEnd::Completed);
    EXPECT_EQ(w.State().listState.load(), LIST_IDLE);
    EXPECT_EQ(h.Text(IDC_GET_LIST), QStringLiteral("获取相册"));
    for (int id : kListDisabled)
        EXPECT_TRUE(h.Enabled(id)) << id;
    EXPECT_FALSE(h.Port().IsControlShown(IDC_NOTICE));
    CMyGridCtrl &grid = w.GridWidget();
    // RowCount counts the header row while the model does not: 3 posts give 4 grid rows and 3
    // model rows.
    ASSERT_EQ(grid.RowCount(), 4);
    EXPECT_EQ(grid.model()->rowCount(), 3);
    // A completed list puts the address into the address box's history, once.
    EXPECT_EQ(h.Port().History(IDC_ADDRESS), QStringList{lofter.Url(QStringLiteral("/b/"))});

    // Downloading: albums 0 and 2 marked by clicks; the post page of album 2 waits.
    guitest::ClickCell(grid, 1, 1);
    // Grid rows 1 and 3 hold albums 0 and 2. NextSelectedRow gives the next selected row after its
    // argument: 1 after row 0, then 3 after row 1.
    guitest::ClickCell(grid, 3, 2);
    EXPECT_EQ(grid.NextSelectedRow(0), 1);
    EXPECT_EQ(grid.NextSelectedRow(1), 3);
    DownRunOptions options;
    // Zero waits keep retries and pauses from slowing the test.
    options.retryWaitSeconds = 0;
    options.singleWorkerPauseMs = 0;
    w.Download().SetOptions(options);
    Gate postGate;
    testsupport::Reply post;
    post.body = FakeLofter::PostPageText(blog.posts[2], lofter.Origin());
    // Only album 2's post page is gated; album 0's page is served at once.
    lofter.Serve("GET", QStringLiteral("/b/post/") + blog.posts[2].permalink, postGate.Hold(post));

    Press(w, IDC_DOWNLOAD);
    // The post page of album 2 waits: the run is then past its start, whatever order it makes
    // its changes in.
    ASSERT_TRUE(WaitFor([&] {
        // Exactly one request for album 2's page means the run reached it and is blocked there, so
        // the state checks below see a running download.
        return lofter.RequestsFor(QStringLiteral("/b/post/") + blog.posts[2].permalink).size() == 1;
    }));
    EXPECT_EQ(h.Text(IDC_DOWNLOAD), QStringLiteral("终止下载"));
    EXPECT_NE(w.State().downState.load(), DOWN_IDLE);
    for (int id : kDownDisabled)
        EXPECT_FALSE(h.Enabled(id)) << id;
    EXPECT_TRUE(h.Enabled(IDC_DOWNLOAD));
    EXPECT_TRUE(h.Enabled(IDC_OPEN_PATH));

    // Idle after downloading.
    postGate.Open();
    ASSERT_TRUE(WaitFor([&] { return w.IsDownloadFinished(); }));
    EXPECT_EQ(w.Download().Result(), DownEnd::Completed);
    EXPECT_EQ(w.Download().PicturesSaved(), 2);
    EXPECT_EQ(w.State().downState.load(), DOWN_IDLE);
    EXPECT_EQ(h.Text(IDC_DOWNLOAD), QStringLiteral("下载"));
    EXPECT_EQ(h.Text(IDC_ALBUM_STATUS), QStringLiteral("下载完毕"));
    EXPECT_EQ(h.Text(IDC_PIC_STATUS), QString());
    for (int id : kDownDisabled)
        EXPECT_TRUE(h.Enabled(id)) << id;
    EXPECT_TRUE(QFileInfo(save + QStringLiteral("Blog")).isDir());
    EXPECT_TRUE(h.Messages().isEmpty());
    // The save folder is recorded as opened once, through RecordingDesktop, when the download
    // ends.
    EXPECT_EQ(h.opened.size(), 1); // "open the save folder" is on by default
}

TEST(MainWindowRuns, GetListDoesNothingBeforeStartupAndStopsARunningList)
{
    FakeLofter lofter;
    const FakeBlog blog = Blog(2);
    lofter.AddBlog(blog);
    Gate gate;
    testsupport::Reply archive;
    archive.body = FakeLofter::ArchivePageText(blog);
    lofter.Serve("GET", QStringLiteral("/b/view"), gate.Hold(archive));

    GuiHarness h;
    // A hook that does nothing leaves start-up unfinished, so the first OnGetList is ignored and
    // the state stays LIST_IDLE.
    h.app->SetStartupHook([](GleanerApp &) {}); // start-up not finished
    h.Init();
    CGleanerDlg &w = *h.window;
    h.Port().SetControlText(IDC_ADDRESS, lofter.Url(QStringLiteral("/b/")));
    w.OnGetList();
    EXPECT_EQ(w.State().listState.load(), LIST_IDLE);
    EXPECT_EQ(h.Text(IDC_GET_LIST), QStringLiteral("获取相册"));

    // Marks start-up as done by hand, so the next OnGetList starts a run.
    w.OnStartupDone();
    w.OnGetList();
    ASSERT_TRUE(WaitFor([&] { return lofter.RequestCount() >= 1; }));
    // The run thread is still blocked on the gated archive reply, so the state can be seen as
    // LIST_STOP; the button keeps its stop text until the run really ends.
    w.OnGetList(); // the stop request
    EXPECT_EQ(w.State().listState.load(), LIST_STOP);
    EXPECT_EQ(h.Text(IDC_GET_LIST), QStringLiteral("终止获取"));
    gate.Open();
    ASSERT_TRUE(WaitFor([&] { return w.IsListFinished(); }));
    EXPECT_EQ(w.State().listState.load(), LIST_IDLE);
    EXPECT_EQ(h.Text(IDC_GET_LIST), QStringLiteral("获取相册"));
}

TEST(MainWindowRuns, EnterInTheAddressBoxStartsAListRun)
{
    FakeLofter lofter;
    lofter.AddBlog(Blog(2));
    GuiHarness h;
    h.Init();
    CGleanerDlg &w = *h.window;
    h.Port().SetControlText(IDC_ADDRESS, lofter.Url(QStringLiteral("/b/")));
    QWidget *edit = w.AddressBox().lineEdit();
    w.activateWindow();
    edit->setFocus();
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(edit, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(edit, &release);
    ASSERT_TRUE(WaitFor([&] { return lofter.RequestCount() >= 1 && w.IsListFinished(); }));
    EXPECT_EQ(w.List().Result(), ListEnd::Completed);
    EXPECT_EQ(w.GridWidget().RowCount(), 3);
}

TEST(MainWindowRuns, ClosingDuringAListRunStopsAndJoinsIt)
{
    FakeLofter lofter;
    lofter.AddBlog(Blog(2));
    // The archive request never gets an answer, so the run can only end through the stop that
    // closing the window sends.
    testsupport::ReplyOptions never;
    never.neverAnswer = true;
    lofter.SetOptions(QStringLiteral("/b/view"), never);

    GuiHarness h;
    h.Init();
    CGleanerDlg &w = *h.window;
    h.Port().SetControlText(IDC_ADDRESS, lofter.Url(QStringLiteral("/b/")));
    w.OnGetList();
    ASSERT_TRUE(lofter.WaitForRequests(1));
    EXPECT_FALSE(w.IsListFinished());

    w.close(); // returns once the run has been stopped and joined
    EXPECT_TRUE(w.IsListFinished());
    EXPECT_EQ(w.State().listState.load(), LIST_IDLE);
    // The port was closed before the join: the run's last calls went to the snapshot of the
    // controls, not to the widgets.
    EXPECT_EQ(h.Port().ControlText(IDC_GET_LIST), QStringLiteral("获取相册"));
    // The widget still shows the stop text, while the port's snapshot already reads "获取相册"; this
    // shows that the run's last updates did not reach the widget.
    EXPECT_EQ(qobject_cast<QPushButton *>(w.Control(IDC_GET_LIST))->text(),
              QStringLiteral("终止获取"));
    h.app.reset();
}

TEST(MainWindowRuns, ClosingDuringADownloadStopsAndJoinsIt)
{
    FakeLofter lofter;
    const FakeBlog blog = Blog(2);
    lofter.AddBlog(blog);
    GuiHarness h;
    h.Init();
    CGleanerDlg &w = *h.window;
    h.Port().SetControlText(IDC_SAVE_PATH, h.dir.path() + QStringLiteral("/save/"));
    h.Port().SetControlText(IDC_ADDRESS, lofter.Url(QStringLiteral("/b/")));
    w.OnGetList();
    ASSERT_TRUE(WaitFor([&] { return w.IsListFinished(); }));
    // Listing runs with normal replies first, so the grid has albums to download.
    ASSERT_EQ(w.GridWidget().RowCount(), 3);

    testsupport::ReplyOptions never;
    never.neverAnswer = true;
    // Set after listing, so only the download's requests hang. The count taken before OnDownload
    // lets the test wait for the first new request.
    lofter.SetDefaultOptions(never);
    w.GridWidget().SelectAll();
    const size_t before = lofter.RequestCount();
    w.OnDownload();
    ASSERT_TRUE(lofter.WaitForRequests(before + 1));
    EXPECT_FALSE(w.IsDownloadFinished());
    // Closing returns only after the download thread is stopped and joined, so the run is already
    // finished on the next line.
    w.close();
    EXPECT_TRUE(w.IsDownloadFinished());
    EXPECT_EQ(w.State().downState.load(), DOWN_IDLE);
    h.app.reset();
}

// Port calls from another thread reach the widgets; the GUI thread keeps running meanwhile.
TEST(MainWindowRuns, PortCallsFromARunThreadReachTheWidgets)
{
    GuiHarness h;
    h.Init();
    CGleanerDlg &w = *h.window;
    // Atomic because the run thread sets it while the GUI thread reads it inside WaitFor.
    std::atomic<bool> done{false};
    QString readBack;
    std::thread run([&] {
        h.Port().SetControlText(IDC_ALBUM_STATUS, QStringLiteral("从线程"));
        h.Port().EnableControl(IDC_SET_PATH, false);
        h.Port().ShowControl(IDC_UPDATE_LINK, true);
        h.Port().SetChecked(IDC_THUMBNAILS, true);
        h.Port().AppendHistory(IDC_SAVE_PATH, QStringLiteral("/x/"));
        h.Port().MessageBox(QStringLiteral("提示文本"));
        // Reading back through the port from the same thread returns the text set just before.
        readBack = h.Port().ControlText(IDC_ALBUM_STATUS);
        done = true;
    });
    // The test waits for done rather than joining at once, so the GUI thread keeps running while
    // the thread's port calls are pending; it joins only after they are through.
    EXPECT_TRUE(WaitFor([&] { return done.load(); }));
    run.join();
    EXPECT_EQ(readBack, QStringLiteral("从线程"));
    EXPECT_EQ(qobject_cast<QLabel *>(w.Control(IDC_ALBUM_STATUS))->text(),
              QStringLiteral("从线程"));
    EXPECT_FALSE(w.Control(IDC_SET_PATH)->isEnabled());
    // ShowControl(…, true) shows the update link, which is hidden after start-up.
    EXPECT_FALSE(w.Control(IDC_UPDATE_LINK)->isHidden());
    EXPECT_TRUE(qobject_cast<QCheckBox *>(w.Control(IDC_THUMBNAILS))->isChecked());
    EXPECT_EQ(w.SavePathBox().History(), QStringList{"/x/"});
    // MessageBox goes to RecordingDesktop, so the text is recorded and no box is shown.
    EXPECT_EQ(h.Messages(), QStringList{"提示文本"});
}

} // namespace
