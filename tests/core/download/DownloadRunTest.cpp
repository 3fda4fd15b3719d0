// The download run end to end against the fake service: the folder tree and the files, the
// window's labels and button, the messages, the stop, the skip rule, the lists and the fixes.

#include "DownloadFixture.h"
#include "WaitFor.h"
#include "download/DownAlbumsFunc.h"
#include "download/DownTexts.h"
#include "download/PicFixes.h"
#include "download/WholeFile.h"

#include <QDateTime>
#include <QFileInfo>
#include <map>

#include <sys/stat.h>

using testsupport::FakeBlog;
using testsupport::FakeLofter;
using testsupport::GenerateOptions;
using testsupport::PictureBytes;
using testsupport::PictureKind;
using testsupport::PictureSpec;

namespace {

// The `posts` argument overrides any count in `generate`, so callers pass the other options only:
// Blog(2, {.picturesPerPost = 0}) gives two posts without pictures.
FakeBlog Blog(int posts, GenerateOptions generate = {})
{
    generate.count = posts;
    FakeBlog blog;
    blog.posts = FakeLofter::GeneratePosts(generate);
    return blog;
}

// The content picture of generated post `i` (one picture per post).
PictureSpec PostPicture(int i, PictureKind kind = PictureKind::Jpeg)
{
    PictureSpec spec;
    spec.kind = kind;
    // The seed steps by 16 per post index, so PostPicture(0), PostPicture(1) and so on are
    // distinct specs. The tests compare saved bytes with PictureBytes of a spec and look up
    // requests by PicturePath of it.
    spec.seed = i * 16;
    return spec;
}

// Keeps the texts set on control `id`, in call order, without their "text <id> " prefix. The
// prefix ends in a space, so for id 5 the line "text 5 x" gives "x" but "text 50 x" is not taken.
QStringList Texts(const QStringList &changes, int id)
{
    QStringList texts;
    const QString prefix = QStringLiteral("text %1 ").arg(id);
    for (const QString &line : changes) {
        if (line.startsWith(prefix))
            texts.append(line.mid(prefix.size()));
    }
    return texts;
}

} // namespace
// Uses the fixture's setup as it is: a listed blog, a temporary save folder and no retry pause.
class DownloadRunTest : public DownloadFixture {};

TEST_F(DownloadRunTest, DownloadsSelectedAlbumsIntoTheirFolders)
{
    ListBlog(Blog(3));
    SelectAlbums({0, 2});
    // The save path is padded with spaces. The root checked below is `save` itself, so the run
    // must trim the text it reads from the control.
    window.SetControlText(IDC_SAVE_PATH, QStringLiteral("  ") + save + QStringLiteral("  "));
    EXPECT_EQ(RunDownload(), DownEnd::Completed);

    const QString root = BlogRoot();
    // The blog folder is the save folder plus the title "Blog" that ListBlog fills in, with a
    // trailing slash.
    EXPECT_EQ(root, save + QStringLiteral("Blog/"));
    EXPECT_EQ(ReadAll(root + QStringLiteral("Post 0/图片1.jpg")), PictureBytes(PostPicture(0)));
    EXPECT_EQ(ReadAll(root + QStringLiteral("Post 2/图片1.jpg")), PictureBytes(PostPicture(2)));
    // Album 1 is not selected, so no folder is made for it.
    EXPECT_FALSE(QFileInfo::exists(root + QStringLiteral("Post 1")));
    // The marker holds the album's picture address as UTF-16LE, as written by WriteFolderMarker.
    EXPECT_EQ(ReadAll(root + QStringLiteral("Post 0/pic.tql")),
              Utf16LeBytes(lofter.PictureUrl(PostPicture(0))));
    EXPECT_EQ(saved, 2);
    EXPECT_EQ(failed, 0);
    EXPECT_EQ(state->albumList.selectedCount.load(), 2);
    EXPECT_EQ(state->downState.load(), DOWN_IDLE);

    const QStringList changes = window.Changes();
    // The album status counts among the selected albums (1/2, 2/2), not by album index, and ends
    // with the done text.
    EXPECT_EQ(Texts(changes, IDC_ALBUM_STATUS),
              (QStringList{"正在下载第1/2个图集", "正在下载第2/2个图集", "下载完毕"}));
    // The picture status repeats its sequence for each album and is set to empty when the run
    // ends.
    EXPECT_EQ(
        Texts(changes, IDC_PIC_STATUS),
        (QStringList{"......", "已获取到1张图片信息", "已开始下载图片", "已下载1/1......", "......",
                     "已获取到1张图片信息", "已开始下载图片", "已下载1/1......", ""}));
    EXPECT_EQ(Texts(changes, IDC_DOWNLOAD), (QStringList{"终止下载", "下载"}));
    // Each of these controls is disabled during the run and enabled again afterwards.
    for (int id : {IDC_SITE, IDC_GET_LIST, IDC_SET_PATH, IDC_ADDRESS, IDC_SAVE_PATH}) {
        EXPECT_TRUE(changes.contains(QStringLiteral("enable %1 0").arg(id))) << id;
        EXPECT_TRUE(window.IsControlEnabled(id)) << id;
    }
    // There is one pics-done call per album, and the first one ends in album 0's count of one
    // picture.
    EXPECT_EQ(changes.filter(QStringLiteral("pics-done ")).size(), 2);
    EXPECT_TRUE(
        changes.filter(QStringLiteral("pics-done ")).first().endsWith(QStringLiteral(" 1")));
    // The settings' default option "open the folder" is off here.
    EXPECT_TRUE(changes.filter(QStringLiteral("open-folder")).isEmpty());
    EXPECT_TRUE(window.Messages().isEmpty());
}

TEST_F(DownloadRunTest, EarlyEndsShowTheirMessageAndLeaveTheStateIdle)
{
    ListBlog(Blog(1));
    SelectAlbums({0});
    // A regular file where a folder level should be.
    QFile blocker(dir.path() + QStringLiteral("/file"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    struct Case {
        QString savePath;
        DownEnd end;
        QStringList messages;
    };
    const Case cases[] = {
        {QStringLiteral("   "), DownEnd::NoSavePath, {QStringLiteral("请先设置保存路径")}},
        // The message names the first level that is not a folder.
        {dir.path() + QStringLiteral("/file/sub"),
         DownEnd::FolderFailed,
         {dir.path() + QStringLiteral("/file"), QStringLiteral("请检测设置的保存路径是否有误")}},
    };
    // The window keeps its messages across runs, so each case compares only the messages added
    // after `before`.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.savePath.toStdString());
        window.SetControlText(IDC_SAVE_PATH, c.savePath);
        const qsizetype before = window.Messages().size();
        EXPECT_EQ(RunDownload(), c.end);
        EXPECT_EQ(window.Messages().mid(before), c.messages);
        EXPECT_EQ(state->downState.load(), DOWN_IDLE);
        EXPECT_EQ(window.ControlText(IDC_DOWNLOAD), QStringLiteral("下载"));
    }
    // The failing case creates no folder below the file, and neither case fetches an album page.
    EXPECT_FALSE(QFileInfo::exists(dir.path() + QStringLiteral("/file/sub")));
    EXPECT_EQ(
        lofter.RequestsFor(QStringLiteral("/b/post/") + lofter.Blog("/b/")->posts[0].permalink)
            .size(),
        0u);
    // A later press starts a run again.
    window.SetControlText(IDC_SAVE_PATH, save);
    // An early end leaves the state idle, so a run with a valid path completes.
    EXPECT_EQ(RunDownload(), DownEnd::Completed);
    EXPECT_EQ(saved, 1);
}

TEST_F(DownloadRunTest, NoSelectionShowsAMessageAndEndsThroughDone)
{
    ListBlog(Blog(2));
    window.Grid().ClearSelection();
    // Open-folder is switched on so the check below shows that a run with nothing selected still
    // opens no folder.
    state->settings.SetOptionBits(SITE_KIND_LOFTER, OPT_OPEN_FOLDER);
    EXPECT_EQ(RunDownload(), DownEnd::NoAlbumSelected);
    EXPECT_EQ(window.Messages(), QStringList{QString::fromUtf16(kMsgNoAlbumSelected)});
    // The run still goes through the done step, which sets the album status text.
    EXPECT_EQ(window.ControlText(IDC_ALBUM_STATUS), QStringLiteral("下载完毕"));
    EXPECT_EQ(state->albumList.selectedCount.load(), 0);
    EXPECT_TRUE(window.Changes().filter(QStringLiteral("open-folder")).isEmpty());
}

TEST_F(DownloadRunTest, StopDuringTheFirstAlbumEndsTheRunWithoutMarker)
{
    ListBlog(Blog(2));
    SelectAlbums({0, 1});
    testsupport::ReplyOptions stall;
    // The picture of post 0 stalls after 10 bytes for 30 seconds, which holds the first album busy
    // while the stop is requested.
    stall.stallAfterBytes = 10;
    stall.stallFor = std::chrono::seconds(30);
    lofter.SetOptions(testsupport::PicturePath(PostPicture(0)), stall);

    // Album by album: the second album's page is read only after the first album (a stop while
    // albums overlap is tested with the overlapped run).
    options.albumByAlbum = true;
    DownloadRun run(*state, window);
    run.SetOptions(options);
    ASSERT_EQ(run.Start(), DownloadRun::StartResult::Started);
    // Waits until the stalled picture has been requested, so the stop arrives during the first
    // album's download.
    ASSERT_TRUE(testsupport::WaitFor(
        [&] { return !lofter.RequestsFor(testsupport::PicturePath(PostPicture(0))).empty(); }));
    // A second Start during a run reports Busy and starts nothing.
    EXPECT_EQ(run.Start(), DownloadRun::StartResult::Busy);
    run.RequestStop();
    run.Wait();

    EXPECT_EQ(run.Result(), DownEnd::Stopped);
    const QString album0 = BlogRoot() + QStringLiteral("Post 0/");
    // A stopped album gets no marker, and its folder is left empty, with no partial picture kept.
    EXPECT_FALSE(QFileInfo::exists(album0 + QStringLiteral("pic.tql")));
    EXPECT_EQ(QDir(album0).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList());
    EXPECT_FALSE(QFileInfo::exists(BlogRoot() + QStringLiteral("Post 1")));
    // The second album's post page is never fetched after the stop.
    EXPECT_TRUE(
        lofter.RequestsFor(QStringLiteral("/b/post/") + lofter.Blog("/b/")->posts[1].permalink)
            .empty());
    EXPECT_EQ(window.ControlText(IDC_ALBUM_STATUS), QStringLiteral("下载完毕"));
    EXPECT_EQ(window.ControlText(IDC_PIC_STATUS), QString());
    EXPECT_EQ(window.ControlText(IDC_DOWNLOAD), QStringLiteral("下载"));
    EXPECT_EQ(state->downState.load(), DOWN_IDLE);
    EXPECT_EQ(run.PicturesSaved(), 0);
    // A new run goes again.
    lofter.ClearOptions();
    ASSERT_EQ(run.Start(), DownloadRun::StartResult::Started);
    run.Wait();
    EXPECT_EQ(run.Result(), DownEnd::Completed);
    EXPECT_EQ(run.PicturesSaved(), 2);
}

TEST_F(DownloadRunTest, SkipDownloadedAddsNoJobOnTheSecondRun)
{
    ListBlog(Blog(2));
    SelectAlbums({0, 1});
    // Each pass downloads twice. Only the second run's picture requests and saves are checked, and
    // the folders are removed before the next pass.
    for (const bool skip : {true, false}) {
        SCOPED_TRACE(skip);
        state->settings.SetOptionBits(SITE_KIND_LOFTER, skip ? OPT_SKIP_DOWNLOADED : 0);
        ASSERT_EQ(RunDownload(), DownEnd::Completed);
        ASSERT_EQ(saved, 2);
        // Clearing the requests and the calls here makes the counts below cover only the second
        // run.
        lofter.ClearRequests();
        window.ClearCalls();
        ASSERT_EQ(RunDownload(), DownEnd::Completed);
        const std::size_t pictureRequests =
            lofter.RequestsFor(testsupport::PicturePath(PostPicture(0))).size() +
            lofter.RequestsFor(testsupport::PicturePath(PostPicture(1))).size();
        // With skip on, the first run's folders make the second run add no job, so no picture is
        // requested. With skip off, both pictures are fetched again.
        EXPECT_EQ(pictureRequests, skip ? 0u : 2u);
        EXPECT_EQ(saved, skip ? 0 : 2);
        EXPECT_EQ(window.Changes().filter(QStringLiteral("已开始下载图片")).size(), skip ? 0 : 2);
        EXPECT_EQ(state->downState.load(), DOWN_IDLE);
        // The next run starts from empty folders.
        ASSERT_TRUE(QDir(BlogRoot()).removeRecursively());
    }
}

TEST_F(DownloadRunTest, UrlListOnlyWritesListsAndOpensTheLastFolder)
{
    ListBlog(Blog(2));
    SelectAlbums({0, 1});
    // A picture address with Chinese characters, written in GBK.
    lofter.UpdateBlog(QStringLiteral("/b/"), [](FakeBlog &blog) {
        // The address is changed after listing. The list file below holds the new address, so the
        // run reads the post again rather than reusing the listing.
        blog.posts[1].pictures = {QStringLiteral("http://127.0.0.1:1/图/a.jpg")};
    });
    // With URL-list-only, the run writes each album's .lst (and, with the name list option, its
    // .txt) and saves no picture.
    state->settings.SetOptionBits(SITE_KIND_LOFTER,
                                  OPT_URL_LIST_ONLY | OPT_OPEN_FOLDER | OPT_NAME_LIST);
    EXPECT_EQ(RunDownload(), DownEnd::Completed);

    const QString root = BlogRoot();
    // This address is compared as UTF-8. The file is written in GBK, so the comparison holds only
    // because these two encodings give the same bytes for ASCII.
    EXPECT_EQ(ReadAll(root + QStringLiteral("Post 0/Post 0.lst")),
              lofter.PictureUrl(PostPicture(0)).toUtf8() + "\r\n");
    EXPECT_EQ(ReadAll(root + QStringLiteral("Post 1/Post 1.lst")),
              QByteArray("http://127.0.0.1:1/\xCD\xBC/a.jpg\r\n"));
    // The name list: byte-order mark and one line "图片1".
    EXPECT_EQ(ReadAll(root + QStringLiteral("Post 1/Post 1.txt")),
              QByteArray("\xFF\xFE") + Utf16LeBytes(QStringLiteral("图片1\r\n")));
    // Each album folder holds exactly its two list files. No marker is written, because no picture
    // was saved.
    for (const char *album : {"Post 0/", "Post 1/"}) {
        EXPECT_EQ(
            QDir(root + QString::fromUtf8(album)).entryList(QDir::Files | QDir::Hidden).size(), 2)
            << album;
        EXPECT_FALSE(
            QFileInfo::exists(root + QString::fromUtf8(album) + QStringLiteral("pic.tql")));
    }
    // Only the last album's folder is opened, once.
    EXPECT_EQ(window.Changes().filter(QStringLiteral("open-folder")),
              QStringList{QStringLiteral("open-folder ") + root + QStringLiteral("Post 1/")});
    EXPECT_EQ(saved + failed, 0);
}

TEST_F(DownloadRunTest, NoPictureLeavesTotalZeroAndTheFolderClosed)
{
    // Posts without pictures add no jobs. No album folder is made and no folder is opened, even
    // with the option on.
    ListBlog(Blog(2, {.picturesPerPost = 0}));
    SelectAlbums({0, 1});
    state->settings.SetOptionBits(SITE_KIND_LOFTER, OPT_OPEN_FOLDER);
    EXPECT_EQ(RunDownload(), DownEnd::Completed);
    EXPECT_TRUE(window.Changes().filter(QStringLiteral("open-folder")).isEmpty());
    EXPECT_TRUE(window.Changes().filter(QStringLiteral("已开始下载图片")).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(BlogRoot() + QStringLiteral("Post 0")));
}

TEST_F(DownloadRunTest, FixesRenameByContentAndStampAlbumOrder)
{
    // A PNG picture behind an address ending in .jpg is saved as 图片1.jpg, then renamed.
    FakeBlog blog = Blog(1);
    // The address ends in .jpg and the reply says image/jpeg, but the bytes are PNG. The format
    // fix must go by content to rename the file to .png.
    lofter.Serve("GET", QStringLiteral("/pics/one.jpg"), [](const testsupport::RecordedRequest &) {
        return testsupport::Reply{
            200, "image/jpeg", PictureBytes(PostPicture(5, PictureKind::Png)), {}};
    });
    blog.posts[0].pictures = {QStringLiteral("/pics/one.jpg")};
    ListBlog(blog);
    SelectAlbums({0});
    state->settings.SetOptionBits(SITE_KIND_LOFTER, OPT_FIX_FORMAT | OPT_FIX_ORDER);
    // These two times bracket the run. With the order fix, the picture's modification time must
    // fall between them, in whole seconds.
    const qint64 before = QDateTime::currentSecsSinceEpoch();
    EXPECT_EQ(RunDownload(), DownEnd::Completed);
    const qint64 after = QDateTime::currentSecsSinceEpoch();
    const QString album = BlogRoot() + QStringLiteral("Post 0/");
    EXPECT_FALSE(QFileInfo::exists(album + QStringLiteral("图片1.jpg")));
    EXPECT_EQ(ReadAll(album + QStringLiteral("图片1.png")),
              PictureBytes(PostPicture(5, PictureKind::Png)));
    struct stat info {};
    // encodeName gives the file system's byte form of the Chinese name for stat.
    ASSERT_EQ(::stat(QFile::encodeName(album + QStringLiteral("图片1.png")).constData(), &info), 0);
    EXPECT_GE(info.st_mtime, before);
    EXPECT_LE(info.st_mtime, after);
}

TEST_F(DownloadRunTest, FolderModeNoneWithRepeatingNamesLandsInTheRoot)
{
    ListBlog(Blog(2));
    SelectAlbums({0, 1});
    NamingRecord naming = state->settings.GetNaming(SITE_KIND_LOFTER);
    // FOLDER_NONE saves every album directly in the blog folder, so the two albums' pictures, both
    // named 图片1.jpg, collide.
    naming.folderNameMode = FOLDER_NONE;
    state->settings.SetNaming(SITE_KIND_LOFTER, naming);
    EXPECT_EQ(RunDownload(), DownEnd::Completed);
    // Both albums' picture is "图片1.jpg" in the root: the later one replaces the earlier.
    EXPECT_EQ(QDir(BlogRoot()).entryList(QDir::Files | QDir::Hidden, QDir::Name),
              (QStringList{QStringLiteral("pic.tql"), QStringLiteral("图片1.jpg")}));
    // The file holds post 1's bytes, so the later album overwrote the earlier one, yet both count
    // as saved.
    EXPECT_EQ(ReadAll(BlogRoot() + QStringLiteral("图片1.jpg")), PictureBytes(PostPicture(1)));
    EXPECT_EQ(saved, 2);
}

TEST_F(DownloadRunTest, SiteKindWithoutExtractorAddsNothing)
{
    ListBlog(Blog(2));
    SelectAlbums({0, 1});
    struct Case {
        int kind;
        int messages;
    };
    // Kind 3 adds no message, while kind 20 adds two, one for each selected album. Neither kind
    // saves anything.
    for (const Case c : {Case{3, 0}, Case{20, 2}}) {
        state->siteKind.store(c.kind);
        state->settings.SetDownParams(c.kind, {0, 0, 3, 10});
        const qsizetype before = window.Messages().size();
        EXPECT_EQ(RunDownload(), DownEnd::Completed);
        EXPECT_EQ(window.Messages().size() - before, c.messages);
        for (const QString &m : window.Messages().mid(before))
            EXPECT_EQ(m, QStringLiteral("Error ListType Code."));
        EXPECT_EQ(saved, 0);
    }
    // Neither kind fetches a post page.
    EXPECT_TRUE(
        lofter.RequestsFor(QStringLiteral("/b/post/") + lofter.Blog("/b/")->posts[0].permalink)
            .empty());
}

TEST(SelectedAlbumsTest, ListAndThumbnailRules)
{
    MemoryGrid grid;
    // List view: header row and four album rows; the data of column 0 is the album index.
    grid.SetupGrid(1, 5, 4, true);
    // data[0] is never used, because row 0 is the header. Rows 1 to 4 hold the album indices 3, 1,
    // 2 and 7.
    const qint32 data[] = {0, 3, 1, 2, 7};
    for (int row = 1; row < 5; ++row)
        grid.SetCellData(row, 0, data[row]);
    grid.SetCellSelected(4, 2, true); // any cell of the row counts
    grid.SetCellSelected(2, 0, true);
    grid.SetCellSelected(3, 3, true);
    AlbumViewState list;
    // The selected rows 2, 3 and 4 hold 1, 2 and 7 and come back in row order. With 4 albums, 7 is
    // out of range and dropped. With 8 albums it stays.
    EXPECT_EQ(SelectedAlbums(grid, list, 4), (QList<qint32>{1, 2})); // 7 is out of range
    EXPECT_EQ(SelectedAlbums(grid, list, 8), (QList<qint32>{1, 2, 7}));

    // Thumbnail view: no header, 3 cells per row, 5 albums: the last row's third cell is empty.
    MemoryGrid thumbs;
    thumbs.SetupGrid(0, 2, 3, false);
    for (int cell = 0; cell < 6; ++cell)
        thumbs.SetCellData(cell / 3, cell % 3, cell == 5 ? 0 : cell);
    for (int cell : {4, 1, 5})
        thumbs.SetCellSelected(cell / 3, cell % 3, true);
    AlbumViewState thumbView;
    thumbView.thumbMode = true;
    // The selected cells 1 and 4 come back in grid order. Cell 5 lies past the five albums and is
    // left out, even though its data 0 would be in range.
    EXPECT_EQ(SelectedAlbums(thumbs, thumbView, 5), (QList<qint32>{1, 4}));
}

namespace {

// Reads the run's figures each time a status line changes, as the command line's progress bar
// does.
class ProgressWindow : public RecordingWindow {
public:
    // Called at each status text change to sample the run's figures. While it is unset, nothing is
    // recorded.
    std::function<DownProgress()> source;
    std::vector<std::pair<QString, DownProgress>> seen;

protected:
    void OnCall(const QString &line) override
    {
        RecordingWindow::OnCall(line);
        // Only the album and picture status lines are sampled. Other calls pass through to the
        // recording.
        if (source && (line.startsWith(QStringLiteral("text %1 ").arg(IDC_ALBUM_STATUS)) ||
                       line.startsWith(QStringLiteral("text %1 ").arg(IDC_PIC_STATUS))))
            seen.emplace_back(line, source()); // under the window's lock: one writer at a time
    }
};

} // namespace

// The figures a front end reads are set before the texts that show them change.
TEST_F(DownloadRunTest, ProgressFiguresAreSetBeforeTheirTexts)
{
    ListBlog(Blog(3));
    // A separate window is used, so its grid is set up here by hand to match the listed albums.
    ProgressWindow progressWindow;
    // The same list in the progress window's grid: one row per album, all selected.
    progressWindow.Grid().SetupGrid(1, 4, 4, true);
    for (int row = 1; row <= 3; ++row) {
        // Rows 1 to 3 carry the album indices 0 to 2, and every row is selected.
        progressWindow.Grid().SetCellData(row, 0, row - 1);
        progressWindow.Grid().SetCellSelected(row, 0, true);
    }
    progressWindow.SetControlText(IDC_SAVE_PATH, save);

    DownloadRun run(*state, progressWindow);
    run.SetOptions(options);
    // The lambda holds `run` by reference. This is valid because `run` outlives every status
    // change, all of which happen before Wait returns.
    progressWindow.source = [&run] { return run.Progress(); };
    ASSERT_EQ(run.Start(), DownloadRun::StartResult::Started);
    run.Wait();
    ASSERT_EQ(run.Result(), DownEnd::Completed);

    // emplace does not replace an existing key, so for a text that repeats, such as the per-album
    // progress line, the first sample is kept.
    std::map<QString, DownProgress> at;
    for (const auto &[line, figures] : progressWindow.seen)
        at.emplace(line, figures);
    const QString album = QStringLiteral("text %1 ").arg(IDC_ALBUM_STATUS);
    const QString pics = QStringLiteral("text %1 ").arg(IDC_PIC_STATUS);
    ASSERT_TRUE(at.count(album + "正在下载第2/3个图集"));
    // When the text for album 2 of 3 appears, the album figure is already 2 and the picture count
    // has been reset to 0.
    EXPECT_EQ(at[album + "正在下载第2/3个图集"].album, 2);
    EXPECT_EQ(at[album + "正在下载第2/3个图集"].albums, 3);
    EXPECT_EQ(at[album + "正在下载第2/3个图集"].picturesDone, 0);
    ASSERT_TRUE(at.count(pics + "已下载1/1......"));
    EXPECT_EQ(at[pics + "已下载1/1......"].picturesDone, 1);
    EXPECT_EQ(at[pics + "已下载1/1......"].picturesTotal, 1);
    // After the run ends, the figures stay at the last album's values.
    EXPECT_EQ(run.Progress(), (DownProgress{3, 3, 1, 1}));
}
