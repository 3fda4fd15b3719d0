// The overlapped download run against the album-by-album walk: what is stored, the stop, the
// requests in flight and the connections.
#include "DownloadFixture.h"
#include "WaitFor.h"
#include "download/DownRecords.h"
#include "download/PostExtractor.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QUrl>

#include <algorithm>
#include <map>

#include <sys/stat.h>

using testsupport::FakeBlog;
using testsupport::FakeLofter;
using testsupport::GenerateOptions;
using testsupport::PictureKind;
using testsupport::PictureSpec;

namespace {

// Every picture of a post page's content area (the LOFTER rule takes only the first): lets a
// test give albums several jobs.
QStringList AllContentPictures(const QString &page)
{
    QStringList addresses;
    QString rest = page;
    const QString tag = QStringLiteral("<img src=\"");
    for (QStringList one = LofterPostPictures(rest); !one.isEmpty();
         one = LofterPostPictures(rest)) {
        addresses.append(one.first());
        const qsizetype at = rest.indexOf(tag + one.first());
        if (at < 0)
            break;
        rest.remove(at, tag.size() + one.first().size());
    }
    return addresses;
}

// Every file under `root`: relative path -> bytes and modification time.
struct Stored {
    QByteArray bytes;
    qint64 mtime = 0;
};
std::map<QString, Stored> Tree(const QString &root)
{
    std::map<QString, Stored> files;
    QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        Stored stored;
        if (file.open(QIODevice::ReadOnly))
            stored.bytes = file.readAll();
        struct stat info {};
        if (::stat(QFile::encodeName(path).constData(), &info) == 0)
            stored.mtime = info.st_mtime;
        files[path.mid(root.size())] = stored;
    }
    return files;
}

// Picture paths of the albums' pictures on the service, in album order.
QStringList PicturePaths(const FakeBlog &blog)
{
    QStringList paths;
    for (const auto &post : blog.posts)
        paths.append(post.pictures);
    return paths;
}

} // namespace

class AlbumOverlapTest : public DownloadFixture {
protected:
    // Nine posts: 0, 1 and 3 pictures in turn; mixed titles (repeating and unsafe ones); PNG,
    // GIF and JPEG bytes behind ".jpg" addresses so that the format fix renames; replies with
    // delays that make later albums finish before earlier ones (album 7's "图片1.jpg" before
    // album 4's).
    FakeBlog MixedBlog()
    {
        GenerateOptions generate;
        generate.count = 9;
        generate.mixedTitles = true;
        generate.picturesPerPost = 3;
        FakeBlog blog;
        blog.posts = FakeLofter::GeneratePosts(generate);
        for (size_t i = 0; i < blog.posts.size(); ++i) {
            auto &post = blog.posts[i];
            post.title = i % 2 ? QStringLiteral("同名") : post.title; // repeated names
            post.pictures = post.pictures.mid(0, qsizetype(i % 3 == 0 ? 0 : i % 3 == 1 ? 1 : 3));
            for (int j = 0; j < post.pictures.size(); ++j) {
                const QString path = QStringLiteral("/pics/%1_%2.jpg").arg(i).arg(j);
                PictureSpec spec;
                spec.kind = PictureKind((i + j) % 3);
                spec.seed = int(i * 10 + j);
                const QByteArray bytes = testsupport::PictureBytes(spec);
                lofter.Serve("GET", path, [bytes](const testsupport::RecordedRequest &) {
                    return testsupport::Reply{200, "image/jpeg", bytes, {}};
                });
                testsupport::ReplyOptions slow;
                slow.delay = std::chrono::milliseconds(i == 4 ? 300 : i < 3 ? 120 : 5 * int(j));
                lofter.SetOptions(path, slow);
                post.pictures[j] = path;
            }
        }
        return blog;
    }

    // Runs a download of every album into `saveFolder`.
    void RunInto(const QString &saveFolder, bool albumByAlbum, int albums)
    {
        window.SetControlText(IDC_SAVE_PATH, saveFolder);
        window.Grid().ClearSelection();
        for (int row = 1; row <= albums; ++row)
            window.Grid().SetCellSelected(row, 0, true);
        options.albumByAlbum = albumByAlbum;
        options.postPictures = AllContentPictures;
        RunDownload();
    }
};

TEST_F(AlbumOverlapTest, StoresWhatTheAlbumByAlbumWalkStores)
{
    const FakeBlog blog = MixedBlog();
    ListBlog(blog);
    struct Case {
        quint8 folderMode;
        quint16 bits;
    };
    const Case cases[] = {
        {FOLDER_BY_ALBUM, OPT_NAME_LIST | OPT_FIX_FORMAT | OPT_FIX_ORDER},
        {FOLDER_NONE, OPT_NAME_LIST | OPT_FIX_FORMAT | OPT_FIX_ORDER},
        {FOLDER_NONE, 0}, // the slow early albums' "图片1.jpg" must not win over later ones
        {FOLDER_BY_ALBUM, OPT_URL_LIST_ONLY | OPT_NAME_LIST},
        {FOLDER_NONE, OPT_SKIP_DOWNLOADED | OPT_NAME_LIST},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(n);
        NamingRecord naming = state->settings.GetNaming(SITE_KIND_LOFTER);
        naming.folderNameMode = c.folderMode;
        state->settings.SetNaming(SITE_KIND_LOFTER, naming);
        state->settings.SetOptionBits(SITE_KIND_LOFTER, c.bits);
        const QString walk = dir.path() + QStringLiteral("/walk%1/").arg(n);
        const QString overlap = dir.path() + QStringLiteral("/overlap%1/").arg(n);
        ++n;

        // Twice each: the second run meets the first run's markers (skip rule).
        std::vector<std::map<QString, Stored>> trees;
        std::vector<size_t> pictureRequests;
        std::vector<QStringList> labels;
        for (const auto &[folder, byAlbum] : {std::pair{walk, true}, std::pair{overlap, false}}) {
            for (int round = 0; round < 2; ++round) {
                lofter.ClearRequests();
                window.ClearCalls();
                RunInto(folder, byAlbum, int(blog.posts.size()));
                size_t count = 0;
                for (const QString &path : PicturePaths(blog))
                    count += lofter.RequestsFor(path).size();
                pictureRequests.push_back(count);
                QStringList shown;
                for (const QString &line : window.Changes()) {
                    // Counts of finished pictures may be seen at other steps: left out.
                    if (line.contains(QStringLiteral("已下载")))
                        continue;
                    if (line.startsWith(QStringLiteral("text %1 ").arg(IDC_ALBUM_STATUS)) ||
                        line.startsWith(QStringLiteral("text %1 ").arg(IDC_PIC_STATUS)) ||
                        line.startsWith(QStringLiteral("pics-done")))
                        shown.append(line.startsWith(QStringLiteral("pics-done"))
                                         ? line.section(QLatin1Char(' '), 0, 0) + " " +
                                               line.section(QLatin1Char(' '), -1)
                                         : line);
                }
                labels.push_back(shown);
                trees.push_back(Tree(folder));
            }
        }
        for (int round = 0; round < 2; ++round) {
            const auto &a = trees[size_t(round)];
            const auto &b = trees[size_t(round + 2)];
            ASSERT_FALSE(a.empty());
            std::vector<QString> namesA, namesB;
            for (const auto &[name, stored] : a)
                namesA.push_back(name);
            for (const auto &[name, stored] : b)
                namesB.push_back(name);
            EXPECT_EQ(namesA, namesB) << round;
            for (const auto &[name, stored] : a) {
                if (!b.count(name))
                    continue;
                EXPECT_EQ(stored.bytes, b.at(name).bytes) << name.toStdString();
            }
            EXPECT_EQ(pictureRequests[size_t(round)], pictureRequests[size_t(round + 2)]);
            EXPECT_EQ(labels[size_t(round)], labels[size_t(round + 2)]);
        }
        // Within an album the order fix stamps its pictures a minute apart in job order, in
        // both runs alike.
        if ((c.bits & OPT_FIX_ORDER) && c.folderMode == FOLDER_BY_ALBUM) {
            for (const auto *tree : {&trees[0], &trees[2]}) {
                for (const auto &[name, stored] : *tree) {
                    if (!name.endsWith(QStringLiteral("图片2.png")) &&
                        !name.endsWith(QStringLiteral("图片2.gif")) &&
                        !name.endsWith(QStringLiteral("图片2.jpg")))
                        continue;
                    const QString stem = name.left(name.lastIndexOf(QStringLiteral("图片2")));
                    for (const auto &[first, firstStored] : *tree) {
                        if (first.startsWith(stem + QStringLiteral("图片1.")) &&
                            !first.mid(stem.size()).contains(QLatin1Char('/'))) {
                            EXPECT_EQ(firstStored.mtime - stored.mtime, 60) << name.toStdString();
                        }
                    }
                }
            }
        }
    }
}

TEST_F(AlbumOverlapTest, StopWithThreeAlbumsInFlightMarksOnlyFinishedAlbums)
{
    FakeBlog blog;
    blog.posts = FakeLofter::GeneratePosts({.count = 6});
    ListBlog(blog);
    const QStringList pictures = PicturePaths(blog);
    testsupport::ReplyOptions stall;
    stall.stallAfterBytes = 10;
    stall.stallFor = std::chrono::seconds(30);
    for (int i : {0, 2, 3})
        lofter.SetOptions(pictures.at(i), stall);
    window.Grid().ClearSelection();
    for (int row = 1; row <= 6; ++row)
        window.Grid().SetCellSelected(row, 0, true);
    lofter.ClearRequests();

    DownloadRun run(*state, window);
    run.SetOptions(options);
    ASSERT_EQ(run.Start(), DownloadRun::StartResult::Started);
    // Three workers, each held by a stalled picture: album 1's picture has been fetched.
    ASSERT_TRUE(testsupport::WaitFor([&] {
        return !lofter.RequestsFor(pictures.at(0)).empty() &&
               !lofter.RequestsFor(pictures.at(2)).empty() &&
               !lofter.RequestsFor(pictures.at(3)).empty();
    }));
    const size_t before = lofter.RequestCount();
    run.RequestStop();
    run.Wait();

    EXPECT_EQ(run.Result(), DownEnd::Stopped);
    EXPECT_EQ(lofter.RequestCount(), before); // nothing new after the stop
    EXPECT_EQ(run.PicturesSaved(), 1);
    const QString root = BlogRoot();
    for (int i = 0; i < 6; ++i) {
        const QString album = root + QStringLiteral("Post %1/").arg(i);
        EXPECT_EQ(QFileInfo::exists(album + QStringLiteral("pic.tql")), i == 1) << i;
        EXPECT_EQ(QFileInfo::exists(album + QStringLiteral("图片1.jpg")), i == 1) << i;
    }
    EXPECT_EQ(window.ControlText(IDC_ALBUM_STATUS), QStringLiteral("下载完毕"));
    EXPECT_EQ(state->downState.load(), DOWN_IDLE);
}

TEST_F(AlbumOverlapTest, RequestsInFlightStayWithinTheWorkersAndConnectionsAreKept)
{
    FakeBlog blog;
    blog.posts = FakeLofter::GeneratePosts({.count = 24});
    ListBlog(blog);
    testsupport::ReplyOptions slow;
    slow.delay = std::chrono::milliseconds(30);
    lofter.SetDefaultOptions(slow);
    for (int threads : {3, 1}) {
        SCOPED_TRACE(threads);
        DownParams params = state->settings.GetDownParams(SITE_KIND_LOFTER);
        params.threadCount = quint16(threads);
        options.params = params;
        lofter.ClearRequests();
        RunInto(dir.path() + QStringLiteral("/t%1/").arg(threads), false, 24);
        EXPECT_EQ(saved, 24);
        EXPECT_EQ(lofter.RequestCount(), 48u);
        EXPECT_LE(lofter.MaxConcurrentRequests(), threads);
        // Albums overlap: more than one request at a time (one picture per album would
        // otherwise keep a single request going).
        if (threads > 1) {
            EXPECT_GE(lofter.MaxConcurrentRequests(), 2);
        }
        // Each worker keeps its connection from one request to the next.
        EXPECT_LE(lofter.Connections(), threads);
    }
}

TEST_F(AlbumOverlapTest, OneWorkerGoesOneRequestAtATimeWithThePauseBetweenPictures)
{
    FakeBlog blog;
    blog.posts = FakeLofter::GeneratePosts({.count = 3, .picturesPerPost = 3});
    ListBlog(blog);
    DownParams params = state->settings.GetDownParams(SITE_KIND_LOFTER);
    params.threadCount = 1;
    options.params = params;
    options.singleWorkerPauseMs = 400;
    lofter.ClearRequests();
    RunInto(save, false, 3);
    EXPECT_EQ(saved, 9);
    EXPECT_EQ(lofter.MaxConcurrentRequests(), 1);

    // Album after album: its post page, then its pictures in job order, each further picture
    // after the pause.
    const auto requests = lofter.Requests();
    ASSERT_EQ(requests.size(), 12u);
    for (int album = 0; album < 3; ++album) {
        const auto &post = blog.posts[size_t(album)];
        const size_t first = size_t(album) * 4;
        EXPECT_EQ(requests[first].path, ("/b/post/" + post.permalink).toUtf8());
        for (int j = 0; j < 3; ++j) {
            const QString picture = QUrl(post.pictures.at(j)).path();
            EXPECT_EQ(requests[first + 1 + size_t(j)].path, picture.toUtf8()) << album << j;
            if (j > 0) {
                const auto gap =
                    requests[first + 1 + size_t(j)].arrived - requests[first + size_t(j)].arrived;
                EXPECT_GE(gap, std::chrono::milliseconds(300)) << album << j;
            }
        }
    }
}
